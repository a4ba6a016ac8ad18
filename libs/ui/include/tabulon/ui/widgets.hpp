// The widgets' state between frames: the message box, the toast and the notice bar, each
// none while not shown.
//
//   app.widgets.toast = Toast{"Copied", now_ms};
//   app.widgets.notice.reset();               // the notice bar closes
#pragma once

#include <optional>
#include <string>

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

struct WidgetsState {
  std::optional<MessageBox> message_box;
  std::optional<Toast> toast;
  std::optional<Notice> notice;
};

}  // namespace tabulon::ui
