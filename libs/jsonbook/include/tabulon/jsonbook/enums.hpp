// Enumerations in the JSON workbook form: a bare variant name, or an object with one key
// naming the variant and its payload as the value (null for a variant without data).
//
//   auto v = read_json<model::Visibility>(R"("Hidden")");          // Hidden
//   read_json<model::Visibility>(R"("hidden")").error().message;
//   // "unknown variant `hidden`, expected one of `Visible`, `Hidden`, `VeryHidden`"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/jsonbook/reader.hpp"

namespace tabulon::model {
enum class ViewMode : std::uint8_t;
enum class Visibility : std::uint8_t;
enum class Underline : std::uint8_t;
enum class VertAlign : std::uint8_t;
enum class PatternType : std::uint8_t;
enum class BorderStyle : std::uint8_t;
enum class HAlign : std::uint8_t;
enum class VAlign : std::uint8_t;
enum class Orientation : std::uint8_t;
enum class PivotLayout : std::uint8_t;
enum class PivotSort : std::uint8_t;
enum class DateGroup : std::uint8_t;
enum class PivotFunc : std::uint8_t;
enum class ShowAs : std::uint8_t;
enum class ValidationOp : std::uint8_t;
enum class LineDash : std::uint8_t;
enum class ShapeKind : std::uint8_t;
enum class TextAlign : std::uint8_t;
enum class TextAnchor : std::uint8_t;
enum class SparklineKind : std::uint8_t;
enum class TotalsFunc : std::uint8_t;
enum class ValidationKind : std::uint8_t;
enum class ErrorStyle : std::uint8_t;
enum class AnchorMode : std::uint8_t;
enum class ChartKind : std::uint8_t;
enum class LegendPos : std::uint8_t;
}  // namespace tabulon::model

namespace tabulon::jsonbook {

/// What a variant carries: nothing, one value, a fixed array of values, or named fields.
enum class VariantKind : std::uint8_t { Unit, Newtype, Tuple, Struct };

/// An enumeration described as data: its variant names in index order and, for those with
/// data, each variant's kind (empty: every variant is a unit variant).
struct EnumSpec {
  std::span<const std::string_view> names;
  std::span<const VariantKind> kinds;

  [[nodiscard]] VariantKind kind(std::size_t index) const noexcept {
    return kinds.empty() ? VariantKind::Unit : kinds[index];
  }
};

/// The variant named exactly `name`, or the error "unknown variant `{name}`, expected {list}"
/// (" or " between two names, "one of " and ", " for more), without position.
[[nodiscard]] ReadResult<std::size_t> lookup_variant(const EnumSpec& spec, std::string_view name);

/// The variant read and where the reader stands: for a variant with data in the object
/// form, at its payload, with `in_object` set so that `finish_variant` takes the brace.
struct VariantHead {
  std::size_t index = 0;
  bool in_object = false;
};
/// Reads an enumeration's name; a unit variant is read whole (its null payload included).
[[nodiscard]] ReadResult<VariantHead> read_variant_head(Reader& reader, const EnumSpec& spec);
/// After a payload: whitespace and the closing brace ("expected value" for anything else).
[[nodiscard]] ReadStatus finish_variant(Reader& reader, const VariantHead& head);
/// A whole enumeration whose variants are all unit variants.
[[nodiscard]] ReadResult<std::size_t> read_unit_variant(Reader& reader, const EnumSpec& spec);

/// An enumeration type's description; specialised per enumeration.
template <class E>
struct EnumOf;

template <class E>
concept UnitEnum = requires { EnumOf<E>::spec; } && std::is_enum_v<E>;

#define TB_JSONBOOK_ENUM(Type)           \
  template <>                            \
  struct EnumOf<model::Type> {           \
    static const EnumSpec spec;          \
  }
TB_JSONBOOK_ENUM(ViewMode);
TB_JSONBOOK_ENUM(Visibility);
TB_JSONBOOK_ENUM(Underline);
TB_JSONBOOK_ENUM(VertAlign);
TB_JSONBOOK_ENUM(PatternType);
TB_JSONBOOK_ENUM(BorderStyle);
TB_JSONBOOK_ENUM(HAlign);
TB_JSONBOOK_ENUM(VAlign);
TB_JSONBOOK_ENUM(Orientation);
TB_JSONBOOK_ENUM(PivotLayout);
TB_JSONBOOK_ENUM(PivotSort);
TB_JSONBOOK_ENUM(DateGroup);
TB_JSONBOOK_ENUM(PivotFunc);
TB_JSONBOOK_ENUM(ShowAs);
TB_JSONBOOK_ENUM(ValidationOp);
TB_JSONBOOK_ENUM(LineDash);
TB_JSONBOOK_ENUM(ShapeKind);
TB_JSONBOOK_ENUM(TextAlign);
TB_JSONBOOK_ENUM(TextAnchor);
TB_JSONBOOK_ENUM(SparklineKind);
TB_JSONBOOK_ENUM(TotalsFunc);
TB_JSONBOOK_ENUM(ValidationKind);
TB_JSONBOOK_ENUM(ErrorStyle);
TB_JSONBOOK_ENUM(AnchorMode);
TB_JSONBOOK_ENUM(ChartKind);
TB_JSONBOOK_ENUM(LegendPos);
#undef TB_JSONBOOK_ENUM

}  // namespace tabulon::jsonbook
