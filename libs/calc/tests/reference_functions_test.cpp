// Reference and information functions where formula text alone cannot show the behaviour:
// volatility notices, cell styles and column widths, and a current sheet that is gone.
// Formula-level cases live in cases/reference_functions.txt.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "forms/forms_internal.hpp"
#include "eval/evaluator.hpp"
#include "recalc/recalc_context.hpp"
#include "tabulon/formula/parser.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

// A one-off context that counts the volatility notices it receives.
class RefCountingContext final : public EvalContext {
 public:
  // inner_ receives rng_ and the workbook from this object and its caller, so the workbook must
  // outlive the context.
  explicit RefCountingContext(const model::Workbook& workbook) : inner_(workbook, {}, rng_, 45000.0) {}

  // Cell reads, the clock and random draws all pass straight to inner_, so formulas see what that
  // context supplies. The volatility notice is the one call kept back.
  const model::Workbook& workbook() const override { return inner_.workbook(); }
  Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    return inner_.cell_value(sheet, row, col);
  }
  double now() override { return inner_.now(); }
  double random() override { return inner_.random(); }
  // Counts without forwarding, so a notice changes nothing in inner_. It is a count and not a
  // flag, which lets a test tell one volatile call from two.
  void mark_volatile() override { ++marks; }
  std::optional<core::RangeRef> spill_range(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    return inner_.spill_range(sheet, row, col);
  }
  std::vector<Value> range_values(std::size_t sheet, const core::RangeRef& rect) override {
    return inner_.range_values(sheet, rect);
  }
  std::optional<core::RangeRef> sheet_used_range(std::size_t sheet) override {
    return inner_.sheet_used_range(sheet);
  }
  bool for_each_cell(std::size_t sheet, const core::RangeRef& rect, CellVisitor visitor) override {
    return inner_.for_each_cell(sheet, rect, visitor);
  }

  // Nothing sets this back to zero, so a test that compares it needs a new context for each
  // formula.
  int marks = 0;

 private:
  std::uint64_t rng_ = kOneOffRngState;  // before inner_, which borrows it
  RecalcContext inner_;
};

// Parses and evaluates one formula against the given sheet index, then renders the result through
// describe. Text results therefore come back inside quotes, while numbers, booleans and errors do
// not. The index is passed on unchecked, which the missing-sheet test relies on.
std::string eval_at(EvalContext& ctx, std::size_t sheet, std::string_view text) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text;
  // EXPECT_TRUE records the failure but carries on, so this return is what keeps the empty parse
  // result from being dereferenced below.
  if (!tree) return "unparsed";
  Evaluator ev(ctx, sheet, 0, 0);
  return describe(eval_value(ev, *tree));
}

TEST(ReferenceFunctions, VolatileFunctionsAnnounceVolatilityWhenEvaluated) {
  model::Workbook workbook;
  // Zero-based (1, 1) is B2, the cell that both OFFSET(A1,1,1) and INDIRECT("B2") reach.
  workbook.sheet_mut(0)->put_value(1, 1, Value::number(5));
  struct Case {
    std::string_view formula;
    int marks;
  };
  constexpr Case kCases[] = {
      {"=OFFSET(A1,1,1)", 1},
      {"=INDIRECT(\"B2\")", 1},
      {"=OFFSET(A1,1,1)+INDIRECT(\"B2\")", 2},
      // Even a call that fails on its arguments was volatile.
      {"=OFFSET(A1)", 1},
      {"=INDIRECT(1/0)", 1},
      {"=INDEX(A1:B2,2,2)", 0},
      // Every function whose row is volatile announces it, CELL included.
      {"=CELL(\"row\",B2)", 1},
      // A branch not taken is never evaluated.
      {"=IF(FALSE,OFFSET(A1,1,1),1)", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    // Built anew for each case. With a shared context the second formula would see 2 marks instead
    // of 1.
    RefCountingContext ctx(workbook);
    (void)eval_at(ctx, 0, c.formula);
    EXPECT_EQ(ctx.marks, c.marks);
  }
}

TEST(ReferenceFunctions, CellFormatFollowsCellThenRowThenColumnStyle) {
  model::Workbook workbook;
  const auto style_with = [&workbook](std::string_view code) {
    model::Style style;
    style.num_fmt = model::make_format_code(code);
    // The returned index is what cells, rows and columns store as their style.
    return workbook.styles.intern(style);
  };
  const std::uint32_t percent = style_with("0.00%");
  const std::uint32_t thousands = style_with("#,##0");
  const std::uint32_t time = style_with("h:mm");
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.rows[4].style = thousands;                                   // row 5
  sheet.cols[2].style = time;                                        // column C
  sheet.set_cell(0, 0, model::Cell{Value::number(1), nullptr, percent});  // A1
  // C5 lies where the styled row and the styled column cross. Its stored index 0 shows that a
  // cell's presence decides, not whether its style is non-zero.
  sheet.set_cell(4, 2, model::Cell{Value::number(1), nullptr, 0});        // C5: its own style 0
  sheet.set_cell(1, 0, model::Cell{Value::number(1), nullptr, 999});      // A2: no such style

  RefCountingContext ctx(workbook);
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"format\",A1)"), "\"P2\"");
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"format\",B5)"), "\",0\"");   // the row's style
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"format\",C9)"), "\"D9\"");   // the column's style
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"format\",C5)"), "\"G\"");    // the cell wins, even style 0
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"format\",A2)"), "\"G\"");    // past the table: the first style
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"format\",Z99)"), "\"G\"");
}

TEST(ReferenceFunctions, CellProtectReadsTheStyleInEffect) {
  model::Workbook workbook;
  // A style locks its cells unless told otherwise: B1, which has no style of its own, reads 1
  // below.
  model::Style unlocked;
  unlocked.protection.locked = false;
  const std::uint32_t id = workbook.styles.intern(unlocked);
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.set_cell(0, 0, model::Cell{Value::number(1), nullptr, id});
  sheet.cols[3].style = id;  // column D

  RefCountingContext ctx(workbook);
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"protect\",A1)"), "0");
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"protect\",D7)"), "0");
  EXPECT_EQ(eval_at(ctx, 0, "=CELL(\"protect\",B1)"), "1");
}

TEST(ReferenceFunctions, CellWidthInCharacters) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.default_col_width = 71.0f;
  // The size stays at 100 so that the expected 0 can come only from the hidden flag; D has the
  // same size and gives 13.57.
  sheet.cols[1] = model::LineInfo{.size = 100.0f, .hidden = true};  // B hidden
  sheet.cols[2].size = 10.0f;                                       // C narrow
  sheet.cols[3].size = 100.0f;                                      // D
  sheet.cols[4].size = 6.0f;                                        // E
  sheet.cols[5].size = std::numeric_limits<float>::infinity();     // F

  struct Case {
    std::string_view formula;
    std::string_view expected;
  };
  // The finite visible widths fit two rules, rounded to two decimals. Wide columns give (size - 5)
  // / 7, so 71 becomes 66 / 7 = 9.43 and 100 becomes 95 / 7 = 13.57. Narrow ones give size / 12,
  // so 10 becomes 0.83 and 6 becomes 0.5.
  constexpr Case kCases[] = {
      {"=CELL(\"width\",A1)", "9.43"},  // the sheet's default width
      {"=CELL(\"width\",B1)", "0"},
      {"=CELL(\"width\",C1)", "0.83"},
      {"=CELL(\"width\",D1)", "13.57"},
      {"=CELL(\"width\",E1)", "0.5"},
      {"=CELL(\"width\",F1)", "#NUM!"},
  };
  // One context can serve all the cases here because marks is not compared.
  RefCountingContext ctx(workbook);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(eval_at(ctx, 0, c.formula), c.expected);
  }
}

// With no sheet to read, each function must fall back to a fixed answer instead of failing. These
// differ from an unstyled cell on a real sheet, which gives "G" for format and 1 for protect.
TEST(ReferenceFunctions, CurrentSheetThatDoesNotExist) {
  model::Workbook workbook;
  RefCountingContext ctx(workbook);
  constexpr std::size_t kGone = 5;
  EXPECT_EQ(eval_at(ctx, kGone, "=CELL(\"width\")"), "8.43");
  EXPECT_EQ(eval_at(ctx, kGone, "=CELL(\"format\")"), "\"F0\"");
  EXPECT_EQ(eval_at(ctx, kGone, "=CELL(\"protect\")"), "0");
  EXPECT_EQ(eval_at(ctx, kGone, "=CELL(\"sheetname\")"), "\"\"");
  EXPECT_EQ(eval_at(ctx, kGone, "=CELL(\"address\",C4)"), "\"$C$4\"");
  EXPECT_EQ(eval_at(ctx, kGone, "=ISFORMULA(A1)"), "FALSE");
  // SHEET counts from one and does not check that the sheet exists, so index 5 gives 6.
  EXPECT_EQ(eval_at(ctx, kGone, "=SHEET()"), "6");
}

TEST(ReferenceFunctions, FormatCodeClasses) {
  struct Case {
    std::string_view code;
    std::string_view expected;
  };
  // The digit counts the zeros directly after the decimal point, so "0.0#0" stops at the # and
  // gives F1. Percent, exponent and currency outrank the thousands comma: "$#,##0.00" is C2, not
  // ",2". Letter case is ignored for General and the exponent. Codes with no number pattern, such
  // as "@" and the empty one, end as F0.
  constexpr Case kCases[] = {
      {"General", "G"},      {"GENERAL", "G"},       {"0.00%", "P2"},      {"0%", "P0"},
      {"0.00E+00", "S2"},    {"##0.0e+0", "S1"},     {"$#,##0.00", "C2"},  {"m/d/yyyy", "D1"},
      {"dd-mmm", "D1"},      {"h:mm", "D9"},         {"[h]:mm:ss", "D9"},  {"#,##0", ",0"},
      {"#,##0.000", ",3"},   {"0.00", "F2"},         {"0.0#0", "F1"},      {"0", "F0"},
      {"@", "F0"},           {"", "F0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    // Calls the classifier directly, so the expected strings carry no quotes, unlike those
    // compared with eval_at.
    EXPECT_EQ(detail::cell_format_code(c.code), c.expected);
  }
}

}  // namespace
}  // namespace tabulon::calc
