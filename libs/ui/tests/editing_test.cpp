/*
 * Drives the UI application object on a headless setup and checks how cell editing, the name box
 * and the open-file notice behave. Each test starts from a fresh fixture around a one-document
 * engine, sets the selection through an engine command, opens the editor with or without typed
 * text, then commits or cancels. Results are read back from the engine for cell values and the
 * active cell, and from the editing and widget state for mode, messages and notices.
 */
#include <gtest/gtest.h>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// A workbook whose sheet "My Sheet" merges B2:C4, which the name "Budget" names.
engine::Engine engine_with_merge() {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  sheet.name = "My Sheet";
  sheet.merges.push_back(*core::RangeRef::parse_a1("B2:C4"));
  // The reference spells the sheet in lower case while the sheet itself is "My Sheet", so finding
  // this name depends on a case-insensitive match. "Elsewhere" covers the same cells but under a
  // sheet name that doesn't match.
  book.names.push_back(model::DefinedName{"Budget", std::nullopt, "'my sheet'!$B$2:$C$4"});
  book.names.push_back(model::DefinedName{"Elsewhere", std::nullopt, "Other!$B$2:$C$4"});
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(book), std::nullopt, "Book1"));
  return engine;
}

class EditingTest : public ::testing::Test {
 protected:
  EditingTest() : app_(engine_with_merge(), HostCallbacks{}) {}
  // A failed ASSERT leaves only this helper, not the test that called it, so the test would run on
  // with the old selection.
  void select(std::string_view range, std::string_view active) {
    ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", range}, {"active", active}}));
  }
  std::string active_cell() { return (**app_.engine.active_document()).selection.active.to_a1(); }
  // A failed command yields the string "error" and a reply without a value yields null, so
  // comparing with JsonValue() tells a blank cell from a failed read.
  JsonValue value_at(std::string_view cell) {
    auto got = app_.engine.run("cell.get", JsonValue{{"cell", cell}});
    return got ? got->value("value", JsonValue()) : JsonValue("error");
  }

  App app_;
};

TEST_F(EditingTest, MergedRangeEditsItsTopLeftCell) {
  // C3 lies inside the merge B2:C4 but is not its top-left cell, so the edit has to be redirected
  // to B2.
  select("C3", "C3");
  ASSERT_TRUE(app_.begin_cell_edit(std::string("9")));
  EXPECT_EQ(app_.editing.cell_edit->cell.to_a1(), "B2");
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Enter);
  // The arguments are the row and column steps taken after the commit; 0, 0 stores the entry and
  // stays put.
  EXPECT_TRUE(app_.commit_editor(0, 0));
  EXPECT_EQ(value_at("B2"), JsonValue(9));
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Ready);
  // Without typed text the editor opens on the cell's own content, in Edit mode.
  ASSERT_TRUE(app_.begin_cell_edit(std::nullopt));
  EXPECT_EQ(app_.editing.cell_edit->text, "9");
  EXPECT_EQ(app_.editing.cell_edit->caret, 1u);
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);
  app_.cancel_cell_edit();
  EXPECT_FALSE(app_.editing.cell_edit);
}

TEST_F(EditingTest, AStopRuleKeepsARejectedEntryInTheEditor) {
  ASSERT_TRUE(app_.engine.run("data.validation",
                              JsonValue{{"range", "E1"}, {"type", "whole"}, {"formula1", "1"}, {"formula2", "9"},
                                        {"errorTitle", "Digits"}}));
  select("E1", "E1");
  ASSERT_TRUE(app_.begin_cell_edit(std::string("12")));
  // 12 is outside the rule's 1 to 9, so the commit returns false and the editor stays open for
  // another try.
  EXPECT_FALSE(app_.commit_editor(1, 0));
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Digits");
  EXPECT_EQ(app_.widgets.message_box->text, "This value doesn't match the data validation restrictions defined for this cell.");
  EXPECT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(value_at("E1"), JsonValue());
  // Changes the text of the edit that is still open, so the second commit retries that edit and
  // does not start a new one.
  app_.editing.cell_edit->text = "7";
  EXPECT_TRUE(app_.commit_editor(0, 0));
  EXPECT_EQ(value_at("E1"), JsonValue(7));
}

TEST_F(EditingTest, NameBoxShowsTheNameOfExactlyTheSelectedRange) {
  select("B2:C4", "B2");
  EXPECT_EQ(app_.name_box_text(), "Budget");  // sheet name matched ignoring ASCII case
  // One row longer than the named range, so no name fits and the box falls back to the active
  // cell.
  select("B2:C5", "B2");
  EXPECT_EQ(app_.name_box_text(), "B2");
  // During a drag the box shows the size: rows 2 to 5 and columns B to C give 4R x 2C.
  app_.grid_panel.selection_dragging = true;
  EXPECT_EQ(app_.name_box_text(), "4R x 2C");
  // The drag flag is still set here, yet a single cell shows its address and not a size.
  select("D7", "D7");
  EXPECT_EQ(app_.name_box_text(), "D7");
}

TEST_F(EditingTest, MovesAfterCommit) {
  struct Case {
    std::string range;
    std::int64_t dr, dc;
    std::string expected;
  };
  const Case cases[] = {
      {"E5", 1, 0, "E6"},           {"E5", 0, -1, "D5"},          {"E5", 0, 0, "E5"},
      {"E5:F6", 1, 0, "E6"},        // down within the selection
      {"E5:F6", 0, 1, "F5"},        // across within the selection
  };
  for (const Case& c : cases) {
    select(c.range, "E5");
    ASSERT_TRUE(app_.begin_cell_edit(std::string("x")));
    EXPECT_TRUE(app_.commit_editor(c.dr, c.dc));
    EXPECT_EQ(active_cell(), c.expected) << c.range << " " << c.dr << "," << c.dc;
  }
  // The last case left F5 active, so a step down would show as F6. With no edit open the commit
  // still counts as success.
  EXPECT_TRUE(app_.commit_editor(1, 0));  // nothing open: nothing moves
  EXPECT_EQ(active_cell(), "F5");
}

TEST_F(EditingTest, RefusedCommitKeepsTheEditor) {
  select("A1", "A1");
  ASSERT_TRUE(app_.begin_cell_edit(std::string("=SUM(")));
  // The unclosed formula is refused: the text is kept, the mode ends as Edit and the step down is
  // not taken.
  EXPECT_FALSE(app_.commit_editor(1, 0));
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "=SUM(");
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
  EXPECT_EQ(active_cell(), "A1");
}

// A locked cell refuses whatever is typed: the edit ends with the message, and nothing of it
// lands once the sheet is unprotected. The fill of a selection is refused the same way.
TEST_F(EditingTest, ARefusalOnAProtectedSheetEndsTheEdit) {
  // The value has to be written before the sheet is protected, because E3 is locked afterwards.
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "E3"}, {"input", "20"}}));
  ASSERT_TRUE(app_.engine.run("review.protectSheet", JsonValue::object()));
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "fill" : "enter");
    select(fill ? "E3:E4" : "E3", "E3");
    ASSERT_TRUE(app_.begin_cell_edit(std::string("99")));
    EXPECT_FALSE(app_.commit_editor(1, 0, false, fill));
    ASSERT_TRUE(app_.widgets.message_box);
    EXPECT_EQ(app_.widgets.message_box->text, engine::kProtectedSheetMessage);
    EXPECT_FALSE(app_.editing.cell_edit);
    EXPECT_EQ(app_.editing.entry_mode, EntryMode::Ready);
    EXPECT_EQ(active_cell(), "E3");
    // Cleared so that the second pass can't succeed on the message left by the first.
    app_.widgets.message_box.reset();
  }
  ASSERT_TRUE(app_.engine.run("review.unprotectSheet", JsonValue::object()));
  // No edit is open any more, so this commit has nothing to write; 20 in E3 shows that the refused
  // 99 was not held back for later.
  EXPECT_TRUE(app_.commit_editor(1, 0));
  EXPECT_EQ(value_at("E3"), JsonValue(20));
}

TEST_F(EditingTest, OpenWarningsAndFontNames) {
  // A warning that speaks of macros is only a warning; a kept macro part brings the macro
  // notice, which still holds the import's own warnings.
  app_.show_open_warnings(JsonValue{{"warnings", {"Formatting, images, macros and other features are not imported", 5}}});
  // The list mixes a number in with the text, and the notice must still appear.
  ASSERT_TRUE(app_.widgets.notice);
  EXPECT_EQ(app_.widgets.notice->kind, 0);
  EXPECT_FALSE(app_.widgets.notice->action);
  app_.show_open_warnings(JsonValue{{"warnings", {"first"}}}, true);
  ASSERT_TRUE(app_.widgets.notice);
  EXPECT_EQ(app_.widgets.notice->kind, 1);
  EXPECT_TRUE(app_.widgets.notice->text.starts_with("This workbook contains VBA macros."));
  EXPECT_EQ(app_.widgets.notice->items, std::vector<std::string>{"first"});
  // There is no warnings list at all here, so the macro flag alone must raise the notice.
  app_.show_open_warnings(JsonValue::object(), true);
  EXPECT_TRUE(app_.widgets.notice && app_.widgets.notice->kind == 1);
  app_.show_open_warnings(JsonValue{{"warnings", {"first", "second"}}});
  EXPECT_EQ(app_.widgets.notice->text, "2 items in this file were handled differently. First: first");
  EXPECT_EQ(app_.widgets.notice->kind, 0);
  EXPECT_EQ(app_.widgets.notice->items, (std::vector<std::string>{"first", "second"}));
  // A single warning is shown as it is, without the count used for two.
  app_.show_open_warnings(JsonValue{{"warnings", {"only"}}});
  EXPECT_EQ(app_.widgets.notice->text, "only");
  // An empty list also removes the notice left by the call before.
  app_.show_open_warnings(JsonValue{{"warnings", JsonValue::array()}});
  EXPECT_FALSE(app_.widgets.notice);
  const std::vector<std::string> fonts = app_.workbook_font_names();
  // Must stop the test on a short list, since size() - 2 is unsigned and would wrap below two
  // entries.
  ASSERT_GE(fonts.size(), 3u);
  EXPECT_EQ(fonts[fonts.size() - 2], "Calibri");  // the two theme fonts close the list
}

}  // namespace
}  // namespace tabulon::ui
