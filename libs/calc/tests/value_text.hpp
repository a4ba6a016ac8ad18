// One line of text per value, as the tests and case files write expectations:
// numbers in General form, texts quoted, TRUE/FALSE, error texts, "empty", arrays in braces.
#pragma once

#include <string>

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/value.hpp"

namespace tabulon::calc::testing {

inline std::string describe(const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty: return "empty";
    case core::ValueKind::Number: return core::format_general_number(v.as_number());
    case core::ValueKind::Text: return "\"" + std::string(v.as_text()) + "\"";
    case core::ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(v.as_error().text());
    case core::ValueKind::Array: break;
  }
  const core::Array& a = v.as_array();
  std::string out = "{";
  for (std::size_t row = 0; row < a.rows(); ++row) {
    if (row > 0) out += ';';
    for (std::size_t col = 0; col < a.cols(); ++col) {
      if (col > 0) out += ',';
      out += describe(a.at(row, col));
    }
  }
  return out + "}";
}

}  // namespace tabulon::calc::testing
