// The package under construction during one save: parts, content types, relationship lists
// and the tables several part writers share; `finish` writes the archive in the fixed order.
//
//   PackageWriter package;
//   package.add_part("xl/styles.xml", kStylesType, text);
//   XlsxResult<std::string> bytes = std::move(package).finish();
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tabulon/core/cell_error.hpp"
#include "tabulon/model/annotations.hpp"
#include "tabulon/model/rich_text.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/table.hpp"
#include "tabulon/xlsx/error.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace tabulon::xlsx {

/// A rich value kept as read that is no picture (the details of an error value): its
/// structure (`s` element) and its values (the `v` elements), as text, and the error it
/// names when it is an error's details (the cell's own `v` holds a stand-in for it).
struct KeptRichValue {
  std::string structure;
  std::string values;
  std::optional<core::CellError> error;
};

/// The error a rich error value's `errorType` names (#SPILL!, #CALC! and the errors of fetched
/// data), or nothing for another number.
[[nodiscard]] std::optional<core::CellError> rich_error_of_type(std::int64_t error_type) noexcept;
/// The details written for an error the file can hold only as a stand-in (#SPILL!, #CALC!),
/// one shared value per error; nothing for an error written as itself.
[[nodiscard]] std::shared_ptr<const KeptRichValue> rich_error_value(core::CellError error);

/// A rich value a save writes for cells: a picture placed in cells or a kept rich value.
struct CellRichValue {
  std::shared_ptr<const model::CellPicture> picture;
  std::shared_ptr<const KeptRichValue> kept;
};

/// The declaration every written XML part begins with, line feed included.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

/// The relationship type URI of a short kind ("worksheet", "core-properties", "vbaProject").
[[nodiscard]] std::string relationship_type_for_kind(std::string_view kind);

/// The ordered relationships of one source part; the n-th added gets the id "rId{n}".
class Relationships {
 public:
  struct Entry {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
  };

  /// An internal relationship of a short kind; returns its id.
  std::string add_kind(std::string_view kind, std::string_view target);
  /// An external relationship, the kind always under the office-document prefix.
  std::string add_external_kind(std::string_view kind, std::string_view target);
  /// An internal relationship with a full type URI.
  std::string add_type(std::string_view type, std::string_view target);
  /// A relationship with a full type URI and the given external flag.
  std::string add(std::string_view type, std::string_view target, bool external);

  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }
  /// The relationships part text.
  [[nodiscard]] std::string to_xml() const;

 private:
  std::vector<Entry> entries_;
};

/// The workbook-wide shared-string table: unique texts in first-use order.
class SharedStrings {
 public:
  /// Counts one reference and returns the text's 0-based index (exact comparison).
  std::uint32_t intern(std::string_view text);
  /// The same with the text's `std::hash`, taken beforehand (on the thread that wrote the cell).
  std::uint32_t intern(std::string_view text, std::size_t hash);
  /// As `intern` for a text in runs: one entry per shared run list, never the entry of the
  /// same text without runs.
  std::uint32_t intern_rich(const model::RichTextPtr& rich);
  /// Counts one more reference to an entry whose index the caller already holds.
  void add_reference() noexcept { ++references_; }
  [[nodiscard]] std::uint64_t references() const noexcept { return references_; }
  [[nodiscard]] const std::vector<std::string>& texts() const noexcept { return texts_; }
  /// The runs of entry i; null for plain text.
  [[nodiscard]] const model::RichText* runs(std::size_t i) const noexcept {
    return i < runs_.size() ? runs_[i].get() : nullptr;
  }

 private:
  void grow();

  std::vector<std::string> texts_;
  std::vector<std::size_t> hashes_;   // of texts_, side by side
  // Open addressing, a power of two long: index + 1 in the low half (0 empty) and the hash's
  // high half above it, so a probe reads a text only where the hashes agree.
  std::vector<std::uint64_t> slots_;
  std::uint64_t references_ = 0;
  // Entries in runs, by entry (empty until the first); they are kept out of `slots_`.
  std::vector<model::RichTextPtr> runs_;
  std::unordered_map<const model::RichText*, std::uint32_t> rich_index_;
};

/// The index of an equal entry of the differential-format list, or the index of a copy
/// appended to it. Linear: the list holds one entry per distinct rule format.
std::uint32_t intern_dxf(std::vector<model::Style>& dxfs, const model::Style& style);

/// The deflate level of a saved package's parts (the largest take the fastest instead).
inline constexpr int kPartDeflateLevel = 6;

/// One save's package. Paths have no leading "/".
class PackageWriter {
 public:
  /// Starts with the two fixed Defaults ("rels" and "xml").
  PackageWriter();

  /// Appends a part; with a content type, an Override for "/" + path first.
  void add_part(std::string path, std::optional<std::string_view> content_type,
                std::string bytes);
  /// The same for a part deflated as it was made (`EntryDeflater` at `kPartDeflateLevel`).
  void add_part(std::string path, std::optional<std::string_view> content_type,
                DeflatedEntry entry);
  /// Records the Default of an extension unless one is recorded already.
  void add_default(std::string_view extension, std::string_view content_type);

  /// Where the parts, content types and warnings added from now on stand, so that parts made
  /// later (once work done beside the writer is in) can be given this place with `add_at`.
  struct Mark {
    std::size_t parts = 0, overrides = 0, warnings = 0;
  };
  [[nodiscard]] Mark mark() const noexcept { return {parts_.size(), overrides_.size(), warnings.size()}; }
  /// Runs `add`, and puts the parts, content types and warnings it added where they would
  /// stand had it run when `mark` was taken. Marks are filled in the order they were taken.
  template <class Add>
  void add_at(Mark mark, Add&& add) {
    const Mark before = this->mark();
    add();
    move_back(mark, before);
  }

  /// `[Content_Types].xml` for the parts added so far.
  [[nodiscard]] std::string content_types_xml() const;
  /// The archive: content types first, then the parts by `part_order_key`, stable.
  [[nodiscard]] XlsxResult<std::string> finish() &&;
  /// The same archive in pieces to be written one after another (`ZipWriter::finish_pieces`).
  [[nodiscard]] XlsxResult<std::vector<std::string>> finish_pieces() &&;

  /// `intern_dxf` on `dxfs` with a hash index, for sheets of many rule formats.
  std::uint32_t intern_dxf(const model::Style& style);

  SharedStrings shared_strings;
  std::vector<model::Style> dxfs;
  /// A cell was written with the dynamic-array metadata.
  bool dynamic_array_written = false;
  /// A formula cell was written without a usable cached value: ask for a full calculation.
  bool full_calc_on_load = false;
  /// Table parts written so far; the next one is table{n+1}.xml.
  std::uint32_t table_parts = 0;
  /// Table names written so far (ASCII lower case) and the sheet that holds each.
  std::map<std::string, std::string> table_names;
  /// The id each written table took in its part, by its record (the workbook outlives the save).
  std::map<const model::Table*, std::uint32_t> table_ids;
  /// The names given slicers, by sheet index and position: the slicer's and its cache's.
  std::map<std::pair<std::size_t, std::size_t>, std::pair<std::string, std::string>> slicer_names;
  /// The slicer names and cache names taken (ASCII lower case); the caches' start with the
  /// workbook's defined names.
  std::unordered_set<std::string> slicer_names_taken, cache_names_taken;
  bool cache_names_seeded = false;
  /// Slicer cache parts written so far, in order: each cache's name and part path.
  std::vector<std::pair<std::string, std::string>> slicer_caches;
  /// The slicers of PivotTables whose caches wait for the PivotTables' caches to be numbered:
  /// the sheet index, the slicer's position and its cache's name.
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> pivot_slicers;
  /// Caches of PivotTable slicers written, in order: each cache's name and part path.
  std::vector<std::pair<std::string, std::string>> pivot_slicer_caches;
  /// Slicer parts written so far; the next is slicer{n+1}.xml.
  std::uint32_t slicer_parts = 0;
  /// The 1-based value-metadata index of a picture placed in cells, by the identity of the
  /// shared object: one object in many cells is written once.
  std::uint32_t intern_cell_image(const std::shared_ptr<const model::CellPicture>& picture);
  /// The same for a kept rich value; pictures and kept values share one numbering.
  std::uint32_t intern_kept_rich_value(const std::shared_ptr<const KeptRichValue>& value);
  /// The rich values of the cells written, in the order of their indexes.
  [[nodiscard]] const std::vector<CellRichValue>& cell_rich_values() const noexcept { return cell_values_; }
  /// Picture and drawing parts written so far; the next are image{n+1} and drawing{n+1}.
  std::uint32_t image_parts = 0;
  std::uint32_t drawing_parts = 0;
  /// Chart parts written so far, classic and extended together; the next is {n+1}.
  std::uint32_t chart_parts = 0;
  /// The data references of extended charts, written as the hidden names `_xlchart.v1.{k}`.
  std::vector<std::string> chart_names;
  /// Sheets with comments written so far; the next set is comments{n+1}.xml.
  std::uint32_t comment_sets = 0;
  /// Authors of threaded comments in first-use order (exact text), by person index.
  std::vector<std::string> persons;
  /// What the save left out, one sentence each.
  std::vector<std::string> warnings;
  /// Whether a part of that name (compared by part key) was added already.
  [[nodiscard]] bool has_part(std::string_view path) const;

  // Kept parts of the source package (passthrough): package relationships waiting for
  // `_rels/.rels`, the names (lower case) kept parts took, and the counter of numbered names.
  std::vector<Relationships::Entry> root_relationships;
  std::unordered_set<std::string> kept_part_keys;
  std::uint32_t kept_name_counter = 0;
  /// Shape-id blocks (1024 ids each) taken by the sheets' legacy drawings, the kept ones first.
  std::unordered_set<std::uint64_t> vml_blocks;

 private:
  // Moves what was added since `since` to the place of `mark` (see `add_at`).
  void move_back(Mark mark, Mark since);

  Mark filled_;  // what `add_at` has put before the marks not yet filled
  std::unordered_map<model::Style, std::uint32_t, model::StyleHash> dxf_index_;
  std::vector<CellRichValue> cell_values_;
  std::unordered_map<const void*, std::uint32_t> cell_value_index_;
  std::vector<std::pair<std::string, std::string>> parts_;
  std::unordered_map<std::string, DeflatedEntry> deflated_;  // by path; their `parts_` bytes empty
  std::unordered_set<std::string> part_keys_;
  std::vector<std::pair<std::string, std::string>> overrides_;
  std::map<std::string, std::string> defaults_;
};

}  // namespace tabulon::xlsx
