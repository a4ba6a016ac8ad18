// Pivot tables in a package: the cache built from the source cells at save time, the cache
// and table definition parts written from it, and both read back into pivot records.
//
//   auto cache = build_pivot_cache(workbook, sheet.pivots[0], 0);   // or why it cannot be built
//   PivotWriteState state;  write_sheet_pivot_caches(state, workbook, 0, package, sheet_rels);
//   auto tables = read_sheet_pivot_tables(ctx, read_state, "xl/worksheets/sheet1.xml", "Data");
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"
#include "package/package_writer.hpp"
#include "workbook/read_context.hpp"

namespace tabulon::xlsx {

/// Most cells of a pivot source, header row included.
inline constexpr std::uint64_t kMaxPivotSourceCells = 10'000'000;
/// Most shared items one cache field lists.
inline constexpr std::size_t kMaxPivotItems = 1'048'576;
/// Most record cells (data rows times source columns) a cache keeps.
inline constexpr std::uint64_t kMaxPivotRecordCells = 2'000'000;

/// A resolved pivot source: the range with its header row, its sheet, and the element the
/// cache definition names it with.
struct PivotSource {
  core::RangeRef range;
  std::size_t sheet = 0;
  std::string source_xml;
};

/// What the values of one cache field hold.
struct ValueStats {
  double min = 0, max = 0;
  bool has_blank = false, has_text = false, has_number = false, has_fraction = false;
  bool has_logical = false, has_error = false, has_long_text = false;
};

/// The date grouping of one cache field.
struct FieldGroup {
  std::optional<std::size_t> parent;  ///< the field of the next coarser grouping
  std::size_t base = 0;               ///< the field whose dates are grouped
  double start = 0, end = 0;
  model::DateGroup group_by = model::DateGroup::Years;
  std::vector<std::string> items;
};

/// Item indexes by item key: the keys back to back in one text and an open-addressed table of
/// entries, where a map would give each of a field's 100,000 items two blocks of its own.
class ItemKeys {
 public:
  [[nodiscard]] std::optional<std::uint32_t> find(std::string_view key) const;
  /// Adds a key not yet present.
  void add(std::string_view key, std::uint32_t index);
  /// Empties the table and lets its memory go.
  void clear() noexcept;

 private:
  struct Entry {
    std::uint64_t hash = 0;
    std::uint64_t offset = 0;  // of the key in `bytes_`
    std::uint32_t length = 0;
    std::uint32_t index = 0;
  };
  [[nodiscard]] std::string_view key_of(const Entry& entry) const noexcept {
    return std::string_view(bytes_).substr(entry.offset, entry.length);
  }
  void grow();

  std::string bytes_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry + 1, 0 empty; a power of two long
};

struct CacheField {
  std::string name;
  std::uint32_t source_offset = 0;
  bool is_database = true;
  std::optional<std::string> formula;
  ValueStats stats;
  std::vector<core::Value> items;
  ItemKeys item_index;  ///< by item key, while the cache is built
  bool list_items = false;
  std::optional<FieldGroup> group;
  /// Kept from the file a table was read from, for a table written anew: its values as dates,
  /// and the built-in formats of the cache field and of the table's field.
  bool dates = false;
  std::optional<std::uint32_t> cache_num_fmt_id, num_fmt_id;
  std::vector<std::string> item_order;  ///< the order the table listed the items in
};

/// Everything the cache and table writers need for one pivot table.
struct PivotCacheData {
  std::vector<CacheField> fields;
  /// One cache field per entry of the table's rows, then of its columns; none when unmatched.
  std::vector<std::optional<std::size_t>> area_fields;
  std::string source_xml;
  std::size_t record_count = 0;
  /// The records part's body in pieces, in order, never joined (the part is deflated piece by
  /// piece as it is written); none when too large to keep.
  std::optional<std::vector<std::string>> records;
};

/// The source a pivot table's text names; nothing when it does not resolve.
[[nodiscard]] std::optional<PivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                              std::size_t sheet_index, int depth = 0);
/// The cache of a pivot table built from its source cells, or the reason it cannot be built.
[[nodiscard]] std::expected<PivotCacheData, std::string> build_pivot_cache(const model::Workbook& workbook,
                                                                           const model::PivotTable& pivot,
                                                                           std::size_t sheet_index);
/// The label of a value: "(blank)", General number text, the text, TRUE/FALSE, error text.
[[nodiscard]] std::string cache_value_text(const core::Value& value);
/// One cache item element (`m`, `n`, `d`, `s`, `b`, `e`).
[[nodiscard]] std::string cache_item_xml(const core::Value& value, bool uses_1904, bool as_date);
/// A serial as "2024-03-01T00:00:00"; empty when it is not a date.
[[nodiscard]] std::string iso_date_text(bool uses_1904, double serial);
/// The item texts of a date grouping between two serials.
[[nodiscard]] std::vector<std::string> date_group_items(bool uses_1904, model::DateGroup group_by, double start,
                                                        double end);

/// One table definition still to write after the workbook part.
struct PivotTableJob {
  std::string part_name;
  PivotCacheData cache;
  std::size_t sheet = 0, pivot = 0;
  std::uint32_t cache_id = 0;
  const model::PivotFileParts* kept = nullptr;  ///< the parts written as read, for a table as read
};

/// A cache written as read, once for all the tables that shared it in the file.
struct KeptCacheJob {
  std::uint32_t cache_id = 0;
  const model::PivotFileParts* parts = nullptr;
  std::string records_rel;  ///< the id its definition names its records by; empty without them
};

/// The pivot parts numbered during one save.
struct PivotWriteState {
  std::vector<std::pair<std::uint32_t, std::string>> caches;  ///< (cache id, target)
  std::vector<PivotTableJob> table_jobs;
  std::uint32_t table_count = 0;
  std::map<std::string, std::uint32_t> kept_caches;  ///< a kept cache's key -> its cache id
  std::vector<KeptCacheJob> kept_cache_jobs;          ///< written with the table definitions
  /// A kept cache's key -> the cache id and definition built anew for a table that had it.
  std::map<std::string, std::pair<std::uint32_t, std::string>> rebuilt_caches;
};

namespace detail {

/// One table's cache built ahead of its sheet's turn in the save, or why it cannot be; with
/// its records part deflated when the table is surely written anew (it keeps no file parts).
struct BuiltPivotCache {
  std::expected<PivotCacheData, std::string> cache;
  std::optional<XlsxResult<DeflatedEntry>> records;
};

/// The caches of every sheet's pivot tables, built (`build`, on a worker) while the save
/// writes the sheets, and taken sheet by sheet once they are in. Only reads the workbook.
class PivotCachesAhead {
 public:
  explicit PivotCachesAhead(const model::Workbook& workbook);
  /// Whether some table has a cache to build.
  [[nodiscard]] bool any() const noexcept { return any_; }
  /// Builds them all, sheet by sheet, unless another thread has begun to; what it throws (out
  /// of memory) is thrown by `take`.
  void build() noexcept;
  /// The sheet's caches, one per table in order: built here when no thread has begun to
  /// (no worker was free), else waited for.
  [[nodiscard]] std::vector<BuiltPivotCache> take(std::size_t sheet);

 private:
  const model::Workbook& workbook_;
  bool any_ = false;
  std::atomic<bool> begun_{false};
  std::vector<std::vector<BuiltPivotCache>> built_;  // by sheet
  std::mutex mutex_;
  std::condition_variable ready_;
  std::size_t sheets_done_ = 0;  // under `mutex_`
  std::exception_ptr failure_;   // under `mutex_`
};

/// Writes the caches of the sheet's pivot tables and queues their definitions; a table whose
/// cache cannot be built (or whose source is in another workbook) is left out with a save
/// warning. `built`, when given, holds the sheet's caches built ahead. Errors: a records part
/// that cannot be deflated.
[[nodiscard]] XlsxStatus write_sheet_pivot_caches(PivotWriteState& state, const model::Workbook& workbook, std::size_t sheet_index,
                                                PackageWriter& package, Relationships& sheet_rels,
                                                std::vector<BuiltPivotCache>* built = nullptr);
/// The workbook's `pivotCaches` element (empty without caches); adds its relationships.
[[nodiscard]] std::string pivot_caches_xml(const PivotWriteState& state, Relationships& workbook_rels);
/// The distinct number formats of every queued table's value fields, in order.
[[nodiscard]] std::vector<std::string> pivot_value_number_formats(const PivotWriteState& state,
                                                                  const model::Workbook& workbook);
/// The `numFmtId` the styles part gave a format code, or nothing.
using NumFmtLookup = std::function<std::optional<std::uint32_t>(std::string_view)>;
/// Writes every queued table definition.
void write_pivot_table_definitions(const PivotWriteState& state, const model::Workbook& workbook,
                                   PackageWriter& package, const NumFmtLookup& num_fmt_id);

}  // namespace detail

/// The cache list of the workbook part: cache id to cache definition part, and the caches
/// parsed so far (shared by the tables that use them).
struct PivotReadState;
[[nodiscard]] std::shared_ptr<PivotReadState> read_pivot_cache_refs(const XmlElement& workbook_root,
                                                                    std::span<const Relationship> workbook_rels);
/// The pivot tables of one worksheet, in the order of its relationships. Errors: unreadable
/// relationships, a table part over a size limit.
[[nodiscard]] XlsxResult<std::vector<model::PivotTable>> read_sheet_pivot_tables(WorkbookReadContext& ctx,
                                                                                 PivotReadState& state,
                                                                                 std::string_view sheet_part,
                                                                                 std::string_view sheet_name);

}  // namespace tabulon::xlsx
