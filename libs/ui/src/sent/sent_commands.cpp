// The parameter objects the interface builds for the engine commands it runs by itself.
#include "sent/sent_commands.hpp"

#include <cmath>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

}  // namespace tabulon::ui::sent

namespace tabulon::ui {

// Commands leave this code through `built`, the friend that can reach SentCommand's private
// constructor. The builders choose an id, lay their arguments out as JSON and return the pair
// without running it; `send`, at the end, is the one function that passes a command on to the app.
// Except for `switched`, builders that take a row begin with its `make_params()` and write their
// own keys over that. Many optional arguments are left out when absent, while several builders
// turn a number that is not finite into null.
SentCommand built(std::string_view id, engine::JsonValue params) { return SentCommand(id, std::move(params)); }

}  // namespace tabulon::ui

namespace tabulon::ui::sent {

using engine::JsonValue;

SentCommand open_book(const std::string& path, const std::optional<std::string>& password) {
  JsonValue params{{"path", path}};
  // The key exists only if a password was given, so no password and an empty one stay distinct:
  // the first sends just `path`, the second adds "password": "".
  if (password) params["password"] = *password;
  return built("file.open", std::move(params));
}

SentCommand open_bytes(const std::string& name, const std::string& base64) {
  // Runs the same command as open_book, but with the content itself in place of a path; `name`
  // goes along because there is no path to take one from.
  return built("file.open", JsonValue{{"base64", base64}, {"name", name}});
}

SentCommand save_book(const std::optional<std::string>& path) {
  // Without a path the parameters are an empty object, not null and not an empty path.
  return built("file.save", path ? JsonValue{{"path", *path}} : JsonValue::object());
}

SentCommand save_xlsx_bytes() { return built("file.saveBytes", JsonValue{{"format", "xlsx"}}); }

SentCommand close_book(bool force) {
  // The flag is sent only when true; an ordinary close has no `force` key.
  return built("file.close", force ? JsonValue{{"force", true}} : JsonValue::object());
}

SentCommand activate_window(std::size_t index) {
  return built("window.activate", JsonValue{{"index", index}});
}

// The sheet is sent as a number here; activate_sheet_named puts a string under the same `sheet`
// key of the same command.
SentCommand activate_sheet(std::size_t index) { return built("sheet.activate", JsonValue{{"sheet", index}}); }

SentCommand validate_entry(const core::CellRef& cell, const std::string& input) {
  return built("data.validate", JsonValue{{"cell", cell.to_a1()}, {"input", input}});
}

SentCommand store_entry(const core::CellRef& cell, const std::string& input, bool array) {
  // `array` is sent even when false, unlike in pick_entry, which runs the same command without
  // that key.
  return built("cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", input}, {"array", array}});
}

SentCommand fill_entry(const std::string& input) {
  return built("range.fill", JsonValue{{"input", input}});
}

SentCommand move_active_cell(std::int64_t rows, std::int64_t cols) {
  // Leaves out `extend` and `jump`, which step_selection sends with the same command: (1, 0) gives
  // {"dr": 1, "dc": 0}.
  return built("selection.move", JsonValue{{"dr", rows}, {"dc", cols}});
}

SentCommand next_in_selection(bool forward, bool by_row) {
  return built("selection.next", JsonValue{{"forward", forward}, {"byRow", by_row}});
}

SentCommand store_text_box(std::uint32_t shape, const std::string& text) {
  // The shape's number goes under `id`, not under `shape`.
  return built("shape.setText", JsonValue{{"id", shape}, {"text", text}});
}

SentCommand zoom(std::uint16_t percent) { return built("view.zoom", JsonValue{{"percent", percent}}); }

SentCommand show_formula_bar(bool on) { return built("view.formulaBar", JsonValue{{"on", on}}); }

SentCommand export_pdf_to(JsonValue params, const std::string& path) {
  // The next step writes a named key, which needs an object, so null, an array or a plain value is
  // replaced by an empty object first. Options in a proper object are kept.
  if (!params.is_object()) params = JsonValue::object();
  // Set last, so the `path` argument wins over a `path` already among the options.
  params["path"] = path;
  return built("file.exportPdf", std::move(params));
}

SentCommand insert_sheet(std::optional<std::size_t> before) {
  // Position 0 is a real place and must not be confused with none: 0 gives {"before": 0}, no value
  // gives an empty object.
  return built("home.insertSheet", before ? JsonValue{{"before", *before}} : JsonValue::object());
}

SentCommand delete_sheet(std::size_t sheet) { return built("home.deleteSheet", JsonValue{{"sheet", sheet}}); }

SentCommand rename_sheet(std::size_t sheet, const std::string& name) {
  return built("sheet.rename", JsonValue{{"sheet", sheet}, {"name", name}});
}

SentCommand move_sheet(std::size_t sheet, std::size_t to, bool copy) {
  JsonValue params{{"sheet", sheet}, {"to", to}};
  // `copy` appears only for a copy; a plain move sends just `sheet` and `to`.
  if (copy) params["copy"] = true;
  return built("sheet.move", std::move(params));
}

SentCommand hide_sheet(std::size_t sheet) { return built("sheet.hide", JsonValue{{"sheet", sheet}}); }

SentCommand unhide_sheet() { return built("sheet.unhide", JsonValue::object()); }

SentCommand step_sheet(bool forward) { return built(forward ? "sheet.next" : "sheet.previous", JsonValue::object()); }

// `zoom` takes an unsigned 16-bit integer, which cannot hold NaN or infinity, so the null that
// stands for such a percentage has to be built separately.
SentCommand zoom_not_finite() { return built("view.zoom", JsonValue{{"percent", nullptr}}); }

SentCommand view_mode(std::string_view mode) {
  // The starting id doubles as the fallback: "normal", empty text and an unknown mode all end up
  // as "view.normal".
  std::string_view id = "view.normal";
  if (mode == "pageLayout") id = "view.pageLayout";
  if (mode == "pageBreakPreview") id = "view.pageBreakPreview";
  // The mode is expressed by the id alone, so there are no parameters.
  return built(id, JsonValue::object());
}

SentCommand toggle_dark_mode() { return built("view.darkMode", JsonValue::object()); }

SentCommand insert_icon(std::string_view name) { return built("insert.icons", JsonValue{{"name", std::string(name)}}); }

SentCommand set_property(std::string_view key, const std::string& text) {
  JsonValue params = JsonValue::object();
  // The caller's key names the one property being set, so the object holds no other property.
  params[std::string(key)] = text;
  return built("file.properties", std::move(params));
}

SentCommand unlock_structure() { return built("review.protectWorkbook", JsonValue{{"on", false}}); }

SentCommand calculation_mode(std::string_view mode) {
  // iterative_calculation runs this same command with another key. Each sends only its own
  // setting, so neither one restates the other's value.
  return built("formulas.calculationOptions", JsonValue{{"mode", std::string(mode)}});
}

SentCommand iterative_calculation(bool on) {
  return built("formulas.calculationOptions", JsonValue{{"iterative", on}});
}

// The id comes from the caller and SentCommand keeps it as a string_view without copying the
// characters, so the text behind it must outlive the command. A string literal does; a temporary
// std::string would not.
SentCommand export_to(std::string_view id, const std::string& path) { return built(id, JsonValue{{"path", path}}); }

// The same command as in export_pdf_to, but without a path.
SentCommand export_pdf_bytes() { return built("file.exportPdf", JsonValue::object()); }

SentCommand encode_book(std::string_view format) {
  return built("file.saveBytes", JsonValue{{"format", std::string(format)}});
}
SentCommand toggle_slicer(std::uint32_t slicer, const std::string& item, bool multi) {
  return built("slicer.toggle", JsonValue{{"slicer", slicer}, {"value", item}, {"multi", multi}});
}

SentCommand clear_slicer(std::uint32_t slicer) { return built("slicer.clear", JsonValue{{"slicer", slicer}}); }

SentCommand apply_theme(std::string_view name) { return built("pageLayout.theme", JsonValue{{"name", std::string(name)}}); }

SentCommand undo_steps(std::size_t steps) { return built("edit.undo", JsonValue{{"steps", steps}}); }

SentCommand font_size(double size) {
  // A size that is not finite keeps its key with a null value, so the command sees a bad size and
  // not a missing one.
  return built("home.fontSize", JsonValue{{"size", std::isfinite(size) ? JsonValue(size) : JsonValue()}});
}

SentCommand insert_chart(std::string_view type, std::string_view subtype) {
  return built("insert.chart", JsonValue{{"type", std::string(type)}, {"subtype", std::string(subtype)}});
}

SentCommand insert_symbol(const std::string& text) { return built("insert.symbol", JsonValue{{"char", text}}); }

SentCommand rename_table(const std::string& table, const std::string& name) {
  return built("table.rename", JsonValue{{"table", table}, {"name", name}});
}

SentCommand convert_table_to_range(const std::string& table) {
  return built("table.convertToRange", JsonValue{{"table", table}});
}

SentCommand insert_table_slicer(const std::string& table) {
  return built("table.insertSlicer", JsonValue{{"table", table}});
}

SentCommand chart_legend(std::uint32_t chart, std::string_view position) {
  return built("chart.set", JsonValue{{"chart", chart}, {"legend", std::string(position)}});
}

SentCommand chart_type(std::uint32_t chart, std::string_view type, std::string_view subtype) {
  return built("chart.set", JsonValue{{"chart", chart}, {"type", std::string(type)}, {"subtype", std::string(subtype)}});
}

SentCommand insert_function(const std::string& name) {
  return built("formulas.insertFunction", JsonValue{{"name", name}});
}

SentCommand reply_comment(std::string_view cell, const std::string& text) {
  return built("review.replyComment", JsonValue{{"cell", std::string(cell)}, {"text", text}});
}

SentCommand resolve_comment(std::string_view cell, bool resolved) {
  return built("review.resolveComment", JsonValue{{"cell", std::string(cell)}, {"resolved", resolved}});
}

SentCommand delete_comment(std::string_view cell) {
  return built("review.deleteComment", JsonValue{{"cell", std::string(cell)}});
}

SentCommand refresh_pivot(const std::string& pivot) { return built("pivot.refresh", JsonValue{{"pivot", pivot}}); }

SentCommand calculated_field(const std::string& pivot) {
  return built("pivot.calculatedField", JsonValue{{"pivot", pivot}});
}

SentCommand show_comments(bool on) { return built("review.showComments", JsonValue{{"on", on}}); }

SentCommand fill_color(const std::string& color) { return built("home.fillColor", JsonValue{{"color", color}}); }

SentCommand font_color(const std::string& color) { return built("home.fontColor", JsonValue{{"color", color}}); }

SentCommand tab_color(std::size_t sheet, const std::string& color) {
  return built("sheet.tabColor", JsonValue{{"sheet", sheet}, {"color", color}});
}

SentCommand series_color(std::uint32_t chart, std::size_t series, const std::optional<std::string>& color) {
  // `color` is always present: no value is sent as null and not by dropping the key, so {"chart":
  // 1, "series": 0, "color": null} is a request in its own right.
  return built("chart.formatSelection",
          JsonValue{{"chart", chart}, {"series", series}, {"color", color ? JsonValue(*color) : JsonValue(nullptr)}});
}

SentCommand chart_data_labels(std::uint32_t chart, bool on) {
  return built("chart.set", JsonValue{{"chart", chart}, {"dataLabels", on}});
}

SentCommand chart_gridlines(std::uint32_t chart, bool on) {
  return built("chart.set", JsonValue{{"chart", chart}, {"gridlines", on}});
}

SentCommand chart_size(std::uint32_t chart, float width, float height) {
  // Width and height are tested independently; one that is NaN or infinite becomes null while the
  // other keeps its value.
  const auto number = [](float v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(nullptr); };
  return built("chart.set", JsonValue{{"chart", chart}, {"width", number(width)}, {"height", number(height)}});
}

SentCommand chart_palette(std::uint32_t chart, std::string_view palette) {
  return built("chart.changeColors", JsonValue{{"chart", chart}, {"palette", std::string(palette)}});
}

SentCommand chart_layout(std::uint32_t chart, int layout) {
  return built("chart.quickLayout", JsonValue{{"chart", chart}, {"layout", layout}});
}

SentCommand object_hidden(std::string_view kind, std::uint32_t id, bool hidden) {
  return built("object.setHidden", JsonValue{{"kind", std::string(kind)}, {"id", id}, {"hidden", hidden}});
}

SentCommand cell_style(const std::string& name) { return built("home.cellStyle", JsonValue{{"name", name}}); }

// Converts to A1 text and hands over to the string overload, so both forms produce the same
// object.
SentCommand select_cell(const core::CellRef& cell) { return select_cell(cell.to_a1()); }

// A single cell goes under `cell`, while select_ranges sends `range` to the same command.
SentCommand select_cell(const std::string& a1) { return built("selection.set", JsonValue{{"cell", a1}}); }

SentCommand select_ranges(const std::string& ranges, const std::optional<core::CellRef>& active) {
  JsonValue params{{"range", ranges}};
  // Without an active cell the key is absent and the object holds only the ranges.
  if (active) params["active"] = active->to_a1();
  return built("selection.set", std::move(params));
}

SentCommand step_selection(std::int64_t rows, std::int64_t cols, bool extend, bool jump) {
  // Both flags are always sent, also when false, so a plain step carries "extend": false and
  // "jump": false.
  return built("selection.move", JsonValue{{"dr", rows}, {"dc", cols}, {"extend", extend}, {"jump", jump}});
}

SentCommand go_to(const std::string& reference) { return built("edit.goTo", JsonValue{{"reference", reference}}); }

SentCommand delete_object(std::string_view kind, std::uint32_t id) {
  return built("object.delete", JsonValue{{"kind", std::string(kind)}, {"id", id}});
}

SentCommand auto_fill(const core::RangeRef& source, const core::RangeRef& target, std::optional<std::string_view> mode) {
  JsonValue params{{"source", source.to_a1()}, {"target", target.to_a1()}};
  // The mode is copied into a string when there is one; otherwise no `mode` key is sent, and the
  // object holds only the source and the target.
  if (mode) params["mode"] = std::string(*mode);
  return built("edit.autoFill", std::move(params));
}

SentCommand toggle_checkbox(const core::CellRef& cell) {
  return built("cell.toggleCheckbox", JsonValue{{"cell", cell.to_a1()}});
}

SentCommand freeze_panes_at(const core::CellRef& cell) { return built("view.freezePanes", JsonValue{{"cell", cell.to_a1()}}); }

SentCommand cut_range(const core::RangeRef& range) { return built("edit.cut", JsonValue{{"range", range.to_a1()}}); }

// Shares its command with paste_clipboard, which sends `text` and perhaps `html`; this one sends
// only the place, under `at`.
SentCommand paste_at(const core::CellRef& cell) { return built("edit.paste", JsonValue{{"at", cell.to_a1()}}); }

SentCommand ink_stroke(std::span<const std::pair<double, double>> points) {
  // Starting from an explicit array means a stroke without points is sent as [] and not as null.
  JsonValue path = JsonValue::array();
  // Each point becomes its own two-number array in the order drawn: (1, 2) and (3, 4) give [[1,
  // 2], [3, 4]].
  for (const auto& [x, y] : points) path.push_back(JsonValue::array({x, y}));
  return built("draw.stroke", JsonValue{{"points", std::move(path)}});
}

SentCommand move_columns(std::uint32_t first, std::uint32_t last, std::uint32_t before) {
  // The moved columns are sent as A1 range text, but the destination stays a plain number.
  return built("sheet.moveColumns", JsonValue{{"cols", core::RangeRef::whole_columns(first, last).to_a1()}, {"before", before}});
}

SentCommand line_size(bool columns, const std::string& lines, double size) {
  // The axis changes the id and both keys together: `cols` with `width` here, `rows` with `height`
  // below. Mixing the pairs would send keys from the other command.
  if (columns) return built("home.columnWidth", JsonValue{{"cols", lines}, {"width", size}});
  return built("home.rowHeight", JsonValue{{"rows", lines}, {"height", size}});
}

SentCommand autofit_line(bool columns, std::optional<std::uint32_t> line) {
  const std::string_view id = columns ? "home.autofitColumnWidth" : "home.autofitRowHeight";
  // Checked before `line` is read below, since dereferencing an empty optional is undefined. The
  // id has already settled the axis, so the empty object is enough.
  if (!line) return built(id, JsonValue::object());
  // One line is written as a range that starts and ends on itself, so the command gets range text
  // and not a bare number.
  if (columns) return built(id, JsonValue{{"cols", core::RangeRef::whole_columns(*line, *line).to_a1()}});
  return built(id, JsonValue{{"rows", core::RangeRef::whole_rows(*line, *line).to_a1()}});
}

SentCommand show_outline_level(bool rows, int level) {
  // The key names the axis and its value is the level: (true, 2) gives {"rows": 2}, (false, 2)
  // gives {"cols": 2}.
  return built("data.showLevels", JsonValue{{rows ? "rows" : "cols", level}});
}

SentCommand outline_detail(bool show, bool rows, std::uint32_t first, std::uint32_t last, int level) {
  // `rows` decides the kind of range here and the key in the next statement; the two must agree,
  // or column text would be sent under `rows`.
  const core::RangeRef lines = rows ? core::RangeRef::whole_rows(first, last) : core::RangeRef::whole_columns(first, last);
  return built(show ? "data.showDetail" : "data.hideDetail", JsonValue{{rows ? "rows" : "cols", lines.to_a1()}, {"level", level}});
}

SentCommand toggle_filter(const core::RangeRef& range) { return built("data.filter", JsonValue{{"range", range.to_a1()}}); }

SentCommand filter_values(const std::string& column, std::span<const std::string> values, std::optional<bool> blanks) {
  // An explicit array keeps an empty choice as [], which differs from sending no `values`. Order
  // and duplicates are passed on as given.
  JsonValue shown = JsonValue::array();
  for (const std::string& value : values) shown.push_back(value);
  JsonValue params{{"column", column}, {"values", std::move(shown)}};
  // Three states are possible: true and false are both sent, and no value leaves the key out, so
  // the object then says nothing about blanks.
  if (blanks) params["blanks"] = *blanks;
  return built("data.filterBy", std::move(params));
}

SentCommand clear_filter(const std::string& column) {
  // Uses the same command as filter_values, told apart by `clear` in place of `values`.
  return built("data.filterBy", JsonValue{{"column", column}, {"clear", true}});
}

SentCommand sort_by(const std::string& column, bool ascending, const std::optional<core::RangeRef>& range) {
  JsonValue params{{"column", column}};
  if (range) params["range"] = range->to_a1();
  // The direction lives in the id only; the parameters are the same for both orders.
  return built(ascending ? "data.sortAscending" : "data.sortDescending", std::move(params));
}

SentCommand format_paint(const core::RangeRef& target) {
  // The same id as in format_painter; the `apply` key marks this as the painting step and not the
  // picking up of a format.
  return built("edit.formatPainter", JsonValue{{"apply", target.to_a1()}});
}

SentCommand keytip_entry(std::string_view id, const JsonValue& fixed) { return built(id, fixed); }

SentCommand pick_entry(const core::CellRef& cell, const std::string& input) {
  return built("cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", input}});
}

SentCommand add_to_dictionary(const std::string& word) {
  return built("review.addToDictionary", JsonValue{{"word", word}});
}

SentCommand change_spelling(const std::optional<std::string>& cell, const std::string& word, const std::string& to) {
  // With a cell, the change names that cell and has no `all` key.
  if (cell) return built("review.changeSpelling", JsonValue{{"cell", *cell}, {"word", word}, {"to", to}});
  // Without one, `all` takes the place of the cell: no cell, "teh" and "the" give {"word": "teh",
  // "to": "the", "all": true}.
  return built("review.changeSpelling", JsonValue{{"word", word}, {"to", to}, {"all", true}});
}

SentCommand theme_mode(std::string_view mode) { return built("view.theme", JsonValue{{"mode", std::string(mode)}}); }

SentCommand set_language(std::string_view code) {
  return built("app.language.set", JsonValue{{"language", std::string(code)}});
}

SentCommand interface_scale(std::uint16_t percent) {
  return built("view.interfaceScale", JsonValue{{"percent", percent}});
}

SentCommand auto_complete(bool on) { return built("options.autoComplete", JsonValue{{"on", on}}); }

SentCommand ribbon_tab(const std::string& tab) { return built("ui.ribbonTab", JsonValue{{"tab", tab}}); }

SentCommand define_name(const std::string& name) { return built("formulas.defineName", JsonValue{{"name", name}}); }

SentCommand page_margin(std::size_t sheet, std::string_view key, double inches) {
  JsonValue margins = JsonValue::object();
  // The margin sits in a nested object under the caller's key: sheet 0, "left" and 0.75 give
  // {"sheet": 0, "margins": {"left": 0.75}}. A value that is not finite becomes null there.
  margins[std::string(key)] = std::isfinite(inches) ? JsonValue(inches) : JsonValue();
  return built("pageLayout.pageSetup", JsonValue{{"sheet", sheet}, {"margins", std::move(margins)}});
}

SentCommand watch_cell(const std::string& reference, bool add) {
  // Adding and removing differ in the key, not in a flag, so exactly one of the two keys is
  // present.
  return built("formulas.watchWindow", JsonValue{{add ? "add" : "remove", reference}});
}

SentCommand add_pivot_field(const std::string& pivot, const std::string& field, std::string_view area) {
  return built("pivot.addField", JsonValue{{"pivot", pivot}, {"field", field}, {"area", std::string(area)}});
}

SentCommand remove_pivot_field(const std::string& pivot, const std::string& field) {
  // Sends no area, whereas on_pivot_field adds one when its row runs this same command.
  return built("pivot.removeField", JsonValue{{"pivot", pivot}, {"field", field}});
}

SentCommand pivot_fields(const std::string& pivot) { return built("pivot.fields", JsonValue{{"pivot", pivot}}); }

SentCommand copy_block(std::string_view id, bool html) { return built(id, JsonValue{{"html", html}}); }

SentCommand chart_title(std::uint32_t chart, const std::string& title) {
  return built("chart.set", JsonValue{{"chart", chart}, {"title", title}});
}

// Builds a fresh object, so fixed parameters of the row are dropped; pen_switched is the variant
// that keeps them.
SentCommand switched(const RowCommand& row, bool on) { return built(row.id, JsonValue{{"on", on}}); }

SentCommand pen_switched(const RowCommand& row, bool on) {
  JsonValue params = row.make_params();
  // Overwrites an `on` the row may already have, so the argument decides.
  params["on"] = on;
  return built(row.id, std::move(params));
}

SentCommand with_last_choice(const RowCommand& row, std::string_view key, const std::string& choice) {
  JsonValue params = row.make_params();
  // The choice replaces a fixed value under the same key. With an empty key the row is sent as it
  // stands.
  if (!key.empty()) params[std::string(key)] = choice;
  return built(row.id, std::move(params));
}

SentCommand format_painter(bool sticky) {
  // `sticky` is sent only when true; a single use sends an empty object.
  return built("edit.formatPainter", sticky ? JsonValue{{"sticky", true}} : JsonValue::object());
}

SentCommand font_name(const std::string& name) { return built("home.fontName", JsonValue{{"name", name}}); }

SentCommand number_format(const std::string& format) {
  return built("home.numberFormat", JsonValue{{"format", format}});
}

SentCommand zoom_to_selection(double width, double height) {
  const auto number = [](double v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(nullptr); };
  return built("view.zoomToSelection", JsonValue{{"viewWidth", number(width)}, {"viewHeight", number(height)}});
}

SentCommand table_option(std::string_view id, const std::string& table, bool on) {
  return built(id, JsonValue{{"table", table}, {"on", on}});
}

SentCommand table_style(std::string_view id, const std::string& style) { return built(id, JsonValue{{"style", style}}); }

SentCommand new_book(const char* sample) {
  // The test is for a null pointer, not for empty text: nullptr gives an empty object, while "" is
  // still sent as a sample name.
  return built("file.new", sample ? JsonValue{{"sample", sample}} : JsonValue::object());
}

// No `cell` key is sent, unlike in store_entry and pick_entry; its absence is what leaves the
// target to the active cell.
SentCommand enter_in_active_cell(const std::string& input) { return built("cell.set", JsonValue{{"input", input}}); }

SentCommand manage_rule(RuleStep step, std::size_t index) {
  // The step becomes the key and the rule's position its value: (MoveUp, 2) gives {"moveUp": 2}.
  // Whatever is neither MoveUp nor MoveDown falls through to "delete", so a step added to the enum
  // needs its own case here.
  const char* key = step == RuleStep::MoveUp ? "moveUp" : step == RuleStep::MoveDown ? "moveDown" : "delete";
  return built("home.manageRules", JsonValue{{key, index}});
}

SentCommand delete_name(const std::string& name, const std::string& scope) {
  // The scope is always sent, even as empty text.
  return built("formulas.deleteName", JsonValue{{"name", name}, {"scope", scope}});
}

SentCommand on_chart(std::string_view id, std::uint32_t chart) { return built(id, JsonValue{{"chart", chart}}); }

SentCommand on_chart(const RowCommand& row, std::uint32_t chart) {
  JsonValue params = row.make_params();
  // Added to the object the row has just built, so the chart joins the fixed parameters without
  // altering the row.
  params["chart"] = chart;
  return built(row.id, std::move(params));
}

SentCommand on_object(const RowCommand& row, std::string_view kind, std::uint32_t id) {
  JsonValue params = row.make_params();
  // `kind` and `id` are written as a pair, as in delete_object and step_object.
  params["kind"] = std::string(kind);
  params["id"] = id;
  return built(row.id, std::move(params));
}

SentCommand on_slicer(const RowCommand& row, std::uint32_t slicer) {
  JsonValue params = row.make_params();
  params["slicer"] = slicer;
  return built(row.id, std::move(params));
}

SentCommand chart_kind(std::uint32_t chart, std::string_view type, std::string_view subtype) {
  JsonValue params{{"chart", chart}, {"type", std::string(type)}};
  // An empty subtype means none was named and is left out; chart_type sends the key regardless.
  if (!subtype.empty()) params["subtype"] = std::string(subtype);
  return built("chart.set", std::move(params));
}

SentCommand chart_title_text(std::uint32_t chart, std::string_view key, const std::string& text) {
  JsonValue params{{"chart", chart}};
  // Null and an empty string are different requests: this sends null for empty text, while
  // chart_title passes the empty string on.
  params[std::string(key)] = text.empty() ? JsonValue(nullptr) : JsonValue(text);
  return built("chart.set", std::move(params));
}

SentCommand on_pivot(const RowCommand& row, const std::string& pivot) {
  JsonValue params = row.make_params();
  params["pivot"] = pivot;
  return built(row.id, std::move(params));
}

SentCommand on_pivot_field(const RowCommand& row, std::string_view pivot, std::string_view field,
                           std::string_view area) {
  JsonValue params = row.make_params();
  params["pivot"] = pivot;
  params["field"] = field;
  // The area is renamed to suit the command: `from` for a move, `area` for a removal. Other ids
  // get only the pivot and the field.
  if (row.id == "pivot.moveField") params["from"] = area;
  if (row.id == "pivot.removeField") params["area"] = area;
  return built(row.id, std::move(params));
}

SentCommand step_object(bool forward, std::string_view kind, std::uint32_t id) {
  return built(forward ? "arrange.bringForward" : "arrange.sendBackward",
               JsonValue{{"kind", std::string(kind)}, {"id", id}});
}

SentCommand save_copy(std::string_view id, const std::string& path) {
  JsonValue params{{"path", path}};
  // Of the ids passed here only "file.saveAs" gets the `copy` flag; another id is sent with just
  // the path.
  if (id == "file.saveAs") params["copy"] = true;
  return built(id, std::move(params));
}

// Sends no `steps`, unlike undo_steps, which names a count.
SentCommand undo_last() { return built("edit.undo", JsonValue::object()); }

SentCommand solver_report(JsonValue reports, JsonValue model, JsonValue values, JsonValue original,
                          JsonValue message) {
  // The five values are taken by value and moved in, which spares a second copy of what may be
  // large results.
  return built("data.solverReport", JsonValue{{"reports", std::move(reports)},
                                              {"model", std::move(model)},
                                              {"values", std::move(values)},
                                              {"original", std::move(original)},
                                              {"message", std::move(message)}});
}

SentCommand paste_clipboard(std::string text, std::optional<std::string> html) {
  JsonValue params{{"text", std::move(text)}};
  // `html` is added only if the clipboard had it; the plain text is always sent, even when empty.
  if (html) params["html"] = std::move(*html);
  return built("edit.paste", std::move(params));
}

SentCommand header_footer_text(std::size_t sheet, std::string_view key, std::string text) {
  JsonValue params{{"sheet", sheet}};
  params[std::string(key)] = std::move(text);
  return built("pageLayout.headerFooter", std::move(params));
}

SentCommand header_footer_option(std::size_t sheet, std::string_view key, bool on) {
  JsonValue params{{"sheet", sheet}};
  params[std::string(key)] = on;
  return built("pageLayout.headerFooter", std::move(params));
}

SentCommand goal_seek(const std::string& set, JsonValue to, const std::string& changing) {
  // `to` is passed on as the JSON value the caller made, without checking its type.
  return built("data.goalSeek", JsonValue{{"set", set}, {"to", std::move(to)}, {"changing", changing}});
}

SentCommand select_data(JsonValue chart, const std::optional<std::string>& range, JsonValue remove_series,
                        const std::optional<std::string>& categories) {
  JsonValue params{{"chart", std::move(chart)}};
  // A range takes precedence: when both are given, `removeSeries` is not sent. A null
  // `remove_series` means none, while series 0 is not null and is sent.
  if (range) params["range"] = *range;
  else if (!remove_series.is_null()) params["removeSeries"] = std::move(remove_series);
  // Independent of the choice above, so categories can accompany a range, a removal or neither.
  if (categories) params["categories"] = *categories;
  return built("chart.selectData", std::move(params));
}

SentCommand insert_picked_chart(JsonValue type, JsonValue subtype) {
  // Both values are forwarded as they are, null included; insert_chart runs the same command from
  // plain text.
  return built("insert.chart", JsonValue{{"type", std::move(type)}, {"subtype", std::move(subtype)}});
}

namespace {

// Find and replace share these four keys, so both look for matches under the same conditions. The
// `workbook` flag is turned into a word: true gives "within": "workbook", false gives "sheet".
JsonValue search_params(const Search& search) {
  return JsonValue{{"what", search.what},
                   {"matchCase", search.match_case},
                   {"wholeCell", search.whole_cell},
                   {"within", search.workbook ? "workbook" : "sheet"}};
}

}  // namespace

SentCommand find_text(const Search& search, bool all) {
  JsonValue params = search_params(search);
  // Finding mentions `all` only when it is true, whereas replace_text below sends it either way.
  if (all) params["all"] = true;
  return built("edit.find", std::move(params));
}

SentCommand replace_text(const Search& search, const std::string& with, bool all) {
  JsonValue params = search_params(search);
  // An empty replacement is sent as an empty string, so it remains distinct from a missing one.
  params["with"] = with;
  params["all"] = all;
  return built("edit.replace", std::move(params));
}

SentCommand activate_sheet_named(const std::string& name) { return built("sheet.activate", JsonValue{{"sheet", name}}); }

namespace {

// Keeps NaN and infinity out of the JSON for the two object builders below, value by value.
JsonValue finite_or_null(double v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(); }

}  // namespace

SentCommand resize_object(std::string_view kind, std::uint32_t id, double width, double height) {
  // Resizing goes through "object.move" without `at`, `dx` or `dy`; move_object uses the same id
  // without `width` or `height`. The keys present tell the two apart.
  return built("object.move", JsonValue{{"kind", std::string(kind)},
                                        {"id", id},
                                        {"width", finite_or_null(width)},
                                        {"height", finite_or_null(height)}});
}

SentCommand move_object(std::string_view kind, std::uint32_t id, const core::CellRef& at, double dx, double dy) {
  return built("object.move", JsonValue{{"kind", std::string(kind)},
                                        {"id", id},
                                        {"at", at.to_a1()},
                                        {"dx", finite_or_null(dx)},
                                        {"dy", finite_or_null(dy)}});
}

SentCommand print_pages(bool print, bool all_sheets, bool fit_to_page) {
  // The sheets are always named, as "all" or "active", while `fitToPage` is added only when
  // wanted. Printing and preview get the same options and differ only in the id.
  JsonValue options{{"sheets", all_sheets ? "all" : "active"}};
  if (fit_to_page) options["fitToPage"] = true;
  return built(print ? "file.print" : "file.printPreview", std::move(options));
}

// The command is taken by value and moved on, so a caller that moves its own in must not use it
// afterwards.
void send(App& app, SentCommand command) { app.dispatch(std::move(command)); }

}  // namespace tabulon::ui::sent
