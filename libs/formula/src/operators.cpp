/*
 * Gives the formula spelling of trim modes, operators and table specifiers. Trim modes go through
 * a switch; the others use the enumerator's number as an index, so each table must keep the order
 * of its enum. An unknown value yields a fixed default text.
 */
#include "tabulon/formula/operators.hpp"

#include <array>

namespace tabulon::formula {

std::string_view trim_text(TrimMode mode) noexcept {
  switch (mode) {
    case TrimMode::Leading: return ".:";
    case TrimMode::Trailing: return ":.";
    case TrimMode::All: return ".:.";
  }
  return ".:";
}

std::string_view binary_op_text(BinaryOp op) noexcept {
  static constexpr std::array<std::string_view, 15> kTexts = {
      "+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">=", ":", ",", " "};
  // Index 7 gives <> and 12 gives the colon. A negative value turns into a huge index and takes
  // the default too.
  const auto index = static_cast<std::size_t>(op);
  return index < kTexts.size() ? kTexts[index] : std::string_view("+");
}

std::string_view table_specifier_text(TableSpecifier specifier) noexcept {
  static constexpr std::array<std::string_view, 5> kTexts = {"#All", "#Data", "#Headers", "#Totals",
                                                             "#This Row"};
  const auto index = static_cast<std::size_t>(specifier);
  return index < kTexts.size() ? kTexts[index] : std::string_view("#All");
}

}  // namespace tabulon::formula
