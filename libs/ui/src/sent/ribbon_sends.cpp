// The parameter objects of the commands the ribbon sends (a row's command switched or completed,
// fonts and formats, charts, tables, undo steps).
#include "sent/ribbon_sends.hpp"

#include <cmath>

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Ribbon controls get their commands here: each builder names a command, lays out its parameters
// as JSON and returns both unrun. Where a table row is involved, its id is used, and pen_switched
// and with_last_choice also keep the fixed parameters from `make_params()`. Parameters that may be
// missing are left out of the object, while sizes that are not finite stay in it as null.
SentCommand activate_window(std::size_t index) {
  return built("window.activate", JsonValue{{"index", index}});
}

SentCommand undo_steps(std::size_t steps) { return built("edit.undo", JsonValue{{"steps", steps}}); }

SentCommand font_size(double size) {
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

// `fixed` is already the complete object and comes by const reference, so the row's copy stays as
// it was and can be used again.
SentCommand keytip_entry(std::string_view id, const JsonValue& fixed) { return built(id, fixed); }

SentCommand ribbon_tab(const std::string& tab) { return built("ui.ribbonTab", JsonValue{{"tab", tab}}); }

// The row's fixed parameters are not sent, only `on`; a row that needs them has to go through
// pen_switched.
SentCommand switched(const RowCommand& row, bool on) { return built(row.id, JsonValue{{"on", on}}); }

SentCommand pen_switched(const RowCommand& row, bool on) {
  JsonValue params = row.make_params();
  params["on"] = on;
  return built(row.id, std::move(params));
}

SentCommand with_last_choice(const RowCommand& row, std::string_view key, const std::string& choice) {
  JsonValue params = row.make_params();
  // An empty key means the row has nowhere to put a choice, so its fixed parameters go out
  // unchanged.
  if (!key.empty()) params[std::string(key)] = choice;
  return built(row.id, std::move(params));
}

SentCommand format_painter(bool sticky) {
  return built("edit.formatPainter", sticky ? JsonValue{{"sticky", true}} : JsonValue::object());
}

SentCommand font_name(const std::string& name) { return built("home.fontName", JsonValue{{"name", name}}); }

SentCommand number_format(const std::string& format) {
  return built("home.numberFormat", JsonValue{{"format", format}});
}

SentCommand zoom_to_selection(double width, double height) {
  // Each side is checked separately, so one bad measurement does not discard the other.
  const auto number = [](double v) { return std::isfinite(v) ? JsonValue(v) : JsonValue(nullptr); };
  return built("view.zoomToSelection", JsonValue{{"viewWidth", number(width)}, {"viewHeight", number(height)}});
}

SentCommand table_option(std::string_view id, const std::string& table, bool on) {
  return built(id, JsonValue{{"table", table}, {"on", on}});
}

SentCommand chart_kind(std::uint32_t chart, std::string_view type, std::string_view subtype) {
  JsonValue params{{"chart", chart}, {"type", std::string(type)}};
  // An empty subtype is left out here, while chart_type always sends the key, even with empty
  // text.
  if (!subtype.empty()) params["subtype"] = std::string(subtype);
  return built("chart.set", std::move(params));
}

}  // namespace tabulon::ui::sent
