// What a file's bytes are, the package flavour a file name asks for, and the order of the
// parts inside a written package.
//
//   if (detect_file_kind(bytes) == FileKind::Xlsx) { /* open_package(bytes) ... */ }
//   xlsx_variant_from_path("Book.XLSM");            // XlsxVariant::Xlsm
//   sort_parts_for_writing(parts);                  // package relationships first
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon::xlsx {

/// What file bytes hold, whatever the file name says.
enum class FileKind : std::uint8_t {
  Xlsx = 0,  ///< a ZIP archive that is not one of the two kinds below (or cannot be opened)
  Xlsb = 1,  ///< a ZIP package whose main document is a binary workbook
  Ods = 2,   ///< an OpenDocument spreadsheet package
  Text = 3,  ///< a byte-order mark, or a start that reads as text
  EncryptedOoxml = 4,  ///< a compound file holding an encrypted package
  Xls = 5,             ///< a compound file holding a legacy workbook stream
  CompoundFile = 6,    ///< any other compound file
  Unknown = 7,         ///< everything else, the empty file included
};

/// The questions detection asks about archives and compound files. Each probe is answered by
/// the reader of its format; one left null answers no.
struct FileKindProbes {
  using Probe = bool (*)(std::string_view bytes);
  Probe package_is_ods = nullptr;
  Probe package_is_xlsb = nullptr;
  Probe cfb_is_encrypted_package = nullptr;
  Probe cfb_has_workbook_stream = nullptr;
};

/// The probes this library answers itself (the OpenDocument package and encrypted package tests).
[[nodiscard]] FileKindProbes default_file_kind_probes();

/// Classifies the whole file content. Never fails.
[[nodiscard]] FileKind detect_file_kind(std::string_view bytes,
                                        const FileKindProbes& probes = default_file_kind_probes());

/// What bytes that are neither a package nor a compound file are when their start is the mark of
/// a well-known format no workbook reader takes (an image, a document, an archive, a program):
/// its name with an article, as "a PNG image"; otherwise nothing. Never fails.
[[nodiscard]] std::optional<std::string_view> foreign_file_kind(std::string_view bytes);

/// The package flavour written on save.
enum class XlsxVariant : std::uint8_t { Xlsx = 0, Xlsm = 1, Xltx = 2, Xltm = 3 };

/// The flavour a file name's extension asks for ("xlsm", "xltx", "xltm"; anything else Xlsx).
[[nodiscard]] XlsxVariant xlsx_variant_from_path(std::string_view path);
/// The content type of the workbook part in a package of that flavour.
[[nodiscard]] std::string_view workbook_content_type(XlsxVariant variant);

/// The rank of a part in a written package: 0 package relationships, 1 document properties,
/// 2 the workbook part, 3 its relationships, 4 everything else (exact, case-sensitive names).
[[nodiscard]] unsigned part_order_key(std::string_view part_name);

/// A part ready to be stored: its name in the archive and its bytes.
using PackagePart = std::pair<std::string, std::string>;
/// Orders parts by rank with a stable sort, so parts of one rank keep the order they were added.
void sort_parts_for_writing(std::vector<PackagePart>& parts);

}  // namespace tabulon::xlsx
