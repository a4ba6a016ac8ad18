// The package under construction, its relationship lists, shared strings and the archive.

#include "package/package_writer.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "tabulon/xlsx/file_kind.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace tabulon::xlsx {

namespace {

// The trailing slash matters, because a kind is appended directly: "worksheet" gives a type ending
// in "relationships/worksheet".
constexpr std::string_view kOfficeDocumentRels =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}  // namespace

// The two kinds tested first have types outside the common prefix. Any other kind is appended to
// the prefix unchecked, so a misspelt one yields a type no reader knows instead of an error.
std::string relationship_type_for_kind(std::string_view kind) {
  if (kind == "core-properties")
    return "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
  if (kind == "vbaProject") return "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
  return std::string(kOfficeDocumentRels) + std::string(kind);
}

std::string Relationships::add_kind(std::string_view kind, std::string_view target) {
  return add_type(relationship_type_for_kind(kind), target);
}

// Skips `relationship_type_for_kind`, so its two special kinds get no special treatment here.
std::string Relationships::add_external_kind(std::string_view kind, std::string_view target) {
  return add(std::string(kOfficeDocumentRels) + std::string(kind), target, true);
}

std::string Relationships::add_type(std::string_view type, std::string_view target) {
  return add(type, target, false);
}

std::string Relationships::add(std::string_view type, std::string_view target, bool external) {
  // The id comes from the count before the push, so the first is rId1. Ids stay unique because
  // entries are only ever appended.
  std::string id = "rId" + std::to_string(entries_.size() + 1);
  entries_.push_back({id, std::string(type), std::string(target), external});
  return id;
}

std::string Relationships::to_xml() const {
  std::string out(kXmlDeclaration);
  out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Entry& entry : entries_) {
    // The id is written unescaped because `add` builds it from "rId" and digits; the type and
    // target come from callers and need escaping.
    out += "<Relationship Id=\"" + entry.id + "\" Type=\"" + xml_escape_attr(entry.type) + "\" Target=\"" +
           xml_escape_attr(entry.target) + "\"";
    if (entry.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  out += "</Relationships>";
  return out;
}

namespace {

constexpr std::uint64_t kSlotIndex = 0xFFFF'FFFFu;

// Clears the low 32 bits, leaving them free for index + 1. The low bits of the hash choose the
// starting slot instead, so the tag adds information the position does not give.
std::uint64_t slot_tag(std::size_t hash) { return static_cast<std::uint64_t>(hash) & ~kSlotIndex; }

}  // namespace

// A flat table of indexes into the texts: a book of a million distinct texts would otherwise
// copy each text into a map node of its own and free them all again after the save.
std::uint32_t SharedStrings::intern(std::string_view text) {
  return intern(text, std::hash<std::string_view>{}(text));
}

std::uint32_t SharedStrings::intern(std::string_view text, std::size_t hash) {
  ++references_;
  // Keeps the table at most half full, counting the text that may be added, so the probe below
  // always meets an empty slot and ends. An empty table grows to 64 slots; with 32 texts held, 2 *
  // 33 exceeds 64 and the next call doubles it, even for a repeated text.
  if (2 * (texts_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = slot_tag(hash);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) {
      // The size is read before the text is appended, so it is the new index and the + 1 keeps
      // index 0 from looking like an empty slot.
      slots_[at] = tag | (texts_.size() + 1);
      texts_.emplace_back(text);
      hashes_.push_back(hash);
      return static_cast<std::uint32_t>(texts_.size() - 1);
    }
    // The cast drops the tag and leaves index + 1.
    const auto index = static_cast<std::uint32_t>(slot) - 1;
    // Equal tags do not prove equal texts, so the text comparison decides and a mismatch moves on
    // to the next slot.
    if ((slot & ~kSlotIndex) == tag && texts_[index] == text) return index;
  }
}

// Entries are keyed by the address of the run list: two separate lists with equal content get two
// entries. The pointer must not be null, as its text is read.
std::uint32_t SharedStrings::intern_rich(const model::RichTextPtr& rich) {
  ++references_;
  auto [it, added] = rich_index_.try_emplace(rich.get(), static_cast<std::uint32_t>(texts_.size()));
  if (!added) return it->second;
  texts_.push_back(rich->text());
  // A placeholder that keeps `hashes_` in step with `texts_`; `grow` skips entries with runs, so
  // it is never used.
  hashes_.push_back(0);
  // Plain texts added since the last entry in runs get null pointers here, which `runs` reports as
  // plain.
  runs_.resize(texts_.size());
  runs_.back() = rich;
  return it->second;
}

// Rebuilds the slots from `hashes_`, since a slot holds only the high half of its hash and the new
// position needs the low bits. The entries are already distinct, so no text is compared.
void SharedStrings::grow() {
  std::vector<std::uint64_t> slots(std::max<std::size_t>(64, 2 * slots_.size()), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    if (runs(i) != nullptr) continue;
    std::size_t at = hashes_[i] & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = slot_tag(hashes_[i]) | (i + 1);
  }
  slots_ = std::move(slots);
}

// The index knows only styles added through this method; one pushed straight onto `dxfs` is not
// found and would be appended again.
std::uint32_t PackageWriter::intern_dxf(const model::Style& style) {
  auto [it, added] = dxf_index_.try_emplace(style, static_cast<std::uint32_t>(dxfs.size()));
  if (added) dxfs.push_back(style);
  return it->second;
}

std::uint32_t intern_dxf(std::vector<model::Style>& dxfs, const model::Style& style) {
  auto it = std::find(dxfs.begin(), dxfs.end(), style);
  if (it != dxfs.end()) return static_cast<std::uint32_t>(it - dxfs.begin());
  dxfs.push_back(style);
  return static_cast<std::uint32_t>(dxfs.size() - 1);
}

PackageWriter::PackageWriter() {
  add_default("rels", "application/vnd.openxmlformats-package.relationships+xml");
  add_default("xml", "application/xml");
}

void PackageWriter::add_part(std::string path, std::optional<std::string_view> content_type,
                             std::string bytes) {
  // The override and the part key both read `path`, so they must come before the move into
  // `parts_`. Without a content type the part relies on the Default of its extension.
  if (content_type) overrides_.emplace_back("/" + path, std::string(*content_type));
  part_keys_.insert(part_key(path));
  parts_.emplace_back(std::move(path), std::move(bytes));
}

void PackageWriter::add_part(std::string path, std::optional<std::string_view> content_type,
                             DeflatedEntry entry) {
  // The path is copied as the key before it is moved on. The empty part added next holds the
  // entry's place in the order, and `finish_pieces` finds the data by path.
  deflated_.insert_or_assign(path, std::move(entry));
  add_part(std::move(path), content_type, std::string());
}

// With a mark at 3 parts, 5 parts present when `add_at` starts and 2 added, the rotation puts the
// new ones at 3 and 4 and shifts the old 3 and 4 to 5 and 6. A later mark at 4 then lands at 4 + 2
// = 6, still just before the part it preceded.
void PackageWriter::move_back(Mark mark, Mark since) {
  const auto place = [](auto& list, std::size_t at, std::size_t from) {
    std::rotate(list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(from),
                list.end());
    return list.size() - from;
  };
  // Each mark filled before this one put its parts before this one's place.
  filled_.parts += place(parts_, mark.parts + filled_.parts, since.parts);
  filled_.overrides += place(overrides_, mark.overrides + filled_.overrides, since.overrides);
  filled_.warnings += place(warnings, mark.warnings + filled_.warnings, since.warnings);
}

bool PackageWriter::has_part(std::string_view path) const { return part_keys_.contains(part_key(path)); }

std::uint32_t PackageWriter::intern_cell_image(const std::shared_ptr<const model::CellPicture>& picture) {
  // Indexes start at 1, so index n is `cell_values_[n - 1]`. The stored shared pointer keeps the
  // object alive, so its address cannot be reused for another key.
  auto [it, added] = cell_value_index_.try_emplace(picture.get(), static_cast<std::uint32_t>(cell_values_.size() + 1));
  if (added) cell_values_.push_back({picture, nullptr});
  return it->second;
}

namespace {

// The rich error types of the errors a cell's `v` cannot hold: the number is the error's
// ERROR.TYPE less one (#SPILL! 8, #CALC! 13).
struct RichErrorType {
  core::CellError error;
  std::int64_t type;
};
constexpr RichErrorType kRichErrorTypes[] = {
    {core::CellError::Spill, 8},   {core::CellError::Connect, 9}, {core::CellError::Blocked, 10},
    {core::CellError::Unknown, 11}, {core::CellError::Field, 12},  {core::CellError::Calc, 13},
};

}  // namespace

// For example, 8 gives Spill, while 7 or 14 gives nothing.
std::optional<core::CellError> rich_error_of_type(std::int64_t error_type) noexcept {
  for (const RichErrorType& t : kRichErrorTypes)
    if (t.type == error_type) return t.error;
  return std::nullopt;
}

std::shared_ptr<const KeptRichValue> rich_error_value(core::CellError error) {
  // Built once: one value per error keeps the package's table of rich values short.
  static const auto kValues = [] {
    // Indexed by error code; codes absent from the table stay null.
    std::array<std::shared_ptr<const KeptRichValue>, core::CellError::kCount> values{};
    for (const RichErrorType& t : kRichErrorTypes) {
      auto value = std::make_shared<KeptRichValue>();
      value->structure = "<s t=\"_error\"><k n=\"errorType\" t=\"i\"/></s>";
      value->values = "<v>" + std::to_string(t.type) + "</v>";
      value->error = t.error;
      values[t.error.code()] = std::move(value);
    }
    return values;
  }();
  // Only the errors the stored form replaces get details: the others are written as they are.
  if (error.code() != core::CellError::Spill && error.code() != core::CellError::Calc) return nullptr;
  return kValues[error.code()];
}

// Uses the same map and list as `intern_cell_image`: after one picture at 1, the first kept value
// gets 2. `rich_error_value` returns the same object for each #SPILL! cell, so they all share one
// index.
std::uint32_t PackageWriter::intern_kept_rich_value(const std::shared_ptr<const KeptRichValue>& value) {
  auto [it, added] = cell_value_index_.try_emplace(value.get(), static_cast<std::uint32_t>(cell_values_.size() + 1));
  if (added) cell_values_.push_back({nullptr, value});
  return it->second;
}

void PackageWriter::add_default(std::string_view extension, std::string_view content_type) {
  // The first type recorded wins, so the constructor's "rels" and "xml" cannot be replaced later.
  defaults_.try_emplace(std::string(extension), std::string(content_type));
}

// Defaults come out sorted by extension, as the map holds them; overrides keep the list order,
// including any moves by `move_back`.
std::string PackageWriter::content_types_xml() const {
  std::string out(kXmlDeclaration);
  out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  for (const auto& [extension, type] : defaults_)
    out += "<Default Extension=\"" + xml_escape_attr(extension) + "\" ContentType=\"" +
           xml_escape_attr(type) + "\"/>";
  for (const auto& [name, type] : overrides_)
    out += "<Override PartName=\"" + xml_escape_attr(name) + "\" ContentType=\"" +
           xml_escape_attr(type) + "\"/>";
  out += "</Types>";
  return out;
}

XlsxResult<std::string> PackageWriter::finish() && {
  auto pieces = std::move(*this).finish_pieces();
  if (!pieces) return std::unexpected(pieces.error());
  return join_pieces(std::move(*pieces));
}

XlsxResult<std::vector<std::string>> PackageWriter::finish_pieces() && {
  ZipWriter zip(kPartDeflateLevel);
  if (auto added = zip.add("[Content_Types].xml", content_types_xml()); !added)
    return std::unexpected(added.error());
  sort_parts_for_writing(parts_);
  for (auto& [path, bytes] : parts_) {
    auto deflated = deflated_.find(path);
    // Parts deflated beforehand are moved into the archive as they are; their `bytes` are empty
    // and must not be written in their place.
    auto added = deflated != deflated_.end() ? zip.add(path, std::move(deflated->second)) : zip.add(path, bytes);
    if (!added) return std::unexpected(added.error());
    // Swapping with a temporary releases the buffer, where `clear` would normally keep its
    // capacity.
    std::string().swap(bytes);  // each part's text goes as soon as it is compressed
  }
  return std::move(zip).finish_pieces();
}

}  // namespace tabulon::xlsx
