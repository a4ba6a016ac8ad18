#include <cmath>

#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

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
