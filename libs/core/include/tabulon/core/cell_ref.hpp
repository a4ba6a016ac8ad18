// Cell and range references on a sheet, the sheet limits, and their A1 text.
//
//   auto range = RangeRef::parse_a1("$B$2:A1");   // A1:B2
//   std::string text = range->to_a1();            // "A1:B2"
//   auto below = CellRef{0, 0}.offset(1, 0);      // A2
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::core {

/// Rows on a sheet (zero-based 0 to kLastRow).
inline constexpr std::uint32_t kMaxRows = 1'048'576;
/// Columns on a sheet (zero-based 0 to kLastCol, letters A to XFD).
inline constexpr std::uint32_t kMaxCols = 16'384;
inline constexpr std::uint32_t kLastRow = kMaxRows - 1;
inline constexpr std::uint32_t kLastCol = kMaxCols - 1;

/// Column letters in bijective base 26: 0 -> "A", 25 -> "Z", 26 -> "AA", 16383 -> "XFD".
/// Any 32-bit number is accepted (no limit check).
std::string column_letters(std::uint32_t column);

/// Reads one to three ASCII letters (either case) naming a column below kMaxCols.
std::optional<std::uint32_t> parse_column(std::string_view letters) noexcept;

/// One cell position: zero-based row and column. Ordered by row, then column.
struct CellRef {
  std::uint32_t row = 0;
  std::uint32_t col = 0;

  /// A complete A1 reference such as "B7" or "$B$7" ("$" accepted and dropped); no trimming.
  static std::optional<CellRef> parse_a1(std::string_view text) noexcept;
  /// "B7" for row 6, column 1; never "$" signs.
  std::string to_a1() const;
  /// The moved cell, or nothing when it leaves the sheet.
  std::optional<CellRef> offset(std::int64_t row_delta, std::int64_t col_delta) const noexcept;
  /// The moved cell, clamped onto the sheet.
  CellRef offset_clamped(std::int64_t row_delta, std::int64_t col_delta) const noexcept;
  /// Whether the cell lies on a sheet (row <= kLastRow, col <= kLastCol).
  bool is_valid() const noexcept { return row <= kLastRow && col <= kLastCol; }

  friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

/// A rectangle of cells, start top-left and end bottom-right (start <= end on both axes).
struct RangeRef {
  CellRef start;
  CellRef end;

  /// The range spanned by two corners in any order (normalised).
  static RangeRef from_corners(CellRef a, CellRef b) noexcept;
  /// Every cell of the sheet.
  static RangeRef whole_sheet() noexcept;
  /// Rows a to b (either order), all columns.
  static RangeRef whole_rows(std::uint32_t a, std::uint32_t b) noexcept;
  /// Columns a to b (either order), all rows.
  static RangeRef whole_columns(std::uint32_t a, std::uint32_t b) noexcept;
  /// A single cell as a range.
  static RangeRef single(CellRef cell) noexcept { return {cell, cell}; }

  /// "A1", "A1:B2", "A:C", "3:5", whole sheet "A1:XFD1048576"; Unicode white space around the
  /// text is ignored, "$" signs accepted and dropped.
  static std::optional<RangeRef> parse_a1(std::string_view text);
  /// The A1 text: whole rows as "3:5", whole columns as "A:C", a single cell as "B7".
  std::string to_a1() const;

  /// The same range with the corners reordered so start <= end on both axes.
  RangeRef normalized() const noexcept { return from_corners(start, end); }
  /// The overlap of two ranges, or nothing when they do not meet.
  static std::optional<RangeRef> intersect(const RangeRef& a, const RangeRef& b) noexcept;

  /// Whether the range covers all columns for its rows (whole rows or the whole sheet).
  bool spans_all_columns() const noexcept { return start.col == 0 && end.col == kLastCol; }
  /// Whether the range covers all rows for its columns (whole columns or the whole sheet).
  bool spans_all_rows() const noexcept { return start.row == 0 && end.row == kLastRow; }
  bool contains(CellRef cell) const noexcept {
    return cell.row >= start.row && cell.row <= end.row && cell.col >= start.col && cell.col <= end.col;
  }
  std::uint64_t row_count() const noexcept { return std::uint64_t{end.row} - start.row + 1; }
  std::uint64_t col_count() const noexcept { return std::uint64_t{end.col} - start.col + 1; }
  std::uint64_t cell_count() const noexcept { return row_count() * col_count(); }

  friend bool operator==(const RangeRef&, const RangeRef&) = default;
};

/// A cell reference read at the start of a text, with what follows it.
struct CellPrefix {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  bool col_abs = false;   // "$" before the letters
  bool row_abs = false;   // "$" before the digits
  std::string_view rest;  // the text after the row digits (a view into the input)
};

/// Reads "$A$1"-style cell references at the start of formula text: one to three letters,
/// one to seven digits, rows 1 to 1048576, columns A to XFD; nothing otherwise.
std::optional<CellPrefix> parse_cell_prefix(std::string_view text) noexcept;

}  // namespace tabulon::core

template <>
struct std::hash<tabulon::core::CellRef> {
  std::size_t operator()(const tabulon::core::CellRef& cell) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{cell.row} << 32) | cell.col);
  }
};
