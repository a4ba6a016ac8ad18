// The parameter objects of the commands the grid sends (the selection, sheets and their tabs,
// fills, filters, outlines, the lines' sizes, objects and slicers on the sheet).
#include "sent/grid_sends.hpp"

#include <cmath>

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Builds the commands that grid actions send: each builder turns cells, ranges and lines into A1
// text, puts them in a JSON object and passes it to built with the command id. Several builders
// share an id and differ only in their keys, so the key set tells the requests apart. Commands
// that start from a RowCommand take its parameters first and then add the target object. No state
// is kept between calls.
SentCommand activate_sheet(std::size_t index) { return built("sheet.activate", JsonValue{{"sheet", index}}); }

SentCommand zoom(std::uint16_t percent) { return built("view.zoom", JsonValue{{"percent", percent}}); }

// The test is on presence, not value, so position 0 is still sent as before: 0.
SentCommand insert_sheet(std::optional<std::size_t> before) {
  return built("home.insertSheet", before ? JsonValue{{"before", *before}} : JsonValue::object());
}

SentCommand delete_sheet(std::size_t sheet) { return built("home.deleteSheet", JsonValue{{"sheet", sheet}}); }

SentCommand rename_sheet(std::size_t sheet, const std::string& name) {
  return built("sheet.rename", JsonValue{{"sheet", sheet}, {"name", name}});
}

SentCommand move_sheet(std::size_t sheet, std::size_t to, bool copy) {
  JsonValue params{{"sheet", sheet}, {"to", to}};
  // A plain move omits the key rather than sending false.
  if (copy) params["copy"] = true;
  return built("sheet.move", std::move(params));
}

SentCommand hide_sheet(std::size_t sheet) { return built("sheet.hide", JsonValue{{"sheet", sheet}}); }

SentCommand unhide_sheet() { return built("sheet.unhide", JsonValue::object()); }

SentCommand step_sheet(bool forward) { return built(forward ? "sheet.next" : "sheet.previous", JsonValue::object()); }

SentCommand toggle_slicer(std::uint32_t slicer, const std::string& item, bool multi) {
  return built("slicer.toggle", JsonValue{{"slicer", slicer}, {"value", item}, {"multi", multi}});
}

SentCommand clear_slicer(std::uint32_t slicer) { return built("slicer.clear", JsonValue{{"slicer", slicer}}); }

// Converts to A1 and calls the string overload, so both forms send the same parameters.
SentCommand select_cell(const core::CellRef& cell) { return select_cell(cell.to_a1()); }

SentCommand select_cell(const std::string& a1) { return built("selection.set", JsonValue{{"cell", a1}}); }

SentCommand select_ranges(const std::string& ranges, const std::optional<core::CellRef>& active) {
  JsonValue params{{"range", ranges}};
  // Without an active cell the key is left out, and the command names only the ranges.
  if (active) params["active"] = active->to_a1();
  return built("selection.set", std::move(params));
}

// Uses the id of move_active_cell in the editors' builders, but always adds the extend and jump
// flags.
SentCommand step_selection(std::int64_t rows, std::int64_t cols, bool extend, bool jump) {
  return built("selection.move", JsonValue{{"dr", rows}, {"dc", cols}, {"extend", extend}, {"jump", jump}});
}

SentCommand go_to(const std::string& reference) { return built("edit.goTo", JsonValue{{"reference", reference}}); }

SentCommand delete_object(std::string_view kind, std::uint32_t id) {
  return built("object.delete", JsonValue{{"kind", std::string(kind)}, {"id", id}});
}

SentCommand auto_fill(const core::RangeRef& source, const core::RangeRef& target, std::optional<std::string_view> mode) {
  JsonValue params{{"source", source.to_a1()}, {"target", target.to_a1()}};
  // No mode means no key, so the command states no preference; the view is copied to a string
  // because the JSON outlives this call.
  if (mode) params["mode"] = std::string(*mode);
  return built("edit.autoFill", std::move(params));
}

SentCommand toggle_checkbox(const core::CellRef& cell) {
  return built("cell.toggleCheckbox", JsonValue{{"cell", cell.to_a1()}});
}

SentCommand freeze_panes_at(const core::CellRef& cell) { return built("view.freezePanes", JsonValue{{"cell", cell.to_a1()}}); }

SentCommand cut_range(const core::RangeRef& range) { return built("edit.cut", JsonValue{{"range", range.to_a1()}}); }

SentCommand paste_at(const core::CellRef& cell) { return built("edit.paste", JsonValue{{"at", cell.to_a1()}}); }

SentCommand ink_stroke(std::span<const std::pair<double, double>> points) {
  JsonValue path = JsonValue::array();
  // Each point becomes a two-number array, in stroke order: (1, 2) and (3, 4) give [[1, 2], [3,
  // 4]]. An empty span gives an empty array.
  for (const auto& [x, y] : points) path.push_back(JsonValue::array({x, y}));
  return built("draw.stroke", JsonValue{{"points", std::move(path)}});
}

SentCommand move_columns(std::uint32_t first, std::uint32_t last, std::uint32_t before) {
  // The moved block is sent as an A1 column range, but before stays the plain number that was
  // passed in.
  return built("sheet.moveColumns", JsonValue{{"cols", core::RangeRef::whole_columns(first, last).to_a1()}, {"before", before}});
}

SentCommand line_size(bool columns, const std::string& lines, double size) {
  // The direction changes the id and both keys together: columns send cols and width, rows send
  // rows and height.
  if (columns) return built("home.columnWidth", JsonValue{{"cols", lines}, {"width", size}});
  return built("home.rowHeight", JsonValue{{"rows", lines}, {"height", size}});
}

SentCommand autofit_line(bool columns, std::optional<std::uint32_t> line) {
  const std::string_view id = columns ? "home.autofitColumnWidth" : "home.autofitRowHeight";
  // No line given means an empty object under the same id, leaving the lines to the command.
  // Otherwise the single line is written as a range whose first and last are equal.
  if (!line) return built(id, JsonValue::object());
  if (columns) return built(id, JsonValue{{"cols", core::RangeRef::whole_columns(*line, *line).to_a1()}});
  return built(id, JsonValue{{"rows", core::RangeRef::whole_rows(*line, *line).to_a1()}});
}

SentCommand show_outline_level(bool rows, int level) {
  // The direction is the key and the level its value, so rows at level 2 sends {"rows": 2}.
  return built("data.showLevels", JsonValue{{rows ? "rows" : "cols", level}});
}

SentCommand outline_detail(bool show, bool rows, std::uint32_t first, std::uint32_t last, int level) {
  // The same two numbers mean rows or columns depending on the flag, so this choice must agree
  // with the key chosen below.
  const core::RangeRef lines = rows ? core::RangeRef::whole_rows(first, last) : core::RangeRef::whole_columns(first, last);
  return built(show ? "data.showDetail" : "data.hideDetail", JsonValue{{rows ? "rows" : "cols", lines.to_a1()}, {"level", level}});
}

SentCommand toggle_filter(const core::RangeRef& range) { return built("data.filter", JsonValue{{"range", range.to_a1()}}); }

SentCommand filter_values(const std::string& column, std::span<const std::string> values, std::optional<bool> blanks) {
  // Built as an array even for no values, so an empty choice is sent as an empty list and not as a
  // missing key.
  JsonValue shown = JsonValue::array();
  for (const std::string& value : values) shown.push_back(value);
  JsonValue params{{"column", column}, {"values", std::move(shown)}};
  // Three cases reach the command: true, false, or no key when the caller has nothing to say about
  // blanks.
  if (blanks) params["blanks"] = *blanks;
  return built("data.filterBy", std::move(params));
}

SentCommand clear_filter(const std::string& column) {
  return built("data.filterBy", JsonValue{{"column", column}, {"clear", true}});
}

SentCommand sort_by(const std::string& column, bool ascending, const std::optional<core::RangeRef>& range) {
  // The direction lives in the id, not in the parameters; the range is added only when the caller
  // has one.
  JsonValue params{{"column", column}};
  if (range) params["range"] = range->to_a1();
  return built(ascending ? "data.sortAscending" : "data.sortDescending", std::move(params));
}

SentCommand format_paint(const core::RangeRef& target) {
  return built("edit.formatPainter", JsonValue{{"apply", target.to_a1()}});
}

SentCommand pick_entry(const core::CellRef& cell, const std::string& input) {
  return built("cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", input}});
}

SentCommand on_chart(std::string_view id, std::uint32_t chart) { return built(id, JsonValue{{"chart", chart}}); }

SentCommand on_chart(const RowCommand& row, std::uint32_t chart) {
  // The row's own parameters come first, so a chart key already among them is replaced by this
  // chart's id.
  JsonValue params = row.make_params();
  params["chart"] = chart;
  return built(row.id, std::move(params));
}

SentCommand on_object(const RowCommand& row, std::string_view kind, std::uint32_t id) {
  JsonValue params = row.make_params();
  // Kind and id are both written after the row's parameters and override keys of those names;
  // other keys stay as the row made them.
  params["kind"] = std::string(kind);
  params["id"] = id;
  return built(row.id, std::move(params));
}

SentCommand on_slicer(const RowCommand& row, std::uint32_t slicer) {
  JsonValue params = row.make_params();
  params["slicer"] = slicer;
  return built(row.id, std::move(params));
}

namespace {

// JSON has no form for NaN or infinity, so such a value becomes null: 12.5 stays 12.5, NaN turns
// into null. The key is still sent.
JsonValue finite_or_null(double v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(); }

}  // namespace

// Shares the object.move id with move_object; sending width and height without at is what marks a
// resize.
SentCommand resize_object(std::string_view kind, std::uint32_t id, double width, double height) {
  return built("object.move", JsonValue{{"kind", std::string(kind)},
                                        {"id", id},
                                        {"width", finite_or_null(width)},
                                        {"height", finite_or_null(height)}});
}

// The position is a cell plus an offset from dx and dy, and no size keys are sent. A non-finite
// offset goes out as null.
SentCommand move_object(std::string_view kind, std::uint32_t id, const core::CellRef& at, double dx, double dy) {
  return built("object.move", JsonValue{{"kind", std::string(kind)},
                                        {"id", id},
                                        {"at", at.to_a1()},
                                        {"dx", finite_or_null(dx)},
                                        {"dy", finite_or_null(dy)}});
}

}  // namespace tabulon::ui::sent
