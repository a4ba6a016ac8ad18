// The widgets' state between frames: the message box, the toast and the notice bar, each
// none while not shown.
//
//   app.widgets.toast = Toast{"Copied", now_ms};
//   app.widgets.notice.reset();               // the notice bar closes
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabulon/ui/grid_panel.hpp"

namespace tabulon::ui {

/// How long a toast stays.
inline constexpr double kToastMs = 2500.0;

struct MessageBox {
  std::string title;
  std::string text;
};

struct Toast {
  std::string text;
  double shown_at_ms = 0.0;
};

struct Notice {
  std::string text;
  int kind = 0;  ///< 0 information, 1 warning
  std::optional<std::string> action;
};

/// What a drawn control is, for the control channel (`ui.controls`) and tests: role ("button",
/// "check box", "label", "tab", "group"), label, whether it is enabled, whether it is checked or
/// selected (none for plain buttons and labels), and where it was drawn.
struct ControlDescription {
  std::string role;
  std::string label;
  bool enabled = true;
  std::optional<bool> checked;
  Rect rect;
};

struct WidgetsState {
  std::optional<MessageBox> message_box;
  std::optional<Toast> toast;
  std::optional<Notice> notice;
  /// The controls the last drawn frame described, in drawing order.
  std::vector<ControlDescription> controls;
};

}  // namespace tabulon::ui
