#include "tabulon/jsonbook/json_value.hpp"

#include "tabulon/jsonbook/json_writer.hpp"

#include <algorithm>
#include <vector>

namespace tabulon::jsonbook {

// Numbers keep the parser's classes through the text: integers print as integers, floats
// with a point or an exponent (1.0, 1e+20). Texts built in code that are not UTF-8 are
// replaced rather than thrown on.
std::string parsed_text(const JsonValue& value) { return json_text(value); }

JsonValue value_from_written(std::string_view json) {
  Reader reader(json, Source::Parsed);
  JsonValue value;
  // The writer's own text: it always reads; a failure would leave null.
  if (!Codec<JsonValue>::read(reader, value)) return nullptr;
  return value;
}

JsonValue json_array_from_values(std::span<const JsonValue> values) {
  JsonValue array = JsonValue::array();
  array.get_ref<JsonValue::array_t&>().assign(values.begin(), values.end());
  return array;
}

JsonValue json_array_from_value_rows(std::span<const std::vector<JsonValue>> rows) {
  JsonValue array = JsonValue::array();
  array.get_ref<JsonValue::array_t&>().reserve(rows.size());
  for (const auto& row : rows) array.push_back(json_array_from_values(row));
  return array;
}

JsonValue json_array_from_strings(std::span<const std::string> texts) {
  JsonValue array = JsonValue::array();
  array.get_ref<JsonValue::array_t&>().assign(texts.begin(), texts.end());
  return array;
}

void clone_json_values_into(std::span<const JsonValue> source, std::size_t n, std::vector<JsonValue>& destination) {
  const std::size_t count = std::min(n, source.size());
  destination.insert(destination.end(), source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
}

namespace {

struct Frame {
  JsonValue* container;  ///< an array or object being filled; its parent does not grow meanwhile
  bool first = true;
};

ReadStatus read_scalar(Reader& reader, JsonValue& slot) {
  const int c = reader.peek_ws();
  switch (c) {
    case -1: return std::unexpected(reader.error("EOF while parsing a value"));
    case '"': {
      auto text = reader.take_string();
      if (!text) return std::unexpected(std::move(text).error());
      slot = std::string(*text);
      return {};
    }
    case 't': slot = true; return reader.take_literal("true");
    case 'f': slot = false; return reader.take_literal("false");
    case 'n': slot = nullptr; return reader.take_literal("null");
    default: break;
  }
  if (c != '-' && (c < '0' || c > '9')) return std::unexpected(reader.error_at_peek("expected value"));
  auto number = reader.take_number();
  if (!number) return std::unexpected(std::move(number).error());
  switch (number->kind) {
    case Number::Kind::Unsigned: slot = number->u; break;
    case Number::Kind::Negative: slot = number->i; break;
    case Number::Kind::Float: slot = number->f; break;
  }
  return {};
}

}  // namespace

ReadStatus Codec<JsonValue>::read(Reader& reader, JsonValue& out) {
  std::vector<Frame> open;
  JsonValue* slot = &out;
  while (true) {
    const int c = reader.peek_ws();
    if (c == '[' || c == '{') {
      if (auto ok = reader.enter(); !ok) return ok;
      reader.take();
      *slot = c == '[' ? JsonValue::array() : JsonValue::object();
      open.push_back({slot});
    } else if (auto ok = read_scalar(reader, *slot); !ok) {
      return ok;
    }
    // The next place a value goes, closing the containers that are complete.
    slot = nullptr;
    while (slot == nullptr) {
      if (open.empty()) return {};
      Frame& frame = open.back();
      if (frame.container->is_array()) {
        auto more = reader.has_next_element(frame.first);
        if (!more) return std::unexpected(std::move(more).error());
        if (*more) {
          frame.container->push_back(nullptr);
          slot = &frame.container->back();
          continue;
        }
      } else {
        auto more = reader.has_next_key(frame.first);
        if (!more) return std::unexpected(std::move(more).error());
        if (*more) {
          auto key = reader.take_string();
          if (!key) return std::unexpected(std::move(key).error());
          std::string name(*key);
          if (auto ok = reader.take_colon(); !ok) return ok;
          slot = &(*frame.container)[std::move(name)];
          continue;
        }
      }
      reader.take();
      reader.leave();
      open.pop_back();
    }
  }
}

}  // namespace tabulon::jsonbook
