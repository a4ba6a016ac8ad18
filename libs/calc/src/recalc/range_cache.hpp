// Large ranges read by recalculations, with their criteria and lookup indexes, kept from one
// recalculation to the next. Each entry remembers the column blocks it was read from and
// holds a reference to them; blocks are copied on write while shared, so an entry whose
// blocks are all still in place has exactly the values it holds. Any edit, undo, structural
// change or replaced workbook replaces a block and so retires the entries over it.
//
//   RangeCache cache;
//   auto kept = cache.publish(workbook, 0, rect, values);      // read by a recalculation
//   auto again = cache.find(workbook, 0, rect);                 // null once a cell changed
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/functions/criteria.hpp"
#include "tabulon/functions/lookup_index.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

/// Ranges smaller than this are read afresh each time; larger ones are kept.
inline constexpr std::uint64_t kKeepAboveCells = 64;
/// The most cells (and ranges) kept at once, in one recalculation and across them.
inline constexpr std::uint64_t kMaxKeptCells = 8'000'000;
inline constexpr std::size_t kMaxKeptRanges = 65'536;

/// The column blocks of a sheet a range's cells are stored in, with references that keep
/// them shared: equal fingerprints mean equal stored cells.
struct RangeFingerprint {
  struct Block {
    std::uint32_t band = 0;
    std::uint32_t col = 0;
    std::shared_ptr<const model::ColumnInputs> inputs;
    std::shared_ptr<const model::ColumnResults> results;
  };
  std::vector<Block> blocks;

  [[nodiscard]] static RangeFingerprint of(const model::Sheet& sheet, const core::RangeRef& rect);
  /// Whether the sheet still stores the range in these blocks (cheaper than `of` and ==).
  [[nodiscard]] bool matches(const model::Sheet& sheet, const core::RangeRef& rect) const;
};

/// The kept ranges of one document. Safe to call from several threads; what it hands out
/// never changes once published.
class RangeCache {
 public:
  /// One kept range: its values as a recalculation read them and where they were stored.
  struct Entry {
    std::size_t sheet = 0;
    core::RangeRef rect;
    core::Value values;  // an array of the range's shape
    RangeFingerprint fingerprint;
  };
  using EntryPtr = std::shared_ptr<const Entry>;
  using CriteriaPtr = std::shared_ptr<const std::optional<functions::CriteriaIndex>>;
  using LookupPtr = std::shared_ptr<const functions::LookupIndex>;

  /// At most `max_cells` cells in at most `max_ranges` ranges.
  explicit RangeCache(std::uint64_t max_cells = kMaxKeptCells, std::size_t max_ranges = kMaxKeptRanges)
      : max_cells_(max_cells), max_ranges_(max_ranges) {}

  /// The kept range if its stored cells are unchanged, else null (a stale one is dropped).
  /// With `refresh`, a range whose cells changed since it was kept is read again where they
  /// changed, kept anew and returned. The caller checks that no spill and no formula being
  /// recomputed lies inside.
  [[nodiscard]] EntryPtr find(const model::Workbook& workbook, std::size_t sheet, const core::RangeRef& rect,
                              bool refresh = false);
  /// Keeps values read from stored cells only (no spill, no formula being recomputed
  /// inside), dropping the least recently used ranges beyond the caps. `fingerprint`: the
  /// range's, taken as the values were read (else taken here).
  EntryPtr publish(const model::Workbook& workbook, std::size_t sheet, const core::RangeRef& rect,
                   core::Value values, std::optional<RangeFingerprint> fingerprint = std::nullopt);
  /// The entry's criteria index, built on first request.
  [[nodiscard]] CriteriaPtr criteria_index(const EntryPtr& entry);
  /// The entry's exact-lookup index of a column (a row when `across`), built on first request;
  /// null when the line is outside the range.
  [[nodiscard]] LookupPtr lookup_index(const EntryPtr& entry, std::size_t line, bool across);

  /// hot: a range a recalculation kept, published or not (its formulas were being
  /// recomputed), so later ones keep it from its first read. Dropped with everything else.
  void mark_hot(std::size_t sheet, const core::RangeRef& rect);
  [[nodiscard]] bool is_hot(std::size_t sheet, const core::RangeRef& rect) const;
  /// Drops the ranges whose stored cells changed, and all of them when the sheets differ
  /// from those of the last call (added, removed, renamed or moved).
  void prune(const model::Workbook& workbook);

  /// Number of ranges kept.
  [[nodiscard]] std::size_t size() const;

 private:
  struct Key {
    std::size_t sheet;
    core::RangeRef rect;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  // A lookup index points into its entry's values, so it holds the entry.
  struct Held {
    EntryPtr entry;
    functions::LookupIndex index;
  };
  struct Lookup {
    std::size_t line;
    bool across;
    LookupPtr index;
  };
  struct Record {
    EntryPtr entry;
    CriteriaPtr criteria;
    std::vector<Lookup> lookups;
    std::uint64_t last_used = 0;
  };

  // A range whose cells changed, until the next prune: a new read of it copies the values
  // of the blocks still the same and takes over the lookup index of each line whose own
  // blocks are all still the same.
  struct Retired {
    EntryPtr entry;
    struct Line {
      std::size_t line;
      bool across;
      functions::LookupIndex index;  // over no cells until rebased
    };
    std::vector<Line> lookups;
  };

  Record* record_of(const EntryPtr& entry);  // under the lock
  void erase(std::unordered_map<Key, Record, KeyHash>::iterator it);  // under the lock
  void retire(std::unordered_map<Key, Record, KeyHash>::iterator it);  // under the lock
  void take_over_lookups(const Key& key, Record& record);  // under the lock
  void evict_for(std::uint64_t cells);  // under the lock

  const std::uint64_t max_cells_;
  const std::size_t max_ranges_;
  mutable std::mutex mutex_;
  std::unordered_map<Key, Record, KeyHash> records_;
  std::unordered_set<Key, KeyHash> hot_;  // kept once, published or not
  std::unordered_map<Key, Retired, KeyHash> retired_;
  std::uint64_t cells_ = 0;
  std::uint64_t clock_ = 0;
  std::vector<std::string> sheet_names_;  // seen by the last prune, by position
};

}  // namespace tabulon::calc
