// The two entry points of recalculation: everything, or what an edit affects.
#include <algorithm>
#include <optional>
#include <utility>

#include "kept_structure.hpp"
#include "profile.hpp"
#include "recalc_steps.hpp"
#include "graph/dependency_index.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

void recalc_all(CalcGraph& graph, model::Workbook& workbook) {
  const double t0 = detail::profile_clock();
  // The index is a function of the formulas and the sheet names: while the workbook stores
  // the formulas the index was last rebuilt from, and nothing changed the index since, a
  // rebuild would make it again as it is.
  const KeptStructure* kept = graph.kept.get();
  const FormulaFingerprint::Match match = kept != nullptr && kept->revision == graph.deps.revision() &&
                                                  kept->formulas != nullptr
                                              ? kept->formulas->matches(workbook)
                                              : FormulaFingerprint::Match::Different;
  const bool unchanged = match != FormulaFingerprint::Match::Different;
  if (unchanged) {
    record_stored_bounds(graph, workbook);
    if (match == FormulaFingerprint::Match::SameFormulas) {
      // The blocks copied since are held again as they are now, so that the old ones go.
      KeptStructure renewed = *kept;
      renewed.formulas = std::make_shared<const FormulaFingerprint>(
          FormulaFingerprint::of(workbook, core::resolved_threads(graph.budget.threads)));
      graph.kept = std::make_shared<const KeptStructure>(std::move(renewed));
      kept = graph.kept.get();
    }
  } else {
    // The rebuild hands over the formula blocks it looked at, so they are not looked for again.
    std::vector<FormulaBlock> blocks;
    rebuild_dependency_graph(graph, workbook, &blocks);
    graph.kept = std::make_shared<const KeptStructure>(
        KeptStructure{graph.deps.revision(),
                      std::make_shared<const FormulaFingerprint>(
                          FormulaFingerprint::of_blocks(workbook, std::move(blocks))),
                      nullptr});
  }
  for (auto& sheet : workbook.sheets) {
    if (sheet->spilled_values.empty() && sheet->spill_areas.empty()) continue;
    model::Sheet& writable = model::sheet_make_mut(sheet);
    writable.spilled_values.clear();
    writable.spill_areas.clear();
  }
  const double t1 = detail::profile_clock();
  const bool sorted = unchanged && kept->sorted_cells != nullptr;
  const bool ascending = sorted || (unchanged && kept->cells_in_order);
  // Unchanged formulas in a known order: the first wave is the one the last run kept, or is
  // kept for the next one.
  std::vector<CellKey> cells;
  bool listed_in_order = false;
  // The index was rebuilt from these very formulas: a list made of its group rectangles has
  // each cell's formula known without a look at the cell.
  std::vector<GroupStretch> stretches;
  if (!ascending || kept->wave == nullptr) {
    // Not one conditional expression: its two sides (a const list and a fresh one) make a
    // const value, which is copied, not moved, into `cells`.
    if (sorted) {
      cells = *kept->sorted_cells;
    } else {
      cells = graph.deps.formula_cells(graph.budget.threads, &listed_in_order, unchanged ? nullptr : &stretches);
    }
  }
  detail::profile_line("recalc: graph %s %.1f ms, formula cells %.1f ms", unchanged ? "kept" : "rebuild", t1 - t0,
                       detail::profile_clock() - t1);
  const detail::ListOrder order = ascending         ? detail::ListOrder::Kept
                                  : listed_in_order ? detail::ListOrder::RememberAscending
                                                    : detail::ListOrder::Remember;
  detail::run_recalc_listed(graph, workbook, std::move(cells), order, stretches);
  detail::profile_line("recalc: all %.1f ms", detail::profile_clock() - t0);
}

namespace {

// The smallest area a read may cut at the used end: a whole row (whole columns and any area
// above 16,384 cells are larger).
constexpr std::uint64_t kCutAreaCells = 16'384;

void append_positions(std::vector<CellKey>& out, std::size_t sheet, const RangeRef& area) {
  for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
    for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) out.push_back({sheet, row, col});
    if (row == core::kLastRow) break;
  }
}

// What the graph update learns of the edited cells on its way: those left with a formula
// record (in the order met), and those left empty. While every cell met so far has a record
// the list is not written: a fill's millions of formulas are copied once at the end.
class UpdatedCells {
 public:
  /// `owned`: the list `changed` views, when it may be taken over; null otherwise.
  UpdatedCells(std::span<const CellKey> changed, std::vector<CellKey>* owned) : changed_(changed), owned_(owned) {}
  void formula(const CellKey& cell) {
    if (all_) {
      ++met_;
      return;
    }
    direct_.push_back(cell);
  }
  /// The next cells of `changed`, each left with a formula record.
  void formulas(std::span<const CellKey> cells) {
    if (all_) {
      met_ += cells.size();
      return;
    }
    direct_.insert(direct_.end(), cells.begin(), cells.end());
  }
  void other() {
    if (!all_) return;
    all_ = false;
    direct_.assign(changed_.begin(), changed_.begin() + static_cast<std::ptrdiff_t>(met_));
  }
  std::vector<CellKey> take_direct() {
    if (all_ && owned_ != nullptr && met_ == owned_->size()) {
      all_ = false;
      return std::move(*owned_);
    }
    if (all_) direct_.assign(changed_.begin(), changed_.begin() + static_cast<std::ptrdiff_t>(met_));
    all_ = false;
    return std::move(direct_);
  }
  /// Every cell met so far was left with a formula record.
  [[nodiscard]] bool all() const noexcept { return all_; }
  std::vector<Area> emptied;

 private:
  std::span<const CellKey> changed_;
  std::vector<CellKey>* owned_;
  std::vector<CellKey> direct_;
  std::size_t met_ = 0;
  bool all_ = true;
};

// Brings the graph's record of one edited cell up to date. A cell that no longer holds a
// formula that parses loses its record and its spill; its area is remembered in `cleared`.
// Without `batch` the graph was rebuilt for the edit and only the rest is done. The cell's
// sheet is read through `cursors`, told when it is written.
void update_graph(CalcGraph& graph, model::Workbook& workbook, const CellKey& cell, std::vector<Area>& cleared,
                  FormulaBatch* batch, detail::SheetCursors& cursors, UpdatedCells& updated) {
  const model::Sheet* sheet = workbook.sheet(cell.sheet);
  model::CellCursor* cursor = sheet ? cursors.of(cell.sheet) : nullptr;
  // Read without a hold on the formula: a fill's millions of members share one.
  const model::StoredFormulaView stored =
      cursor ? cursor->formula_view_at(cell.row, cell.col) : model::StoredFormulaView{};
  const model::Formula* formula = stored.formula ? stored.formula->get() : nullptr;
  const bool cached = formula != nullptr && formula->cached;
  const model::SharedExpr tree = cached ? nullptr : formula ? formula->parsed() : nullptr;
  const formula::Expr* parsed = cached ? formula->cached.get() : tree.get();
  if (parsed != nullptr) {
    // A formula that parses always gets a record, by the rebuild or here.
    updated.formula(cell);
    if (batch == nullptr) return;
    if (auto scanned = batch->add(cell, stored, *parsed)) {
      add_formula_cell(graph.deps, cell, std::move(scanned->precedents), scanned->is_volatile);
    }
    return;
  }
  updated.other();
  if (batch != nullptr) remove_formula_cell(graph.deps, cell);
  if (sheet == nullptr) return;
  if (!cursor->contains(cell.row, cell.col)) {
    updated.emptied.push_back(Area::from_range(cell.sheet, RangeRef::single({cell.row, cell.col})));
  }
  const bool unparsable = stored.formula != nullptr;
  const CellRef at{cell.row, cell.col};
  if (const auto found = sheet->spill_areas.find(at); found != sheet->spill_areas.end()) {
    const RangeRef area = found->second;
    cursors.forget(cell.sheet);
    model::Sheet& writable = model::sheet_make_mut(workbook.sheets[cell.sheet]);
    detail::erase_spilled_values(writable, area);
    writable.spill_areas.erase(at);
    cleared.push_back(Area::from_range(cell.sheet, area));
  }
  if (unparsable) {
    cursors.forget(cell.sheet);
    model::Sheet& writable = model::sheet_make_mut(workbook.sheets[cell.sheet]);
    (void)writable.cells.set_value(cell.row, cell.col, Value::error(CellError::Name));
  }
}

// Whether every cell of the block stores a formula that parses, read from the bands'
// masks and a look at each distinct formula: a fill's block of one group's members is
// known to hold formulas without a look at each cell.
bool holds_formulas(const model::Workbook& workbook, const WrittenBlock& block) {
  const model::Sheet* sheet = workbook.sheet(block.sheet);
  if (sheet == nullptr) return false;
  const core::RangeRef& area = block.area;
  const model::Formula* parses = nullptr;  // the last formula found to parse
  for (std::uint32_t index = area.start.row / model::kBandRows; index <= area.end.row / model::kBandRows; ++index) {
    const std::uint32_t base = index * model::kBandRows;
    const model::Band* band = sheet->cells.band_of(base);
    if (band == nullptr) return false;
    const std::uint32_t first = std::max(area.start.row, base) - base;
    const std::uint32_t last = std::min(area.end.row, base + (model::kBandRows - 1)) - base;
    const model::RowMask rows = model::rows_between(first, last);
    const std::span<const model::BandColumn> columns = band->columns();
    std::size_t next = band->lower_bound(area.start.col);
    for (std::uint64_t col = area.start.col; col <= area.end.col; ++col, ++next) {
      if (next >= columns.size() || columns[next].col != col) return false;
      const model::ColumnInputs& in = *columns[next].inputs;
      if ((in.formulas & rows) != rows) return false;
      const std::size_t from = model::rank(in.formulas, first);
      for (std::size_t i = from; i < from + model::count_rows(rows); ++i) {
        const model::Formula* formula = in.formula_data[i].get();
        if (formula == parses) continue;
        if (!formula->cached && !formula->parsed()) return false;
        parses = formula;
      }
    }
  }
  return true;
}

// The cells besides the edited ones whose spills an edit may have changed, blocked or
// unblocked; the edited cells themselves start the closure as `blocks`.
std::vector<CellKey> spill_seeds(const CalcGraph& graph, const model::Workbook& workbook,
                                 std::span<const CellKey> changed, std::span<const WrittenBlock> blocks,
                                 const std::vector<Area>& cleared, const std::vector<Area>& emptied) {
  std::vector<CellKey> seeds;
  // Searched once per written block: spills covering it may change, and anchors above and to
  // the left of it showing #SPILL! may fit now. A cell of the block is a seed already.
  for (const WrittenBlock& block : blocks) {
    const model::Sheet* sheet = workbook.sheet(block.sheet);
    if (sheet == nullptr) continue;
    for (const auto& [anchor, area] : sheet->spill_areas) {
      if (RangeRef::intersect(area, block.area)) seeds.push_back({block.sheet, anchor.row, anchor.col});
    }
    // The window above and to the left of the block; the block's own cells are seeds.
    const CellRef corner = block.area.start;
    const CellRef far{corner.row - std::min(corner.row, kSpillWindow), corner.col - std::min(corner.col, kSpillWindow)};
    const auto search = [&](const RangeRef& window) {
      for (const model::CellEntry entry : sheet->cells.iter_range_stored(window)) {
        if (detail::shows_spill_error(entry.cell.value)) seeds.push_back({block.sheet, entry.row, entry.col});
      }
    };
    if (far.row < corner.row) search(RangeRef{far, {corner.row - 1, block.area.end.col}});
    if (far.col < corner.col) search(RangeRef{{corner.row, far.col}, {block.area.end.row, corner.col - 1}});
  }
  // Emptied cells, and spills taken away with their formulas, free room for blocked anchors.
  std::vector<Area> freed(cleared.begin(), cleared.end());
  freed.insert(freed.end(), emptied.begin(), emptied.end());
  detail::seed_blocked_anchors(graph, workbook, freed, seeds);
  // The blocks cover `changed` in its order, so a sheet without spills is passed over a
  // block at a time.
  std::size_t at = 0;
  for (const WrittenBlock& block : blocks) {
    const std::size_t count = block.area.cell_count();
    const std::span<const CellKey> part = changed.subspan(at, count);
    at += count;
    const model::Sheet* sheet = workbook.sheet(block.sheet);
    if (sheet == nullptr || sheet->spill_areas.empty()) continue;
    for (const CellKey& c : part) {
      const auto found = sheet->spill_areas.find({c.row, c.col});
      if (found != sheet->spill_areas.end()) append_positions(seeds, c.sheet, found->second);
    }
  }
  for (const Area& area : cleared) append_positions(seeds, area.sheet, area.range());
  return seeds;
}

// Whether the sheet's stored cells keep the bounds recorded before an edit that wrote these
// blocks: every written cell of the sheet lies inside them and is still stored (the cells
// gone were replaced, none removed), so the bounds need no walk of the sheet's bands, whose
// cost on a large sheet is many times a one-cell edit's. Checked only for a few cells.
bool bounds_stand(const model::CellStore& store, const std::optional<RangeRef>& before,
                  std::span<const WrittenBlock> blocks, std::size_t sheet) {
  constexpr std::size_t kMostCellsLooked = 256;
  if (!before || blocks.size() > kMostCellsLooked) return false;
  std::uint64_t looked = 0;
  for (const WrittenBlock& block : blocks) {
    if (block.sheet != sheet) continue;
    if (!before->contains(block.area.start) || !before->contains(block.area.end)) return false;
    looked += block.area.cell_count();
    if (looked > kMostCellsLooked) return false;
    for (std::uint32_t row = block.area.start.row; row <= block.area.end.row; ++row) {
      for (std::uint32_t col = block.area.start.col; col <= block.area.end.col; ++col) {
        if (!store.holds(row, col)) return false;
      }
    }
  }
  return true;
}

// Reads of large areas stop at the stored cells' bounds (`used_end`), so where an edit moves
// a sheet's bounds, what such a read sees changes in the rows and columns between the old
// and the new end. Those bands, from the bounds the graph last recorded; the record is
// brought up to date.
std::vector<Area> moved_bounds(CalcGraph& graph, const model::Workbook& workbook,
                               std::span<const WrittenBlock> blocks) {
  std::vector<Area> bands;
  if (graph.stored_bounds.size() != workbook.sheet_count()) {
    record_stored_bounds(graph, workbook);
    return bands;
  }
  std::vector<bool> seen(workbook.sheet_count());
  for (const WrittenBlock& cell : blocks) {
    if (cell.sheet >= seen.size() || seen[cell.sheet]) continue;
    seen[cell.sheet] = true;
    std::optional<RangeRef>& before = graph.stored_bounds[cell.sheet];
    const model::CellStore& store = workbook.sheet(cell.sheet)->cells;
    if (bounds_stand(store, before, blocks, cell.sheet)) continue;
    const std::optional<RangeRef> now = store.used_range();
    if (now == before) continue;
    // An empty sheet ends before row and column 0.
    const std::int64_t row_before = before ? std::int64_t{before->end.row} : -1;
    const std::int64_t row_now = now ? std::int64_t{now->end.row} : -1;
    const std::int64_t col_before = before ? std::int64_t{before->end.col} : -1;
    const std::int64_t col_now = now ? std::int64_t{now->end.col} : -1;
    const std::int64_t low_row = std::min(row_before, row_now);
    const std::int64_t high_row = std::max(row_before, row_now);
    const std::int64_t low_col = std::min(col_before, col_now);
    const std::int64_t high_col = std::max(col_before, col_now);
    if (low_row < high_row) {
      bands.push_back(Area{static_cast<std::uint32_t>(low_row + 1), 0, static_cast<std::uint32_t>(high_row),
                           core::kLastCol, cell.sheet});
    }
    if (low_col < high_col) {
      bands.push_back(Area{0, static_cast<std::uint32_t>(low_col + 1), core::kLastRow,
                           static_cast<std::uint32_t>(high_col), cell.sheet});
    }
    before = now;
  }
  return bands;
}

// The formulas reading an area large enough to be cut at the bounds that meets a band.
void seed_large_readers(const CalcGraph& graph, const std::vector<Area>& bands, std::vector<CellKey>& seeds) {
  std::vector<CellKey> readers;
  for (const Area& band : bands) {
    readers.clear();
    graph.dependents_of_range(band.sheet, band.range(), readers);
    for (const CellKey& reader : readers) {
      const std::vector<Area> areas = graph.precedents_of(reader);
      const bool cut = std::any_of(areas.begin(), areas.end(), [&](const Area& a) {
        return a.sheet == band.sheet && a.cell_count() >= kCutAreaCells && RangeRef::intersect(a.range(), band.range());
      });
      if (cut) seeds.push_back(reader);
    }
  }
}

}  // namespace

namespace {

// `owned`: the list `changed` views, which the run may take over once it has read it; null
// when it belongs to the caller.
void recalc_changed(CalcGraph& graph, model::Workbook& workbook, std::span<const CellKey> changed,
                    std::vector<CellKey>* owned) {
  const double t_start = detail::profile_clock();
  std::vector<Area> cleared;
  const std::vector<WrittenBlock> blocks = written_blocks(changed);
  const std::vector<Area> bands = moved_bounds(graph, workbook, blocks);
  // Past about half the formulas one pass over the formula blocks is cheaper than patching.
  const bool rebuild = changed.size() > 1024 && changed.size() > graph.deps.formula_count() / 2;
  if (rebuild) rebuild_dependency_graph(graph, workbook);
  const double t_rebuilt = detail::profile_clock();
  FormulaBatch batch(graph.deps, workbook.sheets);
  detail::SheetCursors cursors(workbook);
  UpdatedCells updated(changed, owned);
  if (rebuild) {
    // The rebuild recorded every formula: a block known to hold only formulas needs no
    // look at its cells.
    std::size_t at = 0;
    for (const WrittenBlock& block : blocks) {
      const std::size_t count = block.area.cell_count();
      const std::span<const CellKey> part = changed.subspan(at, count);
      at += count;
      if (graph.deps.group_covers(block.sheet, block.area) || holds_formulas(workbook, block)) {
        updated.formulas(part);
        continue;
      }
      for (const CellKey& cell : part) update_graph(graph, workbook, cell, cleared, nullptr, cursors, updated);
    }
  } else {
    for (const CellKey& cell : changed) update_graph(graph, workbook, cell, cleared, &batch, cursors, updated);
  }
  batch.finish();
  flush_interval_indexes(graph.deps);
  const double t_updated = detail::profile_clock();
  detail::profile_line("recalc: graph %s %.1f ms, update %.1f ms", rebuild ? "rebuild" : "patch", t_rebuilt - t_start,
                       t_updated - t_rebuilt);

  if (workbook.calc.mode == model::CalcMode::Manual) {
    run_recalc(graph, workbook, updated.take_direct());
    return;
  }
  std::vector<CellKey> seeds = spill_seeds(graph, workbook, changed, blocks, cleared, updated.emptied);
  seed_large_readers(graph, bands, seeds);
  const double t0 = detail::profile_clock();
  detail::profile_line("recalc: seeds %.1f ms", t0 - t_updated);
  const std::size_t seed_count = changed.size() + seeds.size();
  // `changed` may be taken from here on.
  // Every written cell a formula, the blocks in key order: the direct list is in key order.
  const bool in_order = updated.all() && std::adjacent_find(blocks.begin(), blocks.end(), [](const WrittenBlock& a,
                                                                                            const WrittenBlock& b) {
                          return !(CellKey{a.sheet, a.area.end.row, a.area.end.col} <
                                   CellKey{b.sheet, b.area.start.row, b.area.start.col});
                        }) == blocks.end();
  std::vector<CellKey> cells = dirty_closure_of(graph, updated.take_direct(), blocks, seeds, in_order);
  const double t1 = detail::profile_clock();
  const std::size_t closure = cells.size();
  run_recalc(graph, workbook, std::move(cells));
  const double t2 = detail::profile_clock();
  detail::profile_line("recalc: %zu seeds, closure %zu cells %.1f ms, run %.1f ms", seed_count, closure, t1 - t0,
                       t2 - t1);
}

}  // namespace

void recalc_from_cells(CalcGraph& graph, model::Workbook& workbook, std::span<const CellKey> changed) {
  recalc_changed(graph, workbook, changed, nullptr);
}

void recalc_from_cells(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey>&& changed) {
  recalc_changed(graph, workbook, changed, &changed);
}

}  // namespace tabulon::calc
