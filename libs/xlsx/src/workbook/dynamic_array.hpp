// Whether a saved cell formula needs the dynamic-array form: it may give more than one value,
// lifts an array through a single-value position, or uses "@". A static look at the tree;
// when it cannot tell, the answer is yes.
//
//   formula_needs_dynamic_array(book, 0, 0, 0, Formula::parse("=A1:A3"));      // true
//   formula_needs_dynamic_array(book, 0, 0, 0, Formula::parse("=SUM(A1:A3)")); // false
//   formula_needs_dynamic_array(book, 0, 0, 0, Formula::parse("=ABS(A1:A3)")); // true
#pragma once

#include <cstddef>
#include <cstdint>

#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::xlsx {

[[nodiscard]] bool formula_needs_dynamic_array(const model::Workbook& workbook,
                                               std::size_t sheet, std::uint32_t row,
                                               std::uint32_t col, const model::Formula& formula);

}  // namespace tabulon::xlsx
