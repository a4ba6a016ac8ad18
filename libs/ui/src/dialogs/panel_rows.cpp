// Rows other panels embed: the File view's save types, the Watch Window's rows and the notice
// bar's frame and row.
#include "dialogs/panel_rows.hpp"

#include <imgui.h>

#include <array>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

using engine::JsonValue;

namespace {

constexpr std::array<SaveType, 4> kSaveTypes = {{{"xlsx", "XLSX Workbook (*.xlsx)"},
                                                 {"csv", "CSV UTF-8 (Comma delimited) (*.csv)"},
                                                 {"html", "Web Page (*.html)"},
                                                 {"pdf", "PDF (*.pdf)"}}};

constexpr float kNoticeTextSize = 12.5f;

void watch_cell(const JsonValue& entry, const char* member) {
  const std::string text = entry.is_object() ? text_field_or(entry, member, "") : std::string();
  ImGui::TableNextColumn();
  body_text(text);
}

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

}  // namespace

std::span<const SaveType> save_types() noexcept { return kSaveTypes; }

void save_type_entries(std::string& current) {
  for (const SaveType& type : kSaveTypes) {
    const std::string caption(tr(type.caption));
    const bool selected = current == type.key;
    if (ImGui::Selectable(caption.c_str(), selected)) current = type.key;
    describe_control("list item", caption, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
}

void watch_rows(App& app, const JsonValue& watches) {
  for (const char* header : {"Cell", "Value", "Formula"}) {
    ImGui::TableNextColumn();
    body_text(header, TextLook::Strong);
  }
  ImGui::TableNextColumn();
  if (!watches.is_array()) return;
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const JsonValue& entry = watches[i];
    for (const char* member : {"cell", "value", "formula"}) watch_cell(entry, member);
    ImGui::TableNextColumn();
    ImGui::PushID(static_cast<int>(i));
    // The pane shows the new list on a later frame; an error (a cell no longer watched) is not shown.
    if (mark_button("\u2715", ButtonMark::Cross))
      app.run_quietly("formulas.watchWindow",
                      JsonValue{{"remove", entry.is_object() ? text_field_or(entry, "cell", "") : std::string()}});
    ImGui::PopID();
  }
}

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

}  // namespace tabulon::ui
