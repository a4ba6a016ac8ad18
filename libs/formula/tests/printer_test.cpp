// Printer rules that the case files cannot show: trees built in code, quoting tables and
// very long chains.
#include <gtest/gtest.h>

#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::formula {
namespace {

template <class... E>
std::vector<Expr> list(E... items) {
  std::vector<Expr> out;
  (out.push_back(std::move(items)), ...);
  return out;
}

Expr cell(std::uint32_t row, std::uint32_t col, SheetPrefix sheet = NoSheet{}) {
  return Expr::ref(Reference{std::move(sheet), CellArea{{row, col}}});
}

TEST(SheetNameQuoting, Table) {
  struct Case {
    std::string_view name;
    std::string_view quoted;
  };
  const Case kCases[] = {
      {"Sheet1", "Sheet1"},     {"Data_2024", "Data_2024"}, {"Übersicht", "Übersicht"}, {"v1.2", "v1.2"},
      {"My Sheet", "'My Sheet'"}, {"2024", "'2024'"},     {"A1", "'A1'"},             {"xfd100", "'xfd100'"},
      {"true", "'true'"},       {"Q&A", "'Q&A'"},         {"Sales-EU", "'Sales-EU'"}, {"It's", "'It''s'"},
      {"", "''"},               {"R1C1", "R1C1"},         {"XFE1", "XFE1"},
      {".5", "'.5'"},           {".x", ".x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote_sheet_name(c.name), c.quoted);
    EXPECT_EQ(sheet_name_needs_quotes(c.name), c.name != c.quoted);
  }
}

TEST(Printer, SheetPrefixes) {
  EXPECT_EQ(cell(0, 0, SingleSheet{"TRUE"}).to_text(), "'TRUE'!A1");
  EXPECT_EQ(cell(0, 0, SingleSheet{"It's"}).to_text(), "'It''s'!A1");
  EXPECT_EQ(cell(0, 0, SheetSpan{"Jan", "Feb 2"}).to_text(), "'Jan:Feb 2'!A1");
  EXPECT_EQ(cell(0, 0, SheetSpan{"Jan", "Dec"}).to_text(), "Jan:Dec!A1");
  EXPECT_EQ(cell(0, 0, SheetSpan{"It's", "Dec"}).to_text(), "'It''s:Dec'!A1");
}

TEST(Printer, NamesQuoteTheirSheet) {
  EXPECT_EQ(Expr::name("Rate").to_text(), "Rate");
  EXPECT_EQ(Expr::name("My Sheet!Total").to_text(), "'My Sheet'!Total");
  // The defined name never holds "!", so a sheet name that does is quoted whole.
  EXPECT_EQ(Expr::name("Q1!Data!Total").to_text(), "'Q1!Data'!Total");
  auto back = formula_parse("'Q1!Data'!Total", ParseOptions::English);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::get<Expr::Name>(back->node).text, "Q1!Data!Total");
}

TEST(Printer, LiteralsAndComputedNumbers) {
  EXPECT_EQ(Expr::number(0.1 + 0.2).to_text(), "0.3");
  EXPECT_EQ(Expr::number(-0.0).to_text(), "0");
  EXPECT_EQ(Expr::text("say \"hi\"").to_text(), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(Expr::error(core::CellError::Circ).to_text(), "#CIRC!");
  EXPECT_EQ(Expr::call("F", list(Expr::missing(), Expr::number(1))).to_text(), "F(,1)");
}

// Files spell small literals in plain decimals: 1E-16 would be another text for the user
// who opens the formula elsewhere.
TEST(Printer, NumberLiteralTexts) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case kCases[] = {
      {1e-16, "0.0000000000000001"},   {1e-12, "0.000000000001"},        {1e-20, "0.00000000000000000001"},
      {2.5e-21, "2.5E-21"},            {1.5e300, "1.5E+300"},            {9.99999999999999e307, "9.99999999999999E+307"},
      {1e15, "1E+15"},                 {123456789012345.0, "123456789012345"}, {3000000, "3000000"},
      {6.0000001, "6.0000001"},        {0.0284, "0.0284"},               {-0.5, "-0.5"},
      {1.0 / 3.0, "0.333333333333333"}, {2.0 / 3.0 * 1e-18, "0.000000000000000000666666666666667"},
      {1234567.891234567, "1234567.89123457"}, {0.0, "0"},
      {-42.0, "-42"},                  {999999999999999.0, "999999999999999"}, {-1e15, "-1E+15"},
      {-123456789012345.0, "-123456789012345"}, {1e21, "1E+21"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_literal_text(c.value), c.text);
    if (c.value <= 0) continue;
    auto parsed = formula_parse(c.text, ParseOptions::English);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->to_text(), c.text);
  }
}

TEST(Printer, InvalidatedOperandsOfSpillAndTrim) {
  const Expr ref_error = Expr::error(core::CellError::Ref);
  EXPECT_EQ(Expr::unary(UnaryOp::Spill, ref_error.clone()).to_text(), "#REF!");
  EXPECT_EQ(Expr::unary(UnaryOp::TrimAll, ref_error.clone()).to_text(), "#REF!");
}

TEST(Printer, TrimForms) {
  EXPECT_EQ(Expr::unary(UnaryOp::TrimAll, cell(0, 0)).to_text(), "TRIMRANGE(A1,3,3)");
  EXPECT_EQ(Expr::unary(UnaryOp::TrimLeading, Expr::ref({NoSheet{}, ColsArea{0, 2}})).to_text(), "A.:C");
  EXPECT_EQ(Expr::unary(UnaryOp::TrimTrailing, Expr::ref({NoSheet{}, RowsArea{0, 2, true, false}})).to_text(),
            "$1:.3");
  EXPECT_EQ(Expr::unary(UnaryOp::TrimAll, Expr::name("x")).to_text(), "TRIMRANGE(x,3,3)");
}

// A trim whose range cannot be written with the operator takes the function form, which
// holds the range's two sides; each side is printed once, so a chain of such trims (left
// by a row deletion in C1:.C1:.C1...) prints in linear time, not in time doubling per link.
TEST(Printer, TrimChainInFunctionFormIsLinear) {
  constexpr int kLinks = 60;
  Expr tree = cell(0, 2);
  std::string expected = "C1";
  for (int link = 0; link < kLinks; ++link) {
    tree = Expr::unary(UnaryOp::TrimTrailing,
                       Expr::binary(BinaryOp::Range, std::move(tree), Expr::error(core::CellError::Ref)));
    expected = "TRIMRANGE(" + expected + ":#REF!,2,2)";
  }
  EXPECT_EQ(tree.to_text(), expected);
  auto back = formula_parse(expected, ParseOptions::English);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(back->to_text(), expected);

  // "@" before such a trim looks at the trim's text once as well.
  Expr implicit = Expr::unary(UnaryOp::Implicit, std::move(tree));
  EXPECT_EQ(implicit.to_text(), "@" + expected);
}

// A space after a number (1, whole rows 1:3) is no operator, so the left side of an
// intersection that ends in one is written in a form ending in ")": SINGLE() for "@", and
// inside a trim, which has no such form of its own, its range's right side. What has no such
// form (whole rows themselves) is put in parentheses. Every text reads back.
TEST(Printer, IntersectionAfterANumber) {
  const auto rows = [](std::uint32_t first, std::uint32_t last) { return Expr::ref({NoSheet{}, RowsArea{first, last}}); };
  const auto isect = [](Expr left, Expr right) { return Expr::binary(BinaryOp::Intersect, std::move(left), std::move(right)); };
  const auto single = [](Expr operand) { return Expr::unary(UnaryOp::Implicit, std::move(operand)); };
  struct Case {
    Expr tree;
    std::string_view text;
    bool same_tree;
  };
  Case cases[] = {
      {isect(Expr::unary(UnaryOp::TrimLeading, Expr::binary(BinaryOp::Range, Expr::name("S"), single(rows(1, 0)))),
             cell(0, 0)),
       "S.:SINGLE(2:1) A1", true},
      {isect(Expr::binary(BinaryOp::Range, Expr::name("x"), single(Expr::number(2))), cell(0, 1)), "x:SINGLE(2) B1",
       true},
      {isect(Expr::unary(UnaryOp::TrimTrailing, rows(0, 2)), cell(0, 0)), "(1:.3) (A1)", false},
      {isect(rows(0, 2), cell(0, 0)), "(1:3) (A1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.tree.to_text(), c.text);
    auto back = formula_parse(c.text, ParseOptions::English);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back == c.tree, c.same_tree);
    EXPECT_EQ(back->to_text(), c.text);
  }
}

TEST(StructuredRefText, ShorthandAndLongForms) {
  using S = TableSpecifier;
  struct Case {
    StructuredRef ref;
    std::string_view shorthand;
    std::string_view long_form;
  };
  const Case kCases[] = {
      {{"T", {S::ThisRow}, "Price", {}}, "T[@Price]", "T[[#This Row],[Price]]"},
      {{"T", {S::ThisRow}, "Unit Price", {}}, "T[@[Unit Price]]", "T[[#This Row],[Unit Price]]"},
      {{"T", {S::ThisRow}, {}, {}}, "T[@]", "T[#This Row]"},
      {{"T", {}, {}, {}}, "T[]", "T[]"},
      {{"T", {S::Totals}, {}, {}}, "T[#Totals]", "T[#Totals]"},
      {{"T", {}, " lead", {}}, "T[[ lead]]", "T[[ lead]]"},
      {{"T", {}, "a#b[c]'", {}}, "T[a'#b'[c']'']", "T[a'#b'[c']'']"},
      {{"Sales", {S::Headers, S::Data}, "Q1", "Q4"}, "Sales[[#Headers],[#Data],[Q1]:[Q4]]",
       "Sales[[#Headers],[#Data],[Q1]:[Q4]]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shorthand);
    EXPECT_EQ(c.ref.write_text(true), c.shorthand);
    EXPECT_EQ(c.ref.write_text(false), c.long_form);
    for (auto text : {c.shorthand, c.long_form}) {
      auto back = formula_parse(text, ParseOptions::English);
      ASSERT_TRUE(back.has_value()) << text << ": " << back.error().message;
      EXPECT_EQ(*back, Expr::structured(c.ref)) << text;
    }
  }
}

TEST(Printer, LongChainsPrintWithoutDeepRecursion) {
  // A1+A2+...+A5000, and a far longer one that would overflow the stack if printing,
  // cloning, comparing, rewriting or releasing recursed down the chain.
  for (std::uint32_t length : {5000u, 300000u}) {
    Expr sum = cell(0, 0);
    for (std::uint32_t row = 1; row < length; ++row) sum = Expr::binary(BinaryOp::Add, std::move(sum), cell(row, 0));
    const std::string text = sum.to_text();
    EXPECT_TRUE(text.starts_with("A1+A2+A3+"));
    EXPECT_TRUE(text.ends_with("+A" + std::to_string(length)));
    Expr copy = sum.clone();
    EXPECT_EQ(copy, sum);
    Expr moved = std::move(copy).offset_references(1, 0);
    EXPECT_TRUE(moved.to_text().starts_with("A2+A3+"));
    std::size_t refs = 0;
    moved.walk([&](const Expr& e) { refs += e.is<Reference>() ? 1 : 0; });
    EXPECT_EQ(refs, length);
  }
  Expr negated = Expr::number(1);
  for (int i = 0; i < 100000; ++i) negated = Expr::unary(UnaryOp::Neg, std::move(negated));
  EXPECT_EQ(negated.to_text().size(), 100001u);
}

}  // namespace
}  // namespace tabulon::formula
