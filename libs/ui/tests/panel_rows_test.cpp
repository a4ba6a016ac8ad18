// The rows other panels embed, drawn alone in a window of their own on the app's toolkit context.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_body_fixture.hpp"
#include "dialogs/panel_rows.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Draws row functions alone in a bare ImGui window and checks the controls they describe, without
// running whole app frames. rows_frame runs one frame and keeps its control descriptions in
// drawn_; click_drawn looks a control up there and replays the same rows under a moving, pressed
// and released pointer; drawn reduces the kept descriptions to labels. A frame therefore has to be
// drawn before a click or a label check, and after a click drawn_ holds the controls of the
// release frame.
class PanelRowsTest : public DialogBodiesTest {
 protected:
  // One frame with the pointer at `at` (pressed or not) drawing `rows`; its controls are kept.
  void rows_frame(const std::function<void()>& rows, ImVec2 at = ImVec2(-1, -1), bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = down;
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    // Pairs with take_frame_controls below: the rows have to be drawn between the two calls for
    // drawn_ to receive their controls.
    begin_control_descriptions();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 400));
    ImGui::Begin("rows_probe", nullptr, ImGuiWindowFlags_NoDecoration);
    rows();
    ImGui::End();
    drawn_ = take_frame_controls();
    ImGui::Render();
  }
  // Clicks the `nth` control of that role and label.
  void click_drawn(const std::function<void()>& rows, std::string_view role, std::string_view label,
                   std::size_t nth = 0) {
    const ControlDescription* found = nullptr;
    // `nth` counts from 0 and drops only when role and label both match. With nth = 1 the first
    // match takes it from 1 to 0, and the second match is the one found.
    for (const ControlDescription& c : drawn_)
      if (c.role == role && c.label == label && !found && nth-- == 0) found = &c;
    ASSERT_TRUE(found) << label;
    // Worked out before any further frame, because `found` points into drawn_, which rows_frame
    // replaces.
    const ImVec2 centre(found->rect.x + found->rect.width / 2, found->rect.y + found->rect.height / 2);
    rows_frame(rows, centre);
    rows_frame(rows, centre, true);
    rows_frame(rows, centre, false);
  }
  std::vector<std::string> drawn(std::string_view role, bool only_checked = false) const {
    std::vector<std::string> out;
    for (const ControlDescription& c : drawn_)
      if (c.role == role && (!only_checked || c.checked == true)) out.push_back(c.label);
    return out;
  }
  std::vector<ControlDescription> drawn_;
};

TEST_F(PanelRowsTest, TheSaveTypeEntriesSelectTheCurrentTypeAndStoreTheChosenKey) {
  std::string current = "pdf";
  // Captured by reference, so the key stored by the click reaches `current`, which is checked at
  // the end.
  const auto entries = [&] { save_type_entries(current); };
  rows_frame(entries);
  EXPECT_EQ(drawn("list item"), (std::vector<std::string>{"XLSX Workbook (*.xlsx)", "CSV UTF-8 (Comma delimited) (*.csv)",
                                                          "Web Page (*.html)", "PDF (*.pdf)"}));
  EXPECT_EQ(drawn("list item", true), std::vector<std::string>{"PDF (*.pdf)"});
  click_drawn(entries, "list item", "Web Page (*.html)");
  EXPECT_EQ(current, "html");
}

TEST_F(PanelRowsTest, WatchRowsShowTextsOnlyAndRemoveQuietly) {
  std::vector<std::pair<std::string, JsonValue>> sent;
  app_.command_observer = [&](std::string_view id, const JsonValue& params) { sent.emplace_back(std::string(id), params); };
  // One number, one null formula and one entry that is no object. Each still takes a row of three
  // texts and a button, which makes 3 + 3 * 3 = 12 texts with the header, and 3 buttons.
  const JsonValue watches = JsonValue::array({{{"cell", "Sheet1!B2"}, {"value", 42}, {"formula", "=40+2"}},
                                              {{"cell", "Sheet1!Z9"}, {"value", "x"}, {"formula", nullptr}},
                                              "not an entry"});
  const auto rows = [&] {
    if (ImGui::BeginTable("watch", 4)) {
      watch_rows(app_, watches);
      ImGui::EndTable();
    }
  };
  rows_frame(rows);
  // A number is no text: its value cell is empty.
  EXPECT_EQ(drawn("text"), (std::vector<std::string>{"Cell", "Value", "Formula", "Sheet1!B2", "", "=40+2", "Sheet1!Z9",
                                                     "x", "", "", "", ""}));
  EXPECT_EQ(drawn("button").size(), 3u);
  // Z9 is not watched: the command still runs, and its refusal is not shown.
  click_drawn(rows, "button", "\u2715", 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "formulas.watchWindow");
  EXPECT_EQ(sent[0].second, (JsonValue{{"remove", "Sheet1!Z9"}}));
  EXPECT_FALSE(app_.widgets.message_box);
}

TEST_F(PanelRowsTest, WatchRowsOfANonListShowOnlyTheHeader) {
  const auto rows = [&] {
    if (ImGui::BeginTable("watch", 4)) {
      watch_rows(app_, JsonValue{{"cell", "A1"}});
      ImGui::EndTable();
    }
  };
  rows_frame(rows);
  EXPECT_EQ(drawn("text"), (std::vector<std::string>{"Cell", "Value", "Formula"}));
  EXPECT_TRUE(drawn("button").empty());
}

}  // namespace
}  // namespace tabulon::ui
