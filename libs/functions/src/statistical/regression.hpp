// Multiple linear least squares behind LINEST, LOGEST, TREND and GROWTH: the design built
// from the known values and a rank-revealing QR solver.
//
//   ArgResult<RegressionDesign> design = design_matrix(known_ys, &known_xs);
//   ArgResult<LeastSquaresFit> fit = least_squares(design->ys, design->xs, design->k, true);
//   fit->coefficients[0];   // the slope of the first regressor
#pragma once

#include <cstddef>
#include <vector>

#include "tabulon/functions/args.hpp"

namespace tabulon::functions::stat {

/// The observations of a regression: n y values and, per observation, k regressor values.
struct RegressionDesign {
  std::vector<double> ys;
  /// n rows of k values, row after row.
  std::vector<double> xs;
  std::size_t k = 0;
  std::size_t y_rows = 0;
  std::size_t y_cols = 0;
  /// known_ys is one row of at least two cells; any other shape counts as a column.
  bool ys_in_row = false;
};

/// The design for known_ys and, when given, known_xs: every cell must be a number (an error
/// cell gives its error, other non-numbers #VALUE!); known_xs of a shape that fits neither the
/// y values nor one regressor per row or column gives #REF!.
[[nodiscard]] ArgResult<RegressionDesign> design_matrix(const Value& known_ys,
                                                        const Value* known_xs);

/// A least-squares fit. A statistic that is undefined (no residual degrees of freedom, no
/// spread in y) is NaN, which the callers report as #NUM!.
struct LeastSquaresFit {
  bool has_intercept = false;
  double intercept = 0.0;
  double intercept_se = 0.0;
  /// One slope per regressor, 0 for a dropped (collinear or constant) one.
  std::vector<double> coefficients;
  std::vector<double> coefficient_se;
  double r2 = 0.0;
  double se_y = 0.0;
  double f = 0.0;
  double df = 0.0;
  double ss_reg = 0.0;
  double ss_resid = 0.0;
};

/// Fits ys on the n x k row-major regressors xs, with an intercept when `with_constant`.
/// Solves by Householder QR with column pivoting on the centred data, so ill-conditioned
/// designs keep their digits and a regressor that depends linearly on those before it is
/// dropped. #VALUE! when there are no observations or xs does not hold n rows; #NUM! when a
/// regressor is so large (beyond about 1e154) that its square overflows.
[[nodiscard]] ArgResult<LeastSquaresFit> least_squares(const std::vector<double>& ys,
                                                       const std::vector<double>& xs, std::size_t k,
                                                       bool with_constant);

}  // namespace tabulon::functions::stat
