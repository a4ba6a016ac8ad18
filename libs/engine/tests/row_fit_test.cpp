#include <gtest/gtest.h>

#include "core/duration_text.hpp"
#include "cmd/file/file_format.hpp"
#include "core/row_fit.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

struct CellSpec {
  std::uint32_t col = 0;
  std::optional<std::string> text;  // none: an empty styled cell
  float size = 11.0f;
  bool wrap = false;
};

std::optional<float> fitted_height(const std::vector<CellSpec>& cells, bool hide_col_a = false) {
  model::Workbook workbook;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  if (hide_col_a) sheet.cols[0].hidden = true;
  for (const CellSpec& spec : cells) {
    model::Style style;
    style.font.size = spec.size;
    style.align.wrap = spec.wrap;
    const std::uint32_t id = workbook.styles.intern(style);
    core::Value value = spec.text ? core::Value::text_from_str(*spec.text) : core::Value{};
    model::sheet_make_mut(workbook.sheets[0]).set_cell(0, spec.col, model::Cell{value, nullptr, id});
  }
  autofit_row_after_edit(workbook, 0, 0);
  const model::Sheet& fitted = *workbook.sheet(0);
  auto row = fitted.rows.find(0);
  if (row == fitted.rows.end()) return std::nullopt;
  return row->second.size;
}

TEST(RowFit, Heights) {
  struct Case {
    const char* name;
    std::vector<CellSpec> cells;
    std::optional<float> height;  // none: no row entry
    bool hide_col_a = false;
  };
  const Case kCases[] = {
      {"plain", {{0, "abc"}}, std::nullopt},
      {"12 point", {{0, "abc", 12.0f}}, 22.0f},
      {"14 point", {{0, "abc", 14.0f}}, 280.0f / 11.0f},
      {"400 point capped", {{0, "abc", 400.0f}}, 546.0f},
      {"empty 18 point", {{0, std::nullopt, 18.0f}}, 360.0f / 11.0f},
      {"empty wrap 11 point", {{0, std::nullopt, 11.0f, true}}, std::nullopt},
      {"three lines", {{0, "a\nb\nc"}}, 59.0f},
      {"two lines", {{0, "a\nb"}}, 41.0f},
      {"trailing break", {{0, "a\nb\n"}}, 41.0f},
      {"tallest cell wins", {{0, "abc", 12.0f}, {3, "a\nb"}}, 41.0f},
      {"wrap in hidden column", {{0, "iii", 11.0f, true}}, 0.0f, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto height = fitted_height(c.cells, c.hide_col_a);
    if (std::string_view(c.name) == "wrap in hidden column") {
      ASSERT_TRUE(height);
      EXPECT_GT(*height, 41.0f);  // each pixel of the text is a line of its own
      continue;
    }
    ASSERT_EQ(height.has_value(), c.height.has_value());
    if (c.height) {
      EXPECT_NEAR(*height, *c.height, 1e-4);
    }
  }
}

// Turned text grows its row to hold the text's turned box, the steeper and longer the taller;
// a custom height stays.
TEST(RowFit, TurnedTextStandsUpInItsRow) {
  const auto fitted = [](std::int16_t rotation, std::string text, bool custom = false) {
    model::Workbook workbook;
    model::Style style;
    style.align.rotation = rotation;
    const std::uint32_t id = workbook.styles.intern(style);
    model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
    sheet.set_cell(0, 0, model::Cell{core::Value::text_from_string(std::move(text)), nullptr, id});
    if (custom) sheet.rows[0] = model::LineInfo{.size = 15.0f, .custom = true};
    autofit_row_after_edit(workbook, 0, 0);
    return workbook.sheet(0)->row_height(0);
  };
  const float short45 = fitted(45, "Q1");
  const float long45 = fitted(45, "Quarterly revenue by region");
  const float long90 = fitted(90, "Quarterly revenue by region");
  EXPECT_GE(short45, model::kDefaultRowHeight);
  EXPECT_GT(long45, 2.0f * model::kDefaultRowHeight);
  EXPECT_GT(long90, long45);
  EXPECT_NEAR(fitted(-45, "Quarterly revenue by region"), long45, 1e-4);
  EXPECT_EQ(fitted(0, "Quarterly revenue by region"), model::kDefaultRowHeight);
  EXPECT_EQ(fitted(45, "Quarterly revenue by region", true), 15.0f);
}

TEST(RowFit, RemovesStaleHeightKeepsOtherSettingsAndCustom) {
  model::Workbook workbook;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  sheet.put_value(0, 0, core::Value::text_from_str("x"));
  sheet.put_value(1, 0, core::Value::text_from_str("x"));
  sheet.put_value(2, 0, core::Value::text_from_str("a\nb\nc"));
  sheet.rows[0].size = 30.0f;                                 // automatic, stale
  sheet.rows[1] = model::LineInfo{.size = 30.0f, .outline = 1};  // stale, with an outline level
  sheet.rows[2] = model::LineInfo{.size = 15.0f, .custom = true};
  for (std::uint32_t row = 0; row < 3; ++row) autofit_row_after_edit(workbook, 0, row);
  const model::Sheet& fitted = *workbook.sheet(0);
  EXPECT_FALSE(fitted.rows.contains(0));
  ASSERT_TRUE(fitted.rows.contains(1));
  EXPECT_EQ(fitted.rows.at(1), (model::LineInfo{.outline = 1}));
  EXPECT_EQ(fitted.rows.at(2).size, 15.0f);
  autofit_row_after_edit(workbook, 5, 0);  // no such sheet: nothing
}

TEST(RowFit, UnchangedRowDoesNotCopySharedSheet) {
  model::Workbook workbook;
  model::sheet_make_mut(workbook.sheets[0]).put_value(0, 0, core::Value::number(1));
  model::Workbook clone = workbook;
  autofit_row_after_edit(clone, 0, 0);
  EXPECT_EQ(clone.sheets[0].get(), workbook.sheets[0].get());
}

TEST(RowFit, ShownFormulasAreMeasured) {
  model::Workbook workbook;
  model::Style wrap;
  wrap.align.wrap = true;
  const std::uint32_t id = workbook.styles.intern(wrap);
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  sheet.show_formulas = true;
  sheet.cols[0].size = 20.0f;
  sheet.set_cell(0, 0, model::Cell{core::Value::number(1), model::share(model::Formula::parse("=1+1+1+1+1+1+1")), id});
  autofit_row_after_edit(workbook, 0, 0);
  ASSERT_TRUE(workbook.sheet(0)->rows.contains(0));
  EXPECT_GT(*workbook.sheet(0)->rows.at(0).size, 41.0f);  // the long formula text wraps
}

// Only rows whose cells can be taller than the default are fitted after an open: a text
// with a line break (a formula's result too), a cell in a larger or wrapped style, or a text
// with a larger run.
TEST(RowFit, RowsNeedingFitAreThoseThatCanGrow) {
  model::Workbook workbook;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  for (std::uint32_t row = 0; row < 200; ++row) sheet.put_value(row, 0, core::Value::number(row));
  sheet.put_value(5, 2, core::Value::text_from_str("a\nb"));
  sheet.put_value(6, 2, core::Value::text_from_str("one line"));
  sheet.put_value(4, 3, core::Value::text_from_str("c\nd"));  // a column right of row 5's, a row above
  sheet.set_cell(130, 3, model::Cell{core::Value::text_from_str("x\ny"), model::share(model::Formula::parse("=B1")), 0});
  // A text in runs grows its row only through a run larger than the base size.
  model::Font big;
  big.size = 14.0f;
  model::Font bold;
  bold.bold = true;
  const auto runs = [](model::Font font) { return model::share_rich_text({{"a", std::nullopt}, {"b", font}}); };
  sheet.set_cell(90, 2, model::Cell{core::Value::text_from_str("ab"), nullptr, 0, runs(big)});
  sheet.set_cell(91, 2, model::Cell{core::Value::text_from_str("ab"), nullptr, 0, runs(bold)});
  EXPECT_EQ(rows_needing_fit(workbook, *workbook.sheet(0)), (std::vector<std::uint32_t>{4, 5, 90, 130}));
  autofit_row_after_edit(workbook, 0, 90);
  autofit_row_after_edit(workbook, 0, 91);
  EXPECT_NEAR(workbook.sheet(0)->row_height(90), 280.0f / 11.0f, 1e-4);  // as a 14-point cell
  EXPECT_FALSE(workbook.sheet(0)->rows.contains(91));

  model::Style large;
  large.font.size = 14.0f;
  const std::uint32_t id = workbook.styles.intern(large);
  model::sheet_make_mut(workbook.sheets[0]).set_cell(70, 4, model::Cell{core::Value{}, nullptr, id});
  model::sheet_make_mut(workbook.sheets[0]).set_cell(5, 5, model::Cell{core::Value::number(1), nullptr, id});
  EXPECT_EQ(rows_needing_fit(workbook, *workbook.sheet(0)), (std::vector<std::uint32_t>{4, 5, 70, 90, 130}));
}

// Texts shared by many cells (a file's shared strings) are found with a line break wherever
// they stand, among many that hold none, and a text like another one but its own object too;
// the sheet is long enough to be searched in slices side by side.
TEST(RowFit, RowsNeedingFitAmongSharedTexts) {
  model::Workbook workbook;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  const core::Value plain = core::Value::text_from_str("plain");
  const core::Value broken = core::Value::text_from_str("two\nlines");
  std::vector<std::uint32_t> expected;
  for (std::uint32_t row = 0; row < 40'000; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      const bool breaks = (row * 3 + col) % 97 == 5;
      sheet.put_value(row, col, breaks ? broken : row % 50 == 7 ? core::Value::text_from_str("plain\n") : plain);
      if (breaks || row % 50 == 7) {
        if (expected.empty() || expected.back() != row) expected.push_back(row);
      }
    }
  }
  EXPECT_EQ(rows_needing_fit(workbook, *workbook.sheet(0)), expected);
}

// After an open a row the file gave a height keeps it, taller or lower than our fit, and
// custom or not; only a row without one is fitted.
TEST(RowFit, OpenKeepsStoredHeights) {
  model::Workbook workbook;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[0]);
  for (std::uint32_t row = 0; row < 4; ++row) sheet.put_value(row, 0, core::Value::text_from_str("two\nlines"));
  sheet.rows[0].size = 56.0f / 3.0f;  // 14 points, as a file's plain `ht` gives it
  sheet.rows[1].size = 80.0f;
  sheet.rows[2].size = 56.0f / 3.0f;
  sheet.rows[2].custom = true;
  fit_rows_after_open(workbook);
  const model::LineMap& rows = workbook.sheet(0)->rows;
  EXPECT_FLOAT_EQ(*rows.at(0).size, 56.0f / 3.0f);
  EXPECT_FLOAT_EQ(*rows.at(1).size, 80.0f);
  EXPECT_FLOAT_EQ(*rows.at(2).size, 56.0f / 3.0f);
  ASSERT_TRUE(rows.contains(3));
  EXPECT_FLOAT_EQ(*rows.at(3).size, 41.0f);  // no stored height: fitted to its two lines
}

TEST(TextWidth, Estimate) {
  EXPECT_EQ(estimate_text_width("", 11.0f, false), 0.0f);
  const float plain = estimate_text_width("Total", 11.0f, false);
  EXPECT_GT(plain, 20.0f);
  EXPECT_LT(plain, 40.0f);
  EXPECT_FLOAT_EQ(estimate_text_width("Total", 11.0f, true), plain * 1.07f);
  EXPECT_FLOAT_EQ(estimate_text_width("Total", 22.0f, false), plain * 2.0f);
}

TEST(DurationText, Units) {
  using std::chrono::nanoseconds;
  struct Case {
    std::int64_t nanos;
    std::string_view text;
  };
  constexpr Case kCases[] = {{350, "350ns"}, {820'000, "820\xC2\xB5s"}, {1'500'000, "1.5ms"}, {2'250'000'000, "2.25s"}};
  for (const auto& c : kCases) EXPECT_EQ(duration_text(nanoseconds(c.nanos)), c.text);
}

}  // namespace
}  // namespace tabulon::engine
