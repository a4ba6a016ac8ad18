// Copy, cut and paste through a fake system clipboard.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "blank_book.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The system clipboard as another program sees it.
struct FakeClipboard {
  // An empty html stands for a clipboard without HTML: get_clipboard_html then answers nullopt,
  // while get_clipboard_text answers even when text is empty.
  std::string text, html;
  // While set, set_clipboard answers this fault before it touches text or html, so a failed put
  // leaves the earlier content in place.
  std::optional<std::string> put_fault;
  std::vector<std::string> log;
};

// The callbacks capture the shared pointer by value, so the app and the test look at the same
// clipboard and it lives as long as either of them.
HostCallbacks host_over(const std::shared_ptr<FakeClipboard>& clip) {
  HostCallbacks host;
  host.set_clipboard = [clip](const std::string& html, const std::string& text) -> std::optional<std::string> {
    if (clip->put_fault) return clip->put_fault;
    clip->html = html;
    clip->text = text;
    return std::nullopt;
  };
  host.get_clipboard_text = [clip] { return std::optional<std::string>(clip->text); };
  host.get_clipboard_html = [clip]() -> std::optional<std::string> {
    return clip->html.empty() ? std::nullopt : std::optional<std::string>(clip->html);
  };
  host.log_warning = [clip](const std::string& message) { clip->log.push_back(message); };
  return host;
}

class ClipboardTest : public ::testing::Test {
 protected:
  ClipboardTest() : app_(engine_with_blank_book(), host_over(clip_)) { platform_.run_frame(app_); }

  // ASSERT_TRUE returns from this helper alone: a refused command marks the test failed, but the
  // test body runs on.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  void select(std::string_view range) { run("selection.set", {{"range", std::string(range)}}); }
  const model::Sheet& sheet() {
    const model::Workbook& book = *(*app_.engine.active_document())->workbook;
    return *book.sheets[book.active_sheet];
  }
  // Row and column count from 0, so (2, 2) is C3. Numbers are cut to whole ones, and a value that
  // is neither text nor number reads as "", the same as a blank cell.
  std::string text_at(std::uint32_t row, std::uint32_t col) {
    const core::Value v = sheet().value_at(row, col);
    return v.is_text() ? std::string(v.as_text()) : v.is_number() ? std::to_string(static_cast<int>(v.as_number())) : "";
  }
  // Another program takes the clipboard.
  void other_program_copies(std::string text) {
    // The html has to go too, or the app would still find its own block beside the foreign text.
    clip_->text = std::move(text);
    clip_->html.clear();
  }

  // Declared before app_ because members are built in this order and app_'s constructor arguments
  // read clip_.
  std::shared_ptr<FakeClipboard> clip_ = std::make_shared<FakeClipboard>();
  HeadlessPlatform platform_;
  App app_;
};

TEST_F(ClipboardTest, CutPastedOnceMovesThenNothingIsLeftToPaste) {
  run("cell.set", {{"cell", "A1"}, {"input", "moved"}});
  select("A1");
  app_.copy_to_clipboard("edit.cut");
  EXPECT_EQ(clip_->text, "moved\n");
  EXPECT_FALSE(clip_->html.empty());
  // The pending cut is remembered by the text that was put. While the clipboard still holds that
  // text, a paste moves the cells.
  EXPECT_EQ(app_.clipboard.cut_text, "moved\n");

  select("C3");
  app_.paste();
  EXPECT_EQ(text_at(2, 2), "moved");
  EXPECT_EQ(text_at(0, 0), "");
  EXPECT_FALSE(app_.widgets.message_box);

  select("E5");
  app_.paste();
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text, "Nothing to paste.");
  EXPECT_EQ(text_at(4, 4), "");
}

TEST_F(ClipboardTest, TextFromAnotherProgramIsPastedAsTextAndEndsThePendingCut) {
  run("cell.set", {{"cell", "A1"}, {"input", "mine"}});
  select("A1");
  app_.copy_to_clipboard("edit.cut");
  other_program_copies("x\r\ny\r\n");
  select("B2");
  app_.paste();
  EXPECT_EQ(text_at(1, 1), "x");
  EXPECT_EQ(text_at(2, 1), "y");
  EXPECT_EQ(text_at(0, 0), "mine");  // the cut was not carried out
  EXPECT_FALSE(app_.clipboard.cut_text);
  // The line ends come back as "\n", although the other program wrote "\r\n".
  EXPECT_EQ(app_.read_clipboard_text(), "x\ny\n");
}

TEST_F(ClipboardTest, OurOwnCopyPastesTheBlockWithItsFormulas) {
  run("cell.set", {{"cell", "A1"}, {"input", "2"}});
  run("cell.set", {{"cell", "A2"}, {"input", "=A1*2"}});
  select("A2");
  app_.copy_to_clipboard("edit.copy");
  EXPECT_FALSE(app_.clipboard.cut_text);
  select("B2");
  // A2 shows 4, so pasting the mere text would leave a plain value in B2. The formula found there
  // proves that the text was recognised and the engine's block pasted instead.
  app_.paste_text(clip_->text + "\r\n");  // trailing line ends do not make it another text
  const std::optional<model::Cell> pasted = sheet().cell(1, 1);
  ASSERT_TRUE(pasted);
  EXPECT_TRUE(pasted->formula);
}

TEST_F(ClipboardTest, AFailingHtmlPutLogsAndStillCopiesTheText) {
  clip_->put_fault = "no clipboard owner";
  run("cell.set", {{"cell", "A1"}, {"input", "plain"}});
  select("A1");
  app_.copy_to_clipboard("edit.copy");
  ASSERT_EQ(clip_->log.size(), 1u);
  EXPECT_EQ(clip_->log[0], "HTML clipboard unavailable; copying plain text: no clipboard owner");
  // The fake refused the put, so the text is looked for in ImGui's clipboard, where the fallback
  // leaves it.
  EXPECT_STREQ(ImGui::GetClipboardText(), "plain\n");
}

TEST_F(ClipboardTest, WithoutAClipboardReaderPasteUsesTheEnginesBlock) {
  // With empty callbacks there is no system clipboard to compare with, so the copied block has to
  // come from the engine itself. D4 is (3, 3) below.
  App bare(engine_with_blank_book(), HostCallbacks{});
  ASSERT_TRUE(bare.engine.run("cell.set", {{"cell", "A1"}, {"input", "9"}}));
  bare.copy_to_clipboard("edit.copy");
  ASSERT_TRUE(bare.engine.run("selection.set", {{"cell", "D4"}}));
  bare.paste();
  const model::Workbook& book = *(*bare.engine.active_document())->workbook;
  EXPECT_EQ(book.sheets[0]->value_at(3, 3).as_number(), 9.0);
}

}  // namespace
}  // namespace tabulon::ui
