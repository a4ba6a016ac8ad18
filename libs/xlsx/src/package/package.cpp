/*
 * Opens a zip package, indexes its entries under normalised names and reads parts from it whole,
 * in slices, as still-deflated data or as XML. The reads through a PackageReader share one atomic
 * count of expanded bytes: room is charged before inflating and handed back where the result is
 * not kept, so parts read on several threads stay under a common budget. Relationship lists build
 * on the same reads, with the path helpers turning relative targets into part names that can be
 * looked up again.
 */
#include "tabulon/xlsx/package.hpp"

#include <algorithm>

#include "package/zip_reader.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint64_t kXmlReadLimit = 536'870'912;
// What one element of a parsed tree holds: the element and the room its parent's list keeps.
constexpr std::uint64_t kHeldBytesPerElement = 2 * sizeof(XmlElement);

std::string_view strip_leading_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

}  // namespace

// Written out because an atomic can be neither copied nor moved; its value is loaded instead. The
// three members are not moved as one step, so no other thread may use either reader meanwhile. The
// source is left with a null archive_ and must not be read from.
PackageReader::PackageReader(PackageReader&& other) noexcept
    : archive_(std::move(other.archive_)), index_(std::move(other.index_)), limits_(other.limits_),
      expanded_(other.expanded_.load()) {}
PackageReader& PackageReader::operator=(PackageReader&& other) noexcept {
  archive_ = std::move(other.archive_);
  index_ = std::move(other.index_);
  limits_ = other.limits_;
  expanded_ = other.expanded_.load();
  return *this;
}
// Defined here, where detail::ZipArchive is a complete type, as the unique_ptr holding it needs
// for deletion.
PackageReader::~PackageReader() = default;

// Gives names as the archive spells them, duplicates included, in entry order. They are views, so
// they must not outlive the reader's archive.
std::vector<std::string_view> PackageReader::part_names() const {
  std::vector<std::string_view> names;
  names.reserve(archive_->entries().size());
  for (const auto& entry : archive_->entries()) names.push_back(entry.name);
  return names;
}

// The form under which parts are indexed and looked up, so that case, backslashes and leading
// slashes make no difference: "\XL\Workbook.xml" becomes "xl/workbook.xml". A name of slashes
// alone becomes empty.
std::string part_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    c = c == '\\' ? '/' : core::ascii_lower(c);
  }
  std::size_t lead = key.find_first_not_of('/');
  key.erase(0, lead == std::string::npos ? key.size() : lead);
  return key;
}

XlsxResult<PackageReader> open_package(std::string_view bytes, const PackageLimits& limits) {
  auto archive = detail::ZipArchive::open(bytes, limits.max_entries);
  if (!archive) return std::unexpected(std::move(archive).error());
  PackageReader reader;
  reader.limits_ = limits;
  reader.archive_ = std::make_unique<detail::ZipArchive>(std::move(*archive));
  const auto& entries = reader.archive_->entries();
  reader.index_.reserve(entries.size());
  // try_emplace keeps the first entry when two names fold to one key, so "xl/a.xml" wins over a
  // later "XL/A.xml". The stored value is a position in entries(), whose order must therefore not
  // change afterwards.
  for (std::size_t i = 0; i < entries.size(); ++i)
    reader.index_.try_emplace(part_key(entries[i].name), static_cast<std::uint32_t>(i));
  return reader;
}

bool package_has_part(const PackageReader& reader, std::string_view name) {
  return reader.index_.contains(part_key(name));
}

// This is the size the archive claims; inflating may yield more or less.
std::optional<std::uint64_t> part_declared_size(const PackageReader& reader, std::string_view name) {
  auto found = reader.index_.find(part_key(name));
  if (found == reader.index_.end()) return std::nullopt;
  return reader.archive_->entries()[found->second].uncompressed_size;
}

bool PackageReader::charge(std::uint64_t bytes) noexcept {
  std::uint64_t now = expanded_.load();
  do {
    // Subtracting from the budget avoids the overflow that `now + bytes` could have, and the first
    // test keeps that subtraction from wrapping. With a budget of 100 and 70 used, 30 is accepted
    // and 40 refused (70 > 60). A failed exchange reloads `now`, so the test runs again on the
    // fresh count.
    if (bytes > limits_.budget || now > limits_.budget - bytes) return false;
  } while (!expanded_.compare_exchange_weak(now, now + bytes));
  return true;
}

void PackageReader::refund(std::uint64_t bytes) noexcept { expanded_.fetch_sub(std::min(bytes, expanded_.load())); }

namespace {

XlsxError over_budget() { return XlsxError::too_large("package expands to more than 1 GB"); }

XlsxError over_limit(std::string_view name, std::uint64_t limit) {
  return XlsxError::too_large(std::string(name) + " expands to more than " + std::to_string(limit) + " bytes");
}

}  // namespace

// A part that is not there gives an empty optional, not an error, and so differs from an empty
// part, which gives an empty string. When inflating fails, `salvaged`, if given, receives what
// came out before the failure, and that stays charged since the caller now holds it.
XlsxResult<std::optional<std::string>> read_part_bytes(PackageReader& reader, std::string_view name,
                                                       std::uint64_t limit, std::string* salvaged) {
  const PackageLimits& limits = reader.limits_;
  const std::uint64_t effective = std::min(limit, limits.max_read);
  auto found = reader.index_.find(part_key(name));
  if (found == reader.index_.end()) return std::optional<std::string>();
  const detail::ZipEntry& entry = reader.archive_->entries()[found->second];
  // Refused on the declared size alone, before anything is charged or inflated.
  if (entry.uncompressed_size > effective)
    return std::unexpected(XlsxError::too_large(
        std::string(name) + " expands to " + std::to_string(entry.uncompressed_size) + " bytes"));
  // The declared size is charged before anything is inflated, so parts read at once on other
  // threads see it; inflating stops one byte past it.
  const std::uint64_t declared = entry.uncompressed_size;
  if (!reader.charge(declared)) return std::unexpected(over_budget());
  auto data = reader.archive_->read(entry, declared, limits.max_reserve, salvaged);
  if (!data) {
    reader.refund(declared);
    if (salvaged != nullptr) reader.expanded_ += salvaged->size();
    return std::unexpected(XlsxError::zip(std::string(name) + ": " + data.error().message));
  }
  // A part that comes out smaller keeps its declared charge: what the package counts then
  // does not depend on which reads ran at once.
  if (data->size() <= declared) return std::optional<std::string>(std::move(*data));
  // More than declared: inflated again, the buffer's room charged before it grows, so what
  // the budget counts is what the reading holds, doubling slack included.
  data->clear();
  // clear() alone keeps the capacity; this asks for the memory back so that the first buffer does
  // not sit beside the second while that one grows.
  data->shrink_to_fit();
  reader.refund(declared);
  std::string out;
  std::uint64_t held = 0;  // the room charged for `out`
  bool refused = false;
  auto produced = reader.archive_->stream(entry, effective, [&](std::string_view slice) {
    const std::uint64_t needed = out.size() + slice.size();
    if (needed > held) {
      // Doubles the room, but to no more than the limit plus this slice. With 100 held and full, a
      // slice of 10 and a limit of 150, the room wanted is 200 and the cap makes it 160. The cap
      // still holds the slice, because `out` is within the limit when the slice arrives.
      const std::uint64_t grown = std::min<std::uint64_t>(std::max(2 * held, needed), effective + slice.size());
      // Only the growth is charged, as `held` is already counted. On refusal the expression sets
      // the flag and returns false, which stops the stream.
      if (!reader.charge(grown - held)) return !(refused = true);
      held = grown;
      out.reserve(static_cast<std::size_t>(grown));
    }
    out.append(slice);
    return true;
  });
  // The stream may report more than `effective`, which is how a part past its limit is noticed.
  // `refused` is looked at first because a stream stopped by the callback says nothing useful
  // about the part itself.
  if (refused || !produced || *produced > effective) {
    reader.refund(held);
    if (refused) return std::unexpected(over_budget());
    if (!produced) {
      if (salvaged != nullptr) {
        // Charged again at the full room, not the text's length, because the string moves out with
        // its capacity.
        reader.expanded_ += held;
        *salvaged = std::move(out);
      }
      return std::unexpected(XlsxError::zip(std::string(name) + ": " + produced.error().message));
    }
    return std::unexpected(over_limit(name, effective));
  }
  return std::optional<std::string>(std::move(out));
}

// Returns the bytes handed to `sink`, counting the slice at which it said stop, or an empty
// optional for an absent part. The sink may already have received slices when an error is
// returned, so its results stand only once the call succeeds.
XlsxResult<std::optional<std::uint64_t>> read_part_stream(PackageReader& reader, std::string_view name,
                                                          std::uint64_t limit,
                                                          const std::function<bool(std::string_view)>& sink,
                                                          std::uint64_t counted_before, std::uint64_t whole_below,
                                                          const std::function<std::span<char>()>& room,
                                                          std::optional<std::uint32_t>* crc_left) {
  // Cleared at once so that no earlier value survives the early returns or the whole-part path,
  // neither of which sets it.
  if (crc_left != nullptr) crc_left->reset();
  const PackageLimits& limits = reader.limits_;
  // Gives back what the caller says is already counted, before the new charge; otherwise a
  // repeated reading would be counted twice against the budget.
  reader.refund(counted_before);
  const std::uint64_t effective = std::min(limit, limits.max_read);
  auto found = reader.index_.find(part_key(name));
  if (found == reader.index_.end()) return std::optional<std::uint64_t>();
  const detail::ZipEntry& entry = reader.archive_->entries()[found->second];
  if (entry.uncompressed_size > effective)
    return std::unexpected(XlsxError::too_large(
        std::string(name) + " expands to " + std::to_string(entry.uncompressed_size) + " bytes"));
  // As for a whole read: the declared size is charged first, anything past it slice by slice
  // before the slice is handed over. A reading the sink stops keeps no charge (it is read
  // again); any other keeps it.
  std::uint64_t charged = entry.uncompressed_size;
  if (!reader.charge(charged)) return std::unexpected(over_budget());
  bool stopped = false;
  std::uint64_t handed = 0;
  const auto settle = [&] {
    if (stopped) reader.refund(charged);
  };
  // A small part inflates whole in one pass (libdeflate, about three times the speed of
  // inflating in slices) and is handed over in slices of that; a larger one, or one that
  // comes out larger than declared, is handed over as it is inflated.
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  // Passing 0 for `whole_below` forces streaming, since no size is below it.
  if (entry.uncompressed_size < whole_below) {
    std::string salvaged;
    auto data = reader.archive_->read(entry, entry.uncompressed_size, limits.max_reserve, &salvaged);
    // A failed read still hands over its salvaged bytes before the error is returned. Data larger
    // than declared is dropped before the sink has seen any of it, so streaming can start from the
    // beginning without repeating bytes.
    if (!data || data->size() <= entry.uncompressed_size) {
      const std::string_view bytes = data ? std::string_view(*data) : std::string_view(salvaged);
      for (std::size_t at = 0; at < bytes.size() && !stopped; at += kSlice) {
        const std::string_view slice = bytes.substr(at, kSlice);
        handed += slice.size();
        stopped = !sink(slice);
      }
      settle();
      if (!data) return std::unexpected(XlsxError::zip(std::string(name) + ": " + data.error().message));
      return std::optional<std::uint64_t>(handed);
    }
  }
  bool refused = false;
  auto produced = reader.archive_->stream(entry, effective, [&](std::string_view slice) {
    // Charges just the part of the slice beyond what is covered: with 100 charged, 90 handed and a
    // slice of 30, 20 more are charged and `charged` becomes 120.
    if (handed + slice.size() > charged) {
      const std::uint64_t more = handed + slice.size() - charged;
      if (!reader.charge(more)) return !(refused = true);
      charged += more;
    }
    handed += slice.size();
    stopped = !sink(slice);
    return !stopped;
  }, room, crc_left);
  // Runs before the error returns, so a reading the sink stopped is refunded whatever the stream
  // reports.
  settle();
  if (refused) return std::unexpected(over_budget());
  if (!produced) return std::unexpected(XlsxError::zip(std::string(name) + ": " + produced.error().message));
  if (*produced > effective) return std::unexpected(over_limit(name, effective));
  return std::optional<std::uint64_t>(handed);
}

// Returns a part's packed bytes with its checksum and size, without packing it anew. An empty
// optional means the part is absent, has no deflated data to give, or did not inflate to its
// declared size.
XlsxResult<std::optional<DeflatedEntry>> read_part_deflated(PackageReader& reader, std::string_view name,
                                                          std::uint64_t limit) {
  const auto found = reader.index_.find(part_key(name));
  if (found == reader.index_.end()) return std::optional<DeflatedEntry>();
  const detail::ZipEntry& entry = reader.archive_->entries()[found->second];
  // Inflates the whole part into a sink that discards it, so that damage, limits and the true size
  // are known before the packed bytes are passed on. The charge for this stays on the count.
  auto read = read_part_stream(reader, name, limit, [](std::string_view) { return true; }, 0, 0);
  if (!read) return std::unexpected(std::move(read).error());
  const std::optional<std::string_view> packed = reader.archive_->deflated_data(entry);
  if (!packed || !*read || **read != entry.uncompressed_size) return std::optional<DeflatedEntry>();
  DeflatedEntry out;
  out.packed.emplace_back(*packed);
  out.crc = entry.crc;
  out.size = entry.uncompressed_size;
  return std::optional<DeflatedEntry>(std::move(out));
}

XlsxResult<std::optional<XmlElement>> read_part_as_xml(
    PackageReader& reader, std::string_view name, std::span<const std::string_view> intercepted,
    const XmlVisitor& visitor) {
  auto bytes = read_part_bytes(reader, name, kXmlReadLimit);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  if (!*bytes) return std::optional<XmlElement>();
  // A tree held whole takes far more than its text (a 5-byte "<xf/>" is an element of its
  // own): the elements it may hold must fit what is left of the budget before it is parsed.
  // The room is given back once parsed, as the caller reads the tree and lets it go, so
  // trees read one after another do not add up. Intercepted elements are handed on, not held.
  std::uint64_t tree_room = 0;
  if (intercepted.empty()) {
    // Counting '<' gives an upper bound, since each element has at least one: "<a><b/></a>" counts
    // 3 for 2 elements.
    tree_room = static_cast<std::uint64_t>(std::ranges::count(**bytes, '<')) * kHeldBytesPerElement;
    if (!reader.charge(tree_room)) return std::unexpected(over_budget());
  }
  auto root = parse_xml(**bytes, intercepted, visitor);
  // Comes before the error test so that a failed parse gives its room back too.
  reader.refund(tree_room);
  if (!root) {
    XlsxError error = std::move(root).error();
    // Only XML errors gain the part's name; other kinds pass through unchanged.
    if (error.kind == XlsxErrorKind::Xml) error.message = std::string(name) + ": " + error.message;
    return std::unexpected(std::move(error));
  }
  return std::optional<XmlElement>(std::move(*root));
}

// Splits "/xl/worksheets/sheet1.xml" into "xl/worksheets" and "sheet1.xml"; without a slash the
// folder is empty. Both are views into `path`.
std::pair<std::string_view, std::string_view> split_part_path_head(std::string_view path) {
  path = strip_leading_slashes(path);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Empty segments are dropped, so "xl//a/" gives "xl" and "a", and an empty path gives none.
std::vector<std::string_view> split_path_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return segments;
}

// Joins a target to the folder of the part that refers to it: "xl/worksheets" with
// "../drawings/d1.xml#a" gives "xl/drawings/d1.xml". A leading slash makes the target start from
// the package root, and ".." at the root is ignored.
std::string resolve_part_target(std::string_view base_folder, std::string_view target) {
  std::string cleaned(target);
  std::replace(cleaned.begin(), cleaned.end(), '\\', '/');
  if (std::size_t hash = cleaned.find('#'); hash != std::string::npos) cleaned.resize(hash);
  // Holds views into `cleaned` and `base_folder`, so `cleaned` must not be altered from here on.
  std::vector<std::string_view> segments;
  if (cleaned.empty() || cleaned.front() != '/') segments = split_path_segments(base_folder);
  for (std::string_view segment : split_path_segments(cleaned)) {
    if (segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string out;
  for (std::string_view segment : segments) {
    if (!out.empty()) out.push_back('/');
    out.append(segment);
  }
  return out;
}

std::vector<Relationship> parse_relationship_list(const XmlElement& root, std::string_view folder) {
  std::vector<Relationship> out;
  for (const auto& child : root.children) {
    if (child.name != "Relationship") continue;
    auto id = child.attr_raw("Id");
    auto target = child.attr_raw("Target");
    if (!id || !target) continue;
    Relationship rel;
    rel.id = std::string(*id);
    std::string_view type = child.attr_raw("Type").value_or("");
    // Keeps only the last segment of the type URI, so types compare equal whichever namespace
    // precedes it.
    if (std::size_t slash = type.rfind('/'); slash != std::string_view::npos)
      type.remove_prefix(slash + 1);
    rel.type = std::string(type);
    auto mode = child.attr_raw("TargetMode");
    rel.external = mode && core::eq_ignore_ascii_case(*mode, "External");
    // A target that is only a fragment names a place in the workbook (a shape's link to a
    // cell), no part: it stays as written.
    const bool place = core::trim_white_space(*target).starts_with('#');
    // Resolving would damage an external target: its fragment would be cut and the double slash
    // after a URL scheme collapsed. A bare fragment would resolve to the folder itself.
    rel.target = rel.external || place ? std::string(*target) : resolve_part_target(folder, *target);
    out.push_back(std::move(rel));
  }
  return out;
}

namespace {

// The pointers refer into `rels`, so its storage must stay in place while they are used.
std::vector<const Relationship*> rels_of_type(std::span<const Relationship> rels,
                                              std::string_view type) {
  std::vector<const Relationship*> out;
  for (const auto& rel : rels)
    if (rel.type == type) out.push_back(&rel);
  return out;
}

}  // namespace

std::vector<const Relationship*> rels_office_document(std::span<const Relationship> rels) {
  return rels_of_type(rels, "officeDocument");
}

std::vector<const Relationship*> rels_shared_strings(std::span<const Relationship> rels) {
  return rels_of_type(rels, "sharedStrings");
}

// Looks in the `_rels` folder beside the part: "xl/workbook.xml" leads to
// "xl/_rels/workbook.xml.rels", and an empty name to "_rels/.rels", the package's own list. A
// missing or malformed list gives no relationships, while a failed read is an error.
XlsxResult<std::vector<Relationship>> read_part_relationships(PackageReader& reader,
                                                              std::string_view name) {
  auto [folder, file] = split_part_path_head(name);
  std::string rels_name = folder.empty()
                              ? "_rels/" + std::string(file) + ".rels"
                              : std::string(folder) + "/_rels/" + std::string(file) + ".rels";
  auto bytes = read_part_bytes(reader, rels_name, kXmlReadLimit);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  if (!*bytes) return std::vector<Relationship>();
  auto root = parse_xml(**bytes);
  if (!root) return std::vector<Relationship>();
  // Targets are relative to the folder of the part itself, not to `_rels`.
  return parse_relationship_list(*root, folder);
}

bool package_is_ods(std::string_view bytes) {
  auto archive = detail::ZipArchive::open(bytes, PackageLimits{}.max_entries);
  if (!archive) return false;
  for (const auto& entry : archive->entries()) {
    if (entry.name != "mimetype") continue;
    // 46 is the length of the media type compared below, so an entry of any other size is turned
    // down without being inflated. The first entry named "mimetype" decides.
    if (entry.uncompressed_size != 46) return false;
    auto data = archive->read(entry, 46, 46);
    return data && *data == "application/vnd.oasis.opendocument.spreadsheet";
  }
  return false;
}

}  // namespace tabulon::xlsx
