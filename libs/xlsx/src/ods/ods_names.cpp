#include "ods/ods_names.hpp"

#include "tabulon/core/result.hpp"

namespace tabulon::xlsx {

namespace {

struct ElementName {
  std::string_view ns;
  std::string_view local;
  OdsElement kind;
};

constexpr ElementName kElements[] = {
    {kOdsOfficeNs, "document-content", OdsElement::DocumentContent},
    {kOdsOfficeNs, "body", OdsElement::Body},
    {kOdsOfficeNs, "spreadsheet", OdsElement::Spreadsheet},
    {kOdsTableNs, "table", OdsElement::Table},
    {kOdsTableNs, "table-row-group", OdsElement::RowGroup},
    {kOdsTableNs, "table-rows", OdsElement::RowGroup},
    {kOdsTableNs, "table-header-rows", OdsElement::RowGroup},
    {kOdsTableNs, "table-row", OdsElement::TableRow},
    {kOdsTableNs, "table-cell", OdsElement::TableCell},
    {kOdsTableNs, "covered-table-cell", OdsElement::CoveredTableCell},
    {kOdsTextNs, "p", OdsElement::Paragraph},
    {kOdsTextNs, "h", OdsElement::Paragraph},
    {kOdsTextNs, "a", OdsElement::Inline},
    {kOdsTextNs, "span", OdsElement::Inline},
    {kOdsTextNs, "meta", OdsElement::Inline},
    {kOdsTextNs, "meta-field", OdsElement::Inline},
    {kOdsTextNs, "ruby", OdsElement::Inline},
    {kOdsTextNs, "ruby-base", OdsElement::Inline},
    {kOdsTextNs, "s", OdsElement::Space},
    {kOdsTextNs, "tab", OdsElement::Tab},
    {kOdsTextNs, "line-break", OdsElement::LineBreak},
};

}  // namespace

OdsElement classify_ods_element(const ResolvedName& name) {
  if (!name.ns) return OdsElement::Other;
  for (const ElementName& known : kElements)
    if (known.local == name.local && known.ns == *name.ns) return known.kind;
  return OdsElement::Other;
}

CellAttribute classify_cell_attribute(const ResolvedName& name) {
  if (!name.ns) return CellAttribute::Other;
  if (*name.ns == kOdsTableNs) {
    if (name.local == "number-columns-repeated") return CellAttribute::ColumnsRepeated;
    if (name.local == "number-columns-spanned") return CellAttribute::ColumnsSpanned;
    if (name.local == "number-rows-spanned") return CellAttribute::RowsSpanned;
    if (name.local == "formula") return CellAttribute::Formula;
  } else if (*name.ns == kOdsOfficeNs) {
    if (name.local == "value-type") return CellAttribute::OfficeType;
    for (std::size_t i = 0; i < 5; ++i)
      if (name.local == kOdsValueNames[i]) return static_cast<CellAttribute>(static_cast<std::size_t>(CellAttribute::Value) + i);
  } else if (*name.ns == kOdsCalcextNs && name.local == "value-type") {
    return CellAttribute::CalcextType;
  }
  return CellAttribute::Other;
}

XlsxError ods_xml(std::string_view message) { return XlsxError::xml("ODS: " + std::string(message)); }

std::optional<std::uint32_t> parse_ods_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

XlsxResult<std::uint32_t> parse_ods_count(std::optional<std::string_view> value, std::uint32_t largest) {
  if (!value) return 1u;
  const auto count = parse_ods_u32(*value);
  if (!count) return std::unexpected(XlsxError::spreadsheet("invalid ODS repeat or span count"));
  if (*count == 0 || *count > largest) return std::unexpected(XlsxError::too_large("ODS repeat or span exceeds worksheet bounds"));
  return *count;
}

XlsxResult<std::optional<std::string>> unescape_ods_attribute(std::string_view raw) {
  std::string value;
  if (auto done = strict_unescape(raw, value); !done) return std::unexpected(std::move(done).error());
  if (value.size() > kOdsMaxText) return std::unexpected(XlsxError::too_large("ODS attribute exceeds 1 MiB"));
  return std::optional<std::string>(std::move(value));
}

XlsxResult<std::string_view> unescape_ods_attribute_into(std::string_view raw, std::string& storage) {
  if (ods_attribute_is_plain(raw)) return raw;
  if (auto done = strict_unescape(raw, storage); !done) return std::unexpected(std::move(done).error());
  if (storage.size() > kOdsMaxText) return std::unexpected(XlsxError::too_large("ODS attribute exceeds 1 MiB"));
  return std::string_view(storage);
}

// A later attribute of the same name replaces an earlier one.
XlsxResult<std::optional<std::string>> find_ods_attribute(const StrictXmlReader& reader,
                                                          std::span<const StrictXmlAttribute> attributes,
                                                          std::string_view ns, std::string_view local) {
  std::optional<std::string> found;
  for (const StrictXmlAttribute& attribute : attributes) {
    const ResolvedName name = reader.resolve_attribute(attribute.name);
    if (!name.ns || name.local != local || *name.ns != ns) continue;
    TB_TRY(found, unescape_ods_attribute(attribute.raw));
  }
  return found;
}

}  // namespace tabulon::xlsx
