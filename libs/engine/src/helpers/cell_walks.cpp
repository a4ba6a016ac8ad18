/*
 * Turns stored cells into pairs of position and text. The find side pulls matches one at a time
 * from an iterator that keeps its place between calls, and the collecting function just drains it.
 * The edit-text side does no matching and lists each stored cell.
 */
#include "helpers/cell_walks.hpp"

#include "helpers/text_match.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {

std::string find_cell_text(const model::Workbook& workbook, const model::Sheet& sheet, const model::CellEntry& entry,
                           bool look_in_values) {
  const model::Cell& cell = entry.cell;
  // A hidden formula falls through to the shown value, so a search cannot find its text even when
  // looking in formulas.
  if (cell.formula && (!look_in_values || sheet.show_formulas) &&
      !display::formula_hidden(workbook, sheet, entry.row, entry.col)) {
    return "=" + cell.formula->text;
  }
  // A cell with only a style may show a spilled value.
  if (cell.value.is_empty()) return cell.formula ? std::string() : display::cell_text(workbook, sheet, entry.row, entry.col);
  // An empty value was dealt with above, so only a real value is formatted here, with the number
  // format of the cell's own style.
  return display::format_value(workbook, cell.value, workbook.styles.get(cell.style).number_format());
}

// The walk keeps references to all three arguments, so they must outlive it; a temporary
// `FindOptions` would dangle.
FindWalk::FindWalk(const model::Workbook& workbook, const model::Sheet& sheet, const FindOptions& options)
    : workbook_(workbook), sheet_(sheet), options_(options), it_(sheet.cells, core::RangeRef::whole_sheet()) {}

std::optional<CellTextEntry> FindWalk::next() {
  for (; it_ != std::default_sentinel; ++it_) {
    const model::CellEntry entry = *it_;
    std::string text = find_cell_text(workbook_, sheet_, entry, options_.look_in_values);
    if (find_text_match(text, options_.what, options_.match_case, options_.whole_cell)) {
      // Returning skips the loop's own increment; without this step the next call would find the
      // same cell again.
      ++it_;
      return CellTextEntry{{entry.row, entry.col}, std::move(text)};
    }
  }
  return std::nullopt;
}

std::vector<CellTextEntry> collect_find_matches(const model::Workbook& workbook, const model::Sheet& sheet,
                                                const FindOptions& options) {
  std::vector<CellTextEntry> out;
  FindWalk walk(workbook, sheet, options);
  while (std::optional<CellTextEntry> hit = walk.next()) out.push_back(*std::move(hit));
  return out;
}

std::vector<CellTextEntry> collect_cell_edit_texts(const model::Sheet& sheet) {
  std::vector<CellTextEntry> out;
  out.reserve(sheet.cells.size());
  for (const model::CellEntry& entry : sheet.cells.iter()) {
    const core::CellRef at{entry.row, entry.col};
    // A picture cell still gets an entry, so the result has one per stored cell.
    std::string text = sheet.cell_pictures.contains(at) ? std::string() : entry.cell.edit_text();
    out.push_back({at, std::move(text)});
  }
  return out;
}

}  // namespace tabulon::engine
