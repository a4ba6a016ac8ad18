// Compact trees read exactly like the trees they were made from, and outlive nothing:
// clones taken from them stand alone, and the block goes with the last handle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tabulon/formula/compact_tree.hpp"
#include "tabulon/formula/parser.hpp"
#include "tree_dump.hpp"

namespace tabulon::formula {
namespace {

Expr parsed(std::string_view text) {
  auto tree = formula_parse(text, ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text;
  return tree ? std::move(*tree) : Expr::missing();
}

// Every node kind, lists of every length, nesting under each kind of child.
constexpr std::string_view kFormulas[] = {
    "=1",
    "=\"a long text literal that has its own payload\"",
    "=IF(A1>0,VLOOKUP(B1,Data!$A$1:$D$500,3,FALSE),SUM(C1:E1)*2)",
    "=-(A1+B1)%",
    "=F()+G(,)+H(1,,\"x\")",
    "={1,-2;\"a\",TRUE}+SUM({1;2})",
    "=LAMBDA(x,y,x*y)(A1,2)",
    "=LET(rate,'Q1 Report'!C3,amount,Sheet1:Sheet3!B2,amount*rate)",
    "=Table1[@Price]*Sales[[#Headers],[Q1]:[Q4]]",
    "=SUM(A:A,1:1,#REF!,AVeryLongDefinedNameThatDoesNotFitInline)",
    "=@A1:B2+A1#",
};

TEST(CompactTree, ReadsAsTheTreeItWasMadeFrom) {
  for (const std::string_view text : kFormulas) {
    SCOPED_TRACE(text);
    const Expr original = parsed(text);
    const std::shared_ptr<const Expr> compact = compact_tree(original.clone());
    EXPECT_EQ(*compact, original);
    EXPECT_EQ(testing::dump(*compact), testing::dump(original));
    EXPECT_EQ(compact->to_text(), original.to_text());
    EXPECT_EQ(compact->references().size(), original.references().size());
  }
}

TEST(CompactTree, MovedCopyIsTheCopyMoved) {
  struct Delta {
    std::int64_t rows, cols;
  };
  // Within the sheet, back to its first row and column, and off both edges (#REF!).
  constexpr Delta kDeltas[] = {{0, 0}, {3, 1}, {-1, 0}, {0, -1}, {1'048'575, 0}, {0, 16'383}};
  for (const std::string_view text : kFormulas) {
    const Expr original = parsed(text);
    for (const Delta d : kDeltas) {
      SCOPED_TRACE(std::string(text) + " moved " + std::to_string(d.rows) + "," + std::to_string(d.cols));
      const Expr expected = original.clone().offset_references(d.rows, d.cols);
      const std::shared_ptr<const Expr> moved = compact_moved(original, d.rows, d.cols);
      EXPECT_EQ(*moved, expected);
      EXPECT_EQ(moved->to_text(), expected.to_text());
    }
    EXPECT_EQ(original, parsed(text));  // the source is only read
  }
}

TEST(CompactTree, ClonesAndRewritesLeaveItUntouchedAndOutliveIt) {
  for (const std::string_view text : kFormulas) {
    SCOPED_TRACE(text);
    std::shared_ptr<const Expr> compact = compact_tree(parsed(text));
    const std::string before = compact->to_text();
    Expr moved = compact->clone().offset_references(3, 1);
    Expr renamed = compact->clone().rename_sheet("Data", "Prices");
    EXPECT_EQ(compact->to_text(), before);
    const std::string moved_text = moved.to_text();
    compact.reset();  // the block is gone; the copies hold ordinary nodes
    Expr taken = std::move(moved).rewrite([](Expr&& e) { return std::move(e); });
    EXPECT_EQ(taken.to_text(), moved_text);
    EXPECT_FALSE(renamed.to_text().empty());
  }
}

TEST(CompactTree, DeepChainsBuildCompareAndReleaseWithoutRecursion) {
  // Longer than any text parses to: trees from code (a sum of 200,000 cells) get this deep.
  constexpr std::uint32_t kTerms = 200'000;
  const auto cell = [](std::uint32_t row) { return Expr::ref(Reference{NoSheet{}, CellArea{{row, 0}}}); };
  Expr original = cell(0);
  for (std::uint32_t row = 1; row < kTerms; ++row) {
    original = Expr::binary(BinaryOp::Add, std::move(original), cell(row));
  }
  const std::shared_ptr<const Expr> compact = compact_tree(original.clone());
  EXPECT_EQ(*compact, original);
  EXPECT_EQ(compact->references().size(), kTerms);
  EXPECT_EQ(compact->to_text(), original.to_text());
}

TEST(CompactTree, WeakHandleKeepsOnlyTheBlock) {
  std::shared_ptr<const Expr> compact = compact_tree(parsed("=SUM(\"text\",Data!A1,LongFunctionNameHere(1))"));
  const std::weak_ptr<const Expr> weak = compact;
  std::shared_ptr<const Expr> second = compact;
  compact.reset();
  EXPECT_EQ(weak.lock()->to_text(), "SUM(\"text\",Data!A1,LONGFUNCTIONNAMEHERE(1))");
  second.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace tabulon::formula
