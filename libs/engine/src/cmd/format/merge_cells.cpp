// Merging: "Merge & Center", "Merge Across", "Merge Cells" and "Unmerge Cells". A merge is a
// record in the sheet's list; the cells a new merge covers, other than its top-left one,
// are emptied, and the dynamic arrays near the changed areas are worked out again.
#include <algorithm>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::format {
namespace {

/// The cells of a larger merge keep their contents.
constexpr std::uint64_t kMaxClearedMergeCells = 1'000'000;
/// From this many cells on, emptying walks the rectangle once instead of cell by cell.
constexpr std::size_t kBulkClearCells = 4'096;

enum class MergeMode : std::uint8_t { Center, Across, Cells, Unmerge };

bool meets(const core::RangeRef& a, const core::RangeRef& b) noexcept {
  return a.start.row <= b.end.row && b.start.row <= a.end.row && a.start.col <= b.end.col &&
         b.start.col <= a.end.col;
}

std::uint64_t cell_count(const core::RangeRef& range) noexcept {
  return (std::uint64_t{range.end.row} - range.start.row + 1) * (std::uint64_t{range.end.col} - range.start.col + 1);
}

// Empties the stored cells the merge covers, keeping their styles; pictures go with them.
// "Merge Across" keeps the first column, the others the top-left cell.
void clear_covered_cells(model::Sheet& sheet, std::size_t index, const core::RangeRef& rect, bool keep_first_col,
                         std::vector<ChangedCell>& changed) {
  const auto is_covered = [&](std::uint32_t row, std::uint32_t col) {
    return keep_first_col ? col != rect.start.col : row != rect.start.row || col != rect.start.col;
  };
  std::vector<model::CellEntry> covered;
  for (const model::CellEntry& entry : sheet.cells.iter_range(rect)) {
    if (is_covered(entry.row, entry.col)) covered.push_back(entry);
  }
  for (const model::CellEntry& entry : covered) changed.push_back({index, entry.row, entry.col});
  // Many cells of a rectangle small enough to walk: one pass band by band instead of a
  // lookup per cell.
  if (covered.size() < kBulkClearCells || cell_count(rect) > kMaxClearedMergeCells) {
    for (const model::CellEntry& entry : covered) {
      sheet.set_cell(entry.row, entry.col, model::Cell{core::Value{}, nullptr, entry.cell.style});
    }
    return;
  }
  for (auto it = sheet.cell_pictures.lower_bound(rect.start);
       it != sheet.cell_pictures.end() && it->first.row <= rect.end.row;) {
    it = rect.contains(it->first) && is_covered(it->first.row, it->first.col) ? sheet.cell_pictures.erase(it)
                                                                               : std::next(it);
  }
  sheet.cells.write_rect(rect, [&](std::uint32_t row, std::uint32_t col,
                                   std::optional<std::uint32_t> style) -> std::optional<model::Cell> {
    if (!style || !is_covered(row, col)) return std::nullopt;
    return model::Cell{core::Value{}, nullptr, *style};
  });
}

// The bottom-right corner of the box around the areas' ends (A1 without areas).
core::CellRef far_corner(const std::vector<core::RangeRef>& areas) {
  core::CellRef far{0, 0};
  for (const core::RangeRef& area : areas) {
    far.row = std::max(far.row, area.end.row);
    far.col = std::max(far.col, area.end.col);
  }
  return far;
}

// The dynamic arrays near the changed areas: those whose spill range meets an area, and
// those showing #SPILL! above and to the left of an area's far corner, which a cleared cell
// may have been blocking.
void add_spill_neighbours(const model::Sheet& sheet, std::size_t index, const std::vector<core::RangeRef>& areas,
                          std::vector<ChangedCell>& changed) {
  if (areas.empty()) return;
  const core::CellRef far = far_corner(areas);
  std::vector<core::CellRef> blocked;
  for (const model::CellEntry& entry : sheet.cells.iter_range({{0, 0}, far})) {
    if (entry.cell.formula && entry.cell.value.is_error() && entry.cell.value.as_error() == core::CellError::Spill) {
      blocked.push_back({entry.row, entry.col});
    }
  }
  for (const core::RangeRef& area : areas) {
    for (const auto& [anchor, spill] : sheet.spill_areas) {
      if (meets(spill, area)) changed.push_back({index, anchor.row, anchor.col});
    }
    for (const core::CellRef cell : blocked) {
      if (cell.row <= area.end.row && cell.col <= area.end.col) changed.push_back({index, cell.row, cell.col});
    }
  }
}

// The ranges of the multi-cell array formulas anchored above and left of the far corner of
// the areas, so possibly meeting one of them.
std::vector<core::RangeRef> array_ranges_near(const model::Sheet& sheet, const std::vector<core::RangeRef>& areas) {
  const core::CellRef far = far_corner(areas);
  std::vector<core::RangeRef> arrays;
  if (areas.empty()) return arrays;
  for (const model::CellEntry& entry : sheet.cells.iter_range({{0, 0}, far})) {
    if (entry.cell.formula && entry.cell.formula->array && cell_count(*entry.cell.formula->array) > 1) {
      arrays.push_back(*entry.cell.formula->array);
    }
  }
  return arrays;
}

// The merges the mode adds for the ranges.
std::vector<core::RangeRef> new_merges(const std::vector<core::RangeRef>& ranges, MergeMode mode) {
  std::vector<core::RangeRef> made;
  for (const core::RangeRef& range : ranges) {
    if (mode == MergeMode::Unmerge || range.start == range.end) continue;
    if (mode != MergeMode::Across) {
      made.push_back(range);
    } else if (range.start.col != range.end.col) {
      // Its rows, merged one by one, together cover the range.
      made.push_back(range);
    }
  }
  return made;
}

// A merge over any cell of a multi-cell array formula would hide the array's values and
// block it from showing: refused, as changing part of an array is.
EngineStatus check_merges_keep_arrays(const model::Sheet& sheet, const std::vector<core::RangeRef>& ranges,
                                      MergeMode mode) {
  const std::vector<core::RangeRef> made = new_merges(ranges, mode);
  for (const core::RangeRef& array : array_ranges_near(sheet, made)) {
    for (const core::RangeRef& merge : made) {
      if (meets(merge, array)) return std::unexpected(failed_error_from_str(kArrayPartMessage));
    }
  }
  return {};
}

// The merge itself, on the working copy: every merge meeting a range goes, then the mode
// adds its own and empties the cells it covers.
EngineStatus merge_ranges_in(Txn& txn, std::size_t index, const std::vector<core::RangeRef>& ranges, MergeMode mode) {
  if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  TB_TRY_STATUS(check_merges_keep_arrays(*txn.workbook.sheets[index], ranges, mode));
  model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
  std::vector<core::RangeRef> areas = ranges;
  std::vector<ChangedCell> changed;
  for (const core::RangeRef& range : ranges) {
    // A merge the range only partly covers goes whole.
    const auto removed = std::ranges::stable_partition(sheet.merges, [&](const core::RangeRef& merge) {
      return !meets(merge, range);
    });
    areas.insert(areas.end(), removed.begin(), removed.end());
    sheet.merges.erase(removed.begin(), removed.end());
    switch (mode) {
      case MergeMode::Unmerge: break;
      case MergeMode::Across:
        if (range.start.col == range.end.col) break;
        for (std::uint64_t row = range.start.row; row <= range.end.row; ++row) {
          const auto r = static_cast<std::uint32_t>(row);
          sheet.merges.push_back({{r, range.start.col}, {r, range.end.col}});
        }
        clear_covered_cells(sheet, index, range, /*keep_first_col=*/true, changed);
        break;
      case MergeMode::Center:
      case MergeMode::Cells:
        if (range.start != range.end) sheet.merges.push_back(range);
        if (cell_count(range) <= kMaxClearedMergeCells) {
          clear_covered_cells(sheet, index, range, /*keep_first_col=*/false, changed);
        }
        break;
    }
  }
  add_spill_neighbours(sheet, index, areas, changed);
  txn.changed.insert(txn.changed.end(), changed.begin(), changed.end());
  return {};
}

// Every range already merged: "Merge & Center" takes the merges away instead.
bool all_merged(const Engine& engine, const FormatTarget& target) {
  const Document* doc = *engine.active_document();
  const model::Sheet* sheet = doc->workbook->sheet(target.sheet);
  if (sheet == nullptr || sheet->merges.empty()) return false;
  return std::ranges::all_of(target.ranges, [sheet](const core::RangeRef& range) {
    return std::ranges::find(sheet->merges, range) != sheet->merges.end();
  });
}

EngineResult<JsonValue> run_merge_command(Engine& engine, const JsonValue& params, MergeMode mode) {
  TB_TRY(const TargetParams p, read_params<TargetParams>(params));
  TB_TRY(const FormatTarget target, resolve_format_target(engine, p.sheet, p.range, p.cell));
  if (mode == MergeMode::Center) {
    TB_TRY_STATUS(engine.active_document());
    if (all_merged(engine, target)) mode = MergeMode::Unmerge;
  }
  // The centring is checked before anything is merged, and runs in the same edit, so a
  // refused centring leaves no merge behind.
  const bool centre = mode == MergeMode::Center;
  if (centre) TB_TRY_STATUS(check_may_format(engine, target.sheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY_STATUS(merge_ranges_in(txn, target.sheet, target.ranges, mode));
    if (centre) {
      TB_TRY_STATUS(format_ranges_in(txn, target.sheet, target.ranges, [](model::StyleTable& table, std::uint32_t id) {
        return restyle_merge_alignment(table, id);
      }));
    }
    return JsonValue(nullptr);
  });
}

}  // namespace

std::vector<CommandSpec> merge_rows() {
  const std::vector<std::string_view> alignment = {"Home", "Alignment"};
  return {
      {.id = "home.mergeCenter", .label = "Merge & Center", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<run_merge_command, MergeMode::Center>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.mergeAcross", .label = "Merge Across", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<run_merge_command, MergeMode::Across>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.mergeCells", .label = "Merge Cells", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<run_merge_command, MergeMode::Cells>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.unmergeCells", .label = "Unmerge Cells", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<run_merge_command, MergeMode::Unmerge>,
       .params_spec = &TargetParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
