// The one reader of every record, from its description.
#include "tabulon/jsonbook/record.hpp"

#include "tabulon/core/result.hpp"

#include <cassert>
#include <limits>

namespace tabulon::jsonbook {
namespace {

// In object form a field may be absent when the whole spec is defaulted or when its rule is
// anything but Required. This is wider than may_fall_off, the test for the array form.
bool may_be_left_out(const RecordSpec& spec, std::size_t index) {
  return spec.all_defaulted || spec.fields[index].rule != FieldRule::Required;
}

// A rule that is neither Required nor Defaulted excuses a missing key in an object, but not a
// missing element at the end of an array.
bool may_fall_off(const RecordSpec& spec, std::size_t index) {
  return spec.all_defaulted || spec.fields[index].rule == FieldRule::Defaulted;
}

// Expects read_record to have called enter() and taken the opening brace. A field whose key does
// not come is not touched, so the record must hold its defaults before the call.
ReadStatus read_object_form(Reader& reader, const RecordSpec& spec, void* record) {
  const KeyTable& keys = *spec.keys;
  std::uint64_t filled = 0;  // one bit per key: a slot is filled once
  bool first = true;
  while (true) {
    auto more = reader.has_next_key(first);
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto key = reader.take_string();
    if (!key) return std::unexpected(std::move(key).error());
    const std::size_t index = keys.match(*key);
    // The table's size stands for "no such key". The value is skipped, so an unknown key is no
    // error, even when it comes twice.
    if (index == keys.size()) {
      if (auto ok = reader.take_colon(); !ok) return ok;
      if (auto ok = reader.skip_value(); !ok) return ok;
      continue;
    }
    // The shift is defined only for an index below 64, hence the limit asserted in read_record.
    const std::uint64_t bit = std::uint64_t{1} << index;
    if ((filled & bit) != 0) {
      reader.skip_ws();
      return std::unexpected(reader.error("duplicate field `" + std::string(keys.keys[index]) + "`"));
    }
    if (auto ok = reader.take_colon(); !ok) return ok;
    if (auto ok = spec.fields[index].read(reader, record); !ok) return ok;
    filled |= bit;
  }
  reader.take();  // the closing brace, before a missing key gets its position
  reader.leave();
  // If three required keys are expected and the second did not come, filled is 5 (binary 101); bit
  // 1 is clear, so the second key is named. Only the first gap in table order is reported.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if ((filled & (std::uint64_t{1} << i)) == 0 && !may_be_left_out(spec, i)) {
      return std::unexpected(reader.error("missing field `" + std::string(keys.keys[i]) + "`"));
    }
  }
  return {};
}

// Elements fill the fields by position, so the order of the spec's rows decides which member gets
// which value.
ReadStatus read_array_form(Reader& reader, const RecordSpec& spec, void* record) {
  const std::size_t n = spec.keys->size();
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    auto more = reader.has_next_element(first);
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) {
      // The array ended: the rest keep their defaults, unless one of them has none.
      reader.take();
      // The message gives the first field that can't fall off, not the number of elements read.
      // With five fields and three elements, where field 3 is Defaulted and field 4 is Required,
      // it says "invalid length 4".
      for (std::size_t j = i; j < n; ++j) {
        if (!may_fall_off(spec, j)) {
          return std::unexpected(reader.error("invalid length " + std::to_string(j) + ", expected " +
                                              spec.keys->length_text()));
        }
      }
      reader.leave();
      return {};
    }
    if (auto ok = spec.fields[i].read(reader, record); !ok) return ok;
  }
  if (auto ok = reader.close_array(n); !ok) return ok;
  reader.leave();
  return {};
}

}  // namespace

// The fields and keys run in parallel, one index for both. The record pointer has lost its type,
// so it must point to the type the spec was made for; nothing here can check that.
ReadStatus read_record(Reader& reader, const RecordSpec& spec, void* record) {
  assert(spec.fields.size() == spec.keys->size() && spec.keys->size() <= 64);
  const int c = reader.peek_ws();
  if (c == '{' || c == '[') {
    // A refusal by enter() returns before the bracket is taken. The matching leave() is in the two
    // form readers, on their way to success.
    if (auto ok = reader.enter(); !ok) return ok;
    reader.take();
    return c == '{' ? read_object_form(reader, spec, record) : read_array_form(reader, spec, record);
  }
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  return std::unexpected(reader.invalid_type(spec.keys->struct_text()));
}

// On success the reader stands just inside the array, with enter() done. The caller goes on with
// next_fixed_element and ends with close_fixed, which does the leave().
ReadStatus open_array(Reader& reader, std::string_view expect) {
  const int c = reader.peek_ws();
  if (c == '[') {
    if (auto ok = reader.enter(); !ok) return ok;
    reader.take();
    return {};
  }
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  return std::unexpected(reader.invalid_type(expect));
}

// The index is the number of elements already read: if the array ends when the second is wanted,
// the message says "invalid length 1". The caller keeps one `first` for the whole array, starting
// as true.
ReadStatus next_fixed_element(Reader& reader, bool& first, std::size_t index, std::string_view expect) {
  auto more = reader.has_next_element(first);
  if (!more) return std::unexpected(std::move(more).error());
  if (*more) return {};
  reader.take();
  return std::unexpected(reader.error("invalid length " + std::to_string(index) + ", expected " + std::string(expect)));
}

ReadStatus close_fixed(Reader& reader, std::size_t count) {
  if (auto ok = reader.close_array(count); !ok) return ok;
  reader.leave();
  return {};
}

// ---- Values ------------------------------------------------------------------------------

namespace {
// The cast relies on read_unsigned refusing numbers above the limit it is given, 255 for a u8. On
// failure out keeps its old value.
template <class T>
ReadStatus read_unsigned_into(Reader& reader, T& out, std::string_view expect) {
  auto n = reader.read_unsigned(std::numeric_limits<T>::max(), expect);
  if (!n) return std::unexpected(std::move(n).error());
  out = static_cast<T>(*n);
  return {};
}
}  // namespace

ReadStatus Codec<bool>::read(Reader& reader, bool& out) {
  auto value = reader.read_bool();
  if (!value) return std::unexpected(std::move(value).error());
  out = *value;
  return {};
}

ReadStatus Codec<std::string>::read(Reader& reader, std::string& out) {
  auto text = reader.read_str();
  if (!text) return std::unexpected(std::move(text).error());
  out.assign(*text);
  return {};
}

// Makes a new string for each value read, so equal texts do not share storage, and the pointer is
// not null after a success.
ReadStatus Codec<std::shared_ptr<const std::string>>::read(Reader& reader, std::shared_ptr<const std::string>& out) {
  auto text = reader.read_str();
  if (!text) return std::unexpected(std::move(text).error());
  out = std::make_shared<const std::string>(*text);
  return {};
}

ReadStatus Codec<std::uint8_t>::read(Reader& reader, std::uint8_t& out) { return read_unsigned_into(reader, out, "u8"); }
ReadStatus Codec<std::uint16_t>::read(Reader& reader, std::uint16_t& out) { return read_unsigned_into(reader, out, "u16"); }
ReadStatus Codec<std::uint32_t>::read(Reader& reader, std::uint32_t& out) { return read_unsigned_into(reader, out, "u32"); }
ReadStatus Codec<std::uint64_t>::read(Reader& reader, std::uint64_t& out) { return read_unsigned_into(reader, out, "u64"); }
ReadStatus Codec<Usize>::read(Reader& reader, Usize& out) { return read_unsigned_into(reader, out.value, "usize"); }

ReadStatus Codec<std::int16_t>::read(Reader& reader, std::int16_t& out) {
  auto n = reader.read_signed(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), "i16");
  if (!n) return std::unexpected(std::move(n).error());
  out = static_cast<std::int16_t>(*n);
  return {};
}

ReadStatus Codec<std::int32_t>::read(Reader& reader, std::int32_t& out) {
  auto n = reader.read_signed(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "i32");
  if (!n) return std::unexpected(std::move(n).error());
  out = static_cast<std::int32_t>(*n);
  return {};
}

// A writer puts null for a number that is not finite; a file gives it back as NaN, and
// the check after reading puts back what can't stay so. Parameters keep refusing null.
template <class T>
ReadResult<bool> took_nan(Reader& reader, T& out) {
  // Without this setting nothing is taken, so a null is still there for the number reader that the
  // caller tries next.
  if (!reader.null_numbers_read_as_nan()) return false;
  auto is_null = reader.take_null_if_present();
  if (!is_null) return std::unexpected(std::move(is_null).error());
  if (*is_null) out = std::numeric_limits<T>::quiet_NaN();
  return *is_null;
}

// The null test has to come first, since true from took_nan means that the value is already taken
// and out is set.
ReadStatus Codec<float>::read(Reader& reader, float& out) {
  auto nan = took_nan(reader, out);
  if (!nan) return std::unexpected(std::move(nan).error());
  if (*nan) return {};
  auto value = reader.read_f32();
  if (!value) return std::unexpected(std::move(value).error());
  out = *value;
  return {};
}

ReadStatus Codec<double>::read(Reader& reader, double& out) {
  auto nan = took_nan(reader, out);
  if (!nan) return std::unexpected(std::move(nan).error());
  if (*nan) return {};
  auto value = reader.read_f64();
  if (!value) return std::unexpected(std::move(value).error());
  out = *value;
  return {};
}

}  // namespace tabulon::jsonbook

namespace tabulon::jsonbook {

// Keys come out in table order. The indent is saved and put back at the end, so a one-line record
// does not change the layout of what follows it.
void write_record(JsonWriter& writer, const RecordSpec& spec, const void* record) {
  const int indent = writer.indent();
  // Set before begin_object so that the opening brace is covered too. Records nested in this one
  // are written with the same setting and stay on the line.
  if (spec.one_line) writer.set_indent(-1);
  writer.begin_object();
  for (std::size_t i = 0; i < spec.fields.size(); ++i) {
    const FieldSpec& field = spec.fields[i];
    if (field.left_out != nullptr && field.left_out(record)) continue;
    TB_DCHECK(field.write != nullptr, "a written record has a field without a writer");
    writer.key(spec.keys->keys[i]);
    field.write(writer, record);
  }
  writer.end_object();
  writer.set_indent(indent);
}

// Unlike write_record it does not ask left_out, so fields at their defaults are shown as well. An
// empty name falls back to the record's own.
void show_record(ValueVisitor& visitor, const RecordSpec& spec, const void* record, std::string_view name) {
  visitor.begin_record(name.empty() ? spec.keys->name : name);
  for (std::size_t i = 0; i < spec.fields.size(); ++i) {
    const FieldSpec& field = spec.fields[i];
    // Skipped before the key goes out, or the visitor would get a key without a value.
    if (field.show == nullptr) continue;
    visitor.key(spec.keys->keys[i]);
    field.show(visitor, record);
  }
  visitor.end_record();
}

}  // namespace tabulon::jsonbook
