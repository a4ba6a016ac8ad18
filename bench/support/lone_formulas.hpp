// Distinct formulas that stay alone, in the shapes of ordinary workbooks: IF, VLOOKUP, SUM
// and friends over the cells of their own row, a few levels deep, with constants that vary
// so that no two share a relative form. `lone_formula(row)` is the formula of that row
// (0-based) over inputs in A:E and a lookup table in G1:H200 (`lone_inputs`).
//
//   std::string text = bench::lone_formula(41);   // "=IF(A42>11,VLOOKUP(...),...)"
//   double expected = bench::lone_expected(41);   // its value over lone_inputs
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tabulon::bench {

inline constexpr std::uint32_t kLoneShapes = 6;

/// Input column `col` (0 = A .. 4 = E) at `row`; every value is small and B is never 0.
inline double lone_input(std::uint32_t row, std::uint32_t col) {
  constexpr std::uint32_t kMod[] = {97, 13, 31, 17, 5};
  return col == 1 ? row % kMod[1] + 1.0 : double(row % kMod[col]);
}

/// Two constants per row, from a multiplicative hash so neighbours differ.
inline std::uint32_t lone_k(std::uint32_t row) { return (row * 2654435761u >> 20) % 90 + 5; }
inline double lone_f(std::uint32_t row) { return ((row * 40503u >> 7) % 400 + 1) / 8.0; }

inline std::string lone_formula(std::uint32_t row) {
  const std::string r = std::to_string(row + 1);
  const std::string k = std::to_string(lone_k(row));
  std::string f = std::to_string(lone_f(row));
  f.erase(f.find_last_not_of('0') + 1);
  if (f.back() == '.') f.pop_back();
  const auto c = [&](char col) { return std::string(1, col) + r; };
  switch (row % kLoneShapes) {
    case 0:
      return "=IF(" + c('A') + ">" + k + ",VLOOKUP(" + c('B') + ",$G$1:$H$200,2,FALSE),SUM(" + c('C') + ":" +
             c('E') + ")*" + f + ")";
    case 1:
      return "=IFERROR(VLOOKUP(" + c('A') + ",$G$1:$H$200,2,FALSE)/" + c('B') + ",0)+SUM(" + c('C') + "," +
             c('D') + ")*" + f;
    case 2:
      return "=ROUND(IF(AND(" + c('A') + ">" + k + "," + c('B') + "<" + k + "),MAX(" + c('C') + "," + c('D') +
             "),(" + c('A') + "+" + f + ")*" + c('B') + "/" + k + "),2)";
    case 3:
      return "=SUM(" + c('A') + ":" + c('E') + ")-AVERAGE(" + c('A') + ":" + c('D') + ")*" + f;
    case 4:
      return "=IF(SUM(" + c('A') + ":" + c('D') + ")>" + k + ",\"high\",IF(" + c('A') + ">" + c('B') +
             ",\"mid " + k + "\",\"low\"))";
    default:
      return "=" + c('A') + "*" + f + "+IF(" + c('C') + ">" + c('D') + "," + c('C') + "-" + c('D') + "," +
             c('D') + "-" + c('C') + ")/(" + c('B') + "+" + k + ")";
  }
}

/// The lookup table's value for key g (G holds 0..199, H the value).
inline double lone_table(double g) { return g * 10 + 1; }

/// The value of lone_formula(row), or nothing where it is a text.
inline std::optional<double> lone_expected(std::uint32_t row) {
  const double a = lone_input(row, 0), b = lone_input(row, 1), c = lone_input(row, 2), d = lone_input(row, 3),
               e = lone_input(row, 4);
  const double k = lone_k(row), f = lone_f(row);
  switch (row % kLoneShapes) {
    case 0: return a > k ? lone_table(b) : (c + d + e) * f;
    case 1: return lone_table(a) / b + (c + d) * f;
    case 2: return std::nullopt;  // ROUND's decimal rounding is the evaluator's to get right
    case 3: return a + b + c + d + e - (a + b + c + d) / 4 * f;
    case 4: return std::nullopt;
    default: return a * f + (c > d ? c - d : d - c) / (b + k);
  }
}

}  // namespace tabulon::bench
