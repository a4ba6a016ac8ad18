// The fixture of the tests that drive dialog bodies headless: a blank workbook in a window
// without the ribbon's buttons, frames, and the controls found by role and label.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blank_book.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {

inline const std::string kOkLabel = "OK";
inline const std::string kCancelLabel = "Cancel";

class DialogBodiesTest : public ::testing::Test {
 protected:
  // The ribbon is folded away: its Home tab has buttons labelled as the dialogs' (Delete),
  // and the controls are found by label.
  DialogBodiesTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.ui.ribbon_collapsed = true;
    frames(2);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  using JsonValue = engine::JsonValue;

  JsonValue run(std::string_view id, JsonValue params) {
    auto done = app_.engine.run(id, std::move(params));
    EXPECT_TRUE(done) << id << ": " << (done ? "" : done.error());
    return done ? *done : JsonValue();
  }
  DialogState& open(const std::string& id, JsonValue params = JsonValue::object()) {
    app_.open_dialog(id, std::move(params));
    EXPECT_TRUE(app_.dialog) << id;
    if (!app_.dialog) app_.dialog = DialogState::make("none", "none", JsonValue::object());
    frames(2);  // the first frame lays the window out, the second where it stays
    return *app_.dialog;
  }
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  std::vector<std::string> labels(std::string_view role, bool only_checked = false) const {
    std::vector<std::string> found;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && (!only_checked || c.checked == true)) found.push_back(c.label);
    return found;
  }
  /// The texts the body drew, in order.
  std::vector<std::string> texts() const { return labels("text"); }
  /// Every control's role and label, in drawing order, for checking what follows what.
  std::vector<std::string> roles_and_labels() const {
    std::vector<std::string> found;
    for (const ControlDescription& c : app_.widgets.controls) found.push_back(c.role + ":" + c.label);
    return found;
  }
  void key(Key k) {
    platform_.inject(KeyEvent{k, 0, true, {}});
    frames(1);
    platform_.inject(KeyEvent{k, 0, false, {}});
    frames(1);
  }
  /// Moves to the control, presses and releases; `after` frames follow the release (1: only
  /// the frame the click lands in).
  void click(std::string_view role, std::string_view label, int after = 2) {
    const ControlDescription* c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    const Rect r = c->rect;
    platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
    frames(1);
    platform_.inject(PointerButton{0, true});
    frames(1);
    platform_.inject(PointerButton{0, false});
    frames(after);
  }
  ControlOutcome method(std::string_view name, const JsonValue& params = JsonValue::object()) {
    return control_handle_request(app_, platform_, name, params);
  }
  JsonValue cell_style(const char* cell) { return run("cell.get", {{"cell", cell}})["style"]; }

  HeadlessPlatform platform_;
  App app_;
};

}  // namespace tabulon::ui
