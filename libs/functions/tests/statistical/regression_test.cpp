// LINEST, LOGEST, TREND and GROWTH: the shape of their results, the statistics block, dropped
// regressors, their errors, and accuracy on reference least-squares problems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Calls LINEST, LOGEST, TREND and GROWTH through the function registry and checks the values and
// arrays they return. Small data sets with hand-computed answers pin down shapes, dropped
// regressors and errors; a table of reference problems then measures accuracy in digits. Results
// with statistics share one layout, counted from zero: row 0 coefficients, row 1 their standard
// errors, row 2 R squared and residual deviation, row 3 F and degrees of freedom, row 4 regression
// and residual sums of squares. Tests assert that a result is an array before reading its cells,
// so a plain error value ends the test there.
Value linest(std::vector<FunctionArg> args) {
  FakeContext ctx;
  return call_function("LINEST", std::move(args), ctx);
}

Value cell_of(const Value& result, std::size_t row, std::size_t col) {
  return result.as_array().at(row, col);
}

TEST(Linest, CoefficientsLastRegressorFirst) {
  // Without known_xs the regressor is taken as 1, 2, 3, so y equals x and the row is slope 1,
  // intercept 0.
  check_calls({
      {"LINEST({1;2;3})", "LINEST", {direct(column_of({1, 2, 3}))}, row_of({1, 0})},
  });
  // y = 1 + 2 x1 + 3 x2 exactly.
  const Value fit = linest(
      {direct(column_of({6, 8, 16, 15})),
       direct(array(4, 2, {num(1), num(1), num(2), num(1), num(3), num(3), num(4), num(2)}))});
  ASSERT_TRUE(fit.is_array());
  // Column 0 belongs to x2, the last regressor, and the intercept comes last. The third
  // observation, for instance, is 1 + 2*3 + 3*3 = 16.
  EXPECT_NEAR(cell_of(fit, 0, 0).as_number(), 3, 1e-12);
  EXPECT_NEAR(cell_of(fit, 0, 1).as_number(), 2, 1e-12);
  EXPECT_NEAR(cell_of(fit, 0, 2).as_number(), 1, 1e-12);
}

TEST(Logest, ReportsGrowthFactors) {
  // y = 2 * 3^x; the statistics stay on the logarithmic scale.
  FakeContext ctx;
  const Value fit =
      call_function("LOGEST",
                    {direct(column_of({6, 18, 54, 162})), direct(column_of({1, 2, 3, 4})),
                     direct(boolean(true)), direct(boolean(true))},
                    ctx);
  ASSERT_TRUE(fit.is_array());
  EXPECT_NEAR(cell_of(fit, 0, 0).as_number(), 3, 1e-13);
  EXPECT_NEAR(cell_of(fit, 0, 1).as_number(), 2, 1e-13);
  EXPECT_NEAR(cell_of(fit, 2, 0).as_number(), 1, 1e-13);
  // ln y = ln 2 + x ln 3, and the x deviations -1.5, -0.5, 0.5 and 1.5 have squares summing to 5,
  // so the regression sum of squares is 5 (ln 3)^2, about 6.03.
  EXPECT_NEAR(cell_of(fit, 4, 0).as_number(), 5 * std::log(3.0) * std::log(3.0), 1e-12);
}

TEST(Linest, StatisticsBlockIsPaddedWithNA) {
  // Two regressors, six observations with noise.
  const Value fit = linest({direct(column_of({3.1, 4.9, 7.2, 8.8, 11.1, 13.2})),
                            direct(array(6, 2,
                                         {num(1), num(0), num(2), num(1), num(3), num(0), num(4),
                                          num(1), num(5), num(0), num(6), num(1)})),
                            direct(boolean(true)), direct(boolean(true))});
  ASSERT_TRUE(fit.is_array());
  ASSERT_EQ(fit.as_array().rows(), 5u);
  ASSERT_EQ(fit.as_array().cols(), 3u);
  // The block is as wide as the coefficient row, three columns here, but rows 2 to 4 hold two
  // statistics each, so their third cell is #N/A.
  for (std::size_t row = 2; row < 5; ++row) EXPECT_EQ(cell_of(fit, row, 2), kNA) << row;
  for (std::size_t row = 0; row < 5; ++row)
    for (std::size_t col = 0; col < (row < 2 ? 3u : 2u); ++col)
      EXPECT_TRUE(cell_of(fit, row, col).is_number()) << row << "," << col;
  EXPECT_EQ(cell_of(fit, 3, 1), num(3));  // df = 6 - 2 - 1
  // ss_reg + ss_resid is the total sum of squares about the mean.
  const double ss = cell_of(fit, 4, 0).as_number() + cell_of(fit, 4, 1).as_number();
  EXPECT_NEAR(cell_of(fit, 2, 0).as_number(), cell_of(fit, 4, 0).as_number() / ss, 1e-14);
}

TEST(Linest, WithoutConstant) {
  const Value fit = linest({direct(column_of({2, 4.5, 5.5})), direct(column_of({1, 2, 3})),
                            direct(boolean(false)), direct(boolean(true))});
  ASSERT_TRUE(fit.is_array());
  // slope = sum(xy) / sum(x^2) = 27.5 / 14
  EXPECT_NEAR(cell_of(fit, 0, 0).as_number(), 27.5 / 14, 1e-14);
  // Leaving out the constant keeps its column: the intercept reads exactly 0, and its standard
  // error is #N/A because it was not estimated.
  EXPECT_EQ(cell_of(fit, 0, 1), num(0));
  EXPECT_EQ(cell_of(fit, 1, 1), kNA);
  EXPECT_EQ(cell_of(fit, 3, 1), num(2));  // df = 3 - 1
  FakeContext ctx;
  const Value logest = call_function(
      "LOGEST",
      {direct(column_of({2, 4, 8})), direct(column_of({1, 2, 3})), direct(boolean(false))}, ctx);
  ASSERT_TRUE(logest.is_array());
  // LOGEST reports the exponential of the intercept, so a log intercept fixed at 0 becomes exp(0)
  // = 1.
  EXPECT_EQ(cell_of(logest, 0, 1), num(1));
}

TEST(Linest, CollinearRegressorIsDropped) {
  // The third column is the sum of the first two; the fit keeps two regressors.
  std::vector<Value> xs;
  const double x1[] = {1, 2, 3, 4, 5, 6};
  const double x2[] = {0, 1, 0, 1, 1, 0};
  // array() takes cells row by row, so the three values of one observation are pushed together;
  // the second observation gives 2, 1, 3.
  for (int row = 0; row < 6; ++row) {
    xs.push_back(num(x1[row]));
    xs.push_back(num(x2[row]));
    xs.push_back(num(x1[row] + x2[row]));
  }
  const Value fit =
      linest({direct(column_of({3.1, 6.9, 7.2, 10.8, 12.9, 13.2})),
              direct(array(6, 3, std::move(xs))), direct(boolean(true)), direct(boolean(true))});
  ASSERT_TRUE(fit.is_array());
  // A dropped regressor keeps its column, with exact zeros for both coefficient and standard
  // error, so the other columns do not shift.
  EXPECT_EQ(cell_of(fit, 0, 0), num(0));  // the third regressor, reported first
  EXPECT_EQ(cell_of(fit, 1, 0), num(0));
  // Column 1 is x2; a positive standard error shows that it stayed in the fit.
  EXPECT_GT(cell_of(fit, 1, 1).as_number(), 0);
  // The dropped column uses up no degree of freedom; counting all three regressors would give 2.
  EXPECT_EQ(cell_of(fit, 3, 1), num(3));  // df = 6 - 2 - 1
  // Rounding noise in a long series does not hide the dependence.
  {
    constexpr std::size_t kRows = 50'000;
    std::vector<Value> ys, long_xs;
    for (std::size_t row = 0; row < kRows; ++row) {
      // This column repeats every 977 rows and the next every 1013, so neither follows the other.
      // Their sum is rounded when stored, so the third column depends on them only to within
      // rounding.
      const double a = 0.1 * static_cast<double>(row % 977) + 1e3;
      const double b = 0.7 * static_cast<double>((row * 7919) % 1013) - 3.3;
      long_xs.push_back(num(a));
      long_xs.push_back(num(b));
      long_xs.push_back(num(a + b));
      // The last term, 0 to 0.06, keeps the fit from being exact.
      ys.push_back(num(2.0 * a - b + 0.01 * static_cast<double>(row % 7)));
    }
    const Value long_fit =
        linest({direct(array(kRows, 1, std::move(ys))), direct(array(kRows, 3, std::move(long_xs))),
                direct(boolean(true)), direct(boolean(true))});
    ASSERT_TRUE(long_fit.is_array());
    EXPECT_EQ(cell_of(long_fit, 0, 0), num(0));
    EXPECT_EQ(cell_of(long_fit, 3, 1), num(static_cast<double>(kRows - 3)));
  }
  // A constant regressor is dropped too.
  const Value constant =
      linest({direct(column_of({1, 2, 4})),
              direct(array(3, 2, {num(1), num(0.1), num(2), num(0.1), num(3), num(0.1)})),
              direct(boolean(true)), direct(boolean(true))});
  ASSERT_TRUE(constant.is_array());
  // A column of equal values cannot be told apart from the intercept, so only the first regressor
  // is fitted.
  EXPECT_EQ(cell_of(constant, 0, 0), num(0));
  // The slope sits in column 1 because the dropped second regressor holds column 0. From the x
  // deviations it is (-1*1 + 0*2 + 1*4) / 2 = 1.5.
  EXPECT_NEAR(cell_of(constant, 0, 1).as_number(), 1.5, 1e-14);
}

TEST(Linest, DegenerateStatistics) {
  // An exact fit: no residual, so no F.
  const Value exact = linest({direct(column_of({3, 5, 7, 9})), direct(column_of({1, 2, 3, 4})),
                              direct(boolean(true)), direct(boolean(true))});
  ASSERT_TRUE(exact.is_array());
  // These cells are compared exactly: rounding left in the residual could turn F into a huge
  // finite number instead of #NUM!.
  EXPECT_EQ(cell_of(exact, 0, 0), num(2));
  EXPECT_EQ(cell_of(exact, 0, 1), num(1));
  EXPECT_EQ(cell_of(exact, 2, 1), num(0));
  EXPECT_EQ(cell_of(exact, 3, 0), kNum);
  EXPECT_EQ(cell_of(exact, 4, 1), num(0));
  // Two observations, one regressor and the constant: no degrees of freedom left.
  const Value two = linest({direct(column_of({1, 4})), direct(column_of({1, 2})),
                            direct(boolean(true)), direct(boolean(true))});
  ASSERT_TRUE(two.is_array());
  EXPECT_EQ(cell_of(two, 0, 0), num(3));
  EXPECT_EQ(cell_of(two, 0, 1), num(-2));
  // With zero degrees of freedom the residual variance would be 0 / 0, so the standard errors,
  // residual deviation and F are #NUM!, while the coefficients are still reported.
  EXPECT_EQ(cell_of(two, 1, 0), kNum);
  EXPECT_EQ(cell_of(two, 1, 1), kNum);
  EXPECT_EQ(cell_of(two, 2, 1), kNum);
  EXPECT_EQ(cell_of(two, 3, 0), kNum);
  EXPECT_EQ(cell_of(two, 3, 1), num(0));
  // No spread in y: no R squared.
  const Value flat = linest({direct(column_of({5, 5, 5})), direct(column_of({1, 2, 3})),
                             direct(boolean(true)), direct(boolean(true))});
  ASSERT_TRUE(flat.is_array());
  // R squared divides by the total sum of squares about the mean, which is 0 here.
  EXPECT_EQ(cell_of(flat, 2, 0), kNum);
}

TEST(Regression, Errors) {
  // The two x arrays below hold the same observations, transposed. Against a row of four y values
  // only the 2 by 4 layout fits, so the #REF! case turns on orientation alone.
  const Value row4 = row_of({1, 2, 3, 4});
  const Value x2by4 = array(2, 4, {num(1), num(2), num(3), num(4), num(0), num(1), num(0), num(2)});
  const Value x4by2 = array(4, 2, {num(1), num(0), num(2), num(1), num(3), num(0), num(4), num(2)});
  // Each case expects a single error value, not an array. In the first, 1e200 squared is 1e400,
  // beyond the double range of about 1.8e308. The text and empty y cells arrive as references and
  // must still give #VALUE!.
  check_calls({
      {"regressors whose squares overflow",
       "LINEST",
       {direct(column_of({1, 2, 4})), direct(column_of({1e200, 2e200, 3e200}))},
       kNum},
      {"LOGEST with a zero y", "LOGEST", {direct(column_of({1, 0, 3}))}, kNum},
      {"GROWTH with a negative y", "GROWTH", {direct(column_of({1, -2, 3}))}, kNum},
      {"known_xs of the wrong shape", "LINEST", {direct(row4), direct(x4by2)}, err(CellError::Ref)},
      {"known_xs rows that do not match",
       "LINEST",
       {direct(column_of({1, 2, 3})), direct(column_of({1, 2}))},
       err(CellError::Ref)},
      {"a text y", "LINEST", {cell(array(2, 1, {num(1), text("a")}))}, err(CellError::Value)},
      {"an empty y cell", "TREND", {cell(array(2, 1, {num(1), empty()}))}, err(CellError::Value)},
      {"an error x",
       "LINEST",
       {direct(column_of({1, 2})), direct(array(2, 1, {num(1), err(CellError::Div0)}))},
       err(CellError::Div0)},
      {"a const that is no logical",
       "LINEST",
       {direct(column_of({1, 2})), direct(column_of({1, 2})), direct(text("maybe"))},
       err(CellError::Value)},
      {"TREND with a text new_x",
       "TREND",
       {direct(column_of({1, 2, 3})), direct(column_of({1, 2, 3})),
        direct(array(1, 2, {num(4), text("x")}))},
       err(CellError::Value)},
      {"TREND with new_xs of the wrong width",
       "TREND",
       {direct(column_of({1, 2, 3, 4})), direct(x4by2), direct(row_of({1, 2, 3}))},
       err(CellError::Ref)},
  });
  // A row of y values takes one regressor per row of known_xs.
  const Value fit = linest({direct(row4), direct(x2by4)});
  ASSERT_TRUE(fit.is_array());
  // Two rows of x give two slopes, and the intercept makes the third column.
  EXPECT_EQ(fit.as_array().cols(), 3u);
}

TEST(Trend, ShapesOfPredictions) {
  // Predictions take their orientation from new_xs, not from known_ys. With two regressors each
  // row of new_xs is one point: (0, 0) gives 1 and (1, 1) gives 1 + 2 + 3 = 6. Without the
  // constant the slope is (1*2 + 2*4) / (1 + 4) = 2, so x = 3 gives 6.
  check_calls({
      {
          "TREND without new_xs keeps the shape of known_ys",
          "TREND",
          {direct(row_of({2, 4, 6}))},
          row_of({2, 4, 6}),
      },
      {"TREND at new x",
       "TREND",
       {direct(column_of({2, 4, 6})), direct(column_of({1, 2, 3})), direct(row_of({4, 5}))},
       row_of({8, 10})},
      {"TREND, two regressors, one prediction per row",
       "TREND",
       {direct(column_of({6, 8, 16, 15})),
        direct(array(4, 2, {num(1), num(1), num(2), num(1), num(3), num(3), num(4), num(2)})),
        direct(array(2, 2, {num(0), num(0), num(1), num(1)}))},
       column_of({1, 6})},
      {"TREND without the constant",
       "TREND",
       {direct(column_of({2, 4})), direct(column_of({1, 2})), direct(column_of({3})),
        direct(boolean(false))},
       column_of({6})},
  });
  FakeContext ctx;
  const Value growth =
      call_function("GROWTH",
                    {direct(column_of({2, 4, 8})), direct(column_of({1, 2, 3})),
                     direct(array(2, 3, {num(4), num(5), num(0), num(1), num(2), num(3)}))},
                    ctx);
  ASSERT_TRUE(growth.is_array());
  ASSERT_EQ(growth.as_array().rows(), 2u);
  ASSERT_EQ(growth.as_array().cols(), 3u);
  // The data follow y = 2^x. With one regressor every cell of new_xs is its own point, so the
  // result keeps the 2 by 3 shape.
  const double want[] = {16, 32, 1, 2, 4, 8};
  for (std::size_t idx = 0; idx < 6; ++idx)
    EXPECT_NEAR(cell_of(growth, idx / 3, idx % 3).as_number(), want[idx], 1e-12 * want[idx]);
}

// Reference problems: the NIST StRD linear-regression datasets Norris, Pontius, Longley and
// Wampler 1-5 with their certified values, and an ill-conditioned polynomial problem of our
// own (see data/regression_reference.py).
struct ReferenceProblem {
  std::string_view name;
  // n and k must match the lengths of ys and xs, since the test builds an n by 1 and an n by k
  // array from them.
  std::size_t n;
  std::size_t k;
  bool certified;
  std::vector<double> ys;
  std::vector<double> xs;            // n rows of k values
  std::vector<double> coefficients;  // intercept first, then the regressors in order
  // Zero marks a perfect fit, which the test checks against an absolute bound.
  double residual_sd;
  double r2;
};

const ReferenceProblem kReferenceProblems[] = {
#include "statistical/data/regression_reference.inc"
};

// Correct significant digits of got against want (17 when equal); against 0, absolute.
double digits(double got, double want) {
  // For example, 3.0003 against 3 has a relative error of 1e-4 and scores 4 digits.
  const double error = std::fabs(got - want) / (want == 0.0 ? 1.0 : std::fabs(want));
  return error == 0.0 ? 17.0 : -std::log10(error);
}

TEST(LinestAccuracy, ReferenceProblems) {
  for (const ReferenceProblem& p : kReferenceProblems) {
    SCOPED_TRACE(std::string(p.name));
    std::vector<Value> ys, xs;
    for (double y : p.ys) ys.push_back(num(y));
    for (double x : p.xs) xs.push_back(num(x));
    const Value fit =
        linest({cell(array(p.n, 1, std::move(ys))), cell(array(p.n, p.k, std::move(xs))),
                direct(boolean(true)), direct(boolean(true))});
    // A failed assertion here also skips the remaining problems, while the EXPECT checks below let
    // the loop go on.
    ASSERT_TRUE(fit.is_array());
    double worst = 17.0;
    // Table and result run in opposite orders: with k = 2, j = 0 reads the intercept from column 2
    // and j = 2 reads the last regressor from column 0.
    for (std::size_t j = 0; j <= p.k; ++j) {
      // Row 1 holds the last regressor first and the intercept last.
      const Value got = cell_of(fit, 0, p.k - j);
      ASSERT_TRUE(got.is_number()) << j;
      worst = std::min(worst, digits(got.as_number(), p.coefficients[j]));
    }
    // The ill-conditioned polynomial is harder than any certified set; every regressor must be
    // kept and most digits survive.
    const double required = p.certified ? 9.0 : 6.0;
    // A wrongly dropped regressor is caught here: its coefficient of 0 against a nonzero reference
    // has relative error 1, which scores 0 digits.
    EXPECT_GE(worst, required);
    const double sd = cell_of(fit, 2, 1).as_number();
    if (p.residual_sd > 0) {
      EXPECT_GE(digits(sd, p.residual_sd), required);
    } else {
      EXPECT_LT(sd, 1e-9);
    }
    EXPECT_GE(digits(cell_of(fit, 2, 0).as_number(), p.r2), required);
    std::cout << "[ digits ] " << p.name << ": coefficients " << worst << ", residual sd "
              << digits(sd, p.residual_sd) << '\n';
  }
}

}  // namespace
}  // namespace tabulon::functions
