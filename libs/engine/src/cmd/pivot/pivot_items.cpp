/*
 * Turns source values into pivot items, interns them per field and orders them. ItemTable::intern
 * answers for values already met from quick lookups by number bits, text bytes or fixed slot. The
 * rest go to intern_slow, which builds the item with item_label, swaps it for its group through
 * grouped_item, then finds it by key or appends it. The index returned is a position in items_,
 * which only grows at its end, so it stays valid. Sorting works on keys that sort_key derives from
 * finished items.
 */
#include "cmd/pivot/pivot_items.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <compare>
#include <functional>
#include <optional>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::pivot {

using core::Value;
using model::DateGroup;

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// std::to_chars without a precision writes the shortest digits that read back to the same double,
// so two different finite numbers never share a key.
std::string shortest_text(double x) {
  std::array<char, 32> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), x).ptr;
  return std::string(buf.data(), end);
}

// A date group's label and sort number, or nothing when the number is no date serial.
std::optional<std::pair<std::string, double>> group_of(double serial, DateGroup group, core::DateSystem system) {
  const std::optional<core::DateParts> date = core::serial_to_date(core::uses_1904(system), serial);
  // The month check guards the table index below; an empty result makes item_label treat the
  // number as a plain one.
  if (!date || date->month < 1 || date->month > 12) return std::nullopt;
  const std::string_view month = kMonths[static_cast<std::size_t>(date->month - 1)];
  switch (group) {
    case DateGroup::Years: return std::pair{std::to_string(date->year), double(date->year)};
    case DateGroup::Quarters: {
      const int quarter = (date->month - 1) / 3 + 1;
      return std::pair{"Qtr" + std::to_string(quarter), double(quarter)};
    }
    case DateGroup::Months: return std::pair{std::string(month), double(date->month)};
    case DateGroup::Days:
      // 12 February sorts as 212 and 3 March as 303. The year is left out, so the same day of two
      // years is one item.
      return std::pair{std::to_string(date->day) + "-" + std::string(month), double(date->month * 100 + date->day)};
    case DateGroup::None: break;
  }
  return std::nullopt;
}

PivotItem make(std::string key, std::string label, Value value, double sort_number, std::uint8_t sort_class,
               std::uint32_t record) {
  PivotItem item;
  item.key = std::move(key);
  item.sort_text = core::to_lower(label);
  item.label = std::move(label);
  item.value = std::move(value);
  item.sort_number = sort_number;
  item.sort_class = sort_class;
  item.first_record = record;
  return item;
}

}  // namespace

// The key's first letter tells the kinds apart: the number 1 has the key "n1", the text "1" has
// "t1". Without it, values that read alike would merge in ItemTable.
PivotItem item_label(const Value& value, DateGroup group, std::string_view number_format,
                     core::DateSystem date_system, std::uint32_t record) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      return make("b", "(blank)", Value::text_from_str("(blank)"), 0, kClassBlank, record);
    case core::ValueKind::Number: {
      const double x = value.as_number();
      if (group != DateGroup::None) {
        if (auto grouped = group_of(x, group, date_system)) {
          Value shown = Value::text_from_str(grouped->first);
          return make("g" + shortest_text(grouped->second), std::move(grouped->first), std::move(shown),
                      grouped->second, kClassNumber, record);
        }
      }
      const numfmt::NumberFormatPtr format = numfmt::cached_number_format(number_format);
      std::string label = numfmt::text_without_width(numfmt::format_value(value, *format, core::uses_1904(date_system)));
      // The key comes from the number, not the label: under a format that rounds, 1.01 and 1.02
      // may both read 1.0 yet stay two items.
      PivotItem item = make("n" + shortest_text(x), std::move(label), value, x, kClassNumber, record);
      item.plain_number = true;
      return item;
    }
    case core::ValueKind::Text: {
      PivotItem item = make(std::string(), std::string(value.as_text()), value, 0, kClassText, record);
      // The key is built from the lower-case text, so "East" and "EAST" are one item, shown with
      // the spelling met first.
      item.key.reserve(item.sort_text.size() + 1);
      item.key += 't';
      item.key += item.sort_text;
      return item;
    }
    case core::ValueKind::Bool: {
      const bool b = value.as_bool();
      std::string label = b ? "TRUE" : "FALSE";
      return make("l" + label, label, value, b ? 1 : 0, kClassLogical, record);
    }
    case core::ValueKind::Error: {
      std::string label(value.as_error().text());
      return make("e" + label, label, value, 0, kClassError, record);
    }
    case core::ValueKind::Array: {
      const core::Array& array = value.as_array();
      if (array.rows() == 0 || array.cols() == 0) return item_label(Value(), group, number_format, date_system, record);
      return item_label(array.at(0, 0).to_scalar(), group, number_format, date_system, record);
    }
  }
  return item_label(Value(), group, number_format, date_system, record);
}

PivotItem grouped_item(PivotItem item, const model::PivotItemGroups& groups) {
  const auto as_group = [&](std::size_t at) {
    // The key is the label's position, so items that fall in one group merge when interned, and
    // groups sort in the order of their labels.
    PivotItem out = make("r" + std::to_string(at), groups.labels[at], Value::text_from_str(groups.labels[at]),
                         static_cast<double>(at), kClassNumber, item.first_record);
    return out;
  };
  if (const auto& bands = groups.bands) {
    const std::size_t n = groups.labels.size();
    // There is one label for below the start, one for above the end and at least one band between;
    // with fewer, n - 3 below would wrap around.
    if (!item.value.is_number() || n < 3) return item;
    const double x = item.value.as_number();
    if (x < bands->start) return as_group(0);
    if (x > bands->end) return as_group(n - 1);
    const double band = std::floor((x - bands->start) / bands->interval);
    // With start 10, end 30, interval 10 and four labels, 25 gives band 1 and label 2. The end
    // value 30 gives band 2, which the cap n - 3 = 1 brings back to label 2, the last band.
    return as_group(1 + std::min<std::size_t>(static_cast<std::size_t>(std::max(band, 0.0)), n - 3));
  }
  for (const auto& [member, group] : groups.members) {
    if (!labels_name_item(std::span(&member, 1), item)) continue;
    const auto at = std::find(groups.labels.begin(), groups.labels.end(), group);
    if (at != groups.labels.end()) return as_group(static_cast<std::size_t>(at - groups.labels.begin()));
  }
  return item;
}

bool labels_name_item(std::span<const std::string> labels, const PivotItem& item) {
  const auto named = [&](std::string_view text) {
    return std::any_of(labels.begin(), labels.end(), [&](const std::string& l) { return core::eq_ignore_ascii_case(l, text); });
  };
  if (named(item.label)) return true;
  return item.plain_number && item.value.is_number() && named(core::format_general_number(item.value.as_number()));
}

// The key views the item's text, so it must not outlive the item or a change to its sort_text.
ItemSortKey sort_key(const PivotItem& item) noexcept {
  std::uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(item.sort_text.size(), 8);
  for (std::size_t i = 0; i < n; ++i) {
    // The cast to unsigned keeps bytes above 0x7F from sign-extending over the bytes already
    // placed. "ab" gives 0x6162000000000000.
    prefix |= std::uint64_t{static_cast<unsigned char>(item.sort_text[i])} << (56 - 8 * i);
  }
  return {item.sort_text, prefix, item.sort_number, item.first_record, item.sort_class};
}

int compare_sort_keys(const ItemSortKey& a, const ItemSortKey& b, model::PivotSort sort) noexcept {
  if (sort == model::PivotSort::None) return a.first_record < b.first_record ? -1 : (a.first_record > b.first_record);
  int order = 0;
  // Class decides first, then the number, compared with std::strong_order because a plain < is no
  // valid order once a NaN appears. Text items all hold 0 and go on to their text.
  if (a.sort_class != b.sort_class) {
    order = a.sort_class < b.sort_class ? -1 : 1;
  } else if (const auto by_number = std::strong_order(a.sort_number, b.sort_number); by_number != 0) {
    order = by_number < 0 ? -1 : 1;
  } else if (a.text_prefix != b.text_prefix) {
    order = a.text_prefix < b.text_prefix ? -1 : 1;
  } else {
    const int by_text = a.sort_text.compare(b.sort_text);
    order = by_text < 0 ? -1 : (by_text > 0);
  }
  // Descending turns the whole order round, classes included, so blanks come first.
  return sort == model::PivotSort::Desc ? -order : order;
}

namespace {

// The slot tables keep 32 bits of a text's hash: its high half folded onto the low one.
std::uint32_t hash_text(std::string_view text) noexcept {
  const std::uint64_t h = std::hash<std::string_view>{}(text);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

void ItemTable::HashedSlots::insert(std::uint32_t hash, std::uint32_t index) {
  // At most half the slots are filled, so a probe always meets an empty one and ends. With 64
  // slots the 33rd insert grows the table: 33 * 2 = 66.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].index != kNone) at = (at + 1) & mask;
  slots_[at] = {hash, index};
  ++size_;
}

void ItemTable::HashedSlots::grow() {
  std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 64));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  // The stored hashes are enough to place the slots anew, so no key is read.
  for (const Slot& slot : old) {
    if (slot.index == kNone) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].index != kNone) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::uint32_t ItemTable::intern(const Value& value, std::uint32_t record) {
  if (value.is_number()) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value.as_number());
    // All ones is the index's empty mark (a NaN no cell holds): such a number goes the long way.
    if (bits == ~std::uint64_t{0}) return intern_slow(value, record);
    const std::uint32_t found = by_number_bits_.find(bits);
    if (found != PairIndex::kNone) return found;
    const std::uint32_t index = intern_slow(value, record);
    (void)by_number_bits_.find_or_insert(bits, index);
    return index;
  }
  if (value.is_text()) {
    const std::string_view text = value.as_text();
    if (recent_texts_.empty()) recent_texts_.resize(kRecentTexts);
    // A text takes the entry its address picks; two texts that share an entry just displace each
    // other and are found again through by_text_.
    RecentText& recent = recent_texts_[(std::bit_cast<std::uintptr_t>(text.data()) >> 4) % kRecentTexts];
    const std::string_view held = recent.text.as_text();
    if (held.data() == text.data() && held.size() == text.size() && recent.text.is_text()) return recent.item;
    const std::uint32_t hash = hash_text(text);
    const std::uint32_t seen =
        by_text_.find(hash, [&](std::uint32_t at) { return texts_[at].as_text() == text; });
    std::uint32_t index = 0;
    if (seen != HashedSlots::kNone) {
      index = text_items_[seen];
    } else {
      // by_text_ tells texts apart byte for byte, while their items ignore case: "East" and "EAST"
      // get two entries with one item.
      index = intern_slow(value, record);
      // The index is the place the next two lines fill; texts_ and text_items_ must grow in step.
      by_text_.insert(hash, static_cast<std::uint32_t>(texts_.size()));
      texts_.push_back(value);
      text_items_.push_back(index);
    }
    recent = {value, index};
    return index;
  }
  std::size_t slot = 0;
  // Slot 0 is left for blank, and an error code of 4 takes slot 7. Arrays get no slot, as their
  // item depends on their contents.
  if (value.is_bool()) slot = value.as_bool() ? 2 : 1;
  else if (value.is_error()) slot = 3 + static_cast<std::size_t>(value.as_error().code());
  else if (!value.is_empty()) return intern_slow(value, record);
  if (slot >= by_slot_.size()) return intern_slow(value, record);
  if (by_slot_[slot] == kNoItem) by_slot_[slot] = intern_slow(value, record);
  return by_slot_[slot];
}

std::uint32_t ItemTable::intern_slow(const Value& value, std::uint32_t record) {
  PivotItem item = item_label(value, group_, format_, date_system_, record);
  // Grouping replaces the key, so it has to come before the hash.
  if (groups_) item = grouped_item(std::move(item), *groups_);
  const std::uint32_t hash = hash_text(item.key);
  const std::uint32_t found = by_key_.find(hash, [&](std::uint32_t at) { return items_[at].key == item.key; });
  // The new item is dropped here, so the first one's label, value and record stay.
  if (found != HashedSlots::kNone) return found;
  const auto index = static_cast<std::uint32_t>(items_.size());
  by_key_.insert(hash, index);
  items_.push_back(std::move(item));
  return index;
}

}  // namespace tabulon::engine::pivot
