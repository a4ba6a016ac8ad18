// A reference written in a formula: an optional sheet prefix and an area in A1 terms, kept
// exactly as written ("$" flags, corner order), so it prints back the same.
//
//   Reference r{SingleSheet{"Data"}, RangeArea{{4, 1}, {0, 0}}};   // Data!B5:A1
//   RefBounds b = r.bounds();                                      // rows 0-4, columns 0-1
//   std::string text = r.write_text(":");                          // "Data!B5:A1"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tabulon::formula {

struct RefEdit;

/// One corner of a reference: zero-based row and column with their "$" flags.
struct RefCorner {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool row_abs = false;  // "$" before the row number
  bool col_abs = false;  // "$" before the column letters

  friend bool operator==(const RefCorner&, const RefCorner&) = default;
};

/// A single cell: A1.
struct CellArea {
  RefCorner start;
  friend bool operator==(const CellArea&, const CellArea&) = default;
};
/// Two corners in the order written (B5:A1 keeps B5 as start).
struct RangeArea {
  RefCorner start;
  RefCorner end;
  friend bool operator==(const RangeArea&, const RangeArea&) = default;
};
/// Whole rows, zero-based, in the order written: 3:5.
struct RowsArea {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool first_abs = false;
  bool last_abs = false;
  friend bool operator==(const RowsArea&, const RowsArea&) = default;
};
/// Whole columns, zero-based, in the order written: A:C.
struct ColsArea {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool first_abs = false;
  bool last_abs = false;
  friend bool operator==(const ColsArea&, const ColsArea&) = default;
};

/// The area of a reference; the alternative order (Cell, Range, Rows, Cols) is fixed.
using RefArea = std::variant<CellArea, RangeArea, RowsArea, ColsArea>;

/// No prefix: the formula's own sheet.
struct NoSheet {
  friend bool operator==(const NoSheet&, const NoSheet&) = default;
};
/// One sheet, its name as written (quotes and doubled quotes removed).
struct SingleSheet {
  std::string name;
  friend bool operator==(const SingleSheet&, const SingleSheet&) = default;
};
/// A 3-D reference over the sheets from `first` to `last`, as written.
struct SheetSpan {
  std::string first;
  std::string last;
  friend bool operator==(const SheetSpan&, const SheetSpan&) = default;
};

/// The sheet part of a reference; the alternative order (None, Single, Span) is fixed.
using SheetPrefix = std::variant<NoSheet, SingleSheet, SheetSpan>;

/// The rows and columns a reference covers, first <= last on both axes.
struct RefBounds {
  std::uint32_t first_row = 0;
  std::uint32_t first_col = 0;
  std::uint32_t last_row = 0;
  std::uint32_t last_col = 0;

  friend bool operator==(const RefBounds&, const RefBounds&) = default;
};

/// A sheet prefix and an area.
struct Reference {
  SheetPrefix sheet;
  RefArea area;

  /// The covered rows and columns, normalised; whole rows span all columns and whole columns
  /// all rows. The sheet is ignored.
  RefBounds bounds() const noexcept;
  /// The reference in A1 notation with its sheet prefix; `separator` goes between the two
  /// parts of a range, rows or columns (":" or a trim operator such as ".:").
  std::string write_text(std::string_view separator) const;
  /// The reference after a structural edit of its sheet, or nothing when the edit
  /// invalidates it. The sheet prefix is not consulted.
  std::optional<Reference> adjust_for_edit(const RefEdit& edit) const;
  /// The reference after several edits made one after the other; nothing when one of them
  /// invalidates it.
  std::optional<Reference> adjust_for_edits(std::span<const RefEdit> edits) const;

  friend bool operator==(const Reference&, const Reference&) = default;
};

/// The reference with the deltas added to its relative parts; nothing when a part would
/// leave the sheet.
std::optional<Reference> offset_reference(Reference ref, std::int64_t row_delta, std::int64_t col_delta);

/// The bounds of the area with the deltas added to its relative parts; nothing when a part
/// would leave the sheet.
std::optional<RefBounds> moved_bounds(const RefArea& area, std::int64_t row_delta, std::int64_t col_delta) noexcept;

/// The text of a sheet prefix including its "!": "Data!", "'My Sheet'!", "Jan:Mar!"; empty
/// for NoSheet.
std::string sheet_prefix_text(const SheetPrefix& sheet);

}  // namespace tabulon::formula
