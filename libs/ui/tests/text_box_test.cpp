/*
 * Follows a text-box edit from begin to commit or cancel by calling App directly, without drawing
 * a frame. Beginning copies the shape's text into editing.text_box_edit, and the tests change it
 * there in place of typing. A commit either stores the draft and closes the edit, or returns a
 * reason and leaves both as they were; a cancel drops the draft. The sheet on which the edit began
 * must be active for a commit, and until then App also refuses cell edits, dialogs and moves to
 * another sheet.
 */
#include <gtest/gtest.h>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Leaves the anchor at its default, which will do because nothing here is drawn or clicked.
model::Shape shape(std::uint32_t id, model::ShapeKind kind, std::string text) {
  model::Shape s;
  s.id = id;
  s.kind = kind;
  s.text = std::move(text);
  return s;
}

// Sheet1: text box 3 and rectangle 4; Sheet2 (protected): text box 5.
engine::Engine engine_with_shapes() {
  model::Workbook book;
  // A new workbook already has one sheet, so this one gets index 1.
  book.sheets.emplace_back(model::Sheet("Sheet2"));
  auto& first = model::sheet_make_mut(book.sheets[0]);
  first.shapes = {shape(3, model::ShapeKind::TextBox, "Hello"),
                  shape(4, model::ShapeKind::Rectangle, "")};
  auto& second = model::sheet_make_mut(book.sheets[1]);
  second.shapes = {shape(5, model::ShapeKind::TextBox, "Locked")};
  // A default protection is enough to make the sheet refuse an edit of its text box.
  second.protection = model::SheetProtection{};
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(book), std::nullopt, "Shapes"));
  return engine;
}

class TextBoxTest : public ::testing::Test {
 protected:
  TextBoxTest() : app_(engine_with_shapes(), HostCallbacks{}) {}
  engine::Document& active() { return **app_.engine.active_document(); }
  // Switches sheets on the document itself. The sheet.activate command would be refused while an
  // edit waits for its sheet, and the tests need to bring about that very state.
  void activate(std::size_t sheet) { active().set_active_sheet(sheet); }

  App app_;
};

TEST_F(TextBoxTest, BeginsOnlyOnATextBoxOfAnUnprotectedActiveSheet) {
  EXPECT_FALSE(app_.begin_text_box_edit(4));  // a rectangle
  EXPECT_FALSE(app_.begin_text_box_edit(5));  // on another sheet
  // A wrong kind of shape or a shape on another sheet is turned down silently; the protected sheet
  // below is the case that tells the user why.
  EXPECT_FALSE(app_.widgets.message_box.has_value());

  activate(1);
  EXPECT_FALSE(app_.begin_text_box_edit(5));
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->title, "Text Box");
  EXPECT_EQ(app_.widgets.message_box->text,
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_FALSE(app_.editing.text_box_edit.has_value());

  activate(0);
  ASSERT_TRUE(app_.begin_text_box_edit(3));
  ASSERT_TRUE(app_.editing.text_box_edit.has_value());
  EXPECT_EQ(app_.editing.text_box_edit->text, "Hello");
  // Beginning the edit also selects the shape. selected_chart holds its id although it is a text
  // box, not a chart.
  EXPECT_EQ(app_.grid_panel.selected_chart, 3u);
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);
  EXPECT_TRUE(app_.is_text_box_shape(3));
}

TEST_F(TextBoxTest, UnchangedTextRunsNoCommand) {
  ASSERT_TRUE(app_.begin_text_box_edit(3));
  // Queued beforehand to show that a commit with nothing to store still carries out waiting
  // requests.
  app_.engine.ui_requests.emplace_back(engine::MessageRequest{"pending"});
  const std::size_t logged = app_.engine.action_log.size();
  // nullopt means the commit went through. The draft equals the stored text, so the edit closes
  // without an entry in the action log.
  EXPECT_EQ(app_.commit_text_box(), std::nullopt);
  EXPECT_EQ(app_.engine.action_log.size(), logged);
  EXPECT_FALSE(app_.editing.text_box_edit.has_value());
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Ready);
  EXPECT_TRUE(app_.widgets.message_box.has_value());  // pending requests were carried out
}

TEST_F(TextBoxTest, AnEditWhoseSheetIsNoLongerActiveStaysOpen) {
  ASSERT_TRUE(app_.begin_text_box_edit(3));
  // The draft has to differ from the stored "Hello", so that there is something to lose when the
  // sheet changes.
  app_.editing.text_box_edit->text = "Hello there";
  activate(1);
  EXPECT_EQ(app_.commit_text_box(), "The text box's worksheet is no longer active.");
  ASSERT_TRUE(app_.editing.text_box_edit.has_value());
  EXPECT_EQ(app_.editing.text_box_edit->text, "Hello there");

  // Typing into a cell is refused with the same reason, and opens no editor.
  EXPECT_FALSE(app_.begin_cell_edit(std::nullopt));
  EXPECT_FALSE(app_.editing.cell_edit.has_value());
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->title, "Text Box");
  EXPECT_EQ(app_.widgets.message_box->text, "The text box's worksheet is no longer active.");

  // So are dialogs, and commands that move between sheets.
  app_.widgets.message_box.reset();
  app_.open_dialog("goTo", JsonValue::object());
  EXPECT_FALSE(app_.dialog.has_value());
  EXPECT_EQ(app_.widgets.message_box->text, "The text box's worksheet is no longer active.");
  // Even the way back to the edit's own sheet, index 0, is refused as a command, so the second
  // sheet stays active.
  auto moved = app_.run_command("sheet.activate", JsonValue{{"sheet", 0}});
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error(), "The text box's worksheet is no longer active.");
  EXPECT_EQ(active().workbook->active_sheet, 1u);
  EXPECT_TRUE(
      app_.run_command("ui.ribbonTab", JsonValue{{"tab", "Data"}}).has_value());  // not in the list
}

TEST_F(TextBoxTest, AFailedStoreKeepsTheEdit) {
  ASSERT_TRUE(app_.begin_text_box_edit(3));
  // One character more than the 32,767 that the engine accepts.
  const std::string too_long(32'768, 'x');
  app_.editing.text_box_edit->text = too_long;
  const auto failed = app_.commit_text_box();
  // The engine refuses the text, and the edit stays open with it.
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->find("longer than 32,767 characters"), std::string::npos) << *failed;
  ASSERT_TRUE(app_.editing.text_box_edit.has_value());
  EXPECT_EQ(app_.editing.text_box_edit->text, too_long);
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Edit);

  app_.cancel_text_box_edit();
  EXPECT_FALSE(app_.editing.text_box_edit.has_value());
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Ready);
  // The old text is still there after the refused commit and the cancel, so neither of them wrote
  // any part of the draft.
  EXPECT_EQ(active().workbook->sheets[0]->shapes[0].text, "Hello");
}

}  // namespace
}  // namespace tabulon::ui
