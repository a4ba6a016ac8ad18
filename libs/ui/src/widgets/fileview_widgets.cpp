// The File view's colours and the widgets its pages share.
#include "widgets/fileview_widgets.hpp"

#include <algorithm>
#include <string>

#include "paint/ui_palette.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "tabulon/ui/visuals.hpp"

namespace tabulon::ui {
namespace {

constexpr float kNavHeight = 38.0f;
// The light look has its own navigation fill and text; file_view_colors() uses these two only when
// the look is not dark, and the palette's colours otherwise.
constexpr ImU32 kNavLightFill = IM_COL32(0, 75, 67, 255);
constexpr ImU32 kNavLightText = IM_COL32(234, 255, 242, 255);

// White at an alpha, as the navigation highlights are.
constexpr ImU32 white_at(unsigned alpha) { return IM_COL32(255, 255, 255, alpha); }

ImU32 scaled_alpha(ImU32 color, float factor) {
  const auto alpha = static_cast<unsigned>((color >> IM_COL32_A_SHIFT) & 0xFF);
  return (color & ~IM_COL32_A_MASK) |
         (static_cast<ImU32>(static_cast<float>(alpha) * factor + 0.5f) << IM_COL32_A_SHIFT);
}

// paint_icon takes two corners, so the square is built half a side out from its centre: side 30
// around x 100 spans 85 to 115.
void icon_in(ImDrawList& draw, ImVec2 centre, float side, IconKind icon, ImU32 color) {
  const float h = side / 2.0f;
  paint_icon(draw, ImVec2(centre.x - h, centre.y - h), ImVec2(centre.x + h, centre.y + h), icon, color);
}

// The shared hit area of the buttons, tiles and links here: it takes layout space and input but
// paints nothing, so the caller draws over the returned rectangle. The id must be unique within
// the current ImGui id scope. Callers pass the untranslated key, which keeps the id the same in
// every language.
Response clickable(std::string_view id, ImVec2 size, bool enabled = true) {
  const std::string label = "##" + std::string(id);
  ImGui::BeginDisabled(!enabled);
  // InvisibleButton asserts on a zero size, which a link would ask for when its text measures 0,
  // so each side is at least 1.
  const bool clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  // The item queries refer to the last submitted item, so they must run before anything else is
  // submitted. Masking clicked and hovered with enabled lets callers style and act on them without
  // checking again.
  Response r{clicked && enabled, ImGui::IsItemHovered() && enabled, ImGui::IsItemActive(), ImGui::GetItemRectMin(),
             ImGui::GetItemRectMax()};
  ImGui::EndDisabled();
  return r;
}

}  // namespace

// Builds a fresh set from the current look on each call, so a switch between light and dark shows
// the next time a widget asks. Keep the result for one frame at most.
FileViewColors file_view_colors() {
  const bool dark = visuals_prefer_dark();
  const paint::UiPalette& p = dark ? paint::UiPalette::dark() : paint::UiPalette::light();
  return FileViewColors{
      .page_background = p.side_pane_fill,
      .border = p.card_stroke,
      .text = p.text,
      .text_secondary = p.text_muted,
      .text_muted = p.text_faint,
      .accent = p.accent,
      .raised_fill = p.completion_fill,
      .hover_fill = p.hover_fill,
      .nav_fill = dark ? p.completion_fill : kNavLightFill,
      .nav_text = dark ? p.text : kNavLightText,
      .nav_highlight = white_at(dark ? 30 : 26),
  };
}

void file_view_text(ImDrawList& draw, ImVec2 at, std::string_view family, float size, ImU32 color,
                    std::string_view text) {
  // The view may not end in a null, and AddText is given only a start pointer, hence the copy.
  // When no font is found nothing is drawn, which agrees with the width of 0 measured below.
  if (text.empty()) return;
  const std::string s(text);
  if (ImFont* font = font_for_text(family, size, s)) draw.AddText(font, size, at, color, s.c_str());
}

float file_view_text_width(std::string_view family, float size, std::string_view text) {
  const std::string s(text);
  ImFont* font = font_for_text(family, size, s);
  // The huge width limit and the wrap of 0 turn wrapping off, so this measures the text as
  // file_view_text draws it. Family and size must be the same in both calls or the reserved space
  // will not fit.
  return font ? font->CalcTextSizeA(size, 1e9f, 0.0f, s.c_str()).x : 0.0f;
}

Response backstage_nav_button(IconKind icon, std::string_view label_key, bool selected, ImU32 text, ImU32 highlight) {
  const std::string_view label = tr(label_key);
  const Response r = clickable(label_key, ImVec2(kFileViewNavWidth, kNavHeight));
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // The selected entry gets the full highlight and a bar 4 wide at its left edge. Hover shows only
  // when the entry is not selected, at 0.55 of the highlight's alpha.
  if (selected) {
    draw.AddRectFilled(r.min, r.max, highlight);
    draw.AddRectFilled(r.min, ImVec2(r.min.x + 4.0f, r.max.y), text);
  } else if (r.hovered) {
    draw.AddRectFilled(r.min, r.max, scaled_alpha(highlight, 0.55f));
  }
  const float mid_y = (r.min.y + r.max.y) / 2.0f;
  icon_in(draw, ImVec2(r.min.x + 30.0f, mid_y), 17.0f, icon, text);
  // The text is placed by its top-left corner, so it starts 0.6 of its size above the middle, here
  // 8.4, to look centred on the row.
  file_view_text(draw, ImVec2(r.min.x + 50.0f, mid_y - 14.0f * 0.6f), "ui", 14.0f, text, label);
  describe_control("button", label, true, selected, r.min, r.max);
  return r;
}

void backstage_section_heading(std::string_view key) {
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  const std::string_view text = tr(key);
  // The position is read before the Dummy, which moves the cursor on. Drawing through the draw
  // list takes no layout space, so the Dummy reserves it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(file_view_text_width("ui-bold", 15.0f, text), 15.0f * 1.25f));
  file_view_text(*ImGui::GetWindowDrawList(), at, "ui-bold", 15.0f, file_view_colors().text, text);
  // This has to come before the closing spacer: the item rectangle is that of the last item, and
  // the spacer would replace the heading's.
  describe_control("heading", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
}

// Reserves the text's full unwrapped width and then draws into it, so a long note runs on in one
// line past a narrow column.
void backstage_note(std::string_view text) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(file_view_text_width("ui", 12.5f, text), 12.5f * 1.3f));
  file_view_text(*ImGui::GetWindowDrawList(), at, "ui", 12.5f, file_view_colors().text_secondary, text);
  describe_control("text", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

Response backstage_action_tile(IconKind icon, std::string_view label_key, bool enabled) {
  const std::string_view label = tr(label_key);
  // A disabled tile comes back never hovered, so it keeps the resting fill and border, and the
  // paler ink alone sets it apart.
  const Response r = clickable(label_key, ImVec2(96.0f, 88.0f), enabled);
  const FileViewColors colors = file_view_colors();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(r.min, r.max, r.hovered ? colors.hover_fill : colors.page_background, 6.0f);
  draw.AddRect(r.min, r.max, r.hovered ? colors.accent : colors.border, 6.0f, 0, 1.0f);
  const float mid_x = (r.min.x + r.max.x) / 2.0f;
  const ImU32 ink = enabled ? colors.text : colors.text_muted;
  icon_in(draw, ImVec2(mid_x, r.min.y + 32.0f), 30.0f, icon, ink);
  const std::string s(label);
  // Drawn directly because file_view_text neither wraps nor centres. The label wraps at 88,
  // leaving 4 on each side of the 96 wide tile. The measured width is that of the widest line, so
  // the block is centred as a whole: a width of 60 starts 30 left of the middle.
  if (ImFont* font = font_for_text("ui", 12.0f, s)) {
    const float wrap = 96.0f - 8.0f;
    const ImVec2 size = font->CalcTextSizeA(12.0f, 1e9f, wrap, s.c_str());
    draw.AddText(font, 12.0f, ImVec2(mid_x - size.x / 2.0f, r.min.y + 56.0f), ink, s.c_str(), nullptr, wrap);
  }
  describe_control("button", label, enabled, std::nullopt, r.min, r.max);
  return r;
}

Response backstage_list_tile(IconKind icon, std::string_view title_key, std::string_view description_key) {
  const std::string_view title = tr(title_key);
  const float width = std::min(ImGui::GetContentRegionAvail().x, kFileViewContentWidth);
  const Response r = clickable(title_key, ImVec2(width, 56.0f));
  const FileViewColors colors = file_view_colors();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (r.hovered) draw.AddRectFilled(r.min, r.max, colors.hover_fill, 4.0f);
  const float mid_y = (r.min.y + r.max.y) / 2.0f;
  icon_in(draw, ImVec2(r.min.x + 24.0f, mid_y), 24.0f, icon, colors.text);
  // Two lines share the row: the title is centred about 9 above the middle and the description
  // about 10 below it, so their tops lie 17.1 above and 2.8 below.
  file_view_text(draw, ImVec2(r.min.x + 52.0f, mid_y - 9.0f - 13.5f * 0.6f), "ui-bold", 13.5f, colors.text, title);
  file_view_text(draw, ImVec2(r.min.x + 52.0f, mid_y + 10.0f - 12.0f * 0.6f), "ui", 12.0f, colors.text_secondary,
                 tr(description_key));
  describe_control("button", title, true, std::nullopt, r.min, r.max);
  return r;
}

bool backstage_link(std::string_view label_key) {
  const std::string_view label = tr(label_key);
  const float width = file_view_text_width("ui", 13.0f, label);
  // The hit area is exactly as wide as the text, so the rest of the line does not react, and the
  // hover underline ends with the last letter.
  const Response r = clickable(label_key, ImVec2(width, 13.0f * 1.4f));
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 color = file_view_colors().accent;
  file_view_text(draw, r.min, "ui", 13.0f, color, label);
  if (r.hovered) draw.AddLine(ImVec2(r.min.x, r.max.y - 2.0f), ImVec2(r.max.x, r.max.y - 2.0f), color, 1.0f);
  describe_control("link", label, true, std::nullopt, r.min, r.max);
  return r.clicked;
}

void backstage_grid_label(std::string_view text) {
  // Needs an open table. Moving past the last column starts a new row, so labels and fields must
  // alternate without gaps.
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

bool backstage_checkbox(std::string_view label_key, bool& ticked) {
  const std::string label(tr(label_key));
  // The label is part of the checkbox's id, so the key is pushed as well: two settings whose
  // translations read the same still get separate ids.
  ImGui::PushID(label_key.data(), label_key.data() + label_key.size());
  const bool changed = ImGui::Checkbox(label.c_str(), &ticked);
  ImGui::PopID();
  // Runs after Checkbox, so it reports the value as the click has just left it.
  describe_control("checkbox", label, true, ticked, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return changed;
}

bool backstage_combo(std::string_view id, std::string_view name_key, const std::string& shown, float width) {
  const std::string label = "##" + std::string(id);
  // Applies to the next item only, so it must stay ahead of BeginCombo with no other widget
  // between them.
  ImGui::SetNextItemWidth(width);
  note_drawn_text(shown);
  const bool open = ImGui::BeginCombo(label.c_str(), shown.c_str());
  describe_control("combo box", tr(name_key), true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // What the closed combo shows, as a control of its own over the same place.
  describe_control("combo value", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return open;
}

// The label doubles as the ImGui id, so two entries with equal text in one list would clash. A
// click also closes the open list, as Selectable does by default inside a pop-up.
bool backstage_pick(const std::string& label, bool selected) {
  note_drawn_text(label);
  const bool clicked = ImGui::Selectable(label.c_str(), selected);
  describe_control("list item", label, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

}  // namespace tabulon::ui
