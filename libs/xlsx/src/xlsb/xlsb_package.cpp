/*
 * Reads the two XML listings of an OPC package, content types and relationships, and decides from
 * them whether a package is an XLSB workbook. Both listings go through one strict parser that
 * flattens the root's direct children into name and attribute lists, which the callers then filter
 * by element name. Structural faults come back as errors that stop the read, while the final
 * yes-or-no check turns every such error into a plain no. No state is kept between calls.
 */
#include "xlsb/xlsb_package.hpp"

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/xlsx/xlsb_reader.hpp"
#include "xlsb/xlsb_record.hpp"
#include "xml/xml_strict.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// Byte limit handed to the part reader for both XML listings; binary parts use a separate limit.
constexpr std::uint64_t kMetadataCap = 1'048'576;
constexpr std::size_t kMaxMetadataDepth = 256;

// The relationship-type bases a short type is cut from, in the order they are tried.
constexpr std::string_view kTypeBases[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/",
    "http://schemas.microsoft.com/office/2006/relationships/",
};

// Gives the last piece of a known type URI, so the transitional and strict forms of
// ".../relationships/worksheet" both become "worksheet". Any other type keeps its full URI behind
// "unsupported:", so it cannot equal a bare short name.
std::string short_type(std::string_view type) {
  for (std::string_view base : kTypeBases)
    if (type.starts_with(base)) return std::string(type.substr(base.size()));
  return "unsupported:" + std::string(type);
}

std::string repaired(std::string_view name) {
  std::string out;
  core::append_repaired_utf8(out, name);
  return out;
}

// The loop header has no increment because decode_utf8 moves i past each character. Empty text
// counts as white space.
bool all_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (!core::is_white_space(core::decode_utf8(text, i))) return false;
  return true;
}

// Copies the current start tag into owned strings, so the element stays usable after the reader
// moves on. One value that cannot be unescaped fails the whole element.
XlsxResult<MetadataElement> metadata_element(const StrictXmlReader& reader, std::string_view local) {
  MetadataElement element{repaired(local), {}};
  for (const StrictXmlAttribute& attribute : reader.attributes()) {
    // Prefixed attributes and namespace declarations are dropped, so a lookup of "Id" can never
    // hit something like "x:Id".
    if (attribute.name.find(':') != std::string_view::npos || attribute.name == "xmlns") continue;
    std::string value;
    TB_TRY_STATUS(strict_unescape(attribute.raw, value));
    element.attributes.emplace_back(repaired(attribute.name), std::move(value));
  }
  return element;
}

}  // namespace

// Returns the first match by exact, case-sensitive name, or null. The pointer refers into this
// element and lasts only as long as its attribute list is unchanged.
const std::string* MetadataElement::attr(std::string_view key) const noexcept {
  for (const auto& [attribute, value] : attributes)
    if (attribute == key) return &value;
  return nullptr;
}

// Collects only the root's direct children that are in the namespace ns. Deeper or foreign
// elements are skipped, yet still count towards depth and must nest properly. A self-closed root
// is valid and yields an empty list.
XlsxResult<std::vector<MetadataElement>> read_package_metadata(std::string_view bytes, std::string_view root,
                                                               std::string_view ns) {
  StrictXmlReader reader(bytes);
  std::vector<MetadataElement> out;
  // Number of elements now open: 0 means outside the root, 1 means directly inside it.
  std::size_t depth = 0;
  bool root_seen = false;
  for (;;) {
    TB_TRY(StrictXmlEvent event, reader.next());
    switch (event.kind) {
      case StrictXmlEventKind::Start:
      case StrictXmlEventKind::Empty: {
        const ResolvedName name = reader.resolve_element(event.name);
        const bool ours = name.ns && *name.ns == ns;
        if (depth == 0) {
          // At depth 0 an element must be the expected root, and root_seen refuses a second one
          // after the first has closed.
          if (!ours || name.local != root || root_seen) return std::unexpected(xlsb_error("invalid package metadata root"));
          root_seen = true;
        } else if (depth == 1 && ours) {
          TB_TRY(MetadataElement element, metadata_element(reader, name.local));
          out.push_back(std::move(element));
        }
        // An empty element has no End event, so only Start raises the depth. The 256th open level
        // is accepted and the 257th fails.
        if (event.kind == StrictXmlEventKind::Start && ++depth > kMaxMetadataDepth)
          return std::unexpected(xlsb_error("package metadata is nested too deeply"));
        break;
      }
      case StrictXmlEventKind::End:
        if (depth == 0) return std::unexpected(xlsb_error("unexpected metadata end"));
        --depth;
        break;
      case StrictXmlEventKind::Text:
        if (depth == 0 && !all_white_space(event.text)) return std::unexpected(xlsb_error("text outside package metadata"));
        break;
      case StrictXmlEventKind::Reference: {
        // The reference is decoded at every depth, so a malformed one fails the read even where
        // text is otherwise ignored.
        TB_TRY(char32_t cp, strict_reference(event.name));
        if (depth == 0 && !core::is_white_space(cp)) return std::unexpected(xlsb_error("text outside package metadata"));
        break;
      }
      case StrictXmlEventKind::Doctype:
        return std::unexpected(xlsb_error("DOCTYPE in package metadata is unsupported"));
      case StrictXmlEventKind::Eof:
        // Input ending before a root appeared, or with elements still open, is an error rather
        // than a partial list.
        if (!root_seen || depth != 0) return std::unexpected(xlsb_error("incomplete package metadata"));
        return out;
      case StrictXmlEventKind::CData:
      case StrictXmlEventKind::Comment:
      case StrictXmlEventKind::Declaration:
      case StrictXmlEventKind::ProcessingInstruction:
        break;
    }
  }
}

XlsxResult<std::vector<MetadataElement>> read_content_types(PackageReader& reader) {
  TB_TRY(std::optional<std::string> bytes, read_part_bytes(reader, "[Content_Types].xml", kMetadataCap));
  if (!bytes) return std::unexpected(xlsb_error("missing content types"));
  return read_package_metadata(*bytes, "Types", kContentTypesNs);
}

// An Override naming the part wins over a Default for its extension, and within each kind the
// first match counts. Succeeds only when the type found is acceptable for the part.
XlsxStatus check_content_type(const std::vector<MetadataElement>& types, std::string_view part,
                              std::string_view expected) {
  const std::string key = part_key(part);
  const std::string* declared = nullptr;
  bool decided = false;
  for (const MetadataElement& element : types) {
    if (element.name != "Override") continue;
    const std::string* name = element.attr("PartName");
    if (name == nullptr || part_key(*name) != key) continue;
    declared = element.attr("ContentType");
    // Kept apart from declared, because an Override without a ContentType must end in the error
    // below and not fall back to a Default.
    decided = true;
    break;
  }
  if (!decided) {
    // For "xl/workbook.bin" the extension is "bin", which also matches a Default written as "BIN".
    // A name without a dot is compared whole.
    const std::size_t dot = part.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? part : part.substr(dot + 1);
    for (const MetadataElement& element : types) {
      if (element.name != "Default") continue;
      const std::string* ext = element.attr("Extension");
      if (ext == nullptr || !core::eq_ignore_ascii_case(*ext, extension)) continue;
      declared = element.attr("ContentType");
      break;
    }
  }
  // Where the plain workbook type is expected, its macro-enabled variant is accepted as well;
  // other types must match exactly.
  if (declared != nullptr &&
      (*declared == expected ||
       (expected == kXlsbWorkbookType && *declared == "application/vnd.ms-excel.sheet.binary.macroEnabled.main")))
    return {};
  return std::unexpected(xlsb_error("wrong or missing content type for " + std::string(part)));
}

// A missing relationships part is an error here, not an empty list. IDs must be present, non-empty
// and unique, since other parts refer to relationships by ID.
XlsxResult<std::vector<Relationship>> read_xlsb_relationships(PackageReader& reader, std::string_view source) {
  auto [folder, file] = split_part_path_head(source);
  // "xl/workbook.bin" gives "xl/_rels/workbook.bin.rels"; an empty source gives "_rels/.rels", the
  // package's own relationships.
  const std::string rels_name = folder.empty() ? "_rels/" + std::string(file) + ".rels"
                                               : std::string(folder) + "/_rels/" + std::string(file) + ".rels";
  TB_TRY(std::optional<std::string> bytes, read_part_bytes(reader, rels_name, kMetadataCap));
  if (!bytes) return std::unexpected(xlsb_error("missing relationships for " + std::string(source)));
  TB_TRY(std::vector<MetadataElement> elements, read_package_metadata(*bytes, "Relationships", kRelationshipsNs));
  std::vector<Relationship> out;
  for (const MetadataElement& element : elements) {
    if (element.name != "Relationship") continue;
    const std::string* id = element.attr("Id");
    if (id == nullptr || id->empty()) return std::unexpected(xlsb_error("relationship has no ID"));
    for (const Relationship& seen : out)
      if (seen.id == *id) return std::unexpected(xlsb_error("duplicate relationship ID"));
    const std::string* type = element.attr("Type");
    if (type == nullptr) return std::unexpected(xlsb_error("relationship has no type"));
    const std::string* target = element.attr("Target");
    if (target == nullptr) return std::unexpected(xlsb_error("relationship has no target"));
    const std::string* mode = element.attr("TargetMode");
    const bool external = mode != nullptr && *mode == "External";
    // Internal targets are resolved against the source part's folder so they can serve as part
    // names. External ones do not name parts and are kept as written.
    out.push_back(Relationship{*id, short_type(*type), external ? *target : resolve_part_target(folder, *target),
                               external});
  }
  return out;
}

XlsxResult<std::string> read_required_part(PackageReader& reader, std::string_view name) {
  TB_TRY(std::optional<std::string> bytes, read_part_bytes(reader, name, kBinaryPartCap));
  if (!bytes) return std::unexpected(xlsb_error("missing part " + std::string(name)));
  // The explicit move is needed: *bytes is not a plain local variable, so returning it directly
  // would copy the whole part.
  return std::move(*bytes);
}

// Looks only at the listings and never reads the workbook part itself. Exactly one internal office
// document must be related to the package root, because its target is the part whose content type
// is then checked.
bool package_is_xlsb(std::string_view bytes) {
  auto package = open_package(bytes);
  if (!package) return false;
  auto types = read_content_types(*package);
  if (!types) return false;
  auto rels = read_xlsb_relationships(*package, "");
  if (!rels) return false;
  const auto documents = rels_office_document(*rels);
  if (documents.size() != 1 || documents.front()->external) return false;
  return check_content_type(*types, documents.front()->target, kXlsbWorkbookType).has_value();
}

}  // namespace tabulon::xlsx
