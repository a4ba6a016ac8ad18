// The names an OpenDocument spreadsheet is read by: its namespaces, the kinds of the elements
// and cell attributes the import acts on, and the counts and attribute values it reads, with
// the error forms of the reader.
//
//   OdsElement kind = classify_ods_element(reader.resolve_element(event.name));
//   TB_TRY(std::uint32_t repeat, parse_ods_count(value, UINT32_MAX));
//   TB_TRY(auto name, find_ods_attribute(reader, reader.attributes(), kOdsTableNs, "name"));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/xlsx/error.hpp"
#include "xml/xml_strict.hpp"

namespace tabulon::xlsx {

inline constexpr std::string_view kOdsOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kOdsTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kOdsTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kOdsCalcextNs = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
inline constexpr std::string_view kOdsManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

/// The most bytes of an attribute value or of one cell's text.
inline constexpr std::size_t kOdsMaxText = 1'048'576;

/// The kind of an element of the content.
enum class OdsElement : std::uint8_t {
  DocumentContent, Body, Spreadsheet, Table, RowGroup, TableRow, TableCell, CoveredTableCell,
  Paragraph, Inline, Space, Tab, LineBreak, Other,
};

/// Every name, namespace or unbound prefix the import does not act on is Other.
[[nodiscard]] OdsElement classify_ods_element(const ResolvedName& name);

/// The attributes of a cell start the import reads.
enum class CellAttribute : std::uint8_t {
  Other, CalcextType, OfficeType, ColumnsRepeated, ColumnsSpanned, RowsSpanned, Formula,
  Value, DateValue, TimeValue, StringValue, BooleanValue,
};

[[nodiscard]] CellAttribute classify_cell_attribute(const ResolvedName& name);
/// The office attribute that carries a value of this type.
[[nodiscard]] inline CellAttribute ods_value_attribute(const std::optional<std::string_view>& value_type) noexcept {
  if (!value_type) return CellAttribute::Value;
  const std::string_view type = *value_type;
  if (type == "date") return CellAttribute::DateValue;
  if (type == "time") return CellAttribute::TimeValue;
  if (type == "string") return CellAttribute::StringValue;
  if (type == "boolean") return CellAttribute::BooleanValue;
  return CellAttribute::Value;
}
/// The office attribute names of the values, in the order of CellAttribute::Value on.
inline constexpr std::string_view kOdsValueNames[5] = {"value", "date-value", "time-value", "string-value",
                                                       "boolean-value"};

/// An Xml error written "ODS: " and the message.
[[nodiscard]] XlsxError ods_xml(std::string_view message);
/// An optional "+" and one or more digits, at most 4,294,967,295.
[[nodiscard]] std::optional<std::uint32_t> parse_ods_u32(std::string_view text);
/// A repeat or span count: 1 when absent, else 1 to `largest`.
[[nodiscard]] XlsxResult<std::uint32_t> parse_ods_count(std::optional<std::string_view> value, std::uint32_t largest);
/// An attribute value with its references expanded, at most 1 MiB.
[[nodiscard]] XlsxResult<std::optional<std::string>> unescape_ods_attribute(std::string_view raw);
/// Whether `raw` holds nothing to expand (no reference, no white space to normalise, no byte
/// past ASCII), so that the attribute's value is `raw` itself.
[[nodiscard]] inline bool ods_attribute_is_plain(std::string_view raw) noexcept {
  bool plain = raw.size() <= kOdsMaxText;
  for (const char c : raw)
    plain &= static_cast<unsigned char>(c) < 0x80 && c != '&' && c != '\t' && c != '\n' && c != '\r';
  return plain;
}
/// The same as a view: of `raw` itself when it holds nothing to expand, else of `storage`,
/// which receives the expanded value.
[[nodiscard]] XlsxResult<std::string_view> unescape_ods_attribute_into(std::string_view raw, std::string& storage);
/// The value of the last of an element's attributes of that namespace and local name,
/// expanded; prefixes resolve as `reader` has them in scope.
[[nodiscard]] XlsxResult<std::optional<std::string>> find_ods_attribute(
    const StrictXmlReader& reader, std::span<const StrictXmlAttribute> attributes, std::string_view ns,
    std::string_view local);

}  // namespace tabulon::xlsx
