// The per-sheet summary of "document.inspect".
#include "cmd/inspect/record_json.hpp"

namespace tabulon::engine::inspect {
namespace {

constexpr const char* kChartKinds[] = {
    "ColumnClustered", "ColumnStacked", "ColumnStacked100", "BarClustered", "BarStacked", "BarStacked100",
    "Line", "LineMarkers", "LineStacked", "Pie", "Doughnut", "Area", "AreaStacked", "Scatter", "ScatterLines",
    "Bubble", "Radar", "Histogram", "Waterfall", "Funnel", "Treemap", "Sunburst", "BoxWhisker", "Stock", "Combo"};
constexpr const char* kTrendlineKinds[] = {"Linear", "Exponential", "Logarithmic", "Polynomial", "Power",
                                           "MovingAverage"};
constexpr const char* kVisibility[] = {"Visible", "Hidden", "VeryHidden"};

JsonValue optional_a1(const std::optional<core::RangeRef>& range) {
  return range ? JsonValue(range->to_a1()) : JsonValue(nullptr);
}

// A trend line's kind, with the order or period of the kinds that have one: Polynomial(3).
std::string trendline_kind_text(const model::TrendlineKind& kind) {
  std::string text = kTrendlineKinds[kind.kind.index()];
  if (const auto* p = std::get_if<model::TrendlineKind::Polynomial>(&kind.kind)) {
    text += "(" + std::to_string(p->order) + ")";
  } else if (const auto* m = std::get_if<model::TrendlineKind::MovingAverage>(&kind.kind)) {
    text += "(" + std::to_string(m->period) + ")";
  }
  return text;
}

JsonValue chart_json(const model::Chart& chart) {
  JsonValue trendlines = JsonValue::array();
  for (const model::Series& series : chart.series) {
    for (const model::Trendline& line : series.trendlines) trendlines.push_back(trendline_kind_text(line.kind));
  }
  const auto kind = static_cast<std::size_t>(chart.kind);
  return {{"id", chart.id},
          {"kind", kind < std::size(kChartKinds) ? kChartKinds[kind] : "ColumnClustered"},
          {"title", chart.title ? JsonValue(*chart.title) : JsonValue(nullptr)},
          {"at", chart.anchor.cell.to_a1()},
          {"series", chart.series.size()},
          {"trendlines", std::move(trendlines)}};
}

JsonValue table_json(const model::Table& table) {
  JsonValue columns = JsonValue::array();
  for (const model::TableColumn& column : table.columns) columns.push_back(column.name);
  return {{"name", table.name},
          {"range", table.range.to_a1()},
          {"style", table.style},
          {"totals", table.totals_row},
          {"columns", std::move(columns)}};
}

JsonValue slicer_json(const model::Slicer& slicer) {
  JsonValue selected = nullptr;
  if (slicer.selected) {
    selected = JsonValue::array();
    for (const std::string& item : *slicer.selected) selected.push_back(item);
  }
  JsonValue out = {{"id", slicer.id},
                   {"table", slicer.table},
                   {"column", slicer.column},
                   {"caption", slicer.caption},
                   {"at", slicer.anchor.cell.to_a1()},
                   {"selected", std::move(selected)}};
  if (!slicer.pivot.empty()) out["pivot"] = slicer.pivot;
  return out;
}

constexpr const char* kCriterionKinds[] = {"values", "custom", "top10", "aboveAverage", "fillColor", "fontColor", "icon"};
constexpr std::size_t kMaxListedHiddenRows = 1000;

// The AutoFilter's column criteria: the column's letters, the kind, and a value list's texts.
JsonValue filter_criteria_json(const model::AutoFilter& filter) {
  JsonValue out = JsonValue::array();
  for (const auto& [offset, criterion] : filter.criteria) {
    JsonValue entry{{"column", core::column_letters(filter.range.start.col + offset)},
                    {"kind", kCriterionKinds[criterion.kind.index() % std::size(kCriterionKinds)]}};
    if (const auto* values = std::get_if<model::FilterCriterion::Values>(&criterion.kind)) {
      entry["values"] = values->values;
      entry["blanks"] = values->blanks;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// The hidden rows, one-based, at most the first thousand.
JsonValue hidden_rows_json(const model::Sheet& sheet) {
  JsonValue out = JsonValue::array();
  for (const auto& [row, info] : sheet.rows) {
    if (out.size() >= kMaxListedHiddenRows) break;
    if (info.hidden) out.push_back(std::uint64_t{row} + 1);
  }
  return out;
}

}  // namespace

JsonValue sheet_summary_json(const model::Workbook& workbook, const model::Sheet& sheet) {
  JsonValue merges = JsonValue::array();
  for (const core::RangeRef& merge : sheet.merges) merges.push_back(merge.to_a1());
  JsonValue tables = JsonValue::array();
  for (const model::Table& table : sheet.tables) tables.push_back(table_json(table));
  JsonValue charts = JsonValue::array();
  for (const model::Chart& chart : sheet.charts) charts.push_back(chart_json(chart));
  JsonValue tab_color = nullptr;
  if (sheet.tab_color) {
    if (auto hex = sheet.tab_color->to_hex(workbook.theme)) tab_color = *hex;
  }
  JsonValue out = JsonValue::object();
  out["name"] = sheet.name;
  out["visibility"] = kVisibility[static_cast<std::size_t>(sheet.visibility) % 3];
  out["usedRange"] = optional_a1(sheet.used_range());
  out["cells"] = sheet.cells.size();
  out["freeze"] = sheet.freeze ? JsonValue::array({sheet.freeze->first, sheet.freeze->second}) : JsonValue(nullptr);
  out["merges"] = std::move(merges);
  out["tables"] = std::move(tables);
  out["charts"] = std::move(charts);
  out["images"] = sheet.images.size();
  out["shapes"] = sheet.shapes.size();
  JsonValue slicers = JsonValue::array();
  for (const model::Slicer& slicer : sheet.slicers) slicers.push_back(slicer_json(slicer));
  out["slicers"] = std::move(slicers);
  out["conditionalFormats"] = sheet.cond_formats.size();
  out["validations"] = sheet.validations.size();
  out["comments"] = sheet.comments.size();
  out["autofilter"] = sheet.autofilter ? JsonValue(sheet.autofilter->range.to_a1()) : JsonValue(nullptr);
  out["filterCriteria"] = sheet.autofilter ? filter_criteria_json(*sheet.autofilter) : JsonValue::array();
  out["hiddenRows"] = hidden_rows_json(sheet);
  out["protected"] = sheet.protection.has_value();
  out["tabColor"] = std::move(tab_color);
  out["zoom"] = sheet.zoom;
  out["gridlines"] = sheet.show_gridlines;
  out["headings"] = sheet.show_headings;
  return out;
}

}  // namespace tabulon::engine::inspect
