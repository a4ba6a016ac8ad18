// The widgets' state between frames: the message box, the toast and the notice bar, each
// none while not shown.
//
//   app.widgets.toast = Toast{"Copied", now_ms};
//   app.widgets.notice.reset();               // the notice bar closes
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/engine/selection.hpp"
#include "tabulon/ui/grid_panel.hpp"

namespace tabulon::ui {

/// How long a toast stays.
inline constexpr double kToastMs = 2500.0;

class App;

/// A message with OK, or a question with its own buttons (`tr` keys, the first taken by Enter,
/// the last by Escape); `answer` runs with the index of the button pressed once the box is gone.
struct MessageBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons = {};
  std::function<void(App&, std::size_t)> answer = {};
  int first_frame = -1;  ///< the toolkit's frame it was first drawn in
};

struct Toast {
  std::string text;
  double shown_at_ms = 0.0;
};

/// A notice's button beside Dismiss: its label (shown as written) and the dialog it opens.
struct NoticeAction {
  std::string label;
  std::string dialog;
  friend bool operator==(const NoticeAction&, const NoticeAction&) = default;
};

struct Notice {
  std::string text;
  int kind = 0;  ///< 0 information, 1 warning
  std::optional<NoticeAction> action;
  /// Everything the notice stands for, each read whole when the bar is expanded (the text
  /// alone may give only the first of several, or be cut at the bar's end).
  std::vector<std::string> items;
  bool expanded = false;  ///< the bar lists `items` under its row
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

/// The selection's statistics the status bar shows, kept until the selection or the workbook
/// snapshot changes: they are counted once, not every frame.
struct SelectionSummary {
  std::uint64_t count = 0;    ///< non-empty cells
  std::uint64_t numeric = 0;  ///< cells holding numbers
  double sum = 0.0;
  std::optional<double> average;
};
struct StatusBarState {
  std::uint64_t document = 0;
  std::uint64_t version = 0;  ///< with the snapshot: a freed snapshot's address may come back
  const void* snapshot = nullptr;
  std::size_t sheet = 0;
  engine::Selection selection;
  std::optional<SelectionSummary> summary;  ///< none for a single cell or when counting failed
  bool counted = false;
};

struct WidgetsState {
  std::optional<MessageBox> message_box;
  std::optional<Toast> toast;
  std::optional<Notice> notice;
  StatusBarState status_bar;
  /// The controls the last drawn frame described, in drawing order.
  std::vector<ControlDescription> controls;
};

}  // namespace tabulon::ui
