// A set of row intervals answering "which entries meet rows [lo, hi]" in about log time:
// entries sorted by start row with a max-end tree over them, built in bulk; single edits
// land in a small pending set or as removal marks until the next bulk rebuild.
//
//   IntervalIndex<ColumnRangeEntry> idx;
//   idx.insert({0, 99, cell});  idx.rebuild();
//   idx.query(50, 50, [](const ColumnRangeEntry& e) { use(e.cell); });
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "dense_table.hpp"
#include "tabulon/calc/dependency_graph.hpp"

namespace tabulon::calc {

/// A formula reading rows start_row..end_row (inclusive) of the column its index is for.
struct ColumnRangeEntry {
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
  CellKey cell;
  friend auto operator<=>(const ColumnRangeEntry&, const ColumnRangeEntry&) = default;
};

/// A formula reading a rectangle of 65 or more columns of the sheet its index is for.
struct WideRangeEntry {
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_col = 0;
  CellKey cell;
  friend auto operator<=>(const WideRangeEntry&, const WideRangeEntry&) = default;
};

/// A rectangle of a formula group in a per-sheet index: one of its member rectangles, or
/// where one of its areas reaches from one member rectangle. `part` is the rectangle's
/// position, plus the area's position times 65536 for a reach.
struct GroupSpanEntry {
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_col = 0;
  std::uint32_t group = 0;
  std::uint32_t part = 0;
  friend auto operator<=>(const GroupSpanEntry&, const GroupSpanEntry&) = default;
};

}  // namespace tabulon::calc

template <>
struct std::hash<tabulon::calc::GroupSpanEntry> {
  std::size_t operator()(const tabulon::calc::GroupSpanEntry& e) const noexcept {
    return ((std::uint64_t{e.start_row} << 32 | e.end_row) * 0x9E3779B97F4A7C15ULL) ^
           ((std::uint64_t{e.start_col} << 32 | e.end_col) * 0xC2B2AE3D27D4EB4FULL) ^
           ((std::uint64_t{e.group} << 32 | e.part) * 0xFF51AFD7ED558CCDULL);
  }
};

template <>
struct std::hash<tabulon::calc::ColumnRangeEntry> {
  std::size_t operator()(const tabulon::calc::ColumnRangeEntry& e) const noexcept {
    const std::size_t h = std::hash<tabulon::calc::CellKey>{}(e.cell);
    return h ^ ((std::uint64_t{e.start_row} << 32 | e.end_row) * 0x9E3779B97F4A7C15ULL);
  }
};

template <>
struct std::hash<tabulon::calc::WideRangeEntry> {
  std::size_t operator()(const tabulon::calc::WideRangeEntry& e) const noexcept {
    const std::size_t h = std::hash<tabulon::calc::CellKey>{}(e.cell);
    return h ^ ((std::uint64_t{e.start_row} << 32 | e.end_row) * 0x9E3779B97F4A7C15ULL) ^
           ((std::uint64_t{e.start_col} << 32 | e.end_col) * 0xC2B2AE3D27D4EB4FULL);
  }
};

namespace tabulon::calc {

/// Invariants: `removed_` has one mark per entry; an entry is live when it is in
/// `entries_` with mark 0 or in `pending_`, never both.
template <class Entry>
class IntervalIndex {
 public:
  IntervalIndex() { build_tree(); }
  /// An index over the given entries (sorted and de-duplicated here), fully built.
  explicit IntervalIndex(std::vector<Entry> entries) : entries_(std::move(entries)) {
    // Entries gathered in store order usually arrive sorted already.
    if (!std::is_sorted(entries_.begin(), entries_.end()))
      std::sort(entries_.begin(), entries_.end());
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    removed_.assign(entries_.size(), 0);
    build_tree();
  }

  /// Makes the entry live: revives a removed one in place, else adds it to pending.
  void insert(const Entry& entry) {
    const std::size_t idx = find(entry);
    if (idx == kNone) {
      pending_.insert(entry);
    } else if (removed_[idx] != 0) {
      removed_[idx] = 0;
      --removed_count_;
    }
  }

  /// Makes the entry dead: marks it in place, or drops it from pending.
  void remove(const Entry& entry) {
    const std::size_t idx = find(entry);
    if (idx == kNone) {
      pending_.erase(entry);
    } else if (removed_[idx] == 0) {
      removed_[idx] = 1;
      ++removed_count_;
    }
  }

  /// Whether enough edits have gathered to pay for a bulk rebuild.
  bool needs_rebuild() const noexcept {
    return pending_.size() > kIntervalRebuildSlack ||
           removed_count_ > std::max(kIntervalRebuildSlack, entries_.size() / 2);
  }

  /// Folds pending entries in and drops removed ones.
  void rebuild() {
    std::vector<Entry> live;
    live.reserve(entries_.size() - removed_count_ + pending_.size());
    for (std::size_t idx = 0; idx < entries_.size(); ++idx) {
      if (removed_[idx] == 0) live.push_back(entries_[idx]);
    }
    for (Entry& entry : pending_.release()) live.push_back(entry);
    *this = IntervalIndex(std::move(live));
  }

  /// Whether no entry is live.
  bool is_empty() const noexcept { return removed_count_ == entries_.size() && pending_.empty(); }

  IntervalIndexStats stats() const noexcept {
    return {entries_.size(), removed_count_, pending_.size()};
  }

  /// Calls `visit` for every live entry meeting rows [qlo, qhi]: pending entries first, then
  /// sorted entries in order. Only subtrees whose largest end row reaches qlo are entered.
  template <class Visit>
  void query(std::uint32_t qlo, std::uint32_t qhi, Visit&& visit) const {
    for (const Entry& entry : pending_.items()) {
      if (entry.start_row <= qhi && entry.end_row >= qlo) visit(entry);
    }
    if (entries_.empty()) return;
    // Entries [0, limit) start at or before row qhi; none past them can meet the rows.
    const auto past =
        std::upper_bound(entries_.begin(), entries_.end(), qhi,
                         [](std::uint32_t row, const Entry& e) { return row < e.start_row; });
    const std::size_t limit = static_cast<std::size_t>(past - entries_.begin());
    if (limit == 0) return;
    struct Frame {
      std::size_t slot, lo, hi;
    };
    std::array<Frame, 2 * 64> stack;  // depth-first, at most one pending right sibling per level
    std::size_t top = 0;
    stack[top++] = {1, 0, max_end_.size() / 2};
    while (top > 0) {
      const Frame f = stack[--top];
      if (f.lo >= limit || f.slot >= max_end_.size() || max_end_[f.slot] < qlo) continue;
      if (f.hi - f.lo < 2) {
        if (f.lo < entries_.size() && removed_[f.lo] == 0 && entries_[f.lo].end_row >= qlo)
          visit(entries_[f.lo]);
        continue;
      }
      const std::size_t mid = f.lo + (f.hi - f.lo) / 2;
      if (mid < limit) stack[top++] = {2 * f.slot + 1, mid, f.hi};
      stack[top++] = {2 * f.slot, f.lo, mid};
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t find(const Entry& entry) const noexcept {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
    return it != entries_.end() && *it == entry ? static_cast<std::size_t>(it - entries_.begin())
                                                : kNone;
  }

  // Implicit binary tree: leaves P..2P-1 hold the entries' end rows, each inner slot the
  // larger of its children; slot 0 is unused.
  void build_tree() {
    std::size_t leaves = 1;
    while (leaves < entries_.size()) leaves *= 2;
    max_end_.assign(2 * leaves, 0);
    for (std::size_t idx = 0; idx < entries_.size(); ++idx)
      max_end_[leaves + idx] = entries_[idx].end_row;
    for (std::size_t slot = leaves - 1; slot >= 1; --slot) {
      max_end_[slot] = std::max(max_end_[2 * slot], max_end_[2 * slot + 1]);
    }
  }

  std::vector<Entry> entries_;
  std::vector<std::uint8_t> removed_;
  std::vector<std::uint32_t> max_end_;
  std::size_t removed_count_ = 0;
  DenseTable<Entry, SetTraits<Entry>> pending_;
};

}  // namespace tabulon::calc
