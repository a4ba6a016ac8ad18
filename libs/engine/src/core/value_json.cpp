#include <cmath>

#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

std::expected<JsonValue, std::string> parse_json_bounded(std::string_view text,
                                                        std::size_t max_depth) {
  // The parser keeps its own stack of open values; the callback sees each one as it opens
  // and drops those too deep, so their contents are read but never stored.
  bool too_deep = false;
  const JsonValue::parser_callback_t limit = [&](int depth, JsonValue::parse_event_t event,
                                                 JsonValue&) {
    if (event != JsonValue::parse_event_t::object_start &&
        event != JsonValue::parse_event_t::array_start) {
      return true;
    }
    if (static_cast<std::size_t>(depth) < max_depth) return true;
    too_deep = true;
    return false;
  };
  JsonValue value;
  try {
    value = JsonValue::parse(text, limit);
  } catch (const JsonValue::parse_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  if (too_deep) {
    return std::unexpected("nested deeper than " + std::to_string(max_depth) + " levels");
  }
  return value;
}

JsonValue value_to_json(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return nullptr;
    case core::ValueKind::Number: {
      const double x = value.as_number();
      return std::isfinite(x) ? JsonValue(x) : JsonValue(nullptr);
    }
    case core::ValueKind::Text: return std::string(value.as_text());
    case core::ValueKind::Bool: return value.as_bool();
    case core::ValueKind::Error: return JsonValue{{"error", std::string(value.as_error().text())}};
    case core::ValueKind::Array: {
      const core::Array& array = value.as_array();
      JsonValue rows = JsonValue::array();
      for (std::size_t r = 0; r < array.rows(); ++r) {
        JsonValue row = JsonValue::array();
        for (std::size_t c = 0; c < array.cols(); ++c) row.push_back(value_to_json(array.at(r, c)));
        rows.push_back(std::move(row));
      }
      return rows;
    }
  }
  return nullptr;
}

}  // namespace tabulon::engine
