// The operator and specifier codes of the formula syntax tree. The numeric codes are fixed:
// other parts of the system switch on them and store them.
//
//   UnaryOp op = trim_op(TrimMode::All);   // UnaryOp::TrimAll, written ".:."
//   binary_op_text(BinaryOp::Ne);          // "<>"
//   is_trim(op);                           // true
#pragma once

#include <cstdint>
#include <string_view>

namespace tabulon::formula {

/// How a trimmed range drops empty edges: ".:" leading, ":." trailing, ".:." both.
enum class TrimMode : std::uint8_t { Leading = 0, Trailing = 1, All = 2 };

/// Prefix and postfix operators. Codes 0 to 2 are the trim operator with its mode.
enum class UnaryOp : std::uint8_t {
  TrimLeading = 0,   // A1.:B5
  TrimTrailing = 1,  // A1:.B5
  TrimAll = 2,       // A1.:.B5
  Neg = 3,           // prefix "-"
  Plus = 4,          // prefix "+"
  Percent = 5,       // postfix "%"
  Implicit = 6,      // prefix "@": implicit intersection
  Spill = 7,         // postfix "#": the whole spill range of a cell
};

constexpr bool is_trim(UnaryOp op) noexcept { return static_cast<std::uint8_t>(op) <= 2; }
/// The mode of a trim operator; precondition is_trim(op).
constexpr TrimMode trim_mode(UnaryOp op) noexcept { return static_cast<TrimMode>(op); }
constexpr UnaryOp trim_op(TrimMode mode) noexcept { return static_cast<UnaryOp>(mode); }
/// ".:", ":." or ".:.".
std::string_view trim_text(TrimMode mode) noexcept;

/// Binary operators in their fixed code order.
enum class BinaryOp : std::uint8_t {
  Add = 0,
  Sub = 1,
  Mul = 2,
  Div = 3,
  Pow = 4,
  Concat = 5,
  Eq = 6,
  Ne = 7,
  Lt = 8,
  Gt = 9,
  Le = 10,
  Ge = 11,
  Range = 12,      // ":"
  Union = 13,      // ","
  Intersect = 14,  // one space
};

/// The operator as written: "+", "<>", ":", ",", " " ...
std::string_view binary_op_text(BinaryOp op) noexcept;

/// The special items of a structured reference, in their fixed code order.
enum class TableSpecifier : std::uint8_t { All = 0, Data = 1, Headers = 2, Totals = 3, ThisRow = 4 };

/// "#All", "#Data", "#Headers", "#Totals", "#This Row".
std::string_view table_specifier_text(TableSpecifier specifier) noexcept;

}  // namespace tabulon::formula
