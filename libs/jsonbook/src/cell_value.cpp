// The cell value form, read straight from the text when the tag comes first, and through
// the content's text, read again under the rules of a parsed value, when it comes after.
#include "tabulon/jsonbook/cell_value.hpp"

#include <array>
#include <span>

#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::jsonbook {
namespace {

using core::Value;
using core::ValueKind;

// The order is a contract: a name's index is the tag that read_content switches on, the number a
// list form may give, and the ValueKind that Codec<Value>::write casts to an index. Reordering or
// inserting a name means changing all three together.
constexpr std::string_view kTagNames[] = {"Empty", "Number", "Text", "Bool", "Error", "Array"};
const EnumSpec kTagSpec{kTagNames, {}};
// By code, the names the error type itself gives.
const std::array<std::string_view, core::CellError::kCount> kErrorNames = [] {
  std::array<std::string_view, core::CellError::kCount> names{};
  // Each name lands at the index equal to its code, so an index found by lookup casts straight
  // back to a Code, and a code picks its own name when written.
  for (int code = 0; code < core::CellError::kCount; ++code)
    names[code] = core::CellError(static_cast<core::CellError::Code>(code)).name();
  return names;
}();
const EnumSpec kErrorSpec{kErrorNames, {}};
constexpr std::string_view kExpectValue = "adjacently tagged enum Value";

// Holds the parts of an array until all of them are read, since the keys may come in any order and
// the shape can only be checked against the values once both are known.
struct ArrayRecord {
  Usize rows;
  Usize cols;
  std::vector<Value> data;
};
constexpr RecordTable kArrayRecord("Array", {
    field<&ArrayRecord::rows>("rows"),
    field<&ArrayRecord::cols>("cols"),
    field<&ArrayRecord::data>("data")});
constexpr const RecordSpec& kArraySpec = kArrayRecord.spec();

// An error name. Kept content may also give it as {"Name": {}}, the empty map standing for
// the unit payload.
ReadResult<std::size_t> read_error_name(Reader& reader) {
  // The map form is tried first and is accepted only with exactly one key and an empty map as its
  // value. An unknown name inside that shape is reported at once, without trying the plain form.
  if (reader.is_parsed() && reader.peek_ws() == '{') {
    const std::size_t start = reader.offset();
    reader.take();
    bool first = true;
    auto more = reader.has_next_key(first);
    if (more && *more) {
      auto key = reader.take_string();
      if (key && reader.take_colon() && reader.peek_ws() == '{') {
        std::string name(*key);
        reader.take();
        if (reader.peek_ws() == '}') {
          reader.take();
          auto last = reader.has_next_key(first);
          if (last && !*last) {
            reader.take();
            auto index = lookup_variant(kErrorSpec, name);
            if (!index) return std::unexpected(reader.error(std::move(index).error().message));
            return *index;
          }
        }
      }
    }
    // Any other shape, such as two keys or a payload that isn't empty, goes back to the opening
    // brace, so that read_unit_variant sees the whole value and gives the result itself.
    reader.rewind(start);
  }
  return read_unit_variant(reader, kErrorSpec);
}

// The elements of the array at hand, counted without reading them into anything.
ReadResult<std::size_t> count_elements(Reader& reader) {
  // The reader must stand on the opening bracket, and on success it is put back there, so the
  // caller can read the same array again. After an error it stays where the reading stopped.
  const std::size_t start = reader.offset();
  reader.take();
  std::size_t count = 0;
  bool first = true;
  while (true) {
    auto more = reader.has_next_element(first);
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    if (auto ok = reader.skip_value(); !ok) return std::unexpected(std::move(ok).error());
    ++count;
  }
  reader.rewind(start);
  return count;
}

// `tag` is an index into kTagNames that the caller has already looked up or range-checked, which
// is why the default case can only mean Array. Each case assigns `out` only after its content was
// read whole.
ReadStatus read_content(Reader& reader, std::size_t tag, Value& out) {
  switch (tag) {
    case 0: {
      // Two different outcomes are told apart here: a failed read passes its own error on, while a
      // value that is simply not null becomes a type error.
      auto is_null = reader.take_null_if_present();
      if (!is_null) return std::unexpected(std::move(is_null).error());
      if (!*is_null) return std::unexpected(reader.invalid_type("unit variant Value::Empty"));
      out = Value();
      return {};
    }
    case 1: {
      // A number that was not finite is written as null: it comes back as the error a
      // non-finite result gives.
      auto is_null = reader.take_null_if_present();
      if (!is_null) return std::unexpected(std::move(is_null).error());
      if (*is_null) {
        out = Value::error(core::CellError::Num);
        return {};
      }
      auto number = reader.read_f64();
      if (!number) return std::unexpected(std::move(number).error());
      out = Value::number(*number);
      return {};
    }
    case 2: {
      auto text = reader.read_str();
      if (!text) return std::unexpected(std::move(text).error());
      out = Value::text_from_str(*text);
      return {};
    }
    case 3: {
      auto flag = reader.read_bool();
      if (!flag) return std::unexpected(std::move(flag).error());
      out = Value::boolean(*flag);
      return {};
    }
    case 4: {
      auto code = read_error_name(reader);
      if (!code) return std::unexpected(std::move(code).error());
      out = Value::error(core::CellError(static_cast<core::CellError::Code>(*code)));
      return {};
    }
    default: {
      // Kept content names a list form with surplus elements before reading any of them.
      if (reader.is_parsed() && reader.peek_ws() == '[') {
        auto count = count_elements(reader);
        if (!count) return std::unexpected(std::move(count).error());
        // Only a surplus is caught here: a list of four elements gives "invalid length 4, expected
        // 3 elements in sequence". Lists of three or fewer go on to read_record.
        if (*count > 3) {
          return std::unexpected(
              reader.error("invalid length " + std::to_string(*count) + ", expected 3 elements in sequence"));
        }
      }
      ArrayRecord record;
      if (auto ok = read_record(reader, kArraySpec, &record); !ok) return ok;
      // The count is taken before the values are moved away, because the message below still needs
      // it. Were 2 rows and 3 columns refused with 5 values, it would read "2 rows of 3 columns
      // with 5 values".
      const std::size_t given = record.data.size();
      auto array = core::Array::create(record.rows.value, record.cols.value, std::move(record.data));
      if (!array) {
        return std::unexpected(reader.error("invalid array: " + std::to_string(record.rows.value) + " rows of " +
                                            std::to_string(record.cols.value) + " columns with " +
                                            std::to_string(given) + " values"));
      }
      out = Value::from_array(std::move(*array));
      return {};
    }
  }
}

// The deepest nesting of brackets and braces in a well-formed JSON text.
int nesting_depth(std::string_view text) {
  // Brackets inside strings don't count, and a backslash skips the character after it so that an
  // escaped quote doesn't end the string. For example {"data":[{"v":"[["}]} has depth 3, and a
  // bare number has depth 0.
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Content kept as its text until the tag came: read it under the parsed-value rules,
// the error placed where the outer reader stands.
ReadStatus read_buffered_content(Reader& reader, std::string_view content, std::size_t tag, Value& out) {
  // The second reader knows only the content's own text, so positions in its errors would count
  // from the start of that piece; `place` moves them to the outer reader's position.
  Reader buffered(content, Source::Parsed);
  auto ok = read_content(buffered, tag, out);
  if (!ok) {
    ReadError e = std::move(ok).error();
    reader.place(e);
    return std::unexpected(std::move(e));
  }
  return {};
}

// Codec<Value>::read has already entered the nesting level and taken the opening brace; this
// function takes the closing one and leaves the level on success. An error in a later member can
// come after `out` was assigned, so `out` counts only when the read succeeds.
ReadStatus read_object_form(Reader& reader, Value& out) {
  std::optional<std::size_t> tag;
  bool has_content = false;
  std::string_view buffered;  // content read before its tag
  bool first = true;
  while (true) {
    auto more = reader.has_next_key(first);
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto key = reader.take_string();
    if (!key) return std::unexpected(std::move(key).error());
    const bool is_tag = *key == "t";
    const bool is_content = *key == "v";
    // Unknown keys are passed over together with their values, and may repeat.
    if (!is_tag && !is_content) {
      if (auto ok = reader.take_colon(); !ok) return ok;
      if (auto ok = reader.skip_value(); !ok) return ok;
      continue;
    }
    // Content counts as seen whether it was read in place or only kept as text, so
    // {"v":1,"v":2,"t":"Number"} is refused at the second "v" although no value has been made yet.
    if ((is_tag && tag) || (is_content && (has_content || !buffered.empty()))) {
      reader.skip_ws();
      return std::unexpected(reader.error(is_tag ? "duplicate field `t`" : "duplicate field `v`"));
    }
    if (auto ok = reader.take_colon(); !ok) return ok;
    if (is_tag) {
      auto index = read_unit_variant(reader, kTagSpec);
      if (!index) return std::unexpected(std::move(index).error());
      tag = *index;
      // With {"v":5,"t":"Number"} the text "5" was kept first; the tag now says how to read it,
      // and `has_content` is set as if it had been read in place.
      if (!buffered.empty()) {
        if (auto ok = read_buffered_content(reader, buffered, *tag, out); !ok) return ok;
        has_content = true;
      }
    } else if (tag) {
      if (auto ok = read_content(reader, *tag, out); !ok) return ok;
      has_content = true;
    } else {
      const int c = reader.peek_ws();
      if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
      // The offset is taken after `peek_ws`, so the kept text starts at the value itself. It is a
      // view into the reader's input, not a copy.
      const std::size_t start = reader.offset();
      if (auto ok = reader.skip_value(); !ok) return ok;
      buffered = std::string_view(reader.input()).substr(start, reader.offset() - start);
      // Buffered content counts against the nesting budget as if it were read in place.
      if (nesting_depth(buffered) >= reader.budget()) {
        return std::unexpected(reader.error("recursion limit exceeded"));
      }
    }
  }
  reader.take();
  reader.leave();
  if (!tag) return std::unexpected(reader.error("missing field `t`"));
  // Only Empty may go without content: {"t":"Empty"} is a whole value, while {"t":"Number"} gives
  // "missing field `v`".
  if (!has_content) {
    if (*tag != 0) return std::unexpected(reader.error("missing field `v`"));
    out = Value();
  }
  return {};
}

// The tag of the list form: a name, or (in a parsed value) its index.
ReadResult<std::size_t> read_list_tag(Reader& reader) {
  const int c = reader.peek_ws();
  if (c == '"') return read_unit_variant(reader, kTagSpec);
  if (reader.is_parsed() && c >= '0' && c <= '9') {
    auto number = reader.take_number();
    if (!number) return std::unexpected(std::move(number).error());
    // In a parsed value, 1 stands for "Number" and 6 is out of range. A number such as 1.5 is
    // refused by type, and a minus sign never gets this far, as only a leading digit is accepted
    // above.
    if (number->kind == Number::Kind::Unsigned) {
      if (number->u < std::size(kTagNames)) return static_cast<std::size_t>(number->u);
      return std::unexpected(reader.error("invalid value: integer `" + std::to_string(number->u) +
                                          "`, expected variant index 0 <= i < 6"));
    }
    return std::unexpected(reader.error("invalid type: " + describe_number(*number) + ", expected variant identifier"));
  }
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  return std::unexpected(reader.invalid_type("variant identifier"));
}

ReadStatus read_list_form(Reader& reader, Value& out) {
  bool first = true;
  std::size_t tag = 0;
  // Both elements are required, even for Empty: ["Empty"] gives "invalid length 1", where the
  // object form would do without content. The tag has to come first, so nothing is ever buffered
  // here.
  for (std::size_t i = 0; i < 2; ++i) {
    auto more = reader.has_next_element(first);
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) {
      reader.take();
      return std::unexpected(
          reader.error("invalid length " + std::to_string(i) + ", expected " + std::string(kExpectValue)));
    }
    if (i == 0) {
      auto index = read_list_tag(reader);
      if (!index) return std::unexpected(std::move(index).error());
      tag = *index;
    } else if (auto ok = read_content(reader, tag, out); !ok) {
      return ok;
    }
  }
  // A parsed value reports the full length of an overlong list, so the surplus elements are
  // skipped and counted: ["Number",1,2,3] gives "invalid length 4". In other text, `close_array`
  // deals with what follows the second element.
  if (reader.is_parsed() && reader.peek_ws() == ',') {
    std::size_t total = 2;
    while (reader.peek_ws() == ',') {
      reader.take();
      if (auto ok = reader.skip_value(); !ok) return ok;
      ++total;
    }
    return std::unexpected(reader.error("invalid length " + std::to_string(total) + ", expected 2 elements in sequence"));
  }
  if (auto ok = reader.close_array(2); !ok) return ok;
  reader.leave();
  return {};
}

bool arrays_equal(const core::Array& a, const core::Array& b) noexcept {
  // The shape is compared before the cells, so a 1 by 4 array differs from a 2 by 2 one even when
  // both hold the same four values in the same order.
  if (a.rows() != b.rows() || a.cols() != b.cols() || a.data().size() != b.data().size()) return false;
  return value_slices_equal(a.data(), b.data());
}

}  // namespace

// ArrayRecord and its table are private to this file; this reference lets other code reach the
// keys alone.
const KeyTable& kArrayKeys = kArrayRecord.keys();

ReadStatus Codec<Value>::read(Reader& reader, Value& out) {
  const int c = reader.peek_ws();
  if (c == '{' || c == '[') {
    // Array elements come back through this function, so entering a level for each value is what
    // bounds the recursion on deeply nested text. The form readers leave the level again when they
    // succeed.
    if (auto ok = reader.enter(); !ok) return ok;
    reader.take();
    return c == '{' ? read_object_form(reader, out) : read_list_form(reader, out);
  }
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  return std::unexpected(reader.invalid_type(kExpectValue));
}

// Arrays nest only as deep as the values the model made; each level is one array.
void Codec<Value>::write(JsonWriter& writer, const Value& value) {
  const auto tag = static_cast<std::size_t>(value.kind());
  writer.begin_object();
  // The tag goes before the content, so reading the text back takes the direct path and nothing
  // has to be buffered.
  writer.key("t");
  writer.string(kTagNames[tag]);
  switch (value.kind()) {
    // Empty writes no "v" at all, which read_object_form accepts for this tag alone.
    case ValueKind::Empty: break;
    case ValueKind::Number:
      writer.key("v");
      writer.f64(value.as_number());
      break;
    case ValueKind::Text:
      writer.key("v");
      writer.string(value.as_text());
      break;
    case ValueKind::Bool:
      writer.key("v");
      writer.boolean(value.as_bool());
      break;
    case ValueKind::Error:
      writer.key("v");
      writer.string(kErrorNames[value.as_error().code()]);
      break;
    default: {
      const core::Array& array = value.as_array();
      writer.key("v");
      writer.begin_object();
      // These keys are spelled out by hand and must stay the same as those in kArrayRecord,
      // through which the array is read back.
      writer.key("rows");
      writer.u64(array.rows());
      writer.key("cols");
      writer.u64(array.cols());
      writer.key("data");
      writer.begin_array();
      for (const Value& element : array.data()) {
        writer.element();
        write(writer, element);
      }
      writer.end_array();
      writer.end_object();
      break;
    }
  }
  writer.end_object();
}

bool values_equal(const Value& a, const Value& b) noexcept {
  if (a.kind() != b.kind()) return false;
  // Arrays cell by cell even when shared: a NaN inside equals nothing, not even itself.
  if (a.kind() == ValueKind::Array) return arrays_equal(a.as_array(), b.as_array());
  // Only two values of one kind, neither of them an array, get here. A number and a text that look
  // alike were already told apart by kind.
  return a == b;
}

bool value_slices_equal(std::span<const Value> a, std::span<const Value> b) noexcept {
  // Lists of different length are unequal, and two empty ones are equal. A list holding a NaN is
  // not equal even to itself, because each cell goes through values_equal, which also takes nested
  // arrays back through here.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!values_equal(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace tabulon::jsonbook
