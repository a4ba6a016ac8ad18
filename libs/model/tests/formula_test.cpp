/*
 * Checks how a Formula pairs its body text with a parse tree. Parsing strips one leading "=" and
 * stores normalised text plus a cached tree, or the text as typed and no tree when parsing fails.
 * The tree can also be built on demand from text alone, and a cell puts the "=" back when it
 * offers the formula for editing.
 */
#include "tabulon/model/formula.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/cell.hpp"

namespace tabulon::model {
namespace {

using core::Value;
using formula::Expr;

TEST(Formula, ParseStoresTheNormalFormAndTree) {
  const Formula f = Formula::parse("=sum(a1:b2)");
  EXPECT_EQ(f.text, "SUM(A1:B2)");
  ASSERT_NE(f.cached, nullptr);
  EXPECT_FALSE(f.array.has_value());
  EXPECT_EQ(Cell::from_formula(f).edit_text(), "=SUM(A1:B2)");
  EXPECT_EQ(Formula::parse("sum(a1:b2)"), f);  // without "=" the same record
}

TEST(Formula, UnparsableTextIsKeptAsTyped) {
  // The missing parenthesis leaves no tree, so cached, parsed and expr all come back empty, yet
  // the user still gets the typed text back for editing.
  const Formula f = Formula::parse("=SUM(A1");
  EXPECT_EQ(f.text, "SUM(A1");
  EXPECT_EQ(f.cached, nullptr);
  EXPECT_EQ(f.parsed(), nullptr);
  EXPECT_FALSE(f.expr().has_value());
  EXPECT_EQ(Cell::from_formula(f).edit_text(), "=SUM(A1");
}

TEST(Formula, ParsedAndExprWithoutACache) {
  const Formula read{"A1+1", std::nullopt, nullptr};  // as read from a record form
  // With no cache, parsed builds a tree from the text and returns it without storing it in the
  // const record.
  const SharedExpr tree = read.parsed();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->to_text(), "A1+1");
  EXPECT_EQ(read.cached, nullptr);  // nothing stored
  const Formula cached = Formula::parse("A1+1");
  EXPECT_EQ(cached.parsed().get(), cached.cached.get());  // the cache itself, shared
  // Unlike parsed, expr hands out a tree by value, so it is compared by content and not by
  // pointer.
  auto copy = cached.expr();
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*copy, *cached.cached);
}

// Exactly one "=" belongs to the formula: "==1" keeps "=1", which never parses, however
// often its tree is asked for; a stored body is never stripped again.
TEST(Formula, OnlyOneLeadingEqualsIsRemoved) {
  const Formula twice = Formula::parse("==1");
  EXPECT_EQ(twice.text, "=1");
  EXPECT_EQ(twice.parsed(), nullptr);
  EXPECT_EQ(Cell::from_formula(twice).edit_text(), "==1");
  // If the body were stripped again, "1" would parse and the tree would not be null.
  EXPECT_EQ(Formula::from_body("=1").parsed(), nullptr);
  EXPECT_EQ((Formula{"=1", std::nullopt, nullptr}).parsed(), nullptr);

  // from_body leaves the text in lower case; only the tree prints the normal form.
  const Formula body = Formula::from_body("a1+1");
  EXPECT_EQ(body.text, "a1+1");  // kept as stored
  ASSERT_NE(body.cached, nullptr);
  EXPECT_EQ(body.parsed()->to_text(), "A1+1");
}

TEST(Formula, FromExprPrintsTheTree) {
  // The printed text carries no "=", matching the body form that parse stores.
  const Formula f = Formula::from_expr(
      Expr::binary(formula::BinaryOp::Mul, Expr::number(2), Expr::call("PI", {})));
  EXPECT_EQ(f.text, "2*PI()");
  ASSERT_NE(f.cached, nullptr);
}

TEST(Formula, EditTextOfFormulaCellsIgnoresTheValue) {
  Cell cell = Cell::from_formula(Formula::parse("=1/0"));
  EXPECT_EQ(cell.edit_text(), "=1/0");
  // Even with an error as its result, the cell must offer the formula for editing, not the error.
  cell.value = Value::error(core::CellError::Div0);
  EXPECT_EQ(cell.edit_text(), "=1/0");
}

TEST(Formula, CloneSharesTextPayloadsOnly) {
  const Formula f = Formula::parse("=CONCAT(\"abc\",1)");
  ASSERT_NE(f.cached, nullptr);
  Expr copy = f.cached->clone();
  const auto* source_call = f.cached->get_if<Expr::Call>();
  auto* copy_call = copy.get_if<Expr::Call>();
  ASSERT_TRUE(source_call != nullptr && copy_call != nullptr);
  ASSERT_EQ(copy_call->args.size(), 2u);
  const auto* source_text = source_call->args.front().get_if<Expr::Text>();
  const auto* copy_text = copy_call->args.front().get_if<Expr::Text>();
  ASSERT_TRUE(source_text != nullptr && copy_text != nullptr);
  // Equal data pointers show that the clone refers to the same character buffer instead of
  // duplicating the string.
  EXPECT_EQ(copy_text->text().data(), source_text->text().data());
  // Argument nodes are separate, so replacing the clone's last argument must leave the source
  // printing 1.
  copy_call->args.back() = Expr::number(2);
  EXPECT_EQ(f.cached->to_text(), "CONCAT(\"abc\",1)");
  EXPECT_EQ(copy.to_text(), "CONCAT(\"abc\",2)");
}

}  // namespace
}  // namespace tabulon::model
