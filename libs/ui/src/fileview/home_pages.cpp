// The Home, New and Open pages: the workbook templates, the system's open dialog and the
// recent workbooks.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <optional>

#include "fileview/fileview_pages.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// One card of the New row. The label is the untranslated text: it is both the key for translation
// and the card's ImGui ID, so labels must differ from each other.
struct TemplateRow {
  std::string_view label;
  RowCommand command;
  std::optional<int> sample;  ///< which picture the card shows; none: the blank grid
};

// Cards appear in this order, and template_commands() picks the entries by index 0 to 3, so adding
// or removing a row means changing that function and both array sizes. The sample arguments are
// lambdas because the JSON is built at run time, which lets the table stay constexpr.
constexpr std::array<TemplateRow, 4> kTemplates = {{
    {"Blank workbook", {"file.new"}, std::nullopt},
    {"Household Budget", {"file.new", [] { return JsonValue{{"sample", "budget"}}; }}, 0},
    {"Quarterly Sales Dashboard", {"file.new", [] { return JsonValue{{"sample", "sales"}}; }}, 1},
    {"Gradebook", {"file.new", [] { return JsonValue{{"sample", "grades"}}; }}, 2},
}};

constexpr float kCardWidth = 150.0f;
constexpr float kCardHeight = 140.0f;
constexpr float kPictureHeight = 104.0f;
constexpr float kCardGap = 18.0f;
constexpr float kLineGap = 14.0f;
constexpr std::size_t kHomeRecentLimit = 8;

ImU32 dimmed(ImU32 color, float factor) {
  ImU32 out = color & IM_COL32_A_MASK;
  for (const int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT})
    out |= static_cast<ImU32>(static_cast<float>((color >> shift) & 0xFF) * factor + 0.5f) << shift;
  return out;
}

// A card: a page of a sheet with its grid, a sample's header row and bars, the label below.
Response backstage_template_card(std::string_view label_key, std::optional<int> sample) {
  const std::string_view label = tr(label_key);
  ImGui::PushID(label_key.data(), label_key.data() + label_key.size());
  // The invisible button reserves the card's space and takes the click; the rest is painted over
  // its rectangle through the draw list and moves no layout.
  const bool clicked = ImGui::InvisibleButton("##card", ImVec2(kCardWidth, kCardHeight));
  ImGui::PopID();
  // These queries describe the last submitted item, so they must be read before another one is
  // submitted.
  const Response r{clicked, ImGui::IsItemHovered(), ImGui::IsItemActive(), ImGui::GetItemRectMin(),
                   ImGui::GetItemRectMax()};
  const FileViewColors colors = file_view_colors();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 lo = r.min, hi(r.min.x + kCardWidth, r.min.y + kPictureHeight);
  draw.AddRectFilled(lo, hi, IM_COL32_WHITE, 4.0f);
  const ImVec2 in_lo(lo.x + 10.0f, lo.y + 10.0f), in_hi(hi.x - 10.0f, hi.y - 10.0f);
  // Four columns and seven bands inside a 10 pixel border: (150 - 20) / 4 = 32.5 wide and (104 -
  // 20) / 7 = 12 high.
  const float col_w = (in_hi.x - in_lo.x) / 4.0f, band_h = (in_hi.y - in_lo.y) / 7.0f;
  if (sample) {
    draw.AddRectFilled(in_lo, ImVec2(in_hi.x, in_lo.y + band_h), colors.raised_fill);
    const ImU32 bar = dimmed(colors.accent, 0.75f);
    for (int k = 1; k <= 6; ++k) {
      // A fixed formula gives each sample its own bar pattern, the same in every frame. Sample 1
      // gives ranks 4, 5, 6, 7, 8, 9 and sample 0 gives 4, 8, 2, 6, 0, 4.
      const int rank = (*sample * (7 * k + 3) + 14 * k) % 10;
      // Ranks 0 to 9 map to 25% to 92.5% of the three columns right of the first, so a bar is
      // never empty and never reaches the edge.
      const float width = (0.25f + 0.75f * static_cast<float>(rank) / 10.0f) * (3.0f * col_w - 6.0f);
      const float top = in_lo.y + band_h * static_cast<float>(k) + 3.0f;
      const float left = in_lo.x + col_w + 3.0f;
      draw.AddRectFilled(ImVec2(left, top), ImVec2(left + width, top + band_h - 6.0f), bar);
    }
  }
  const ImU32 grid = r.hovered ? colors.accent : colors.border;
  for (int c = 0; c <= 4; ++c) {
    const float x = in_lo.x + col_w * static_cast<float>(c);
    draw.AddLine(ImVec2(x, in_lo.y), ImVec2(x, in_hi.y), grid, 1.0f);
  }
  for (int b = 0; b <= 7; ++b) {
    const float y = in_lo.y + band_h * static_cast<float>(b);
    draw.AddLine(ImVec2(in_lo.x, y), ImVec2(in_hi.x, y), grid, 1.0f);
  }
  const float text_w = file_view_text_width("ui", 12.5f, label);
  file_view_text(draw, ImVec2(lo.x + (kCardWidth - text_w) / 2.0f, hi.y + 10.0f), "ui", 12.5f, colors.text, label);
  describe_control("template", label, true, std::nullopt, r.min, r.max);
  return r;
}

// The active document's id, none without one.
std::optional<std::uint64_t> active_id(const App& app) {
  auto doc = app.engine.active_document();
  return doc ? std::optional<std::uint64_t>((*doc)->id) : std::nullopt;
}

}  // namespace

void backstage_templates_row(App& app, FileViewFrame& frame) {
  const float available = std::min(ImGui::GetContentRegionAvail().x, kFileViewContentWidth);
  const float left = ImGui::GetCursorPosX();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kCardGap, kLineGap));
  float used = 0.0f;
  for (const TemplateRow& row : kTemplates) {
    // The first card takes 150 and each further one 168 with its gap. With 500 available, three
    // cards fit (486) and the fourth (654) wraps. A width below 150 still gets one card per line.
    if (used > 0.0f && used + kCardGap + kCardWidth <= available) {
      ImGui::SameLine(0.0f, kCardGap);
      used += kCardGap + kCardWidth;
    } else {
      // A wrapped line would otherwise start at the window's own indent instead of under the first
      // card.
      if (used > 0.0f) ImGui::SetCursorPosX(left);
      used = kCardWidth;
    }
    if (backstage_template_card(row.label, row.sample).clicked) {
      app.dispatch(row.command);
      frame.close = true;  // a failure is shown by the dispatch, and the view closes anyway
    }
  }
  ImGui::PopStyleVar();
}

std::span<const RowCommand> template_commands() noexcept {
  // Static, so the returned span stays valid after the call; the commands are copied because in
  // the table they sit between labels and samples.
  static const std::array<RowCommand, 4> commands = {kTemplates[0].command, kTemplates[1].command,
                                                     kTemplates[2].command, kTemplates[3].command};
  return commands;
}

void home_page(App& app, FileViewFrame& frame) {
  backstage_section_heading("New");
  backstage_templates_row(app, frame);
  ImGui::Dummy(ImVec2(0.0f, 22.0f));
  backstage_section_heading("Recent");
  recent_files_list(app, frame, kHomeRecentLimit);
  // The link appears from the ninth recent workbook on; with eight or fewer the list above already
  // shows them all.
  if (app.ui.recent.size() > kHomeRecentLimit) {
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    if (backstage_link("More workbooks")) frame.chosen = BackstagePage::Open;
  }
}

void new_page(App& app, FileViewFrame& frame) { backstage_templates_row(app, frame); }

void open_page(App& app, FileViewFrame& frame) {
  if (backstage_action_tile(IconKind::Open, "Browse\u2026").clicked) {
    // The id is compared before and after the dialog call, so the view closes only if another
    // document became active. If the id is unchanged, as when both are none, the page stays open.
    const std::optional<std::uint64_t> before = active_id(app);
    app.open_dialog("open", JsonValue::object());
    if (active_id(app) != before) frame.close = true;
  }
  ImGui::Dummy(ImVec2(0.0f, 22.0f));
  backstage_section_heading("Recent");
  recent_files_list(app, frame);
}

}  // namespace tabulon::ui
