// The interface colours the grid draws with, light and dark.
//
//   const UiPalette& palette = UiPalette::current();   // follows the toolkit's look
//   painter.fill_rect(cells, palette.grid_cell_fill);
#pragma once

#include <imgui.h>

namespace tabulon::ui::paint {

struct UiPalette {
  ImU32 text_muted;
  ImU32 text_faint;
  ImU32 accent;
  ImU32 grid_cell_fill;
  ImU32 gridline;
  ImU32 header_fill;
  ImU32 header_text;
  ImU32 header_rule;
  ImU32 header_selected_fill;
  ImU32 header_text_selected;
  ImU32 header_full_fill;
  ImU32 selection_fill;  ///< premultiplied
  ImU32 edit_outline;
  ImU32 button_fill;
  ImU32 button_stroke;
  ImU32 scroll_track;
  ImU32 text;
  ImU32 title_bar_fill;  ///< also the sheet-tab strip's and the formula bar's
  ImU32 status_bar_fill;
  ImU32 side_pane_fill;
  ImU32 completion_fill;  ///< behind the proposed rest of an entry
  ImU32 panel_fill;      ///< the ribbon's panel
  ImU32 card_fill;       ///< the ribbon's body card
  ImU32 card_stroke;
  ImU32 hover_fill;      ///< controls and tabs under the pointer
  ImU32 pressed_fill;    ///< controls held down or selected
  ImU32 separator;       ///< group separators, split-button dividers, toggle outlines
  ImU32 warning_fill;
  ImU32 warning_stroke;
  ImU32 notice_fill;
  ImU32 notice_stroke;

  /// The caption colour on a button filled with `fill`: white or a deep ink, whichever reads
  /// better (the larger contrast ratio).
  [[nodiscard]] static ImU32 ink_on(ImU32 fill) noexcept;

  static const UiPalette& light();
  static const UiPalette& dark();
  /// The palette of the look the toolkit shows now.
  static const UiPalette& current();
};

/// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white), by their
/// relative luminance: text reads comfortably from 4.5.
[[nodiscard]] double contrast_ratio(ImU32 a, ImU32 b) noexcept;

}  // namespace tabulon::ui::paint
