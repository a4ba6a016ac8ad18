// The record engine: every record is described once, as one table of its keys and, per key,
// the member it fills (with the rule, the reader, the writer and the shower of the member's
// type); one table-driven reader takes it from its object form (by key, any order) or its
// array form (table order), one table-driven writer writes the object form, keys in table
// order, and one walk shows it to a `ValueVisitor`.
//
//   template <> struct RecordOf<model::Fill> { static const RecordSpec spec; };
//   constexpr RecordTable kFill("Fill", {field<&model::Fill::pattern>("pattern"),
//                                        field<&model::Fill::fg>("fg"), field<&model::Fill::bg>("bg")});
//   const RecordSpec RecordOf<model::Fill>::spec = kFill.spec();
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tabulon/jsonbook/enums.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/jsonbook/key_tables.hpp"
#include "tabulon/jsonbook/reader.hpp"
#include "tabulon/jsonbook/value_visitor.hpp"

namespace tabulon::jsonbook {

/// What an absent key becomes. Required: "missing field" in the object form, "invalid
/// length" when the array form ends before it. Optional (an `std::optional` field): left out
/// or null is absent, but the array form needs its element. Defaulted: left out, or past the
/// end of the array form, it keeps the record's default.
enum class FieldRule : std::uint8_t { Required, Optional, Defaulted };

/// The kinds of JSON value a field's reader takes, as a set of bits: what a schema made from
/// a description says of the field. `Integer` is a number without fraction or exponent;
/// `Number` any number.
namespace json_kind {
inline constexpr std::uint8_t kNull = 1;
inline constexpr std::uint8_t kBoolean = 2;
inline constexpr std::uint8_t kInteger = 4;
inline constexpr std::uint8_t kNumber = 8;
inline constexpr std::uint8_t kString = 16;
inline constexpr std::uint8_t kArray = 32;
inline constexpr std::uint8_t kObject = 64;
inline constexpr std::uint8_t kAny = 127;
}  // namespace json_kind

/// What a field's reader takes: its kinds, and whether a number must not be negative.
struct FieldShape {
  std::uint8_t kinds = json_kind::kAny;
  bool non_negative = false;
};

/// One key of a record: its rule, the reader that fills the field of a record object, the
/// shape of what that reader takes, the writer of the field's value, for the few keys left
/// out of a written record when empty or absent the test for that, and the shower of the
/// field's value (none for a type that has no shower).
struct FieldSpec {
  FieldRule rule = FieldRule::Required;
  ReadStatus (*read)(Reader&, void* record) = nullptr;
  FieldShape shape{};
  void (*write)(JsonWriter&, const void* record) = nullptr;
  bool (*left_out)(const void* record) = nullptr;
  void (*show)(ValueVisitor&, const void* record) = nullptr;
};

/// A record described as data: its key table and one field per key, in the same order
/// (both made from one `RecordTable`).
/// `all_defaulted`: every key may be left out (the record then has no length text).
/// `one_line`: a pretty writer writes the record on one line, for records a sheet may hold by
/// the thousand, whose indentation would outweigh their content.
struct RecordSpec {
  const KeyTable* keys = nullptr;
  std::span<const FieldSpec> fields;
  bool all_defaulted = false;
  bool one_line = false;
};

/// Reads one record into `record` (already holding the record's defaults): the one reader of
/// every record of every source.
[[nodiscard]] ReadStatus read_record(Reader& reader, const RecordSpec& spec, void* record);

/// Writes one record's object form: every key in table order, but for those left out.
void write_record(JsonWriter& writer, const RecordSpec& spec, const void* record);

/// Shows one record as `name` (its table's name when empty): every key in table order with
/// its value; a field whose type has no shower is passed over.
void show_record(ValueVisitor& visitor, const RecordSpec& spec, const void* record, std::string_view name = {});

/// Reading and writing one value of type T; specialised per type below and for records and
/// enumerations.
template <class T, class = void>
struct Codec;

/// T's codec can write it.
template <class T>
concept Writable = requires(JsonWriter& w, const T& value) { Codec<T>::write(w, value); };

/// T's codec can show it to a `ValueVisitor`.
template <class T>
concept Showable = requires(ValueVisitor& v, const T& value) { Codec<T>::show(v, value); };

/// A record type's description; specialised per record.
template <class T>
struct RecordOf;

/// A record that carries its description itself (command parameters): a static
/// `record_spec()` returning the description, usually a `RecordTable` kept in a static.
template <class T>
concept SelfDescribedRecord = requires {
  { T::record_spec() } -> std::same_as<const RecordSpec&>;
};

template <class T>
concept DescribedRecord = requires { RecordOf<T>::spec; } || SelfDescribedRecord<T>;

template <class T>
[[nodiscard]] const RecordSpec& record_spec_of() {
  if constexpr (SelfDescribedRecord<T>) {
    return T::record_spec();
  } else {
    return RecordOf<T>::spec;
  }
}

template <class T>
[[nodiscard]] ReadStatus read_value(Reader& reader, T& out) {
  return Codec<T>::read(reader, out);
}

/// The shape of what a type's codec takes; any value unless specialised below.
template <class T, class = void>
struct ShapeOf {
  static constexpr FieldShape shape{};
};
template <>
struct ShapeOf<bool> {
  static constexpr FieldShape shape{json_kind::kBoolean};
};
template <>
struct ShapeOf<std::string> {
  static constexpr FieldShape shape{json_kind::kString};
};
template <class T>
struct ShapeOf<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr FieldShape shape{json_kind::kInteger, std::is_unsigned_v<T>};
};
template <class T>
struct ShapeOf<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr FieldShape shape{json_kind::kNumber};
};
template <class T>
struct ShapeOf<std::vector<T>> {
  static constexpr FieldShape shape{json_kind::kArray};
};
/// Null, or what T takes.
template <class T>
struct ShapeOf<std::optional<T>> {
  static constexpr FieldShape shape{static_cast<std::uint8_t>(ShapeOf<T>::shape.kinds | json_kind::kNull),
                                    ShapeOf<T>::shape.non_negative};
};

/// The shape of a field of type T.
template <class T>
[[nodiscard]] constexpr FieldShape shape_of() {
  return ShapeOf<T>::shape;
}

// ---- Describing a record -----------------------------------------------------------------

namespace detail {
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};
template <auto Member>
ReadStatus read_member(Reader& reader, void* record) {
  using M = MemberOf<decltype(Member)>;
  return Codec<typename M::Type>::read(reader, static_cast<typename M::Class*>(record)->*Member);
}
template <auto Member>
void write_member(JsonWriter& writer, const void* record) {
  using M = MemberOf<decltype(Member)>;
  Codec<typename M::Type>::write(writer, static_cast<const typename M::Class*>(record)->*Member);
}
template <auto Member>
constexpr auto member_writer() -> void (*)(JsonWriter&, const void*) {
  if constexpr (Writable<typename MemberOf<decltype(Member)>::Type>) {
    return &write_member<Member>;
  } else {
    return nullptr;
  }
}
template <auto Member>
void show_member(ValueVisitor& visitor, const void* record) {
  using M = MemberOf<decltype(Member)>;
  Codec<typename M::Type>::show(visitor, static_cast<const typename M::Class*>(record)->*Member);
}
template <auto Member>
constexpr auto member_shower() -> void (*)(ValueVisitor&, const void*) {
  if constexpr (Showable<typename MemberOf<decltype(Member)>::Type>) {
    return &show_member<Member>;
  } else {
    return nullptr;
  }
}
template <auto Member>
bool member_is_empty(const void* record) {
  using M = MemberOf<decltype(Member)>;
  const auto& value = static_cast<const typename M::Class*>(record)->*Member;
  if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else {
    return value.empty();
  }
}
template <auto Member>
bool member_is_default(const void* record) {
  using M = MemberOf<decltype(Member)>;
  static const typename M::Class kDefault{};
  return static_cast<const typename M::Class*>(record)->*Member == kDefault.*Member;
}
}  // namespace detail

/// The field held by `Member`, read, written and shown by its type's codec.
template <auto Member>
[[nodiscard]] constexpr FieldSpec field(FieldRule rule = FieldRule::Required) {
  return FieldSpec{rule,
                   &detail::read_member<Member>,
                   shape_of<typename detail::MemberOf<decltype(Member)>::Type>(),
                   detail::member_writer<Member>(),
                   nullptr,
                   detail::member_shower<Member>()};
}

/// A field read (and written, when `Write` is given, and shown, when `Show` is) by functions
/// of its own (an enumeration with data, bytes as base64, a pair of a kind the codecs do not
/// cover).
template <auto Member, ReadStatus (*Read)(Reader&, typename detail::MemberOf<decltype(Member)>::Type&),
          auto Write = nullptr, auto Show = nullptr>
[[nodiscard]] constexpr FieldSpec field_with(FieldRule rule = FieldRule::Required) {
  using M = detail::MemberOf<decltype(Member)>;
  void (*write)(JsonWriter&, const void*) = detail::member_writer<Member>();
  void (*show)(ValueVisitor&, const void*) = detail::member_shower<Member>();
  // Decided by the argument's type: an instrumented build cannot compare a function's
  // address with null while it evaluates constants.
  if constexpr (!std::is_null_pointer_v<decltype(Write)>) {
    static_assert(std::is_invocable_v<decltype(Write), JsonWriter&, const typename M::Type&>);
    write = [](JsonWriter& writer, const void* record) {
      Write(writer, static_cast<const typename M::Class*>(record)->*Member);
    };
  }
  if constexpr (!std::is_null_pointer_v<decltype(Show)>) {
    static_assert(std::is_invocable_v<decltype(Show), ValueVisitor&, const typename M::Type&>);
    show = [](ValueVisitor& visitor, const void* record) {
      Show(visitor, static_cast<const typename M::Class*>(record)->*Member);
    };
  }
  return FieldSpec{rule,
                   [](Reader& reader, void* record) {
                     return Read(reader, static_cast<typename M::Class*>(record)->*Member);
                   },
                   {},
                   write,
                   nullptr,
                   show};
}

/// The field `spec` of `Member`, left out of a written record while the member is empty (a
/// list) or absent (an optional value).
template <auto Member>
[[nodiscard]] constexpr FieldSpec left_out_when_empty(FieldSpec spec) {
  spec.left_out = &detail::member_is_empty<Member>;
  return spec;
}

/// The field `spec` of `Member`, left out of a written record while the member holds the
/// value of a default record (its key must then be `Defaulted`).
template <auto Member>
[[nodiscard]] constexpr FieldSpec left_out_when_default(FieldSpec spec) {
  spec.left_out = &detail::member_is_default<Member>;
  return spec;
}

/// One key and its field: a row of a record's table.
struct NamedField {
  std::string_view key;
  FieldSpec field;
};

/// The row of key `key` and the member it fills: `field<&Style::font>("font")`.
template <auto Member>
[[nodiscard]] constexpr NamedField field(std::string_view key, FieldRule rule = FieldRule::Required) {
  return {key, field<Member>(rule)};
}

/// The row of key `key` and a member read (written, shown) by functions of its own.
template <auto Member, ReadStatus (*Read)(Reader&, typename detail::MemberOf<decltype(Member)>::Type&),
          auto Write = nullptr, auto Show = nullptr>
[[nodiscard]] constexpr NamedField field_with(std::string_view key, FieldRule rule = FieldRule::Required) {
  return {key, field_with<Member, Read, Write, Show>(rule)};
}

/// The row `row`, left out of a written record while its member is empty or absent.
template <auto Member>
[[nodiscard]] constexpr NamedField left_out_when_empty(NamedField row) {
  row.field = left_out_when_empty<Member>(row.field);
  return row;
}

/// The row `row`, left out of a written record while its member holds its default value.
template <auto Member>
[[nodiscard]] constexpr NamedField left_out_when_default(NamedField row) {
  row.field = left_out_when_default<Member>(row.field);
  return row;
}

/// A record's key table and fields made from its one table of rows, so that a key and the
/// member it fills are written side by side. Keep it in a static (constexpr for the
/// workbook's records): its description points into it.
template <std::size_t N>
class RecordTable {
 public:
  constexpr RecordTable(std::string_view name, const NamedField (&fields)[N], bool all_defaulted = false,
                        bool one_line = false) {
    for (std::size_t i = 0; i < N; ++i) {
      keys_[i] = fields[i].key;
      fields_[i] = fields[i].field;
    }
    table_ = KeyTable{name, keys_};
    spec_ = RecordSpec{&table_, fields_, all_defaulted, one_line};
  }
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  [[nodiscard]] constexpr const RecordSpec& spec() const noexcept { return spec_; }
  [[nodiscard]] constexpr const KeyTable& keys() const noexcept { return table_; }

 private:
  std::array<std::string_view, N> keys_{};
  std::array<FieldSpec, N> fields_{};
  KeyTable table_{};
  RecordSpec spec_{};
};

/// A record without keys (a command that takes no parameters).
template <>
class RecordTable<0> {
 public:
  constexpr explicit RecordTable(std::string_view name) : table_{name, {}}, spec_{&table_, {}, true} {}
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;
  [[nodiscard]] constexpr const RecordSpec& spec() const noexcept { return spec_; }
  [[nodiscard]] constexpr const KeyTable& keys() const noexcept { return table_; }

 private:
  KeyTable table_;
  RecordSpec spec_;
};

template <class T>
struct Codec<T, std::enable_if_t<DescribedRecord<T>>> {
  static ReadStatus read(Reader& reader, T& out) { return read_record(reader, record_spec_of<T>(), &out); }
  static void write(JsonWriter& writer, const T& value) { write_record(writer, record_spec_of<T>(), &value); }
  static void show(ValueVisitor& visitor, const T& value) { show_record(visitor, record_spec_of<T>(), &value); }
};

// ---- Values ------------------------------------------------------------------------------

template <>
struct Codec<bool> {
  static ReadStatus read(Reader& reader, bool& out);
  static void write(JsonWriter& writer, bool value) { writer.boolean(value); }
  static void show(ValueVisitor& visitor, bool value) { visitor.boolean(value); }
};
template <>
struct Codec<std::string> {
  static ReadStatus read(Reader& reader, std::string& out);
  static void write(JsonWriter& writer, const std::string& value) { writer.string(value); }
  static void show(ValueVisitor& visitor, const std::string& value) { visitor.text(value); }
};
/// A text the model keeps shared (a number-format code).
template <>
struct Codec<std::shared_ptr<const std::string>> {
  static ReadStatus read(Reader& reader, std::shared_ptr<const std::string>& out);
  static void write(JsonWriter& writer, const std::shared_ptr<const std::string>& value) {
    writer.string(value ? std::string_view(*value) : std::string_view());
  }
  static void show(ValueVisitor& visitor, const std::shared_ptr<const std::string>& value) {
    visitor.text(value ? std::string_view(*value) : std::string_view());
  }
};
template <>
struct Codec<std::uint8_t> {
  static ReadStatus read(Reader& reader, std::uint8_t& out);
  static void write(JsonWriter& writer, std::uint8_t value) { writer.u64(value); }
  static void show(ValueVisitor& visitor, std::uint8_t value) { visitor.unsigned_integer(value); }
};
template <>
struct Codec<std::uint16_t> {
  static ReadStatus read(Reader& reader, std::uint16_t& out);
  static void write(JsonWriter& writer, std::uint16_t value) { writer.u64(value); }
  static void show(ValueVisitor& visitor, std::uint16_t value) { visitor.unsigned_integer(value); }
};
template <>
struct Codec<std::uint32_t> {
  static ReadStatus read(Reader& reader, std::uint32_t& out);
  static void write(JsonWriter& writer, std::uint32_t value) { writer.u64(value); }
  static void show(ValueVisitor& visitor, std::uint32_t value) { visitor.unsigned_integer(value); }
};
template <>
struct Codec<std::uint64_t> {
  static ReadStatus read(Reader& reader, std::uint64_t& out);
  static void write(JsonWriter& writer, std::uint64_t value) { writer.u64(value); }
  static void show(ValueVisitor& visitor, std::uint64_t value) { visitor.unsigned_integer(value); }
};
template <>
struct Codec<std::int16_t> {
  static ReadStatus read(Reader& reader, std::int16_t& out);
  static void write(JsonWriter& writer, std::int16_t value) { writer.i64(value); }
  static void show(ValueVisitor& visitor, std::int16_t value) { visitor.integer(value); }
};
template <>
struct Codec<std::int32_t> {
  static ReadStatus read(Reader& reader, std::int32_t& out);
  static void write(JsonWriter& writer, std::int32_t value) { writer.i64(value); }
  static void show(ValueVisitor& visitor, std::int32_t value) { visitor.integer(value); }
};
template <>
struct Codec<float> {
  static ReadStatus read(Reader& reader, float& out);
  static void write(JsonWriter& writer, float value) { writer.f32(value); }
  static void show(ValueVisitor& visitor, float value) { visitor.real(value); }
};
template <>
struct Codec<double> {
  static ReadStatus read(Reader& reader, double& out);
  static void write(JsonWriter& writer, double value) { writer.f64(value); }
  static void show(ValueVisitor& visitor, double value) { visitor.real(value); }
};

/// A platform-size count ("usize").
struct Usize {
  std::uint64_t value = 0;
  friend bool operator==(const Usize&, const Usize&) = default;
};
template <>
struct Codec<Usize> {
  static ReadStatus read(Reader& reader, Usize& out);
  static void write(JsonWriter& writer, Usize value) { writer.u64(value.value); }
  static void show(ValueVisitor& visitor, Usize value) { visitor.unsigned_integer(value.value); }
};
template <>
struct ShapeOf<Usize> {
  static constexpr FieldShape shape{json_kind::kInteger, true};
};

/// `null` is absent; anything else is read as T. Takes no nesting unit of its own.
template <class T>
struct Codec<std::optional<T>> {
  static ReadStatus read(Reader& reader, std::optional<T>& out) {
    auto is_null = reader.take_null_if_present();
    if (!is_null) return std::unexpected(std::move(is_null).error());
    if (*is_null) {
      out.reset();
      return {};
    }
    T value{};
    if (auto ok = Codec<T>::read(reader, value); !ok) return ok;
    out = std::move(value);
    return {};
  }
  static void write(JsonWriter& writer, const std::optional<T>& value)
    requires Writable<T>
  {
    if (value) {
      Codec<T>::write(writer, *value);
    } else {
      writer.null();
    }
  }
  /// "None", or "Some" holding the value.
  static void show(ValueVisitor& visitor, const std::optional<T>& value)
    requires Showable<T>
  {
    if (!value) {
      visitor.unit("None");
      return;
    }
    visitor.begin_tuple("Some");
    Codec<T>::show(visitor, *value);
    visitor.end_tuple();
  }
};

/// Opening a container: whitespace, the end of the text, the bracket and its nesting unit;
/// another value fails with "invalid type: …, expected {expect}".
[[nodiscard]] ReadStatus open_array(Reader& reader, std::string_view expect);

/// A list: "a sequence".
template <class T>
struct Codec<std::vector<T>> {
  static ReadStatus read(Reader& reader, std::vector<T>& out) {
    if (auto ok = open_array(reader, "a sequence"); !ok) return ok;
    out.clear();
    bool first = true;
    while (true) {
      auto more = reader.has_next_element(first);
      if (!more) return std::unexpected(std::move(more).error());
      if (!*more) break;
      T element{};
      if (auto ok = Codec<T>::read(reader, element); !ok) return ok;
      out.push_back(std::move(element));
    }
    reader.take();
    reader.leave();
    return {};
  }
  static void write(JsonWriter& writer, const std::vector<T>& value)
    requires Writable<T>
  {
    writer.begin_array();
    for (const T& element : value) {
      writer.element();
      Codec<T>::write(writer, element);
    }
    writer.end_array();
  }  static void show(ValueVisitor& visitor, const std::vector<T>& value)
    requires Showable<T>
  {
    visitor.begin_list();
    for (const T& element : value) Codec<T>::show(visitor, element);
    visitor.end_list();
  }
};

/// Inside a fixed-length array: element `index` of `count`, or "invalid length {index},
/// expected {expect}" (the closing bracket taken first).
[[nodiscard]] ReadStatus next_fixed_element(Reader& reader, bool& first, std::size_t index, std::string_view expect);
/// After the last element of a fixed-length array: its closing bracket and nesting unit.
[[nodiscard]] ReadStatus close_fixed(Reader& reader, std::size_t count);

/// A pair: a two-element array, "a tuple of size 2".
template <class A, class B>
struct Codec<std::pair<A, B>> {
  static ReadStatus read(Reader& reader, std::pair<A, B>& out) {
    static constexpr std::string_view kExpect = "a tuple of size 2";
    if (auto ok = open_array(reader, kExpect); !ok) return ok;
    bool first = true;
    if (auto ok = next_fixed_element(reader, first, 0, kExpect); !ok) return ok;
    if (auto ok = Codec<A>::read(reader, out.first); !ok) return ok;
    if (auto ok = next_fixed_element(reader, first, 1, kExpect); !ok) return ok;
    if (auto ok = Codec<B>::read(reader, out.second); !ok) return ok;
    return close_fixed(reader, 2);
  }
  static void write(JsonWriter& writer, const std::pair<A, B>& value)
    requires Writable<A> && Writable<B>
  {
    writer.begin_array();
    writer.element();
    Codec<A>::write(writer, value.first);
    writer.element();
    Codec<B>::write(writer, value.second);
    writer.end_array();
  }
  static void show(ValueVisitor& visitor, const std::pair<A, B>& value)
    requires Showable<A> && Showable<B>
  {
    visitor.begin_tuple({});
    Codec<A>::show(visitor, value.first);
    Codec<B>::show(visitor, value.second);
    visitor.end_tuple();
  }
};

/// A fixed array: "an array of length N".
template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static ReadStatus read(Reader& reader, std::array<T, N>& out) {
    static const std::string expect = "an array of length " + std::to_string(N);
    if (auto ok = open_array(reader, expect); !ok) return ok;
    bool first = true;
    for (std::size_t i = 0; i < N; ++i) {
      if (auto ok = next_fixed_element(reader, first, i, expect); !ok) return ok;
      if (auto ok = Codec<T>::read(reader, out[i]); !ok) return ok;
    }
    return close_fixed(reader, N);
  }
  static void write(JsonWriter& writer, const std::array<T, N>& value)
    requires Writable<T>
  {
    writer.begin_array();
    for (const T& element : value) {
      writer.element();
      Codec<T>::write(writer, element);
    }
    writer.end_array();
  }  static void show(ValueVisitor& visitor, const std::array<T, N>& value)
    requires Showable<T>
  {
    visitor.begin_list();
    for (const T& element : value) Codec<T>::show(visitor, element);
    visitor.end_list();
  }
};

/// A map keyed by numbers: an object whose keys are unsigned 32-bit numbers written as
/// strings ("a map"); a key given twice keeps its later value.
template <class T>
struct Codec<std::map<std::uint32_t, T>> {
  static ReadStatus read(Reader& reader, std::map<std::uint32_t, T>& out) {
    const int c = reader.peek_ws();
    if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
    if (c != '{') return std::unexpected(reader.invalid_type("a map"));
    if (auto ok = reader.enter(); !ok) return ok;
    reader.take();
    out.clear();
    bool first = true;
    while (true) {
      auto key = reader.read_numeric_key(first);
      if (!key) return std::unexpected(std::move(key).error());
      if (!*key) break;
      if (auto ok = reader.take_colon(); !ok) return ok;
      T value{};
      if (auto ok = Codec<T>::read(reader, value); !ok) return ok;
      out.insert_or_assign(**key, std::move(value));
    }
    reader.take();
    reader.leave();
    return {};
  }
  /// Keys in ascending numeric order, each the decimal text of the number.
  static void write(JsonWriter& writer, const std::map<std::uint32_t, T>& value)
    requires Writable<T>
  {
    writer.begin_object();
    std::string key;
    for (const auto& [number, element] : value) {
      key.clear();
      append_u64(key, number);
      writer.key(key);
      Codec<T>::write(writer, element);
    }
    writer.end_object();
  }
};

/// A unit enumeration, by the names of its `EnumOf` description.
template <class E>
struct Codec<E, std::enable_if_t<UnitEnum<E>>> {
  static ReadStatus read(Reader& reader, E& out) {
    auto index = read_unit_variant(reader, EnumOf<E>::spec);
    if (!index) return std::unexpected(std::move(index).error());
    out = static_cast<E>(*index);
    return {};
  }
  static void write(JsonWriter& writer, E value) {
    writer.string(EnumOf<E>::spec.names[static_cast<std::size_t>(value)]);
  }
  /// A value past the names (never made by a reader) shows as "?".
  static void show(ValueVisitor& visitor, E value) {
    const auto index = static_cast<std::size_t>(value);
    const auto names = EnumOf<E>::spec.names;
    visitor.unit(index < names.size() ? names[index] : std::string_view("?"));
  }
};

// ---- Entry points ------------------------------------------------------------------------

/// Shows a T to `visitor`.
template <class T>
  requires Showable<T>
void show_value(ValueVisitor& visitor, const T& value) {
  Codec<T>::show(visitor, value);
}

/// A T's JSON text as the workbook form writes it (pretty with `indent` >= 0, else compact).
template <class T>
  requires Writable<T>
[[nodiscard]] std::string write_json(const T& value, int indent = 2) {
  JsonWriter writer(indent);
  Codec<T>::write(writer, value);
  return writer.take();
}

/// Reads one T from JSON text: nesting budget 128, then only whitespace may follow.
template <class T>
[[nodiscard]] ReadResult<T> read_json(std::string_view text) {
  Reader reader(text);
  T value{};
  if (auto ok = Codec<T>::read(reader, value); !ok) return std::unexpected(std::move(ok).error());
  if (auto ok = reader.finish(); !ok) return std::unexpected(std::move(ok).error());
  return value;
}

}  // namespace tabulon::jsonbook
