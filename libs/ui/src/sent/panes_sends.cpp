// The parameter objects of the commands the panes send (PivotTable fields, comments, the Watch
// Window, the Selection pane, a chart's format).
#include "sent/panes_sends.hpp"

#include <cmath>

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Each function packs a pane's typed arguments into a JSON object and returns it with a command id
// through `built`, which alone can reach SentCommand's private constructor. Nothing runs here: the
// caller hands the result to `App::dispatch` or `send`. Builders that take a row start from its
// `make_params()` and then write their own keys, so the row's fixed parameters travel along with
// the target.
SentCommand apply_theme(std::string_view name) { return built("pageLayout.theme", JsonValue{{"name", std::string(name)}}); }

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

SentCommand chart_data_labels(std::uint32_t chart, bool on) {
  return built("chart.set", JsonValue{{"chart", chart}, {"dataLabels", on}});
}

SentCommand chart_gridlines(std::uint32_t chart, bool on) {
  return built("chart.set", JsonValue{{"chart", chart}, {"gridlines", on}});
}

SentCommand chart_size(std::uint32_t chart, float width, float height) {
  // JSON has no notation for NaN or infinity, so each side is checked on its own: a width of NaN
  // with a height of 120 gives {"width": null, "height": 120} beside the chart.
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

SentCommand watch_cell(const std::string& reference, bool add) {
  // The key carries the direction and the value the cell: ("B2", true) gives {"add": "B2"} and
  // ("B2", false) gives {"remove": "B2"}.
  return built("formulas.watchWindow", JsonValue{{add ? "add" : "remove", reference}});
}

SentCommand add_pivot_field(const std::string& pivot, const std::string& field, std::string_view area) {
  return built("pivot.addField", JsonValue{{"pivot", pivot}, {"field", field}, {"area", std::string(area)}});
}

SentCommand remove_pivot_field(const std::string& pivot, const std::string& field) {
  return built("pivot.removeField", JsonValue{{"pivot", pivot}, {"field", field}});
}

SentCommand pivot_fields(const std::string& pivot) { return built("pivot.fields", JsonValue{{"pivot", pivot}}); }

SentCommand chart_title(std::uint32_t chart, const std::string& title) {
  return built("chart.set", JsonValue{{"chart", chart}, {"title", title}});
}

SentCommand chart_title_text(std::uint32_t chart, std::string_view key, const std::string& text) {
  JsonValue params{{"chart", chart}};
  // Empty text is turned into null, whereas chart_title sends it as an empty string, so the two
  // builders are not interchangeable for a cleared title.
  params[std::string(key)] = text.empty() ? JsonValue(nullptr) : JsonValue(text);
  return built("chart.set", std::move(params));
}

SentCommand on_pivot(const RowCommand& row, const std::string& pivot) {
  JsonValue params = row.make_params();
  // Written after the row's own parameters, so a `pivot` among them would be replaced.
  params["pivot"] = pivot;
  return built(row.id, std::move(params));
}

SentCommand on_pivot_field(const RowCommand& row, std::string_view pivot, std::string_view field,
                           std::string_view area) {
  JsonValue params = row.make_params();
  params["pivot"] = pivot;
  params["field"] = field;
  // The same area goes under a key that depends on the row's id: `from` when a field is moved,
  // `area` when it is removed. A row with another id sends no area at all, so a new command that
  // needs one has to be added here.
  if (row.id == "pivot.moveField") params["from"] = area;
  if (row.id == "pivot.removeField") params["area"] = area;
  return built(row.id, std::move(params));
}

SentCommand step_object(bool forward, std::string_view kind, std::uint32_t id) {
  return built(forward ? "arrange.bringForward" : "arrange.sendBackward",
               JsonValue{{"kind", std::string(kind)}, {"id", id}});
}

}  // namespace tabulon::ui::sent
