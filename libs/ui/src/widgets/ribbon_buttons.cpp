// The ribbon's buttons, toggles and separators.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paint/ui_palette.hpp"
#include "tabulon/engine/chords.hpp"
#include "tabulon/engine/shortcut_text.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// Each widget here reserves its space first, through an invisible item made by `region`, and then
// paints its background, icon and text over the rectangle that came back. The paint order matters
// because later draw calls cover earlier ones. The sizing functions measure labels with the same
// helpers and sizes that the drawing code uses, so a change to one must be matched in the other.
// Nothing is remembered between calls: the caller passes in state such as `selected` or `enabled`
// and acts on the returned clicks.
constexpr float kLargeLabelSize = 11.5f;
constexpr float kSmallLabelSize = 12.5f;
constexpr float kArrowSide = 10.0f;

struct Line {
  std::string text;
  float width = 0.0f;
};

// Translates first and splits afterwards, so a translation decides its own line breaks. The result
// always holds at least one line: an empty label gives one empty line, and "A\nB" gives two.
// Callers rely on this when they treat the last line as the one that carries the arrow.
std::vector<Line> label_lines(std::string_view label, float size) {
  std::vector<Line> lines;
  const std::string_view shown = tr(label);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = shown.find('\n', start);
    std::string text(shown.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    ImFont* font = font_for_text("ui", size, text);
    // The huge maximum width and the zero wrap width make this the natural, unwrapped width.
    // Without a font the width is 0, which agrees with `draw_text` drawing nothing.
    const float width = font ? font->CalcTextSizeA(size, 1e9f, 0.0f, text.c_str()).x : 0.0f;
    lines.push_back(Line{std::move(text), width});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

float text_width(std::string_view text, float size) {
  const std::string s(text);
  ImFont* font = font_for_text("ui", size, s);
  return font ? font->CalcTextSizeA(size, 1e9f, 0.0f, s.c_str()).x : 0.0f;
}

void draw_text(ImDrawList& draw, ImVec2 pos, float size, ImU32 color, const std::string& text) {
  if (ImFont* font = font_for_text("ui", size, text)) draw.AddText(font, size, pos, color, text.c_str());
}

// An arrow of the drop-down kind, 10 points square, centred on `centre`.
void menu_arrow(ImDrawList& draw, ImVec2 centre) {
  const float h = kArrowSide / 2.0f;
  paint_icon(draw, ImVec2(centre.x - h, centre.y - h), ImVec2(centre.x + h, centre.y + h), IconKind::ChevronDown,
             paint::UiPalette::current().text_muted);
}

void icon_at(ImDrawList& draw, ImVec2 centre, float side, IconKind icon, ImU32 color) {
  const float h = side / 2.0f;
  paint_icon(draw, ImVec2(centre.x - h, centre.y - h), ImVec2(centre.x + h, centre.y + h), icon, color);
}

// The toolkit's item just laid out, as a response; the background a button gets from it.
Response item_response(bool clicked) {
  // These queries all refer to the item submitted last, so this must run before another item is
  // laid out.
  return Response{clicked, ImGui::IsItemHovered(), ImGui::IsItemActive(), ImGui::GetItemRectMin(),
                  ImGui::GetItemRectMax()};
}

void button_background(ImDrawList& draw, const Response& r, float rounding) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  // Pressed is tested first because a held button is usually hovered too. An idle button gets no
  // fill, so whatever lies behind it shows through.
  if (r.pressed)
    draw.AddRectFilled(r.min, r.max, palette.pressed_fill, rounding);
  else if (r.hovered)
    draw.AddRectFilled(r.min, r.max, palette.hover_fill, rounding);
}

// A tip as drawn and described: translated, with its shortcut hint in this platform's keys
// (the tables keep the hints as written).
std::string shown_tip(std::string_view tip) { return engine::this_platforms_keys(tr(tip)); }

void tooltip(bool hovered, std::string_view text) {
  if (!hovered || text.empty()) return;
  const std::string shown = shown_tip(text);
  // The text goes through "%s" so that a percent sign in a translation is not read as a format.
  ImGui::SetTooltip("%s", shown.c_str());
}

ImU32 ink(bool enabled) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  return enabled ? palette.text : palette.text_faint;
}

// An interactive region of `size` whose id is made from the texts; disabled regions never click.
Response region(std::string_view id_a, std::string_view id_b, ImVec2 size, bool enabled) {
  // The toolkit hashes the whole string, including what follows "##", so "Borders##main" and
  // "Borders##arrow" are separate items. Two regions with the same pair of texts in one id scope
  // would clash.
  const std::string id = std::string(id_a) + "##" + std::string(id_b);
  ImGui::BeginDisabled(!enabled);
  // The toolkit does not accept a zero-sized invisible button, so each side is raised to at least
  // 1 point.
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  Response r = item_response(clicked && enabled);
  ImGui::EndDisabled();
  // Clearing both flags keeps a disabled button from getting a background or a tooltip in the
  // callers.
  if (!enabled) r.hovered = r.pressed = false;
  return r;
}

}  // namespace

std::string tip_with_chord(std::string_view tip, std::string_view command) {
  std::string text(tr(tip));
  // Only the last parenthesised group is cut, and only when it ends the tip: "Fill (down) (X)"
  // becomes "Fill (down)" before the chord is added. A tip with no such ending is kept whole and
  // simply gains the chord.
  if (text.ends_with(')'))
    if (const std::size_t open = text.rfind(" ("); open != std::string::npos) text.resize(open);
  if (const std::optional<std::string> chord = engine::command_chord_text(command)) text += " (" + *chord + ")";
  return text;
}

ImVec2 large_button_size(std::string_view label, bool has_menu) {
  const std::vector<Line> lines = label_lines(label, kLargeLabelSize);
  float widest = 0.0f;
  for (std::size_t i = 0; i < lines.size(); ++i)
    widest = std::max(widest, lines[i].width + (has_menu && i + 1 == lines.size() ? kMenuArrowSpace : 0.0f));
  return ImVec2(std::max(kLargeButtonMinWidth, widest + 12.0f), kLargeButtonHeight);
}

ImVec2 small_button_size(std::string_view label, bool has_menu) {
  const std::string_view shown = label.empty() ? label : tr(label);
  // The 24 points are the icon's column and the 6 are padding after the text. A label 40 wide
  // gives 70, or 82 with a menu; without a label the button is 24 or 36 wide.
  const float width = shown.empty() ? 24.0f : text_width(shown, kSmallLabelSize) + 6.0f + 24.0f;
  return ImVec2(width + (has_menu ? 12.0f : 0.0f), kSmallButtonHeight);
}

Response ribbon_large_button(IconKind icon, std::string_view label, std::string_view tip, bool has_menu, bool enabled) {
  const std::vector<Line> lines = label_lines(label, kLargeLabelSize);
  const Response r = region(label, tip, large_button_size(label, has_menu), enabled);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  button_background(draw, r, 5.0f);
  const float mid_x = (r.min.x + r.max.x) / 2.0f;
  icon_at(draw, ImVec2(mid_x, r.min.y + 21.0f), 30.0f, icon, ink(enabled));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    const float width = lines[i].width + (has_menu && last ? kMenuArrowSpace : 0.0f);
    const float left = mid_x - width / 2.0f;
    // Line centres fall 46, 59 and so on below the top, so two lines fit in the 72-point button.
    const float centre_y = r.min.y + 46.0f + 13.0f * static_cast<float>(i);
    draw_text(draw, ImVec2(left, centre_y - kLargeLabelSize * 0.65f), kLargeLabelSize, ink(enabled), lines[i].text);
    if (has_menu && last) menu_arrow(draw, ImVec2(left + width - kArrowSide / 2.0f, centre_y + 1.0f));
  }
  tooltip(r.hovered, tip);
  describe_control("button", one_line_label(tr(label)), enabled, std::nullopt, r.min, r.max);
  return r;
}

SplitResponse ribbon_large_split_button(IconKind icon, std::string_view label, std::string_view tip) {
  constexpr float kMainHeight = 40.0f;
  const std::vector<Line> lines = label_lines(label, kLargeLabelSize);
  const ImVec2 size = large_button_size(label, true);
  // Saved before the first region is submitted, because submitting it moves the cursor.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const Response main = region(label, "main", ImVec2(size.x, kMainHeight), true);
  // Placing the cursor explicitly puts the arrow half directly under the main half, with no item
  // spacing between them. It gets the remaining 72 - 40 = 32 points.
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + kMainHeight));
  const Response arrow = region(label, "arrow", ImVec2(size.x, size.y - kMainHeight), true);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Both backgrounds are painted before any content, since the label, although measured from the
  // main half's top, lies in the arrow half.
  button_background(draw, main, 5.0f);
  button_background(draw, arrow, 5.0f);
  const float mid_x = (main.min.x + main.max.x) / 2.0f;
  icon_at(draw, ImVec2(mid_x, main.min.y + 21.0f), 30.0f, icon, ink(true));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    const float width = lines[i].width + (last ? kMenuArrowSpace : 0.0f);
    const float left = mid_x - width / 2.0f;
    const float centre_y = main.min.y + 46.0f + 13.0f * static_cast<float>(i);
    draw_text(draw, ImVec2(left, centre_y - kLargeLabelSize * 0.65f), kLargeLabelSize, ink(true), lines[i].text);
    if (last) menu_arrow(draw, ImVec2(left + width - kArrowSide / 2.0f, centre_y + 1.0f));
  }
  tooltip(main.hovered || arrow.hovered, tip);
  const std::string name = one_line_label(tr(label));
  describe_control("button", name, true, std::nullopt, main.min, main.max);
  describe_control("button", name + " menu", true, std::nullopt, arrow.min, arrow.max);
  return SplitResponse{main.clicked, arrow};
}

Response ribbon_small_button(IconKind icon, std::string_view label, std::string_view tip, bool has_menu, bool enabled,
                             std::string_view name) {
  const std::string shown(label.empty() ? label : tr(label));
  const Response r = region(label, tip, small_button_size(label, has_menu), enabled);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  button_background(draw, r, 4.0f);
  const float mid_y = (r.min.y + r.max.y) / 2.0f;
  icon_at(draw, ImVec2(r.min.x + 12.0f, mid_y), 16.0f, icon, ink(enabled));
  if (!shown.empty()) draw_text(draw, ImVec2(r.min.x + 24.0f, mid_y - kSmallLabelSize * 0.65f), kSmallLabelSize, ink(enabled), shown);
  if (has_menu) menu_arrow(draw, ImVec2(r.max.x - 7.0f, mid_y + 1.0f));
  tooltip(r.hovered, tip);
  // The name falls back in order: the visible label, then `name`, then the tip. `shown` is already
  // translated, while the other two are translated here.
  const std::string described = !shown.empty() ? one_line_label(shown) : name.empty() ? shown_tip(tip) : std::string(tr(name));
  describe_control("button", described, enabled, std::nullopt, r.min, r.max);
  return r;
}

// The id comes from the tip alone, so two icon buttons in the same id scope need different tips.
Response icon_button(IconKind icon, ImU32 color, std::string_view tip, float width, float height) {
  const Response r = region("icon", tip, ImVec2(width, height), true);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  button_background(draw, r, 4.0f);
  icon_at(draw, ImVec2((r.min.x + r.max.x) / 2.0f, (r.min.y + r.max.y) / 2.0f), 16.0f, icon, color);
  tooltip(r.hovered, tip);
  describe_control("button", shown_tip(tip), true, std::nullopt, r.min, r.max);
  return r;
}

SplitResponse split_button(IconKind icon, std::optional<ImU32> color_bar, std::string_view name, std::string_view tip) {
  constexpr float kMainWidth = 25.0f;
  if (tip.empty()) tip = name;
  const Response main = region(name, "main", ImVec2(kMainWidth, kSplitButtonSize.y), true);
  // Zero spacing makes the halves touch: 25 points for the main one and 38 - 25 = 13 for the
  // arrow.
  ImGui::SameLine(0.0f, 0.0f);
  const Response arrow = region(name, "arrow", ImVec2(kSplitButtonSize.x - kMainWidth, kSplitButtonSize.y), true);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const paint::UiPalette& palette = paint::UiPalette::current();
  // Hovering either half lights both as one shape, and the dividing line appears only then.
  if (main.hovered || arrow.hovered) {
    draw.AddRectFilled(main.min, arrow.max, palette.hover_fill, 4.0f);
    draw.AddLine(ImVec2(arrow.min.x, main.min.y + 3.0f), ImVec2(arrow.min.x, main.max.y - 3.0f), palette.separator, 1.0f);
  }
  // The icon is centred 10 points down, not 12, to leave room for the colour bar: it spans 2 to
  // 18, and the bar spans 19 to 22 of the 24 points.
  icon_at(draw, ImVec2(main.min.x + 12.5f, main.min.y + 10.0f), 16.0f, icon, palette.text);
  if (color_bar)
    draw.AddRectFilled(ImVec2(main.min.x + 4.0f, main.max.y - 5.0f), ImVec2(main.min.x + 21.0f, main.max.y - 2.0f), *color_bar);
  menu_arrow(draw, ImVec2((arrow.min.x + arrow.max.x) / 2.0f, (arrow.min.y + arrow.max.y) / 2.0f));
  tooltip(main.hovered, tip);
  describe_control("button", shown_tip(name), true, std::nullopt, main.min, main.max);
  describe_control("button", shown_tip(name) + " menu", true, std::nullopt, arrow.min, arrow.max);
  return SplitResponse{main.clicked, arrow};
}

Response icon_toggle(IconKind icon, bool selected, std::string_view name, std::string_view tip) {
  if (tip.empty()) tip = name;
  const Response r = region("toggle", name, kIconToggleSize, true);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const paint::UiPalette& palette = paint::UiPalette::current();
  // The selected look wins over hover, so a selected toggle does not change under the pointer.
  if (selected) {
    draw.AddRectFilled(r.min, r.max, palette.pressed_fill, 4.0f);
    draw.AddRect(r.min, r.max, palette.separator, 4.0f, 0, 1.0f);
  } else if (r.hovered) {
    draw.AddRectFilled(r.min, r.max, palette.hover_fill, 4.0f);
  }
  icon_at(draw, ImVec2((r.min.x + r.max.x) / 2.0f, (r.min.y + r.max.y) / 2.0f), 16.0f, icon, palette.text);
  tooltip(r.hovered, tip);
  describe_control("check box", shown_tip(name), true, selected, r.min, r.max);
  return r;
}

Response combo_field(std::string_view tip, const std::string& text, float width) {
  // The id is built from the tip and not from `text`, so the field stays the same item when its
  // value changes.
  const Response r = region("combo", tip, ImVec2(width, kSmallButtonHeight), true);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const paint::UiPalette& palette = paint::UiPalette::current();
  draw.AddRectFilled(r.min, r.max, r.hovered ? palette.hover_fill : palette.card_fill, 4.0f);
  draw.AddRect(r.min, r.max, palette.separator, 4.0f, 0, 1.0f);
  const float mid_y = (r.min.y + r.max.y) / 2.0f;
  // Long text is cut off before the arrow's space. The clip must be popped before the arrow is
  // drawn, or the arrow would be cut away as well.
  draw.PushClipRect(r.min, ImVec2(r.max.x - kMenuArrowSpace, r.max.y), true);
  draw_text(draw, ImVec2(r.min.x + 5.0f, mid_y - kSmallLabelSize * 0.65f), kSmallLabelSize, palette.text, text);
  draw.PopClipRect();
  menu_arrow(draw, ImVec2(r.max.x - 8.0f, mid_y + 1.0f));
  tooltip(r.hovered, tip);
  describe_control("combo box", shown_tip(tip), true, std::nullopt, r.min, r.max);
  return r;
}

void ribbon_group_separator() {
  // The dummy item only reserves space and takes no clicks. The line runs down its middle, 6
  // points short at each end.
  ImGui::Dummy(kGroupSeparatorSize);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const float x = (lo.x + hi.x) / 2.0f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x, lo.y + 6.0f), ImVec2(x, hi.y - 6.0f), paint::UiPalette::current().separator,
                                      1.0f);
}

}  // namespace tabulon::ui
