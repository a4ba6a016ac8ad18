// The program's light and dark looks in its own green palette, its text styles, and the
// watcher of the system's light or dark setting with the theme's state between frames.
//
//   set_visuals(ui.dark);                  // installs both looks, prefers the one asked for
//   apply_visuals(true);                   // later: switch to the dark look, no rebuild
//   visual_style(false).text_styles[TextStyle::Body];   // {"ui", 13}
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "tabulon/ui/channel.hpp"

namespace tabulon::ui {

/// The system's light or dark setting as the watcher reports it.
enum class SystemTheme : std::uint8_t { Light = 0, Dark = 1, NoInformation = 2 };

/// Starts the detached watcher thread "tabulon-desktop-theme"; none when it cannot start.
/// This platform gives the watcher no source of the setting: it reports no information once.
[[nodiscard]] std::shared_ptr<Channel<SystemTheme>> spawn_desktop_theme_watcher();
/// The last report waiting in the channel, without blocking; no information when none waits.
[[nodiscard]] SystemTheme poll_desktop_theme(const std::shared_ptr<Channel<SystemTheme>>& receiver);

/// What the theme handed to the toolkit follows.
enum class ThemePreference : std::uint8_t { System, Light, Dark };

/// The theme's state between frames: what the watcher reported and which look is in use.
struct ThemeState {
  /// The system-theme watcher's reports; empty when it did not start.
  std::shared_ptr<Channel<SystemTheme>> system_reports;
  /// The system's setting as last reported; none before any report.
  std::optional<bool> system_dark;
  ThemePreference preference = ThemePreference::System;
  /// Whether the dark look is the toolkit's style.
  bool effective_dark = false;
};

enum class TextStyle : std::uint8_t { Small, Body, Button, Heading, Monospace };
inline constexpr std::size_t kTextStyleCount = 5;

/// A text style's font family (see `kFontFamilies`) and size in points.
struct TextStyleFont {
  std::string_view family;
  float size = 0.0f;
  friend bool operator==(const TextStyleFont&, const TextStyleFont&) = default;
};

/// One look: the toolkit's style with the palette's colours and strokes, the text styles and
/// the interface's spacing.
struct VisualStyle {
  ImGuiStyle style;
  std::array<TextStyleFont, kTextStyleCount> text_styles{};
  ImVec4 text_cursor;  ///< the toolkit draws its caret in the text colour; ours use this
  ImVec4 hyperlink;
  float interact_height = 0.0f;  ///< height of interactive widgets in points

  [[nodiscard]] const TextStyleFont& text_style(TextStyle which) const {
    return text_styles[static_cast<std::size_t>(which)];
  }
};

/// Installs the light and the dark look, prefers the dark one when `dark` is set and makes
/// the preferred one the toolkit's style.
void set_visuals(bool dark);
/// Makes the installed light or dark look the toolkit's style.
void apply_visuals(bool dark);
/// The installed look, light or dark (the toolkit's own looks with our palette before any
/// `set_visuals`).
[[nodiscard]] const VisualStyle& visual_style(bool dark);
/// Whether the last `set_visuals` or `apply_visuals` chose the dark look.
[[nodiscard]] bool visuals_prefer_dark();

}  // namespace tabulon::ui
