// One line of text per value, as the tests and case files write expectations:
// numbers in General form, texts quoted, TRUE/FALSE, error texts, "empty", arrays in braces.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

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

/// Every stored value of a workbook and every spilled one, numbers by their bits: two
/// recalculations agree to the last bit when their dumps are equal.
inline std::vector<std::string> exact_dump(const model::Workbook& wb) {
  std::vector<std::string> out;
  for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
    const model::Sheet& sheet = *wb.sheet(s);
    const auto at = [&](std::uint32_t row, std::uint32_t col) {
      return sheet.name + "!" + std::to_string(row) + ":" + std::to_string(col) + " ";
    };
    for (const model::CellEntry entry : sheet.cells.iter()) {
      const core::Value& v = entry.cell.value;
      out.push_back(at(entry.row, entry.col) +
                    (v.is_number() ? std::to_string(std::bit_cast<std::uint64_t>(v.as_number())) : describe(v)));
    }
    for (const auto& [cell, v] : sheet.spilled_values) out.push_back(at(cell.row, cell.col) + "spilled " + describe(v));
  }
  return out;
}

}  // namespace tabulon::calc::testing
