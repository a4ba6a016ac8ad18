// Key-tip badges: the painter every tab, control and menu entry calls while key-tip mode is on,
// and which key tips each Home control shows and which of its drop-downs letters open.
//
//   draw_keytip_badge(app, "HAL", x, y);            // after "HA" typed: a badge "L" centred on (x, y)
//   draw_control_keytip(app, control, lo, hi);      // a Home control's badges under its middle
//   if (keytip_opens_menu(app, control)) ImGui::OpenPopup(…);
#pragma once

#include <imgui.h>

#include <span>
#include <string_view>

namespace tabulon::ui {

class App;
struct RibbonControl;

/// Paints the badge of one sequence centred on (x, y): the letters after those typed. Nothing
/// outside key-tip mode, for keys that do not continue the typed letters, or equal them.
void draw_keytip_badge(const App& app, std::string_view keys, float x, float y);
/// A tab's badge, while the mode is on and nothing is typed yet, 1 point above its bottom edge.
void draw_tab_keytip(const App& app, std::string_view tab, ImVec2 lo, ImVec2 hi);
/// A Home control's badges, centred on the middle of its bottom edge.
void draw_control_keytip(const App& app, const RibbonControl& control, ImVec2 lo, ImVec2 hi);
/// A drop-down entry's badge for its target (a command id, or "dialog:" and a dialog name): its
/// key one letter past those typed, centred 10 points left of the entry's right edge.
void draw_menu_entry_keytip(const App& app, std::string_view target, ImVec2 lo, ImVec2 hi);
/// Whether key tips open the control's drop-down in this frame: an `OpenMenu` key tip asked for
/// it (the request is taken), or the letters typed are one of those that show its menu.
[[nodiscard]] bool keytip_opens_menu(App& app, const RibbonControl& control);

/// How a Home control finds its badges: the labels of the controls that stand for several
/// targets, and the lookup each uses.
struct ControlKeyTips {
  enum class Lookup : unsigned char { OneOf, EachOf };  ///< `keytip_lookup`, `keytip_badges`
  std::string_view label;  ///< the control's label key
  Lookup lookup;
  std::span<const std::string_view> targets;
  std::span<const std::string_view> opens_menu_at = {};  ///< typed letters that open its drop-down
};
[[nodiscard]] std::span<const ControlKeyTips> home_control_keytips() noexcept;

}  // namespace tabulon::ui
