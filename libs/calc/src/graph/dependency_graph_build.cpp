// Building the dependency index from a whole workbook, the dirty closure of an edit, and
// the per-document graph with its random state.
#include <algorithm>
#include <chrono>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <utility>

#include "dependency_index.hpp"
#include "recalc/key_order.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "dependency_scan.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::calc {
namespace {

template <class Key, class Entry>
struct Staged {
  Key key;
  std::vector<Entry> value;
};

std::uint64_t splitmix64(std::uint64_t x) noexcept {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// xorshift64* stays at 0 forever once there.
std::uint64_t usable_state(std::uint64_t seed) noexcept {
  return seed == 0 ? kFallbackRngState : seed;
}

// The formula columns of one band, as a rebuild first looks at them: the rows holding a
// formula and, when the whole column of the band stores one group formula with its tree,
// that formula.
struct FormulaColumn {
  std::uint32_t at = 0;  // position in the band's columns
  std::uint32_t col = 0;
  model::RowMask formulas = 0;
  const model::FormulaPtr* group = nullptr;  // held by the band
  const model::Formula* group_formula = nullptr;
};

const model::FormulaPtr* one_group_formula(const model::ColumnInputs& in) {
  const model::FormulaPtr& first = in.formula_data.front();
  if (!first->anchor || !first->cached) return nullptr;
  for (const model::FormulaPtr& f : in.formula_data) {
    if (f.get() != first.get()) return nullptr;
  }
  return &first;
}

// A band of a sheet.
struct SheetBand {
  std::size_t sheet = 0;
  const model::BandSlot* slot = nullptr;
};

// Appends the formula columns of the band, and its blocks when asked for.
void formula_columns_of(const SheetBand& at, std::vector<FormulaColumn>& out, std::vector<FormulaBlock>* blocks) {
  const auto band_columns = at.slot->band->columns();
  for (std::size_t c = 0; c < band_columns.size(); ++c) {
    const model::ColumnInputs& in = *band_columns[c].inputs;
    if (in.formulas == 0) continue;
    const model::FormulaPtr* group = one_group_formula(in);
    out.push_back({static_cast<std::uint32_t>(c), band_columns[c].col, in.formulas, group,
                   group != nullptr ? group->get() : nullptr});
    if (blocks != nullptr) blocks->push_back({at.sheet, at.slot->index, band_columns[c].col, band_columns[c].inputs.share()});
  }
}

// Below this many bands (of 64 rows) the first look is not worth other threads; each
// thread takes this many at the least.
constexpr std::size_t kParallelBands = 1024;
constexpr std::size_t kBandsPerThread = 256;

// The formula columns of every band of the sheets, in stretches of bands: each stretch's
// columns and where each of its bands' begin. Read band after band in order.
class FormulaColumns {
 public:
  /// The look at each band's columns is a wait on memory per column, so a long sheet is
  /// looked at in stretches on the workers; the stretches are read where they were made
  /// (joined, the copy alone would cost the waiting thread most of a millisecond).
  /// `used`, when given, receives each sheet's used range, its columns found in the same look.
  FormulaColumns(const SheetList& sheets, unsigned threads, std::vector<FormulaBlock>* blocks,
                 std::vector<std::optional<core::RangeRef>>* used) {
    std::vector<SheetBand> bands;
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
      for (const model::BandSlot& slot : sheets[sheet]->cells.bands()) bands.push_back({sheet, &slot});
    }
    // The pool is asked for all the threads, as the recalculation's steps ask for it, so
    // that it is kept for them; fewer of them take part.
    const unsigned workers = core::resolved_threads(threads);
    const auto active = static_cast<unsigned>(std::clamp<std::size_t>(bands.size() / kBandsPerThread, 1, workers));
    const bool apart = active > 1 && bands.size() >= kParallelBands;
    const std::size_t count = apart ? std::size_t{active} * 4 : 1;
    stretches_.resize(count);
    const auto look = [&](std::size_t i) {
      Stretch& stretch = stretches_[i];
      const std::size_t end = bands.size() * (i + 1) / count;
      const std::size_t begin = bands.size() * i / count;
      stretch.starts.reserve(end - begin + 1);
      if (used != nullptr) stretch.spans.assign(sheets.size(), ColumnSpan{});
      for (std::size_t b = begin; b < end; ++b) {
        // The bands lie apart in memory the read filled long before: the band two ahead and
        // the columns of the next one are asked for now, so their fetches overlap this look.
        if (b + 2 < end) {
          const auto* ahead = reinterpret_cast<const char*>(bands[b + 2].slot->band.get());
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 64);
        }
        if (b + 1 < end) {
          for (const model::BandColumn& column : bands[b + 1].slot->band->columns()) {
            __builtin_prefetch(&column.inputs->formulas);
          }
        }
        stretch.starts.push_back(stretch.columns.size());
        formula_columns_of(bands[b], stretch.columns, blocks != nullptr ? &stretch.blocks : nullptr);
        if (used != nullptr) {
          // A stored band holds a column at the least.
          const auto band_columns = bands[b].slot->band->columns();
          ColumnSpan& span = stretch.spans[bands[b].sheet];
          span.first = std::min<std::uint32_t>(span.first, band_columns.front().col);
          span.last = std::max<std::uint32_t>(span.last, band_columns.back().col);
        }
      }
      stretch.starts.push_back(stretch.columns.size());
    };
    if (apart) {
      core::run_pieces(workers, active, count, look);
    } else {
      look(0);
    }
    if (used != nullptr) used_ranges(sheets, *used);
    if (blocks == nullptr) return;
    std::size_t total = blocks->size();
    for (const Stretch& stretch : stretches_) total += stretch.blocks.size();
    blocks->reserve(total);
    for (Stretch& stretch : stretches_) {
      std::ranges::move(stretch.blocks, std::back_inserter(*blocks));
      stretch.blocks = {};
    }
  }

  /// The next band's formula columns.
  std::span<const FormulaColumn> next() noexcept {
    while (band_ + 1 >= stretches_[stretch_].starts.size()) {
      ++stretch_;
      band_ = 0;
    }
    const Stretch& stretch = stretches_[stretch_];
    const std::size_t begin = stretch.starts[band_];
    const std::size_t end = stretch.starts[++band_];
    return {stretch.columns.data() + begin, end - begin};
  }

 private:
  // The columns a stretch's bands of one sheet store, from the first to the last.
  struct ColumnSpan {
    std::uint32_t first = core::kLastCol;
    std::uint32_t last = 0;
  };
  struct Stretch {
    std::vector<FormulaColumn> columns;
    std::vector<std::size_t> starts;  // one per band, then the end
    std::vector<FormulaBlock> blocks;
    std::vector<ColumnSpan> spans;  // per sheet, when the used ranges are asked for
  };

  // Each sheet's used range, as CellStore::used_range gives it: the rows from its first and
  // last bands, the columns from the stretches' spans.
  void used_ranges(const SheetList& sheets, std::vector<std::optional<core::RangeRef>>& used) const {
    used.assign(sheets.size(), std::nullopt);
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
      const std::span<const model::BandSlot> bands = sheets[sheet]->cells.bands();
      if (bands.empty()) continue;
      ColumnSpan all;
      for (const Stretch& stretch : stretches_) {
        all.first = std::min(all.first, stretch.spans[sheet].first);
        all.last = std::max(all.last, stretch.spans[sheet].last);
      }
      const std::uint32_t first_row = bands.front().index * model::kBandRows +
                                      static_cast<std::uint32_t>(std::countr_zero(bands.front().band->stored_rows()));
      const std::uint32_t last_row = bands.back().index * model::kBandRows + (model::kBandRows - 1) -
                                     static_cast<std::uint32_t>(std::countl_zero(bands.back().band->stored_rows()));
      used[sheet] = core::RangeRef{{first_row, all.first}, {last_row, all.last}};
    }
  }
  std::vector<Stretch> stretches_;
  std::size_t stretch_ = 0;
  std::size_t band_ = 0;
};

// Takes the column's group members into their group's record a run of rows at a time,
// when the whole column of the band stores one group formula; returns the rows taken.
// `held`: a holder of the group formula met before, read instead of the band's own (the
// band's memory is not touched again).
model::RowMask take_group_runs(FormulaBatch& batch, std::size_t sheet, std::uint32_t base,
                               const FormulaColumn& column, const model::FormulaPtr*& held) {
  if (column.group == nullptr) return 0;
  if (held == nullptr || held->get() != column.group_formula) held = column.group;
  const model::FormulaPtr& first = *held;
  model::RowMask taken = 0;
  for (model::RowMask left = column.formulas; left != 0;) {
    const auto start = static_cast<std::uint32_t>(std::countr_zero(left));
    const auto length = static_cast<std::uint32_t>(std::countr_zero(~(left >> start)));
    const model::RowMask run = model::rows_between(start, start + length - 1);
    if (batch.add_run(sheet, column.col, base + start, base + start + length - 1, first, *first->cached)) taken |= run;
    left &= ~run;
  }
  return taken;
}

}  // namespace

// A whole rebuild collects each interval index's entries first and sorts them once,
// instead of passing a million entries one by one through the pending sets.
void DependencyIndex::Impl::rebuild(DependencyIndex& index, const model::Workbook& workbook, unsigned threads,
                                    std::vector<FormulaBlock>* blocks,
                                    std::vector<std::optional<core::RangeRef>>* used) {
  *this = Impl{};
  using StagedColumn = Staged<ColumnKey, ColumnRangeEntry>;
  using StagedWide = Staged<std::size_t, WideRangeEntry>;
  DenseTable<StagedColumn, MapTraits<StagedColumn, ColumnKey>> columns;
  DenseTable<StagedWide, MapTraits<StagedWide, std::size_t>> wides;
  const auto to_column = [&](const ColumnKey& key, const ColumnRangeEntry& entry) {
    auto& staged = columns.find_or_insert(key, [&] { return StagedColumn{key, {}}; });
    staged.value.push_back(entry);
  };
  const auto to_wide = [&](std::size_t sheet, const WideRangeEntry& entry) {
    auto& staged = wides.find_or_insert(sheet, [&] { return StagedWide{sheet, {}}; });
    staged.value.push_back(entry);
  };
  std::vector<FormulaRecord> records;  // store positions are distinct: no lookups needed
  const SheetList sheets = workbook.sheets;
  FormulaBatch batch(index, sheets, true);
  FormulaColumns found(sheets, threads, blocks, used);
  const model::FormulaPtr* held = nullptr;
  std::vector<model::RowMask> one_by_one;  // per formula column of a band: the rows left to visit
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    // Only the formula blocks are read. A band column of one group's members is taken as
    // runs; the other formulas are visited in row-major order.
    for (const model::BandSlot& slot : sheets[sheet]->cells.bands()) {
      const std::span<const FormulaColumn> in_band = found.next();
      if (in_band.empty()) continue;
      const std::uint32_t base = slot.index * model::kBandRows;
      one_by_one.assign(in_band.size(), 0);
      model::RowMask rows = 0;
      for (std::size_t c = 0; c < in_band.size(); ++c) {
        one_by_one[c] = in_band[c].formulas & ~take_group_runs(batch, sheet, base, in_band[c], held);
        rows |= one_by_one[c];
      }
      // A band of group runs only is not read again.
      if (rows == 0) continue;
      const auto band_columns = slot.band->columns();
      for (; rows != 0; rows &= rows - 1) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(rows));
        for (std::size_t c = 0; c < in_band.size(); ++c) {
          if (((one_by_one[c] >> offset) & 1) == 0) continue;
          const model::BandColumn& column = band_columns[in_band[c].at];
          const model::ColumnInputs& in = *column.inputs;
          // The cached tree is read in place: the store keeps it alive, and a million
          // reference counts touched for nothing cost more than the scan of a short formula.
          const model::FormulaPtr& stored_ptr = in.formula_data[model::rank(in.formulas, offset)];
          const model::Formula& formula = *stored_ptr;
          const model::SharedExpr parsed_now = formula.cached ? nullptr : formula.parsed();
          const formula::Expr* tree = formula.cached ? formula.cached.get() : parsed_now.get();
          if (!tree) continue;  // an unparsable formula keeps its stored value and reads nothing
          const std::uint32_t row = base + offset;
          std::optional<ScannedFormula> scanned;
          if (formula.anchor) {
            const model::StoredFormulaView stored{&stored_ptr,
                                              static_cast<std::int32_t>(std::int64_t{row} - formula.anchor->row),
                                              static_cast<std::int32_t>(std::int64_t{column.col} - formula.anchor->col)};
            scanned = batch.add({sheet, row, column.col}, stored, *tree);
            if (!scanned) continue;  // taken into its group's record
          } else {
            scanned = scan_formula(*tree, sheet, sheets);
          }
          records.push_back(record({sheet, row, column.col},
                                   std::move(scanned->precedents), scanned->is_volatile, to_column, to_wide));
        }
      }
    }
  }
  formulas = decltype(formulas)::from_distinct(std::move(records));
  for (auto& staged : columns.release()) {
    column_ranges.insert(
        ColumnIndex{staged.key, IntervalIndex<ColumnRangeEntry>(std::move(staged.value))});
  }
  for (auto& staged : wides.release()) {
    wide_ranges.insert(
        WideIndex{staged.key, IntervalIndex<WideRangeEntry>(std::move(staged.value))});
  }
  batch.finish();
  flush();
}

void record_stored_bounds(CalcGraph& graph, const model::Workbook& workbook) {
  graph.stored_bounds.clear();
  for (const auto& sheet : workbook.sheets) graph.stored_bounds.push_back(sheet->cells.used_range());
}

void rebuild_dependency_graph(CalcGraph& graph, const model::Workbook& workbook, std::vector<FormulaBlock>* blocks) {
  // The look at every band that finds the formulas finds each sheet's used range too.
  graph.deps.rebuild(workbook, graph.budget.threads, blocks, &graph.stored_bounds);
}

void patch_dependency_graph(CalcGraph& graph, const model::Workbook& before, const model::Workbook& after) {
  const SheetList& old_sheets = before.sheets;
  const SheetList& sheets = after.sheets;
  bool same_sheets = old_sheets.size() == sheets.size();
  for (std::size_t i = 0; same_sheets && i < sheets.size(); ++i) same_sheets = old_sheets[i]->name == sheets[i]->name;
  // Scans resolve sheet names to positions, so a changed sheet list rescans everything.
  if (!same_sheets) {
    rebuild_dependency_graph(graph, after);
    return;
  }
  std::vector<std::vector<core::CellRef>> changed(sheets.size());
  std::size_t count = 0;
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    if (old_sheets[sheet].get() == sheets[sheet].get()) continue;
    changed[sheet] = old_sheets[sheet]->cells.changed_formulas(sheets[sheet]->cells);
    count += changed[sheet].size();
  }
  // Past about half the formulas one pass over the formula blocks is cheaper than patching.
  if (count > 1024 && count > graph.deps.formula_count() / 2) {
    rebuild_dependency_graph(graph, after);
    return;
  }
  FormulaBatch batch(graph.deps, sheets);
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    for (const core::CellRef& at : changed[sheet]) {
      const CellKey key{sheet, at.row, at.col};
      const model::StoredFormula stored = sheets[sheet]->cells.formula_at(at.row, at.col);
      const model::SharedExpr tree = stored.formula ? stored.formula->parsed() : nullptr;
      if (!tree) {
        remove_formula_cell(graph.deps, key);
        continue;
      }
      if (auto scanned = batch.add(key, {&stored.formula, stored.dr, stored.dc}, *tree)) {
        add_formula_cell(graph.deps, key, std::move(scanned->precedents), scanned->is_volatile);
      }
    }
  }
  batch.finish();
  flush_interval_indexes(graph.deps);
  if (graph.stored_bounds.size() != sheets.size()) {
    record_stored_bounds(graph, after);
    return;
  }
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    if (old_sheets[sheet].get() != sheets[sheet].get()) graph.stored_bounds[sheet] = sheets[sheet]->cells.used_range();
  }
}

void add_formula_cell(DependencyIndex& index, CellKey cell, std::vector<Area> precedents,
                      bool is_volatile) {
  index.add_formula_cell(cell, std::move(precedents), is_volatile);
}

void remove_formula_cell(DependencyIndex& index, CellKey cell) { index.remove_formula_cell(cell); }

void flush_interval_indexes(DependencyIndex& index) { index.flush_interval_indexes(); }

// The written cells as rectangles: block writes list their cells row by row, so runs of
// whole rows of one width join into one block; any other order gives smaller blocks.
std::vector<WrittenBlock> written_blocks(std::span<const CellKey> changed) {
  std::vector<WrittenBlock> blocks;
  std::optional<WrittenBlock> open;   // its rows complete, except the last, which ends at `last_col`
  std::uint32_t last_col = 0;
  const auto close = [&] {
    if (!open) return;
    if (last_col < open->area.end.col) {
      // The last row stopped short: it is a block of its own.
      const std::uint32_t last_row = open->area.end.row;
      if (last_row > open->area.start.row) {
        blocks.push_back({open->sheet, core::RangeRef{open->area.start, {last_row - 1, open->area.end.col}}});
      }
      blocks.push_back({open->sheet, core::RangeRef{{last_row, open->area.start.col}, {last_row, last_col}}});
    } else {
      blocks.push_back(*open);
    }
    open.reset();
  };
  for (const CellKey& c : changed) {
    if (open && c.sheet == open->sheet) {
      const core::RangeRef& area = open->area;
      const bool one_row = area.start.row == area.end.row;
      if (c.row == area.end.row && c.col == last_col + 1 && (one_row || c.col <= area.end.col)) {
        last_col = c.col;
        if (one_row) open->area.end.col = c.col;
        continue;
      }
      if (c.row == area.end.row + 1 && c.col == area.start.col && last_col == area.end.col) {
        open->area.end.row = c.row;
        last_col = c.col;
        continue;
      }
    }
    close();
    open = WrittenBlock{c.sheet, core::RangeRef::single({c.row, c.col})};
    last_col = c.col;
  }
  close();
  return blocks;
}

std::vector<CellKey> dirty_closure(const CalcGraph& graph, std::span<const CellKey> changed) {
  std::vector<CellKey> direct;
  for (const CellKey& cell : changed) {
    if (graph.deps.has_formula(cell)) direct.push_back(cell);
  }
  return dirty_closure_of(graph, std::move(direct), written_blocks(changed), {});
}

namespace {

using detail::key_before;

// Puts `listed` (cells apart from every run, each once) and the runs' cells in `chained` into
// key order in `listed`, when the runs' stretches of key order do not interleave (a chain down
// one column, cut where a file's groups meet): the recalculation then need not sort a list
// of a hundred thousand links. False, nothing changed, when they interleave.
template <class RunList>
bool merge_runs_in_order(const RunList& runs, const std::vector<CellKey>& chained, std::vector<CellKey>& listed) {
  struct Stretch {
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Stretch> stretches;
  std::size_t begin = 0;
  for (const auto& run : runs) {
    if (run.listed_end > begin) stretches.push_back({begin, run.listed_end});
    begin = run.listed_end;
  }
  const auto first_key = [&](const Stretch& s) { return chained[s.begin]; };
  std::ranges::sort(stretches, [&](const Stretch& a, const Stretch& b) { return key_before(first_key(a), first_key(b)); });
  for (std::size_t i = 1; i < stretches.size(); ++i) {
    if (!key_before(chained[stretches[i - 1].end - 1], first_key(stretches[i]))) return false;
  }
  if (!std::is_sorted(listed.begin(), listed.end(), key_before)) std::sort(listed.begin(), listed.end(), key_before);
  std::vector<CellKey> merged;
  merged.reserve(listed.size() + chained.size());
  auto next = listed.begin();
  for (const Stretch& s : stretches) {
    const CellKey& top = chained[s.begin];
    const auto upto = std::partition_point(next, listed.end(), [&](const CellKey& c) { return key_before(c, top); });
    merged.insert(merged.end(), next, upto);
    next = upto;
    // The cells listed apart that fall inside the stretch's span of key order.
    const CellKey& last = chained[s.end - 1];
    const auto inside = std::partition_point(next, listed.end(), [&](const CellKey& c) { return key_before(c, last); });
    if (inside == next) {
      merged.insert(merged.end(), chained.begin() + static_cast<std::ptrdiff_t>(s.begin),
                    chained.begin() + static_cast<std::ptrdiff_t>(s.end));
    } else {
      std::merge(next, inside, chained.begin() + static_cast<std::ptrdiff_t>(s.begin),
                 chained.begin() + static_cast<std::ptrdiff_t>(s.end), std::back_inserter(merged), key_before);
      next = inside;
    }
  }
  merged.insert(merged.end(), next, listed.end());
  listed = std::move(merged);
  return true;
}

}  // namespace

std::vector<CellKey> dirty_closure_of(const CalcGraph& graph, std::vector<CellKey> direct,
                                      std::span<const WrittenBlock> blocks, std::span<const CellKey> more,
                                      bool in_order) {
  const DependencyIndex& index = graph.deps;
  // The changed cells that are formulas are listed apart from the set while they come in key
  // order, as a block write's do: a fill of millions of formulas then costs no set insert each.
  const bool ordered =
      in_order ||
      std::adjacent_find(direct.begin(), direct.end(), [](const CellKey& a, const CellKey& b) { return !(a < b); }) ==
          direct.end();
  CellSet seen;
  if (!ordered) {
    seen.reserve(direct.size());
    for (const CellKey& cell : direct) seen.insert(cell);
    direct.clear();
  }
  // A chain filled down is taken a rectangle's column at a time: its members below a reached
  // one are all reached, listed apart from the set, and their other readers are found in one
  // search. A few such runs are kept, so that each cell is looked up in all of them.
  struct Run {
    std::size_t sheet = 0;
    std::uint32_t col = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    std::size_t listed_end = 0;  // where its cells below the top end in `chained`
    [[nodiscard]] bool holds(const CellKey& c) const noexcept {
      return c.sheet == sheet && c.col == col && c.row >= top && c.row <= bottom;
    }
  };
  constexpr std::size_t kMostRuns = 8;
  std::vector<Run> runs;
  const auto in_run = [&](const CellKey& c) {
    return std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return r.holds(c); });
  };
  std::vector<CellKey> chained;
  const auto add = [&](const CellKey& d) {
    if (!runs.empty() && in_run(d)) return;
    if (direct.empty() || !std::binary_search(direct.begin(), direct.end(), d)) seen.insert(d);
  };
  for (const CellKey& cell : more) {
    if (index.has_formula(cell)) add(cell);
  }
  std::vector<CellKey> found;
  const auto reach_dependents = [&](const CellKey& cell) {
    found.clear();
    index.dependents_of(cell.sheet, cell.row, cell.col, found);
    for (const CellKey& d : found) add(d);
  };
  // The changed cells are expanded a written block at a time: the readers of a filled
  // rectangle are found in one search, not one per cell. A block too large to probe cell by
  // cell is searched through every cell edge, so only when it has more cells than edges.
  const std::size_t expanded = seen.size();
  std::optional<std::size_t> edges;
  const auto expand = [&](const WrittenBlock& block) {
    const std::uint64_t cells = block.area.cell_count();
    if (cells > kProbeCellLimit && !edges) edges = index.cell_edge_count();
    if (cells > 1 && (cells <= kProbeCellLimit || cells >= *edges)) {
      found.clear();
      index.dependents_of_range(block.sheet, block.area, found);
      for (const CellKey& d : found) add(d);
      return;
    }
    for (std::uint32_t row = block.area.start.row; row <= block.area.end.row; ++row) {
      for (std::uint32_t col = block.area.start.col; col <= block.area.end.col; ++col) {
        reach_dependents(CellKey{block.sheet, row, col});
      }
    }
  };
  for (const WrittenBlock& block : blocks) expand(block);
  if (!more.empty()) {
    for (const WrittenBlock& block : written_blocks(more)) expand(block);
  }
  for (const CellKey& cell : index.volatile_cells()) add(cell);
  // The set's dense items, in arrival order, are the first-in-first-out queue: each cell is
  // expanded exactly once, with no native recursion however long the chain.
  for (std::size_t head = expanded; head < seen.size(); ++head) {
    const CellKey cell = seen.items()[head];  // copied: expanding may move the items
    if (!runs.empty() && in_run(cell)) continue;
    reach_dependents(cell);
    if (runs.size() == kMostRuns || cell.row == core::kLastRow) continue;
    const CellKey below{cell.sheet, cell.row + 1, cell.col};
    if (in_run(below) || std::find(found.begin(), found.end(), below) == found.end()) continue;
    const std::optional<std::uint32_t> chain_end = index.chain_below(below);
    if (!chain_end) continue;
    // A run met further down the same column is taken already, readers and all.
    std::uint32_t bottom = *chain_end;
    for (const Run& r : runs) {
      if (r.sheet == below.sheet && r.col == below.col && r.top > below.row) bottom = std::min(bottom, r.top - 1);
    }
    chained.reserve(chained.size() + (bottom - below.row));
    for (std::uint32_t row = below.row + 1; row <= bottom; ++row) chained.push_back({cell.sheet, row, cell.col});
    runs.push_back(Run{cell.sheet, cell.col, below.row, bottom, chained.size()});
    found.clear();
    // The run's own links read one another: they are listed already and not asked for.
    const core::RangeRef run_area{{below.row, below.col}, {bottom, below.col}};
    index.dependents_of_range(cell.sheet, run_area, found, run_area);
    for (const CellKey& d : found) add(d);
  }
  std::vector<CellKey> rest = seen.release();
  if (chained.empty()) {
    if (direct.empty()) return rest;
    direct.insert(direct.end(), rest.begin(), rest.end());
    return direct;
  }
  // Cells listed before the run that holds them was found are left to the run's list; a
  // run's top was reached the ordinary way and stays where it is.
  const auto listed_by_run = [&](const CellKey& c) {
    return std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return r.holds(c) && c.row != r.top; });
  };
  std::erase_if(direct, listed_by_run);
  std::erase_if(rest, listed_by_run);
  direct.insert(direct.end(), rest.begin(), rest.end());
  if (!merge_runs_in_order(runs, chained, direct)) direct.insert(direct.end(), chained.begin(), chained.end());
  return direct;
}

std::uint64_t system_random_seed() noexcept {
  std::uint64_t seed = 0;
  try {
    std::random_device device;
    seed = std::uint64_t{device()} << 32 ^ device();
  } catch (...) {
    // No random source on this system: the clock and an address below still vary.
  }
  const auto ticks =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return seed ^ splitmix64(ticks ^ reinterpret_cast<std::uintptr_t>(&seed));
}

CalcGraph::CalcGraph() : rng_state(usable_state(system_random_seed())) {}

CalcGraph::CalcGraph(std::uint64_t seed) : rng_state(usable_state(seed)) {}

void CalcGraph::reseed(std::uint64_t seed) noexcept { rng_state = usable_state(seed); }

}  // namespace tabulon::calc
