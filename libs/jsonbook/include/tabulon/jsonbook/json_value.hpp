// The parsed JSON value of the whole program (command parameters, results, dialog state),
// and reading a described record or value from one with the same messages as from text,
// without a position.
//
//   JsonValue params = JsonValue::parse(R"({"fill": null})");
//   read_parsed<model::Style>(params).error().message;
//   // "invalid type: map, expected struct Style" ... or the first problem by key order
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// Reads JSON text that a `JsonWriter` wrote into a value; kinds of numbers are kept.
[[nodiscard]] JsonValue value_from_written(std::string_view json);

/// A record or value as a command result carries it: the members of its written form (the
/// same ones left out), in the object's key order, a 32-bit float as the exact 64-bit value
/// it widens to, a number that is not finite as null. Model data always converts.
///
///   to_json_value(core::CellRef{0, 2});      // {"col":2,"row":0}
///   to_json_value(print_settings)["margins"]; // [0.699999988079071, ...]
template <class T>
  requires Writable<T>
[[nodiscard]] JsonValue to_json_value(const T& value) {
  JsonWriter writer = JsonWriter::for_result();
  Codec<T>::write(writer, value);
  return value_from_written(writer.output());
}

/// Converts `value` and sets it as the member `key` of `object`, replacing one already there.
template <class T>
void value_map_field(JsonValue& object, std::string_view key, const T& value) {
  object[std::string(key)] = to_json_value(value);
}

/// An array of copies of the values, in order; `[]` for none.
[[nodiscard]] JsonValue json_array_from_values(std::span<const JsonValue> values);
/// An array holding one array per row.
[[nodiscard]] JsonValue json_array_from_value_rows(std::span<const std::vector<JsonValue>> rows);
/// An array of JSON texts.
[[nodiscard]] JsonValue json_array_from_strings(std::span<const std::string> texts);
/// Appends copies of the first `n` values of `source` (all of them when it is shorter).
void clone_json_values_into(std::span<const JsonValue> source, std::size_t n, std::vector<JsonValue>& destination);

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
