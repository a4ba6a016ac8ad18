// Access to the parts of a ZIP-based workbook package: lookup by name in any letter case,
// reads under size limits and an expansion budget, relationships with resolved targets.
//
//   auto package = open_package(bytes);                          // XlsxResult<PackageReader>
//   auto rels = read_part_relationships(*package, "xl/workbook.xml");
//   auto sheet = read_part_as_xml(*package, "xl/worksheets/sheet1.xml");
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tabulon/xlsx/error.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace tabulon::xlsx {

namespace detail {
class ZipArchive;
}

/// The limits that keep a hostile package from exhausting memory.
struct PackageLimits {
  std::uint64_t max_entries = 200'000;
  std::uint64_t max_read = 536'870'912;    ///< per read; also the limit for XML parts
  std::uint64_t budget = 1'073'741'824;    ///< expanded bytes over all reads of one reader
  std::uint64_t max_reserve = 16'777'216;  ///< buffer reserved before a read
};

/// One relationship of a part. `type` is the text after the Type's last "/"; `target` is a
/// resolved part name for an internal relationship and the text as written for an external one.
struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;

  friend bool operator==(const Relationship&, const Relationship&) = default;
};

/// An opened package over bytes the caller keeps alive and unchanged while it exists.
class PackageReader {
 public:
  PackageReader(PackageReader&&) noexcept;
  PackageReader& operator=(PackageReader&&) noexcept;
  ~PackageReader();

  /// Entry names as stored, in central-directory order (duplicates included).
  [[nodiscard]] std::vector<std::string_view> part_names() const;
  /// Expanded bytes read so far through this reader.
  [[nodiscard]] std::uint64_t expanded_bytes() const noexcept { return expanded_.load(); }

 private:
  PackageReader() = default;
  friend XlsxResult<PackageReader> open_package(std::string_view, const PackageLimits&);
  friend bool package_has_part(const PackageReader&, std::string_view);
  friend std::optional<std::uint64_t> part_declared_size(const PackageReader&, std::string_view);
  friend XlsxResult<std::optional<std::string>> read_part_bytes(PackageReader&, std::string_view,
                                                                std::uint64_t, std::string*);
  friend XlsxResult<std::optional<std::uint64_t>> read_part_stream(PackageReader&, std::string_view, std::uint64_t,
                                                                   const std::function<bool(std::string_view)>&,
                                                                   std::uint64_t, std::uint64_t,
                                                                   const std::function<std::span<char>()>&,
                                                                   std::optional<std::uint32_t>*);
  friend XlsxResult<std::optional<DeflatedEntry>> read_part_deflated(PackageReader&, std::string_view, std::uint64_t);
  friend XlsxResult<std::optional<XmlElement>> read_part_as_xml(PackageReader&, std::string_view,
                                                                std::span<const std::string_view>, const XmlVisitor&);

  /// Charges `bytes` against the budget before they are inflated; false, charging nothing,
  /// when they would pass it.
  bool charge(std::uint64_t bytes) noexcept;
  /// Gives back bytes charged and not kept.
  void refund(std::uint64_t bytes) noexcept;

  std::unique_ptr<detail::ZipArchive> archive_;
  std::unordered_map<std::string, std::uint32_t> index_;
  PackageLimits limits_;
  /// One budget for every reader thread (the shared strings, several sheets and the pieces of
  /// sheets are read at once): a read charges it before it inflates, so reads running together
  /// never pass it between them.
  std::atomic<std::uint64_t> expanded_ = 0;
};

/// Opens a package: at most `limits.max_entries` entries; of entries whose keys collide, the
/// first in the central directory wins.
[[nodiscard]] XlsxResult<PackageReader> open_package(std::string_view bytes,
                                                     const PackageLimits& limits = {});

/// The lookup key of a part name: "\" as "/", leading "/" removed, ASCII letters lower-cased.
[[nodiscard]] std::string part_key(std::string_view name);
[[nodiscard]] bool package_has_part(const PackageReader& reader, std::string_view name);
/// The expanded size a part's directory entry declares (untrusted), or nothing when missing.
[[nodiscard]] std::optional<std::uint64_t> part_declared_size(const PackageReader& reader, std::string_view name);


/// A part's bytes, nothing when the package has no such part, or an error (TooLarge past the
/// limit or the budget, Zip for damage). The declared size is charged before inflating (and
/// kept when the part comes out smaller); a part that comes out larger is charged as it
/// inflates. A failed read keeps no charge but for the bytes salvaged. When the compressed data is cut off or damaged and
/// `salvaged` is given, it receives the bytes inflated before the damage.
[[nodiscard]] XlsxResult<std::optional<std::string>> read_part_bytes(PackageReader& reader,
                                                                     std::string_view name,
                                                                     std::uint64_t limit,
                                                                     std::string* salvaged = nullptr);
/// A part's bytes handed to `sink` a slice at a time as they are inflated (`sink` returns
/// false to stop early). Gives the bytes handed over, or nothing when the package has no such
/// part. Errors as `read_part_bytes`; a Zip error comes after the slices inflated before the
/// damage. The bytes count against the budget unless `sink` stopped the reading;
/// `counted_before` are bytes an earlier whole reading of the same part counted, which are
/// not counted twice. A part declaring less than `whole_below` bytes is inflated whole first
/// (faster) and handed over in slices of that. A larger one is inflated straight into the
/// spans `room` gives, if given: a slice that begins where the last span began is already in
/// the caller's buffer; any other (a part stored, or read again after damage) is not. With
/// `room`, `crc_left` may take the check of the part's CRC off the inflating thread: when it
/// is given back set, the caller checks that CRC over every byte handed over (and treats a
/// mismatch as the damage it is); when left empty, the part was checked here.
[[nodiscard]] XlsxResult<std::optional<std::uint64_t>> read_part_stream(
    PackageReader& reader, std::string_view name, std::uint64_t limit,
    const std::function<bool(std::string_view)>& sink, std::uint64_t counted_before = 0,
    std::uint64_t whole_below = std::uint64_t{64} << 20, const std::function<std::span<char>()>& room = {},
    std::optional<std::uint32_t>* crc_left = nullptr);
/// A part's deflated stream as the package holds it, for a writer to copy without deflating
/// it again: inflated once here, a slice at a time, so that damage is found now and never
/// copied, but not kept. Nothing when the package has no such part, holds it other than
/// deflated, or its text comes out other than its directory entry declares. Errors and
/// charges as `read_part_stream`.
[[nodiscard]] XlsxResult<std::optional<DeflatedEntry>> read_part_deflated(PackageReader& reader, std::string_view name,
                                                                          std::uint64_t limit);
/// A part parsed as XML (optionally with intercepted elements), or nothing when missing. The
/// elements a tree may hold must fit what is left of the budget (TooLarge when they do not).
[[nodiscard]] XlsxResult<std::optional<XmlElement>> read_part_as_xml(
    PackageReader& reader, std::string_view name,
    std::span<const std::string_view> intercepted = {}, const XmlVisitor& visitor = {});
/// The relationships of a part ("" for the package's own), in document order. A missing or
/// unparsable relationships part gives an empty list.
[[nodiscard]] XlsxResult<std::vector<Relationship>> read_part_relationships(PackageReader& reader,
                                                                            std::string_view name);
/// The `Relationship` children of a relationships part, internal targets resolved from `folder`.
[[nodiscard]] std::vector<Relationship> parse_relationship_list(const XmlElement& root,
                                                                std::string_view folder);

/// The relationships whose short type is exactly "officeDocument".
[[nodiscard]] std::vector<const Relationship*> rels_office_document(
    std::span<const Relationship> rels);
/// The relationships whose short type is exactly "sharedStrings".
[[nodiscard]] std::vector<const Relationship*> rels_shared_strings(
    std::span<const Relationship> rels);

/// Folder and file name of a part path, leading "/" removed ("xl/worksheets", "sheet1.xml").
[[nodiscard]] std::pair<std::string_view, std::string_view> split_part_path_head(
    std::string_view path);
/// The part a relationship target names, seen from a part in `base_folder`; ".." never climbs
/// above the package root and "\" counts as "/".
[[nodiscard]] std::string resolve_part_target(std::string_view base_folder,
                                              std::string_view target);
/// The non-empty pieces between "/" separators.
[[nodiscard]] std::vector<std::string_view> split_path_segments(std::string_view path);

/// Whether the bytes are an OpenDocument spreadsheet package (its "mimetype" entry). Never fails.
[[nodiscard]] bool package_is_ods(std::string_view bytes);

}  // namespace tabulon::xlsx
