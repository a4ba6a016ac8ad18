// The Home tab drawn headless for its tests: a blank book, the commands the tab sends, and
// clicks, keys and typing as a person does them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blank_book.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {

// Drives the whole app without a window: a test queues or injects input, runs frames, then looks
// up what was drawn by role and label. The commands that the app reports through its observer
// gather in one shared list. A click empties that list just before it queues its input, so
// afterwards the list holds what has come since that click; keys, typing and hovering leave it
// alone. Read controls after frames have run, not straight after a command.
struct HomeSent {
  std::string id;
  engine::JsonValue params;
};

class HomeTabTest : public ::testing::Test {
 protected:
  HomeTabTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.command_observer = [this](std::string_view id, const engine::JsonValue& params) {
      sent_.push_back({std::string(id), params});
    };
    // Lookups go by what has been drawn, so these frames must run before a test's first lookup.
    frames(2);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // A refused command fails the test but returns from this helper alone; the calling test goes on.
  void run(std::string_view id, engine::JsonValue params) { ASSERT_TRUE(app_.run_command(id, std::move(params))) << id; }

  // Gives the first match, or null. The pointer leads into the app's own list of controls, so look
  // the control up again after running frames.
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  // A control that is found but has no checked state gives nullopt too, so comparing with false
  // also proves that the toggle has a state.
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
  // The pointer rests on a control for a few frames, without a click.
  void hover(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_NE(c, nullptr) << "no " << role << " " << label;
    platform_.inject(PointerMoved{c->rect.x + c->rect.width / 2.0f, c->rect.y + c->rect.height / 2.0f});
    frames(4);
  }
  std::vector<std::string> labels(std::string_view role) const {
    std::vector<std::string> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role) out.push_back(c.label);
    return out;
  }
  void key(Key k) {
    platform_.inject(KeyEvent{k, 0, true, {}});
    frames(1);
    platform_.inject(KeyEvent{k, 0, false, {}});
    frames(2);
  }
  void type(std::string text) {
    platform_.inject(TextEvent{std::move(text)});
    frames(2);
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "list item") out.push_back(c.label);
    return out;
  }
  std::optional<std::string> highlighted_item() const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "list item" && c.checked.value_or(false)) return c.label;
    return std::nullopt;
  }
  // Reads the first sheet's A1 from the model, wherever the selection is, and needs an open
  // document.
  const model::Style& a1_style() {
    const engine::Document& doc = **app_.engine.active_document();
    return engine::display::cell_style(*doc.workbook, *doc.workbook->sheets[0], 0, 0);
  }

  HeadlessPlatform platform_;
  App app_;
  std::vector<HomeSent> sent_;
};

}  // namespace tabulon::ui
