// The Home tab drawn headless: its toggles read the active cell's effective style, its
// clicks send their rows' commands, and its split buttons remember the last choice.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "blank_book.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

struct HomeSent {
  std::string id;
  JsonValue params;
};

class HomeTabTest : public ::testing::Test {
 protected:
  HomeTabTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.push_back({std::string(id), params});
    };
    frames(2);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.run_command(id, std::move(params))) << id; }

  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  std::optional<bool> toggled(std::string_view label) const {
    const ControlDescription* c = control("check box", label);
    if (!c) ADD_FAILURE() << "no toggle " << label;
    return c ? c->checked : std::nullopt;
  }
  void click(std::string_view role, std::string_view label, std::uint32_t count = 1) {
    const ControlDescription* c = control(role, label);
    ASSERT_NE(c, nullptr) << "no " << role << " " << label;
    sent_.clear();
    app_.queue_click(c->rect.x + c->rect.width / 2.0f, c->rect.y + c->rect.height / 2.0f, 0, count, Modifiers{});
    frames(4);
    platform_.frame_step_ms = 400.0;  // the next click is no double click
    frames(1);
    platform_.frame_step_ms = 16.0;
  }
  const model::Style& a1_style() {
    const engine::Document& doc = **app_.engine.active_document();
    return engine::display::cell_style(*doc.workbook, *doc.workbook->sheets[0], 0, 0);
  }

  HeadlessPlatform platform_;
  App app_;
  std::vector<HomeSent> sent_;
};

// A new book's cells, and the moment between the last book closing and the next, read the
// default style.
TEST_F(HomeTabTest, ABlankCellAndNoDocumentShowTheDefaultStyle) {
  for (std::string_view off : {"Bold", "Italic", "Strikethrough", "Wrap Text", "Align Left", "Center", "Align Right",
                               "Top Align", "Middle Align"}) {
    SCOPED_TRACE(off);
    EXPECT_EQ(toggled(off), false);
  }
  EXPECT_EQ(toggled("Bottom Align"), true);
  const model::Style& style = active_cell_style(app_);
  EXPECT_EQ(combo_text(ComboKind::FontName, style), "Calibri");
  EXPECT_EQ(combo_text(ComboKind::FontSize, style), "11");
  EXPECT_EQ(combo_text(ComboKind::NumberFormat, style), "General");
  for (std::string_view combo : {"Font", "Font Size", "Number Format"})
    EXPECT_NE(control("combo box", combo), nullptr) << combo;
  app_.engine.close_document(0);
  ASSERT_FALSE(app_.engine.has_active_document());
  EXPECT_EQ(&active_cell_style(app_), &model::Style::default_instance());
}

TEST_F(HomeTabTest, TogglesReadTheEffectiveStyleOfTheActiveCell) {
  // A cell without a style of its own in a bold row shows bold.
  run("home.bold", {{"range", "3:3"}});
  run("selection.set", {{"range", "C3"}});
  frames(2);
  EXPECT_EQ(toggled("Bold"), true);
  EXPECT_EQ(toggled("Italic"), false);
  run("selection.set", {{"range", "C4"}});
  run("home.alignCenter", JsonValue::object());
  run("home.wrapText", JsonValue::object());
  frames(2);
  EXPECT_EQ(toggled("Bold"), false);
  EXPECT_EQ(toggled("Center"), true);
  EXPECT_EQ(toggled("Wrap Text"), true);
  EXPECT_EQ(toggled("Align Left"), false);
}

TEST_F(HomeTabTest, AClickOnBoldMakesTheCellBoldAndDrawsTheToggleSelected) {
  click("check box", "Bold");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "home.bold");
  EXPECT_TRUE(a1_style().font.bold);
  EXPECT_EQ(toggled("Bold"), true);
}

TEST_F(HomeTabTest, UnderlineIsNeverDrawnSelected) {
  run("home.underline", JsonValue::object());
  frames(2);
  ASSERT_EQ(a1_style().font.underline, model::Underline::Single);
  const ControlDescription* underline = control("button", "Underline");
  ASSERT_NE(underline, nullptr);
  EXPECT_NE(underline->checked, true);
}

TEST_F(HomeTabTest, SplitButtonsSendTheirFirstChoiceThenTheLastOne) {
  struct Case {
    std::string_view label, id, key, first, later;
    std::string RibbonState::*last;
  };
  const Case kCases[] = {
      {"Fill Color", "home.fillColor", "color", "#FFFF00", "#00B050", &RibbonState::last_fill_color},
      {"Font Color", "home.fontColor", "color", "#C00000", "#FFC000", &RibbonState::last_font_color},
      {"Borders", "home.borders", "preset", "bottom", "outside", &RibbonState::last_border},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    click("button", c.label);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.id);
    EXPECT_EQ(sent_[0].params, (JsonValue{{std::string(c.key), std::string(c.first)}}));
    app_.ribbon.*c.last = std::string(c.later);
    click("button", c.label);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].params, (JsonValue{{std::string(c.key), std::string(c.later)}}));
  }
}

TEST_F(HomeTabTest, FormatPainterArmsDisarmsWithoutACommandAndStaysOnADoubleClick) {
  click("button", "Format Painter");
  ASSERT_TRUE(app_.engine.format_pick);
  EXPECT_FALSE(app_.engine.format_pick->sticky);
  click("button", "Format Painter");
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(app_.engine.format_pick);
  click("button", "Format Painter", 2);
  ASSERT_TRUE(app_.engine.format_pick);
  EXPECT_TRUE(app_.engine.format_pick->sticky);
}

TEST_F(HomeTabTest, DialogButtonsOpenTheirDialogs) {
  for (auto [label, dialog] : {std::pair{"Format", "formatCells"}, {"Insert", "insertCells"}}) {
    SCOPED_TRACE(label);
    click("button", label);
    ASSERT_TRUE(app_.dialog);
    EXPECT_EQ(app_.dialog->name, dialog);
    app_.dialog.reset();
    frames(1);
  }
}

}  // namespace
}  // namespace tabulon::ui
