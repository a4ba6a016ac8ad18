/*
 * Converts between A1-style text and zero-based row and column numbers, and does the bounds
 * arithmetic on cells and ranges. A shared prefix parser reads one reference from the front of a
 * text and hands back the remainder; a single cell is accepted only when nothing remains, and a
 * range is tried as two cells, then as whole columns, then as whole rows. Text counts rows from 1,
 * so parsing subtracts one and printing adds it back. Range ends are inclusive, and the builders
 * that take two bounds sort them, which the intersection relies on.
 */
#include "tabulon/core/cell_ref.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "tabulon/core/unicode.hpp"

namespace tabulon::core {
namespace {

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
// Gives 1 for A up to 26 for Z in either case; the argument must already be known to be a letter.
constexpr std::uint32_t letter_value(char c) noexcept {
  return static_cast<std::uint32_t>((c >= 'a' ? c - 'a' : c - 'A') + 1);
}

std::string_view strip_dollars(std::string_view text) noexcept {
  while (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return text;
}

// A whole-row bound: digits with an optional leading "+", 1 to kMaxRows.
std::optional<std::uint32_t> parse_row_number(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so a long run of digits stops here before the 64-bit sum can wrap.
    if (value > 0xFFFF'FFFFull) return std::nullopt;  // must fit in 32 bits
  }
  if (value < 1 || value > kMaxRows) return std::nullopt;
  return static_cast<std::uint32_t>(value - 1);
}

}  // namespace

std::string column_letters(std::uint32_t column) {
  // Seven letters are enough for any 32-bit column, so the buffer cannot overflow.
  char reversed[8];
  int count = 0;
  std::uint64_t n = std::uint64_t{column} + 1;
  while (n > 0) {
    // Letters run from 1 to 26 with no zero, so one is taken off before each division. Column 27
    // starts as n = 28: 27 % 26 gives B and leaves n = 1, then 0 gives A, and reading backwards
    // yields "AB".
    --n;
    reversed[count++] = static_cast<char>('A' + n % 26);
    n /= 26;
  }
  return std::string(std::make_reverse_iterator(reversed + count), std::make_reverse_iterator(reversed));
}

std::optional<std::uint32_t> parse_column(std::string_view letters) noexcept {
  // Three letters reach at most 18278 (ZZZ), so the sum below stays far inside 32 bits.
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : letters) {
    if (!is_ascii_letter(c)) return std::nullopt;
    value = value * 26 + letter_value(c);
  }
  if (value - 1 >= kMaxCols) return std::nullopt;
  return value - 1;
}

// One pass over the bytes, the column and row summed as they are met: an open reads every
// cell's reference through here.
std::optional<CellPrefix> parse_cell_prefix(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  CellPrefix out;
  if (p != end && *p == '$') {
    out.col_abs = true;
    ++p;
  }
  const char* const letters = p;
  std::uint32_t column = 0;
  while (p != end && is_ascii_letter(*p)) {
    if (p - letters == 3) return std::nullopt;  // four or more letters
    column = column * 26 + letter_value(*p);
    ++p;
  }
  // Once a letter has been read, column is at least 1 and the subtraction cannot wrap.
  if (p == letters || column - 1 >= kMaxCols) return std::nullopt;
  out.col = column - 1;
  if (p != end && *p == '$') {
    out.row_abs = true;
    ++p;
  }
  const char* const digits = p;
  std::uint32_t row_number = 0;
  while (p != end && is_digit(*p)) {
    // Leading zeros count towards the seven digits, and the limit keeps row_number below ten
    // million, so it cannot overflow.
    if (p - digits == 7) return std::nullopt;  // eight or more digits
    row_number = row_number * 10 + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  if (p == digits || row_number < 1 || row_number > kMaxRows) return std::nullopt;
  out.row = row_number - 1;
  // What may follow is left to the caller: "B$7:C9" gives column 1, row 6, row_abs set and ":C9"
  // as the rest.
  out.rest = std::string_view(p, static_cast<std::size_t>(end - p));
  return out;
}

std::optional<CellRef> CellRef::parse_a1(std::string_view text) noexcept {
  const auto prefix = parse_cell_prefix(text);
  if (!prefix || !prefix->rest.empty()) return std::nullopt;
  // The dollar flags are dropped here, so "$B$3" and "B3" give the same cell.
  return CellRef{prefix->row, prefix->col};
}

std::string CellRef::to_a1() const { return column_letters(col) + std::to_string(std::uint64_t{row} + 1); }

std::optional<CellRef> CellRef::offset(std::int64_t row_delta, std::int64_t col_delta) const noexcept {
  std::int64_t new_row = 0;
  std::int64_t new_col = 0;
  // The deltas may be any 64-bit values, so the sums are checked before the bounds test; a wrapped
  // sum could otherwise land back on the sheet.
  if (__builtin_add_overflow(std::int64_t{row}, row_delta, &new_row) ||
      __builtin_add_overflow(std::int64_t{col}, col_delta, &new_col)) {
    return std::nullopt;
  }
  if (new_row < 0 || new_row > kLastRow || new_col < 0 || new_col > kLastCol) return std::nullopt;
  return CellRef{static_cast<std::uint32_t>(new_row), static_cast<std::uint32_t>(new_col)};
}

CellRef CellRef::offset_clamped(std::int64_t row_delta, std::int64_t col_delta) const noexcept {
  auto move = [](std::int64_t from, std::int64_t delta, std::int64_t last) {
    std::int64_t to = 0;
    // An overflowing sum is pinned to the extreme in the direction of the move, so the clamp
    // yields the sheet's edge.
    if (__builtin_add_overflow(from, delta, &to)) to = delta < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(to, 0, last));
  };
  return CellRef{move(row, row_delta, kLastRow), move(col, col_delta, kLastCol)};
}

RangeRef RangeRef::from_corners(CellRef a, CellRef b) noexcept {
  return RangeRef{{std::min(a.row, b.row), std::min(a.col, b.col)},
                  {std::max(a.row, b.row), std::max(a.col, b.col)}};
}

RangeRef RangeRef::whole_sheet() noexcept { return RangeRef{{0, 0}, {kLastRow, kLastCol}}; }

RangeRef RangeRef::whole_rows(std::uint32_t a, std::uint32_t b) noexcept {
  return RangeRef{{std::min(a, b), 0}, {std::max(a, b), kLastCol}};
}

RangeRef RangeRef::whole_columns(std::uint32_t a, std::uint32_t b) noexcept {
  return RangeRef{{0, std::min(a, b)}, {kLastRow, std::max(a, b)}};
}

std::optional<RangeRef> RangeRef::intersect(const RangeRef& a, const RangeRef& b) noexcept {
  // Sharing one row and one column is enough to overlap: A1:B2 and B2:C3 meet in the single cell
  // B2.
  if (a.end.row < b.start.row || b.end.row < a.start.row || a.end.col < b.start.col ||
      b.end.col < a.start.col) {
    return std::nullopt;
  }
  return RangeRef{{std::max(a.start.row, b.start.row), std::max(a.start.col, b.start.col)},
                  {std::min(a.end.row, b.end.row), std::min(a.end.col, b.end.col)}};
}

std::optional<RangeRef> RangeRef::parse_a1(std::string_view text) {
  // Only the outer white space goes; a space beside the colon, as in "A1 :B2", makes every attempt
  // below fail.
  text = trim_white_space(text);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    const auto cell = CellRef::parse_a1(text);
    if (!cell) return std::nullopt;
    return single(*cell);
  }
  const std::string_view left = text.substr(0, colon);
  const std::string_view right = text.substr(colon + 1);
  const auto left_cell = CellRef::parse_a1(left);
  const auto right_cell = CellRef::parse_a1(right);
  if (left_cell && right_cell) return from_corners(*left_cell, *right_cell);

  // Both sides must be of the same kind: "B:D" fails as cells and succeeds here, while "A:3"
  // matches none of the three forms.
  const auto left_col = parse_column(strip_dollars(left));
  const auto right_col = parse_column(strip_dollars(right));
  if (left_col && right_col) return whole_columns(*left_col, *right_col);

  const auto left_row = parse_row_number(strip_dollars(left));
  const auto right_row = parse_row_number(strip_dollars(right));
  if (left_row && right_row) return whole_rows(*left_row, *right_row);
  return std::nullopt;
}

std::string RangeRef::to_a1() const {
  const bool all_cols = spans_all_columns();
  const bool all_rows = spans_all_rows();
  // A full-width range prints as rows, such as "3:5", and a full-height one as columns. The whole
  // sheet is both, so it skips these two forms and prints as its corner cells.
  if (all_cols && !all_rows) {
    return std::to_string(std::uint64_t{start.row} + 1) + ":" + std::to_string(std::uint64_t{end.row} + 1);
  }
  if (all_rows && !all_cols) return column_letters(start.col) + ":" + column_letters(end.col);
  if (start == end) return start.to_a1();
  return start.to_a1() + ":" + end.to_a1();
}

}  // namespace tabulon::core
