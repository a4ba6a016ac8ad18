// The fixture of the chart and analysis dialogs' tests: a blank workbook in a headless window,
// the commands run recorded, double clicks, typing and the dialog's own buttons.
//
//   TEST_F(ChartAnalysisDialogsTest, …) { sales_table(); open("recommendedCharts"); … }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialog_body_fixture.hpp"

namespace tabulon::ui {

class ChartAnalysisDialogsTest : public DialogBodiesTest {
 protected:
  ChartAnalysisDialogsTest() {
    app_.command_observer = [this](std::string_view id, const JsonValue& p) { ran_.emplace_back(std::string(id), p); };
  }
  void double_click(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    const Rect r = c->rect;
    platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
    frames(1);
    for (int i = 0; i < 2; ++i) {
      platform_.inject(PointerButton{0, true});
      frames(1);
      platform_.inject(PointerButton{0, false});
      frames(1);
    }
  }
  void click_dialog_button(std::string_view label) {
    ASSERT_TRUE(app_.dialog);
    for (const DialogButton& b : app_.dialog->buttons)
      if (b.label == label) {
        platform_.inject(PointerMoved{b.x + b.width / 2, b.y + b.height / 2});
        frames(1);
        platform_.inject(PointerButton{0, true});
        frames(1);
        platform_.inject(PointerButton{0, false});
        frames(2);
        return;
      }
    FAIL() << "no button " << label;
  }
  void type_into(std::string_view field, const std::string& text) {
    click("text field", field);
    platform_.inject(TextEvent{text});
    frames(2);
  }
  // The commands run, without the ones the window runs by itself.
  std::vector<std::pair<std::string, JsonValue>> ran(std::string_view id) const {
    std::vector<std::pair<std::string, JsonValue>> found;
    for (const auto& r : ran_)
      if (r.first == id) found.push_back(r);
    return found;
  }
  // Numbers in A1:B7 under the headers "Month" and "Sales" (and "Cost" in C when asked).
  void sales_table(bool with_cost = false) {
    run("cell.set", {{"cell", "A1"}, {"input", "Month"}});
    run("cell.set", {{"cell", "B1"}, {"input", "Sales"}});
    if (with_cost) run("cell.set", {{"cell", "C1"}, {"input", ""}});
    for (int row = 2; row <= 7; ++row) {
      run("cell.set", {{"cell", "A" + std::to_string(row)}, {"input", "M" + std::to_string(row)}});
      run("cell.set", {{"cell", "B" + std::to_string(row)}, {"input", std::to_string(row * 10)}});
      if (with_cost) run("cell.set", {{"cell", "C" + std::to_string(row)}, {"input", std::to_string(row * 3)}});
    }
    run("selection.set", {{"range", with_cost ? "A1:C7" : "A1:B7"}});
  }

  std::vector<std::pair<std::string, JsonValue>> ran_;
};

}  // namespace tabulon::ui
