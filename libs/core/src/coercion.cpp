#include "tabulon/core/coercion.hpp"

namespace tabulon::core {

// Placeholder bodies: the coercions land in the next commit.
Ordering compare_numbers(double a, double b) noexcept {
  return a < b ? Ordering::Less : (b < a ? Ordering::Greater : Ordering::Equal);
}
Ordering compare_text_ignore_case(std::string_view a, std::string_view b) {
  return a < b ? Ordering::Less : (b < a ? Ordering::Greater : Ordering::Equal);
}
std::string format_general_number(double) { return "0"; }
std::string format_scientific(double, int) { return "0"; }
double round_to_15_digits(double x) noexcept { return x; }
std::string trim_decimal_zeros(std::string text) { return text; }

CellResult<double> Value::to_number(bool) const { return std::unexpected(CellError::Value); }
CellResult<double> Value::to_number_eval() const { return to_number(false); }
CellResult<bool> Value::to_bool() const { return std::unexpected(CellError::Value); }
CellResult<std::string> Value::to_text() const { return std::unexpected(CellError::Value); }
std::string Value::to_display_text() const { return {}; }
Value Value::to_scalar() const { return *this; }
Ordering Value::compare(const Value&, const Value&) { return Ordering::Equal; }
Ordering Value::compare_empty_last(const Value&, const Value&) { return Ordering::Equal; }

}  // namespace tabulon::core
