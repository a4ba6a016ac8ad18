// The recalculation's evaluation context: it knows which formula cells a wave computes and
// computes each one on demand the first time a formula reads it, so a wave needs no sort.
// It detects circular references, records cycles for iterative calculation, and turns
// array results into spill candidates. Outside a recalculation it serves one-off
// evaluations of formula text over stored values (evaluate.hpp).
//
//   RecalcContext ctx(workbook, cells, rng_state, now);   // one wave over the cells
//   core::Value a1 = ctx.eval_formula_cell({0, 0, 0});
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "built_in_pieces.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "eval/eval_context.hpp"
#include "range_cache.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::core {
class PoolLease;
}

namespace tabulon::calc {

class MemberProgram;
struct PreparedCall;

/// Results counted between two reports to a window showing the progress.
inline constexpr std::size_t kProgressStep = 4096;
/// The most cells a multi-cell array formula may cover; more gives #NUM!.
inline constexpr std::uint64_t kMaxArrayFormulaCells = 16'000'000;

/// A formula cell a wave may compute, with its parsed tree and, for a multi-cell array
/// formula, the range its result is fitted to. The tree and the range are borrowed: whoever
/// lists the cell keeps them alive for the context's life (a wave keeps each formula it
/// lists once, so the millions of members of a group cost no hold each).
struct FormulaCell {
  CellKey cell;
  const formula::Expr* tree = nullptr;
  const core::RangeRef* array_range = nullptr;
  /// The cell's offset from its group's anchor when `tree` is a group's shared tree.
  std::int32_t dr = 0;
  std::int32_t dc = 0;
  /// Saved without dynamic arrays: the cell shows one value of an array or range result and
  /// never spills.
  bool legacy = false;
};

/// The formula cells a wave may compute, kept compactly: the cells in order (the wave's own
/// list, borrowed, while every cell of it holds a formula) and, for each run of consecutive
/// cells sharing one formula object, its tree once; so a group's millions of members cost
/// a cell key each and one run.
/// The lines [lo, hi] a relative reference covers when its cell moves by d_lo to d_hi lines,
/// clamped to the sheet; a reference that does not move keeps [lo, hi]. False when nothing is left.
inline bool shifted_span(std::uint32_t lo, std::uint32_t hi, bool moves, std::int64_t d_lo, std::int64_t d_hi,
                         std::uint32_t last_line, std::uint32_t& from, std::uint32_t& to) noexcept {
  const std::int64_t a = moves ? std::max<std::int64_t>(0, lo + d_lo) : lo;
  const std::int64_t z = moves ? std::min<std::int64_t>(last_line, hi + d_hi) : hi;
  from = static_cast<std::uint32_t>(a);
  to = static_cast<std::uint32_t>(std::max<std::int64_t>(z, 0));
  return a <= z;
}

class FormulaList {
 public:
  FormulaList() = default;
  /// Explicit formula cells, one run each.
  explicit FormulaList(std::span<const FormulaCell> formulas);
  FormulaList(FormulaList&&) noexcept = default;
  FormulaList& operator=(FormulaList&&) noexcept = default;

  [[nodiscard]] std::size_t size() const noexcept { return cells_.size(); }
  [[nodiscard]] const CellKey& cell(std::uint32_t idx) const noexcept { return cells_[idx]; }
  [[nodiscard]] std::span<const CellKey> cells() const noexcept { return cells_; }
  /// The least and greatest column of the cells [b, e).
  [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> column_span(std::uint32_t b, std::uint32_t e) const noexcept {
    std::uint32_t lo = cells_[b].col;
    std::uint32_t hi = lo;
    for (std::uint32_t j = b + 1; j < e; ++j) {
      lo = std::min(lo, cells_[j].col);
      hi = std::max(hi, cells_[j].col);
    }
    return {lo, hi};
  }
  /// The formula cell at the position, its group offset worked out from the run.
  [[nodiscard]] FormulaCell at(std::uint32_t idx) const noexcept {
    const Run& run = runs_[run_of(idx)];
    const CellKey& cell = cells_[idx];
    return {cell,
            run.tree,
            run.array_range,
            static_cast<std::int32_t>(std::int64_t{cell.row} - run.anchor_row),
            static_cast<std::int32_t>(std::int64_t{cell.col} - run.anchor_col),
            run.legacy};
  }

  /// The number of runs: as many as cells when no two consecutive cells share a formula.
  [[nodiscard]] std::size_t run_count() const noexcept { return runs_.size(); }
  /// The position after the last cell of the run the cell at the position belongs to.
  [[nodiscard]] std::uint32_t run_end(std::uint32_t idx) const noexcept {
    const std::size_t run = run_of(idx);
    return run + 1 < runs_.size() ? runs_[run + 1].first : static_cast<std::uint32_t>(cells_.size());
  }

  /// Building, from the wave's list `all` (borrowed for as long as this list lives): the
  /// cell at position `from` of `all`, with what its formula cell holds; in order of `from`.
  void add(std::span<const CellKey> all, std::size_t from, const FormulaCell& formula) {
    const auto idx = static_cast<std::uint32_t>(cells_.size());
    // While the cells taken are the first of the wave's list, in order, they are that list.
    if (own_cells_.empty() && from == idx) {
      cells_ = all.first(from + 1);
    } else {
      add_copied(all, formula.cell);
    }
    const auto anchor_row = static_cast<std::int32_t>(std::int64_t{formula.cell.row} - formula.dr);
    const auto anchor_col = static_cast<std::int32_t>(std::int64_t{formula.cell.col} - formula.dc);
    if (!runs_.empty()) {
      const Run& last = runs_.back();
      if (last.tree == formula.tree && last.anchor_row == anchor_row && last.anchor_col == anchor_col &&
          last.array_range == formula.array_range && last.legacy == formula.legacy) {
        return;
      }
    }
    runs_.push_back({formula.tree, formula.array_range, idx, anchor_row, anchor_col, formula.legacy});
  }
  /// Building, as `add`: the cell at position `from` of `all`, whose formula cell the last run
  /// holds too (a member of the group the last cell added belongs to).
  void extend(std::span<const CellKey> all, std::size_t from) {
    if (own_cells_.empty() && from == cells_.size()) {
      cells_ = all.first(from + 1);
    } else {
      add_copied(all, all[from]);
    }
  }
  /// Building, as `extend` for each position up to `end` of `all`, when every cell taken so
  /// far is the start of `all`.
  void extend_to(std::span<const CellKey> all, std::size_t end) {
    TB_DCHECK(own_cells_.empty() && cells_.data() == all.data() && cells_.size() <= end,
              "extend_to past a list that is not the start of the wave's");
    cells_ = all.first(end);
  }
  /// What the building saw of the cells' order, for the key table: in key order without a
  /// repeat, and the width of the block of two or more cells they form listed row by row
  /// (0: not known to form one).
  struct Layout {
    bool ascending = false;
    std::uint32_t block_width = 0;
  };
  void set_layout(Layout layout) noexcept { layout_ = layout; }
  [[nodiscard]] const Layout& layout() const noexcept { return layout_; }
  /// A copy owning its cells, for contexts made one after another over one finished list.
  [[nodiscard]] FormulaList copy() const;
  /// Room for runs of `cells` cells, before the building (memory never touched is not paid for).
  void reserve(std::size_t cells) { runs_.reserve(cells); }
  /// Ends the building.
  void finish();
  /// The lists built apart for consecutive stretches of `all`, the i-th from the stretch
  /// starting at `starts[i]`, as one list built from `all` (not finished): a run going on
  /// from one stretch into the next is one run. `threads` may map the memory of a long
  /// list's runs before it is filled.
  static FormulaList joined(std::span<const CellKey> all, std::span<FormulaList> pieces,
                            std::span<const std::size_t> starts, unsigned threads = 1);

 private:
  // 32 bytes: a wave without groups costs what a list of formula cells did. Always made
  // whole (no member is left to a default), so that a join makes room for a long list's runs
  // without writing them first.
  struct Run {
    const formula::Expr* tree;
    const core::RangeRef* array_range;
    std::uint32_t first;  // position of the run's first cell
    // A cell's offset is its position less this corner: the group's anchor, a cell of the
    // sheet, or the cell itself outside a group.
    std::int32_t anchor_row;
    std::int32_t anchor_col;
    bool legacy;
  };
  static_assert(sizeof(Run) <= 32);
  static_assert(std::is_trivially_default_constructible_v<Run>);
  // Resizing leaves new runs unwritten: a join writes them on the workers.
  template <class T>
  struct UnwrittenAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <class U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
      ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  };
  [[nodiscard]] std::size_t run_of(std::uint32_t idx) const noexcept {
    if (runs_.size() == 1) return 0;
    if (!run_of_.empty()) return run_of_[idx];
    if (runs_.size() == cells_.size()) return idx;
    return searched_run_of(idx);
  }
  [[nodiscard]] std::size_t searched_run_of(std::uint32_t idx) const noexcept;
  void add_copied(std::span<const CellKey> all, const CellKey& cell);

  std::span<const CellKey> cells_;
  std::vector<CellKey> own_cells_;     // the cells, once not all of the wave's list is taken
  std::vector<Run, UnwrittenAllocator<Run>> runs_;
  std::vector<std::uint32_t> run_of_;  // each cell's run, while runs are many and not one a cell
  Layout layout_;
};

/// The long areas a parallel level reads and the level's slots reading them. The areas are
/// read once on the pool before the level, so that its workers do not queue behind the one
/// reading each; the readers are handed out first, so that what they build over an area (a
/// criteria index, say) is built while the other workers compute the rest of the level.
struct WideReads {
  struct Read {
    std::size_t sheet = 0;
    core::RangeRef rect;
    std::vector<std::uint32_t> members;  // the wave's slots inside: read only once all are done
  };
  std::vector<Read> areas;
  std::vector<std::uint32_t> readers;  // ascending
};

/// A wave's parallel plan, kept so that a later wave over the same formula cells, while the
/// dependency index keeps its revision, takes it without planning again. Never changed
/// once made.
struct KeptPlan {
  std::uint64_t revision = 0;  // the dependency index's
  std::vector<CellKey> cells;  // the wave's formula cells, in the list's order
  double per_formula = 0;      // a formula's cost on one thread as sampled, in ns
  bool planned = false;        // false: the wave is better computed serially
  std::vector<std::uint32_t> level;                // per slot, as the plan's
  std::vector<std::vector<std::uint32_t>> levels;  // each level's slots, ascending
  std::vector<WideReads> wide;                     // per level, as the plan's
};

/// One recalculation wave's (or one one-off evaluation's) view of the workbook. Borrows the
/// workbook and the random state; both outlive it. Not copyable.
class RecalcContext final : public EvalContext {
 public:
  /// `formulas`: the cells this context may compute, borrowed (duplicates keep the first).
  RecalcContext(const model::Workbook& workbook, std::span<const FormulaCell> formulas,
                std::uint64_t& rng_state, double now);
  /// As above, from a wave's list of formula cells, taken over; `threads` (a count as
  /// `core::resolved_threads` gives) may share out setting up the slots of a long list.
  RecalcContext(const model::Workbook& workbook, std::uint64_t& rng_state, double now, FormulaList formulas,
                unsigned threads = 1);
  class KeyTable;
  /// As above, over a finished list and its position index that an earlier context over the
  /// same formula cells made (`key_table()`), shared with it: neither is made again.
  RecalcContext(const model::Workbook& workbook, std::uint64_t& rng_state, double now,
                std::shared_ptr<const FormulaList> formulas, std::shared_ptr<const KeyTable> keys,
                unsigned threads = 1);
  ~RecalcContext() override;
  RecalcContext(const RecalcContext&) = delete;
  RecalcContext& operator=(const RecalcContext&) = delete;

  /// Circular references are iterated (previous values answered) instead of giving #CIRC!.
  void set_iterative(bool on) noexcept { iterative_ = on; }
  [[nodiscard]] bool iterative() const noexcept { return iterative_; }
  /// The dependency index whose recorded precedents order the evaluation of long chains;
  /// without one the precedents are found by scanning the formulas. Borrowed.
  void set_dependency_index(const DependencyIndex* index) noexcept { index_ = index; }
  /// What each formula evaluated here may spend.
  void set_budget(const EvalBudget& budget) noexcept { budget_ = budget; }
  /// The document's kept ranges: large ranges holding no formula of this context are taken
  /// from there and, when `publish`, kept there once read. Borrowed; null for none.
  void set_range_cache(RangeCache* cache, bool publish) noexcept {
    cache_ = cache;
    publish_ = publish;
  }

  /// The plan an earlier wave made (null for none), taken when it was made for this wave's
  /// formula cells over the index's current revision.
  void set_kept_plan(std::shared_ptr<const KeptPlan> plan) noexcept { kept_plan_ = std::move(plan); }
  /// The plan this wave made, for later waves; null when it made none.
  [[nodiscard]] const std::shared_ptr<const KeptPlan>& made_plan() const noexcept { return made_plan_; }

  // EvalContext.
  [[nodiscard]] const model::Workbook& workbook() const override { return workbook_; }
  [[nodiscard]] core::Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) override;
  [[nodiscard]] double now() override { return now_; }
  [[nodiscard]] double random() override;
  void mark_volatile() override {}
  [[nodiscard]] std::optional<core::RangeRef> spill_range(std::size_t sheet, std::uint32_t row,
                                                          std::uint32_t col) override;
  [[nodiscard]] std::vector<core::Value> range_values(std::size_t sheet, const core::RangeRef& rect) override;
  /// range_values into the rect's cells, row by row, at `out`, which holds empty values.
  void range_values_into(std::size_t sheet, const core::RangeRef& rect, core::Value* out);
  [[nodiscard]] std::optional<core::RangeRef> sheet_used_range(std::size_t sheet) override;
  [[nodiscard]] bool for_each_cell(std::size_t sheet, const core::RangeRef& rect, CellVisitor visitor) override;
  [[nodiscard]] bool for_each_run(std::size_t sheet, const core::RangeRef& rect, NumbersVisitor numbers,
                                  CellVisitor others) override;
  [[nodiscard]] bool may_spill_into(std::size_t sheet, const core::RangeRef& rect) override;
  [[nodiscard]] const EvalBudget& budget() const override { return budget_; }
  [[nodiscard]] std::optional<core::Value> kept_range(std::size_t sheet, const core::RangeRef& rect) override;
  [[nodiscard]] const functions::CriteriaIndex* criteria_index(const core::Value& range) override;
  [[nodiscard]] const functions::LookupIndex* lookup_index(const core::Value& table, std::size_t line,
                                                           bool across) override;

  /// The value of one formula cell: computed now when pending, served from the results
  /// afterwards; a cell met again while being computed is a circular reference. A cell this
  /// context does not compute reads its stored value.
  [[nodiscard]] core::Value eval_formula_cell(CellKey cell);
  /// Computes the cells as eval_formula_cell on each in turn does, with the same results;
  /// with more than one thread (0: one per hardware thread) the formulas whose values cannot
  /// depend on the order of evaluation are computed first, level by level, on a pool.
  void eval_cells(std::span<const CellKey> cells, unsigned threads);

  /// Iterates the cycles met so far: re-evaluates `cells` (in order) until the cycle cells
  /// change by less than `max_change`, at most `max_iterations` passes in all (fewer for very
  /// large cycles). Returns the number of passes, the first evaluation included.
  std::uint32_t iterate(const std::vector<CellKey>& cells, std::uint32_t max_iterations, double max_change);

  // What the wave reads out afterwards.
  /// Number of formula results computed.
  [[nodiscard]] std::size_t result_count() const noexcept { return result_count_; }
  /// The computed value of a cell (an array result's first element), or null.
  [[nodiscard]] const core::Value* result(CellKey cell) const;
  /// Every computed (cell, value), in CellKey order.
  [[nodiscard]] std::vector<std::pair<CellKey, core::Value>> results() const;
  /// Calls `fn(cell, value)` with each computed cell, in the order the cells were handed
  /// over. Defined in recalc_internal.hpp: a wave's millions of results make no indirect call.
  template <class Fn>
  void for_each_result(Fn&& fn) const;
  /// The cells handed over, in order, with what is known of their order.
  [[nodiscard]] const FormulaList& formula_list() const noexcept { return formulas_; }
  /// The same list and its position index, for a later context over the same formula cells.
  [[nodiscard]] const std::shared_ptr<const FormulaList>& shared_list() const noexcept { return list_; }
  [[nodiscard]] const std::shared_ptr<const KeyTable>& key_table() const noexcept { return keys_; }
  /// The computed value of the cell at a position of `formula_list()`, or null. Defined in
  /// recalc_internal.hpp.
  [[nodiscard]] const core::Value* result_at(std::uint32_t idx) const noexcept;
  /// The unblocked array result anchored at a cell (more than 1 x 1), or null.
  [[nodiscard]] const core::Value* spill(CellKey cell) const;
  /// Whether any unblocked array result is held.
  [[nodiscard]] bool has_spills() const noexcept { return !spills_.empty(); }
  /// Cells where a circular reference was met while iteration is off, in the order met.
  [[nodiscard]] const std::vector<CellKey>& circular_cells() const noexcept { return circular_cells_; }
  /// Cells found on a cycle while iterating, each once.
  [[nodiscard]] std::vector<CellKey> cycle_cells() const;
  /// Appends the cells left uncomputed (#CALC!) because the recalculation's time ran out.
  void out_of_time_cells(std::vector<CellKey>& out) const;
  /// Number of cells whose last evaluation met a cycle, directly or through a cell it read.
  [[nodiscard]] std::size_t cycle_affected_count() const noexcept { return cycle_affected_count_; }
  /// Once the wave is computed: the kept pool its loops took is given back, so that the
  /// steps after (the results written) find it free instead of starting threads of their own.
  void release_pool() noexcept;
  /// Once everything is read out: a large wave's results are freed on the discarding thread,
  /// not by this context's end. Nothing may be read out after.
  void discard_results_aside() noexcept;

 private:
  struct Slot;
  struct Driver;
  struct KeptRange;
  struct ParallelPlan;
  friend struct Driver;

  [[nodiscard]] std::optional<std::uint32_t> find(CellKey cell) const noexcept;
  [[nodiscard]] core::Value stored_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) const;
  [[nodiscard]] core::Value on_cycle(std::uint32_t idx);
  [[nodiscard]] core::Value eval_slot(std::uint32_t idx);
  [[nodiscard]] core::Value compute(std::uint32_t idx);
  [[nodiscard]] core::Value drive(std::uint32_t idx);
  [[nodiscard]] core::Value evaluate(std::uint32_t idx);
  [[nodiscard]] core::Value formula_value(std::uint32_t idx, bool& out_of_time);
  [[nodiscard]] std::uint32_t eval_members(std::uint32_t idx, std::span<const CellKey> cells, std::size_t at,
                                           unsigned threads, std::uint32_t& retry_at);
  /// Members idx, idx + stride, ... below end, in that order.
  [[nodiscard]] std::uint32_t eval_members_in_order(std::uint32_t idx, std::uint32_t end, const MemberProgram& program,
                                                   std::uint32_t& retry_at, std::uint32_t stride = 1);
  void eval_block_columns(unsigned threads);
  void eval_block_stretch(std::uint32_t first, std::uint32_t end, std::uint32_t stride, unsigned threads);
  /// Which of the program's references, moved over members idx, idx + stride, ... below
  /// end, meet no formula of the wave.
  [[nodiscard]] std::vector<std::uint8_t> stored_only_reads(const MemberProgram& program, std::uint32_t idx,
                                                            std::uint32_t end, std::uint32_t stride) const;
  [[nodiscard]] bool eval_column_on_threads(const MemberProgram& program, std::uint32_t first, std::uint32_t end,
                                            std::uint32_t stride, unsigned threads);
  /// Members first, first + stride, ... below end of a column of one prepared call whose
  /// references hold no formula of the wave; whether threads took part.
  bool eval_call_column(const PreparedCall& call, std::uint32_t first, std::uint32_t end, std::uint32_t stride,
                        unsigned threads);
  [[nodiscard]] bool independent_block(const MemberProgram& program, std::uint32_t b, std::uint32_t e) const;
  void eval_free_members(std::uint32_t idx, std::uint32_t end, unsigned threads, bool later_runs);
  /// The few formulas groups side by side left pending, those that read none of each other,
  /// as one level on the pool.
  void eval_ready_rest(unsigned threads);
  /// The slots, ready, computed on this thread as a level's worker would; those that read
  /// something unfinished after all are left pending and listed in `put_off`.
  void eval_alone(std::span<const std::uint32_t> slots, std::vector<std::uint32_t>& put_off);
  using KeptKey = std::pair<std::size_t, core::RangeRef>;
  struct RangesRead {
    std::vector<std::vector<core::Value>> values;  // each area's
    // Of each area the document's cache will keep, taken in the same stretches.
    std::vector<std::optional<RangeFingerprint>> fingerprints;
  };
  /// range_values of each area, all of them over stretches of whole bands in one job on the
  /// pool: only for ranges whose formulas of the wave are all finished, so that nothing is
  /// computed while they are read.
  [[nodiscard]] RangesRead ranges_values_on_threads(std::span<const KeptKey> areas, unsigned threads);
  /// Maps the pages of the storage each empty vector has reserved, on the pool when there is
  /// enough of it, so that filling it here takes no first-touch faults.
  void map_on_threads(std::vector<std::vector<core::Value>>& areas, unsigned threads);
  /// Whether a kept range of these cells goes to the document's cache.
  [[nodiscard]] bool publishes(std::size_t sheet, const core::RangeRef& rect) {
    return cache_ != nullptr && publish_ && reads_stored_cells(sheet, rect);
  }
  /// The long ranges a level is about to read, kept (each asked for twice, as a first read
  /// only marks a range to be kept), those not yet kept read together on the pool.
  void keep_ranges(std::vector<KeptKey> areas, unsigned threads);
  [[nodiscard]] bool chained_beyond_plan() const;
  /// Up to `count` pending slots among the wave's first cells whose recorded reads hold no
  /// formula of the wave, in wave order.
  [[nodiscard]] std::vector<std::uint32_t> leaf_sample(std::span<const CellKey> cells, std::size_t count) const;
  [[nodiscard]] std::optional<ParallelPlan> plan_parallel(unsigned threads);
  [[nodiscard]] bool fits(const KeptPlan& plan) const;
  void keep_plan(const std::optional<ParallelPlan>& plan, double per_formula);
  void eval_levels(ParallelPlan& plan, unsigned threads, double serial_nanos);
  void read_wide(const WideReads& wide, unsigned threads);
  void store_on_workers(ParallelPlan& plan, std::span<const std::uint32_t> slots, std::vector<core::Value>& results,
                        const std::vector<std::uint8_t>& deferred, const std::vector<std::uint8_t>& out_of_time);
  void begin_level();
  /// The running thread lets go of what it kept for the level (its copies of kept ranges,
  /// its cursors): a worker would otherwise hold a workbook's values, scattered through the
  /// heap, until it next works on a level, which may be never.
  static void end_level_share();
  void end_levels();
  void shape_and_store(std::uint32_t idx, core::Value value);
  [[nodiscard]] bool spill_blocked(const Slot& slot, const core::Array& array) const;
  [[nodiscard]] bool stack_exhausted() const noexcept;
  void mark_cycle_affected(Slot& slot, bool on);
  [[nodiscard]] const core::Value* spilled_into(std::size_t sheet, std::uint32_t row, std::uint32_t col);
  [[nodiscard]] bool converged() const;
  [[nodiscard]] bool reads_stored_cells(std::size_t sheet, const core::RangeRef& rect);

  const model::Workbook& workbook_;
  std::uint64_t& rng_;
  double now_;
  bool iterative_ = false;
  bool cycle_hit_ = false;
  double max_change_ = 0.001;
  const DependencyIndex* index_ = nullptr;
  EvalBudget budget_;
  RangeCache* cache_ = nullptr;
  bool publish_ = false;

  std::shared_ptr<const FormulaList> list_;   // never null; shared with later contexts
  const FormulaList& formulas_;                // *list_
  BuiltInPieces<Slot> slots_;                  // parallel to formulas_
  std::shared_ptr<const KeyTable> keys_;       // CellKey -> slot
  std::size_t result_count_ = 0;
  std::size_t looped_ = 0;                     // results computed by eval_members
  std::unordered_map<std::uint32_t, core::Value> spills_;    // slot -> unblocked array result
  std::unordered_map<std::uint32_t, core::Value> previous_;  // slot -> value of the last pass
  std::vector<std::uint32_t> cycle_list_;      // slots on a cycle, each once
  std::size_t cycle_affected_count_ = 0;
  std::uint32_t driver_serial_ = 0;
  std::vector<CellKey> circular_cells_;
  std::vector<CellKey> eval_stack_;            // kept while iterating only
  std::vector<std::optional<std::optional<core::RangeRef>>> used_ranges_;  // per sheet, cached
  // Per sheet, for stored values read by the serial part of a wave: the formulas of a
  // block read their neighbours band by band, so the band and columns are looked up once.
  mutable std::vector<std::optional<model::CellCursor>> stored_cursors_;
  struct KeptKeyHash {
    std::size_t operator()(const std::pair<std::size_t, core::RangeRef>& k) const noexcept;
  };
  // Large ranges read twice, with their indexes; and the kept arrays by their first cell.
  std::unordered_map<std::pair<std::size_t, core::RangeRef>, std::unique_ptr<KeptRange>, KeptKeyHash> kept_ranges_;
  std::unordered_map<const core::Value*, KeptRange*> kept_arrays_;
  std::uint64_t kept_cells_ = 0;
  // The kept range and lookup index the calling thread found last: a column of lookups
  // into one table asks for the same ones formula after formula.
  KeptRange* last_kept_ = nullptr;
  struct LastLookup {
    const core::Value* table = nullptr;
    std::size_t line = 0;
    bool across = false;
    KeptRange* entry = nullptr;
    std::uint64_t generation = 0;  // the entry's values it was found for
    const functions::LookupIndex* index = nullptr;
  } last_lookup_;

  std::size_t depth_ = 0;                      // formula cells being computed natively
  std::size_t driver_depth_ = 0;               // depth_ at which the innermost driver runs
  const char* stack_base_ = nullptr;           // frame address where the outermost driver began

  // While a parallel level runs: each slot's level (workers read only slots of lower
  // levels) and the level running; the kept ranges and their indexes are shared then.
  const std::vector<std::uint32_t>* levels_ = nullptr;
  std::uint32_t running_level_ = 0;
  std::uint64_t level_serial_ = 0;  // names the running level for the workers' memos
  std::shared_mutex cache_mutex_;
  unsigned read_threads_ = 1;  // while above 1, a kept range is read by ranges_values_on_threads
  // Ranges read together on the pool for kept_range to take while keep_ranges runs.
  struct ReadAhead {
    std::size_t sheet;
    core::RangeRef rect;
    std::vector<core::Value> values;
    std::optional<RangeFingerprint> fingerprint;
  };
  std::vector<ReadAhead> read_ahead_;
  std::unique_ptr<core::PoolLease> member_pool_;  // taken once per recalculation for member loops and levels
  std::vector<std::uint32_t> free_levels_;  // a slot's level for runs of free members; kept between runs
  std::shared_ptr<const KeptPlan> kept_plan_;  // an earlier wave's
  std::shared_ptr<const KeptPlan> made_plan_;  // this wave's
};

/// Fits a result to the range of a multi-cell array formula: a scalar fills it, an array
/// repeats a single row or column and gives #N/A outside itself.
[[nodiscard]] core::Value fit_to_array_range(const core::Value& value, const core::RangeRef& range);

}  // namespace tabulon::calc
