// Recalculation after a structural edit (lines or cells inserted, deleted or moved, sheets
// renamed, inserted, deleted, moved or copied). The edit says where cells moved; what it
// rewrote is found by comparing formula objects, which a rewrite replaces and a move
// carries along. Only those formulas, the formulas in and reading the moved areas, and
// their dependents are recomputed.
#include <algorithm>
#include <bit>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graph/dependency_index.hpp"
#include "profile.hpp"
#include "recalc_steps.hpp"
#include "tabulon/calc/recalc.hpp"

namespace tabulon::calc {
namespace {

// Calls visit(base_row, column, rows) for each column of each band of the area holding
// formulas in the area's rows, read from the formula masks.
template <class Visit>
void for_formula_masks(const model::Sheet& sheet, const Area& area, Visit&& visit) {
  for (const model::BandSlot& slot : sheet.cells.bands()) {
    const std::uint32_t base = slot.index * model::kBandRows;
    if (base + model::kBandRows - 1 < area.start_row) continue;
    if (base > area.end_row) break;
    const model::RowMask rows = model::rows_between(std::max(area.start_row, base) - base,
                                                    std::min(area.end_row, base + model::kBandRows - 1) - base);
    for (const model::BandColumn& column : slot.band->columns()) {
      if (column.col < area.start_col || column.col > area.end_col) continue;
      if (const model::RowMask hit = column.inputs->formulas & rows) visit(base, column.col, hit);
    }
  }
}

// The formula cells stored inside the area.
void append_formulas_in(const model::Sheet& sheet, const Area& area, std::vector<CellKey>& out) {
  for_formula_masks(sheet, area, [&](std::uint32_t base, std::uint32_t col, model::RowMask rows) {
    for (; rows != 0; rows &= rows - 1) out.push_back({area.sheet, base + static_cast<std::uint32_t>(std::countr_zero(rows)), col});
  });
}

std::size_t count_formulas_in(const model::Sheet& sheet, const Area& area) {
  std::size_t count = 0;
  for_formula_masks(sheet, area, [&](std::uint32_t, std::uint32_t, model::RowMask rows) { count += model::count_rows(rows); });
  return count;
}

// Spills are kept by anchor position, which the edit moved: a sheet with moved cells and
// spills drops them and recomputes all its formulas and their readers, as a full run would.
// Returns the moved areas, those of such sheets widened to the whole sheet.
std::vector<Area> drop_moved_spills(model::Workbook& after, const std::vector<Area>& areas) {
  std::vector<Area> moved;
  for (const Area& area : areas) {
    if (area.sheet >= after.sheet_count()) continue;
    const model::Sheet& sheet = *after.sheet(area.sheet);
    if (sheet.spill_areas.empty() && sheet.spilled_values.empty()) {
      moved.push_back(area);
      continue;
    }
    model::Sheet& writable = model::sheet_make_mut(after.sheets[area.sheet]);
    writable.spill_areas.clear();
    writable.spilled_values.clear();
    moved.push_back(Area::from_range(area.sheet, core::RangeRef::whole_sheet()));
  }
  return moved;
}

// Whether the edit only moved values: cells moved inside areas holding no formula before or
// after (`moved_formulas` counts them after), on sheets without spills. No formula moved,
// went or was rewritten, so the graph's records stand and only the areas' readers compute.
bool only_values_moved(const model::Workbook& before, const model::Workbook& after, const GridChange& change,
                       std::size_t moved_formulas) {
  if (!change.moves_only || moved_formulas != 0 || !change.sheet_after.empty() ||
      before.sheet_count() != after.sheet_count()) {
    return false;
  }
  return std::ranges::all_of(change.moved, [&](const Area& area) {
    if (area.sheet >= after.sheet_count()) return false;
    const model::Sheet& is = *after.sheet(area.sheet);
    return is.spill_areas.empty() && is.spilled_values.empty() && count_formulas_in(*before.sheet(area.sheet), area) == 0;
  });
}

// Formulas whose object differs between the two versions of each sheet kept: the ones the
// edit rewrote, at their places after it. Sheets still shared are skipped.
std::vector<CellKey> rewritten_formulas(const model::Workbook& before, const model::Workbook& after,
                                        const GridChange& change) {
  std::vector<CellKey> out;
  for (std::size_t old = 0; old < before.sheet_count(); ++old) {
    const std::optional<std::size_t> now = change.sheet_after.empty() ? std::optional<std::size_t>(old)
                                           : old < change.sheet_after.size() ? change.sheet_after[old]
                                                                             : std::nullopt;
    if (!now || *now >= after.sheet_count()) continue;
    const model::Sheet* was = before.sheet(old);
    const model::Sheet* is = after.sheet(*now);
    if (was == is) continue;
    for (const core::CellRef& at : was->cells.changed_formulas(is->cells)) out.push_back({*now, at.row, at.col});
  }
  return out;
}

// Most volatile formulas a rename rescans to see whether they still are.
constexpr std::size_t kVolatileRescans = 4096;

// Rescans the listed cells only; for edits that moved no cell and kept the sheet positions.
void patch_cells(CalcGraph& graph, const model::Workbook& workbook, std::span<const CellKey> cells) {
  FormulaBatch batch(graph.deps, workbook.sheets);
  for (const CellKey& cell : cells) {
    const model::Sheet* sheet = workbook.sheet(cell.sheet);
    const model::StoredFormula stored = sheet ? sheet->cells.formula_at(cell.row, cell.col) : model::StoredFormula{};
    const model::SharedExpr tree = stored.formula ? stored.formula->parsed() : nullptr;
    if (!tree) {
      remove_formula_cell(graph.deps, cell);
      continue;
    }
    if (auto scanned = batch.add(cell, {&stored.formula, stored.dr, stored.dc}, *tree)) {
      add_formula_cell(graph.deps, cell, std::move(scanned->precedents), scanned->is_volatile);
    }
  }
  batch.finish();
  flush_interval_indexes(graph.deps);
}

// Whether the tree shows a formula's text, the one value a rename can change.
bool shows_formula_text(const formula::Expr& tree) {
  bool found = false;
  tree.walk([&](const formula::Expr& node) {
    if (const auto* call = node.get_if<formula::Expr::Call>(); call != nullptr && call->name == "FORMULATEXT") found = true;
  });
  return found;
}

// The readers of the rewritten cells that show formula text.
void append_text_readers(const CalcGraph& graph, const model::Workbook& workbook, std::span<const CellKey> rewritten,
                         std::vector<CellKey>& out) {
  // Asked per run of rows down a column: a rename rewrites whole columns of formulas. The
  // cells are gathered by column, where they come with rows rising already (band by band),
  // instead of sorting millions of them.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> columns;
  for (const CellKey& cell : rewritten) columns[std::uint64_t{cell.sheet} << 32 | cell.col].push_back(cell.row);
  // Runs with the same rows in neighbouring columns are asked as one rectangle: a large
  // question scans the table of single-cell readers once, whatever its width.
  std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t, std::uint32_t>> runs;  // sheet, rows, column
  for (auto& [key, rows] : columns) {
    if (!std::ranges::is_sorted(rows)) std::ranges::sort(rows);
    for (std::size_t i = 0; i < rows.size();) {
      std::size_t j = i + 1;
      while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
      runs.emplace_back(key >> 32, rows[i], rows[j - 1], static_cast<std::uint32_t>(key));
      i = j;
    }
  }
  std::ranges::sort(runs);
  std::vector<CellKey> readers;
  for (std::size_t i = 0; i < runs.size();) {
    const auto [sheet, first_row, last_row, first_col] = runs[i];
    std::size_t j = i + 1;
    while (j < runs.size() && std::get<0>(runs[j]) == sheet && std::get<1>(runs[j]) == first_row &&
           std::get<2>(runs[j]) == last_row && std::get<3>(runs[j]) == std::get<3>(runs[j - 1]) + 1) {
      ++j;
    }
    graph.dependents_of_range(sheet, {{first_row, first_col}, {last_row, std::get<3>(runs[j - 1])}}, readers);
    i = j;
  }
  std::ranges::sort(readers);
  readers.erase(std::ranges::unique(readers).begin(), readers.end());
  for (const CellKey& reader : readers) {
    const model::Sheet* sheet = workbook.sheet(reader.sheet);
    const model::StoredFormula stored = sheet ? sheet->cells.formula_at(reader.row, reader.col) : model::StoredFormula{};
    const model::SharedExpr tree = stored.formula ? stored.formula->parsed() : nullptr;
    if (tree && shows_formula_text(*tree)) out.push_back(reader);
  }
}

}  // namespace

void recalc_after_grid_change(CalcGraph& graph, const model::Workbook& before, model::Workbook& after,
                              const GridChange& change) {
  const double t0 = detail::profile_clock();
  std::vector<CellKey> seeds(change.touched.begin(), change.touched.end());
  // Readers before the edit, from the graph while it still matches `before`.
  std::vector<CellKey> found;
  for (const Area& area : change.read_before) graph.dependents_of_range(area.sheet, area.range(), found);
  for (const CellKey& reader : found) {
    if (change.sheet_after.empty()) {
      seeds.push_back(reader);
    } else if (reader.sheet < change.sheet_after.size() && change.sheet_after[reader.sheet]) {
      seeds.push_back({*change.sheet_after[reader.sheet], reader.row, reader.col});
    }
  }
  // An edit that moved most formulas computes them all: finding what it rewrote and what
  // reads the moved cells would cost more.
  std::size_t moved_formulas = 0;
  for (const Area& area : change.moved) {
    if (area.sheet < after.sheet_count()) moved_formulas += count_formulas_in(*after.sheet(area.sheet), area);
  }
  std::size_t all_formulas = 0;
  if (moved_formulas > 1024) {
    for (std::size_t sheet = 0; sheet < after.sheet_count(); ++sheet) {
      all_formulas += count_formulas_in(*after.sheet(sheet), Area::from_range(sheet, core::RangeRef::whole_sheet()));
    }
  }
  if (after.calc.mode != model::CalcMode::Manual && moved_formulas > 1024 && moved_formulas > all_formulas / 2) {
    rebuild_dependency_graph(graph, after);
    (void)drop_moved_spills(after, change.moved);
    run_recalc(graph, after, graph.deps.formula_cells());
    detail::profile_line("recalc: grid change moved most formulas %.1f ms", detail::profile_clock() - t0);
    return;
  }
  const bool values_only = only_values_moved(before, after, change, moved_formulas);
  const std::vector<CellKey> rewritten = values_only ? std::vector<CellKey>{} : rewritten_formulas(before, after, change);
  const std::size_t unwritten_seeds = seeds.size();
  seeds.insert(seeds.end(), rewritten.begin(), rewritten.end());

  // Where every old sheet keeps its place and cells moved only on sheets added after them
  // (a sheet inserted or copied at the end), the graph's records stay right: the rewritten
  // formulas and the added ones are scanned, the rest is not.
  bool old_places_kept = before.sheet_count() <= after.sheet_count();
  for (std::size_t old = 0; old_places_kept && old < change.sheet_after.size(); ++old) {
    old_places_kept = change.sheet_after[old] == old;
  }
  std::vector<CellKey> added;
  for (const Area& area : change.moved) {
    if (area.sheet < before.sheet_count()) old_places_kept = false;
  }
  if (old_places_kept) {
    for (const Area& area : change.moved) {
      if (area.sheet < after.sheet_count()) append_formulas_in(*after.sheet(area.sheet), area, added);
    }
  }
  // A rename changes what formulas call a sheet, never which cells they read (a sheet keeps
  // its place, and no formula that read cells could name the new name before): the records
  // stay, the groups' following their new formula objects. Volatile formulas, among them
  // those naming a sheet that was missing, are rescanned when few; the others stay volatile,
  // which computes them every time anyway.
  const bool reads_kept = change.names_only && change.moved.empty() && change.read_before.empty() &&
                          change.read_after.empty() && change.sheet_after.empty() &&
                          before.sheet_count() == after.sheet_count() && graph.deps.follow_rewritten_groups(after);
  const std::size_t rescans = seeds.size() + added.size();
  const std::size_t patch_limit = std::max<std::size_t>(1024, (graph.deps.formula_count() + added.size()) / 2);
  const bool patch = reads_kept || values_only || (old_places_kept && rescans <= patch_limit);
  // Volatile before the edit, so computed by it, even where the rescan finds them no longer so.
  std::vector<CellKey> rescanned_volatiles;
  if (reads_kept) {
    const std::span<const CellKey> volatiles = graph.deps.volatile_cells();
    if (volatiles.size() <= kVolatileRescans) rescanned_volatiles.assign(volatiles.begin(), volatiles.end());
    std::vector<CellKey> scans(seeds.begin(), seeds.begin() + static_cast<std::ptrdiff_t>(unwritten_seeds));
    scans.insert(scans.end(), rescanned_volatiles.begin(), rescanned_volatiles.end());
    patch_cells(graph, after, scans);
  } else if (patch) {
    seeds.insert(seeds.end(), added.begin(), added.end());
    patch_cells(graph, after, seeds);
    record_stored_bounds(graph, after);
  } else {
    rebuild_dependency_graph(graph, after);
  }

  if (change.names_only) {
    // The graph follows the rewritten formulas; their values, and their readers', stand.
    seeds.resize(unwritten_seeds);
    append_text_readers(graph, after, rewritten, seeds);
  }
  seeds.insert(seeds.end(), rescanned_volatiles.begin(), rescanned_volatiles.end());
  const std::vector<Area> moved = drop_moved_spills(after, change.moved);
  if (!patch) {
    for (const Area& area : moved) append_formulas_in(*after.sheet(area.sheet), area, seeds);
  }
  // When the edit moved or rewrote most formulas, finding their readers costs more than
  // computing every formula.
  if (after.calc.mode != model::CalcMode::Manual && seeds.size() > 1024 && seeds.size() > graph.deps.formula_count() / 2) {
    run_recalc(graph, after, graph.deps.formula_cells());
    detail::profile_line("recalc: grid change, most formulas %.1f ms", detail::profile_clock() - t0);
    return;
  }
  for (const Area& area : moved) graph.dependents_of_range(area.sheet, area.range(), seeds);
  for (const Area& area : change.read_after) {
    if (area.sheet < after.sheet_count()) graph.dependents_of_range(area.sheet, area.range(), seeds);
  }
  // Anchors showing #SPILL! may fit now that cells moved away.
  detail::seed_blocked_anchors(graph, after, moved, seeds);

  std::erase_if(seeds, [&](const CellKey& cell) { return !graph.deps.has_formula(cell); });
  std::ranges::sort(seeds);
  const auto [first_dup, last_dup] = std::ranges::unique(seeds);
  seeds.erase(first_dup, last_dup);
  const double t1 = detail::profile_clock();
  if (after.calc.mode == model::CalcMode::Manual) {
    run_recalc(graph, after, std::move(seeds));
    return;
  }
  const std::size_t seed_count = seeds.size();
  std::vector<CellKey> cells = dirty_closure(graph, seeds);
  const double t2 = detail::profile_clock();
  const std::size_t closure = cells.size();
  run_recalc(graph, after, std::move(cells));
  detail::profile_line("recalc: grid change %zu seeds %.1f ms, closure %zu cells %.1f ms, run %.1f ms", seed_count,
                       t1 - t0, closure, t2 - t1, detail::profile_clock() - t2);
}

}  // namespace tabulon::calc
