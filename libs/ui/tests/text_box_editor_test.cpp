// The in-place text-box editor in headless frames: the field over the shape, what a press
// inside and outside it does, Escape, saving while editing and a right-to-left sheet.
#include <gtest/gtest.h>

#include <filesystem>

#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBox = 3;

// Makes a one-sheet workbook with a text box at C3 (row 2, column 2, counted from zero), 200 wide
// and 80 high. A path gives the document a file to save to; nullopt leaves it without one.
engine::Engine engine_with_text_box(bool right_to_left, std::optional<std::string> path) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  model::Shape box;
  box.id = kBox;
  box.kind = model::ShapeKind::TextBox;
  box.anchor = model::Anchor{{2, 2}, 0.0f, 0.0f, 200.0f, 80.0f};
  box.text = "Old";
  sheet.shapes = {box};
  sheet.right_to_left = right_to_left;
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(book), std::move(path), "Boxes"));
  return engine;
}

class TextBoxEditorTest : public ::testing::Test {
 protected:
  // Must come first in each test, since the other helpers use app_. The frames also fill
  // last_geometry, which g() and box() read without a check.
  void open(bool right_to_left = false, std::optional<std::string> path = std::nullopt) {
    app_ = std::make_unique<App>(engine_with_text_box(right_to_left, std::move(path)), HostCallbacks{});
    app_->ui.animations = false;
    frames(3);
  }
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) platform_.run_frame(*app_);
  }
  // Gives the press and the release a frame each, so that both are seen. A count of 2 repeats this
  // at the same spot with no pause, which the editor takes as a double click.
  void click(float x, float y, int count = 1) {
    for (int i = 0; i < count; ++i) {
      platform_.inject(PointerMoved{x, y});
      platform_.inject(PointerButton{0, true, {}});
      frames();
      platform_.inject(PointerButton{0, false, {}});
      frames();
    }
  }
  const model::Sheet& sheet() const {
    const model::Workbook& book = *(*app_->engine.active_document())->workbook;
    return *book.sheets[book.active_sheet];
  }
  const grid::GridGeometry& g() const { return *app_->grid->last_geometry; }
  // The box's place on the screen, worked out from its anchor and not taken from the editor, so
  // the field can be checked against it. On a right-to-left sheet the edges change places: the
  // mirrored right edge becomes the left one, which keeps left smaller than right.
  grid::RectF box() const {
    grid::RectF r = grid::anchor_screen_rect(g(), sheet(), sheet().shapes[0].anchor);
    if (g().right_to_left) r = grid::RectF{g().mirror_x(r.right), r.top, g().mirror_x(r.left), r.bottom};
    return r;
  }
  // Opens the edit by a double click on the box and types into it.
  void edit(std::string_view typed) {
    const grid::RectF r = box();
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 2);
    // A failed ASSERT leaves this helper but not the test that called it, so the test would go on
    // without an open edit.
    ASSERT_TRUE(app_->editing.text_box_edit);
    frames(2);
    // The text lands in front of what the box held: "New " typed into "Old" gives "New Old".
    platform_.inject(TextEvent{std::string(typed)});
    frames(2);
  }
  // The text in the document, as opposed to the draft in text_box_edit; the two differ until a
  // commit.
  std::string stored() const { return sheet().shapes[0].text; }

  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
};

TEST_F(TextBoxEditorTest, APressInsideKeepsEditingAndOneOnTheGridCommitsAndThenActs) {
  open();
  edit("New ");
  ASSERT_TRUE(app_->editing.text_box_edit->rect_valid);
  EXPECT_EQ(app_->editing.text_box_edit->text, "New Old");
  const grid::RectF r = box();
  click(r.left + 10, r.top + 10);
  EXPECT_TRUE(app_->editing.text_box_edit);
  EXPECT_EQ(stored(), "Old");

  // Cell B13 is well below the box, which starts at row 3. The one press has to do two things:
  // store the draft and then select the cell, without a second click.
  const grid::RectF cell = g().cell_rect(12, 1);
  click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  EXPECT_FALSE(app_->editing.text_box_edit);
  EXPECT_EQ(stored(), "New Old");
  EXPECT_EQ((*app_->engine.active_document())->selection.active, (core::CellRef{12, 1}));
  EXPECT_EQ(app_->editing.entry_mode, EntryMode::Ready);
}

TEST_F(TextBoxEditorTest, ABoxScrolledOutOfViewCommitsOnAnyPress) {
  open();
  edit("Far ");
  app_->scroll_by(0.0f, 5000.0f);
  frames(2);
  // With the shape scrolled away the field has no place on the screen, yet the edit is still open.
  // No press can then count as inside it, so the next one commits wherever it falls.
  EXPECT_FALSE(app_->editing.text_box_edit->rect_valid);
  const grid::RectF cells = g().cells;
  click(cells.left + 300, cells.top + 60);
  EXPECT_FALSE(app_->editing.text_box_edit);
  EXPECT_EQ(stored(), "Far Old");
}

TEST_F(TextBoxEditorTest, EscapeKeepsTheOldText) {
  open();
  edit("Gone ");
  platform_.inject(KeyEvent{.key = Key::Escape, .pressed = true});
  frames();
  platform_.inject(KeyEvent{.key = Key::Escape, .pressed = false});
  frames();
  EXPECT_FALSE(app_->editing.text_box_edit);
  EXPECT_EQ(stored(), "Old");
  EXPECT_EQ(app_->editing.entry_mode, EntryMode::Ready);
}

TEST_F(TextBoxEditorTest, SavingWhileEditingKeepsTheEditOpen) {
  const fs::path path = fs::temp_directory_path() / "tabulon_text_box_save.xlsx";
  // Clears away a file left by an earlier run, so that its existence later proves this save wrote
  // it.
  fs::remove(path);
  open(false, path.string());
  edit("Draft ");
  const Modifiers ctrl{.ctrl = true, .command = true};
  platform_.inject(KeyEvent{.key = Key::S, .pressed = true, .modifiers = ctrl, .position = Key::S});
  frames();
  platform_.inject(KeyEvent{.key = Key::S, .pressed = false, .modifiers = ctrl, .position = Key::S});
  frames();
  EXPECT_TRUE(fs::exists(path));
  ASSERT_TRUE(app_->editing.text_box_edit);
  EXPECT_EQ(app_->editing.text_box_edit->text, "Draft Old");
  // The save went through without committing: the document still holds the old text while the
  // draft stays in the editor.
  EXPECT_EQ(stored(), "Old");
  fs::remove(path);
}

TEST_F(TextBoxEditorTest, OnARightToLeftSheetTheFieldSitsOverTheMirroredShape) {
  open(true);
  // Opens the edit without adding text, since the place of the field is all that matters here.
  edit("");
  const std::array<float, 4>& at = app_->editing.text_box_edit->rect;
  const grid::RectF r = box();
  // The array runs left, top, right, bottom, and the field keeps 4 units inside the shape's edges.
  // Comparing with the mirrored box would catch a field left at the unmirrored place.
  EXPECT_FLOAT_EQ(at[0], r.left + 4);
  EXPECT_FLOAT_EQ(at[2], r.right - 4);
  EXPECT_FLOAT_EQ(at[1], r.top + 4);
  EXPECT_GT(at[0], g().area.left + g().area.width() / 2);  // the box stands right of the middle
}

}  // namespace
}  // namespace tabulon::ui
