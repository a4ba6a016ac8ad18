/*
 * Maps error codes to their displayed texts and short names, and back, through one table indexed
 * by the code. The lookups from text, name or number yield nothing when no row fits, while text()
 * and name() index directly and so rely on code_ being in range.
 */
#include "tabulon/core/cell_error.hpp"

#include <array>

#include "tabulon/core/ascii.hpp"

namespace tabulon::core {
namespace {

// Rows must stand in the numeric order of the codes: a misplaced row would give a code another
// error's text.
struct ErrorRow {
  std::string_view text;
  std::string_view name;
};

// Indexed by code; the single table of error texts.
constexpr std::array<ErrorRow, CellError::kCount> kErrors = {{
    {"#NULL!", "Null"},
    {"#DIV/0!", "Div0"},
    {"#VALUE!", "Value"},
    {"#REF!", "Ref"},
    {"#NAME?", "Name"},
    {"#NUM!", "Num"},
    {"#N/A", "NA"},
    {"#GETTING_DATA", "GettingData"},
    {"#SPILL!", "Spill"},
    {"#CALC!", "Calc"},
    {"#CIRC!", "Circ"},
    {"#CONNECT!", "Connect"},
    {"#BLOCKED!", "Blocked"},
    {"#UNKNOWN!", "Unknown"},
    {"#FIELD!", "Field"},
    {"#BUSY!", "Busy"},
    {"#EXTERNAL!", "External"},
}};

}  // namespace

std::string_view CellError::text() const noexcept { return kErrors[code_].text; }

std::string_view CellError::name() const noexcept { return kErrors[code_].name; }

std::optional<CellError> CellError::from_text(std::string_view text) noexcept {
  if (text.empty() || text.front() != '#') return std::nullopt;
  for (int code = 0; code < kCount; ++code) {
    // Letter case is ignored here, so "#n/a" gives code 6, while from_name needs an exact match.
    if (eq_ignore_ascii_case(text, kErrors[code].text)) return CellError(static_cast<Code>(code));
  }
  return std::nullopt;
}

std::optional<CellError> CellError::from_name(std::string_view name) noexcept {
  for (int code = 0; code < kCount; ++code) {
    if (name == kErrors[code].name) return CellError(static_cast<Code>(code));
  }
  return std::nullopt;
}

std::optional<CellError> CellError::from_code(int code) noexcept {
  if (code < 0 || code >= kCount) return std::nullopt;
  return CellError(static_cast<Code>(code));
}

}  // namespace tabulon::core
