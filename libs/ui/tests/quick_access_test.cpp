// The title bar's quick-access row headless: its buttons, the title, and the Undo list and
// More commands drop-downs, found and clicked by their descriptions.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blank_book.hpp"
#include "paint/ui_palette.hpp"
#include "ribbon/quick_access.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Drives an App without host callbacks through real clicks. Controls are found by role and label
// in the descriptions of the last frame, and the commands they send are recorded with their
// parameters.
class QuickAccessTest : public ::testing::Test {
 protected:
  QuickAccessTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.emplace_back(std::string(id), params);
    };
    frames(2);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // The assertion leaves this helper but not the calling test, which goes on after a failed
  // command.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.run_command(id, std::move(params))) << id; }
  // Returns a pointer into the last frame's descriptions, or null. It must not be used once
  // another frame has run.
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  // Keeps the order in which the controls were described. An empty result serves the tests as the
  // sign that a drop-down is closed or has no entries.
  std::vector<std::string> labels(std::string_view role) const {
    std::vector<std::string> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role) out.push_back(c.label);
    return out;
  }
  void click(std::string_view role, std::string_view label, std::uint32_t count = 1) {
    const ControlDescription* c = control(role, label);
    ASSERT_NE(c, nullptr) << "no " << role << " " << label;
    click_at(*c, count);
  }
  // By value: the frames the click takes replace the descriptions it was found in.
  void click_at(const ControlDescription c, std::uint32_t count = 1) {
    app_.queue_click(c.rect.x + c.rect.width / 2.0f, c.rect.y + c.rect.height / 2.0f, 0, count, Modifiers{});
    frames(5);
    // At 16 ms a frame, the five frames above take 80 ms, well within ImGui's default double-click
    // time of 0.3 seconds. One frame of 400 ms takes the clock past it, after which the usual step
    // is restored.
    platform_.frame_step_ms = 400.0;  // the next click is no double click
    frames(1);
    platform_.frame_step_ms = 16.0;
  }

  HeadlessPlatform platform_;
  App app_;
  std::vector<std::pair<std::string, JsonValue>> sent_;
};

TEST_F(QuickAccessTest, TheTitleMarksUnsavedChanges) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quick_access_title.xlsx";
  run("file.saveAs", JsonValue{{"path", path.string()}});
  // The title is the file name without its directory.
  EXPECT_EQ(quick_access_title(app_), "quick_access_title.xlsx");
  // Any edit after saving will do; the title gains a space and a bullet.
  run("cell.set", JsonValue{{"cell", "A1"}, {"input", "1"}});
  EXPECT_EQ(quick_access_title(app_), "quick_access_title.xlsx \u2022");
  // Reached after a failed check too, since EXPECT goes on and the assertion in run leaves that
  // helper alone.
  std::filesystem::remove(path);
}

TEST_F(QuickAccessTest, TheSwitchClickedTwiceIsAsItWasAndHomeHasNoBadge) {
  ASSERT_NE(control("switch", "AutoSave"), nullptr);
  click("switch", "AutoSave");
  EXPECT_TRUE(app_.autosave.enabled);
  // Two quick clicks switch off and on again, so the switch ends as the single click before left
  // it.
  click("switch", "AutoSave", 2);
  EXPECT_TRUE(app_.autosave.enabled);
  click("switch", "AutoSave");
  EXPECT_FALSE(app_.autosave.enabled);
  // In key-tip mode the row shows no badge: Home's target "start" has no row.
  platform_.inject(KeyEvent{Key::LeftAlt, 0, true, {.alt = true}});
  // Alt pressed and let go with no other key between them turns the key tips on.
  platform_.inject(KeyEvent{Key::LeftAlt, 0, false, {}});
  frames(2);
  ASSERT_EQ(app_.keytips.typed, "");
  const ControlDescription* home = control("button", "Home");
  ASSERT_NE(home, nullptr);
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "key tip") {
      // A badge that belongs to the row would start at or above the lower edge of Home.
      EXPECT_GT(c.rect.y, home->rect.y + home->rect.height) << c.label;
    }
  click("button", "Home");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "start");
}

TEST_F(QuickAccessTest, TheUndoListUndoesSeveralStepsAtOnce) {
  click("button", "Undo list");
  // With nothing to undo, the drop-down opens with a plain text and no entry to click.
  EXPECT_EQ(labels("menu item"), std::vector<std::string>{});
  EXPECT_NE(control("text", "Can't Undo"), nullptr);
  click("button", "Undo list");  // the second click closes it
  EXPECT_EQ(control("text", "Can't Undo"), nullptr);

  // With the bold below this makes 26 steps, more than the 20 entries the list shows.
  for (int i = 1; i <= 25; ++i) run("cell.set", JsonValue{{"cell", "A" + std::to_string(i)}, {"input", "1"}});
  run("home.bold", JsonValue::object());
  click("button", "Undo list");
  const std::vector<std::string> entries = labels("menu item");
  ASSERT_EQ(entries.size(), 20u);
  // The newest step is at the back of the undo stack, while the list puts it first.
  const auto& undo = (*app_.engine.active_document())->undo;
  EXPECT_EQ(entries[0], "Undo " + undo.back().label);
  EXPECT_EQ(entries[1], "Undo " + undo[undo.size() - 2].label);
  EXPECT_NE(entries[0], entries[1]) << "Bold, then the last cell";
  // Entries of the same command read alike: the third is clicked by its place.
  std::vector<ControlDescription> items;
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "menu item") items.push_back(c);
  // Forgets the commands of the set-up, so that the click's own command is the single one left.
  sent_.clear();
  // The third entry undoes itself and the two above it: bold, A25 and A24. That is one command
  // with 3 steps, not three commands.
  click_at(items[2]);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].first, "edit.undo");
  EXPECT_EQ(sent_[0].second, (JsonValue{{"steps", 3}}));
  EXPECT_EQ(labels("menu item"), std::vector<std::string>{}) << "the list closed";
}

TEST_F(QuickAccessTest, MoreCommandsStayEnglishAndPrintSaysWhyNot) {
  run("app.language.set", JsonValue{{"language", "de"}});
  frames(3);
  // The button's label is translated and has to be looked up in German, whereas the entries below
  // it keep their English names.
  const std::string more(tr(Language::German, "More commands"));
  click("button", more);
  EXPECT_EQ(labels("menu item"), (std::vector<std::string>{"New Workbook", "Open\u2026", "Save As\u2026", "Sort A to Z",
                                                           "Calculate Now", "Print\u2026"}));
  sent_.clear();
  click("menu item", "Calculate Now");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].first, "formulas.calculateNow");
  // Choosing an entry has closed the drop-down, so it is opened again for the next.
  click("button", more);
  click("menu item", "Print\u2026");
  // The App has no way to print, so the entry explains this in a message box.
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text, "Printing is unavailable here; export a PDF instead.");
  EXPECT_FALSE(app_.backstage) << "the File view stays closed";
}

// Without a document: the title is empty and Undo and Redo do nothing; the row is drawn in a
// frame of its own, as the App's frame would open a new workbook first.
TEST_F(QuickAccessTest, WithoutADocumentUndoAndRedoAreInert) {
  app_.engine.close_document(0);
  ASSERT_FALSE(app_.engine.has_active_document());
  EXPECT_EQ(quick_access_title(app_), "");
  std::vector<ControlDescription> drawn;
  // Does by hand what the App's frame would do: sets the mouse, draws the row in a window of the
  // same place and size as the bar it is given, and takes the descriptions before the window ends.
  // NewFrame and Render have to stay paired.
  const auto row_frame = [&](ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(800.0f, 38.0f));
    ImGui::Begin("row", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    begin_control_descriptions();
    const paint::UiPalette& palette = paint::UiPalette::current();
    quick_access_toolbar(app_, {.text = palette.text, .dimmed = palette.text_faint, .accent = palette.accent,
                                .knob_on = palette.title_bar_fill, .title = palette.text, .button_height = 28.0f,
                                .bar_lo = ImVec2(0.0f, 0.0f), .bar_hi = ImVec2(800.0f, 38.0f)});
    drawn = take_frame_controls();
    ImGui::End();
    ImGui::Render();
  };
  // The mouse is kept outside the window; this frame serves to learn where the buttons are.
  row_frame(ImVec2(-1.0f, -1.0f), false);
  for (const char* name : {"Undo (Ctrl+Z)", "Redo (Ctrl+Y)"}) {
    const auto button = std::ranges::find(drawn, std::string(name), &ControlDescription::label);
    ASSERT_NE(button, drawn.end()) << name;
    // Worked out before the next frame, which refills drawn and leaves the iterator button
    // invalid.
    const ImVec2 centre(button->rect.x + button->rect.width / 2.0f, button->rect.y + button->rect.height / 2.0f);
    sent_.clear();
    // Hover, press and release each take a frame of their own, as ImGui counts a click when the
    // button is let go over the item it was pressed on.
    row_frame(centre, false);
    row_frame(centre, true);
    row_frame(centre, false);
    EXPECT_TRUE(sent_.empty()) << name;
  }
}

}  // namespace
}  // namespace tabulon::ui
