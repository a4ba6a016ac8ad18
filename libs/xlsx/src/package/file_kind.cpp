/*
 * Sorts raw file bytes into spreadsheet kinds by their leading signature, and settles what a
 * signature leaves open by asking probes that look inside the container. Bytes that are neither a
 * zip nor a compound file are judged as text or unknown, and only those are then compared with the
 * marks of foreign formats. The rest serves writing: a path's extension picks the workbook
 * variant, the variant picks the content type, and parts are put in a fixed order.
 */
#include "tabulon/xlsx/file_kind.hpp"

#include <algorithm>
#include <array>

#include "tabulon/core/ascii.hpp"
#include "tabulon/xlsx/encryption.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xlsb_reader.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::xlsx {

namespace {

// Compares as unsigned because plain char may be signed: a stored 0xD0 would then read as a
// negative number and never equal the prefix byte. Input shorter than the prefix does not match.
bool starts_with_bytes(std::string_view bytes, std::initializer_list<unsigned char> prefix) {
  if (bytes.size() < prefix.size()) return false;
  std::size_t i = 0;
  for (unsigned char b : prefix)
    if (static_cast<unsigned char>(bytes[i++]) != b) return false;
  return true;
}

// An unset probe counts as "no", so detection falls through to the more general kind of that
// container.
bool ask(FileKindProbes::Probe probe, std::string_view bytes) { return probe && probe(bytes); }

// At most one control byte in twenty and no zero byte among the first 4096 bytes. Bytes from
// 0x80 up are not judged, so text in any 8-bit encoding passes.
bool looks_like_text(std::string_view bytes) {
  std::string_view head = bytes.substr(0, 4096);
  std::size_t controls = 0;
  bool has_zero = false;
  for (char c : head) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0) has_zero = true;
    if (b <= 0x08 || (b >= 0x0E && b <= 0x1F) || b == 0x7F) ++controls;
  }
  // With a full head of 4096 bytes, 204 controls pass (4080) and 205 do not (4100); under 20 bytes
  // a single control is too many. Bytes 0x09 to 0x0D, tab and line breaks among them, are not
  // counted.
  return 20 * controls <= head.size() && !has_zero;
}

}  // namespace

FileKindProbes default_file_kind_probes() {
  FileKindProbes probes;
  probes.package_is_ods = &package_is_ods;
  probes.package_is_xlsb = &package_is_xlsb;
  probes.cfb_is_encrypted_package = &cfb_is_encrypted_package;
  return probes;
}

FileKind detect_file_kind(std::string_view bytes, const FileKindProbes& probes) {
  if (bytes.empty()) return FileKind::Unknown;
  // Local file header, end record of an empty archive, and the spanning marker: a zip may begin
  // with any of the three.
  if (starts_with_bytes(bytes, {0x50, 0x4B, 0x03, 0x04}) ||
      starts_with_bytes(bytes, {0x50, 0x4B, 0x05, 0x06}) ||
      starts_with_bytes(bytes, {0x50, 0x4B, 0x07, 0x08})) {
    if (ask(probes.package_is_ods, bytes)) return FileKind::Ods;
    return ask(probes.package_is_xlsb, bytes) ? FileKind::Xlsb : FileKind::Xlsx;
  }
  if (starts_with_bytes(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) {
    if (ask(probes.cfb_is_encrypted_package, bytes)) return FileKind::EncryptedOoxml;
    return ask(probes.cfb_has_workbook_stream, bytes) ? FileKind::Xls : FileKind::CompoundFile;
  }
  // Byte order marks are tested before the control count, since UTF-16 text in Latin letters is
  // full of zero bytes and would fail it.
  if (starts_with_bytes(bytes, {0xFF, 0xFE}) || starts_with_bytes(bytes, {0xFE, 0xFF}) ||
      starts_with_bytes(bytes, {0xEF, 0xBB, 0xBF}))
    return FileKind::Text;
  return looks_like_text(bytes) ? FileKind::Text : FileKind::Unknown;
}

std::optional<std::string_view> foreign_file_kind(std::string_view bytes) {
  struct Mark {
    std::size_t offset;
    std::string_view bytes;
    // Two letters may as well begin a line of text: such a mark counts only on bytes that are
    // not text.
    bool binary_only;
    std::string_view kind;
  };
  using namespace std::string_view_literals;
  static constexpr Mark kMarks[] = {
      {0, "\x89PNG\r\n\x1A\n"sv, false, "a PNG image"},
      {0, "\xFF\xD8\xFF"sv, false, "a JPEG image"},
      {0, "GIF87a"sv, false, "a GIF image"},
      {0, "GIF89a"sv, false, "a GIF image"},
      {0, "II*\0"sv, false, "a TIFF image"},
      {0, "MM\0*"sv, false, "a TIFF image"},
      {0, "BM"sv, true, "a BMP image"},
      {0, "%PDF-"sv, false, "a PDF document"},
      {0, "\x1F\x8B"sv, false, "a gzip archive"},
      {0, "BZh"sv, true, "a bzip2 archive"},
      {0, "\xFD" "7zXZ\0"sv, false, "an xz archive"},
      {0, "7z\xBC\xAF\x27\x1C"sv, false, "a 7z archive"},
      {0, "Rar!\x1A\x07"sv, false, "a RAR archive"},
      {0, "\x28\xB5\x2F\xFD"sv, false, "a zstd archive"},
      {257, "ustar"sv, false, "a tar archive"},
      {0, "\x7F" "ELF"sv, false, "an ELF executable"},
      {0, "MZ"sv, true, "a PE executable"},
      {0, "\xFE\xED\xFA\xCE"sv, false, "a Mach-O executable"},
      {0, "\xFE\xED\xFA\xCF"sv, false, "a Mach-O executable"},
      {0, "\xCE\xFA\xED\xFE"sv, false, "a Mach-O executable"},
      {0, "\xCF\xFA\xED\xFE"sv, false, "a Mach-O executable"},
  };
  // Without probes no container is opened: any zip or compound file already gives a kind other
  // than Text and Unknown, which is all that is asked here.
  static constexpr FileKindProbes kNoProbes{};
  const FileKind kind = detect_file_kind(bytes, kNoProbes);
  if (kind != FileKind::Text && kind != FileKind::Unknown) return std::nullopt;
  // A WebP image is a RIFF container whose form names it.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "a WebP image";
  for (const Mark& mark : kMarks) {
    if (mark.binary_only && kind == FileKind::Text) continue;
    // The length test must come first, as substr throws when the offset lies past the end. The tar
    // mark needs 257 + 5 = 262 bytes.
    if (bytes.size() >= mark.offset + mark.bytes.size() && bytes.substr(mark.offset, mark.bytes.size()) == mark.bytes)
      return mark.kind;
  }
  return std::nullopt;
}

XlsxVariant xlsx_variant_from_path(std::string_view path) {
  // Trailing separators do not make a component: "dir/Book.xlsm/" names Book.xlsm.
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return XlsxVariant::Xlsx;
  std::size_t dot = name.rfind('.');
  // A dot in first place starts a hidden name, not an extension: ".xlsm" gives Xlsx, while
  // "a.b.XLSM" gives Xlsm.
  if (dot == std::string_view::npos || dot == 0) return XlsxVariant::Xlsx;
  std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || !core::is_valid_utf8(ext))
    return XlsxVariant::Xlsx;
  const std::string lower = core::ascii_lower(ext);
  if (lower == "xlsm") return XlsxVariant::Xlsm;
  if (lower == "xltx") return XlsxVariant::Xltx;
  if (lower == "xltm") return XlsxVariant::Xltm;
  return XlsxVariant::Xlsx;
}

std::string_view workbook_content_type(XlsxVariant variant) {
  switch (variant) {
    case XlsxVariant::Xlsm:
      return "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    case XlsxVariant::Xltx:
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
    case XlsxVariant::Xltm:
      return "application/vnd.ms-excel.template.macroEnabled.main+xml";
    case XlsxVariant::Xlsx:
      break;
  }
  return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
}

// Names are compared exactly, without the folding of part_key: "/xl/workbook.xml" or another
// letter case gets 4.
unsigned part_order_key(std::string_view name) {
  if (name == "_rels/.rels") return 0;
  if (name.starts_with("docProps/")) return 1;
  if (name == "xl/workbook.xml") return 2;
  if (name == "xl/_rels/workbook.xml.rels") return 3;
  return 4;
}

void sort_parts_for_writing(std::vector<PackagePart>& parts) {
  // The sort has to be stable, because all parts with key 4 tie and must keep the order the caller
  // gave them.
  std::stable_sort(parts.begin(), parts.end(), [](const PackagePart& a, const PackagePart& b) {
    return part_order_key(a.first) < part_order_key(b.first);
  });
}

}  // namespace tabulon::xlsx
