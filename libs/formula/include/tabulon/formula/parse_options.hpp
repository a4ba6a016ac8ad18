// How formula text is read: English syntax (stored formulas, files, commands) or the
// localised syntax of the formula bar (";" between arguments, "," as decimal point).
//
//   auto tree = formula_parse("SUM(1.5,2)", ParseOptions::English);
//   auto same = formula_parse("SUM(1,5;2)", ParseOptions::Localized);
//   // trees always print back in English syntax
#pragma once

#include <cstdint>

namespace tabulon::formula {

/// The syntax flag: 0 English ("," separates arguments and array columns, "." decimal
/// point); 1 localised (";" separates arguments, "," decimal point, "\" array columns,
/// ";" array rows). It changes only how text is read.
enum class ParseOptions : std::uint32_t { English = 0, Localized = 1 };

}  // namespace tabulon::formula
