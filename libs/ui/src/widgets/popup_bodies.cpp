// Small bodies of pop-ups, menus and bars; see popup_bodies.hpp.
#include "widgets/filled_text.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/popup_bodies.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "widgets/keytip_badge.hpp"
#include "sent/widgets_sends.hpp"
#include "tabulon/engine/shortcut_text.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// Each cell is 36 points square and its icon is inset by 6 on every side, so the icon fills 24
// points while the whole cell takes the hover and the click.
constexpr float kGalleryCell = 36.0f;
constexpr float kGalleryInset = 6.0f;
constexpr float kNoticeFontSize = 12.5f;

ImU32 opaque(model::Rgb8 rgb) { return IM_COL32(rgb.r, rgb.g, rgb.b, 255); }

// A swatch's colour: theme colours against the default theme; what does not parse is black.
ImU32 swatch_color(std::string_view text) {
  // An automatic colour counts as black too; a colour that parses but does not resolve falls back
  // to a value-initialised Rgb8.
  const std::optional<model::Color> color = model::parse_hex_color(text);
  if (!color || color->is_auto()) return IM_COL32(0, 0, 0, 255);
  return opaque(color->resolve_rgb(model::Theme{}).value_or(model::Rgb8{}));
}

engine::JsonValue copy_format(const char* format) { return engine::JsonValue{{"format", format}}; }

// The lambdas capture nothing, which lets the table be constexpr; a JSON value is built only when
// its lambda is called.
constexpr MenuItem kShareEntries[] = {
    {"Export as PDF\u2026", {"file.exportPdf"}},
    {"Save a Copy as XLSX Workbook (.xlsx)\u2026", {"saveCopy", [] { return copy_format("xlsx"); }}, true},
    {"Export as CSV\u2026", {"saveCopy", [] { return copy_format("csv"); }}, true},
    {"Export as Web Page (.html)\u2026", {"saveCopy", [] { return copy_format("html"); }}, true},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run; export_menu draws the same
// table.
std::span<const MenuItem> share_entries() noexcept { return kShareEntries; }

namespace {

// The drawn lines of a border preset on a square: which sides, and which of them thick or
// double; "inside" and "all" add the cross.
struct PresetLines {
  std::string_view preset;
  bool top, bottom, left, right, cross;
  // Applies to the bottom edge alone; border_preview takes the larger of this and the outer width,
  // so it can thicken that edge but never thin it.
  float bottom_width;
  bool bottom_double;
};
// "none" has no line set and so shows only the faint grid. The 2.5 of "thickOutside" covers just
// its bottom edge: border_preview thickens the other three sides by testing that name, so another
// preset with thick sides needs a change there as well.
constexpr PresetLines kPresetLines[] = {
    {"bottom", false, true, false, false, false, 1.0f, false},
    {"top", true, false, false, false, false, 1.0f, false},
    {"left", false, false, true, false, false, 1.0f, false},
    {"right", false, false, false, true, false, 1.0f, false},
    {"none", false, false, false, false, false, 1.0f, false},
    {"all", true, true, true, true, true, 1.0f, false},
    {"outside", true, true, true, true, false, 1.0f, false},
    {"thickOutside", true, true, true, true, false, 2.5f, false},
    {"doubleBottom", false, true, false, false, false, 1.0f, true},
    {"thickBottom", false, true, false, false, false, 2.5f, false},
    {"topBottom", true, true, false, false, false, 1.0f, false},
    {"topThickBottom", true, true, false, false, false, 2.5f, false},
    {"topDoubleBottom", true, true, false, false, false, 1.0f, true},
    {"inside", false, false, false, false, true, 1.0f, false},
};

// Paints the faint square and cross first and the preset's own lines over them, so the sides a
// preset leaves out stay visible as a guide.
void border_preview(ImDrawList& draw, ImVec2 lo, ImVec2 hi, std::string_view preset, ImU32 ink, ImU32 faint) {
  const float mx = (lo.x + hi.x) / 2.0f, my = (lo.y + hi.y) / 2.0f;
  draw.AddRect(lo, hi, faint);
  draw.AddLine(ImVec2(mx, lo.y), ImVec2(mx, hi.y), faint);
  draw.AddLine(ImVec2(lo.x, my), ImVec2(hi.x, my), faint);
  const PresetLines* lines = nullptr;
  for (const PresetLines& row : kPresetLines)
    if (row.preset == preset) lines = &row;
  // A preset without a row keeps the faint grid and gets no ink.
  if (!lines) return;
  const float outer = preset == "thickOutside" ? 2.5f : 1.0f;
  if (lines->top) draw.AddLine(lo, ImVec2(hi.x, lo.y), ink, outer);
  if (lines->left) draw.AddLine(lo, ImVec2(lo.x, hi.y), ink, outer);
  if (lines->right) draw.AddLine(ImVec2(hi.x, lo.y), hi, ink, outer);
  if (lines->bottom) {
    // For "topThickBottom" the outer width is 1 and the bottom width 2.5, so the top edge stays
    // thin and the bottom one is drawn at 2.5.
    draw.AddLine(ImVec2(lo.x, hi.y), hi, ink, std::max(outer, lines->bottom_width));
    // The second line of a double edge goes 2.5 points further up, inside the square, so the two
    // thin lines stay apart.
    if (lines->bottom_double) draw.AddLine(ImVec2(lo.x, hi.y - 2.5f), ImVec2(hi.x, hi.y - 2.5f), ink);
  }
  if (lines->cross) {
    draw.AddLine(ImVec2(mx, lo.y), ImVec2(mx, hi.y), ink);
    draw.AddLine(ImVec2(lo.x, my), ImVec2(hi.x, my), ink);
  }
}

// The one loop behind both kinds of menu. A chosen entry runs at once, inside the loop, and the
// entries after it are still drawn in that frame.
void draw_entries(App& app, std::span<const MenuItem> entries, bool translated) {
  for (const MenuItem& entry : entries) {
    if (entry.label == kMenuSeparator) {
      menu_separator();
      continue;
    }
    const bool chosen = menu_item_entry(translated ? tr(entry.label) : entry.label);
    // In key-tip mode an entry shows the letter that runs it.
    const std::string target = entry.opens_dialog ? "dialog:" + std::string(entry.target.id) : std::string(entry.target.id);
    // The rectangle calls refer to the last item submitted, so nothing may be submitted between
    // the entry and its badge. The "dialog:" prefix is the spelling collect_keytips_matching
    // expects, and the parameters tell apart entries that share a target, such as the copies saved
    // as xlsx, csv and html.
    if (app.keytips.typed)
      draw_menu_entry_keytip(app, target, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), entry.target.make_params());
    if (chosen) run_menu_entry(app, entry);
  }
}

}  // namespace

// A shortcut hint in an entry shows this platform's keys.
bool menu_item_entry(std::string_view label) {
  // The width below is measured on this converted text and not on the label, since the platform's
  // key names can differ in length. The view in `shown` points into it, so it has to live until
  // the entry is described.
  const std::string text = engine::this_platforms_keys(label);
  const std::string_view shown = text;
  const float width = std::max(kMenuItemWidth, ImGui::CalcTextSize(text.c_str()).x + 2.0f * ImGui::GetStyle().ItemSpacing.x);
  // A choice closes the drop-down and every menu it was opened from.
  const bool chosen = ImGui::Selectable(text.c_str(), false, 0, ImVec2(width, kMenuItemHeight));
  describe_control("menu item", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return chosen;
}

void menu_separator() {
  ImGui::Separator();
  describe_control("separator", "", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// Labels here are translation keys; fixed_menu_items shows its labels just as they are given.
void menu_items(App& app, std::span<const MenuItem> entries) { draw_entries(app, entries, true); }
void fixed_menu_items(App& app, std::span<const MenuItem> entries) { draw_entries(app, entries, false); }

// The dialog flag is tested first, so the id of a dialog entry is never taken for a command. Paste
// goes through the app's own call instead of being dispatched; every other command is dispatched
// with its target.
void run_menu_entry(App& app, const MenuItem& entry) {
  if (entry.opens_dialog)
    app.open_dialog(std::string(entry.target.id), entry.target.make_params());
  else if (entry.target.id == "edit.paste")
    app.paste();
  else
    app.dispatch(entry.target);
}

// The selectable has no visible label: it supplies the hit area and highlight, and the preview and
// text are painted over it. The result only reports the click; applying the preset is left to the
// caller.
bool border_picker(std::string_view label, std::string_view preset) {
  const std::string text(label);
  // Read before the selectable moves the cursor. The selectable's own rectangle reaches a little
  // past this point to cover the item spacing, so the preview and text are placed from here, not
  // from its left edge.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  constexpr float kPreview = 14.0f, kIndent = 26.0f;
  const float width = std::max(kMenuItemWidth, ImGui::CalcTextSize(text.c_str()).x + kIndent + 12.0f);
  // Every entry uses the same "##border" id, so the label pushed here is what keeps the entries of
  // one menu distinct.
  ImGui::PushID(text.c_str());
  const bool chosen = ImGui::Selectable("##border", false, 0, ImVec2(width, kMenuItemHeight));
  ImGui::PopID();
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Centres the preview in the row: for a row from 100 to 124 it is (100 + 124 - 14) / 2 = 105,
  // which leaves 5 points above and below.
  const float top = (lo.y + hi.y - kPreview) / 2.0f;
  border_preview(draw, ImVec2(start.x + 4.0f, top), ImVec2(start.x + 4.0f + kPreview, top + kPreview), preset,
                 palette.text, palette.separator);
  draw.AddText(ImVec2(start.x + kIndent, (lo.y + hi.y - ImGui::GetTextLineHeight()) / 2.0f), palette.text,
               text.c_str());
  describe_control("menu item", label, true, std::nullopt, lo, hi);
  return chosen;
}

// Draws the table without draw_entries, so no key-tip badges appear and a separator row would come
// out as an ordinary entry.
void export_menu(App& app) {
  for (const MenuItem& entry : kShareEntries)
    if (menu_item_entry(tr(entry.label))) run_menu_entry(app, entry);
}

void icon_gallery(App& app) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Taken once, before any cell moves the cursor; every wrap test compares with this fixed screen
  // position.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  // The 2-point gap also stands in the wrap test below, so the two must change together. With 200
  // points of room, five cells end at 5 * 36 + 4 * 2 = 188; a sixth would end at 226 and starts a
  // new row.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 2.0f));
  // Before the first cell, the last item is something outside the gallery, so its rectangle must
  // not decide the wrapping.
  bool first = true;
  for (const NamedIcon& icon : named_icons()) {
    // Cells flow left to right and wrap at the pop-up's edge.
    if (!first && ImGui::GetItemRectMax().x + 2.0f + kGalleryCell <= right) ImGui::SameLine();
    first = false;
    ImGui::PushID(icon.name.data(), icon.name.data() + icon.name.size());
    const bool clicked = ImGui::InvisibleButton("icon", ImVec2(kGalleryCell, kGalleryCell));
    ImGui::PopID();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const bool hovered = ImGui::IsItemHovered();
    // Painted before the icon so that the fill lies beneath it.
    if (hovered) draw.AddRectFilled(lo, hi, palette.hover_fill, 4.0f);
    paint_icon(draw, ImVec2(lo.x + kGalleryInset, lo.y + kGalleryInset), ImVec2(hi.x - kGalleryInset, hi.y - kGalleryInset),
               icon.kind, palette.text);
    // The name is a view that need not end in a null byte, hence the explicit length.
    if (hovered) ImGui::SetTooltip("%.*s", static_cast<int>(icon.name.size()), icon.name.data());
    describe_control("button", icon.name, true, std::nullopt, lo, hi);
    // The loop goes on after a click, so the remaining cells are drawn and the style variable is
    // still popped.
    if (clicked) {
      SentCommand insert = sent::insert_icon(icon.name);
      app.dispatch(std::move(insert));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::PopStyleVar();
}

// Translates on each call. standard_colors_row pairs names with colours by index, so this order
// has to match the colours passed with them.
std::array<std::string, 10> standard_color_names() {
  constexpr std::array<std::string_view, 10> kNames = {"Dark Red",    "Red",   "Orange",     "Yellow",    "Light Green",
                                                       "Green",       "Light Blue", "Blue", "Dark Blue", "Purple"};
  std::array<std::string, 10> out;
  for (std::size_t i = 0; i < kNames.size(); ++i) out[i] = std::string(tr(kNames[i]));
  return out;
}

// Columns 0 to 3 have names of their own and the accents count from 1 after them: column 4 is
// "Accent 1", column 9 "Accent 6".
std::string theme_color_name(std::size_t col, std::size_t row) {
  constexpr std::array<std::string_view, 4> kBase = {"Background 1", "Text 1", "Background 2", "Text 2"};
  std::string name = col < kBase.size() ? std::string(tr(kBase[col]))
                                        : filled(tr("Accent {n}"), "{n}", std::to_string(col - kBase.size() + 1));
  // The tint rows of the palette: plain, three lighter, two darker.
  constexpr std::array<int, 6> kPercent = {0, 80, 60, 40, 25, 50};
  // A row beyond the table also gives the plain name, which keeps the index below in range.
  if (row == 0 || row >= kPercent.size()) return name;
  const std::string_view shade = row <= 3 ? tr("{color}, Lighter {n}%") : tr("{color}, Darker {n}%");
  // Column 4, row 1 reads "Accent 1, Lighter 80%" and row 4 "Accent 1, Darker 25%" when
  // untranslated. The accent's own "{n}" is already filled by now, so the outer call meets just
  // the percentage's.
  return filled(filled(shade, "{color}", name), "{n}", std::to_string(kPercent[row]));
}

// `picked` is written only on a click and otherwise keeps what the caller put there.
void standard_colors_row(std::span<const std::string_view> colors, std::optional<std::pair<int, std::size_t>> marked,
                         std::optional<std::string>& picked, std::span<const std::string> names) {
  // The row number a mark must carry to fall on these swatches; it follows rows 0 to 5, the ones
  // theme_color_name knows.
  constexpr int kRow = 6;
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, ImGui::GetStyle().ItemSpacing.y));
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(16.0f, 14.0f));
    ImGui::PopID();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    draw.AddRectFilled(lo, hi, swatch_color(colors[i]));
    if (ImGui::IsItemHovered() || (marked && marked->first == kRow && marked->second == i))
      draw.AddRect(ImVec2(lo.x - 1.0f, lo.y - 1.0f), ImVec2(hi.x + 1.0f, hi.y + 1.0f), palette.accent, 0.0f, 0, 1.5f);
    // Names may be fewer than colours, or none: a swatch without one simply has no tooltip.
    if (ImGui::IsItemHovered() && i < names.size()) show_described_tooltip(names[i]);
    describe_control("button", colors[i], true, std::nullopt, lo, hi);
    if (clicked) picked = std::string(colors[i]);
  }
  ImGui::PopStyleVar();
}

// Only ever sets `confirmed`, never clears it, so the caller must start it as false. Enter counts
// wherever the focus is, not just on the button, and a held key counts once because repeats are
// off.
void ok_button_with_enter(bool& confirmed) {
  const bool clicked = ImGui::Button("  OK  ");
  describe_control("button", "OK", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  if (clicked || enter) confirmed = true;
}

// Buttons are laid out from right to left: `x` comes in as the left edge of the neighbour and
// leaves as this button's own. With a label 40 wide and x at 500, the button is 56 wide and spans
// 438 to 494, 6 points short of the neighbour.
bool notice_button(const char* id, const std::string& label, float& x, float top) {
  ImFont* font = font_for_text("ui", kNoticeFontSize, label);
  const ImVec2 text = font->CalcTextSizeA(kNoticeFontSize, 1e9f, 0.0f, label.c_str());
  const ImVec2 size(text.x + 16.0f, 20.0f);
  x -= size.x + 6.0f;
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  // The identity comes from `id` and not the label, so a button whose text changes, such as "Show
  // All" and "Show Less", remains the same control.
  const bool clicked = ImGui::InvisibleButton(id, size);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(lo, hi, ImGui::IsItemHovered() ? palette.hover_fill : palette.button_fill, 4.0f);
  draw.AddRect(lo, hi, palette.button_stroke, 4.0f);
  draw.AddText(font, kNoticeFontSize, ImVec2(lo.x + 8.0f, (lo.y + hi.y - text.y) / 2.0f), palette.text, label.c_str());
  describe_control("button", label, true, std::nullopt, lo, hi);
  return clicked;
}

// Returns the left edge of the leftmost button, from which notice_bar_panel places its own button
// and cuts the text. Clicks are only recorded here; the caller acts on them once the panel has
// ended, so the notice stays valid while it is drawn.
float notice_bar_actions(float right, float top, ImU32 icon_color, const Notice& notice, bool& dismissed,
                         std::optional<NoticeAction>& chosen) {
  constexpr float kDismiss = 20.0f;
  float x = right - kDismiss;
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  if (icon_button(IconKind::Close, icon_color, "Dismiss", kDismiss, kDismiss).clicked) dismissed = true;
  if (!notice.action) return x;
  // Stores a copy of the action, so the choice does not depend on the notice staying alive.
  if (notice_button("notice_action", std::string(tr(notice.action->label)), x, top)) chosen = *notice.action;
  return x;
}

// The icon is a plain dummy item, so clicks and hover count on the label's row alone, and the
// returned rectangle leaves the icon out.
Response chart_kind_choice(std::string_view kind, std::size_t index, std::size_t current, std::string_view label,
                           ImU32 icon_color) {
  ImGui::Dummy(ImVec2(22.0f, 22.0f));
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  // Looks for an icon named after the kind plus " chart", then for the bare kind, and settles for
  // the general chart icon when neither exists.
  paint_icon(*ImGui::GetWindowDrawList(), ImVec2(lo.x + 2.0f, lo.y + 2.0f), ImVec2(hi.x - 2.0f, hi.y - 2.0f),
             icon_by_name(std::string(kind) + " chart").value_or(icon_by_name(kind).value_or(IconKind::Chart)),
             icon_color);
  ImGui::SameLine();
  const bool selected = index == current;
  ImGui::PushID(static_cast<int>(index));
  Response r;
  r.clicked = ImGui::Selectable(std::string(label).c_str(), selected, 0, ImVec2(0.0f, 22.0f));
  ImGui::PopID();
  r.hovered = ImGui::IsItemHovered();
  // Stays true for as long as the mouse button is held on the row, whereas `clicked` is true for a
  // single frame.
  r.pressed = ImGui::IsItemActive();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  describe_control("list item", label, true, selected, r.min, r.max);
  return r;
}

// The title is drawn before the wrap position is pushed and so stays on one line; the description
// wraps at the window's right edge, which is what 0 stands for.
void callout_text(std::string_view title, std::string_view description) {
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(description.data(), description.data() + description.size());
  ImGui::PopTextWrapPos();
}

}  // namespace tabulon::ui
