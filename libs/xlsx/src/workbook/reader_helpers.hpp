// Small operations the workbook readers share: optional parts read with a warning, unique
// sheet names, print areas and titles, single children, relationships by type.
//
//   std::vector<std::string> warnings;
//   auto styles = read_part_xml_or_warn(package, "xl/styles.xml", warnings);
//   std::string name = unique_sheet_name(existing, "Q1/Q2", 0);   // "Q1Q2"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/xlsx/package.hpp"

namespace tabulon::xlsx {

/// The most warnings one import keeps.
inline constexpr std::size_t kMaxWarnings = 1000;

/// Adds a warning sentence unless the list holds it already or is full.
void add_warning(std::vector<std::string>& warnings, std::string text);

/// A part parsed as XML. Missing: the warning "missing part {}" and nothing. Damaged: the
/// warning "skipped {}: {}" and nothing. A size limit (TooLarge) is returned as the error.
[[nodiscard]] XlsxResult<std::optional<XmlElement>> read_part_xml_or_warn(
    PackageReader& reader, std::string_view name, std::vector<std::string>& warnings);

class XmlStreamParser;

/// What reading a part through a stream parser while it is inflated gave.
struct StreamedPart {
  /// As `read_part_stream`: the bytes inflated, nothing for a missing part, or the error
  /// (a Zip error after the bytes before the damage were parsed).
  XlsxResult<std::optional<std::uint64_t>> read = std::optional<std::uint64_t>();
  /// Bytes that came out, before any damage.
  std::uint64_t inflated = 0;
  /// The parser's error; the rest of the part was still inflated to find damage.
  std::optional<XlsxError> parse_fault;
  /// The text is not UTF-8 as it stands and must be read whole: nothing was parsed. A part
  /// of fewer than 1,024 bytes is then in `whole_bytes` already.
  bool not_utf8 = false;
  std::optional<std::string> whole_bytes;
};

/// Feeds a part to `parser` as it is inflated (a byte-order mark dropped); see
/// `read_part_stream` for `counted_before` and `whole_below`.
[[nodiscard]] StreamedPart stream_part_xml(PackageReader& reader, std::string_view name,
                                           std::uint64_t limit, XmlStreamParser& parser,
                                           std::uint64_t counted_before, std::uint64_t whole_below);

/// A legal sheet name not used by `existing` (compared ignoring ASCII case): forbidden
/// characters dropped, at most 31 characters, "Sheet{position + 1}" when blank, then
/// "{name} ({k})" for k = 2, 3, ... on a clash.
[[nodiscard]] std::string unique_sheet_name(std::span<const std::string> existing,
                                            std::string_view proposed, std::size_t position);

/// The first area of a print-area formula, sheet prefix and "$" dropped.
[[nodiscard]] std::optional<core::RangeRef> parse_print_area_ranges(std::string_view formula);

/// Title rows and columns of a print-titles formula (0-based first and last).
struct PrintTitles {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> rows;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> columns;
};
[[nodiscard]] PrintTitles parse_print_titles(std::string_view formula);

/// The only child with that name, or null when there is none or more than one.
[[nodiscard]] const XmlElement* find_unique_child(const XmlElement& element,
                                                  std::string_view name) noexcept;

/// The first relationship whose short type equals `type` exactly.
[[nodiscard]] const Relationship* find_relationship_by_type(std::span<const Relationship> rels,
                                                            std::string_view type) noexcept;

}  // namespace tabulon::xlsx
