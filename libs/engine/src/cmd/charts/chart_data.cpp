// chart.selectData, chart.formatSelection, chart.shapeFill and chart.shapeOutline: a chart
// re-pointed at other cells, its category labels and series, and the colours of a series or
// a drawn shape.
#include <algorithm>

#include "cmd/charts/chart_support.hpp"
#include "cmd/charts/charts_commands.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::engine::charts {
namespace {

// Turns parameter records into edits of a chart's data or of a colour. Selecting data takes two
// steps: plan_select_data reads and checks the parameters against the active document, then
// run_select_data applies the finished plan inside commit_edit. The colour commands share two
// workers, format_series for a series of a chart and color_shape for a drawn shape, and the fill
// command picks between them by `kind`. The command rows at the end tie each id to its run
// function and to the record spec its parameters are read with.
constexpr std::string_view kSelectDataId = "chart.selectData";

// `byRows` counts only next to `range`: plan_select_data reads it while building the new series
// and does not accept it as a change of its own.
struct SelectDataParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> range;
  std::optional<bool> by_rows;
  std::optional<std::string> categories;
  // Raw JSON items, so that plan_select_data can judge each one separately and skip a negative,
  // fractional or non-numeric entry while keeping the rest.
  std::optional<std::vector<JsonValue>> remove_series;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SelectDataParams;
    // Static because the function hands out a reference: the table is built on the first call and
    // then lives as long as the program.
    static const jsonbook::RecordTable table(
        "SelectDataParams", {param<&P::chart>("chart"), param<&P::range>("range"), param<&P::by_rows>("byRows"),
                             param<&P::categories>("categories"), param<&P::remove_series>("removeSeries")});
    return table.spec();
  }
};

// Serves both targets of the fill command: `chart` and `series` pick a series, `id` picks a shape,
// and `kind` decides which of the two is meant.
struct SeriesColorParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  std::optional<std::uint64_t> series;
  std::optional<std::string> color;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SeriesColorParams;
    static const jsonbook::RecordTable table(
        "SeriesColorParams", {param<&P::chart>("chart"), param<&P::kind>("kind"), param<&P::id>("id"),
                              param<&P::series>("series"), param<&P::color>("color")});
    return table.spec();
  }
};

struct FormatSelectionParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::uint64_t> series;
  std::optional<std::string> color;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FormatSelectionParams;
    static const jsonbook::RecordTable table(
        "FormatSelectionParams", {param<&P::chart>("chart"), param<&P::series>("series"), param<&P::color>("color")});
    return table.spec();
  }
};

struct ShapeOutlineParams {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  std::optional<std::string> color;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ShapeOutlineParams;
    static const jsonbook::RecordTable table(
        "ShapeOutlineParams", {param<&P::kind>("kind"), param<&P::id>("id"), param<&P::color>("color")});
    return table.spec();
  }
};

EngineError select_data_error(std::string_view message) { return EngineError::invalid_params(kSelectDataId, message); }

// A missing sheet has one fixed message; for other parse failures the caller supplies the wording,
// so that the message can name the parameter at fault.
EngineError block_error(BlockError error, std::string_view not_a_range) {
  return select_data_error(error == BlockError::NoSuchSheet ? "no such sheet" : not_a_range);
}

// The result is a view into `text`, so the caller's string must outlive it. For "  =A1 " the first
// kept index is 2 and the last is 4, which gives 3 characters, "=A1"; blank text gives an empty
// view.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The three fields must describe the same block: run_switch_row_column later rebuilds the series
// from the stored source and orientation.
struct NewData {
  std::vector<model::Series> series;
  std::string source;
  bool by_rows = false;
};

// Everything is read and checked before the chart is looked up, so a bad parameter is
// reported even on a sheet without charts.
struct SelectDataPlan {
  // None when no `range` was given; the chart then keeps its series, source and orientation.
  std::optional<NewData> data;
  std::optional<std::optional<std::string>> categories;  // inner none: clear them
  std::vector<std::uint64_t> removals;                   // ascending, no repeats
};

// Changes nothing in the workbook. Parameters are checked in the order range, categories,
// removals, and the first failure is the one reported.
EngineResult<SelectDataPlan> plan_select_data(const model::Workbook& workbook, const SelectDataParams& p) {
  SelectDataPlan plan;
  if (p.range) {
    const auto block = parse_sheet_block(workbook, *p.range);
    if (!block) return std::unexpected(block_error(block.error(), "not a range"));
    // Tested before series_from_range, so an oversized block is refused before any series is built
    // from it.
    if (block->range.cell_count() > kMaxChartCells) return std::unexpected(select_data_error(kTooLarge));
    if (block->sheet >= workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    const model::Sheet& sheet = *workbook.sheets[block->sheet];
    NewData data;
    // An explicit `byRows` wins; otherwise rows_are_series decides from the block.
    data.by_rows = p.by_rows.value_or(rows_are_series(block->range));
    data.series = series_from_range(sheet, sheet.name, block->range, data.by_rows);
    data.source = chart_source_text(sheet.name, block->range);
    plan.data = std::move(data);
  }
  if (p.categories) {
    // Leading `=` signs go after the trim, so " =Sheet1!A2:A7" is read as "Sheet1!A2:A7". Text
    // that is blank or made only of `=` signs ends up empty and means clearing.
    std::string_view text = trimmed(*p.categories);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    if (text.empty()) {
      // A typed empty optional and not std::nullopt: nullopt would empty the outer optional, which
      // means that the categories stay as they are.
      plan.categories = std::optional<std::string>();
    } else {
      const auto block = parse_sheet_block(workbook, text);
      if (!block) return std::unexpected(block_error(block.error(), "`categories` is not a range"));
      if (block->sheet >= workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
      const core::RangeRef r = block->range;
      // Written out again from the parsed block, so the stored text names its sheet even if the
      // parameter did not. A single cell gets both corners, the same cell twice.
      plan.categories = formula::quote_sheet_name(workbook.sheets[block->sheet]->name) + "!" +
                        absolute_a1_text(r.start.row, r.start.col) + ":" + absolute_a1_text(r.end.row, r.end.col);
    }
  }
  if (p.remove_series) {
    for (const JsonValue& item : *p.remove_series) {
      // A non-negative whole number may be held as unsigned or as signed, so both forms are
      // tested; the sign check has to come before the conversion to unsigned.
      if (item.is_number_unsigned()) plan.removals.push_back(item.get<std::uint64_t>());
      else if (item.is_number_integer() && item.get<std::int64_t>() >= 0) plan.removals.push_back(item.get<std::uint64_t>());
    }
    // std::unique drops only neighbouring repeats, hence the sort first. A repeat left in would
    // remove too much: for [1, 1] the second pass would erase the series that had just moved into
    // place 1.
    std::ranges::sort(plan.removals);
    plan.removals.erase(std::unique(plan.removals.begin(), plan.removals.end()), plan.removals.end());
  }
  // Looks at what survived the reading: `removeSeries` holding only skipped items counts as
  // missing, while an empty `categories` text counts as given because the outer optional is set.
  if (!plan.data && !plan.categories && plan.removals.empty()) {
    return std::unexpected(select_data_error("missing `range`, `categories` or `removeSeries`"));
  }
  return plan;
}

// The order inside the edit matters: new series first, then removals, then categories. Removal
// indices therefore count the new list, as use_first_series_as_x left it, when a range is given
// too.
EngineResult<JsonValue> run_select_data(Engine& engine, const JsonValue& params) {
  TB_TRY(const SelectDataParams p, read_params<SelectDataParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  TB_TRY(SelectDataPlan plan, plan_select_data(*doc->workbook, p));
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoChartOnSheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Chart* chart, chart_make_mut(txn.workbook, place));
    if (plan.data) {
      // Moves the data out of the plan, so the lambda can do its work only once.
      chart->series = std::move(plan.data->series);
      use_first_series_as_x(chart->kind, chart->series);
      chart->source = std::move(plan.data->source);
      chart->by_rows = plan.data->by_rows;
    }
    // Largest first, so earlier indices stay put; the last series always stays.
    for (auto at = plan.removals.rbegin(); at != plan.removals.rend(); ++at) {
      // With three series and removals 0, 1, 2 the loop erases 2, then 1, and then keeps 0 because
      // only one series is left. Indices past the end are passed over without an error.
      if (*at < chart->series.size() && chart->series.size() >= 2) {
        chart->series.erase(chart->series.begin() + static_cast<std::ptrdiff_t>(*at));
      }
    }
    if (plan.categories) {
      // Runs last, so it reaches just the series that remain; an inner none clears the categories
      // of each.
      for (model::Series& s : chart->series) s.categories = *plan.categories;
    }
    return JsonValue{{"chart", chart->id}};
  });
}

// A malformed or missing colour puts the series back on its automatic colour.
EngineResult<JsonValue> format_series(Engine& engine, const std::optional<std::uint64_t>& chart_id,
                                      const std::optional<std::uint64_t>& series, const std::optional<std::string>& color) {
  // Without `series` the first series is meant.
  const std::uint32_t index = capped_u32(series.value_or(0));
  const std::optional<model::Color> parsed = color ? model::parse_hex_color(*color) : std::nullopt;
  TB_TRY(const ChartPlace place, lookup_chart(engine, chart_id, kNoChartOnSheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Chart* chart, chart_make_mut(txn.workbook, place));
    // An index past the end leaves the colours alone, and the command still succeeds.
    if (index < chart->series.size()) chart->series[index].color = parsed;
    return JsonValue{{"chart", chart->id}};
  });
}

EngineResult<JsonValue> run_format_selection(Engine& engine, const JsonValue& params) {
  TB_TRY(const FormatSelectionParams p, read_params<FormatSelectionParams>(params));
  return format_series(engine, p.chart, p.series, p.color);
}

// The shape with the id on the active sheet, else its last shape; a malformed colour is the
// automatic one.
EngineResult<JsonValue> color_shape(Engine& engine, const std::optional<std::uint64_t>& id,
                                    const std::optional<std::string>& color, model::Color model::Shape::*part) {
  // The shape's colour field is a plain Color with no empty state, so the automatic colour is a
  // default-constructed Color here, where a series uses none.
  const model::Color parsed = (color ? model::parse_hex_color(*color) : std::nullopt).value_or(model::Color());
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    const std::vector<model::Shape>& shapes = txn.workbook.sheets[sheet]->shapes;
    // The size stands for "not found". std::ranges::find also yields it for an unknown id, so the
    // single check below covers both that case and a sheet without shapes.
    std::size_t index = shapes.size();
    if (id) {
      const auto found = std::ranges::find(shapes, capped_u32(*id), &model::Shape::id);
      index = static_cast<std::size_t>(found - shapes.begin());
    } else if (!shapes.empty()) {
      index = shapes.size() - 1;
    }
    if (index >= shapes.size()) return std::unexpected(EngineError::invalid_params("shape", "no such shape"));
    // `part` is a pointer to member, the fill or the line, which lets both commands share this
    // code. The shape is reached by index through sheet_make_mut's result, so nothing relies on
    // `shapes` after that call.
    model::sheet_make_mut(txn.workbook.sheets[sheet]).shapes[index].*part = parsed;
    return JsonValue();
  });
}

EngineResult<JsonValue> run_shape_fill(Engine& engine, const JsonValue& params) {
  TB_TRY(const SeriesColorParams p, read_params<SeriesColorParams>(params));
  // An absent `kind` compares unequal to "shape", so the command colours a chart series unless a
  // shape is asked for.
  if (p.kind != "shape") return format_series(engine, p.chart, p.series, p.color);
  return color_shape(engine, p.id, p.color, &model::Shape::fill);
}

EngineResult<JsonValue> run_shape_outline(Engine& engine, const JsonValue& params) {
  TB_TRY(const ShapeOutlineParams p, read_params<ShapeOutlineParams>(params));
  return color_shape(engine, p.id, p.color, &model::Shape::line);
}

}  // namespace

// The two raw strings join into one text, so the parenthesis that opens the second belongs to it:
// "(Horizontal (Category) Axis Labels for every series".
std::vector<CommandSpec> data_rows() {
  return {
      {.id = "chart.selectData", .label = "Select Data…", .menu = {"Chart Design", "Data"},
       .params = R"({chart?, range?: "Sheet1!A1:D7", byRows?: bool, categories?: "Sheet1!A2:A7" (Horizontal )"
                 R"((Category) Axis Labels for every series; "" clears), removeSeries?: [index…]})",
       .enabled = enabled_when_workbook_open, .run = run_select_data, .params_spec = &SelectDataParams::record_spec},
  };
}

// A new parameter needs a field, an entry in its record table and a mention in the `.params` text
// here; nothing ties the three together.
std::vector<CommandSpec> format_rows() {
  const std::vector<std::string_view> shape_styles = {"Format", "Shape Styles"};
  return {
      {.id = "chart.formatSelection", .label = "Format Selection", .menu = {"Format", "Current Selection"},
       .params = "{chart?, series?: index, color?: hex}", .enabled = enabled_when_workbook_open,
       .run = run_format_selection, .params_spec = &FormatSelectionParams::record_spec},
      {.id = "chart.shapeFill", .label = "Shape Fill", .menu = shape_styles,
       .params = "{chart? | kind: shape, id?, series?, color: hex}", .enabled = enabled_when_workbook_open,
       .run = run_shape_fill, .params_spec = &SeriesColorParams::record_spec},
      {.id = "chart.shapeOutline", .label = "Shape Outline", .menu = shape_styles,
       .params = "{kind: shape, id?, color: hex}", .enabled = enabled_when_workbook_open, .run = run_shape_outline,
       .params_spec = &ShapeOutlineParams::record_spec},
  };
}

}  // namespace tabulon::engine::charts
