#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "chart_data_parts.hpp"
#include "chart_fixture.hpp"
#include "trend.hpp"

namespace tabulon::chart::trend_test {
namespace {

using model::TrendlineKind;
using testing::items_of;

model::Trendline line_of(TrendlineKind kind, std::optional<double> intercept = std::nullopt) {
  model::Trendline line;
  line.kind = kind;
  line.intercept = intercept;
  return line;
}

TEST(TrendFit, EquationAndRSquaredTexts) {
  struct Case {
    const char* name;
    TrendlineKind kind;
    std::vector<DataPoint> points;
    std::optional<double> intercept;
    const char* equation;
    const char* r_squared;
  };
  const Case cases[] = {
      {"linear", {TrendlineKind::Linear{}}, {{1, 2}, {2, 4}}, std::nullopt, "y = 2x", "R\u00B2 = 1"},
      {"through the origin", {TrendlineKind::Linear{}}, {{1, 1}, {2, 3}}, 0.0, "y = 1.4x", "R\u00B2 = 0.98"},
      {"falling", {TrendlineKind::Linear{}}, {{1, 5}, {2, 3}, {3, 1}}, std::nullopt, "y = -2x + 7", "R\u00B2 = 1"},
      {"logarithmic", {TrendlineKind::Logarithmic{}}, {{1, 1}, {2, 2}, {4, 3}}, std::nullopt, "y = 1.4427ln(x) + 1",
       "R\u00B2 = 1"},
      {"power", {TrendlineKind::Power{}}, {{1, 2}, {2, 8}, {3, 18}}, std::nullopt, "y = 2x^2", "R\u00B2 = 1"},
      {"exponential", {TrendlineKind::Exponential{}}, {{0, 3}, {1, 3 * std::exp(0.5)}, {2, -1}}, std::nullopt,
       "y = 3e^(0.5x)", "R\u00B2 = 1"},
      {"exponential, negative intercept ignored", {TrendlineKind::Exponential{}}, {{0, 3}, {1, 3 * std::exp(0.5)}},
       -1.0, "y = 3e^(0.5x)", "R\u00B2 = 1"},
      {"quadratic", {TrendlineKind::Polynomial{2}}, {{0, 1}, {1, 0}, {2, 3}, {3, 10}}, std::nullopt,
       "y = 2x\u00B2 - 3x + 1", "R\u00B2 = 1"},
      {"constant data", {TrendlineKind::Linear{}}, {{1, 2}, {2, 2}}, std::nullopt, "y = 2", "R\u00B2 = #N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fit = fit_trendline(line_of(c.kind, c.intercept), c.points);
    ASSERT_TRUE(fit);
    EXPECT_EQ(trend_equation_text(*fit), c.equation);
    EXPECT_EQ(trend_r_squared_text(fit->r_squared), c.r_squared);
  }
}

TEST(TrendFit, PolynomialOrderLimits) {
  const std::vector<DataPoint> points{{0, 1}, {1, 2}, {2, 5}, {3, 10}, {4, 17}, {5, 26}, {6, 37}, {7, 50}};
  for (const auto& [order, terms] : {std::pair{1, 3}, std::pair{2, 3}, std::pair{6, 7}, std::pair{9, 7}}) {
    const auto fit = fit_trendline(line_of({TrendlineKind::Polynomial{static_cast<std::uint8_t>(order)}}), points);
    ASSERT_TRUE(fit) << order;
    EXPECT_EQ(fit->coefficients.size(), static_cast<std::size_t>(terms)) << order;
  }
}

TEST(TrendFit, NoFit) {
  struct Case { const char* name; TrendlineKind kind; std::vector<DataPoint> points; };
  const Case cases[] = {
      {"order 3 on 3 points", {TrendlineKind::Polynomial{3}}, {{1, 1}, {2, 4}, {3, 9}}},
      {"one point", {TrendlineKind::Linear{}}, {{1, 1}}},
      {"all x equal", {TrendlineKind::Linear{}}, {{2, 1}, {2, 3}}},
      {"power drops x <= 0 and y <= 0", {TrendlineKind::Power{}}, {{-1, 2}, {0, 3}, {2, -4}, {3, 5}}},
      {"moving average", {TrendlineKind::MovingAverage{2}}, {{1, 1}, {2, 2}}},
      {"non-finite points", {TrendlineKind::Linear{}}, {{NAN, 1}, {2, INFINITY}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(fit_trendline(line_of(c.kind), c.points));
  }
}

TEST(TrendFit, TermsAreNeverSnapped) {
  TrendFit fit;
  fit.kind = {TrendlineKind::Linear{}};
  fit.coefficients = {1, 7.9936e-15};
  EXPECT_EQ(trend_equation_text(fit), "y = 7.9936E-15x + 1");
  fit.coefficients = {0.99999, 0.99999};
  EXPECT_EQ(trend_equation_text(fit), "y = x + 1");
  fit.coefficients = {0, 0.00001 * 1e-5};
  EXPECT_EQ(trend_equation_text(fit), "y = 1E-10x");
  fit.coefficients = {0, 0};
  EXPECT_EQ(trend_equation_text(fit), "y = 0");
}

TEST(TrendText, Numbers) {
  struct Case { double v; const char* text; };
  const Case cases[] = {{0.00005, "5E-05"}, {1.23456789012e11, "1.2346E+11"}, {0.0001, "0.0001"}, {0.99999, "1"},
                        {2.5, "2.5"},       {1234.56789, "1234.5679"},       {1.5e11, "1.5E+11"}, {1e200, "1E+200"},
                        {-0.000012345, "-1.2345E-05"}, {0, "0"},          {NAN, "#NUM!"}};
  for (const Case& c : cases) EXPECT_EQ(trend_number_text(c.v), c.text) << c.v;
}

TEST(TrendText, LegendNames) {
  EXPECT_EQ(trend_legend_name({TrendlineKind::MovingAverage{1}}, "Sales"), "2 per. Mov. Avg. (Sales)");
  EXPECT_EQ(trend_legend_name({TrendlineKind::MovingAverage{300}}, "Sales"), "255 per. Mov. Avg. (Sales)");
  EXPECT_EQ(trend_legend_name({TrendlineKind::Exponential{}}, "Sales"), "Expon. (Sales)");
}

TEST(MovingAverage, WindowsOfFinitePoints) {
  const std::vector<DataPoint> points{{1, 1}, {2, 3}, {3, NAN}, {4, 5}, {5, 7}};
  EXPECT_EQ(moving_average_points(points, 2), (std::vector<DataPoint>{{2, 2}, {4, 4}, {5, 6}}));
  EXPECT_TRUE(moving_average_points(points, 5).empty());
}

// The unit square drawn 100 x 100 with y up.
const TrendNormaliser kIdentity = [](DataPoint p) { return p; };
const TrendMapper kHundred = [](double fx, double fy) {
  return Point{static_cast<float>(100 * fx), static_cast<float>(100 - 100 * fy)};
};

TEST(DrawTrendlines, ClippedToThePlot) {
  // y = -(2x - 1)^2 + 1 scaled so that the top of the arch leaves the unit square.
  const std::vector<DataPoint> points{{0, 0.1}, {0.5, 1.6}, {1, 0.1}};
  TrendlineData arch{line_of({TrendlineKind::Polynomial{2}}), rgb(0x000000)};
  Scene scene;
  std::vector<std::string> texts;
  draw_trendlines(scene, std::span(&arch, 1), points, kIdentity, kHundred, texts);
  const std::vector<Polyline> lines = items_of<Polyline>(scene);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_NEAR(lines[0].points.back().y, 0, 1e-3);   // leaves through the top edge
  EXPECT_NEAR(lines[1].points.front().y, 0, 1e-3);  // and comes back through it
  EXPECT_TRUE(texts.empty());

  // Entirely above the plot: nothing.
  const std::vector<DataPoint> high{{0, 2}, {1, 3}};
  TrendlineData straight{line_of({TrendlineKind::Linear{}}), rgb(0x000000)};
  scene.clear();
  draw_trendlines(scene, std::span(&straight, 1), high, kIdentity, kHundred, texts);
  EXPECT_TRUE(scene.empty());
}

TEST(DrawTrendlines, StyleTextsAndLimit) {
  const std::vector<DataPoint> points{{0, 0.2}, {1, 0.8}};
  struct Case { std::optional<float> width; std::optional<model::LineDash> dash; float drawn; bool dashed; };
  const Case cases[] = {{20.0F, model::LineDash::Solid, 12, false}, {0.1F, std::nullopt, 0.25F, true},
                        {std::nullopt, model::LineDash::Dot, 1.5F, true}};
  for (const Case& c : cases) {
    TrendlineData line{line_of({TrendlineKind::Linear{}}), rgb(0x000000)};
    line.line.width = c.width;
    line.line.dash = c.dash;
    Scene scene;
    std::vector<std::string> texts;
    draw_trendlines(scene, std::span(&line, 1), points, kIdentity, kHundred, texts);
    const std::vector<Polyline> lines = items_of<Polyline>(scene);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].width, c.drawn);
    EXPECT_EQ(lines[0].dashed, c.dashed);
  }

  std::vector<TrendlineData> seventeen(17, TrendlineData{line_of({TrendlineKind::Linear{}}), rgb(0x000000)});
  for (TrendlineData& line : seventeen) {
    line.line.display_equation = true;
    line.line.display_r_squared = true;
  }
  Scene scene;
  std::vector<std::string> texts;
  draw_trendlines(scene, seventeen, points, kIdentity, kHundred, texts);
  EXPECT_EQ(scene.size(), 16U);
  ASSERT_EQ(texts.size(), 32U);
  EXPECT_EQ(texts[0], "y = 0.6x + 0.2");
  EXPECT_EQ(texts[1], "R\u00B2 = 1");
}

// The fits agree with the worksheet's own LINEST and LOGEST on random well-conditioned data.
TEST(TrendFit, AgreesWithWorksheetRegression) {
  std::mt19937_64 random(88);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  model::Workbook wb;
  std::vector<DataPoint> points;
  for (int row = 1; row <= 12; ++row) {
    const double x = row + noise(random);
    const double y = 3 + 0.8 * x - 0.05 * x * x + noise(random);
    points.push_back({x, y});
    testing::put(wb, "A" + std::to_string(row), x);
    testing::put(wb, "B" + std::to_string(row), y);
  }
  const auto worksheet = [&](std::string_view formula) {
    std::vector<double> out;
    for (const core::Value& v : series_values(wb, 0, formula)) out.push_back(v.is_number() ? v.as_number() : NAN);
    return out;
  };
  const auto agrees = [](double ours, double theirs) {
    EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::abs(theirs)));
  };
  struct Case { const char* name; TrendlineKind kind; const char* formula; bool exponential_form; };
  const Case cases[] = {
      {"linear", {TrendlineKind::Linear{}}, "LINEST(B1:B12,A1:A12)", false},
      {"quadratic", {TrendlineKind::Polynomial{2}}, "LINEST(B1:B12,A1:A12^{1,2})", false},
      {"cubic", {TrendlineKind::Polynomial{3}}, "LINEST(B1:B12,A1:A12^{1,2,3})", false},
      {"logarithmic", {TrendlineKind::Logarithmic{}}, "LINEST(B1:B12,LN(A1:A12))", false},
      {"power", {TrendlineKind::Power{}}, "LINEST(LN(B1:B12),LN(A1:A12))", false},
      {"exponential", {TrendlineKind::Exponential{}}, "LOGEST(B1:B12,A1:A12)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fit = fit_trendline(line_of(c.kind), points);
    ASSERT_TRUE(fit);
    const std::vector<double> expected = worksheet(c.formula);  // highest power first
    ASSERT_EQ(expected.size(), fit->coefficients.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const double theirs = expected[expected.size() - 1 - k];
      // LOGEST gives y = b m^x: its m and b are the exponentials of our coefficients.
      agrees(c.exponential_form ? std::exp(fit->coefficients[k]) : fit->coefficients[k], theirs);
    }
  }
}

}  // namespace
}  // namespace tabulon::chart::trend_test
