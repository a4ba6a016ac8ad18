// The parameter objects the interface builds for the engine commands it runs by itself.
#include "sent_commands.hpp"

#include <cmath>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Turns typed arguments into a SentCommand, an engine command id with a JSON object of parameters,
// without running anything; send() at the end passes such a pair on to App::dispatch. The builders
// share no state and can be called in any order. Several share one id and differ only in the keys
// they write, so the presence of a key carries meaning: an absent option is usually left out,
// while a number that is not finite becomes null. Cell and range arguments typed as references
// travel as A1 text.
SentCommand open_book(const std::string& path, const std::optional<std::string>& password) {
  JsonValue params{{"path", path}};
  if (password) params["password"] = *password;
  return {"file.open", std::move(params)};
}

// Uses the same id as open_book, with "base64" and "name" in place of "path". The content must
// already be base64 text, since nothing is encoded here.
SentCommand open_bytes(const std::string& name, const std::string& base64) {
  return {"file.open", JsonValue{{"base64", base64}, {"name", name}}};
}

SentCommand save_book(const std::optional<std::string>& path) {
  // Without a path the object is empty, with no "path" key at all, which keeps a plain save apart
  // from a save to a named file.
  return {"file.save", path ? JsonValue{{"path", *path}} : JsonValue::object()};
}

// Gives the same command as encode_book("xlsx").
SentCommand save_xlsx_bytes() { return {"file.saveBytes", JsonValue{{"format", "xlsx"}}}; }

SentCommand close_book(bool force) {
  // "force" is written only when true; an ordinary close sends an empty object rather than
  // "force": false.
  return {"file.close", force ? JsonValue{{"force", true}} : JsonValue::object()};
}

SentCommand activate_window(std::size_t index) {
  return {"window.activate", JsonValue{{"index", index}}};
}

SentCommand activate_sheet(std::size_t index) { return {"sheet.activate", JsonValue{{"sheet", index}}}; }

// Carries the same cell and input as store_entry, but under the validating id, so an entry can be
// checked with the values it would be stored with.
SentCommand validate_entry(const core::CellRef& cell, const std::string& input) {
  return {"data.validate", JsonValue{{"cell", cell.to_a1()}, {"input", input}}};
}

// "array" is written even when false, unlike pick_entry, which uses the same id and leaves the key
// out.
SentCommand store_entry(const core::CellRef& cell, const std::string& input, bool array) {
  return {"cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", input}, {"array", array}}};
}

// Only the input is sent: no range is named, so the target is not this builder's to choose.
SentCommand fill_entry(const std::string& input) {
  return {"range.fill", JsonValue{{"input", input}}};
}

// The steps are signed: move_active_cell(-1, 0) gives {"dr": -1, "dc": 0}. step_selection uses the
// same id and adds "extend" and "jump".
SentCommand move_active_cell(std::int64_t rows, std::int64_t cols) {
  return {"selection.move", JsonValue{{"dr", rows}, {"dc", cols}}};
}

SentCommand next_in_selection(bool forward, bool by_row) {
  return {"selection.next", JsonValue{{"forward", forward}, {"byRow", by_row}}};
}

SentCommand store_text_box(std::uint32_t shape, const std::string& text) {
  return {"shape.setText", JsonValue{{"id", shape}, {"text", text}}};
}

// Takes whole percents only, so a caller with a fractional zoom has to round it first, and one
// with a NaN or an infinity has to use zoom_not_finite.
SentCommand zoom(std::uint16_t percent) { return {"view.zoom", JsonValue{{"percent", percent}}}; }

SentCommand show_formula_bar(bool on) { return {"view.formulaBar", JsonValue{{"on", on}}}; }

SentCommand export_pdf_to(JsonValue params, const std::string& path) {
  // A string key can be set only on a JSON object, so null, an array or a plain value is replaced
  // by an empty object before the path is added.
  if (!params.is_object()) params = JsonValue::object();
  // Written after the caller's settings, so this path wins over a "path" already among them.
  params["path"] = path;
  return {"file.exportPdf", std::move(params)};
}

SentCommand insert_sheet(std::optional<std::size_t> before) {
  // The test is on presence, not on the number: position 0 gives {"before": 0}, while no position
  // gives an empty object.
  return {"home.insertSheet", before ? JsonValue{{"before", *before}} : JsonValue::object()};
}

SentCommand delete_sheet(std::size_t sheet) { return {"home.deleteSheet", JsonValue{{"sheet", sheet}}}; }

SentCommand rename_sheet(std::size_t sheet, const std::string& name) {
  return {"sheet.rename", JsonValue{{"sheet", sheet}, {"name", name}}};
}

SentCommand move_sheet(std::size_t sheet, std::size_t to, bool copy) {
  JsonValue params{{"sheet", sheet}, {"to", to}};
  // Added only for a copy; a plain move carries just "sheet" and "to".
  if (copy) params["copy"] = true;
  return {"sheet.move", std::move(params)};
}

SentCommand hide_sheet(std::size_t sheet) { return {"sheet.hide", JsonValue{{"sheet", sheet}}}; }

SentCommand unhide_sheet() { return {"sheet.unhide", JsonValue::object()}; }

// The direction is in the command id, and the parameters stay empty.
SentCommand step_sheet(bool forward) { return {forward ? "sheet.next" : "sheet.previous", JsonValue::object()}; }

// Stands in for zoom() when the value is NaN or infinite, which a std::uint16_t cannot hold: the
// "percent" key is kept, with null as its value.
SentCommand zoom_not_finite() { return {"view.zoom", JsonValue{{"percent", nullptr}}}; }

SentCommand view_mode(std::string_view mode) {
  // The default for "normal" and for a mode that matches neither test below. The view points at
  // string literals only, so it stays valid after the function returns.
  std::string_view id = "view.normal";
  if (mode == "pageLayout") id = "view.pageLayout";
  if (mode == "pageBreakPreview") id = "view.pageBreakPreview";
  return {id, JsonValue::object()};
}

SentCommand toggle_dark_mode() { return {"view.darkMode", JsonValue::object()}; }

SentCommand insert_icon(std::string_view name) { return {"insert.icons", JsonValue{{"name", std::string(name)}}}; }

SentCommand set_property(std::string_view key, const std::string& text) {
  JsonValue params = JsonValue::object();
  // The property's name is itself the parameter key, known only at run time: set_property("title",
  // "Budget") gives {"title": "Budget"}.
  params[std::string(key)] = text;
  return {"file.properties", std::move(params)};
}

// Sends "on": false and no password key.
SentCommand unlock_structure() { return {"review.protectWorkbook", JsonValue{{"on", false}}}; }

// Shares its id with iterative_calculation. Either builder writes only its own key, so changing
// the mode says nothing about iteration, and the other way round.
SentCommand calculation_mode(std::string_view mode) {
  return {"formulas.calculationOptions", JsonValue{{"mode", std::string(mode)}}};
}

SentCommand iterative_calculation(bool on) {
  return {"formulas.calculationOptions", JsonValue{{"iterative", on}}};
}

// The caller picks the command id; this builder only fixes that the target goes under "path".
SentCommand export_to(std::string_view id, const std::string& path) { return {id, JsonValue{{"path", path}}}; }

// The id of export_pdf_to without a "path", which is the only thing that marks an export to bytes.
SentCommand export_pdf_bytes() { return {"file.exportPdf", JsonValue::object()}; }

SentCommand encode_book(std::string_view format) {
  return {"file.saveBytes", JsonValue{{"format", std::string(format)}}};
}
SentCommand toggle_slicer(std::uint32_t slicer, const std::string& item, bool multi) {
  return {"slicer.toggle", JsonValue{{"slicer", slicer}, {"value", item}, {"multi", multi}}};
}

SentCommand clear_slicer(std::uint32_t slicer) { return {"slicer.clear", JsonValue{{"slicer", slicer}}}; }

SentCommand apply_theme(std::string_view name) { return {"pageLayout.theme", JsonValue{{"name", std::string(name)}}}; }

SentCommand undo_steps(std::size_t steps) { return {"edit.undo", JsonValue{{"steps", steps}}}; }

SentCommand font_size(double size) {
  // JSON has no NaN or infinity, so such a size is sent as null, the value of a default-built
  // JsonValue. The "size" key is there in both cases.
  return {"home.fontSize", JsonValue{{"size", std::isfinite(size) ? JsonValue(size) : JsonValue()}}};
}

SentCommand insert_chart(std::string_view type, std::string_view subtype) {
  return {"insert.chart", JsonValue{{"type", std::string(type)}, {"subtype", std::string(subtype)}}};
}

// Takes a string although the key is "char", so a symbol that needs several UTF-8 bytes goes
// through whole.
SentCommand insert_symbol(const std::string& text) { return {"insert.symbol", JsonValue{{"char", text}}}; }

SentCommand rename_table(const std::string& table, const std::string& name) {
  return {"table.rename", JsonValue{{"table", table}, {"name", name}}};
}

SentCommand convert_table_to_range(const std::string& table) {
  return {"table.convertToRange", JsonValue{{"table", table}}};
}

SentCommand insert_table_slicer(const std::string& table) {
  return {"table.insertSlicer", JsonValue{{"table", table}}};
}

// Like the other "chart.set" builders, it names the chart and writes only the property being
// changed, so one call does not restate the rest of the chart's settings.
SentCommand chart_legend(std::uint32_t chart, std::string_view position) {
  return {"chart.set", JsonValue{{"chart", chart}, {"legend", std::string(position)}}};
}

SentCommand chart_type(std::uint32_t chart, std::string_view type, std::string_view subtype) {
  return {"chart.set", JsonValue{{"chart", chart}, {"type", std::string(type)}, {"subtype", std::string(subtype)}}};
}

SentCommand insert_function(const std::string& name) {
  return {"formulas.insertFunction", JsonValue{{"name", name}}};
}

// The comment builders take the cell as text that is ready to send, not as a CellRef, and pass it
// on unchanged.
SentCommand reply_comment(std::string_view cell, const std::string& text) {
  return {"review.replyComment", JsonValue{{"cell", std::string(cell)}, {"text", text}}};
}

SentCommand resolve_comment(std::string_view cell, bool resolved) {
  return {"review.resolveComment", JsonValue{{"cell", std::string(cell)}, {"resolved", resolved}}};
}

SentCommand delete_comment(std::string_view cell) {
  return {"review.deleteComment", JsonValue{{"cell", std::string(cell)}}};
}

SentCommand refresh_pivot(const std::string& pivot) { return {"pivot.refresh", JsonValue{{"pivot", pivot}}}; }

SentCommand calculated_field(const std::string& pivot) {
  return {"pivot.calculatedField", JsonValue{{"pivot", pivot}}};
}

SentCommand show_comments(bool on) { return {"review.showComments", JsonValue{{"on", on}}}; }

SentCommand fill_color(const std::string& color) { return {"home.fillColor", JsonValue{{"color", color}}}; }

SentCommand font_color(const std::string& color) { return {"home.fontColor", JsonValue{{"color", color}}}; }

SentCommand tab_color(std::size_t sheet, const std::string& color) {
  return {"sheet.tabColor", JsonValue{{"sheet", sheet}, {"color", color}}};
}

SentCommand series_color(std::uint32_t chart, std::size_t series, const std::optional<std::string>& color) {
  // An empty optional becomes an explicit null under "color"; the key is not dropped.
  return {"chart.formatSelection",
          JsonValue{{"chart", chart}, {"series", series}, {"color", color ? JsonValue(*color) : JsonValue(nullptr)}}};
}

SentCommand chart_data_labels(std::uint32_t chart, bool on) {
  return {"chart.set", JsonValue{{"chart", chart}, {"dataLabels", on}}};
}

SentCommand chart_gridlines(std::uint32_t chart, bool on) {
  return {"chart.set", JsonValue{{"chart", chart}, {"gridlines", on}}};
}

SentCommand chart_size(std::uint32_t chart, float width, float height) {
  // Checks the two sides separately: a NaN width with a height of 200 gives "width": null and
  // "height": 200, so one bad side does not discard the other.
  const auto number = [](float v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(nullptr); };
  return {"chart.set", JsonValue{{"chart", chart}, {"width", number(width)}, {"height", number(height)}}};
}

SentCommand chart_palette(std::uint32_t chart, std::string_view palette) {
  return {"chart.changeColors", JsonValue{{"chart", chart}, {"palette", std::string(palette)}}};
}

SentCommand chart_layout(std::uint32_t chart, int layout) {
  return {"chart.quickLayout", JsonValue{{"chart", chart}, {"layout", layout}}};
}

// An object is named by kind and id together, the same pair delete_object sends.
SentCommand object_hidden(std::string_view kind, std::uint32_t id, bool hidden) {
  return {"object.setHidden", JsonValue{{"kind", std::string(kind)}, {"id", id}, {"hidden", hidden}}};
}

SentCommand cell_style(const std::string& name) { return {"home.cellStyle", JsonValue{{"name", name}}}; }

// Forwards to the text overload, so both forms give the same "cell" parameter.
SentCommand select_cell(const core::CellRef& cell) { return select_cell(cell.to_a1()); }

SentCommand select_cell(const std::string& a1) { return {"selection.set", JsonValue{{"cell", a1}}}; }

SentCommand select_ranges(const std::string& ranges, const std::optional<core::CellRef>& active) {
  JsonValue params{{"range", ranges}};
  // Uses the id of select_cell with "range" instead of "cell"; "active" is left out when the
  // caller has no preference for the active cell.
  if (active) params["active"] = active->to_a1();
  return {"selection.set", std::move(params)};
}

SentCommand step_selection(std::int64_t rows, std::int64_t cols, bool extend, bool jump) {
  return {"selection.move", JsonValue{{"dr", rows}, {"dc", cols}, {"extend", extend}, {"jump", jump}}};
}

SentCommand go_to(const std::string& reference) { return {"edit.goTo", JsonValue{{"reference", reference}}}; }

SentCommand delete_object(std::string_view kind, std::uint32_t id) {
  return {"object.delete", JsonValue{{"kind", std::string(kind)}, {"id", id}}};
}

SentCommand auto_fill(const core::RangeRef& source, const core::RangeRef& target, std::optional<std::string_view> mode) {
  JsonValue params{{"source", source.to_a1()}, {"target", target.to_a1()}};
  // The view is copied into a std::string for the JSON value; without a mode the key is absent.
  if (mode) params["mode"] = std::string(*mode);
  return {"edit.autoFill", std::move(params)};
}

SentCommand toggle_checkbox(const core::CellRef& cell) {
  return {"cell.toggleCheckbox", JsonValue{{"cell", cell.to_a1()}}};
}

SentCommand freeze_panes_at(const core::CellRef& cell) { return {"view.freezePanes", JsonValue{{"cell", cell.to_a1()}}}; }

SentCommand cut_range(const core::RangeRef& range) { return {"edit.cut", JsonValue{{"range", range.to_a1()}}}; }

SentCommand paste_at(const core::CellRef& cell) { return {"edit.paste", JsonValue{{"at", cell.to_a1()}}}; }

SentCommand ink_stroke(std::span<const std::pair<double, double>> points) {
  // Starts as an array, so a stroke without points is sent as [] and not as null.
  JsonValue path = JsonValue::array();
  // Points keep their order as nested pairs: (1, 2) then (3, 4) gives [[1, 2], [3, 4]].
  for (const auto& [x, y] : points) path.push_back(JsonValue::array({x, y}));
  return {"draw.stroke", JsonValue{{"points", std::move(path)}}};
}

SentCommand move_columns(std::uint32_t first, std::uint32_t last, std::uint32_t before) {
  // The moved columns go as one A1 range from first to last, but "before" stays a plain column
  // number.
  return {"sheet.moveColumns", JsonValue{{"cols", core::RangeRef::whole_columns(first, last).to_a1()}, {"before", before}}};
}

// Columns and rows differ in the id and in both keys: "cols" with "width", or "rows" with
// "height". The lines are already text here, while autofit_line builds its own from a number.
SentCommand line_size(bool columns, const std::string& lines, double size) {
  if (columns) return {"home.columnWidth", JsonValue{{"cols", lines}, {"width", size}}};
  return {"home.rowHeight", JsonValue{{"rows", lines}, {"height", size}}};
}

SentCommand autofit_line(bool columns, std::optional<std::uint32_t> line) {
  const std::string_view id = columns ? "home.autofitColumnWidth" : "home.autofitRowHeight";
  if (!line) return {id, JsonValue::object()};
  // A single line is written as a range that starts and ends at it, the form "cols" and "rows"
  // take elsewhere.
  if (columns) return {id, JsonValue{{"cols", core::RangeRef::whole_columns(*line, *line).to_a1()}}};
  return {id, JsonValue{{"rows", core::RangeRef::whole_rows(*line, *line).to_a1()}}};
}

SentCommand show_outline_level(bool rows, int level) {
  // The axis is the key and the level its value: level 2 of the rows gives {"rows": 2}.
  return {"data.showLevels", JsonValue{{rows ? "rows" : "cols", level}}};
}

SentCommand outline_detail(bool show, bool rows, std::uint32_t first, std::uint32_t last, int level) {
  // The same two numbers mean rows or columns depending on the flag, which also picks the key
  // below; the two choices must agree.
  const core::RangeRef lines = rows ? core::RangeRef::whole_rows(first, last) : core::RangeRef::whole_columns(first, last);
  return {show ? "data.showDetail" : "data.hideDetail", JsonValue{{rows ? "rows" : "cols", lines.to_a1()}, {"level", level}}};
}

SentCommand toggle_filter(const core::RangeRef& range) { return {"data.filter", JsonValue{{"range", range.to_a1()}}}; }

SentCommand filter_values(const std::string& column, std::span<const std::string> values, std::optional<bool> blanks) {
  // Made an array up front, so that an empty list of values is sent as [] and not as null.
  JsonValue shown = JsonValue::array();
  for (const std::string& value : values) shown.push_back(value);
  JsonValue params{{"column", column}, {"values", std::move(shown)}};
  // Three states: true and false are both sent, and none leaves "blanks" out.
  if (blanks) params["blanks"] = *blanks;
  return {"data.filterBy", std::move(params)};
}

SentCommand clear_filter(const std::string& column) {
  // Shares its id with filter_values; "clear": true takes the place of the list of values.
  return {"data.filterBy", JsonValue{{"column", column}, {"clear", true}}};
}

SentCommand sort_by(const std::string& column, bool ascending) {
  return {ascending ? "data.sortAscending" : "data.sortDescending", JsonValue{{"column", column}}};
}

SentCommand pick_entry(const core::CellRef& cell, const std::string& input) {
  return {"cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", input}}};
}

SentCommand add_to_dictionary(const std::string& word) {
  return {"review.addToDictionary", JsonValue{{"word", word}}};
}

SentCommand change_spelling(const std::optional<std::string>& cell, const std::string& word, const std::string& to) {
  // With a cell the change is limited to that cell. Without one, "all": true is sent instead, so
  // "cell" and "all" never appear together.
  if (cell) return {"review.changeSpelling", JsonValue{{"cell", *cell}, {"word", word}, {"to", to}}};
  return {"review.changeSpelling", JsonValue{{"word", word}, {"to", to}, {"all", true}}};
}

SentCommand theme_mode(std::string_view mode) { return {"view.theme", JsonValue{{"mode", std::string(mode)}}}; }

SentCommand set_language(std::string_view code) {
  return {"app.language.set", JsonValue{{"language", std::string(code)}}};
}

SentCommand interface_scale(std::uint16_t percent) {
  return {"view.interfaceScale", JsonValue{{"percent", percent}}};
}

SentCommand auto_complete(bool on) { return {"options.autoComplete", JsonValue{{"on", on}}}; }

SentCommand ribbon_tab(const std::string& tab) { return {"ui.ribbonTab", JsonValue{{"tab", tab}}}; }

SentCommand define_name(const std::string& name) { return {"formulas.defineName", JsonValue{{"name", name}}}; }

SentCommand page_margin(std::size_t sheet, std::string_view key, double inches) {
  JsonValue margins = JsonValue::object();
  // Only the one named margin is sent, nested under "margins": page_margin(0, "left", 0.5) gives
  // {"sheet": 0, "margins": {"left": 0.5}}. A value that is not finite becomes null.
  margins[std::string(key)] = std::isfinite(inches) ? JsonValue(inches) : JsonValue();
  return {"pageLayout.pageSetup", JsonValue{{"sheet", sheet}, {"margins", std::move(margins)}}};
}

SentCommand watch_cell(const std::string& reference, bool add) {
  // The key says what to do and the value says where: "add" or "remove", with the reference.
  return {"formulas.watchWindow", JsonValue{{add ? "add" : "remove", reference}}};
}

SentCommand add_pivot_field(const std::string& pivot, const std::string& field, std::string_view area) {
  return {"pivot.addField", JsonValue{{"pivot", pivot}, {"field", field}, {"area", std::string(area)}}};
}

SentCommand remove_pivot_field(const std::string& pivot, const std::string& field) {
  return {"pivot.removeField", JsonValue{{"pivot", pivot}, {"field", field}}};
}

SentCommand pivot_fields(const std::string& pivot) { return {"pivot.fields", JsonValue{{"pivot", pivot}}}; }

SentCommand copy_block(std::string_view id, bool html) { return {id, JsonValue{{"html", html}}}; }

SentCommand chart_title(std::uint32_t chart, const std::string& title) {
  return {"chart.set", JsonValue{{"chart", chart}, {"title", title}}};
}

// Takes the command by value so that its parameters can be moved into the dispatch; a caller that
// is done with the command can move it in and avoid a copy.
void send(App& app, SentCommand command) { app.dispatch(command.id, std::move(command.params)); }

}  // namespace tabulon::ui::sent
