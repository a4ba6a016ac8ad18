// The parsed JSON value of the whole program (command parameters, results, dialog state),
// and reading a described record or value from one with the same messages as from text,
// without a position.
//
//   JsonValue params = JsonValue::parse(R"({"fill": null})");
//   read_parsed<model::Style>(params).error().message;
//   // "invalid type: map, expected struct Style" ... or the first problem by key order
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tabulon/jsonbook/record.hpp"

namespace tabulon::jsonbook {

/// A parsed JSON value; objects keep their members in ascending byte order of the key.
using JsonValue = nlohmann::json;

/// A free JSON value of any kind: every array and object takes a unit of the nesting budget
/// while it is read; a key given twice keeps its later value. Built without recursion.
template <>
struct Codec<JsonValue> {
  static ReadStatus read(Reader& reader, JsonValue& out);
  /// Objects in key order, numbers of their own kind, as `json_text` prints them.
  static void write(JsonWriter& writer, const JsonValue& value) { write_json_value(writer, value); }
};

/// The value's JSON text, as the reader over parsed values takes it.
[[nodiscard]] std::string parsed_text(const JsonValue& value);

/// Reads a T from a parsed value: members in key order, no nesting budget, no positions.
template <class T>
[[nodiscard]] ReadResult<T> read_parsed(const JsonValue& value) {
  const std::string text = parsed_text(value);
  Reader reader(text, Source::Parsed);
  T out{};
  if (auto ok = Codec<T>::read(reader, out); !ok) return std::unexpected(std::move(ok).error());
  return out;
}

}  // namespace tabulon::jsonbook
