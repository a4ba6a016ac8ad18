// Traversal order, the queries built on the walk, and tree value semantics.
#include <gtest/gtest.h>

#include "tabulon/formula/parser.hpp"
#include "tree_dump.hpp"

namespace tabulon::formula {
namespace {

Expr parse_formula(std::string_view text) {
  auto tree = formula_parse(text, ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text;
  return tree ? std::move(*tree) : Expr::missing();
}

std::string kinds(const std::vector<ExprKind>& list) {
  static constexpr const char* kNames[] = {"Number", "Text", "Bool",  "Error", "Array",    "Ref",     "Name",
                                           "Struct", "Unary", "Binary", "Call", "CallExpr", "Missing", "Paren"};
  std::string out;
  for (auto k : list) out += std::string(out.empty() ? "" : " ") + kNames[static_cast<int>(k)];
  return out;
}

TEST(Walk, VisitsParentsBeforeChildrenLeftToRight) {
  const Expr tree = parse_formula("1+SUM(A1,{2,3})*-(B1)+LAMBDA(x,x)(4)");
  std::vector<ExprKind> seen;
  tree.walk([&](const Expr& e) { seen.push_back(e.kind()); });
  EXPECT_EQ(kinds(seen),
            "Binary Binary Number Binary Call Ref Array Number Number Unary Paren Ref "
            "CallExpr Call Name Name Number");
}

TEST(Rewrite, MapsChildrenBeforeParentsAndMayReplaceKinds) {
  std::vector<ExprKind> seen;
  Expr out = parse_formula("-(1+A1)").rewrite([&](Expr&& e) -> Expr {
    seen.push_back(e.kind());
    if (e.is<Reference>()) return Expr::name("X");
    return std::move(e);
  });
  EXPECT_EQ(kinds(seen), "Number Ref Binary Paren Unary");
  EXPECT_EQ(out.to_text(), "-(1+X)");
}

TEST(Queries, ReferencesFunctionNamesAndRelativeParts) {
  const Expr tree = parse_formula("SUM(A1,Sheet2!B1:C2)+Total+T[Col]+IF(1,LAMBDA(x,x)(D4))");
  std::vector<std::string> refs;
  for (const Reference* r : tree.references()) refs.push_back(r->write_text(":"));
  EXPECT_EQ(refs, (std::vector<std::string>{"A1", "Sheet2!B1:C2", "D4"}));
  const auto names = tree.function_names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"SUM", "IF", "LAMBDA"}));

  EXPECT_FALSE(parse_formula("$A$1+Name+Table1[Col]").has_relative_reference());
  EXPECT_TRUE(parse_formula("$A1").has_relative_reference());
  EXPECT_TRUE(parse_formula("$A$1:$B2").has_relative_reference());
  EXPECT_FALSE(parse_formula("$1:$3+$A:$C").has_relative_reference());
  EXPECT_TRUE(parse_formula("$1:3").has_relative_reference());
}

TEST(ExprValue, CloneSharesTextAndCopiesEverythingElse) {
  const Expr source = parse_formula("\"shared\"&A1");
  const auto& text = std::get<Expr::Text>(std::get<Expr::Binary>(source.node).left->node).value;
  EXPECT_EQ(text.share_count(), 1u);
  Expr copy = source.clone();
  EXPECT_EQ(text.share_count(), 2u);
  EXPECT_EQ(copy, source);
  *std::get<Expr::Binary>(copy.node).right = Expr::number(1);
  EXPECT_FALSE(copy == source);
  EXPECT_EQ(source.to_text(), "\"shared\"&A1");
}

TEST(ExprValue, EqualityIsStructural) {
  EXPECT_FALSE(parse_formula("(A1)") == parse_formula("A1"));
  EXPECT_EQ(parse_formula("SUM(1,2)"), parse_formula("sum( 1 , 2 )"));
  EXPECT_FALSE(parse_formula("SUM(1,2)") == parse_formula("SUM(1,2,)"));
  EXPECT_FALSE(parse_formula("A1:B2") == parse_formula("B2:A1"));
  EXPECT_FALSE(parse_formula("{1,2}") == parse_formula("{1;2}"));
}

TEST(ReferenceBounds, NormalisedPerArea) {
  struct Case {
    std::string_view text;
    RefBounds bounds;
  };
  const Case kCases[] = {
      {"B5:A1", {0, 0, 4, 1}},
      {"C7", {6, 2, 6, 2}},
      {"3:1", {0, 0, 2, 16383}},
      {"D:B", {0, 1, 1048575, 3}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::get<Reference>(parse_formula(c.text).node).bounds(), c.bounds);
  }
}

TEST(ReferenceFlags, DollarSignsPerPart) {
  const Expr tree = parse_formula("$A1");
  const auto& corner = std::get<CellArea>(std::get<Reference>(tree.node).area).start;
  EXPECT_TRUE(corner.col_abs);
  EXPECT_FALSE(corner.row_abs);
}

}  // namespace
}  // namespace tabulon::formula
