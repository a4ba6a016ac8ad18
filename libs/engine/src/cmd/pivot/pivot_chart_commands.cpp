// insert.pivotChart, pivot.changeSource and pivot.delete: a chart that follows a report, a
// PivotTable pointed at other data (the fields that data lacks are dropped), and a
// PivotTable removed with its report, its charts kept as ordinary charts.
#include <algorithm>
#include <string>

#include "cmd/pivot/pivot_charts.hpp"
#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_place.hpp"
#include "cmd/pivot/pivot_report.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "helpers/anchor_mode.hpp"
#include "helpers/chart_type_words.hpp"
#include "helpers/sheet_ref_text.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::pivot {
namespace {

// Error name for a cell text that lies in no report; it equals the id of the command in
// chart_rows.
constexpr std::string_view kChart = "insert.pivotChart";
constexpr float kDefaultWidth = 480;
constexpr float kDefaultHeight = 288;
constexpr double kMinSize = 10;
constexpr double kMaxSize = 10'000;

// pivot, at and title are AnyParam because they take more than one JSON form, such as a name or an
// id, or a string or null. The reader therefore leaves their type open, and the handler or the
// lookup it calls checks it.
struct PivotChartParams {
  AnyParam pivot;
  std::optional<std::string> type;
  std::optional<std::string> subtype;
  AnyParam at;
  AnyParam title;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> mode;
  std::optional<std::string> anchor_mode;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PivotChartParams;
    return describe_params<P>(
        "PivotChartParams",
        std::array{param<&P::pivot>("pivot"), param<&P::type>("type"), param<&P::subtype>("subtype"),
                   param<&P::at>("at"), param<&P::title>("title"), param<&P::width>("width"),
                   param<&P::height>("height"), param<&P::mode>("mode"), param<&P::anchor_mode>("anchorMode")});
  }
};

// source and range are two names for one setting; run_change_source reads range only when source
// is absent.
struct ChangeSourceParams {
  std::optional<std::string> source;
  std::optional<std::string> range;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ChangeSourceParams;
    return describe_params<P>("ChangeSourceParams",
                              std::array{param<&P::source>("source"), param<&P::range>("range"),
                                         param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

struct DeletePivotParams {
  AnyParam pivot;
  static const jsonbook::RecordSpec& record_spec() {
    using P = DeletePivotParams;
    return describe_params<P>("DeletePivotParams", std::array{param<&P::pivot>("pivot")});
  }
};

// A cell of a report names that report; any other text, and any other value, is looked up
// as every pivot command looks up its target.
EngineResult<PivotAt> chart_target(const Engine& engine, const AnyParam& pivot) {
  if (pivot.value && pivot.value->is_string()) {
    TB_TRY(const Document* doc, engine.active_document());
    const std::string text = pivot.value->get<std::string>();
    const ReportCell cell = report_at_cell(*doc->workbook, text);
    if (cell.pivot) return *cell.pivot;
    // Text that reads as a cell but lies in no report stops here, so it is not tried as a
    // PivotTable name afterwards.
    if (cell.is_cell) {
      return std::unexpected(EngineError::invalid_params_msg(kChart, fill_message("{} is not in a PivotTable", {text})));
    }
  }
  return resolve_target(engine, pivot);
}

// A given size is held within kMinSize and kMaxSize rather than refused: 5 becomes 10 and 20000
// becomes 10000. An absent size takes the fallback as it is.
float held_size(std::optional<double> given, float fallback) {
  return given ? static_cast<float>(std::clamp(*given, kMinSize, kMaxSize)) : fallback;
}

// Finds the PivotTable, computes its report and builds the whole chart before the edit begins, so
// the failures up to there leave the workbook unchanged. The edit itself only gives the chart its
// id and appends it to the sheet that holds the PivotTable.
EngineResult<JsonValue> run_insert_pivot_chart(Engine& engine, const JsonValue& params) {
  TB_TRY(const PivotChartParams p, read_params<PivotChartParams>(params));
  const std::optional<JsonValue>& title = p.title.value;
  if (title && !title->is_null() && !title->is_string()) {
    return std::unexpected(EngineError::invalid_params_msg(
        "title", "invalid type: " + json_found_text(*title) + ", expected a string or null"));
  }
  TB_TRY(const PivotAt at, chart_target(engine, p.pivot));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  // Both indexes are tested before the references below are formed from them.
  if (at.sheet >= workbook.sheets.size() || at.index >= workbook.sheets[at.sheet]->pivots.size()) {
    return std::unexpected(failed_error_from_str(kNoSuchPivot));
  }
  const model::Sheet& sheet = *workbook.sheets[at.sheet];
  const model::PivotTable& pivot = sheet.pivots[at.index];
  // last_range tells where the report stands on the sheet; without it there are no cells for the
  // series to point at.
  if (!pivot.last_range) return std::unexpected(failed_error_from_str("Refresh the PivotTable before adding a PivotChart."));
  // The report is computed again for its data rows, label column and column names, which are
  // offsets inside the report. Its place on the sheet comes from last_range, and chart_series adds
  // the two.
  auto report = compute(workbook, pivot, at.sheet);
  if (!report) return std::unexpected(failed_error_from_str(report.error().message));
  // Without a data row or a named column, chart_series would return no series at all.
  if (report->data_rows.empty() || report->column_names.empty()) {
    return std::unexpected(failed_error_from_str(
        "Add a field to the Values area and one to Rows or Columns before creating a PivotChart."));
  }
  TB_TRY(const std::optional<core::CellRef> cell, resolve_cell(engine, p.at, "at", at.sheet));
  // Normalized so that start is the top left corner, from which the report's offsets are counted.
  const core::RangeRef placed = pivot.last_range->normalized();

  model::Chart chart;
  chart.kind = parse_chart_type(p.type.value_or("column"), p.subtype.value_or(""));
  chart.series = chart_series(sheet.name, placed.start.row, placed.start.col, *report);
  // Two columns right of the report, never past the sheet's last column.
  chart.anchor.cell = cell.value_or(core::CellRef{placed.start.row, std::min(placed.end.col + 2, core::kLastCol)});
  chart.anchor.width = held_size(p.width, kDefaultWidth);
  chart.anchor.height = held_size(p.height, kDefaultHeight);
  chart.anchor.mode = anchor_mode_param(p.mode, p.anchor_mode).value_or(model::AnchorMode::MoveAndSize);
  // Three cases: an absent title gets a default, which is "Total" for a single series; a string is
  // taken as given, even when empty; a JSON null passes both branches and leaves the chart's title
  // unset.
  if (!title) {
    chart.title = chart.series.size() == 1 ? "Total" : "Chart Title";
  } else if (title->is_string()) {
    chart.title = title->get<std::string>();
  }
  using model::ChartKind;
  const bool round = chart.kind == ChartKind::Pie || chart.kind == ChartKind::Doughnut;
  chart.legend = round ? model::LegendPos::Right : model::LegendPos::Bottom;
  // Gridlines belong to a plot with axes, so the kinds drawn without them are left out.
  chart.gridlines = !round && chart.kind != ChartKind::Funnel && chart.kind != ChartKind::Treemap &&
                    chart.kind != ChartKind::Sunburst;
  chart.data_labels = false;
  chart.style = 1;
  // This text is the binding: refresh_pivot_charts and unbind_pivot_charts find the chart by
  // matching it against the sheet and PivotTable names.
  chart.pivot = sheet_range_text(sheet.name, pivot.name);
  const std::string name = pivot.name;
  // Counted before the edit, because the chart is moved into the sheet there and the result still
  // reports the number.
  const std::size_t series = chart.series.size();

  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& book = txn.workbook;
    if (at.sheet >= book.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    chart.id = book.next_object_id();
    // Kept apart for the result, since chart is moved from on the next line.
    const std::uint32_t id = chart.id;
    model::sheet_make_mut(book.sheets[at.sheet]).charts.push_back(std::move(chart));
    return JsonValue{{"chart", id}, {"pivot", name}, {"series", series}};
  });
}

// The test also records the name of what it removes. Each entry is tested once, so a source column
// used by two value fields and now missing is listed twice.
template <class T>
void drop_missing(std::vector<T>& list, const std::vector<std::string>& names, std::vector<std::string>& dropped) {
  std::erase_if(list, [&](const T& entry) {
    if (header_position(names, entry.source_col)) return false;
    dropped.push_back(entry.source_col);
    return true;
  });
}

// Hands the new source to run_pivot_edit, whose callback then removes each row, column, value and
// filter field whose source column is not among edit.fields.names. The names are returned as
// dropped in that same order of areas.
EngineResult<JsonValue> run_change_source(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChangeSourceParams p, read_params<ChangeSourceParams>(params));
  const std::optional<std::string>& given = p.source ? p.source : p.range;
  if (!given) return std::unexpected(EngineError::invalid_params_here("missing `source`"));
  TB_TRY(const std::string source, source_from_params(engine, given));
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(
      engine, at, p.replace.value_or(false),
      [&](PivotEdit& edit) -> EngineResult<JsonValue> {
        model::PivotTable& pivot = edit.pivot;
        const std::vector<std::string>& names = edit.fields.names;
        std::vector<std::string> dropped;
        // Axis fields one by one, so that Σ Values keeps its place among those left.
        for (const bool rows : {true, false}) {
          auto& list = rows ? pivot.rows : pivot.columns;
          std::vector<std::string> gone;
          // Runs from the last entry to the first, so that erasing entry i does not shift those
          // still to be tested. The form of the condition also ends at once on an empty list.
          for (std::size_t i = list.size(); i-- > 0;) {
            if (header_position(names, list[i].source_col)) continue;
            // Copied first, as the entry is gone after erase_axis_field.
            gone.push_back(list[i].source_col);
            erase_axis_field(pivot, rows, i);
          }
          // gone was filled backwards and is turned round here. With Region, City, Year on rows
          // and the last two missing, gone holds Year, City and dropped receives City, Year.
          dropped.insert(dropped.end(), gone.rbegin(), gone.rend());
        }
        drop_missing(pivot.values, names, dropped);
        drop_missing(pivot.filters, names, dropped);
        return JsonValue{{"source", pivot.source}, {"dropped", dropped}};
      },
      source);
}

// Order matters inside the edit: the charts are unbound by name and the report is erased by index
// while the PivotTable is still in the list, and only then is its entry removed.
EngineResult<JsonValue> run_delete_pivot(Engine& engine, const JsonValue& params) {
  TB_TRY(const DeletePivotParams p, read_params<DeletePivotParams>(params));
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& book = txn.workbook;
    if (at.sheet >= book.sheets.size() || at.index >= book.sheets[at.sheet]->pivots.size()) {
      return std::unexpected(failed_error_from_str("no such sheet"));
    }
    // Both names are copies, so they do not depend on the sheet while it is being changed.
    const std::string sheet_name = book.sheets[at.sheet]->name;
    const std::string name = book.sheets[at.sheet]->pivots[at.index].name;
    unbind_pivot_charts(book, sheet_name, name);
    erase_report(book, at.sheet, at.index);
    // Taken only after erase_report, which works on the whole workbook, so that the reference
    // belongs to the sheet as it stands now.
    auto& pivots = model::sheet_make_mut(book.sheets[at.sheet]).pivots;
    pivots.erase(pivots.begin() + static_cast<std::ptrdiff_t>(at.index));
    txn.structural = true;
    return JsonValue::object();
  });
}

}  // namespace

// Each row joins a command id to its handler and to the record that handler reads, so a parameter
// added to a record must also be added to its record_spec and to the params text here.
std::vector<CommandSpec> chart_rows() {
  const std::vector<std::string_view> data = {"PivotTable Analyze", "Data"};
  return {
      {.id = "insert.pivotChart",
       .label = "PivotChart",
       .menu = {"Insert", "Charts"},
       .params = R"({pivot?: name | id | a cell of the report ("Sheet2!B5"; default: the PivotTable at the active cell), type?: column|bar|line|pie|area|… (default column), subtype?, title?, at?: "H2", width?, height?} adds a chart bound to the PivotTable's report: categories are the innermost row items, series the column items × value fields; it follows refreshes and layout changes → {chart, pivot, series})",
       .enabled = enabled_when_workbook_open,
       .run = run_insert_pivot_chart,
       .params_spec = &PivotChartParams::record_spec},
      {.id = "pivot.changeSource",
       .label = "Change Data Source",
       .menu = data,
       .params = R"({pivot?, source: "Sheet1!$A$1:$E$300" | table name, replace?} (fields missing from the new source are removed))",
       .enabled = enabled_when_workbook_open,
       .run = run_change_source,
       .params_spec = &ChangeSourceParams::record_spec},
      {.id = "pivot.delete",
       .label = "Delete PivotTable",
       .menu = {"PivotTable Analyze", "Actions"},
       .params = "{pivot?} clears the report and removes the PivotTable",
       .enabled = enabled_when_workbook_open,
       .run = run_delete_pivot,
       .params_spec = &DeletePivotParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
