// insert.chart, insert.recommendedCharts, insert.chartRecommendations and insert.sparkline:
// a block of cells becomes a chart (or a sparkline in one cell) that refers to it.
#include "cmd/charts/chart_support.hpp"
#include "cmd/charts/charts_commands.hpp"

namespace tabulon::engine::charts {
namespace {

// Shared by the two inserting commands. The chart is built in full before the edit begins, so a
// range that cannot be charted returns its error without opening a transaction.
EngineResult<JsonValue> insert_chart(Engine& engine, const ChartFromRangeParams& p) {
  TB_TRY(BuiltChart built, build_chart_from_range(engine, p));
  // Taken now because the chart is moved into the sheet inside the edit, while the reply still
  // needs its id.
  const std::uint32_t id = built.chart.id;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // The sheet is held as an index, so it is checked against the workbook of this transaction
    // before it is used.
    if (built.sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[built.sheet]).charts.push_back(std::move(built.chart));
    return JsonValue{{"chart", id}};
  });
}

// Passes the parameters on as read; unlike the recommended variant, it does not fill in a missing
// type.
EngineResult<JsonValue> run_insert_chart(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChartFromRangeParams p, read_params<ChartFromRangeParams>(params));
  return insert_chart(engine, p);
}

// Without a type the first recommendation is inserted; a type given as anything, null
// included, is left alone.
EngineResult<JsonValue> run_insert_recommended_charts(Engine& engine, const JsonValue& params) {
  TB_TRY(ChartFromRangeParams p, read_params<ChartFromRangeParams>(params));
  // Looks at the raw JSON for the key itself, so {"type": null} counts as given. Parameters that
  // are not an object, such as a bare null, also get "auto".
  if (!params.is_object() || !params.contains("type")) p.type = "auto";
  return insert_chart(engine, p);
}

// Holds just the two fields this command reads; the other chart options are not part of its
// record.
struct RecommendationParams {
  std::optional<std::string> range;
  std::optional<SheetParam> sheet;
  // The table is a function-local static: it is built on the first call and lives until the
  // program ends, so the returned reference stays usable. A new field has to be listed here as
  // well as declared.
  static const jsonbook::RecordSpec& record_spec() {
    using P = RecommendationParams;
    static const jsonbook::RecordTable table("RecommendationParams",
                                             {param<&P::range>("range"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// Only reads: there is no commit_edit, which matches the `record` and `undoable` flags set to
// false in its command row.
EngineResult<JsonValue> run_chart_recommendations(Engine& engine, const JsonValue& params) {
  TB_TRY(const RecommendationParams given, read_params<RecommendationParams>(params));
  // Reuses the parameters of chart insertion with only the range and sheet set; the remaining
  // fields keep their defaults.
  const ChartFromRangeParams p{.range = given.range, .sheet = given.sheet};
  TB_TRY(const std::vector<ChartRecommendation> list, chart_recommendations(engine, p));
  // Created as an array from the start, so an empty list of recommendations gives [] and not null.
  // The order of the list is kept.
  JsonValue out = JsonValue::array();
  for (const ChartRecommendation& r : list) {
    out.push_back(JsonValue{{"label", r.label}, {"subtype", r.subtype}, {"type", r.type}});
  }
  return out;
}

// Every field but `location` is an optional, and a missing `range` or `location` is reported by
// the command itself with its own message.
struct SparklineParams {
  std::optional<std::string> range;
  AnyParam location;
  std::optional<std::string> type;
  std::optional<bool> markers;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SparklineParams;
    static const jsonbook::RecordTable table("SparklineParams",
                                             {param<&P::range>("range"), param<&P::location>("location"),
                                              param<&P::type>("type"), param<&P::markers>("markers")});
    return table.spec();
  }
};

// The source text is kept as given: whoever draws or saves the sparkline resolves it.
EngineResult<JsonValue> run_insert_sparkline(Engine& engine, const JsonValue& params) {
  TB_TRY(const SparklineParams p, read_params<SparklineParams>(params));
  if (!p.range) return std::unexpected(EngineError::invalid_params_here("missing `range`"));
  TB_TRY(const Document* doc, engine.active_document());
  // Read once and used twice, as the sheet passed to resolve_cell and as the sheet that receives
  // the sparkline, so both refer to the same one.
  const std::size_t sheet = doc->workbook->active_sheet;
  TB_TRY(const std::optional<core::CellRef> location, resolve_cell(engine, p.location, "location", sheet));
  // A location that was not given comes back as an empty optional, not as an error, so it needs
  // this second test.
  if (!location) return std::unexpected(EngineError::invalid_params_here("missing `location`"));
  model::Sparkline sparkline;
  sparkline.cell = *location;
  sparkline.source = *p.range;
  // The match is exact, case included. Anything else falls through to a line: "line", no type, or
  // a spelling such as "winloss".
  const std::string type = p.type.value_or("");
  sparkline.kind = type == "column"    ? model::SparklineKind::Column
                   : type == "winLoss" ? model::SparklineKind::WinLoss
                                       : model::SparklineKind::Line;
  sparkline.color = model::Color::theme(4);
  sparkline.markers = p.markers.value_or(false);
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    std::vector<model::Sparkline>& list = model::sheet_make_mut(txn.workbook.sheets[sheet]).sparklines;
    // Keeps this command to one sparkline per cell: those already at the location are removed
    // first, so inserting again replaces and does not stack.
    std::erase_if(list, [&](const model::Sparkline& s) { return s.cell == sparkline.cell; });
    list.push_back(sparkline);
    // Replies with null, as a sparkline has no id to hand back; it is found by its cell.
    return JsonValue();
  });
}

}  // namespace

// The two inserting commands share one parameter record and one menu path. The recommendations
// command has no menu entry, and it alone turns off `record` and `undoable`, because it changes
// nothing in the workbook.
std::vector<CommandSpec> create_rows() {
  const std::vector<std::string_view> charts = {"Insert", "Charts"};
  return {
      {.id = "insert.chart", .label = "Insert Chart", .menu = charts,
       .params = "{range?, type?: column|bar|line|pie|doughnut|area|scatter|bubble|radar|combo|histogram|waterfall|"
                 "funnel|treemap|sunburst|boxWhisker|stock, subtype?: clustered|stacked|stacked100|markers, title?, "
                 "at?: \"H2\", width?, height?}",
       .enabled = enabled_when_workbook_open, .run = run_insert_chart,
       .params_spec = &ChartFromRangeParams::record_spec},
      {.id = "insert.recommendedCharts", .label = "Recommended Charts", .menu = charts,
       .params = "{range?, type?, subtype?} (no type: the first of insert.chartRecommendations; the ribbon button "
                 "opens the dialog)",
       .enabled = enabled_when_workbook_open, .run = run_insert_recommended_charts,
       .params_spec = &ChartFromRangeParams::record_spec},
      {.id = "insert.chartRecommendations", .label = "Chart Recommendations",
       .params = "{range?} → [{type, subtype, label}] chart types that suit the data's shape, best first",
       .enabled = enabled_when_workbook_open, .run = run_chart_recommendations, .record = false, .undoable = false,
       .params_spec = &RecommendationParams::record_spec},
  };
}

// Leaves `record` and `undoable` at their defaults, as the chart insertions do, since this command
// edits the sheet.
std::vector<CommandSpec> sparkline_rows() {
  return {
      {.id = "insert.sparkline", .label = "Sparklines", .menu = {"Insert", "Sparklines"},
       .params = R"({range: "B2:M2", location: "N2", type?: line|column|winLoss, markers?})",
       .enabled = enabled_when_workbook_open, .run = run_insert_sparkline,
       .params_spec = &SparklineParams::record_spec},
  };
}

}  // namespace tabulon::engine::charts
