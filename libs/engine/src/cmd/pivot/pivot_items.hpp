// Pivot items: the one item a source value stands for in a row, column or filter field (its
// identity key, label, label-cell value and sort position), their order, and the per-field
// table that interns them.
//
//   PivotItem item = item_label(Value::number(1234.5), DateGroup::None, "#,##0.0", D1900, 0);
//   item.key;    // "n1234.5"          item.label;  // "1,234.5"
//   ItemTable table(DateGroup::Days, "m/d/yyyy", D1900);  std::uint32_t i = table.intern(v, 7);
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/pivot/pivot_index.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"

namespace tabulon::engine::pivot {

/// Sort classes: items sort by class first.
inline constexpr std::uint8_t kClassNumber = 0;  ///< numbers and date groups
inline constexpr std::uint8_t kClassText = 1;
inline constexpr std::uint8_t kClassLogical = 2;
inline constexpr std::uint8_t kClassError = 3;
inline constexpr std::uint8_t kClassBlank = 4;

/// One distinct item of a field. Two values with the same `key` are the same item, which
/// keeps the fields of the first one met.
struct PivotItem {
  std::string key;
  std::string label;      ///< shown in the report, matched by filters and collapsed items
  std::string sort_text;  ///< the label in lower case
  core::Value value;      ///< what a label cell holds
  double sort_number = 0;
  std::uint32_t first_record = 0;
  bool plain_number = false;  ///< an ungrouped number: its label cell keeps the source format
  std::uint8_t sort_class = kClassBlank;
};

/// The item a value stands for under the field's date group and number format.
[[nodiscard]] PivotItem item_label(const core::Value& value, model::DateGroup group, std::string_view number_format,
                                   core::DateSystem date_system, std::uint32_t record);

/// What orders an item, viewed from it (the text stays the item's). `text_prefix` holds the
/// text's first eight bytes, big-endian and padded with zeros: two prefixes that differ order
/// their texts as a byte-wise comparison would, so most comparisons never reach the bytes.
struct ItemSortKey {
  std::string_view sort_text;
  std::uint64_t text_prefix = 0;
  double sort_number = 0;
  std::uint32_t first_record = 0;
  std::uint8_t sort_class = kClassBlank;
};
[[nodiscard]] ItemSortKey sort_key(const PivotItem& item) noexcept;

/// Order of two items under a field's sort: negative, zero or positive.
[[nodiscard]] int compare_sort_keys(const ItemSortKey& a, const ItemSortKey& b, model::PivotSort sort) noexcept;
[[nodiscard]] inline int compare_items(const PivotItem& a, const PivotItem& b, model::PivotSort sort) noexcept {
  return compare_sort_keys(sort_key(a), sort_key(b), sort);
}

/// The item of a file's group that an item falls in (its band of numbers, or the group made
/// by hand that names it); the item itself when none does.
[[nodiscard]] PivotItem grouped_item(PivotItem item, const model::PivotItemGroups& groups);

/// Whether one of the labels (a filter's selection, collapsed items) names the item: its
/// label in any case, or for an ungrouped number, a date among them, the number's general
/// form, which is how a file's cache names the items whatever the source's format.
[[nodiscard]] bool labels_name_item(std::span<const std::string> labels, const PivotItem& item);

/// The items of one field in order of first appearance, with a lookup by key. Numbers and
/// texts already met are found by their bits or bytes, so a repeated value costs one lookup.
class ItemTable {
 public:
  /// `groups`: a file's grouping of the items other than by date, or none.
  ItemTable(model::DateGroup group, std::string number_format, core::DateSystem date_system,
            std::shared_ptr<const model::PivotItemGroups> groups = nullptr)
      : group_(group), format_(std::move(number_format)), date_system_(date_system), groups_(std::move(groups)) {}

  /// The index of the value's item, made from record `record` when new.
  std::uint32_t intern(const core::Value& value, std::uint32_t record);
  [[nodiscard]] const std::vector<PivotItem>& items() const noexcept { return items_; }
  [[nodiscard]] model::DateGroup group() const noexcept { return group_; }

 private:
  // Open addressing over item or text indices: a slot holds a key's hash beside its index,
  // the key itself lives in `items_` or `texts_`, so a key is hashed once and never copied
  // into a node of its own.
  class HashedSlots {
   public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    template <class Equal>
    [[nodiscard]] std::uint32_t find(std::uint32_t hash, Equal&& equal) const {
      if (slots_.empty()) return kNone;
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.index == kNone) return kNone;
        if (slot.hash == hash && equal(slot.index)) return slot.index;
      }
    }
    /// Adds an index whose key is not stored yet.
    void insert(std::uint32_t hash, std::uint32_t index);

   private:
    struct Slot {  // eight bytes, so that a probe of a large table misses the cache less
      std::uint32_t hash = 0;
      std::uint32_t index = kNone;
    };
    void grow();
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
  };
  std::uint32_t intern_slow(const core::Value& value, std::uint32_t record);

  model::DateGroup group_;
  std::string format_;
  core::DateSystem date_system_;
  std::shared_ptr<const model::PivotItemGroups> groups_;
  std::vector<PivotItem> items_;
  HashedSlots by_key_;                 // over `items_`, by key
  PairIndex by_number_bits_;
  std::vector<core::Value> texts_;     // the texts met, each once, byte for byte
  std::vector<std::uint32_t> text_items_;  // per text its item
  HashedSlots by_text_;                // over `texts_`
  // Texts met lately, by the address of their shared bytes: an entry keeps its text alive, so
  // an address it holds cannot come back with other bytes.
  struct RecentText {
    core::Value text;
    std::uint32_t item = 0;
  };
  // Room for a field of a few thousand distinct texts; made at the first text.
  static constexpr std::size_t kRecentTexts = 4096;
  std::vector<RecentText> recent_texts_;
  // Blank, FALSE, TRUE and the error codes: slot -> item, kNoItem until met.
  static constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;
  static constexpr std::size_t kSlots = 3 + core::CellError::kCount;
  std::array<std::uint32_t, kSlots> by_slot_ = filled_slots();
  static constexpr std::array<std::uint32_t, kSlots> filled_slots() {
    std::array<std::uint32_t, kSlots> slots{};
    slots.fill(kNoItem);
    return slots;
  }
};

}  // namespace tabulon::engine::pivot
