// The OpenDocument import: the package and its mimetype, an encryption check of the
// manifest, then the content walk.

#include "tabulon/xlsx/ods_reader.hpp"

#include "ods/ods_content.hpp"
#include "ods/ods_names.hpp"
#include "tabulon/core/result.hpp"
#include "xml/xml_strict.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint64_t kPartCap = 536'870'912;
constexpr std::size_t kMaxOpenElements = 256;

XlsxStatus walk_manifest(std::string_view bytes) {
  StrictXmlReader reader(bytes);
  std::size_t depth = 0;
  bool root_seen = false;
  for (;;) {
    auto next = reader.next();
    if (!next) return std::unexpected(ods_xml(next.error().message));
    switch (next->kind) {
      case StrictXmlEventKind::Start:
      case StrictXmlEventKind::Empty: {
        const ResolvedName name = reader.resolve_element(next->name);
        const bool manifest_ns = name.ns && *name.ns == kOdsManifestNs;
        if (manifest_ns && name.local == "encryption-data")
          return std::unexpected(XlsxError::spreadsheet("encrypted ODS files are not supported"));
        if (depth == 0) {
          if (root_seen || !manifest_ns || name.local != "manifest")
            return std::unexpected(ods_xml("expected one manifest:manifest root"));
          root_seen = true;
        }
        if (next->kind == StrictXmlEventKind::Start && ++depth > kMaxOpenElements)
          return std::unexpected(ods_xml("manifest nested too deeply"));
        break;
      }
      case StrictXmlEventKind::End:
        if (depth == 0) return std::unexpected(ods_xml("unexpected manifest closing element"));
        --depth;
        break;
      case StrictXmlEventKind::Doctype: return std::unexpected(ods_xml("DOCTYPE is not supported"));
      case StrictXmlEventKind::Eof:
        if (!root_seen || depth != 0) return std::unexpected(ods_xml("incomplete manifest"));
        return {};
      default: break;
    }
  }
}

}  // namespace

XlsxResult<ImportedWorkbook> read_ods(std::string_view bytes) {
  TB_TRY(PackageReader package, open_package(bytes));
  if (!package_is_ods(bytes)) return std::unexpected(XlsxError::spreadsheet("missing or invalid ODS mimetype"));
  TB_TRY(std::optional<std::string> manifest, read_part_bytes(package, "META-INF/manifest.xml", kPartCap));
  if (manifest) {
    TB_TRY_STATUS(walk_manifest(*manifest));
  }
  TB_TRY(std::optional<std::string> content, read_part_bytes(package, "content.xml", kPartCap));
  if (!content) return std::unexpected(XlsxError::spreadsheet("ODS content.xml is missing"));
  TB_TRY(ImportedWorkbook imported, read_ods_content(*content));
  if (imported.workbook.sheets.empty()) return std::unexpected(XlsxError::spreadsheet("ODS contains no worksheets"));
  return imported;
}

}  // namespace tabulon::xlsx
