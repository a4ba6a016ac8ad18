// Reference adjustment: each case parses a formula held on sheet "Sheet1", applies one
// edit of "Sheet1" and compares the printed result.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/row_template.hpp"

namespace tabulon::formula {
namespace {

RefEdit insert_rows(std::uint32_t at, std::uint32_t count) { return {RefEdit::InsertLines{at, count, false}}; }
RefEdit insert_cols(std::uint32_t at, std::uint32_t count) { return {RefEdit::InsertLines{at, count, true}}; }
RefEdit delete_rows(std::uint32_t at, std::uint32_t count) { return {RefEdit::DeleteLines{at, count, false}}; }
RefEdit delete_cols(std::uint32_t at, std::uint32_t count) { return {RefEdit::DeleteLines{at, count, true}}; }

Expr parse(std::string_view text) {
  auto tree = formula_parse(text, ParseOptions::English);
  EXPECT_TRUE(tree.has_value()) << text << ": " << tree.error().message;
  return tree ? std::move(*tree) : Expr::missing();
}

struct EditCase {
  std::string_view formula;
  RefEdit edit;
  std::string_view expected;
};

void check(const EditCase& c, std::string_view home = "Sheet1") {
  SCOPED_TRACE(std::string(c.formula) + " on " + std::string(home));
  EXPECT_EQ(parse(c.formula).adjust_for_edit(home, "Sheet1", c.edit).to_text(), c.expected);
}

TEST(AdjustForEdit, InsertLines) {
  const EditCase kCases[] = {
      {"A3", insert_rows(2, 1), "A4"},
      {"A1:A3", insert_rows(2, 1), "A1:A4"},
      {"A1:A2", insert_rows(2, 1), "A1:A2"},
      {"C:C", insert_rows(2, 1), "C:C"},
      {"3:5+$3:$5", insert_rows(2, 1), "4:6+$4:$6"},
      {"B5:A1", insert_rows(2, 1), "B1:A6"},  // the axis is normalised, columns stay as written
      {"$A$3", insert_rows(0, 5), "$A$8"},
      {"A1048575", insert_rows(1048569, 10), "#REF!"},
      {"A1:A1048575", insert_rows(1048569, 10), "A1:A1048576"},
      {"A1048575:A1048576", insert_rows(1048569, 10), "#REF!"},
      {"B1+A1:C1+B:B", insert_cols(1, 2), "D1+A1:E1+D:D"},
      {"XFD1", insert_cols(0, 1), "#REF!"},
      {"SUM(A3,Sheet1!A3,sheet1!A3:A4)", insert_rows(2, 1), "SUM(A4,Sheet1!A4,sheet1!A4:A5)"},
  };
  for (const auto& c : kCases) check(c);
}

// Lines inserted at several places at once land every reference where inserting at one
// place after another from the last one up lands it.
TEST(AdjustForEdit, InsertLineSetIsOnePlaceAfterAnother) {
  using Lines = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const Lines kSets[] = {
      {{2, 1}, {5, 1}, {9, 2}},
      {{0, 3}, {1, 1}, {1, 1}},
      {{4, 1}, {1048570, 3}},
      {{1, 2}, {3, 1}, {7, 1}},
  };
  const std::string_view kFormulas[] = {
      "A1",  "A2+A3+A6+$A$10",     "SUM(A1:A20)",    "A3:A5+A6:A9", "A2:A2+A10:A11",  "B3:$C$9",
      "2:4", "$6:$11+A:A",         "A1048573",       "A1048570:A1048576", "A1048575:A1048576",
      "B1+C1048572", "SUM(Sheet1!A5:A9,Other!A5)",
  };
  for (const Lines& lines : kSets) {
    const RefEdit set{RefEdit::InsertLineSet::of(lines, false)};
    Lines descending = lines;
    std::ranges::sort(descending, std::greater{});
    std::vector<RefEdit> one_by_one;
    for (const auto& [at, count] : descending) one_by_one.push_back(insert_rows(at, count));
    for (const std::string_view formula : kFormulas) {
      SCOPED_TRACE(std::string(formula) + " from line " + std::to_string(lines.front().first));
      EXPECT_EQ(parse(formula).adjust_for_edit("Sheet1", "Sheet1", set).to_text(),
                parse(formula).adjust_for_edits("Sheet1", "Sheet1", one_by_one).to_text());
    }
  }
  // Columns alike.
  const Lines cols = {{1, 1}, {3, 2}};
  EXPECT_EQ(parse("A1+B1:D1+E:E").adjust_for_edit("Sheet1", "Sheet1", {RefEdit::InsertLineSet::of(cols, true)}).to_text(),
            "A1+C1:G1+H:H");
}

TEST(AdjustForEdit, DeleteLines) {
  const EditCase kCases[] = {
      {"A3", delete_rows(2, 2), "#REF!"},
      {"A4", delete_rows(2, 2), "#REF!"},
      {"A5", delete_rows(2, 2), "A3"},
      {"A2", delete_rows(2, 2), "A2"},
      {"A1:A10", delete_rows(2, 2), "A1:A8"},
      {"A3:A10", delete_rows(2, 2), "A3:A8"},
      {"A1:A3", delete_rows(2, 2), "A1:A2"},
      {"A3:A4", delete_rows(2, 2), "#REF!"},
      {"A1:A1", delete_rows(0, 1), "#REF!"},
      {"A1:A2", delete_rows(0, 1), "A1:A1"},
      {"$C$1", delete_cols(1, 1), "$B$1"},
      {"B:B", delete_cols(1, 1), "#REF!"},
      {"A:C", delete_cols(1, 1), "A:B"},
      {"1:3", delete_cols(1, 1), "1:3"},
      {"A1", delete_rows(0, 4294967295u), "#REF!"},
  };
  for (const auto& c : kCases) check(c);
}

TEST(AdjustForEdit, MoveBlock) {
  const RefEdit to_d5{RefEdit::MoveBlock{0, 0, 1, 1, 4, 3}};  // A1:B2 to D5
  const EditCase kCases[] = {
      {"A1", to_d5, "D5"},
      {"$A$1:B2", to_d5, "$D$5:E6"},
      {"A1:C3", to_d5, "A1:C3"},  // partly outside the block
      {"D5", to_d5, "D5"},        // the destination itself
      {"A1048576", {RefEdit::MoveBlock{1048574, 0, 1048575, 0, 1048575, 0}}, "#REF!"},
      {"A1048575", {RefEdit::MoveBlock{1048574, 0, 1048575, 0, 1048575, 0}}, "A1048576"},
      {"1:2", {RefEdit::MoveBlock{0, 0, 1, 16383, 9, 0}}, "10:11"},
      {"1:2", to_d5, "1:2"},
  };
  for (const auto& c : kCases) check(c);
}

TEST(AdjustForEdit, InsertAndDeleteCells) {
  const RefEdit right{RefEdit::InsertCells{1, 1, 2, 1, true}};  // B2:B3, shift right
  const RefEdit up{RefEdit::DeleteCells{1, 1, 2, 1, false}};     // B2:B3, shift up
  const EditCase kCases[] = {
      {"C2", right, "D2"},      {"B2:C3", right, "C2:D3"}, {"C1:C2", right, "C1:C2"}, {"A2", right, "A2"},
      {"B5", up, "B3"},         {"B2", up, "#REF!"},       {"A5", up, "A5"},          {"B1:B10", up, "B1:B8"},
      {"B1:C10", up, "B1:C10"},
  };
  for (const auto& c : kCases) check(c);
}

TEST(AdjustForEdit, MoveBlockToAnotherSheet) {
  const RefEdit cut{RefEdit::MoveBlockToSheet{"Data", 2, 2, 2, 2, 0, 0}};  // C3 to Data!A1
  const EditCase kCases[] = {
      {"C3", cut, "Data!A1"},
      {"Sheet1!C3", cut, "Data!A1"},
      {"C4", cut, "C4"},
      {"C3:C4", cut, "C3:C4"},
  };
  for (const auto& c : kCases) check(c);
}

TEST(AdjustForEdit, OnlyReferencesToTheEditedSheetMove) {
  const EditCase kCases[] = {
      {"Sheet1:Sheet3!A3", insert_rows(0, 1), "Sheet1:Sheet3!A3"},
      {"Other!A3", insert_rows(0, 1), "Other!A3"},
      {"#REF!+Name+Sheet1!Name+Table1[Col]", insert_rows(0, 1), "#REF!+Name+Sheet1!Name+Table1[Col]"},
  };
  for (const auto& c : kCases) check(c);
  // A formula on another sheet: its own references stay, those naming Sheet1 move.
  check({"A3+Sheet1!A3", insert_rows(0, 1), "A3+Sheet1!A4"}, "Sheet2");
}

TEST(AdjustForEdit, ThreeDReferencesFollowWhenTheyCoverTheSheet) {
  const std::vector<std::string> order{"Jan", "Sheet1", "Mar", "Apr"};
  const struct {
    std::string_view before, after;
  } kCases[] = {
      {"SUM(Jan:Mar!B2)", "SUM(Jan:Mar!B3)"},        // Sheet1 lies between the ends
      {"SUM(Mar:Jan!B2:B4)", "SUM(Mar:Jan!B3:B5)"},  // ends written in either order
      {"SUM(sheet1:Apr!B2)", "SUM(sheet1:Apr!B3)"},  // an end in another letter case
      {"SUM(Mar:Apr!B2)", "SUM(Mar:Apr!B2)"},        // Sheet1 outside the span
      {"SUM(Jan:Gone!B2)", "SUM(Jan:Gone!B2)"},      // an end that names no sheet
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(parse(c.before).adjust_for_edit("Jan", "Sheet1", insert_rows(1, 1), order).to_text(), c.after);
  }
}

TEST(AdjustForEdit, ReferenceLevel) {
  const Reference range{SingleSheet{"Elsewhere"}, RangeArea{{2, 0}, {9, 0}}};
  auto moved = range.adjust_for_edit(delete_rows(2, 2));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->write_text(":"), "Elsewhere!A3:A8");  // the prefix is not consulted
  EXPECT_FALSE(Reference({NoSheet{}, CellArea{{2, 0}}}).adjust_for_edit(delete_rows(2, 2)).has_value());
}

TEST(SheetRewrites, RenameSheet) {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"old!A1", "New!A1"},
      {"Sheet1:OLD!A1", "Sheet1:New!A1"},
      {"Old:old!A1", "New:New!A1"},
      {"old!Total", "New!Total"},
      {"Older!A1+A1+Total", "Older!A1+A1+Total"},
  };
  for (const auto& [before, after] : kCases) {
    SCOPED_TRACE(before);
    EXPECT_EQ(parse(before).rename_sheet("Old", "New").to_text(), after);
  }
  EXPECT_EQ(parse("Old!A1").rename_sheet("Old", "New Sheet").to_text(), "'New Sheet'!A1");
}

TEST(SheetRewrites, RenameSheetQuotingAndSpans) {
  // {formula, old name, new name, formula after}: quotes come and go with the name, either
  // end of a 3-D span follows, and a reference into another workbook is left alone.
  const std::string_view kCases[][4] = {
      {"'My Data'!Total", "My Data", "Info", "Info!Total"},
      {"'My Data'!A1+'my data'!B2", "My Data", "Info", "Info!A1+Info!B2"},
      {"Data!Total*2", "Data", "My Data", "'My Data'!Total*2"},
      {"SUM('It''s'!Total)", "It's", "Its", "SUM(Its!Total)"},
      {"Info!Total", "Info", "It's", "'It''s'!Total"},
      {"SUM(Sheet1:Sheet3!A1)", "Sheet1", "First Sheet", "SUM('First Sheet:Sheet3'!A1)"},
      {"SUM(Sheet1:Sheet3!A1)", "Sheet3", "Last", "SUM(Sheet1:Last!A1)"},
      {"SUM('Sheet 1:Sheet 3'!A1:B2)", "Sheet 3", "End", "SUM('Sheet 1:End'!A1:B2)"},
      {"'[Book.xlsx]Data'!A1+'[Book.xlsx]Data'!Total", "Data", "Info",
       "'[Book.xlsx]Data'!A1+'[Book.xlsx]Data'!Total"},
      {"DataX!Total+Data", "Data", "Info", "DataX!Total+Data"},
      // A name read with the sheet "Q!1" is not one read with "Q".
      {"'Q!1'!Total+Q!Total", "Q", "R", "'Q!1'!Total+R!Total"},
      {"'Q!1'!Total+Q!Total", "Q!1", "P", "P!Total+Q!Total"},
  };
  for (const auto& [before, old_name, new_name, after] : kCases) {
    SCOPED_TRACE(before);
    EXPECT_EQ(parse(before).rename_sheet(old_name, new_name).to_text(), after);
  }
}

TEST(SheetRewrites, RenameDefinedName) {
  // Sheet-qualified names are renamed only where the sheet's own name does not hide the
  // renamed one; here 'It''s' has its own.
  const auto qualified = [](std::string_view sheet) { return sheet != "It's"; };
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"rate*2+RATE", "Price*2+Price"},
      {"Sheet1!Rate+'It''s'!Rate", "Sheet1!Price+'It''s'!Rate"},
      {"'Q1 Data'!rate", "'Q1 Data'!Price"},
      {"Rates+RATE(1,2,3)+\"Rate\"", "Rates+RATE(1,2,3)+\"Rate\""},  // other names, a function, a text
  };
  for (const auto& [before, after] : kCases) {
    SCOPED_TRACE(before);
    EXPECT_EQ(parse(before).rename_defined_name("Rate", "Price", true, qualified).to_text(), after);
  }
  EXPECT_EQ(parse("Rate+Sheet1!Rate").rename_defined_name("Rate", "Price", false, qualified).to_text(),
            "Rate+Sheet1!Price");
}

TEST(SheetRewrites, RemoveSheet) {
  const std::vector<std::string> sheets = {"Jan", "Feb", "Mar"};
  struct Case {
    std::string_view deleted;
    std::string_view before;
    std::string_view after;
  };
  const Case kCases[] = {
      {"Feb", "Feb!A1", "#REF!"},
      {"Feb", "Jan:Feb!A1", "Jan!A1"},  // the end moves inward and meets the other
      {"Feb", "Feb:Mar!A1", "Mar!A1"},
      {"Jan", "Jan:Mar!A1", "Feb:Mar!A1"},
      {"Jan", "Mar:Jan!A1", "Mar:Feb!A1"},
      {"Feb", "Feb:Feb!A1", "#REF!"},
      {"Jan", "Jan:Apr!A1", "Jan:Apr!A1"},  // an end that is not a sheet: left alone
      {"feb", "Jan!A1+A1", "Jan!A1+A1"},
      {"mar", "jan:MAR!B2", "Jan:Feb!B2"},
      {"Feb", "SUM(feb!Total)+Total+Mar!Total", "SUM(#REF!)+Total+Mar!Total"},  // a name read with it
      {"Feb", "'[Book.xlsx]Feb'!A1+'[Book.xlsx]Feb'!Total", "'[Book.xlsx]Feb'!A1+'[Book.xlsx]Feb'!Total"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(parse(c.before).remove_sheet(c.deleted, sheets).to_text(), c.after);
  }
}

TEST(RelativeMoves, OffsetAndShift) {
  struct Case {
    std::string_view before;
    std::int64_t rows;
    std::int64_t cols;
    std::string_view offset;
    std::string_view shifted;
  };
  const Case kCases[] = {
      {"A1", -1, 0, "#REF!", "A1048576"},
      {"$A$1", -1, -1, "$A$1", "$A$1"},
      {"A2:B3", -1, 0, "A1:B2", "A1:B2"},
      {"C:C", 0, -3, "#REF!", "XFD:XFD"},
      {"$1:2", 5, 0, "$1:7", "$1:7"},
      {"B2+Sheet2!C3", 1, 1, "C3+Sheet2!D4", "C3+Sheet2!D4"},
      {"A1", INT64_MAX, 0, "#REF!", "A1048576"},
      {"IF(C1>500,C1*E1,SUM(Rates!$A$1:B1,-A1))", 2, 1, "IF(D3>500,D3*F3,SUM(Rates!$A$1:C3,-B3))",
       "IF(D3>500,D3*F3,SUM(Rates!$A$1:C3,-B3))"},
      {"'It''s Q1'!$B2:C$3*Jan:Mar!A1+0.9", 1, 1, "'It''s Q1'!$B3:D$3*Jan:Mar!B2+0.9",
       "'It''s Q1'!$B3:D$3*Jan:Mar!B2+0.9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(parse(c.before).offset_references(c.rows, c.cols).to_text(), c.offset);
    std::string printed = "=";  // appended to, the tree left as it was
    const Expr original = parse(c.before);
    original.write_text_moved(printed, c.rows, c.cols);
    EXPECT_EQ(printed, "=" + std::string(c.offset));
    EXPECT_EQ(original.to_text(), c.before);
    EXPECT_EQ(parse(c.before).shift_relative_refs(c.rows, c.cols).to_text(), c.shifted);
    // The bounds moved in place agree with the moved tree's first reference.
    const Expr tree = parse(c.before);
    const auto moved = moved_bounds(tree.references().front()->area, c.rows, c.cols);
    const Expr offset = parse(c.before).offset_references(c.rows, c.cols);
    if (offset.references().empty()) {
      EXPECT_FALSE(moved.has_value());
    } else {
      ASSERT_TRUE(moved.has_value());
      EXPECT_EQ(*moved, offset.references().front()->bounds());
    }
  }
}

}  // namespace
}  // namespace tabulon::formula

namespace tabulon::formula {
namespace {

// The template says of a text what printing the moved tree and comparing would: for every
// formula and move, against the texts of the same tree moved elsewhere and of other trees.
TEST(RowTemplates, AgreeWithTheMovedText) {
  struct Case {
    const char* formula;
    bool cut;  // false: separators chosen from the operands' texts
  };
  const Case kCases[] = {{"VLOOKUP(B1,Rates!$A$1:$B$50,2,0)", true}, {"IF(C9>500,C9*E9,C9*E9*0.9)+D9", true},
                         {"SUM(A1:J1)", true}, {"$A1+A$1+$A$1+A1", true}, {"SUM(3:5)+COUNT($2:7)", true},
                         {"'It''s Q1'!B2&\"9\"", true}, {"-A9%+@B10+{1,2;3,4}", true}, {"LET(x,A1,x*2)", true},
                         {"Jan:Mar!A1+1", true}, {"1+2", true}, {"SUM(A1:B2 C3)", false},
                         {"A1:INDEX(B:B,1)", false}, {"SUM(A1.:A9)", false}};
  const std::int64_t kMoves[] = {0, 1, 2, 9, 10, 90, 1000, -1};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.formula);
    const Expr tree = parse(c.formula);
    const auto cut = row_template(tree);
    if (!c.cut) {
      EXPECT_FALSE(cut.has_value());
      continue;
    }
    ASSERT_TRUE(cut.has_value());
    for (std::int64_t move : kMoves) {
      std::string moved;
      tree.write_text_moved(moved, move, 0);
      const bool off_sheet = moved.find("#REF!") != std::string::npos;
      for (std::int64_t other : kMoves) {
        std::string printed;
        tree.write_text_moved(printed, other, 0);
        const auto said = cut->matches(printed, move);
        if (off_sheet) {
          EXPECT_FALSE(said.has_value()) << move;
        } else {
          ASSERT_TRUE(said.has_value()) << move;
          EXPECT_EQ(*said, printed == moved) << move << " " << printed;
        }
      }
      if (off_sheet) continue;
      EXPECT_FALSE(*cut->matches(moved + "1", move));
      EXPECT_FALSE(*cut->matches(moved.substr(0, moved.size() - 1), move));
      EXPECT_FALSE(*cut->matches("0" + moved, move));
    }
  }
  // Row numbers written with leading zeros are another text.
  EXPECT_FALSE(*row_template(parse("A1+B2"))->matches("A01+B2", 0));
  EXPECT_FALSE(row_template(parse("A1+B2"))->matches("A1048576+#REF!", 1048575).has_value());
}

}  // namespace
}  // namespace tabulon::formula
