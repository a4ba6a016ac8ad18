// data.forecastSheet: a history series becomes a new sheet of live exponential-smoothing
// forecasts with their bounds, a table and a chart, planned on the snapshot and written in
// one edit.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "cmd/whatif/whatif_commands.hpp"
#include "helpers/sheet_ref_text.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/functions/forecast_timeline.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::whatif {
namespace {

constexpr std::size_t kMaxHistory = 10'000;
// Bounds history × periods, because every forecast row holds formulas that read the fitted history
// again. 10,000 rows of history allow 50 periods.
constexpr std::uint64_t kMaxFormulaPoints = 500'000;
constexpr std::uint64_t kMaxPeriods = 10'000;
constexpr std::uint32_t kMaxSeason = 8'760;

// The `AnyParam` fields accept a number or a text, so their kind is checked later by
// `param_number` and `parse_timeline_value` rather than when the record is read.
struct ForecastSheetParams {
  std::optional<std::string> timeline;
  std::optional<std::string> values;
  std::optional<std::string> range;
  AnyParam end;
  AnyParam periods;
  AnyParam forecast_start;
  std::optional<bool> confidence_interval;
  AnyParam confidence;
  AnyParam seasonality;
  std::optional<std::string> fill_missing;
  std::optional<std::string> aggregate;
  std::optional<bool> statistics;
  std::optional<std::string> chart;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ForecastSheetParams;
    return describe_params<P>(
        "ForecastSheetParams",
        std::array{param<&P::timeline>("timeline"), param<&P::values>("values"), param<&P::range>("range"),
                   param<&P::end>("end"), param<&P::periods>("periods"), param<&P::forecast_start>("forecastStart"),
                   param<&P::confidence_interval>("confidenceInterval"), param<&P::confidence>("confidence"),
                   param<&P::seasonality>("seasonality"), param<&P::fill_missing>("fillMissing"),
                   param<&P::aggregate>("aggregate"), param<&P::statistics>("statistics"),
                   param<&P::chart>("chart")});
  }
};

EngineError forecast_refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }
EngineError failed(std::string_view message) { return failed_error_from_str(message); }

// "{}" in the pattern replaced by the arguments in turn (this compiler has no std::format).
template <class... Args>
std::string spell(std::string_view pattern, const Args&... args) {
  std::ostringstream out;
  // The stream's default of 6 digits would shorten doubles, and 17 are enough to keep their value.
  out.precision(17);
  const auto one = [&](const auto& arg) {
    // With more arguments than "{}" marks, the rest of the pattern is written first and the extra
    // arguments follow it. A lone "$" is plain text: "${}$2:${}${}" with A, A and 9 gives
    // "$A$2:$A$9".
    const std::size_t at = pattern.find("{}");
    out << pattern.substr(0, at) << arg;
    pattern.remove_prefix(at == std::string_view::npos ? pattern.size() : at + 2);
  };
  (one(args), ...);
  out << pattern;
  return out.str();
}

std::string key_text(std::string_view key) { return "`" + std::string(key) + "`"; }

// A JSON null counts as not given, the same as a missing key.
bool given(const AnyParam& p) { return p.value && !p.value->is_null(); }

// A number, or a text of one with any trailing "%" dropped (not scaled).
EngineResult<std::optional<double>> param_number(const AnyParam& p, std::string_view key) {
  if (!given(p)) return std::nullopt;
  if (p.value->is_number()) return p.value->get<double>();
  if (p.value->is_string()) {
    std::string_view text = p.value->get_ref<const std::string&>();
    while (text.ends_with('%')) text.remove_suffix(1);
    if (const auto x = core::parse_decimal_literal(text)) return *x;
  }
  // Reached by a text that does not parse and by any other JSON kind, such as a boolean or a list.
  return std::unexpected(forecast_refused(key_text(key) + " is not a number"));
}

// A timeline position: a number, or a text read as typed input (numbers, dates, times).
EngineResult<std::optional<double>> parse_timeline_value(const AnyParam& p, std::string_view key, bool uses_1904) {
  if (!given(p)) return std::nullopt;
  if (p.value->is_number()) return p.value->get<double>();
  if (p.value->is_string()) {
    const std::string& text = p.value->get_ref<const std::string&>();
    // An empty text counts as not given, so the caller falls back to its default.
    if (text.empty()) return std::nullopt;
    // The date system matters because the same date text has a different serial number in the 1900
    // and 1904 systems.
    const core::CellInput read = core::parse_cell_input(text, uses_1904);
    if (read.value.is_number()) return read.value.as_number();
    return std::unexpected(forecast_refused(key_text(key) + " is not a number or a date: `" + text + "`"));
  }
  return std::unexpected(forecast_refused(key_text(key) + " is not a number or a date"));
}

// The choices in the form the FORECAST.ETS functions take them: seasonality 1 detects the season
// length, fill 1 interpolates missing points and 0 treats them as zeros. No `aggregate` means the
// functions' own default, the average. No `confidence` means no bound columns at all.
struct Options {
  std::uint32_t seasonality = 1;
  int fill = 1;
  std::optional<int> aggregate;
  std::optional<double> confidence = 0.95;
  bool statistics = false;
  bool column_chart = false;
};

// Turns the raw parameters into `Options`, refusing the first one it cannot read. Names are
// matched without regard to ASCII case, and an empty text keeps the default.
EngineResult<Options> read_options(const ForecastSheetParams& p) {
  Options o;
  const bool auto_season = !given(p.seasonality) ||
                           (p.seasonality.value->is_string() &&
                            (p.seasonality.value->get_ref<const std::string&>().empty() ||
                             core::eq_ignore_ascii_case(p.seasonality.value->get_ref<const std::string&>(), "auto")));
  if (!auto_season) {
    TB_TRY(const std::optional<double> s, param_number(p.seasonality, "seasonality"));
    // Writing the range test as a negated "inside" also rejects NaN, for which every comparison is
    // false. The `floor` test rejects fractions such as 2.5, and both run before the cast to an
    // unsigned integer.
    if (!s || !(*s >= 0 && *s <= kMaxSeason) || std::floor(*s) != *s) {
      return std::unexpected(
          forecast_refused("`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"));
    }
    o.seasonality = static_cast<std::uint32_t>(*s);
  }
  if (p.fill_missing) {
    const std::string f = core::ascii_lower(*p.fill_missing);
    if (f == "zero" || f == "zeros") {
      o.fill = 0;
    } else if (!f.empty() && f != "interpolate" && f != "interpolation") {
      return std::unexpected(forecast_refused("`fillMissing` is interpolate or zeros, not `" + f + "`"));
    }
  }
  if (p.aggregate && !p.aggregate->empty()) {
    // The numbers are the aggregation codes passed as the last argument of the forecast functions.
    // "average" has no entry, since leaving the argument out already means it.
    static constexpr std::pair<std::string_view, int> kCodes[] = {{"count", 2}, {"counta", 3}, {"max", 4},
                                                                  {"median", 5}, {"min", 6}, {"sum", 7}};
    const std::string a = core::ascii_lower(*p.aggregate);
    const auto it = std::ranges::find(kCodes, a, &std::pair<std::string_view, int>::first);
    if (it != std::end(kCodes)) {
      o.aggregate = it->second;
    } else if (a != "average") {
      return std::unexpected(forecast_refused("unknown `aggregate`: `" + a + "`"));
    }
  }
  // An absent option does not compare equal to false, so the bounds stay on unless they are turned
  // off explicitly. When they are off, `confidence` is not read, and a malformed one goes
  // unreported.
  if (p.confidence_interval == false) {
    o.confidence.reset();
  } else {
    TB_TRY(std::optional<double> level, param_number(p.confidence, "confidence"));
    double c = level.value_or(0.95);
    // Anything from 1 up is read as a percentage: 95 becomes 0.95. The range check follows the
    // division, so 100 becomes 1 and is refused.
    if (c >= 1) c /= 100;
    if (!(c > 0 && c < 1)) return std::unexpected(forecast_refused("`confidence` is between 0 and 1 (or 0 and 100%)"));
    o.confidence = c;
  }
  if (p.chart) {
    const std::string k = core::ascii_lower(*p.chart);
    if (k == "column") {
      o.column_chart = true;
    } else if (!k.empty() && k != "line") {
      return std::unexpected(forecast_refused("`chart` is line or column, not `" + k + "`"));
    }
  }
  o.statistics = p.statistics.value_or(false);
  return o;
}

// Lists the cells row by row. For the single row or column that `check_series` lets through, that
// is the order along the series, so equal indexes in two lists belong together.
std::vector<core::CellRef> series_cells(core::RangeRef r) {
  std::vector<core::CellRef> cells;
  for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
    for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) cells.push_back({row, col});
  }
  return cells;
}

// Must run before `series_cells`, which allocates one entry per cell and would expand a huge range
// in full.
EngineStatus check_series(core::RangeRef r) {
  if (r.col_count() != 1 && r.row_count() != 1) {
    return std::unexpected(forecast_refused("the timeline and the values are each one row or one column"));
  }
  // The one extra cell leaves room for a header above a full-length history.
  if (r.cell_count() > kMaxHistory + 1) {
    return std::unexpected(forecast_refused(spell("at most {} rows of history", kMaxHistory)));
  }
  return {};
}

// Both lists have the same length, and cell i of one pairs with cell i of the other. They may
// still run in different directions, one down a column and the other along a row.
struct Series {
  std::size_t sheet = 0;
  std::vector<core::CellRef> timeline, values;
};

// Finds the source cells in a fixed order of preference: the explicit `timeline` and `values`
// pair, then `range`, then a selection of more than one cell, then the region around the active
// cell. The last two lie on the active sheet.
EngineResult<Series> read_series(const Document& doc, const ForecastSheetParams& p) {
  const model::Workbook& workbook = *doc.workbook;
  const auto text_given = [](const std::optional<std::string>& t) { return t && !t->empty(); };
  core::RangeRef timeline, values;
  std::size_t sheet = workbook.active_sheet;
  if (text_given(p.timeline) || text_given(p.values)) {
    if (!text_given(p.timeline) || !text_given(p.values)) {
      return std::unexpected(forecast_refused("give both `timeline` and `values`, or neither"));
    }
    TB_TRY(const SheetRange t, read_range_text(workbook, *p.timeline));
    TB_TRY(const SheetRange v, read_range_text(workbook, *p.values));
    if (t.sheet != v.sheet) return std::unexpected(forecast_refused("the timeline and the values must be on one sheet"));
    sheet = t.sheet;
    timeline = t.range;
    values = v.range;
  } else {
    core::RangeRef source;
    if (text_given(p.range)) {
      TB_TRY(const SheetRange r, read_range_text(workbook, *p.range));
      sheet = r.sheet;
      // A single selected cell says nothing about the extent of the data, so it falls through to
      // the current region. With several selected ranges, the last one counts.
      source = r.range;
    } else if (!doc.selection.ranges.empty() && doc.selection.ranges.back().normalized().cell_count() > 1) {
      source = doc.selection.ranges.back().normalized();
    } else {
      source = workbook.sheets[sheet]->current_region(doc.selection.active.row, doc.selection.active.col);
    }
    if (source.col_count() < 2) {
      return std::unexpected(failed("Select a timeline column and a values column for the forecast."));
    }
    // Only the first two columns are used: B2:D10 gives the timeline B2:B10 and the values C2:C10.
    timeline = {source.start, {source.end.row, source.start.col}};
    values = {{source.start.row, source.start.col + 1}, {source.end.row, source.start.col + 1}};
  }
  TB_TRY_STATUS(check_series(timeline));
  TB_TRY_STATUS(check_series(values));
  if (timeline.cell_count() != values.cell_count()) {
    return std::unexpected(forecast_refused("the timeline and the values need the same number of cells"));
  }
  return Series{sheet, series_cells(timeline), series_cells(values)};
}

// One history point. A point without a numeric value is kept, because its date still belongs to
// the timeline.
struct Record {
  double t = 0;
  std::optional<double> value;
};

// The tolerance is relative, with a floor of 1e-9 for small numbers. For a date serial near 45,000
// it is 4.5e-5 of a day, about 4 seconds, which absorbs rounding in times without joining
// neighbouring days.
bool close(double a, double b) {
  return std::abs(a - b) <= 1e-9 * std::max({std::abs(a), std::abs(b), 1.0});
}

// The fallback also covers a header row in which only the other series has a text. An error in the
// header cell is spelled out as its text.
std::string header_text(const model::Sheet& sheet, bool has_header, core::CellRef cell, std::string_view fallback) {
  if (has_header) {
    const core::Value v = sheet.value_at(cell.row, cell.col);
    if (v.is_error()) return std::string(v.as_error().text());
    if (!v.is_empty()) {
      if (auto text = v.to_text()) return *text;
      return {};
    }
  }
  return std::string(fallback);
}

std::string cell_number_format(const model::Workbook& workbook, const model::Sheet& sheet,
                               std::optional<core::CellRef> cell) {
  if (!cell) return "General";
  return std::string(workbook.styles.get(sheet.style_index_at(cell->row, cell->col)).number_format());
}

// Takes the lowest free number, so with Table1 and Table3 present the result is Table2. The search
// covers the whole workbook, not just one sheet.
std::string next_free_table_name(const model::Workbook& workbook) {
  for (std::uint32_t n = 1;; ++n) {
    std::string name = "Table" + std::to_string(n);
    if (!workbook.find_table(name)) return name;
  }
}

// Gives the shortest text that reads back as the same double. `spell` with its 17 digits would put
// 0.94999999999999996 in the formula where the user asked for 0.95.
std::string shortest(double x) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
  return {buf, end};
}

/// Everything the builder writes, planned on the snapshot.
struct ForecastPlan {
  // The position the new sheet takes, which is that of the sheet active at planning time, so that
  // one moves one place on.
  std::size_t insert_at = 0;
  std::string sheet_name;
  std::string timeline_format, values_format;
  std::vector<std::string> headers;
  std::vector<Record> history;
  // Row numbers in the plan count from 1, as in formula text, while column numbers count from 0.
  // With 24 points and no forecast start, both this and `last_history_row` are 25. A start on the
  // 20th point leaves 19 fitted points and makes this 20.
  std::uint32_t fitted_end_row = 0;    // Q, counted from 1
  std::uint32_t last_history_row = 0;  // H
  std::vector<double> forecast_dates;
  std::optional<double> confidence;
  bool statistics = false;
  bool column_chart = false;
  // The closing arguments shared by all the forecast functions: seasonality, fill and, if chosen,
  // the aggregate code, as in "1,1" or "1,1,7".
  std::string tail;
  std::uint32_t stats_column = 0;  // from 0 for A
  std::uint32_t column_count = 0;
  std::uint32_t last_row = 0;
  std::uint32_t table_id = 0;
  std::string table_name;
  std::uint32_t chart_id = 0;
  std::uint32_t chart_column = 0;
};

// `row1` counts from 1 to match the row numbers inside the formula text, but `col` counts from 0.
// The cell starts with an empty value next to its formula.
void put_formula(model::Sheet& sheet, std::uint32_t row1, std::uint32_t col, std::string_view text,
                 std::uint32_t style) {
  auto formula = std::make_shared<const model::Formula>(model::Formula::parse(text));
  sheet.set_cell(row1 - 1, col, model::Cell{core::Value{}, std::move(formula), style});
}

// The forecast formulas of one row; the model sees only the points up to the last fitted one.
void put_forecast_row(model::Sheet& sheet, const ForecastPlan& plan, std::uint32_t r, std::uint32_t style) {
  const std::uint32_t q = plan.fitted_end_row;
  // The ranges are absolute, so every row refers to the same fitted points, which end at row q
  // even when more history follows.
  const std::string t = spell("${}$2:${}${}", "A", "A", q), v = spell("${}$2:${}${}", "B", "B", q);
  // For r = 26, q = 25 and the tail "1,1" this writes
  // =FORECAST.ETS(A26,$B$2:$B$25,$A$2:$A$25,1,1). The function takes the values before the
  // timeline.
  put_formula(sheet, r, 2, spell("=FORECAST.ETS(A{},{},{},{})", r, v, t, plan.tail), style);
  if (!plan.confidence) return;
  // FORECAST.ETS.CONFINT returns the half-width of the interval, so the lower bound subtracts it
  // from the forecast in column C of the same row and the upper bound adds it.
  const std::string bound =
      spell("FORECAST.ETS.CONFINT(A{},{},{},{},{})", r, v, t, shortest(*plan.confidence), plan.tail);
  put_formula(sheet, r, 3, spell("=C{}-{}", r, bound), style);
  put_formula(sheet, r, 4, spell("=C{}+{}", r, bound), style);
}

// Carries out the plan inside the transaction and returns the index of the new sheet. It makes no
// choices about the data itself, so anything that can be refused has to be refused while planning.
std::size_t build_sheet(Txn& txn, const ForecastPlan& plan) {
  model::StyleTable& styles = txn.workbook.styles;
  model::Style bold = styles.get(0);
  bold.font.bold = true;
  const std::uint32_t header_style = styles.intern(std::move(bold));
  // Builds on a copy of style 0 and changes only the number format, so dates and values look as
  // they did in the source.
  const auto formatted = [&](std::string_view code) {
    model::Style style = styles.get(0);
    style.num_fmt = model::make_format_code(code);
    return styles.intern(std::move(style));
  };
  const std::uint32_t timeline_style = formatted(plan.timeline_format), values_style = formatted(plan.values_format);

  // The name was picked as unused while planning, and `value()` relies on the insertion
  // succeeding. The index it returns is used from here on.
  const std::size_t at = txn.workbook.insert_sheet(plan.insert_at, plan.sheet_name).value();
  model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[at]);
  const auto text = [](std::string_view s) { return core::Value::text_from_str(s); };
  for (std::uint32_t j = 0; j < plan.headers.size(); ++j) {
    sheet.set_cell(0, j, model::Cell{text(plan.headers[j]), nullptr, header_style});
  }
  for (std::uint32_t i = 0; i < plan.history.size(); ++i) {
    sheet.set_cell(i + 1, 0, model::Cell{core::Value::number(plan.history[i].t), nullptr, timeline_style});
    // A point without a value leaves its cell in column B unwritten, so it stays a gap and does
    // not turn into a zero.
    if (const auto v = plan.history[i].value) {
      sheet.set_cell(i + 1, 1, model::Cell{core::Value::number(*v), nullptr, values_style});
    }
  }
  const std::uint32_t q = plan.fitted_end_row, h = plan.last_history_row;
  // On the last fitted row the forecast column repeats the actual value, and both bounds repeat
  // the forecast. The chart lines therefore start at the end of the fitted data and fan out from
  // there.
  put_formula(sheet, q, 2, spell("=B{}", q), values_style);
  if (plan.confidence) {
    put_formula(sheet, q, 3, spell("=C{}", q), values_style);
    put_formula(sheet, q, 4, spell("=C{}", q), values_style);
  }
  // Covers history points after the fitted part, which then show an actual value and a forecast
  // side by side. The loop is empty when the whole history is fitted, since q equals h.
  for (std::uint32_t r = q + 1; r <= h; ++r) put_forecast_row(sheet, plan, r, values_style);
  for (std::uint32_t k = 0; k < plan.forecast_dates.size(); ++k) {
    // With 24 points h is 25, so the first forecast lands in row 26, directly below the history.
    const std::uint32_t r = h + 1 + k;
    sheet.set_cell(r - 1, 0, model::Cell{core::Value::number(plan.forecast_dates[k]), nullptr, timeline_style});
    put_forecast_row(sheet, plan, r, values_style);
  }
  if (plan.statistics) {
    const std::uint32_t s = plan.stats_column;
    sheet.set_cell(0, s, model::Cell{text("Statistic"), nullptr, header_style});
    sheet.set_cell(0, s + 1, model::Cell{text("Value"), nullptr, header_style});
    // The order is fixed: position k + 1 is the statistic type passed to FORECAST.ETS.STAT, so
    // Alpha is 1 and RMSE is 7. Reordering the names would put them beside the wrong numbers.
    static constexpr std::string_view kStats[] = {"Alpha", "Beta", "Gamma", "MASE", "SMAPE", "MAE", "RMSE"};
    const std::string t = spell("$A$2:$A${}", q), v = spell("$B$2:$B${}", q);
    for (std::uint32_t k = 0; k < std::size(kStats); ++k) {
      sheet.set_cell(k + 1, s, model::Cell{text(kStats[k]), nullptr, 0});
      // k + 2 is the same row as the label's k + 1 above, because `put_formula` counts rows from 1
      // and `set_cell` from 0.
      put_formula(sheet, k + 2, s + 1, spell("=FORECAST.ETS.STAT({},{},{},{})", v, t, k + 1, plan.tail), 0);
    }
  }
  for (std::uint32_t j = 0; j < plan.column_count; ++j) {
    model::LineInfo& col = sheet.cols[j];
    // The forecast and bound columns are wider because their headers wrap the name of the values
    // column in a longer text.
    col.size = j < 2 ? 90.0F : j == 2 ? 130.0F : 230.0F;
    col.custom = true;
  }

  model::Table table;
  table.id = plan.table_id;
  table.name = plan.table_name;
  // The plan's last row counts from 1 and the range from 0, hence the subtraction. The statistics
  // lie outside the table.
  table.range = {{0, 0}, {plan.last_row - 1, plan.column_count - 1}};
  // The column names repeat the header cells exactly, in the same order.
  for (const std::string& header : plan.headers) table.columns.push_back(model::TableColumn{.name = header});
  table.style = "TableStyleMedium2";
  table.banded_rows = true;
  table.filter_button = true;
  sheet.tables.push_back(std::move(table));

  model::Chart chart;
  chart.id = plan.chart_id;
  chart.kind = plan.column_chart ? model::ChartKind::ColumnClustered : model::ChartKind::Line;
  chart.anchor = {{1, plan.chart_column}, 0, 0, 480, 288, model::AnchorMode::MoveAndSize};
  chart.style = 1;
  chart.legend = model::LegendPos::Bottom;
  const std::string quoted = quote_sheet_name_for_ref(plan.sheet_name);
  // Starts at 1 because column A is not a series of its own but supplies the categories for each
  // of them. For j = 2 the name comes from $C$1 and the values start at $C$2.
  for (std::uint32_t j = 1; j < plan.column_count; ++j) {
    const std::string l = core::column_letters(j);
    model::Series series;
    series.name = spell("{}!${}$1", quoted, l);
    series.categories = spell("{}!${}$2:${}${}", quoted, "A", "A", plan.last_row);
    series.values = spell("{}!${}$2:${}${}", quoted, l, l, plan.last_row);
    // In a column chart the actual values and the forecast stay columns, while the bounds from
    // column D on are drawn as lines over them.
    if (plan.column_chart && j >= 3) series.kind = model::ChartKind::Line;
    chart.series.push_back(std::move(series));
  }
  sheet.charts.push_back(std::move(chart));

  // The user ends up on the new sheet with A1 selected. `structural` marks the edit as one that
  // changes the set of sheets and not just cells.
  txn.workbook.active_sheet = at;
  txn.selection = Selection::single({0, 0});
  txn.structural = true;
  return at;
}

// Reads and checks everything against the current document, fills a `ForecastPlan`, and changes
// the workbook in a single commit at the end. Every refusal before that point leaves the workbook
// as it was.
EngineResult<JsonValue> run_data_forecast_sheet(Engine& engine, const JsonValue& params) {
  TB_TRY(const ForecastSheetParams p, read_params<ForecastSheetParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheet_count()) return std::unexpected(EngineError::no_workbook());
  TB_TRY(const Options options, read_options(p));
  const bool uses_1904 = workbook.date_system == core::DateSystem::D1904;
  // Read before the history, so that a malformed one is named whatever the cells hold.
  TB_TRY(const std::optional<double> end, parse_timeline_value(p.end, "end", uses_1904));
  TB_TRY(const std::optional<double> start, parse_timeline_value(p.forecast_start, "forecastStart", uses_1904));
  TB_TRY(const std::optional<double> given_periods, param_number(p.periods, "periods"));
  TB_TRY(const Series series, read_series(*doc, p));
  // Adding a sheet changes the workbook's structure, which this protection forbids.
  if (workbook.protected_structure) return std::unexpected(failed("The workbook is protected and cannot be changed."));

  const model::Sheet& sheet = *workbook.sheets[series.sheet];
  const auto is_text_at = [&](core::CellRef c) { return sheet.value_at(c.row, c.col).is_text(); };
  // A text in either first cell makes the whole first pair a header, so a numeric date beside a
  // text value is not counted as data.
  const bool has_header = !series.timeline.empty() && (is_text_at(series.timeline[0]) || is_text_at(series.values[0]));
  std::vector<Record> history;
  for (std::size_t i = has_header ? 1 : 0; i < series.timeline.size(); ++i) {
    const core::CellRef tc = series.timeline[i], vc = series.values[i];
    const core::Value t = sheet.value_at(tc.row, tc.col), v = sheet.value_at(vc.row, vc.col);
    // A pair with a date but no numeric value stays as a point without a value. A pair blank in
    // both cells is skipped, and a value without a date is refused.
    if (t.is_number()) {
      history.push_back({t.as_number(), v.is_number() ? std::optional(v.as_number()) : std::nullopt});
    } else if (!t.is_empty() || !v.is_empty()) {
      return std::unexpected(
          failed("The timeline must hold numbers or dates (" + core::CellRef(tc).to_a1() + " isn't one)."));
    }
  }
  // Later steps need ascending order: `back()` is taken as the last point, and the points before a
  // forecast start are taken as a prefix. Stability keeps points with equal dates in their sheet
  // order.
  std::ranges::stable_sort(history, [](const Record& a, const Record& b) { return std::isless(a.t, b.t); });
  std::vector<double> points;
  points.reserve(history.size());
  for (const Record& r : history) points.push_back(r.t);
  const auto timeline = functions::Timeline::from_dates(points, uses_1904);
  if (!timeline) return std::unexpected(failed("The timeline needs at least two points a constant step apart."));
  if (std::ranges::none_of(history, [](const Record& r) { return r.value.has_value(); })) {
    return std::unexpected(failed("There are no values to forecast."));
  }
  const std::uint64_t n = history.size();
  // The allowed number of steps shrinks as the history grows: 24 points would give 20,833 and are
  // capped at 10,000, while 10,000 points give 50.
  const std::uint64_t max_steps =
      n > kMaxFormulaPoints ? 1 : std::min(kMaxFormulaPoints / std::max<std::uint64_t>(n, 1), kMaxPeriods);

  std::uint64_t fitted = n;
  const double last = history.back().t;
  const std::optional<double> first_step = timeline->date_at(1);
  // A start on the last point, or on the first step after it, means an ordinary forecast, so the
  // whole history stays fitted.
  if (start && !close(*start, last) && !(first_step && close(*start, *first_step))) {
    const auto at = std::ranges::find_if(history, [&](const Record& r) { return close(r.t, *start); });
    if (at == history.end()) {
      return std::unexpected(
          forecast_refused("`forecastStart` is not on the timeline (it is a point of the history, before its last point)"));
    }
    // k is the number of points before the start, and the start point itself is not fitted. Points
    // without a value count towards k but not towards the two values the fit needs.
    const auto k = static_cast<std::uint64_t>(at - history.begin());
    const auto with_values = std::count_if(history.begin(), at, [](const Record& r) { return r.value.has_value(); });
    if (k == 0 || with_values < 2) {
      return std::unexpected(failed("The forecast start needs at least two values before it to fit the forecast."));
    }
    fitted = k;
  }

  std::uint64_t periods = 0;
  if (end) {
    const std::optional<double> pos = timeline->step_of(*end);
    // d is the distance from the last history point in steps, and may be fractional. A date with
    // no position becomes NaN and is refused by the check below.
    const double d = pos ? *pos - static_cast<double>(timeline->last_index) : NAN;
    if (!std::isfinite(d)) return std::unexpected(forecast_refused("`end` is not on the timeline"));
    if (d < 1e-9) return std::unexpected(failed("The forecast end must be after the last point of the timeline."));
    // Compared as a double before the cast, so a far-off end date is refused instead of
    // overflowing the integer.
    if (std::ceil(d) > static_cast<double>(max_steps)) {
      return std::unexpected(forecast_refused(spell("at most {} forecast steps for this much history", max_steps)));
    }
    // Rounds up so that the forecast reaches the requested end: 2.4 steps become 3.
    periods = static_cast<std::uint64_t>(std::ceil(d));
  } else {
    if (!given_periods) {
      // A third of the history, rounded up: 24 points give 8 periods and 10 give 4, within the
      // step limit.
      periods = std::max<std::uint64_t>(1, std::min<std::uint64_t>((n + 2) / 3, max_steps));
    } else if (*given_periods >= 1 && std::ceil(*given_periods) <= static_cast<double>(max_steps)) {
      periods = static_cast<std::uint64_t>(std::ceil(*given_periods));
    } else {
      return std::unexpected(forecast_refused(spell("`periods` is from 1 to {} for {} rows of history", max_steps, n)));
    }
  }

  ForecastPlan plan;
  // Step k counts from the last history point, not from the forecast start, so the dates continue
  // the history even when part of it is being forecast again.
  for (std::uint32_t k = 1; k <= periods; ++k) {
    const std::optional<double> date = timeline->date_at(k);
    if (!date) return std::unexpected(forecast_refused("the forecast runs past the last date"));
    plan.forecast_dates.push_back(*date);
  }
  // The first cell below any header decides the number format for the whole output column.
  const auto data_cell = [&](const std::vector<core::CellRef>& cells) -> std::optional<core::CellRef> {
    const std::size_t i = has_header ? 1 : 0;
    if (i < cells.size()) return cells[i];
    return std::nullopt;
  };
  plan.timeline_format = cell_number_format(workbook, sheet, data_cell(series.timeline));
  plan.values_format = cell_number_format(workbook, sheet, data_cell(series.values));
  plan.sheet_name = workbook.unused_sheet_name();
  plan.table_name = next_free_table_name(workbook);
  plan.chart_id = workbook.next_object_id();
  // The ids are assigned while the workbook is only being read, so the table takes the next number
  // up to keep it apart from the chart's.
  plan.table_id = plan.chart_id + 1;

  const std::string values_header = header_text(sheet, has_header, series.values[0], "Values");
  std::vector<std::string> headers = {header_text(sheet, has_header, series.timeline[0], "Timeline"), values_header,
                                      "Forecast(" + values_header + ")"};
  if (options.confidence) {
    headers.push_back("Lower Confidence Bound(" + values_header + ")");
    headers.push_back("Upper Confidence Bound(" + values_header + ")");
  }
  // Table column names must be unique, compared without case. The first header stays, and a later
  // one that clashes gets a number from 2 up: "Date" and "date" become "Date" and "date2". The
  // suffix is always added to the original text, so it never piles up as "date23".
  for (std::size_t i = 1; i < headers.size(); ++i) {
    const std::string first = headers[i];
    const auto clashes = [&] {
      return std::any_of(headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const std::string& h) { return core::eq_ignore_ascii_case(h, headers[i]); });
    };
    for (std::uint32_t k = 2; clashes(); ++k) headers[i] = spell("{}{}", first, k);
  }

  const auto c = static_cast<std::uint32_t>(headers.size());
  plan.insert_at = workbook.active_sheet;
  plan.headers = std::move(headers);
  plan.history = std::move(history);
  // The header takes row 1, so point number i is in row i + 1 and the last fitted point in row
  // `fitted` + 1.
  plan.fitted_end_row = static_cast<std::uint32_t>(fitted + 1);
  plan.last_history_row = static_cast<std::uint32_t>(n + 1);
  plan.confidence = options.confidence;
  plan.statistics = options.statistics;
  plan.column_chart = options.column_chart;
  plan.tail = spell("{},{}", options.seasonality, options.fill);
  if (options.aggregate) plan.tail += spell(",{}", *options.aggregate);
  // One empty column separates the blocks. With five table columns in A to E, the statistics take
  // G and H and the chart starts at J, or at G when there are no statistics.
  plan.stats_column = c + 1;
  plan.column_count = c;
  // Header, history and forecast together: 24 points and 8 periods end at row 33.
  plan.last_row = static_cast<std::uint32_t>(n + periods + 1);
  plan.chart_column = options.statistics ? c + 4 : c + 1;

  // Set inside the transaction, because the final position is known only once the sheet is
  // inserted.
  std::size_t placed = 0;
  TB_TRY(const JsonValue done, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    placed = build_sheet(txn, plan);
    return JsonValue(nullptr);
  }));
  (void)done;
  Document* after = engine.active_document().value();
  if (!after->sheet_views.empty()) {
    // The views are kept by sheet position, so the new sheet needs an entry at its own index or
    // the later sheets would take over each other's selections. The `min` keeps the insertion
    // point in range when fewer views are stored. An empty list is left empty.
    after->sheet_views.insert(
        after->sheet_views.begin() + static_cast<std::ptrdiff_t>(std::min(placed, after->sheet_views.size())),
        Selection::single({0, 0}));
  }
  // `fitted` is smaller than `history` only when an earlier forecast start held points back from
  // the model.
  return JsonValue{{"chart", plan.chart_id},          {"fitted", fitted},
                   {"history", n},                    {"periods", periods},
                   {"sheet", plan.sheet_name},        {"table", plan.table_name}};
}

}  // namespace

// The parameter text states the defaults and limits enforced above, so a change to a constant or
// an accepted name has to be repeated here.
std::vector<CommandSpec> forecast_sheet_rows() {
  return {
      {.id = "data.forecastSheet",
       .label = "Forecast Sheet",
       .menu = {"Data", "Forecast"},
       .params = "{timeline?: \"A2:A25\", values?: \"B2:B25\" (default: the first two columns of `range`, the "
                 "selection or the current region; a text first cell is the header), end?: timeline value or date "
                 "text | periods?: n (default: a third of the history, at least 1; ≤10,000 and history × periods ≤ "
                 "500,000; history ≤ 10,000 rows), forecastStart?: a timeline value or date text on the history, "
                 "before its last point (hindcast: the model is fit to the points before it, the forecast columns "
                 "start there and run over the actuals; default and the last point: forecast after the history), "
                 "confidenceInterval?: bool (default true), confidence?: 0.95 or 95, seasonality?: \"auto\" | 0 "
                 "(none) | 2–8,760, fillMissing?: interpolate|zeros, aggregate?: "
                 "average|count|counta|max|median|min|sum, statistics?: bool, chart?: line|column} → {sheet, table, "
                 "chart, history, periods}. Inserts a sheet before the active one: timeline, values, Forecast "
                 "(FORECAST.ETS), Lower/Upper Confidence Bound (FORECAST.ETS.CONFINT), optional FORECAST.ETS.STAT "
                 "table, and a chart.",
       .enabled = enabled_when_workbook_open,
       .run = run_data_forecast_sheet,
       .params_spec = &ForecastSheetParams::record_spec},
  };
}

}  // namespace tabulon::engine::whatif
