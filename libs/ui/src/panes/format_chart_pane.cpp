// The Format Chart Area pane: the selected chart of the active sheet in seven collapsible
// sections. The chart is copied afresh each frame and every edit is a chart command, so a
// change made anywhere shows at once; only typed text and the size being edited are kept.
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "panes/pane_widgets.hpp"
#include "panes/task_panes.hpp"
#include "paint/ui_palette.hpp"
#include "ribbon/home_menus.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/drag_field.hpp"
#include "widgets/color_palette.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr float kMinChartSide = 40.0f;
constexpr float kMaxChartSide = 4000.0f;
constexpr float kSeriesSwatch = 14.0f;
constexpr ImU32 kUnbuiltSeries = IM_COL32(0xA0, 0xA0, 0xA0, 0xFF);

constexpr std::string_view kPalettes[] = {"colorful", "monochrome", "accent1", "accent2",
                                          "accent3",  "accent4",    "accent5", "accent6"};

// A palette's name as a person reads it; the command's own name is its value.
std::string palette_label(std::string_view palette) {
  if (palette == "colorful") return std::string(tr("Colorful"));
  if (palette == "monochrome") return std::string(tr("Monochrome"));
  std::string text(tr("Accent {n}"));
  if (const std::size_t at = text.find("{n}"); at != std::string::npos)
    text.replace(at, 3, palette.substr(std::string_view("accent").size()));
  return text;
}

// What the pane reads of the chart each frame: a copy, so a command sent while drawing
// cannot pull the record from under the sections.
struct ChartView {
  std::uint32_t id = 0;
  model::Chart chart;
  engine::WorkbookPtr workbook;
  std::size_t sheet = 0;
};

std::optional<ChartView> chart_view(const App& app, std::uint32_t id) {
  auto doc = app.engine.active_document();
  if (!doc) return std::nullopt;
  const engine::WorkbookPtr& book = (*doc)->workbook;
  if (book->active_sheet >= book->sheets.size()) return std::nullopt;
  for (const model::Chart& chart : book->sheets[book->active_sheet]->charts)
    if (chart.id == id) return ChartView{id, chart, book, book->active_sheet};
  return std::nullopt;
}

std::string field_id(std::string_view salt, std::uint32_t chart) { return std::string(salt) + "/" + std::to_string(chart); }

void title_row(App& app, std::uint32_t chart, std::string_view caption, std::string_view salt, std::string_view key,
               const std::optional<std::string>& title) {
  pane_text(caption, paint::UiPalette::current().text, false);
  const std::optional<std::string> committed = draft_text_field(field_id(salt, chart), title.value_or(""));
  describe_control("text field", caption, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (!committed) return;
  app.dispatch(sent::chart_title_text(chart, key, *committed));
}

ImU32 opaque(chart::Rgba c) { return IM_COL32(c.r, c.g, c.b, 0xFF); }

void series_row(App& app, std::uint32_t chart, std::size_t index, const model::Series& series, std::string_view name,
                ImU32 color, const std::array<std::uint32_t, 12>& theme) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImGui::PushID(static_cast<int>(index));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float line = ImGui::GetTextLineHeight();
  const ImVec2 lo(at.x, at.y + (line - kSeriesSwatch) / 2.0f), hi(lo.x + kSeriesSwatch, lo.y + kSeriesSwatch);
  ImGui::GetWindowDrawList()->AddRectFilled(lo, hi, color, 2.0f);
  ImGui::Dummy(ImVec2(kSeriesSwatch, line));
  describe_control("swatch", name, true, std::nullopt, lo, hi);
  ImGui::SameLine();
  pane_text(name, palette.text, false);
  ImGui::SameLine();
  pane_text(series.values, palette.text_muted, false);
  ImGui::SameLine();
  if (pane_button("Fill\u2026", true)) ImGui::OpenPopup("series_fill");
  if (ImGui::BeginPopup("series_fill")) {
    chart_color_menu(theme, app, chart, index);
    ImGui::EndPopup();
  }
  ImGui::PopID();
}

// A section's header, closed the first time it shows; the toolkit keeps its state by title.
bool section(std::string_view title) {
  const bool open = ImGui::CollapsingHeader(std::string(title).c_str());
  describe_control("section", title, true, open, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return open;
}

}  // namespace

void chart_title_section(App& app, std::uint32_t chart, const std::optional<std::string>& title) {
  const std::optional<std::string> committed = draft_text_field(field_id("tabulon.chart_title", chart), title.value_or(""));
  describe_control("text field", "Chart Title", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // Sent even unchanged, and empty as the empty text: the title stays, shown blank.
  if (committed) sent::send(app, sent::chart_title(chart, *committed));
}

void chart_type_section(App& app, std::uint32_t chart) { ribbon::chart_type_choice_row(app, chart); }

void chart_legend_section(App& app, std::uint32_t chart, model::LegendPos legend) {
  ribbon::legend_choice_row(app, chart, legend);
}

void chart_elements_section(App& app, std::uint32_t chart, const model::Chart& record) {
  bool labels = record.data_labels;
  const bool labels_changed = ImGui::Checkbox("Data Labels", &labels);
  describe_control("check box", "Data Labels", true, record.data_labels, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (labels_changed) sent::send(app, sent::chart_data_labels(chart, labels));
  bool grid = record.gridlines;
  const bool grid_changed = ImGui::Checkbox("Gridlines", &grid);
  describe_control("check box", "Gridlines", true, record.gridlines, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (grid_changed) sent::send(app, sent::chart_gridlines(chart, grid));
  title_row(app, chart, "Horizontal axis title:", "tabulon.chart_x_title", "xTitle", record.x_title);
  title_row(app, chart, "Vertical axis title:", "tabulon.chart_y_title", "yTitle", record.y_title);
}

void chart_series_section(App& app, std::uint32_t chart, const model::Chart& record,
                          const model::Workbook* workbook, std::size_t sheet) {
  if (record.series.empty()) return;
  std::optional<chart::ChartData> data;
  if (workbook) data = chart::build_chart_data(*workbook, sheet, record);
  const std::array<std::uint32_t, 12> theme = workbook ? workbook->theme.colors : model::Theme{}.colors;
  for (std::size_t i = 0; i < record.series.size(); ++i) {
    const bool built = data && i < data->series.size();
    const std::string name = built ? data->series[i].name : "Series " + std::to_string(i + 1);
    series_row(app, chart, i, record.series[i], name, built ? opaque(data->series[i].color) : kUnbuiltSeries, theme);
  }
}

// A button of a row that wraps: on the line of the one before while it fits in the pane, else
// on the next line, so that no button of the row lies past the pane's edge.
bool wrapping_button(const std::string& label, bool first) {
  const float width = ImGui::CalcTextSize(label.c_str()).x + 2.0f * ImGui::GetStyle().FramePadding.x;
  if (!first) {
    ImGui::SameLine();
    if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
  }
  return pane_button(label);
}

void chart_colors_layout_section(App& app, std::uint32_t chart) {
  for (std::string_view palette : kPalettes)
    if (wrapping_button(palette_label(palette), palette == kPalettes[0])) sent::send(app, sent::chart_palette(chart, palette));
  for (int n = 1; n <= 6; ++n)
    if (wrapping_button("Layout " + std::to_string(n), n == 1)) sent::send(app, sent::chart_layout(chart, n));
}

void chart_size_section(App& app, std::uint32_t chart, float width, float height) {
  // The pair being edited, by chart; it exists only while a size field is dragged or typed in.
  static std::map<ImGuiID, std::pair<float, float>> pending;
  const ImGuiID key = ImGui::GetID(field_id("tabulon.chart_size_draft", chart).c_str());
  const auto found = pending.find(key);
  std::pair<float, float> size = found != pending.end() ? found->second : std::pair{width, height};
  constexpr ImGuiSliderFlags kClamp = ImGuiSliderFlags_AlwaysClamp;
  bool ended = false, editing = false;
  const auto field = [&](const char* id, const char* format, float& value) {
    const bool changed = ImGui::DragFloat(id, &value, 2.0f, kMinChartSide, kMaxChartSide, format, kClamp);
    click_types_into_drag();
    // Named by what it shows, "Width 480", as a person reads it.
    char shown[32];
    std::snprintf(shown, sizeof shown, format, static_cast<double>(value));
    describe_control("number field", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ended = ended || ImGui::IsItemDeactivated();
    editing = editing || changed || ImGui::IsItemActive();
  };
  field("##chart_width", "Width %.0f", size.first);
  field("##chart_height", "Height %.0f", size.second);
  if (ended) {
    pending.erase(key);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
    sent::send(app, sent::chart_size(chart, size.first, size.second));
  } else if (editing) {
    pending[key] = size;
  } else {
    pending.erase(key);
  }
}

void format_chart_body(App& app) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  const std::optional<std::uint32_t> id = app.grid_panel.selected_chart;
  if (!id) {
    pane_text("Select a chart to format it.", palette.text_muted);
    return;
  }
  const std::optional<ChartView> view = chart_view(app, *id);
  if (!view) {
    pane_text("The chart no longer exists.", palette.text_muted);
    return;
  }
  const model::Chart& chart = view->chart;
  if (section("Chart Title")) chart_title_section(app, *id, chart.title);
  if (section("Chart Type")) chart_type_section(app, *id);
  if (section("Legend")) chart_legend_section(app, *id, chart.legend);
  if (section("Elements")) chart_elements_section(app, *id, chart);
  if (section("Series")) chart_series_section(app, *id, chart, view->workbook.get(), view->sheet);
  if (section("Colors & Layout")) chart_colors_layout_section(app, *id);
  if (section("Size")) chart_size_section(app, *id, chart.anchor.width, chart.anchor.height);
}

}  // namespace tabulon::ui
