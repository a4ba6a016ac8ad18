// The correlation and covariance tools: every pair of variables, the lower triangle of the
// matrix with the names along its top row and first column.
#include <algorithm>
#include <cmath>

#include "cmd/analysis/analysis_tools.hpp"

namespace tabulon::engine::analysis {

using core::CellError;
using core::Value;

namespace {

// Reduces each list once to its deviations from the mean and their sum of squares, then derives
// correlation or covariance for a pair from those two pieces and one sum of products. Both matrix
// tools share a single path that differs by a flag, and the single-pair function goes through the
// same arithmetic, so its result agrees with the matrix cell for the same lists.
struct Centred {
  std::vector<double> deviations;  ///< each number less the list's mean
  double squares = 0;              ///< the sum of squared deviations
};

Centred centre(std::span<const double> xs) {
  Centred out;
  // An empty list keeps no deviations and a zero sum, which the callers below turn into #DIV/0!.
  if (xs.empty()) return out;
  double sum = 0;
  for (double x : xs) sum += x;
  const double mean = sum / static_cast<double>(xs.size());
  out.deviations.reserve(xs.size());
  for (double x : xs) out.deviations.push_back(x - mean);
  for (double d : out.deviations) out.squares += d * d;
  return out;
}

// Over the shorter list. Four sums side by side keep the adds from waiting on each other.
double cross_products(const Centred& a, const Centred& b) {
  const std::size_t n = std::min(a.deviations.size(), b.deviations.size());
  const double* x = a.deviations.data();
  const double* y = b.deviations.data();
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += x[i] * y[i];
    s1 += x[i + 1] * y[i + 1];
    s2 += x[i + 2] * y[i + 2];
    s3 += x[i + 3] * y[i + 3];
  }
  // Picks up the last one to three products that do not fill a group of four.
  for (; i < n; ++i) s0 += x[i] * y[i];
  return (s0 + s1) + (s2 + s3);
}

Value correlation(const Centred& a, const Centred& b) {
  const double spread = a.squares * b.squares;
  // A list without variation, or an empty second list, makes the product 0; the negated test
  // catches a NaN as well. For {1,2,3} and {1,3,2} the products sum to 1 and the squares are 2 and
  // 2, so the result is 1 / √4 = 0.5.
  if (a.deviations.empty() || !(spread > 0)) return Value::error(CellError::Div0);
  return finite_or(cross_products(a, b) / std::sqrt(spread), CellError::Num);
}

Value covariance(const Centred& a, const Centred& b) {
  if (a.deviations.empty()) return Value::error(CellError::Div0);
  // Divides by the count, not the count less one: the same two lists give 1 / 3.
  return finite_or(cross_products(a, b) / static_cast<double>(a.deviations.size()), CellError::Num);
}

EngineResult<ToolReport> matrix_tool(const Engine& engine, const AnalysisParams& p, bool correlation) {
  TB_TRY(const NamedNumbers vars, variables_input(engine, p));
  ToolReport report;
  put_pair_matrix(report.cells, vars.names, vars.numbers, correlation);
  return report;
}

}  // namespace

Value pearson_value(std::span<const double> a, std::span<const double> b) { return correlation(centre(a), centre(b)); }

// Needs a name for each list, as both are indexed together. The flag has a longer name here
// because a parameter called correlation would hide the function called below.
void put_pair_matrix(ReportGrid& grid, std::span<const std::string> names, std::span<const std::vector<double>> numbers,
                     bool correlation_wanted) {
  std::vector<Centred> centred;
  centred.reserve(numbers.size());
  // Centring up front leaves only the products to compute per pair.
  for (const std::vector<double>& xs : numbers) centred.push_back(centre(xs));
  for (std::uint32_t d = 0; d < centred.size(); ++d) {
    report_put_text(grid, 0, d + 1, names[d]);
    report_put_text(grid, d + 1, 0, names[d]);
    for (std::uint32_t j = 0; j < d; ++j) {
      report_put_value(grid, d + 1, j + 1,
                       correlation_wanted ? correlation(centred[d], centred[j]) : covariance(centred[d], centred[j]));
    }
    const Centred& self = centred[d];
    // In a correlation matrix the diagonal is 1 even for a variable that is constant, whose other
    // cells show #DIV/0!. For covariance it is the variable's own population variance, taken from
    // the stored squares.
    Value diagonal = Value::number(1);
    if (!correlation_wanted) {
      diagonal = self.deviations.empty()
                     ? Value::error(CellError::Div0)
                     : finite_or(self.squares / static_cast<double>(self.deviations.size()), CellError::Num);
    }
    report_put_value(grid, d + 1, d + 1, std::move(diagonal));
  }
}

EngineResult<ToolReport> correlation_matrix(const Engine& engine, const AnalysisParams& p) {
  return matrix_tool(engine, p, true);
}

EngineResult<ToolReport> covariance_matrix(const Engine& engine, const AnalysisParams& p) {
  return matrix_tool(engine, p, false);
}

}  // namespace tabulon::engine::analysis
