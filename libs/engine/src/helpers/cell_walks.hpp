// Walks over a sheet's stored cells for find and replace: which cells a search looks at,
// in which order (row by row, each row left to right), and the text each cell offers. The
// walk is resumable, so a caller that wants only the next match stops where it likes.
// Only stored cells are visited: the cost follows the stored cells, never the sheet's area.
//
//   FindWalk walk(workbook, sheet, options);
//   while (std::optional<CellTextEntry> hit = walk.next()) use(hit->cell, hit->text);
//   std::vector<CellTextEntry> texts = collect_cell_edit_texts(sheet);   // for replace
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// One visited cell and the text the search saw there.
struct CellTextEntry {
  core::CellRef cell;
  std::string text;
};

/// What a find looks for and how.
struct FindOptions {
  std::string what;
  bool match_case = false;
  bool whole_cell = false;
  bool look_in_values = false;  ///< else formulas: a formula cell offers "=" and its text
};

/// The text a find sees for the stored cell: "=" and the formula when looking in formulas
/// (or when the sheet shows formulas) and the formula is not hidden, else what the cell
/// shows under its number format.
[[nodiscard]] std::string find_cell_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                         const model::CellEntry& entry, bool look_in_values);

/// The matches of one sheet, found one at a time in store order.
class FindWalk {
 public:
  FindWalk(const model::Workbook& workbook, const model::Sheet& sheet, const FindOptions& options);
  /// The next matching cell with the text that matched; none at the end.
  [[nodiscard]] std::optional<CellTextEntry> next();

 private:
  const model::Workbook& workbook_;
  const model::Sheet& sheet_;
  const FindOptions& options_;
  model::CellRangeIterator it_;
};

/// Every match of the sheet, in store order.
[[nodiscard]] std::vector<CellTextEntry> collect_find_matches(const model::Workbook& workbook,
                                                              const model::Sheet& sheet, const FindOptions& options);

/// Every stored cell of the sheet with its edit text ("=" and the formula, the text, the
/// error name, a number's plain text); a cell holding a picture offers the empty text.
[[nodiscard]] std::vector<CellTextEntry> collect_cell_edit_texts(const model::Sheet& sheet);

}  // namespace tabulon::engine
