// The statistics behind SUBTOTAL and AGGREGATE, by function number. The calculation engine
// gathers the surviving cell values itself (hidden rows, nested subtotals, skipped errors)
// and hands them here.
//
//   Value total = subtotal_value(109, values);                    // SUM of the values
//   Value second = aggregate_value_k(14, values, Value::number(2)); // LARGE(values, 2)
//   Value none = subtotal_value(1, {});                            // #DIV/0!
#pragma once

#include <cstdint>
#include <span>

#include "tabulon/core/value.hpp"
#include "tabulon/functions/args.hpp"

namespace tabulon::functions {

/// Function numbers: 1 AVERAGE, 2 COUNT, 3 COUNTA, 4 MAX, 5 MIN, 6 PRODUCT, 7 STDEV.S,
/// 8 STDEV.P, 9 SUM, 10 VAR.S, 11 VAR.P, 12 MEDIAN, 13 MODE.SNGL, and, with k, 14 LARGE,
/// 15 SMALL, 16 PERCENTILE.INC, 17 QUARTILE.INC, 18 PERCENTILE.EXC, 19 QUARTILE.EXC;
/// 101 to 111 are read as 1 to 11.
///
/// The statistic of that number over the values, with k for 14 to 19 (null: none). Values
/// are walked in order, array cells row by row: numbers count, texts and logicals count only
/// as present (COUNTA), empty values are skipped, and the first error is the result. Then a
/// missing k for 14 to 19, or any other number, gives #VALUE!.
[[nodiscard]] ArgResult<double> aggregate_by_number(std::uint32_t function_number,
                                                    std::span<const Value> values,
                                                    const Value* k);

/// SUBTOTAL, and AGGREGATE without k: aggregate_by_number finished as a Number or an Error
/// (a non-finite result #NUM!, -0 as 0). Numbers 14 to 19 give #VALUE! here.
[[nodiscard]] Value subtotal_value(std::uint32_t function_number, std::span<const Value> values);

/// AGGREGATE with its k argument (numbers 14 to 19); k is read as a number, a text parsed
/// as typed input, an array by its first cell.
[[nodiscard]] Value aggregate_value_k(std::uint32_t function_number,
                                      std::span<const Value> values, const Value& k);

}  // namespace tabulon::functions
