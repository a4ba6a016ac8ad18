/*
 * Compares the sheets before and after an edit and refuses the edit at the first cell it may not
 * change. Both checks pair sheets by name, ignoring ASCII case, skip a pair that is one shared
 * object, and walk only the positions where the two cell stores differ. Differences in content
 * alone count, so restyling passes. The protection check then asks the old sheet's lock and edit
 * ranges, while the array check asks which array formulas remain in the new sheet.
 */
#include "core/checks.hpp"

#include <cmath>

#include "tabulon/core/ascii.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

// Numbers by numeric equality (+0 equals -0, NaN never equal); otherwise the value's own
// equality, which compares by kind, bytes, codes and elements.
bool values_same(const core::Value& a, const core::Value& b) noexcept {
  if (a.is_number() && b.is_number()) return a.as_number() == b.as_number();
  if (a.is_array() && b.is_array()) {
    const core::Array& x = a.as_array();
    const core::Array& y = b.as_array();
    // Shapes come first because equal element counts prove nothing: 2x3 and 3x2 both hold six.
    // Elements then go through this function again, so +0 equals -0 inside arrays too.
    if (x.rows() != y.rows() || x.cols() != y.cols()) return false;
    for (std::size_t i = 0; i < x.data().size(); ++i) {
      if (!values_same(x.data()[i], y.data()[i])) return false;
    }
    return true;
  }
  return a == b;
}

bool is_empty_content(const std::optional<model::Cell>& cell) noexcept {
  return !cell || (!cell->formula && cell->value.is_empty());
}

const model::Sheet* namesake(const SheetList& sheets, std::string_view name) noexcept {
  for (const auto& sheet : sheets) {
    if (core::eq_ignore_ascii_case(sheet->name, name)) return sheet.get();
  }
  return nullptr;
}

// The style that decides whether a cell is locked: the cell's own when stored, else the
// row's, else the column's, else 0.
bool cell_locked(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                 std::uint32_t col) noexcept {
  std::uint32_t style = 0;
  // A stored cell settles the matter even when its style is 0; the row's and column's styles are
  // then not consulted.
  if (const std::optional<model::Cell> cell = sheet.cell(row, col)) {
    style = cell->style;
  } else if (auto r = sheet.rows.find(row); r != sheet.rows.end() && r->second.style) {
    style = *r->second.style;
  } else if (auto c = sheet.cols.find(col); c != sheet.cols.end() && c->second.style) {
    style = *c->second.style;
  }
  return workbook.styles.get(style).protection.locked;
}

}  // namespace

bool cells_same_content(const std::optional<model::Cell>& a, const std::optional<model::Cell>& b) noexcept {
  // Past this line both cells exist, which the dereferences below rely on.
  if (!a || !b) return is_empty_content(a) && is_empty_content(b);
  // Typing 5 over =2+3 is a change, although the value shown stays 5.
  if (static_cast<bool>(a->formula) != static_cast<bool>(b->formula)) return false;
  if (a->formula) return a->formula->text == b->formula->text && a->formula->array == b->formula->array;
  return values_same(a->value, b->value);
}

std::optional<std::string> protected_cell_error(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                                const UnlockedEditRanges& unlocked) {
  const core::CellRef cell{row, col};
  // A range still closed does not end the search, since a later overlapping range may let the cell
  // change; the first closed one is kept to be named in the message.
  const model::EditRange* first_locked_range = nullptr;
  for (const model::EditRange& range : sheet.edit_ranges) {
    bool contains = false;
    for (const core::RangeRef& r : range.ranges) contains = contains || r.contains(cell);
    if (!contains) continue;
    if (!range.password) return std::nullopt;
    for (const UnlockedEditRange& open : unlocked) {
      // Sheet, title and password must all match, so an unlocking no longer counts once the
      // range's password is different.
      if (open.sheet == sheet.name && open.title == range.title && open.password == *range.password) {
        return std::nullopt;
      }
    }
    if (first_locked_range == nullptr) first_locked_range = &range;
  }
  if (first_locked_range != nullptr) {
    return "The range \"" + first_locked_range->title +
           "\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges).";
  }
  return std::string(kProtectedSheetMessage);
}

EngineStatus check_protected_changes(const model::Workbook& old_workbook, const SheetList& new_sheets,
                                     const UnlockedEditRanges& unlocked) {
  for (const auto& old_handle : old_workbook.sheets) {
    const model::Sheet& old_sheet = *old_handle;
    if (!old_sheet.protection) continue;
    const model::Sheet* new_sheet = namesake(new_sheets, old_sheet.name);
    if (new_sheet == nullptr || !new_sheet->protection || new_sheet == &old_sheet) continue;
    for (const core::CellRef& pos : old_sheet.cells.changed_cells(new_sheet->cells)) {
      if (cells_same_content(old_sheet.cell(pos.row, pos.col), new_sheet->cell(pos.row, pos.col))) continue;
      // The lock is read from the old workbook, so an edit that unlocks a cell and writes to it in
      // one go is still refused.
      if (!cell_locked(old_workbook, old_sheet, pos.row, pos.col)) continue;
      if (auto message = protected_cell_error(old_sheet, pos.row, pos.col, unlocked)) {
        return std::unexpected(failed_error_from_str(*message));
      }
    }
  }
  return {};
}

EngineStatus check_array_parts(const SheetList& old_sheets, const SheetList& new_sheets) {
  for (const auto& old_handle : old_sheets) {
    const model::Sheet& old_sheet = *old_handle;
    if (old_sheet.spilled_values.empty()) continue;
    const model::Sheet* new_sheet = namesake(new_sheets, old_sheet.name);
    if (new_sheet == nullptr || new_sheet == &old_sheet) continue;
    for (const core::CellRef& pos : old_sheet.cells.changed_cells(new_sheet->cells)) {
      const std::optional<model::Cell> written = new_sheet->cell(pos.row, pos.col);
      // Clearing a spilled cell passes; only written content can be refused.
      if (!written || !written->has_content()) continue;
      if (!old_sheet.spilled_values.contains(pos)) continue;
      if (cells_same_content(old_sheet.cell(pos.row, pos.col), written)) continue;
      for (const auto& [anchor, area] : old_sheet.spill_areas) {
        if (anchor == pos) continue;
        // The anchor is read from the new sheet. With an array over A1:A3, writing 7 into A2 is
        // refused while A1 keeps that formula, but passes when the same edit replaces A1 with a
        // plain value.
        const std::optional<model::Cell> at_anchor = new_sheet->cell(anchor.row, anchor.col);
        if (!at_anchor || !at_anchor->formula || !at_anchor->formula->array) continue;
        const core::RangeRef& array = *at_anchor->formula->array;
        if (array.start == anchor && array.contains(pos)) {
          return std::unexpected(failed_error_from_str(kArrayPartMessage));
        }
      }
    }
  }
  return {};
}

}  // namespace tabulon::engine
