// The cell value form: {"t": tag, "v": content} (keys in either order) or [tag, content],
// with the tags Empty, Number, Text, Bool, Error and Array.
//
//   auto v = read_json<core::Value>(R"({"t": "Number", "v": 42})");     // 42
//   auto e = read_json<core::Value>(R"({"v": "Div0", "t": "Error"})");  // #DIV/0!, content buffered
//   read_json<core::Value>(R"({"t": "Number", "v": null})");            // #NUM!: a number not written
#pragma once

#include "tabulon/core/value.hpp"
#include "tabulon/jsonbook/record.hpp"

namespace tabulon::jsonbook {

/// A cell value. Content given before its tag is kept as text and read once the tag is
/// known. A `Number` written as `null` (a non-finite number) reads as #NUM!; an `Array`
/// must hold rows x cols values, both at least 1.
template <>
struct Codec<core::Value> {
  static ReadStatus read(Reader& reader, core::Value& out);
  /// {"t": tag} for Empty, else {"t": tag, "v": content}; a number that is not finite is
  /// written `null` and so reads back as #NUM!.
  static void write(JsonWriter& writer, const core::Value& value);
};

}  // namespace tabulon::jsonbook
