// How the data, analysis, chart, picture and name dialogs open.
#include <array>

#include "dialogs/dialog_open.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/engine/solver_model.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

// The shared way out for openers that cannot go on: it sets the app's message box and returns no
// dialog, so callers return its result directly. The box is assigned, so it replaces one that was
// already set.
Opened refuse(DialogOpening& o, std::string title, std::string text) {
  o.app.widgets.message_box = MessageBox{std::move(title), std::move(text)};
  return std::nullopt;
}

// "levels" is an array holding one object, a single ascending level on column A; further levels
// would be further objects of the same two keys.
Opened sort(DialogOpening& o) {
  return DialogState::make(o.id, "Sort",
                           {{"header", true}, {"levels", JsonValue::array({{{"column", "A"}, {"order", "asc"}}})}});
}

// Rows and values have separate sources: the form is laid out for "any" and "between", while the
// starting fields come from validation_fields_from_rule.
Opened data_validation(DialogOpening& o) {
  return DialogState::with_command(o.id, "Data Validation", "data.validation", data_validation_dialog("any", "between"),
                                   validation_fields_from_rule(o));
}

Opened remove_duplicates(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Remove Duplicates", "data.removeDuplicates",
      {checkbox_row("header", "My data has headers"), text_row("columnsText", "Columns (blank = all, e.g. A,C):")},
      {{"header", true}});
}

// Tab and comma start ticked together. The other delimiters have no field until they are set, and
// the destination starts at the active cell.
Opened text_to_columns(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Convert Text to Columns", "data.textToColumns",
      {checkbox_row("tab", "Tab"), checkbox_row("semicolon", "Semicolon"), checkbox_row("comma", "Comma"),
       checkbox_row("space", "Space"), text_row("other", "Other:"),
       checkbox_row("treatConsecutive", "Treat consecutive delimiters as one"),
       text_row("destination", "Destination:")},
      {{"tab", true}, {"comma", true}, {"destination", o.active_cell}});
}

// The columns to total have no starting field, while grouping starts on column A with a sum;
// columns are given as letters, not as indexes.
Opened subtotal(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Subtotal", "data.subtotal",
      {text_row("groupBy", "At each change in (column letter):"),
       choice_row("function", "Use function",
                  {{"sum", "Sum"}, {"count", "Count"}, {"average", "Average"}, {"max", "Max"}, {"min", "Min"},
                   {"product", "Product"}}),
       text_row("columnsText", "Add subtotal to (columns, e.g. C,D):")},
      {{"groupBy", "A"}, {"function", "sum"}});
}

// The ranges, the start and the end begin without fields, and their labels say what a blank stands
// for. The confidence level is the text "95", not a number, to suit its text row.
Opened forecast_sheet(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Create Forecast Worksheet", "data.forecastSheet",
      {text_row("timeline", "Timeline range (blank: first column of the selection):"),
       text_row("values", "Values range (blank: second column of the selection):"),
       text_row("end", "Forecast end (date or number; blank: a third of the history):"),
       text_row("forecastStart", "Forecast start (a date or number in the history; blank: after the last point):"),
       checkbox_row("confidenceInterval", "Confidence interval"), text_row("confidence", "Confidence level (%):"),
       text_row("seasonality", "Seasonality (auto, 0 for none, or a season length):"),
       choice_row("fillMissing", "Fill missing points using", {{"interpolate", "Interpolation"}, {"zeros", "Zeros"}}),
       choice_row("aggregate", "Aggregate duplicates using",
                  {{"average", "Average"}, {"count", "Count"}, {"counta", "CountA"}, {"max", "Max"},
                   {"median", "Median"}, {"min", "Min"}, {"sum", "Sum"}}),
       checkbox_row("statistics", "Include forecast statistics"),
       choice_row("chart", "Chart", {{"line", "Line chart"}, {"column", "Column chart"}})},
      {{"confidenceInterval", true},
       {"confidence", "95"},
       {"seasonality", "auto"},
       {"fillMissing", "interpolate"},
       {"aggregate", "average"},
       {"chart", "line"}});
}

// "pivot" has no row in the form. It is carried from the parameters into the fields so that the
// command still knows which pivot is meant; name and formula also start from what the caller
// passed.
Opened pivot_calculated_field(DialogOpening& o) {
  return DialogState::with_command(o.id, "Insert Calculated Field", "pivot.calculatedField",
                                   {text_row("name", "Name:"), text_row("formula", "Formula:")},
                                   {{"pivot", o.param("pivot")}, {"name", o.param("name")}, {"formula", o.param("formula")}});
}

// "to" is the text "0" rather than a number, and the cell to change is left for the user to fill
// in.
Opened goal_seek(DialogOpening& o) {
  return DialogState::make(o.id, "Goal Seek", {{"set", o.active_cell}, {"to", "0"}, {"changing", ""}});
}

// Fields are laid down in three steps whose order matters: defaults, then the model saved for the
// active sheet, then the dialog's own entry.
Opened solver(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Solver Parameters",
                                    {{"objective", o.active_cell},
                                     {"goal", "max"},
                                     {"value", "0"},
                                     {"variables", ""},
                                     {"constraints", JsonValue::array()},
                                     {"nonNegative", true},
                                     {"method", "grg"}});
  // make takes no command, so it is set by hand here; the form is not described by rows as it is
  // with with_command.
  d.command = "data.solver";
  if (o.sheet && o.document) {
    // A saved model overwrites key by key, so one that holds only "goal" and "value" keeps the
    // other defaults, such as the "grg" method. No model, or one that is not an object, leaves
    // them all.
    if (auto saved = engine::saved_solver_model(*o.document->workbook, o.document->workbook->active_sheet);
        saved && saved->is_object())
      for (auto it = saved->begin(); it != saved->end(); ++it) d.fields[it.key()] = *it;
  }
  // Set after the saved model is copied, so that a key of the same name in it cannot replace this
  // starting value.
  d.fields["newOp"] = "<=";
  return d;
}

// The parameters passed in become the fields as they are. Anything but an object is replaced by an
// empty one, so the fields can be looked up by key.
Opened solver_results(DialogOpening& o) {
  return DialogState::make(o.id, "Solver Results", o.params.is_object() ? o.params : JsonValue::object());
}

Opened analysis_tool_pak(DialogOpening& o) {
  const std::string tool = o.param_text("tool").value_or("");
  DialogState d = DialogState::make(o.id, "Data Analysis", {{"tool", ""}, {"pick", tool}});
  // This replaces the whole set of fields, "tool" and "pick" included, instead of adding to it.
  // With an unknown or missing tool the two fields above remain, and "pick" holds the text that
  // was asked for.
  if (is_analysis_tool(tool)) d.fields = analysis_tool_fields(o.selection, tool);
  d.command = "data.analysisToolPak";
  return d;
}

// The engine is asked before any dialog exists; if that fails, its error is shown in a message box
// and nothing opens.
Opened recommended_charts(DialogOpening& o) {
  auto recommended = o.run("insert.chartRecommendations");
  if (!recommended) return refuse(o, "Insert Chart", error_detail(recommended.error()));
  DialogState d = DialogState::make(o.id, "Insert Chart", JsonValue::object());
  // The result is moved into the payload, so from here on the recommendations are read through
  // d.payload and not through the emptied local.
  d.payload = std::move(*recommended);
  // Only the exact text "All Charts" selects that tab; a missing or different text gives the
  // recommendations.
  d.tab = o.param_text("tab") == "All Charts" ? "All Charts" : "Recommended Charts";
  // The first choice of the list on that tab.
  if (d.tab == "All Charts") {
    d.fields["type"] = "column";
    d.fields["subtype"] = "";
  } else if (d.payload->is_array() && !d.payload->empty()) {
    const JsonValue& first = d.payload->front();
    // Gives empty text when the recommendation is not an object, lacks the key or holds something
    // other than text, so an odd entry does not make the opening fail.
    const auto text = [&](const char* name) {
      const auto found = first.is_object() ? first.find(name) : first.end();
      return first.is_object() && found != first.end() && found->is_string() ? found->get<std::string>()
                                                                             : std::string();
    };
    d.fields["type"] = text("type");
    d.fields["subtype"] = text("subtype");
  }
  return d;
}

// Needs a chart on the sheet in view. The pointer found below is used only during this call; the
// dialog keeps the chart's id instead, as the charts may change while it is open.
Opened select_data(DialogOpening& o) {
  const JsonValue chart_id = o.param("chart");
  const model::Chart* chart = nullptr;
  // The type is tested before the id is read as an unsigned number. Null, text or a signed number
  // skips the search and ends in the refusal below, as does an id that no chart on the sheet has.
  if (chart_id.is_number_unsigned() && o.sheet)
    for (const model::Chart& candidate : o.sheet->charts)
      if (candidate.id == chart_id.get<std::uint64_t>()) chart = &candidate;
  if (!chart) return refuse(o, "Select Data", "Select a chart first.");
  const std::string source = chart->source.value_or("");
  // Categories are taken from the first series alone; a chart without series gives empty text.
  const std::string categories =
      chart->series.empty() ? std::string() : chart->series.front().categories.value_or("");
  JsonValue names = JsonValue::array();
  // The series names come from the built chart data, in its order, and not from the series stored
  // in the chart.
  const chart::ChartData data =
      chart::build_chart_data(*o.document->workbook, o.document->workbook->active_sheet, *chart);
  for (const chart::SeriesData& series : data.series) names.push_back(series.name);
  // Range and categories are each stored twice. The user's edit goes to "range" or "categories",
  // while "range0" and "categories0" still hold the text the dialog opened with.
  return DialogState::make(o.id, "Select Data Source",
                           {{"chart", chart->id},
                            {"range", formula_ref_text(source)},
                            {"range0", formula_ref_text(source)},
                            {"categories", formula_ref_text(categories)},
                            {"categories0", formula_ref_text(categories)},
                            {"names", std::move(names)},
                            {"remove", JsonValue::array()}});
}

// The chart id travels as a field without a row, so the command knows which chart to set; the
// three titles start without fields.
Opened chart_title(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Chart Title", "chart.set",
      {text_row("title", "Title:"), text_row("xTitle", "Horizontal axis title:"),
       text_row("yTitle", "Vertical axis title:")},
      {{"chart", o.param("chart")}});
}

// The data range starts as the whole selection and the location as the active cell. The sparkline
// type was settled by the caller and has no row here.
Opened sparkline(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Create Sparklines", "insert.sparkline",
      {text_row("range", "Data Range:"), text_row("location", "Location Range:"), checkbox_row("markers", "Markers")},
      {{"range", o.selection}, {"location", o.active_cell}, {"type", o.param("type")}});
}

// Only "cell" gives the in-cell title; any other placement gets the title for pictures over cells,
// and its text is passed on unchanged.
Opened insert_picture(DialogOpening& o) {
  const std::string placement = o.param_text("placement").value_or("overCells");
  DialogState d = DialogState::make(o.id, placement == "cell" ? "Place Picture in Cell" : "Place Picture over Cells",
                                    {{"path", ""}, {"placement", placement}, {"at", o.active_cell}});
  d.command = "insert.picture";
  // Notes the document and sheet that were active on opening, next to the cell in "at", which by
  // itself does not say which sheet it is on.
  if (o.document) d.origin = DialogOrigin{o.document->id, o.document->workbook->active_sheet};
  return d;
}

// Serves both new and edited names. The Name Manager's Edit sends all six texts, its New sends
// none, so that one starts from the defaults.
Opened define_name(DialogOpening& o) {
  const std::optional<std::string> refers_to = selection_refers_to(o);
  // "refersTo" starts from the selection, or as null when that yields no reference.
  JsonValue fields{{"scope", "Workbook"}, {"refersTo", refers_to ? JsonValue(*refers_to) : JsonValue()}};
  // Runs after the defaults so that passed texts win: a scope of "Sheet1" replaces "Workbook".
  // "oldName" and "oldScope" have no rows, so they keep the identity of the entry while "name" and
  // "scope" are being edited.
  for (const char* name : {"name", "scope", "comment", "refersTo", "oldName", "oldScope"})
    if (auto text = o.param_text(name)) fields[name] = *text;
  // The title depends on whether "oldName" was passed, not on "name": a caller may suggest a name
  // and still get "New Name".
  return DialogState::with_command(o.id, o.param_text("oldName") ? "Edit Name" : "New Name", "formulas.defineName",
                                   {text_row("name", "Name:"), text_row("scope", "Scope (Workbook or sheet name):"),
                                    text_row("comment", "Comment:"), text_row("refersTo", "Refers to:")},
                                   std::move(fields));
}

Opened name_manager(DialogOpening& o) { return DialogState::make(o.id, "Name Manager", JsonValue::object()); }

// As with the cell dialogs' table, the written size has to follow the number of rows.
constexpr std::array<OpenRow, 18> kDataOpeners = {{
    {"sort", sort},
    {"dataValidation", data_validation},
    {"removeDuplicates", remove_duplicates},
    {"textToColumns", text_to_columns},
    {"subtotal", subtotal},
    {"forecastSheet", forecast_sheet},
    {"goalSeek", goal_seek},
    {"solver", solver},
    {"solverResults", solver_results},
    {"analysisToolPak", analysis_tool_pak},
    {"pivotCalculatedField", pivot_calculated_field},
    {"recommendedCharts", recommended_charts},
    {"selectData", select_data},
    {"chartTitle", chart_title},
    {"sparkline", sparkline},
    {"insertPicture", insert_picture},
    {"defineName", define_name},
    {"nameManager", name_manager},
}};

}  // namespace

// Hands out a view of the constant table above, valid for the whole run of the program.
std::span<const OpenRow> data_dialog_openers() noexcept { return kDataOpeners; }

}  // namespace tabulon::ui
