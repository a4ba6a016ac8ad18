// Insert Chart: the recommendations the engine made for the selection and every chart kind,
// each with a live preview of the chart the selection would give, built and never inserted.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "grid/objects.hpp"
#include "paint/painter.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/engine/chart_from_range.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Offers charts for the selection in two tabs, the engine's recommendations and a fixed list, with
// a preview beside them. The dialog's tab, payload and selected position decide which choice is
// current, and choose_chart_choice copies its kind and subtype into the fields. Both the preview
// and the insertion read those fields, so what is drawn and what is inserted come from the same
// choice. Each frame draws the tabs, list, preview and footer in that order and inserts last, once
// a double click or the footer has confirmed.
constexpr std::string_view kAllCharts = "All Charts";
// These untranslated texts are also the values stored in dialog.tab and, for All Charts, compared
// with the request, so only their display goes through tr.
constexpr std::string_view kRecommended = "Recommended Charts";

// An empty subtype stands for the plain form of the kind, as in Clustered Column or Pie.
struct FixedChoice {
  const char* kind;
  const char* subtype;
  const char* label;
};

// dialog.selected is a position in this list while All Charts is shown, so the order is the
// display order and the first entry is the one chosen when the tab opens.
constexpr std::array<FixedChoice, 20> kAllChartChoices = {{
    {"column", "", "Clustered Column"},
    {"column", "stacked", "Stacked Column"},
    {"column", "stacked100", "100% Stacked Column"},
    {"bar", "", "Clustered Bar"},
    {"bar", "stacked", "Stacked Bar"},
    {"bar", "stacked100", "100% Stacked Bar"},
    {"line", "", "Line"},
    {"line", "markers", "Line with Markers"},
    {"line", "stacked", "Stacked Line"},
    {"pie", "", "Pie"},
    {"doughnut", "", "Doughnut"},
    {"area", "", "Area"},
    {"area", "stacked", "Stacked Area"},
    {"scatter", "", "Scatter"},
    {"scatter", "lines", "Scatter with Lines"},
    {"radar", "", "Radar"},
    {"histogram", "", "Histogram"},
    {"waterfall", "", "Waterfall"},
    {"funnel", "", "Funnel"},
    {"combo", "", "Combo"},
}};

OpenedDialog recommended_charts(DialogOpening& o) {
  auto recommended = o.run("insert.chartRecommendations");
  // Without recommendations there is no dialog, even when the request asked for the All Charts
  // tab.
  if (!recommended) return refuse(o, "Insert Chart", error_detail(recommended.error()));
  DialogState d = DialogState::make(o.id, "Insert Chart", JsonValue::object());
  d.payload = std::move(*recommended);
  d.tab = o.param_text("tab") == kAllCharts ? std::string(kAllCharts) : std::string(kRecommended);
  // Must follow the payload and the tab, since the list of choices is built from both. With an
  // empty list it changes nothing and the fields stay without a type.
  choose_chart_choice(d, 0);
  return d;
}

// A field copied as stored; null when absent.
JsonValue field_or_null(const DialogState& dialog, const char* name) {
  const auto found = dialog.fields.find(name);
  return found != dialog.fields.end() ? *found : JsonValue();
}

// Missing and non-text fields give no value, but an empty subtype is passed on as empty text.
std::optional<std::string> text_param(const DialogState& dialog, const char* name) {
  const auto found = dialog.fields.find(name);
  if (found == dialog.fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

void tab_strip(DialogState& dialog) {
  const std::string_view tabs[] = {kRecommended, kAllCharts};
  for (std::size_t i = 0; i < 2; ++i) {
    if (i > 0) ImGui::SameLine();
    const std::string label(tr(tabs[i]));
    const bool current = dialog.tab == tabs[i];
    const ImVec2 size = ImGui::CalcTextSize(label.c_str());
    // The part after ## is not displayed and keeps the control's id the same in every language. A
    // click on the current tab is ignored, so it does not reset the choice.
    if (ImGui::Selectable((label + "##" + std::string(tabs[i])).c_str(), current, 0, size) && !current) {
      dialog.tab = std::string(tabs[i]);
      // The old position belongs to the other list, so the new tab starts at its first row; the
      // tab must be set before this call.
      choose_chart_choice(dialog, 0);
    }
    describe_control("tab", label, true, current, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
}

// The list on the left, a row per choice: the kind's glyph, then its title; a click chooses, a
// double click chooses and submits.
void chart_choice_rows(DialogState& dialog, const std::vector<ChartChoice>& choices, DialogFrame& frame) {
  constexpr float kIcon = 22.0f;
  const float row_height = std::max(kIcon, ImGui::GetTextLineHeightWithSpacing());
  const float content = row_height * static_cast<float>(choices.size());
  const float padding = ImGui::GetStyle().WindowPadding.y * 2.0f;
  // The box fits its rows between 64 and 300 pixels: 20 rows of 22 need 440 before padding, so the
  // full list scrolls at 300, and an empty list still gets 64.
  if (ImGui::BeginChild("chart_choices", ImVec2(190.0f, std::clamp(content + padding, 64.0f, 300.0f)), true)) {
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // The position is the id, so two choices with the same label remain separate controls.
      ImGui::PushID(static_cast<int>(i));
      const ImVec2 at = ImGui::GetCursorScreenPos();
      paint_icon(*ImGui::GetWindowDrawList(), ImVec2(at.x + 2.0f, at.y + 2.0f),
                 ImVec2(at.x + kIcon - 2.0f, at.y + kIcon - 2.0f), chart_kind_glyph(choices[i].kind), ink);
      ImGui::Dummy(ImVec2(kIcon, kIcon));
      ImGui::SameLine();
      ImGui::AlignTextToFramePadding();
      const bool current = dialog.selected == i;
      // ImGui needs an id even for a choice without a label, hence the hidden one.
      const std::string shown = choices[i].label.empty() ? std::string("##unnamed")
                                                         : std::string(tr(choices[i].label)) + "##" + choices[i].label;
      if (ImGui::Selectable(shown.c_str(), current, ImGuiSelectableFlags_AllowDoubleClick)) {
        choose_chart_choice(dialog, i);
        // Choosing comes first, so a double click confirms the row under the pointer. The
        // insertion waits until the body has drawn everything.
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) frame.confirmed = true;
      }
      describe_control("list item", tr(choices[i].label), true, current, ImGui::GetItemRectMin(),
                       ImGui::GetItemRectMax());
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
}

// The chart the selection would give, in the box on the right.
void preview_box(App& app, const DialogState& dialog, const std::string& key) {
  const std::string label(tr(key));
  ImGui::BeginGroup();
  body_text(label);
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const ImVec2 hi(lo.x + 360.0f, lo.y + 216.0f);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(lo, hi, IM_COL32_WHITE, 2.0f);
  // The painter records into a list with the box as its bounds, and replay then copies the result
  // over the white background. The border is drawn last, so the chart can't cover it.
  paint::PaintList list;
  paint::Painter painter(list, paint::RectF{lo.x, lo.y, hi.x, hi.y});
  paint_chart_choice_preview(painter, paint::RectF{lo.x + 1.0f, lo.y + 1.0f, hi.x - 1.0f, hi.y - 1.0f}, app.engine,
                             dialog);
  paint::replay(list, draw);
  draw.AddRect(lo, hi, paint::UiPalette::current().button_stroke, 2.0f, 0, 1.0f);
  // Drawing to the list takes no layout space, so an item of the same size reserves it.
  ImGui::Dummy(ImVec2(360.0f, 216.0f));
  describe_control("chart preview", label, true, std::nullopt, lo, hi);
  ImGui::EndGroup();
}

// Runs the insertion itself: the new chart is shown selected, a failure keeps the dialog.
void insert_chosen_chart(App& app, DialogState& dialog, DialogFrame& frame) {
  // Cleared first because the insertion is run here; left set, the confirmation would still stand
  // after a failure.
  frame.confirmed = false;
  SentCommand insert = sent::insert_picked_chart(field_or_null(dialog, "type"), field_or_null(dialog, "subtype"));
  auto done = app.run_command(insert.id, std::move(insert.params));
  if (!done) {
    app.widgets.message_box = MessageBox{dialog.title, error_detail(done.error())};
    return;
  }
  const auto chart = done->is_object() ? done->find("chart") : done->end();
  app.grid_panel.selected_chart.reset();
  // The chart is selected only if the result holds an unsigned id that fits 32 bits. A larger one
  // would be cut down by the cast and could name another chart, so the selection stays empty
  // instead.
  if (done->is_object() && chart != done->end() && chart->is_number_unsigned() &&
      chart->get<std::uint64_t>() <= 0xFFFFFFFFull)
    app.grid_panel.selected_chart = static_cast<std::uint32_t>(chart->get<std::uint64_t>());
  frame.open = false;
}

void recommended_charts_body(App& app, DialogState& dialog, DialogFrame& frame) {
  tab_strip(dialog);
  ImGui::Separator();
  // Built after the tabs, so a tab clicked in this frame already shows its own list.
  const std::vector<ChartChoice> choices = chart_choices(dialog);
  ImGui::BeginGroup();
  chart_choice_rows(dialog, choices, frame);
  ImGui::EndGroup();
  ImGui::SameLine(0.0f, 12.0f);
  // The selected position is checked because the recommendations can be empty; the caption is then
  // empty too.
  preview_box(app, dialog, dialog.selected < choices.size() ? choices[dialog.selected].label : std::string());
  dialog_footer(dialog, frame);
  if (frame.confirmed) insert_chosen_chart(app, dialog, frame);
}

}  // namespace

// A malformed element gives empty texts instead of being dropped, so positions in the list still
// match positions in the payload.
ChartChoice chart_choice(const JsonValue& value) {
  const auto text = [&](const char* name) {
    if (!value.is_object()) return std::string();
    const auto found = value.find(name);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  return ChartChoice{text("type"), text("subtype"), text("label")};
}

std::vector<ChartChoice> chart_choices(const DialogState& dialog) {
  std::vector<ChartChoice> choices;
  if (dialog.tab == kAllCharts) {
    for (const FixedChoice& c : kAllChartChoices) choices.push_back({c.kind, c.subtype, c.label});
  } else if (dialog.payload && dialog.payload->is_array()) {
    for (const JsonValue& element : *dialog.payload) choices.push_back(chart_choice(element));
  }
  return choices;
}

void choose_chart_choice(DialogState& dialog, std::size_t position) {
  const std::vector<ChartChoice> choices = chart_choices(dialog);
  // A position past the end leaves both the selection and the fields as they were.
  if (position >= choices.size()) return;
  dialog.selected = position;
  dialog.fields["type"] = choices[position].kind;
  dialog.fields["subtype"] = choices[position].subtype;
}

// Related kinds share a glyph, and a kind not listed here gets the general chart glyph.
IconKind chart_kind_glyph(std::string_view kind) noexcept {
  if (kind == "column" || kind == "bar" || kind == "combo" || kind == "funnel" || kind == "histogram" ||
      kind == "waterfall")
    return IconKind::ColumnChart;
  if (kind == "line" || kind == "area" || kind == "radar") return IconKind::LineChart;
  if (kind == "pie" || kind == "doughnut") return IconKind::PieChart;
  if (kind == "scatter" || kind == "bubble") return IconKind::Scatter;
  return IconKind::Chart;
}

// Returns true only if a chart was painted. The chart is built from a const engine and never added
// to the workbook; with no document, a failed build or no data, nothing is drawn.
bool paint_chart_choice_preview(paint::Painter& painter, paint::RectF target, const engine::Engine& engine,
                                const DialogState& dialog) {
  const auto doc = engine.active_document();
  if (!doc) return false;
  const engine::ChartFromRangeParams params{.type = text_param(dialog, "type"),
                                            .subtype = text_param(dialog, "subtype")};
  const auto built = engine::build_chart_from_range(engine, params);
  if (!built) return false;
  // Empty cells make a chart too; the preview of no data stays blank.
  const chart::ChartData data = chart::build_chart_data(*(*doc)->workbook, built->sheet, built->chart);
  const auto has_value = [](const std::vector<std::optional<double>>& values) {
    return std::ranges::any_of(values, [](const std::optional<double>& v) { return v.has_value(); });
  };
  // One number in one series is enough to draw; a selection of empty cells only, or no series at
  // all, stops here.
  if (std::ranges::none_of(data.series, [&](const chart::SeriesData& s) { return has_value(s.values); })) return false;
  grid::chart_preview(painter, target, *(*doc)->workbook, built->sheet, built->chart);
  return true;
}

extern const DialogRow kRecommendedChartsDialog = {
    .id = "recommendedCharts",
    .open = recommended_charts,
    .body = recommended_charts_body,
    .width = 600.0f,
};

}  // namespace tabulon::ui
