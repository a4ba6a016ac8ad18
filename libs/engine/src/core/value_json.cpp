#include <algorithm>
#include <cmath>

#include "tabulon/engine/json.hpp"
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

// What the parser found wrong, by the words of its message, in ours; the first row whose
// words occur wins, the last is for anything else.
struct ParseFaultRow {
  std::string_view library_words;
  std::string_view message;
};
constexpr ParseFaultRow kParseFaults[] = {
    {"unexpected end of input", "the text ends before the JSON value does"},
    {"expected end of input", "more text follows the JSON value"},
    {"control character", "a control character in a string (write it as \\u00XX)"},
    {"surrogate", "a \\u escape that is half of a character"},
    {"'\\u'", "a \\u escape without four hexadecimal digits"},
    {"after backslash", "an unknown escape after \\ in a string"},
    {"ill-formed UTF-8", "text that is not UTF-8"},
    {"invalid number", "a number that is not written as JSON writes numbers"},
    {"invalid literal", "a word that is no JSON value (texts need double quotes; true, false and null are lower case)"},
    {"", "a character where JSON has none"},
};

// The place of a parse fault: the byte the parser stopped at, as line and column.
std::string parse_fault_text(std::string_view text, const JsonValue::parse_error& fault) {
  const std::string_view words = fault.what();
  std::string_view message = kParseFaults[std::size(kParseFaults) - 1].message;
  for (const ParseFaultRow& row : kParseFaults) {
    if (words.find(row.library_words) != std::string_view::npos) {
      message = row.message;
      break;
    }
  }
  const std::size_t end = std::min<std::size_t>(fault.byte, text.size());
  const std::string_view before = text.substr(0, end);
  const std::size_t lf = before.rfind('\n');
  jsonbook::ReadError error{std::string(message)};
  error.line = 1 + static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
  error.column = static_cast<std::uint32_t>(lf == std::string_view::npos ? end : end - (lf + 1));
  return error.text();
}

}  // namespace

std::string json_fault_text(const JsonValue::exception& fault) {
  // The library numbers its faults by kind: 1xx parsing, 2xx iterators, 3xx types, 4xx ranges.
  switch (fault.id / 100) {
    case 1: return "invalid JSON";
    case 3: return "a JSON value of the wrong type";
    case 4: return "a JSON item that is not there";
    default: return "a JSON value that could not be used";
  }
}

std::expected<JsonValue, std::string> parse_json_bounded(std::string_view text,
                                                        std::size_t max_depth) {
  // The parser takes a NUL byte for the end of the text and would quietly read only what
  // comes before it; JSON text never holds one, so the text is refused at that byte.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const std::string_view before = text.substr(0, nul + 1);
    const std::size_t lf = before.rfind('\n');
    jsonbook::ReadError error{"a NUL character, which JSON text never holds,"};
    error.line = 1 + static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
    error.column = static_cast<std::uint32_t>(lf == std::string_view::npos ? nul + 1 : nul - lf);
    return std::unexpected(error.text());
  }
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
  } catch (const JsonValue::parse_error& fault) {
    return std::unexpected(parse_fault_text(text, fault));
  } catch (const JsonValue::exception& fault) {
    return std::unexpected(json_fault_text(fault));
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
