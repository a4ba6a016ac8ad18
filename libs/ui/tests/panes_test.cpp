// The task pane driven headless as a user drives it: which pane shows, the Comments rule, the
// close button, the Selection pane's rows and the comment cards' actions.
#include <gtest/gtest.h>

#include "blank_book.hpp"
#include "panes/task_panes.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using SentList = std::vector<std::pair<std::string, JsonValue>>;

class TaskPaneTest : public ::testing::Test {
 protected:
  TaskPaneTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    // Set in the constructor's body, when sent_, declared after app_, already exists.
    app_.command_observer = [this](std::string_view id, const JsonValue& p) { sent_.emplace_back(std::string(id), p); };
    frames(2);
  }

  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // A failed ASSERT leaves only this helper: the test is marked as failed but its next line still
  // runs.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  // The pane's control first: the ribbon has a Delete button too.
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    // The first match inside the pane wins, and the first match elsewhere is the fallback. Without
    // a pane, that is simply the first match in the window.
    const ControlDescription* found = nullptr;
    const ControlDescription* pane = nullptr;
    for (const ControlDescription& c : app_.widgets.controls) {
      // This relies on the pane being described before its contents: a match listed earlier can
      // only become the fallback. Looking up the pane itself works too, as it lies within its own
      // corner.
      if (c.role == "pane" && c.label == "task_pane") pane = &c;
      if (c.role != role || c.label != label) continue;
      // Only the left and top edges are compared, so anything to the right of and below the pane's
      // corner counts as inside.
      const bool inside = pane && c.rect.x >= pane->rect.x && c.rect.y >= pane->rect.y;
      if (inside) return &c;
      if (!found) found = &c;
    }
    return found;
  }
  void press_at(const Rect& r) {
    // `r` may refer into the control list that frames fill, so it is read here only, before the
    // first frame runs.
    platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
    frames();
    platform_.inject(PointerButton{0, true});
    frames();
    platform_.inject(PointerButton{0, false});
    frames();
  }
  void click(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    press_at(c->rect);
    // One more frame after the release, so that a control() call right after the click sees what
    // the click changed.
    frames();
  }
  void key(Key k) {
    platform_.inject(KeyEvent{k, 0, true, {}, false, k});
    frames();
    platform_.inject(KeyEvent{k, 0, false, {}, false, k});
    frames();
  }
  // The text goes to whatever holds the keyboard, so a test clicks the text field first.
  void type(std::string text) {
    platform_.inject(TextEvent{std::move(text)});
    frames();
  }
  bool comments_flag() const { return app_.engine.review_display.comments_pane; }
  // Zero stands for a grid that has no content rectangle.
  float grid_width() const { return app_.grid_panel.content_rect ? app_.grid_panel.content_rect->width : 0.0f; }
  SentList sent_of(std::string_view id) const {
    SentList out;
    for (const auto& entry : sent_)
      if (entry.first == id) out.push_back(entry);
    return out;
  }
  // Rows and columns count from 0, so B3 is (2, 1). The pointer leads into the document's first
  // sheet; the tests look it up again after a command instead of keeping it.
  const model::Comment* comment_at(std::uint32_t row, std::uint32_t col) {
    const model::Sheet& sheet = *(*app_.engine.active_document())->workbook->sheets[0];
    const auto found = sheet.comments.find(core::CellRef{row, col});
    return found == sheet.comments.end() ? nullptr : &found->second;
  }

  HeadlessPlatform platform_;
  App app_;
  SentList sent_;
};

TEST_F(TaskPaneTest, NoPaneAndNoCommentsLeaveTheGridItsWidth) {
  EXPECT_FALSE(control("pane", "task_pane"));
  const float full = grid_width();
  app_.panes.task_pane = "watch";
  frames(2);
  ASSERT_TRUE(control("pane", "task_pane"));
  EXPECT_TRUE(control("heading", "Watch Window"));
  // The pane takes exactly 300 from the grid's width, and the check at the end expects all of it
  // back.
  EXPECT_EQ(grid_width(), full - 300.0f);
  app_.panes.task_pane.reset();
  frames(2);
  EXPECT_EQ(grid_width(), full);
}

TEST_F(TaskPaneTest, ThePanesShowTheirTitlesAndAnUnknownNameShowsNone) {
  struct Case {
    const char* kind;
    const char* title;
  };
  // The unknown name comes last on purpose of the check after the loop: it draws a pane with an
  // empty heading, and that pane is the one still open when Close is clicked.
  for (const Case c : {Case{"watch", "Watch Window"}, Case{"selection", "Selection"}, Case{"formatChart", "Format Chart Area"},
                       Case{"noSuchPane", ""}}) {
    SCOPED_TRACE(c.kind);
    app_.panes.task_pane = c.kind;
    frames(2);
    EXPECT_TRUE(control("pane", "task_pane"));
    EXPECT_TRUE(control("heading", c.title));
  }
  // The close button works for a name that is no pane too.
  click("button", "Close");
  EXPECT_FALSE(app_.panes.task_pane);
  EXPECT_FALSE(control("pane", "task_pane"));
}

TEST_F(TaskPaneTest, TheMostRecentRequestWinsBetweenCommentsAndTheOtherPanes) {
  app_.open_dialog("comments", JsonValue::object());
  // The comments are not kept under a name in task_pane; the engine's flag alone says that they
  // show.
  EXPECT_FALSE(app_.panes.task_pane);
  EXPECT_TRUE(comments_flag());
  frames();
  EXPECT_TRUE(control("heading", "Comments"));
  // Opening the Watch Window turns the comments off in that same frame.
  app_.open_dialog("watch", JsonValue::object());
  frames();
  EXPECT_FALSE(comments_flag());
  EXPECT_TRUE(control("heading", "Watch Window"));
  // The comments' command while another pane shows is undone by the next frame.
  run("review.showComments", JsonValue::object());
  // Checked before the frame runs: the command did set the flag, and it is the next frame that
  // clears it.
  EXPECT_TRUE(comments_flag());
  frames();
  EXPECT_FALSE(comments_flag());
  EXPECT_TRUE(control("heading", "Watch Window"));
  // The name "comments" itself is cleared and turns the flag on, shown at once.
  app_.panes.task_pane = "comments";
  frames();
  EXPECT_FALSE(app_.panes.task_pane);
  EXPECT_TRUE(comments_flag());
  EXPECT_TRUE(control("heading", "Comments"));
}

TEST_F(TaskPaneTest, ClosingTheCommentsTurnsTheFlagOffAndClosingAnotherPaneSendsNothing) {
  app_.open_dialog("comments", JsonValue::object());
  frames(2);
  // Drops whatever opening the pane sent, so that the count below covers the click alone.
  sent_.clear();
  click("button", "Close");
  EXPECT_FALSE(comments_flag());
  ASSERT_EQ(sent_of("review.showComments").size(), 1u);
  EXPECT_EQ(sent_of("review.showComments")[0].second, (JsonValue{{"on", false}}));
  EXPECT_FALSE(control("pane", "task_pane"));

  app_.open_dialog("selectionPane", JsonValue::object());
  frames(2);
  sent_.clear();
  click("button", "Close");
  // A pane other than the comments lives only in task_pane, which is the app's own state, so
  // closing it needs no command.
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(app_.panes.task_pane);
  EXPECT_FALSE(control("pane", "task_pane"));
}

TEST(SelectionPaneElements, TheTopmostComesFirstAndABadIdActsOnZero) {
  // Ids are read as 32-bit numbers: 4294967301 is 2^32 + 5 and becomes 5. The negative, the
  // fractional and the absent id become 0, and a kind that is no text becomes an empty one.
  const JsonValue listing = JsonValue::parse(R"([
      {"kind": "shape", "id": 4, "name": "Box"},
      {"kind": "image", "id": -3, "name": "Logo"},
      {"kind": "chart", "id": 2.5, "name": "Sales"},
      {"kind": 7, "name": "Odd"},
      {"kind": "chart", "id": 4294967301, "name": "Wide"}])");
  const std::vector<SelectionElement> rows = selection_pane_elements(listing);
  struct Want {
    const char* kind;
    std::uint32_t id;
    const char* name;
  };
  const Want want[] = {{"chart", 5, "Wide"}, {"", 0, "Odd"}, {"chart", 0, "Sales"}, {"image", 0, "Logo"}, {"shape", 4, "Box"}};
  // Has to stop the test on a mismatch, because the loop below indexes `want` by the size of
  // `rows`.
  ASSERT_EQ(rows.size(), std::size(want));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(rows[i].kind, want[i].kind);
    EXPECT_EQ(rows[i].id, want[i].id);
    EXPECT_EQ(rows[i].name, want[i].name);
  }
  // A listing that is an object instead of an array gives no rows.
  EXPECT_TRUE(selection_pane_elements(JsonValue{{"kind", "shape"}}).empty());
}

TEST_F(TaskPaneTest, TheSelectionPaneListsTheSheetsObjectsAndActsOnThem) {
  app_.open_dialog("selectionPane", JsonValue::object());
  frames(2);
  EXPECT_TRUE(control("text", "There are no shapes, pictures or charts on this sheet."));
  run("insert.shape", JsonValue{{"kind", "rectangle"}});
  run("insert.shape", JsonValue{{"kind", "oval"}});
  frames(2);
  const auto listed = app_.engine.run("arrange.selectionPane", JsonValue::object());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  // The listing runs from the bottom object to the top one, so the oval, inserted second, is entry
  // 1 here and row 0 in the pane.
  const std::string top = (*listed)[1]["name"].get<std::string>();
  const std::uint32_t top_id = (*listed)[1]["id"].get<std::uint32_t>();
  // The engine's last object is the first row.
  std::vector<std::string> rows;
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "list item") rows.push_back(c.label);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], top);
  click("list item", top);
  // Despite its name, selected_chart takes the id of a shape as well.
  EXPECT_EQ(app_.grid_panel.selected_chart, top_id);
  sent_.clear();
  click("button", "\u2715");  // the first row's
  ASSERT_EQ(sent_of("object.delete").size(), 1u);
  EXPECT_EQ(sent_of("object.delete")[0].second, (JsonValue{{"kind", "shape"}, {"id", top_id}}));
  EXPECT_EQ(app_.engine.run("arrange.selectionPane", JsonValue::object())->size(), 1u);
}

// The eye of a row hides its object and shows it again; a hidden object selected is selected
// no longer, and a click on its name does not select it.
TEST_F(TaskPaneTest, TheSelectionPanesEyeHidesAndShowsItsObject) {
  run("insert.shape", JsonValue{{"kind", "rectangle"}});
  const std::uint32_t id = (*app_.engine.active_document())->workbook->sheets[0]->shapes.at(0).id;
  app_.open_dialog("selectionPane", JsonValue::object());
  frames(2);
  const auto row = std::ranges::find(app_.widgets.controls, std::string("list item"), &ControlDescription::role);
  ASSERT_NE(row, app_.widgets.controls.end());
  // Copied because `row` points into the control list, and click() runs frames that may fill it
  // anew.
  const std::string name = row->label;
  click("list item", name);
  ASSERT_EQ(app_.grid_panel.selected_chart, id);
  // Follows the whole path from the document at each call, so it reads the sheet as it is after
  // the latest command and not one held from before.
  const auto hidden = [&] { return (*app_.engine.active_document())->workbook->sheets[0]->shapes.at(0).hidden; };
  // Stops the test if the check box is absent, since the next line dereferences the result.
  ASSERT_TRUE(control("check box", "Visible"));
  EXPECT_EQ(control("check box", "Visible")->checked, true);
  click("check box", "Visible");
  EXPECT_TRUE(hidden());
  EXPECT_FALSE(app_.grid_panel.selected_chart);
  EXPECT_EQ(control("check box", "Visible")->checked, false);
  click("list item", name);
  EXPECT_FALSE(app_.grid_panel.selected_chart);
  click("check box", "Visible");
  EXPECT_FALSE(hidden());
  EXPECT_EQ(control("check box", "Visible")->checked, true);
}

TEST_F(TaskPaneTest, TheWatchWindowAddsTheActiveCellAndRemovesARow) {
  run("cell.set", JsonValue{{"cell", "B2"}, {"value", "=1+2"}});
  // The button watches the active cell, so B2 has to be selected before the click.
  run("selection.set", JsonValue{{"cell", "B2"}});
  app_.open_dialog("watch", JsonValue::object());
  frames(2);
  click("button", "Add Watch (active cell)");
  const auto rows = app_.engine.run("formulas.watchWindow", JsonValue::object());
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  // The cell was selected as plain B2; the watch list names it together with its sheet.
  EXPECT_EQ((*rows)[0]["cell"], "Sheet1!B2");
  click("button", "\u2715");
  EXPECT_TRUE(app_.engine.run("formulas.watchWindow", JsonValue::object())->empty());
}

// Cards: Send and Enter send a reply that is not empty, unchanged; a click away does not.
TEST_F(TaskPaneTest, ACardSendsItsReplyOnSendOrEnterAndNeverEmpty) {
  run("review.newComment", JsonValue{{"cell", "B3"}, {"text", "Check this"}, {"author", "Ann"}});
  app_.open_dialog("comments", JsonValue::object());
  frames(2);
  ASSERT_TRUE(control("link", "B3"));
  sent_.clear();
  // Nothing has been typed yet, so this click tests the empty reply.
  click("button", "Send");
  EXPECT_TRUE(sent_of("review.replyComment").empty());

  click("text field", "replyB3");
  // Three spaces are not empty: they are sent, and without being trimmed.
  type("   ");
  click("button", "Send");
  ASSERT_EQ(sent_of("review.replyComment").size(), 1u);
  EXPECT_EQ(sent_of("review.replyComment")[0].second, (JsonValue{{"cell", "B3"}, {"text", "   "}}));
  // Sending removes the draft's entry altogether instead of leaving an empty text under its key.
  EXPECT_TRUE(app_.panes.unsent_replies.empty());

  sent_.clear();
  click("text field", "replyB3");
  type("later");
  click("link", "B3");  // the box loses the keyboard to a click: nothing is sent
  EXPECT_TRUE(sent_of("review.replyComment").empty());
  // The draft is kept under "reply" plus the cell's name, so it outlives the loss of the keyboard.
  EXPECT_EQ(app_.panes.unsent_replies["replyB3"], "later");

  click("text field", "replyB3");
  // Typing goes on at the end of the kept draft: "later" and " then" make "later then".
  type(" then");
  key(Key::Enter);
  ASSERT_EQ(sent_of("review.replyComment").size(), 1u);
  EXPECT_EQ(sent_of("review.replyComment")[0].second["text"], "later then");
  const model::Comment* comment = comment_at(2, 1);
  ASSERT_TRUE(comment);
  // The reply of three spaces is number 0 and "later then" is number 1; the second half of each
  // pair is its text.
  ASSERT_EQ(comment->replies.size(), 2u);
  EXPECT_EQ(comment->replies[1].second, "later then");
  // The typing and the Enter went to the box, not to the grid.
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ((*app_.engine.active_document())->selection.active, (core::CellRef{2, 1}));
}

TEST_F(TaskPaneTest, ResolveShowsReopenOnTheNextFrameAndDeleteRemovesTheThread) {
  // A2 is added before C1, so the order expected below cannot be the order of insertion.
  run("review.newComment", JsonValue{{"cell", "A2"}, {"text", "First"}});
  run("review.newComment", JsonValue{{"cell", "C1"}, {"text", "Second"}});
  app_.open_dialog("comments", JsonValue::object());
  frames(2);
  // In cell order, row first: C1 before A2.
  std::vector<std::string> links;
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "link") links.push_back(c.label);
  EXPECT_EQ(links, (std::vector<std::string>{"C1", "A2"}));
  sent_.clear();
  // Both cards have a Resolve button, and control() takes the first inside the pane, which belongs
  // to C1.
  click("button", "Resolve");
  ASSERT_EQ(sent_of("review.resolveComment").size(), 1u);
  EXPECT_EQ(sent_of("review.resolveComment")[0].second, (JsonValue{{"cell", "C1"}, {"resolved", true}}));
  EXPECT_TRUE(control("button", "Reopen"));
  EXPECT_TRUE(control("text", "Resolved"));
  click("button", "Reopen");
  // C1 is row 0, column 2.
  const model::Comment* reopened = comment_at(0, 2);
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->resolved);
  sent_.clear();
  click("button", "Delete");
  EXPECT_FALSE(comment_at(0, 2));
  click("link", "A2");
  EXPECT_EQ((*app_.engine.active_document())->selection.active, (core::CellRef{1, 0}));
  // With the C1 thread gone, A2's card is the first one, so the same click now removes the last
  // thread.
  click("button", "Delete");
  EXPECT_TRUE(control("text", "No comments on this sheet yet. Select a cell and choose New Comment."));
}

}  // namespace
}  // namespace tabulon::ui
