// The parameter objects of the commands the widgets send (colours, cell and table styles, icons,
// the title bar's theme switch).
#include "sent/widgets_sends.hpp"

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Pairs a command id with the JSON object of its parameters and hands both to built(), which
// returns the finished SentCommand; nothing is run here. Colours and names go through as given, so
// a word such as "none" reaches the command unchanged.
SentCommand toggle_dark_mode() { return built("view.darkMode", JsonValue::object()); }

SentCommand insert_icon(std::string_view name) { return built("insert.icons", JsonValue{{"name", std::string(name)}}); }

SentCommand fill_color(const std::string& color) { return built("home.fillColor", JsonValue{{"color", color}}); }

SentCommand font_color(const std::string& color) { return built("home.fontColor", JsonValue{{"color", color}}); }

SentCommand tab_color(std::size_t sheet, const std::string& color) {
  return built("sheet.tabColor", JsonValue{{"sheet", sheet}, {"color", color}});
}

SentCommand series_color(std::uint32_t chart, std::size_t series, const std::optional<std::string>& color) {
  // "color" is written in both cases: with no colour it holds a JSON null, so the automatic colour
  // is asked for by null and not by a missing key.
  return built("chart.formatSelection",
          JsonValue{{"chart", chart}, {"series", series}, {"color", color ? JsonValue(*color) : JsonValue(nullptr)}});
}

SentCommand cell_style(const std::string& name) { return built("home.cellStyle", JsonValue{{"name", name}}); }

SentCommand table_style(std::string_view id, const std::string& style) { return built(id, JsonValue{{"style", style}}); }

}  // namespace tabulon::ui::sent
