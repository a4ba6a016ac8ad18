// The notice bar under the ribbon: the notice's text, its action and Dismiss at the right end.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "frame_band.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

namespace {

constexpr float kNoticeHeight = 30.0f;
constexpr float kNoticeTextSize = 12.5f;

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

// The bar's frame and row over [lo, hi]: a 1-point outline and the kind's glyph in the notice
// colour, then the text at 12.5 points, cut with an ellipsis before `actions_left`.
void notice_frame_row(const Notice& notice, ImU32 colour, ImVec2 lo, ImVec2 hi, float actions_left) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRect(ImVec2(lo.x + 0.5f, lo.y + 0.5f), ImVec2(hi.x - 0.5f, hi.y - 0.5f), colour, 0.0f, 0, 1.0f);
  const float icon_x = lo.x + 12.0f, mid_y = (lo.y + hi.y) / 2.0f;
  notice_glyph(draw, ImVec2(icon_x, mid_y - 8.0f), notice.kind, colour);
  const float text_x = icon_x + 16.0f + 6.0f;
  ImFont* font = font_for_text("ui", kNoticeTextSize, notice.text);
  const std::string shown = elided(*font, notice.text, std::max(0.0f, actions_left - 12.0f - text_x));
  const ImVec2 size = font->CalcTextSizeA(kNoticeTextSize, 1e9f, 0.0f, shown.c_str());
  const ImVec2 at(text_x, mid_y - size.y / 2.0f);
  draw.AddText(font, kNoticeTextSize, at, ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
  describe_control("label", shown, true, std::nullopt, at, ImVec2(at.x + size.x, at.y + size.y));
}

}  // namespace

void notice_bar_panel(App& app) {
  if (!app.widgets.notice) return;
  bool dismissed = false;
  std::optional<NoticeAction> chosen;
  if (begin_top_panel("##notice", kNoticeHeight)) {
    const ImVec2 lo = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const float actions = notice_bar_actions(lo.x + size.x - 8.0f, lo.y + (kNoticeHeight - 20.0f) / 2.0f,
                                             paint::UiPalette::current().text, *app.widgets.notice, dismissed, chosen);
    // A text too long for the room before the buttons ends in an ellipsis there.
    const paint::UiPalette& palette = paint::UiPalette::current();
    notice_frame_row(*app.widgets.notice, app.widgets.notice->kind == 1 ? palette.warning_stroke : palette.notice_stroke,
                     lo, ImVec2(lo.x + size.x, lo.y + size.y), actions);
  }
  ImGui::End();
  // The action's dialog opens in this frame; the notice stays until it is dismissed.
  if (chosen) app.open_dialog(chosen->dialog, engine::JsonValue::object());
  if (dismissed) app.widgets.notice.reset();
}

}  // namespace tabulon::ui
