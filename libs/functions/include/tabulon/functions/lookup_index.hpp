// An index of one column (or row) of a lookup table for exact lookups: numbers bucketed by
// their 15-digit rounding, plain ASCII texts by their lower case, so a lookup tests only the
// few cells that could equal it. Every answer equals the scan's first (or last) match.
//
//   LookupIndex index(cells.data(), rows, cols);      // column 0 of a rows x cols table
//   index.find_first(Value::number(42));              // position, none, or "scan instead"
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tabulon/core/value.hpp"

namespace tabulon::functions {

class LookupIndex {
 public:
  /// Over `count` cells from `first`, each `stride` cells after the one before; the cells
  /// must outlive the index.
  LookupIndex(const core::Value* first, std::size_t count, std::size_t stride);

  /// The first position whose cell equals the lookup value by lookup equality (numbers
  /// within the 15-digit tolerance, texts ignoring case): nothing inside when none does,
  /// nothing at all when the index cannot answer for this value (a logical, an error, a
  /// wildcard text) and the caller must scan.
  [[nodiscard]] std::optional<std::optional<std::size_t>> find_first(const core::Value& lookup) const;
  /// As `find_first`, but the last equal position.
  [[nodiscard]] std::optional<std::optional<std::size_t>> find_last(const core::Value& lookup) const;
  /// The same index over other cells, from `first` with the same stride, that equal these
  /// position by position; shares what was built instead of building it again.
  [[nodiscard]] LookupIndex rebased(const core::Value* first) const;

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t first = kNone;  // the key's lowest position; kNone: free slot
    std::uint32_t last = kNone;
  };

  [[nodiscard]] std::optional<std::optional<std::size_t>> find(const core::Value& lookup, bool last) const;
  [[nodiscard]] const Slot* slot_of(std::uint64_t key) const noexcept;

  // Open addressing by key (a number's 15-digit rounding, an ASCII text's lower-case hash);
  // the positions of one key are chained ascending through next and descending through prev.
  struct Chains {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> prev;
    std::vector<std::uint32_t> other_texts;  // texts beyond ASCII: tested one by one
  };

  LookupIndex(const core::Value* first, std::size_t stride, std::shared_ptr<const Chains> chains)
      : first_(first), stride_(stride), chains_(std::move(chains)) {}

  const core::Value* first_;
  std::size_t stride_;
  std::shared_ptr<const Chains> chains_;
};

}  // namespace tabulon::functions
