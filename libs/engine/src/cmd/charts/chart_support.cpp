/*
 * Turns a block of cells into a chart description, and finds or opens existing charts for the
 * commands that change them. The block comes from the parameters or the selection, is checked for
 * size, and is split into series whose names, categories and values are reference texts. Steps for
 * certain kinds then move a leading series of X values or dates into the categories, before the
 * title is chosen. Recommendations read the same block by the same header rules, so an automatic
 * type is judged on the series the chart will start from.
 */
#include "cmd/charts/chart_support.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "cmd/charts/chart_numbers.hpp"
#include "helpers/anchor_mode.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::charts {
namespace {

using model::ChartKind;

constexpr float kDefaultWidth = 480;
constexpr float kDefaultHeight = 288;

// An automatic build passes the first entry's type and subtype to parse_chart_type, so these words
// must be ones it understands.
constexpr ChartRecommendation kScatter{"scatter", "", "Scatter"};
constexpr ChartRecommendation kLineMarkers{"line", "markers", "Line with Markers"};
constexpr ChartRecommendation kColumn{"column", "", "Clustered Column"};
constexpr ChartRecommendation kBar{"bar", "", "Clustered Bar"};
constexpr ChartRecommendation kPie{"pie", "", "Pie"};
constexpr ChartRecommendation kDoughnut{"doughnut", "", "Doughnut"};
constexpr ChartRecommendation kLine{"line", "", "Line"};
constexpr ChartRecommendation kArea{"area", "", "Area"};
constexpr ChartRecommendation kStackedColumn{"column", "stacked", "Stacked Column"};
constexpr ChartRecommendation kStackedBar{"bar", "stacked", "Stacked Bar"};

// An empty cell counts as a label, so a gap in a header line does not turn it into data; any other
// value that is not text, such as a number or an error, does.
bool is_label(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value value = sheet.value_at(row, col);
  return value.is_text() || value.is_empty();
}

bool row_is_labels(const model::Sheet& sheet, std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) {
  for (std::uint32_t col = first_col; col <= last_col; ++col) {
    if (!is_label(sheet, row, col)) return false;
  }
  return true;
}

bool col_is_labels(const model::Sheet& sheet, std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row) {
  for (std::uint32_t row = first_row; row <= last_row; ++row) {
    if (!is_label(sheet, row, col)) return false;
  }
  return true;
}

// A header row needs another row below it, at least one text cell, and only labels after its first
// cell. The first cell may hold a number: 5, "North", "South" is a header row, while "Region",
// 2023, 2024 is not, because the years are numbers.
bool has_header_row(const model::Sheet& sheet, core::RangeRef range) {
  const auto [r0, c0] = std::pair{range.start.row, range.start.col};
  if (range.row_count() < 2) return false;
  bool any_text = false;
  for (std::uint32_t col = c0; col <= range.end.col && !any_text; ++col) any_text = sheet.value_at(r0, col).is_text();
  return any_text && (c0 == range.end.col || row_is_labels(sheet, r0, c0 + 1, range.end.col));
}

bool has_header_col(const model::Sheet& sheet, core::RangeRef range, bool header_row) {
  if (range.col_count() < 2) return false;
  const auto [r0, c0] = std::pair{range.start.row, range.start.col};
  if (!header_row) return col_is_labels(sheet, c0, r0, range.end.row);
  // An empty corner in a header row settles it whatever the cells below hold, so the years 2021,
  // 2022 and 2023 under a blank corner become categories and not a series.
  if (sheet.value_at(r0, c0).is_empty()) return true;
  return r0 == range.end.row || col_is_labels(sheet, c0, r0 + 1, range.end.row);
}

// The default title: one series is named after its name cell's value, any other count gets
// the placeholder.
std::optional<std::string> default_chart_title(const model::Workbook& workbook, std::size_t sheet,
                                               const model::Chart& chart) {
  if (chart.series.size() != 1) return std::string("Chart Title");
  // A single series without a name leaves the chart with no title.
  if (!chart.series[0].name) return std::nullopt;
  // The name is a reference text, so it is evaluated as a formula at the chart's anchor cell; the
  // anchor must be set before this call. An error value gives its own text as the title.
  const core::Value value = calc::evaluate_formula_text(workbook, sheet, chart.anchor.cell.row,
                                                        chart.anchor.cell.col, *chart.series[0].name);
  if (value.is_error()) return std::string(value.as_error().text());
  return value.to_text().value_or(std::string());
}

// The block a new chart reads: `range`, else a selected block, else the current region
// around the active cell.
EngineResult<core::RangeRef> range_or_region(const Engine& engine, const ChartFromRangeParams& p) {
  if (p.range) {
    TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
    // An empty list of resolved ranges falls back to cell A1.
    return ranges.empty() ? core::RangeRef::single({0, 0}) : ranges.front();
  }
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const Selection& selection = doc->selection;
  // Of several selected blocks only the last in the list counts. If that is a single cell, the
  // region around the active cell is used.
  const core::RangeRef picked =
      selection.ranges.empty() ? core::RangeRef::single(selection.active) : selection.ranges.back();
  if (picked.cell_count() > 1) return picked;
  return workbook.sheets[workbook.active_sheet]->current_region(selection.active.row, selection.active.col);
}

struct ChartSource {
  core::RangeRef range;
  std::size_t sheet;
};

// Settles block and sheet together for both recommending and building. A block of exactly
// 1,000,000 cells passes, and the limit is tested before the header checks and the number scan
// read the cells. The sheet index is checked here, so callers index the sheet list directly.
EngineResult<ChartSource> chart_source(const Engine& engine, const ChartFromRangeParams& p) {
  TB_TRY(const core::RangeRef range, range_or_region(engine, p));
  if (range.cell_count() > kMaxChartCells) {
    return std::unexpected(EngineError::invalid_params("insert.chart", kTooLarge));
  }
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  if (sheet >= doc->workbook->sheets.size()) return std::unexpected(EngineError::no_workbook());
  return ChartSource{range, sheet};
}

// Drops the sheet name, so the caller must already know which sheet the text refers to. Gives
// nothing when the rest does not parse as a range.
std::optional<core::RangeRef> single_reference_range(std::string_view text) {
  const SheetPrefix prefix = split_sheet_prefix(text);
  return core::RangeRef::parse_a1(prefix.rest);
}

// One date section is enough, so a format that also has a text section still counts as a date.
bool shows_date(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const numfmt::NumberFormatPtr format =
      numfmt::cached_number_format(display::cell_style(workbook, sheet, row, col).number_format());
  return std::ranges::any_of(format->sections, [](const numfmt::FormatSection& section) {
    return section.kind == numfmt::SectionKind::DateTime;
  });
}

// A stock chart's first line of dates is its time axis, not a price: the dates become the
// categories of the other series, as a line of labels would.
void use_date_series_as_categories(const model::Workbook& workbook, const model::Sheet& sheet, ChartKind kind,
                                   std::vector<model::Series>& series) {
  if (kind != ChartKind::Stock || series.size() < 2 || series.front().categories) return;
  const std::optional<core::RangeRef> line = single_reference_range(series.front().values);
  // Only a line one cell wide or one cell high can serve as categories.
  if (!line || (line->row_count() != 1 && line->col_count() != 1)) return;
  bool any_date = false;
  for (std::uint32_t row = line->start.row; row <= line->end.row; ++row) {
    for (std::uint32_t col = line->start.col; col <= line->end.col; ++col) {
      const core::Value value = sheet.value_at(row, col);
      // Blank cells are passed over, but a single text, or a number without a date format, leaves
      // the series as they were. So does a line of nothing but blanks.
      if (value.is_empty()) continue;
      if (!value.is_number() || !shows_date(workbook, sheet, row, col)) return;
      any_date = true;
    }
  }
  if (!any_date) return;
  // The text is moved out first, because erase destroys the series that holds it.
  const std::string dates = std::move(series.front().values);
  series.erase(series.begin());
  for (model::Series& s : series) s.categories = dates;
}

}  // namespace

std::string absolute_a1_text(std::uint32_t row, std::uint32_t col) {
  // Rows and columns count from 0, so row 1, column 0 gives "$A$2". The row is widened to 64 bits
  // so that adding 1 cannot wrap.
  return "$" + core::column_letters(col) + "$" + std::to_string(std::uint64_t{row} + 1);
}

std::string chart_range_ref_text(std::string_view sheet_name, core::RangeRef range) {
  std::string text = formula::quote_sheet_name(sheet_name) + "!" + absolute_a1_text(range.start.row, range.start.col);
  if (range.start != range.end) text += ":" + absolute_a1_text(range.end.row, range.end.col);
  return text;
}

std::string chart_source_text(std::string_view sheet_name, core::RangeRef range) {
  return formula::quote_sheet_name(sheet_name) + "!" + range.to_a1();
}

// By columns, A1:C4 with text in row 1 and column A has the data B2:C4 and gives two series; the
// first takes its name from $B$1, its categories from $A$2:$A$4 and its values from $B$2:$B$4. By
// rows, the same block gives three series of two values. Where no header is found, the name or the
// categories stay unset.
std::vector<model::Series> series_from_range(const model::Sheet& sheet, std::string_view sheet_name,
                                             core::RangeRef range, bool by_rows) {
  // The row is decided first because the column check needs the answer: the corner cell belongs to
  // a header row and then must not count against the column.
  const bool header_row = has_header_row(sheet, range);
  const bool header_col = has_header_col(sheet, range, header_row);
  const std::uint32_t first_row = header_row ? range.start.row + 1 : range.start.row;
  const std::uint32_t first_col = header_col ? range.start.col + 1 : range.start.col;
  const core::RangeRef data = core::RangeRef::from_corners({std::min(first_row, range.end.row), std::min(first_col, range.end.col)},
                                                           {std::max(first_row, range.end.row), std::max(first_col, range.end.col)});
  std::vector<model::Series> series;
  if (by_rows) {
    series.reserve(data.row_count());
    for (std::uint32_t row = data.start.row; row <= data.end.row; ++row) {
      model::Series s;
      if (header_col) s.name = chart_range_ref_text(sheet_name, core::RangeRef::single({row, range.start.col}));
      if (header_row) {
        // Starting at the data's first column keeps the corner cell out, so there is exactly one
        // category for each value.
        s.categories = chart_range_ref_text(sheet_name, {{range.start.row, data.start.col}, {range.start.row, data.end.col}});
      }
      s.values = chart_range_ref_text(sheet_name, {{row, data.start.col}, {row, data.end.col}});
      series.push_back(std::move(s));
    }
    return series;
  }
  series.reserve(data.col_count());
  for (std::uint32_t col = data.start.col; col <= data.end.col; ++col) {
    model::Series s;
    if (header_row) s.name = chart_range_ref_text(sheet_name, core::RangeRef::single({range.start.row, col}));
    if (header_col) {
      s.categories = chart_range_ref_text(sheet_name, {{data.start.row, range.start.col}, {data.end.row, range.start.col}});
    }
    s.values = chart_range_ref_text(sheet_name, {{data.start.row, col}, {data.end.row, col}});
    series.push_back(std::move(s));
  }
  return series;
}

// Two unlabelled number columns in A1:B6 arrive as two series; A1:A6 becomes the categories of the
// one that is left, B1:B6. A lone series is kept, since removing it would leave nothing to draw,
// and a series that already has categories keeps them.
void use_first_series_as_x(ChartKind kind, std::vector<model::Series>& series) {
  if (kind != ChartKind::Scatter && kind != ChartKind::ScatterLines) return;
  if (series.size() < 2 || series.front().categories) return;
  const std::string x_values = std::move(series.front().values);
  series.erase(series.begin());
  for (model::Series& s : series) s.categories = x_values;
}

EngineResult<std::vector<ChartRecommendation>> chart_recommendations(const Engine& engine,
                                                                     const ChartFromRangeParams& p) {
  TB_TRY(const ChartSource source, chart_source(engine, p));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet& sheet = *doc->workbook->sheets[source.sheet];
  const bool by_rows = rows_are_series(source.range);
  const std::vector<model::Series> series = series_from_range(sheet, sheet.name, source.range, by_rows);

  std::vector<core::RangeRef> ranges;
  for (const model::Series& s : series) {
    // Parsing the value texts back into ranges keeps header cells out of the number scan.
    if (const auto range = single_reference_range(s.values)) ranges.push_back(*range);
  }
  // All series from one block have the same length, so the first stands for the rest.
  const std::uint64_t points = ranges.empty() ? 0 : ranges.front().cell_count();
  const NumberSummary numbers = summarize_numbers(sheet, ranges);
  if (!numbers.any) return std::unexpected(failed_error_from_str(kSelectData));
  const bool non_negative = numbers.non_negative;

  // Two columns of numbers with no category column are read as X and Y pairs, the shape
  // use_first_series_as_x rearranges, so scatter comes first.
  if (!by_rows && series.size() == 2 && !series.front().categories) return std::vector{kScatter, kLineMarkers, kColumn};
  if (series.size() == 1) {
    // Twelve points still get columns first; from 13 on, a line leads.
    if (points > 12) return std::vector{kLine, kColumn, kArea};
    std::vector list{kColumn, kBar};
    // Pie and doughnut show shares of a whole, so they need two points or more and no negative
    // number: 3, 5, 2 offers them, while 3, -5, 2 does not.
    if (points >= 2 && non_negative) list.insert(list.end(), {kPie, kDoughnut});
    list.push_back(kLineMarkers);
    return list;
  }
  if (points > 12) return std::vector{kLine, kColumn, kArea, kStackedColumn};
  return std::vector{kColumn, kBar, kStackedColumn, kLineMarkers, kStackedBar};
}

EngineResult<ChartPlace> lookup_chart(const Engine& engine, const std::optional<std::uint64_t>& id,
                                      std::string_view missing) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const std::size_t sheet = workbook.active_sheet;
  if (sheet >= workbook.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const std::vector<model::Chart>& list = workbook.sheets[sheet]->charts;
  if (id) {
    // An id that matches no chart fails; the last chart is used only when no id is given. Capping
    // instead of truncating keeps 4294967297 from being mistaken for chart 1.
    const std::uint32_t wanted = capped_u32(*id);
    const auto found = std::ranges::find(list, wanted, &model::Chart::id);
    if (found != list.end()) return ChartPlace{sheet, static_cast<std::size_t>(found - list.begin())};
  } else if (!list.empty()) {
    return ChartPlace{sheet, list.size() - 1};
  }
  return std::unexpected(EngineError::invalid_params("chart", missing));
}

// Both checks come before sheet_make_mut, so a failed lookup does not touch the sheet. The pointer
// leads into the sheet's chart list, so adding or removing charts can invalidate it.
EngineResult<model::Chart*> chart_make_mut(model::Workbook& workbook, ChartPlace place) {
  if (place.sheet >= workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  if (place.index >= workbook.sheets[place.sheet]->charts.size()) {
    return std::unexpected(EngineError::invalid_params("chart", kNoSuchChart));
  }
  return &model::sheet_make_mut(workbook.sheets[place.sheet]).charts[place.index];
}

std::expected<SheetBlock, BlockError> parse_sheet_block(const model::Workbook& workbook, std::string_view text) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  const SheetPrefix prefix = split_sheet_prefix(text);
  std::size_t sheet = workbook.active_sheet;
  // An unknown sheet name is reported before the range is parsed, so a text with both faults gives
  // NoSuchSheet.
  if (prefix.sheet) {
    const auto found = workbook.sheet_index(*prefix.sheet);
    if (!found) return std::unexpected(BlockError::NoSuchSheet);
    sheet = *found;
  }
  const auto range = core::RangeRef::parse_a1(prefix.rest);
  if (!range) return std::unexpected(BlockError::NotARange);
  return SheetBlock{sheet, *range};
}

}  // namespace tabulon::engine::charts

namespace tabulon::engine {

const jsonbook::RecordSpec& ChartFromRangeParams::record_spec() {
  using P = ChartFromRangeParams;
  // Built once, on the first call, and kept for the rest of the program, so the returned reference
  // stays valid.
  static const jsonbook::RecordTable table(
      "ChartFromRangeParams",
      {param<&P::range>("range"), param<&P::sheet>("sheet"), param<&P::type>("type"), param<&P::subtype>("subtype"),
       param<&P::title>("title"), param<&P::at>("at"), param<&P::width>("width"), param<&P::height>("height"),
       param<&P::mode>("mode"), param<&P::anchor_mode>("anchorMode")});
  return table.spec();
}

// The chart is returned with the index of its sheet; it is not added to the sheet here.
EngineResult<BuiltChart> build_chart_from_range(const Engine& engine, const ChartFromRangeParams& p) {
  using namespace charts;
  TB_TRY(const ChartSource source, chart_source(engine, p));
  std::string type = p.type.value_or("column");
  std::string subtype = p.subtype.value_or("");
  // The automatic choice replaces both words, so a given subtype is ignored. It also fails when
  // the block holds no number, which is not checked for an explicit type.
  if (type == "auto") {
    TB_TRY(const std::vector<ChartRecommendation> list, chart_recommendations(engine, p));
    type = list.empty() ? "column" : std::string(list.front().type);
    subtype = list.empty() ? "" : std::string(list.front().subtype);
  }
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet& sheet = *workbook.sheets[source.sheet];

  model::Chart chart;
  chart.kind = parse_chart_type(type, subtype);
  chart.by_rows = rows_are_series(source.range);
  chart.series = series_from_range(sheet, sheet.name, source.range, chart.by_rows);
  if (chart.series.empty()) return std::unexpected(failed_error_from_str(kSelectData));
  // Both steps need the parsed kind and must run before the title is chosen: two scatter columns
  // have become one series by then, so the title follows that series and not the placeholder.
  use_first_series_as_x(chart.kind, chart.series);
  use_date_series_as_categories(workbook, sheet, chart.kind, chart.series);
  chart.id = workbook.next_object_id();

  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", source.sheet));
  // Two columns right of the data, but never past the sheet's last column, so the chart
  // stays on the sheet and can be saved.
  const core::CellRef beside{source.range.start.row, std::min(source.range.end.col + 2, core::kLastCol)};
  // Data in A1:C4 puts the chart at E1 unless a cell was given.
  chart.anchor.cell = at.value_or(beside);
  chart.anchor.width = p.width ? static_cast<float>(*p.width) : kDefaultWidth;
  chart.anchor.height = p.height ? static_cast<float>(*p.height) : kDefaultHeight;
  chart.anchor.mode = anchor_mode_param(p.mode, p.anchor_mode).value_or(model::AnchorMode::MoveAndSize);
  chart.title = p.title ? p.title : default_chart_title(workbook, source.sheet, chart);

  const bool round = chart.kind == ChartKind::Pie || chart.kind == ChartKind::Doughnut;
  chart.legend = round ? model::LegendPos::Right : model::LegendPos::Bottom;
  chart.data_labels = false;
  chart.gridlines = !round && chart.kind != ChartKind::Funnel && chart.kind != ChartKind::Treemap &&
                    chart.kind != ChartKind::Sunburst;
  chart.style = 1;
  // The source keeps the whole block, headers included, while the series refer only to their own
  // parts of it.
  chart.source = chart_source_text(sheet.name, source.range);
  return BuiltChart{source.sheet, std::move(chart)};
}

}  // namespace tabulon::engine
