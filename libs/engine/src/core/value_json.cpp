#include <algorithm>
#include <cmath>

#include "tabulon/engine/json.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/jsonbook/read_error.hpp"

namespace tabulon::engine {
namespace {

// Takes every event without storing anything, and keeps where the parser stopped: the offset
// just past the last byte it read, which for a number is its last digit.
struct FaultLocator final : JsonValue::json_sax_t {
  std::size_t position = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    position = at;
    return false;
  }
};

// A number past the double range, described as the record readers describe it, at its last
// digit. The parser names the number but not where it is, so a second pass that builds
// nothing finds the place.
std::string out_of_range_text(std::string_view text) {
  FaultLocator locator;
  (void)JsonValue::sax_parse(text, &locator);
  const std::size_t end = std::min(locator.position, text.size());
  const std::string_view before = text.substr(0, end);
  const std::size_t lf = before.rfind('\n');
  jsonbook::ReadError error{"number out of range"};
  error.line = 1 + static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
  error.column = static_cast<std::uint32_t>(lf == std::string_view::npos ? end : end - (lf + 1));
  return error.text();
}

// The parser's own message quotes the last bytes it read, which may end inside a character
// or be no UTF-8 at all; the message goes into replies and logs, so it is made well formed.
std::string well_formed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) core::append_utf8(out, core::decode_utf8(text, pos));
  return out;
}

}  // namespace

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
  } catch (const JsonValue::out_of_range&) {
    // The one range fault of reading: a number whose nearest double is infinite.
    return std::unexpected(out_of_range_text(text));
  } catch (const JsonValue::exception& error) {
    return std::unexpected(well_formed(error.what()));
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
