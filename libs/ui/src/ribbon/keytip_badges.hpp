// Key-tip badges of the ribbon's controls: which key tips each control shows (the painter is
// `widgets/keytip_badge.hpp`) and which of its drop-downs letters open.
//
//   draw_control_keytip(app, control, lo, hi);      // a Home control's badges under its middle
//   if (keytip_opens_menu(app, control)) ImGui::OpenPopup(…);
#pragma once

#include <imgui.h>

#include <span>
#include <string_view>

#include "widgets/keytip_badge.hpp"

namespace tabulon::ui {

class App;
struct RibbonControl;

/// A Home control's badges, centred on the middle of its bottom edge.
void draw_control_keytip(const App& app, const RibbonControl& control, ImVec2 lo, ImVec2 hi);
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
