// The notice bar under the ribbon: the notice's text, its action and Dismiss at the right end.
#include <imgui.h>

#include <algorithm>
#include <span>
#include <string>

#include "widgets/frame_band.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

namespace {

constexpr float kNoticeHeight = 30.0f;
constexpr float kNoticeTextSize = 12.5f;
constexpr float kListPad = 4.0f;
constexpr float kItemGap = 4.0f;
constexpr float kMaxListHeight = 220.0f;

// The two notice glyphs, drawn: an "i" in a circle for information, a "!" in a triangle for a
// warning.
void notice_glyph(ImDrawList& draw, ImVec2 lo, int kind, ImU32 colour) {
  const ImVec2 mid(lo.x + 8.0f, lo.y + 8.0f);
  if (kind == 1) {
    draw.AddTriangle(ImVec2(mid.x, lo.y + 1.0f), ImVec2(lo.x + 15.5f, lo.y + 15.0f), ImVec2(lo.x + 0.5f, lo.y + 15.0f),
                     colour, 1.5f);
    draw.AddLine(ImVec2(mid.x, lo.y + 5.5f), ImVec2(mid.x, lo.y + 10.5f), colour, 1.5f);
    draw.AddCircleFilled(ImVec2(mid.x, lo.y + 12.8f), 1.0f, colour);
    return;
  }
  draw.AddCircle(mid, 7.0f, colour, 24, 1.5f);
  draw.AddCircleFilled(ImVec2(mid.x, lo.y + 4.8f), 1.0f, colour);
  draw.AddLine(ImVec2(mid.x, lo.y + 7.0f), ImVec2(mid.x, lo.y + 12.0f), colour, 1.5f);
}

// The text cut at a character boundary so that it and an ellipsis fit the width.
std::string elided(ImFont& font, const std::string& text, float width) {
  const auto measure = [&](const std::string& t) { return font.CalcTextSizeA(kNoticeTextSize, 1e9f, 0.0f, t.c_str()).x; };
  if (measure(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    std::size_t last = cut.size() - 1;  // the last character's first byte
    while (last > 0 && (static_cast<unsigned char>(cut[last]) & 0xC0) == 0x80) --last;
    cut.erase(last);
    if (measure(cut + "\u2026") <= width) break;
  }
  return cut + "\u2026";
}

// The room the text has: from its left edge to 12 points before the buttons.
float text_room(float left, float actions_left) { return std::max(0.0f, actions_left - 12.0f - left); }

float text_left(ImVec2 lo) { return lo.x + 12.0f + 16.0f + 6.0f; }

// What the bar stands for, each read whole when it is expanded: its items, or its text.
std::span<const std::string> notice_items(const Notice& notice) {
  return notice.items.empty() ? std::span<const std::string>(&notice.text, 1) : std::span<const std::string>(notice.items);
}

// A notice reads whole in its row when it stands for one item, that item is its text, and the
// text fits before the buttons.
bool reads_whole(const Notice& notice, float room) {
  const std::span<const std::string> items = notice_items(notice);
  if (items.size() > 1 || items.front() != notice.text) return false;
  ImFont* font = font_for_text("ui", kNoticeTextSize, notice.text);
  return font->CalcTextSizeA(kNoticeTextSize, 1e9f, 0.0f, notice.text.c_str()).x <= room;
}

// The expanded list's height at the bar's width: each item wrapped, one under the other, at
// most kMaxListHeight (the list scrolls beyond).
float list_height(const Notice& notice, float width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;  // after each row of the list
  float height = 2.0f * kListPad + spacing;
  for (const std::string& item : notice_items(notice)) {
    ImFont* font = font_for_text("ui", kNoticeTextSize, item);
    height += font->CalcTextSizeA(kNoticeTextSize, 1e9f, std::max(1.0f, width), item.c_str()).y + kItemGap + spacing;
    if (height >= kMaxListHeight) return kMaxListHeight;
  }
  return height;
}

// The bar's frame and row over [lo, hi]: a 1-point outline and the kind's glyph in the notice
// colour, then the text at 12.5 points, cut with an ellipsis before `actions_left`.
void notice_frame_row(const Notice& notice, ImU32 colour, ImVec2 lo, ImVec2 hi, float actions_left) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRect(ImVec2(lo.x + 0.5f, lo.y + 0.5f), ImVec2(hi.x - 0.5f, hi.y - 0.5f), colour, 0.0f, 0, 1.0f);
  const float icon_x = lo.x + 12.0f, mid_y = lo.y + kNoticeHeight / 2.0f;
  notice_glyph(draw, ImVec2(icon_x, mid_y - 8.0f), notice.kind, colour);
  const float text_x = text_left(lo);
  ImFont* font = font_for_text("ui", kNoticeTextSize, notice.text);
  const std::string shown = elided(*font, notice.text, text_room(text_x, actions_left));
  const ImVec2 size = font->CalcTextSizeA(kNoticeTextSize, 1e9f, 0.0f, shown.c_str());
  const ImVec2 at(text_x, mid_y - size.y / 2.0f);
  draw.AddText(font, kNoticeTextSize, at, ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
  describe_control("label", shown, true, std::nullopt, at, ImVec2(at.x + size.x, at.y + size.y));
}

// Under the row, every item wrapped at the bar's width, in a list that scrolls when long.
void notice_list(const Notice& notice, ImVec2 lo, float width, float height) {
  const float left = text_left(lo);
  ImGui::SetCursorScreenPos(ImVec2(left, lo.y + kNoticeHeight));
  const float wrap = std::max(1.0f, width - (left - lo.x) - 12.0f);
  // No padding of its own, so that the list's height is the items' own.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  const bool open = ImGui::BeginChild("notice_items", ImVec2(wrap, height), false);
  ImGui::PopStyleVar();
  if (open) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImGui::Dummy(ImVec2(0.0f, kListPad));
    for (const std::string& item : notice_items(notice)) {
      ImFont* font = font_for_text("ui", kNoticeTextSize, item);
      const ImVec2 size = font->CalcTextSizeA(kNoticeTextSize, 1e9f, wrap, item.c_str());
      const ImVec2 at = ImGui::GetCursorScreenPos();
      draw.AddText(font, kNoticeTextSize, at, ImGui::GetColorU32(ImGuiCol_Text), item.c_str(), nullptr, wrap);
      ImGui::Dummy(ImVec2(size.x, size.y + kItemGap));
      describe_control("label", item, true, std::nullopt, at, ImVec2(at.x + size.x, at.y + size.y));
    }
  }
  ImGui::EndChild();
}

}  // namespace

void notice_bar_panel(App& app) {
  if (!app.widgets.notice) return;
  Notice& notice = *app.widgets.notice;
  bool dismissed = false, toggled = false;
  std::optional<NoticeAction> chosen;
  const float width = band_right();
  const float list = notice.expanded ? list_height(notice, width - 46.0f) : 0.0f;
  if (begin_top_panel("##notice", kNoticeHeight + list)) {
    const ImVec2 lo = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    float actions = notice_bar_actions(lo.x + size.x - 8.0f, lo.y + (kNoticeHeight - 20.0f) / 2.0f,
                                       paint::UiPalette::current().text, notice, dismissed, chosen);
    // A notice that does not read whole in its row offers to show all it stands for.
    if (notice.expanded || !reads_whole(notice, text_room(text_left(lo), actions)))
      toggled = notice_button("notice_more", std::string(tr(notice.expanded ? "Show Less" : "Show All")), actions,
                              lo.y + (kNoticeHeight - 20.0f) / 2.0f);
    // A text too long for the room before the buttons ends in an ellipsis there.
    const paint::UiPalette& palette = paint::UiPalette::current();
    notice_frame_row(notice, notice.kind == 1 ? palette.warning_stroke : palette.notice_stroke, lo,
                     ImVec2(lo.x + size.x, lo.y + size.y), actions);
    if (notice.expanded) notice_list(notice, lo, size.x, list);
  }
  ImGui::End();
  if (toggled) notice.expanded = !notice.expanded;
  // The action's dialog opens in this frame; the notice stays until it is dismissed.
  if (chosen) app.open_dialog(chosen->dialog, engine::JsonValue::object());
  if (dismissed) app.widgets.notice.reset();
}

}  // namespace tabulon::ui
