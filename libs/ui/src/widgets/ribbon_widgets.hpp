// The widgets every tab body, menu, dialog and pane is built from. Each allocates its space at
// the cursor, paints itself in the interface palette, translates its own texts and describes
// itself for `ui.controls`; the caller runs the command when the widget says it was clicked.
//
//   if (ribbon_large_button(IconKind::Paste, "Paste", "Paste (Ctrl+V)", true).clicked) …
//   const SplitResponse borders = split_button(IconKind::Borders, std::nullopt, "Borders");
//   if (auto text = draft_text_field("chart_title", title)) app.dispatch(…);
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icons.hpp"
#include "tabulon/ui/widgets.hpp"

namespace tabulon::ui {

/// What a widget saw of the pointer this frame.
struct Response {
  bool clicked = false;
  bool hovered = false;
  bool pressed = false;  ///< a pointer button is held down on it
  ImVec2 min, max;       ///< where it was drawn
};

/// A split button's two halves: whether the main half was clicked, and the arrow half.
struct SplitResponse {
  bool main_clicked = false;
  Response arrow;
};

// Sizes the widgets allocate, in points.
inline constexpr float kLargeButtonHeight = 72.0f;
inline constexpr float kLargeButtonMinWidth = 44.0f;
inline constexpr float kSmallButtonHeight = 23.0f;
inline constexpr float kMenuArrowSpace = 14.0f;
inline const ImVec2 kSplitButtonSize{38.0f, 24.0f};
inline const ImVec2 kIconToggleSize{26.0f, 24.0f};
inline const ImVec2 kGroupSeparatorSize{13.0f, 72.0f};

/// A large ribbon button's size for a label (a `tr` key, "\n" between lines).
[[nodiscard]] ImVec2 large_button_size(std::string_view label, bool has_menu);
/// A small ribbon button's size for a label.
[[nodiscard]] ImVec2 small_button_size(std::string_view label, bool has_menu);

Response ribbon_large_button(IconKind icon, std::string_view label, std::string_view tooltip, bool has_menu,
                             bool enabled = true);
/// Without a label it is described as `name`, or as its tooltip when `name` is empty.
Response ribbon_small_button(IconKind icon, std::string_view label, std::string_view tooltip, bool has_menu,
                             bool enabled = true, std::string_view name = {});
/// A large button in two halves: the icon's runs the command, the label's (with its arrow)
/// opens the menu. Described as the label and as the label with " menu".
SplitResponse ribbon_large_split_button(IconKind icon, std::string_view label, std::string_view tooltip);
Response icon_button(IconKind icon, ImU32 color, std::string_view tooltip, float width, float height);
/// Split buttons and toggles are named (and told apart) by `name`; their tooltip is `tooltip`,
/// or the name when it is empty, so a tip with a shortcut hint leaves the name as it was.
SplitResponse split_button(IconKind icon, std::optional<ImU32> color_bar, std::string_view name,
                           std::string_view tooltip = {});
Response icon_toggle(IconKind icon, bool selected, std::string_view name, std::string_view tooltip = {});
/// A combo's field: `text` in a box `width` wide with a drop-down arrow; a click anywhere on
/// it opens its list. Described as a "combo box" named by the tooltip, with the text as value.
Response combo_field(std::string_view tip, const std::string& text, float width);
/// The divider between two groups of a tab body.
void ribbon_group_separator();
/// A text field that hands its text over when it loses the keyboard, not when Escape left it.
[[nodiscard]] std::optional<std::string> draft_text_field(std::string_view id, const std::string& value,
                                                          std::optional<float> width = std::nullopt);

/// Adds a control to this frame's descriptions, as much of it as the current window shows: a
/// control scrolled out of its list or past its panel's edge is not described.
void describe_control(std::string_view role, std::string_view label, bool enabled, std::optional<bool> checked,
                      ImVec2 min, ImVec2 max);
/// Adds a control drawn above every window (on the foreground), clipped by the display only.
void describe_foreground_control(std::string_view role, std::string_view label, ImVec2 min, ImVec2 max);
/// Shows `text` as the hovered item's tooltip and describes it as a "tooltip", so a client reads
/// what the person reads.
void show_described_tooltip(std::string_view text);
/// The name a control is described by: its label without the spaces that pad it.
[[nodiscard]] std::string_view control_name(std::string_view label);
/// Starts a frame's descriptions; `take_frame_controls` hands them over when it is drawn.
void begin_control_descriptions();
[[nodiscard]] std::vector<ControlDescription> take_frame_controls();

/// A label with its "\n" breaks as spaces: how a control is named to the control channel.
[[nodiscard]] std::string one_line_label(std::string_view label);
/// A tip translated, its closing hint in parentheses replaced by the chord the chord table names
/// for `command`, in this platform's keys: "Bold (\u2318B)" shows "Bold (Ctrl+B)"; the hint is
/// left out when no chord runs the command.
[[nodiscard]] std::string tip_with_chord(std::string_view tip, std::string_view command);

}  // namespace tabulon::ui
