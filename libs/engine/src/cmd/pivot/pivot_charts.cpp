/*
 * Turns a computed report into chart series and keeps the charts bound to a PivotTable in step
 * with it. chart_series writes the cell references; refresh_pivot_charts gives them to the bound
 * charts on all sheets, and unbind_pivot_charts cuts the tie. Both find their charts through
 * bound_to, so they agree on what counts as bound.
 */
#include "cmd/pivot/pivot_charts.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "helpers/sheet_ref_text.hpp"

namespace tabulon::engine::pivot {

namespace {

// The report column over the rows, consecutive rows merged into ranges.
std::string column_reference(const std::string& sheet, std::uint32_t top, std::uint32_t col,
                             std::span<const std::uint32_t> rows) {
  const std::string letters = "$" + core::column_letters(col) + "$";
  std::string out;
  std::size_t parts = 0;
  // With top 2, column C and rows 1, 2, 3, 5 on a sheet Data, the result is
  // (Data!$C$4:$C$6,Data!$C$8). Rows are zero-based offsets from top, hence the added 1, and the
  // sum is made in 64 bits so that it cannot wrap.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (parts++ > 0) out += ',';
    out += sheet + "!" + letters + std::to_string(std::uint64_t{top} + rows[i] + 1);
    if (j > i) out += ":" + letters + std::to_string(std::uint64_t{top} + rows[j] + 1);
    i = j + 1;
  }
  // Only a union of several ranges needs the parentheses.
  return parts >= 2 ? "(" + out + ")" : out;
}

// Quotes inside the text are doubled, so 5" pipe becomes "5"" pipe".
std::string text_literal(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    out += ch;
    if (ch == '"') out += '"';
  }
  return out + "\"";
}

bool bound_to(const model::Chart& chart, std::string_view sheet, std::string_view pivot_name) {
  // A chart read from a file names its PivotTable apart from its range text.
  if (chart.pivot && reference_matches(*chart.pivot, sheet, pivot_name)) return true;
  return chart.source && reference_matches(*chart.source, sheet, pivot_name);
}

}  // namespace

std::vector<model::Series> chart_series(std::string_view sheet, std::uint32_t top, std::uint32_t left,
                                        const PivotReport& report) {
  const std::string quoted = quote_sheet_name_for_ref(sheet);
  const std::span<const std::uint32_t> rows(report.data_rows.data(),
                                            std::min(report.data_rows.size(), kMaxChartedRows));
  std::optional<std::string> categories;
  // A report with no label column leaves the categories of each series unset.
  if (report.label_column && !rows.empty()) {
    categories = column_reference(quoted, top, left + static_cast<std::uint32_t>(*report.label_column), rows);
  }
  std::vector<model::Series> out;
  for (const auto& [col, name] : report.column_names) {
    if (rows.empty()) continue;
    model::Series series;
    series.name = text_literal(name);
    series.categories = categories;
    series.values = column_reference(quoted, top, left + static_cast<std::uint32_t>(col), rows);
    out.push_back(std::move(series));
  }
  return out;
}

void refresh_pivot_charts(model::Workbook& workbook, std::string_view sheet, std::string_view pivot_name,
                          std::uint32_t top, std::uint32_t left, const PivotReport& report) {
  // Built when the first bound chart is found, then copied to the others; with no bound chart
  // nothing is computed.
  std::optional<std::vector<model::Series>> series;
  for (auto& held : workbook.sheets) {
    const bool any = std::any_of(held->charts.begin(), held->charts.end(),
                                 [&](const model::Chart& chart) { return bound_to(chart, sheet, pivot_name); });
    // Sheets without a bound chart are passed over before sheet_make_mut, so they are not opened
    // for writing.
    if (!any) continue;
    if (!series) series = chart_series(sheet, top, left, report);
    for (model::Chart& chart : model::sheet_make_mut(held).charts) {
      if (bound_to(chart, sheet, pivot_name)) chart.series = *series;
    }
  }
}

void unbind_pivot_charts(model::Workbook& workbook, std::string_view sheet, std::string_view pivot_name) {
  for (auto& held : workbook.sheets) {
    if (std::none_of(held->charts.begin(), held->charts.end(),
                     [&](const model::Chart& chart) { return bound_to(chart, sheet, pivot_name); })) {
      continue;
    }
    for (model::Chart& chart : model::sheet_make_mut(held).charts) {
      if (!bound_to(chart, sheet, pivot_name)) continue;
      // A binding read from a file sits in the range text: it goes too, so that a later
      // PivotTable of the same name does not take the chart over.
      chart.pivot.reset();
      // A source text that does not name this PivotTable is kept.
      if (chart.source && reference_matches(*chart.source, sheet, pivot_name)) chart.source.reset();
    }
  }
}

}  // namespace tabulon::engine::pivot
