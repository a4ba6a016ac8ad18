// The package metadata of a binary workbook, read more strictly than an Office Open XML
// package's: content types, relationships with unique ids, required parts under their caps,
// and the test that tells such a package from the others.
//
//   TB_TRY(auto types, read_content_types(package));
//   TB_TRY(auto rels, read_xlsb_relationships(package, ""));
//   TB_TRY_STATUS(check_content_type(types, "xl/workbook.bin", kXlsbWorkbookType));
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/xlsx/package.hpp"

namespace tabulon::xlsx {

inline constexpr std::string_view kXlsbWorkbookType = "application/vnd.ms-excel.main";
inline constexpr std::string_view kXlsbSharedStringsType = "application/vnd.ms-excel.sharedStrings";
inline constexpr std::string_view kXlsbWorksheetType = "application/vnd.ms-excel.worksheet";

/// One element directly under a metadata part's root: local name and the unprefixed
/// attributes with their values expanded.
struct MetadataElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;

  /// The first attribute of that name, or null.
  [[nodiscard]] const std::string* attr(std::string_view key) const noexcept;
};

/// The elements under the root of a metadata part, which must be `root` in `ns`.
[[nodiscard]] XlsxResult<std::vector<MetadataElement>> read_package_metadata(std::string_view bytes,
                                                                             std::string_view root,
                                                                             std::string_view ns);
[[nodiscard]] XlsxResult<std::vector<MetadataElement>> read_content_types(PackageReader& reader);
/// The declared content type of `part` (an Override naming it, else a Default for its
/// extension) must be `expected`.
[[nodiscard]] XlsxStatus check_content_type(const std::vector<MetadataElement>& types, std::string_view part,
                                            std::string_view expected);
/// The relationships of `source` ("" for the package's own); a missing part is an error.
[[nodiscard]] XlsxResult<std::vector<Relationship>> read_xlsb_relationships(PackageReader& reader,
                                                                            std::string_view source);
/// The most bytes a binary part may expand to.
inline constexpr std::uint64_t kBinaryPartCap = 536'870'912;
/// A binary part's bytes under the 512 MiB cap; a missing part is an error.
[[nodiscard]] XlsxResult<std::string> read_required_part(PackageReader& reader, std::string_view name);

}  // namespace tabulon::xlsx
