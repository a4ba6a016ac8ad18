// What every File view page draws with: its colours, the frame a page body is handed, and the
// small widgets (navigation entries, headings, notes, tiles).
//
//   const FileViewColors& colors = file_view_colors();
//   backstage_section_heading("Recent");
//   if (backstage_action_tile(IconKind::Open, "Browse\u2026").clicked) …
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "icons/icons.hpp"
#include "tabulon/ui/backstage_page.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

class App;

/// The page column is never wider than this.
inline constexpr float kFileViewContentWidth = 760.0f;
inline constexpr float kFileViewNavWidth = 196.0f;

/// The File view's colours in the look shown now.
struct FileViewColors {
  ImU32 page_background;
  ImU32 border;
  ImU32 text;
  ImU32 text_secondary;
  ImU32 text_muted;
  ImU32 accent;
  ImU32 raised_fill;
  ImU32 hover_fill;
  ImU32 nav_fill;
  ImU32 nav_text;
  ImU32 nav_highlight;
};
[[nodiscard]] FileViewColors file_view_colors();

/// What a page body gets each frame: the File view's state (taken out of the App while the
/// page draws), whether the view closes at the end of the frame, and a page chosen instead.
struct FileViewFrame {
  Backstage& view;
  bool close = false;
  std::optional<BackstagePage> chosen;
};

/// A text in a family and size at a point (its top-left corner).
void file_view_text(ImDrawList& draw, ImVec2 at, std::string_view family, float size, ImU32 color,
                    std::string_view text);
/// A text's laid-out width.
[[nodiscard]] float file_view_text_width(std::string_view family, float size, std::string_view text);

/// A 196 × 38 navigation entry; acts on a click.
Response backstage_nav_button(IconKind icon, std::string_view label_key, bool selected, ImU32 text, ImU32 highlight);
/// A heading: space, the translated key in bold, space.
void backstage_section_heading(std::string_view key);
/// A line of secondary text, shown as given.
void backstage_note(std::string_view text);
/// A 96 × 88 tile with an icon over its label.
Response backstage_action_tile(IconKind icon, std::string_view label_key, bool enabled = true);
/// A row 56 high with an icon, a bold title and a description under it.
Response backstage_list_tile(IconKind icon, std::string_view title_key, std::string_view description_key);
/// A text in the look of a link; true when clicked.
bool backstage_link(std::string_view label_key);
/// A label in the next cell of a two-column grid, aligned with the field beside it.
void backstage_grid_label(std::string_view text);
/// A check box described for the control list; true when the user changed it.
bool backstage_checkbox(std::string_view label_key, bool& ticked);
/// A combo box `width` wide showing `shown`; true while its list is open (end it with
/// `ImGui::EndCombo`).
bool backstage_combo(std::string_view id, std::string_view name_key, const std::string& shown, float width);
/// An entry of an open combo list, described for the control list; true when clicked.
bool backstage_pick(const std::string& label, bool selected);

}  // namespace tabulon::ui
