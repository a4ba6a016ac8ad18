// Command parameters described once: each command's parameters are a struct that carries
// its description and is read by the JSON record engine, with the messages of the JSON
// workbook form. A present parameter of the wrong type is an error, never read as absent.
//
//   struct CloseParams {
//     bool force = false;
//     static const jsonbook::RecordSpec& record_spec() {
//       static const jsonbook::RecordTable table("CloseParams", {param<&CloseParams::force>("force")});
//       return table.spec();
//     }
//   };
//   TB_TRY(const CloseParams p, read_params<CloseParams>(params));
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

class Engine;

/// Reads the running command's parameters into its struct; a failure is that command's
/// invalid-parameters error with the reader's message ("invalid type: integer `5`, expected
/// a string"). Absent parameters (null) read as an empty object.
template <class P>
[[nodiscard]] EngineResult<P> read_params(const JsonValue& params) {
  auto read = jsonbook::read_parsed<P>(params.is_null() ? JsonValue::object() : params);
  if (!read) return std::unexpected(EngineError::invalid_params_here(std::move(read).error().message));
  return *std::move(read);
}

/// A file name is the system's bytes, UTF-8 or not, while the parameter reader makes each
/// byte that begins no well-formed sequence a replacement character: `path`, read from the
/// text under "path", takes that text as given.
inline void keep_path_bytes(const JsonValue& params, std::optional<std::string>& path) {
  if (!path || !params.is_object()) return;
  if (const auto given = params.find("path"); given != params.end() && given->is_string())
    path = given->get<std::string>();
}

/// Refuses the first key of `params` that the command's struct does not describe:
/// "unknown parameter `rnage` for `home.bold`; it takes `range`, `cell`, `sheet`, `on`". The
/// engine runs it before every handler whose row names its struct.
[[nodiscard]] EngineStatus check_param_keys(std::string_view id, const JsonValue& params,
                                            const jsonbook::RecordSpec& spec);
/// "it takes `range`, `cell`, …": the struct's keys, the nearest to `unknown` first when one
/// is within two edits, the rest in the struct's order; "it takes no parameters" when none.
[[nodiscard]] std::string taken_keys_text(std::string_view unknown, const jsonbook::RecordSpec& spec);
/// "it takes `a`, `b`, …": `names`, the nearest to `unknown` first when one is within two
/// edits, the rest in the order given; for callers whose names are not a struct's keys.
[[nodiscard]] std::string taken_names_text(std::string_view unknown, std::span<const std::string_view> names);

/// A parameter of any JSON kind, null included (typed input, rows of values); absent when
/// the key is left out.
struct AnyParam {
  std::optional<JsonValue> value;
};

namespace detail {
template <class T>
inline constexpr bool kIsOptional = requires(T t) {
  t.reset();
  t.has_value();
};
// A parameter given as null keeps its default, as one left out does.
template <auto Member>
jsonbook::ReadStatus read_param_or_null(jsonbook::Reader& reader, void* record) {
  auto is_null = reader.take_null_if_present();
  if (!is_null) return std::unexpected(std::move(is_null).error());
  if (*is_null) return {};
  return jsonbook::detail::read_member<Member>(reader, record);
}
}  // namespace detail

/// One parameter of a command's struct. Parameters may always be left out or given as null:
/// an `std::optional` member is then absent, any other member keeps its default (an
/// `AnyParam` holds the null). A command that needs a parameter says so in its own words
/// ("missing `path`").
template <auto Member>
[[nodiscard]] constexpr jsonbook::NamedField param(std::string_view key) {
  using Type = typename jsonbook::detail::MemberOf<decltype(Member)>::Type;
  if constexpr (detail::kIsOptional<Type>) {
    return {key, jsonbook::field<Member>(jsonbook::FieldRule::Optional)};
  } else if constexpr (std::is_same_v<Type, AnyParam>) {
    return {key, jsonbook::field<Member>(jsonbook::FieldRule::Defaulted)};
  } else {
    constexpr jsonbook::FieldShape shape = jsonbook::shape_of<Type>();
    return {key, jsonbook::FieldSpec{jsonbook::FieldRule::Defaulted, &detail::read_param_or_null<Member>,
                                     {static_cast<std::uint8_t>(shape.kinds | jsonbook::json_kind::kNull),
                                      shape.non_negative}}};
  }
}

/// The description of the parameter struct `P` from its rows, in key order: built on the first
/// call and kept (a struct's `record_spec` is its one caller, so every call passes the same
/// rows). `name` names the struct in type errors ("expected struct ToggleParams"). The rows
/// of `target_params<P>()` come first when given.
template <class P, std::size_t N>
[[nodiscard]] const jsonbook::RecordSpec& describe_params(std::string_view name,
                                                          const std::array<jsonbook::NamedField, N>& rows);
template <class P, std::size_t N, std::size_t M>
[[nodiscard]] const jsonbook::RecordSpec& describe_params(std::string_view name,
                                                          const std::array<jsonbook::NamedField, N>& first,
                                                          const jsonbook::NamedField (&rest)[M]) {
  std::array<jsonbook::NamedField, N + M> rows{};
  std::ranges::copy(first, rows.begin());
  std::ranges::copy(rest, rows.begin() + N);
  return describe_params<P>(name, rows);
}

/// The same with the command's own rows first and rows such as `placement_params<P>()` after.
template <class P, std::size_t M, std::size_t N>
[[nodiscard]] const jsonbook::RecordSpec& describe_params(std::string_view name,
                                                          const jsonbook::NamedField (&first)[M],
                                                          const std::array<jsonbook::NamedField, N>& rest) {
  std::array<jsonbook::NamedField, M + N> rows{};
  std::ranges::copy(first, rows.begin());
  std::ranges::copy(rest, rows.begin() + M);
  return describe_params<P>(name, rows);
}

namespace detail {
template <std::size_t N>
jsonbook::RecordTable<N> record_table(std::string_view name, const std::array<jsonbook::NamedField, N>& rows) {
  jsonbook::NamedField list[N];
  std::ranges::copy(rows, list);
  return jsonbook::RecordTable<N>(name, list);
}
}  // namespace detail

template <class P, std::size_t N>
const jsonbook::RecordSpec& describe_params(std::string_view name, const std::array<jsonbook::NamedField, N>& rows) {
  static const jsonbook::RecordTable<N> table = detail::record_table(name, rows);
  return table.spec();
}

/// The parameters of a command that takes none: an empty object (or null).
struct NoParams {
  static const jsonbook::RecordSpec& record_spec();
};

/// A sheet given by name, or by index counted from 0.
struct SheetParam {
  std::variant<std::string, std::uint64_t> ref;
};

/// Where a command that works on cells works: `range`, else `cell`, else the selection, on
/// `sheet`. The command's struct derives from it and describes its keys first:
///
///   struct ToggleParams : CellTarget {
///     std::optional<bool> on;
///     static const jsonbook::RecordSpec& record_spec() {
///       using P = ToggleParams;
///       return describe_params<P>("ToggleParams", target_params<P>(), {param<&P::on>("on")});
///     }
///   };
struct CellTarget {
  std::optional<std::string> range;
  std::optional<std::string> cell;
  std::optional<SheetParam> sheet;
};

namespace detail {
// A member of `CellTarget` read through the struct `P` that derives from it: the record
// pointer is a `P`, so it is turned back into one before the member is reached.
template <class P, auto Member>
jsonbook::ReadStatus read_target_member(jsonbook::Reader& reader, void* record) {
  using Type = typename jsonbook::detail::MemberOf<decltype(Member)>::Type;
  return jsonbook::Codec<Type>::read(reader, static_cast<P*>(record)->*Member);
}
template <class P, auto Member>
constexpr jsonbook::NamedField target_param(std::string_view key) {
  using Type = typename jsonbook::detail::MemberOf<decltype(Member)>::Type;
  return {key, jsonbook::FieldSpec{jsonbook::FieldRule::Optional, &read_target_member<P, Member>,
                                   jsonbook::shape_of<Type>()}};
}
}  // namespace detail

/// The rows of `range`, `cell` and `sheet`, in that order, for a struct that derives from
/// `CellTarget`. Like every parameter they are only read, never written back.
template <class P>
[[nodiscard]] constexpr std::array<jsonbook::NamedField, 3> target_params() {
  static_assert(std::is_base_of_v<CellTarget, P>, "target_params is for structs deriving from CellTarget");
  return {detail::target_param<P, &CellTarget::range>("range"), detail::target_param<P, &CellTarget::cell>("cell"),
          detail::target_param<P, &CellTarget::sheet>("sheet")};
}

/// The same rows with `sheet` first, for a command on a whole sheet, where `range` and `cell`
/// only name the sheet by their prefix.
template <class P>
[[nodiscard]] constexpr std::array<jsonbook::NamedField, 3> sheet_target_params() {
  static_assert(std::is_base_of_v<CellTarget, P>, "sheet_target_params is for structs deriving from CellTarget");
  return {detail::target_param<P, &CellTarget::sheet>("sheet"), detail::target_param<P, &CellTarget::range>("range"),
          detail::target_param<P, &CellTarget::cell>("cell")};
}

/// Where a command puts an object: the cell its corner is anchored to (`at`), the offset from
/// that cell's corner (`dx`, `dy`) and its size, each left as it is when not given. The
/// command's struct derives from it and lists `placement_params<P>()` among its keys.
struct Placement {
  AnyParam at;
  std::optional<double> dx;
  std::optional<double> dy;
  std::optional<double> width;
  std::optional<double> height;
};

namespace detail {
// A member of a base of `P`, described as `param` describes it, read through `P` as the
// target rows are.
template <class P, auto Member>
constexpr jsonbook::NamedField base_param(std::string_view key) {
  jsonbook::NamedField row = param<Member>(key);
  row.field.read = &read_target_member<P, Member>;
  row.field.write = nullptr;
  row.field.show = nullptr;
  return row;
}
}  // namespace detail

/// The rows of `at`, `dx`, `dy`, `width` and `height`, for a struct that derives from
/// `Placement`.
template <class P>
[[nodiscard]] constexpr std::array<jsonbook::NamedField, 5> placement_params() {
  static_assert(std::is_base_of_v<Placement, P>, "placement_params is for structs deriving from Placement");
  return {detail::base_param<P, &Placement::at>("at"), detail::base_param<P, &Placement::dx>("dx"),
          detail::base_param<P, &Placement::dy>("dy"), detail::base_param<P, &Placement::width>("width"),
          detail::base_param<P, &Placement::height>("height")};
}

/// The text that names where a command works: `range` when given, else `cell` when it is text.
[[nodiscard]] std::optional<std::string> reference_text(const std::optional<std::string>& range, const AnyParam& cell);
/// The same where `cell` only names the place, as text.
[[nodiscard]] inline const std::optional<std::string>& reference_text(const std::optional<std::string>& range,
                                                                     const std::optional<std::string>& cell) {
  return range ? range : cell;
}

/// The sheet a command works on: `sheet`, else the sheet prefix of the reference text, else
/// the active sheet.
[[nodiscard]] EngineResult<std::size_t> resolve_sheet(const Engine& engine, const std::optional<SheetParam>& sheet,
                                                      const std::optional<std::string>& reference);
/// The cell given under `key`, which may name only the given sheet; none when absent or
/// null. A value that is not text fails as a text that names no cell does.
[[nodiscard]] EngineResult<std::optional<core::CellRef>> resolve_cell(const Engine& engine, const AnyParam& given,
                                                                      std::string_view key, std::size_t sheet);
/// The cell given under `cell`, as `resolve_cell` reads it, else the active cell: where a
/// command that works on one cell works.
[[nodiscard]] EngineResult<core::CellRef> resolve_cell_or_active(const Engine& engine, const AnyParam& cell,
                                                                 std::size_t sheet);
/// The comma-separated ranges of the reference text; the active selection when there is none.
[[nodiscard]] EngineResult<std::vector<core::RangeRef>> resolve_ranges(const Engine& engine,
                                                                       const std::optional<std::string>& reference);

}  // namespace tabulon::engine

namespace tabulon::jsonbook {

template <>
struct Codec<engine::AnyParam> {
  static ReadStatus read(Reader& reader, engine::AnyParam& out) {
    JsonValue value;
    if (auto ok = Codec<JsonValue>::read(reader, value); !ok) return ok;
    out.value = std::move(value);
    return {};
  }
};

/// A text, or an index (a non-negative integer): how a sheet or a column is given. `expect`
/// names both in type errors ("a sheet name or index").
[[nodiscard]] ReadStatus read_text_or_index(Reader& reader, std::variant<std::string, std::uint64_t>& out,
                                            std::string_view expect);

/// A sheet parameter: a name, or an index (a non-negative integer).
template <>
struct Codec<engine::SheetParam> {
  static ReadStatus read(Reader& reader, engine::SheetParam& out);
};
template <>
struct ShapeOf<engine::SheetParam> {
  static constexpr FieldShape shape{json_kind::kString | json_kind::kInteger, true};
};

}  // namespace tabulon::jsonbook
