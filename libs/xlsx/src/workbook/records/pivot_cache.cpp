// The pivot cache of a table, built at save time from its source cells (the model keeps
// none): field names from the header row, typed values, shared items, date groupings, the
// records, and the calculated fields.

#include <algorithm>
#include <bit>
#include <span>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "workbook/records/pivot_parts.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/pieces.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/model/band_rows.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

// An array stands for its first element; anything else is itself (moved, not shared again).
core::Value scalar(core::Value v) {
  if (!v.is_array()) return v;
  core::Value first = v.to_scalar();
  return first.is_array() ? core::Value() : first;
}

std::string worksheet_source_xml(std::string_view sheet_name, const core::RangeRef& range) {
  const std::string sheet = core::take_chars(sheet_name, 31);
  return "<worksheetSource ref=\"" + range.to_a1() + "\" sheet=\"" + xml_escape_attr(sheet) + "\"/>";
}

bool is_name_form(std::string_view name) {
  if (name.empty() || core::CellRef::parse_a1(name)) return false;
  const unsigned char first = static_cast<unsigned char>(name.front());
  if (!(std::isalpha(first) || first == '_' || first >= 0x80)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '.' || u == '_' || u >= 0x80;
  });
}

// Whole rows or columns are cut to the cells the sheet holds.
std::optional<core::RangeRef> cut_to_used(const model::Sheet& sheet, core::RangeRef range) {
  if (!range.spans_all_rows() && !range.spans_all_columns()) return range;
  const auto used = sheet.used_range();
  if (!used) return std::nullopt;
  return core::RangeRef::intersect(range, used->normalized());
}

// 1 March 2024 as "3/1/2024"; General number text when not a date.
std::string short_date_text(bool uses_1904, double serial) {
  const auto parts = core::serial_to_date(uses_1904, serial);
  if (!parts) return core::format_general_number(serial);
  return std::to_string(parts->month) + "/" + std::to_string(parts->day) + "/" + std::to_string(parts->year);
}

void note_scalar_type(ValueStats& stats, const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty: stats.has_blank = true; break;
    case core::ValueKind::Number: {
      const double x = v.as_number();
      if (!stats.has_number) {
        stats.min = stats.max = x;
      } else if (!std::isnan(x)) {
        stats.min = std::min(stats.min, x);
        stats.max = std::max(stats.max, x);
      }
      stats.has_number = true;
      if (std::isnan(x) || x - std::trunc(x) != 0) stats.has_fraction = true;
      break;
    }
    case core::ValueKind::Text:
      stats.has_text = true;
      if (v.as_text().size() > 255 && core::utf8_length(v.as_text()) > 255) stats.has_long_text = true;
      break;
    case core::ValueKind::Bool: stats.has_logical = true; break;
    case core::ValueKind::Error: stats.has_error = true; break;
    default: break;
  }
}

void note_value_type(ValueStats& stats, const core::Value& value) {
  const core::Value v = value.is_array() ? scalar(value) : core::Value();
  const core::Value& one = value.is_array() ? v : value;
  note_scalar_type(stats, one);
}

std::string_view group_caption(model::DateGroup group) {
  switch (group) {
    case model::DateGroup::Years: return "Years";
    case model::DateGroup::Quarters: return "Quarters";
    case model::DateGroup::Months: return "Months";
    case model::DateGroup::Days: return "Days";
    default: return "";
  }
}

// Finest first: days, months, quarters, years.
int fineness(model::DateGroup group) {
  switch (group) {
    case model::DateGroup::Days: return 0;
    case model::DateGroup::Months: return 1;
    case model::DateGroup::Quarters: return 2;
    default: return 3;
  }
}

// Names unique without regard to case: "Amount", "amount2"; a blank header is "Column{k}".
class NameMaker {
 public:
  std::string make(std::string base) {
    std::string candidate = base;
    const std::string lower_base = core::to_lower(base);
    std::uint32_t& next = suffix_.try_emplace(lower_base, 2).first->second;
    while (used_.contains(core::to_lower(candidate))) candidate = base + std::to_string(next++);
    used_.insert(core::to_lower(candidate));
    return candidate;
  }
  bool used(std::string_view name) const { return used_.contains(core::to_lower(name)); }
  void mark(std::string_view name) { used_.insert(core::to_lower(name)); }

 private:
  std::unordered_map<std::string, std::uint32_t> suffix_;
  std::unordered_set<std::string> used_;
};

void apply_date_groups(const model::PivotTable& pivot, bool uses_1904, std::vector<CacheField>& fields,
                       NameMaker& names, const std::unordered_map<std::string, std::size_t>& by_name) {
  std::vector<std::pair<std::size_t, std::vector<model::DateGroup>>> asked;
  auto ask = [&](const model::PivotField& entry) {
    if (entry.date_group == model::DateGroup::None) return;
    const auto it = by_name.find(core::to_lower(entry.source_col));
    if (it == by_name.end()) return;
    const CacheField& f = fields[it->second];
    const ValueStats& s = f.stats;
    if (!s.has_number || s.has_text || s.has_logical || s.has_error) return;
    if (!core::serial_to_date(uses_1904, s.min) || !core::serial_to_date(uses_1904, s.max)) return;
    auto slot = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == it->second; });
    if (slot == asked.end()) slot = asked.insert(asked.end(), {it->second, {}});
    if (std::find(slot->second.begin(), slot->second.end(), entry.date_group) == slot->second.end())
      slot->second.push_back(entry.date_group);
  };
  for (const auto& e : pivot.rows) ask(e);
  for (const auto& e : pivot.columns) ask(e);
  for (auto& [field, groups] : asked) {
    std::sort(groups.begin(), groups.end(), [](auto a, auto b) { return fineness(a) < fineness(b); });
    const double start = std::floor(fields[field].stats.min), end = std::floor(fields[field].stats.max) + 1;
    fields[field].group = FieldGroup{std::nullopt, field, start, end, groups[0],
                                     date_group_items(uses_1904, groups[0], start, end)};
    std::size_t previous = field;
    for (std::size_t g = 1; g < groups.size(); ++g) {
      CacheField extra;
      extra.name = names.make(std::string(group_caption(groups[g])));
      extra.is_database = false;
      extra.group = FieldGroup{std::nullopt, field, start, end, groups[g],
                               date_group_items(uses_1904, groups[g], start, end)};
      fields.push_back(std::move(extra));
      fields[previous].group->parent = fields.size() - 1;
      previous = fields.size() - 1;
    }
  }
}

}  // namespace

std::optional<std::uint32_t> ItemKeys::find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t hash = std::hash<std::string_view>{}(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const Entry& entry = entries_[slots_[at] - 1];
    if (entry.hash == hash && key_of(entry) == key) return entry.index;
  }
  return std::nullopt;
}

void ItemKeys::add(std::string_view key, std::uint32_t index) {
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const std::uint64_t hash = std::hash<std::string_view>{}(key);
  entries_.push_back({hash, bytes_.size(), static_cast<std::uint32_t>(key.size()), index});
  bytes_ += key;
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = static_cast<std::uint32_t>(entries_.size());
}

void ItemKeys::clear() noexcept {
  std::string().swap(bytes_);
  std::vector<Entry>().swap(entries_);
  std::vector<std::uint32_t>().swap(slots_);
}

void ItemKeys::grow() {
  std::vector<std::uint32_t> slots(std::max<std::size_t>(64, 2 * slots_.size()), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t at = entries_[i].hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = static_cast<std::uint32_t>(i + 1);
  }
  slots_ = std::move(slots);
}

std::string iso_date_text(bool uses_1904, double serial) {
  const auto parts = core::serial_to_date(uses_1904, serial);
  if (!parts) return {};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", parts->year, parts->month, parts->day,
                parts->hour, parts->minute, parts->second);
  return buffer;
}

std::string cache_value_text(const core::Value& value) {
  const core::Value v = scalar(value);
  switch (v.kind()) {
    case core::ValueKind::Empty: return "(blank)";
    case core::ValueKind::Number: return core::format_general_number(v.as_number());
    case core::ValueKind::Text: return std::string(v.as_text());
    case core::ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(v.as_error().text());
    default: return "(blank)";
  }
}

namespace {

// The item key written into a buffer the caller reuses, so keying a million cells allocates
// only for texts past the buffer's size.
void write_item_key(std::string& key, const core::Value& v) {
  key.clear();
  switch (v.kind()) {
    case core::ValueKind::Number: {
      double x = v.as_number();
      if (x == 0) x = 0;  // -0 folds into 0
      key.resize(1 + sizeof x, 'n');
      std::memcpy(key.data() + 1, &x, sizeof x);
      return;
    }
    case core::ValueKind::Text: {
      key.push_back('t');
      const std::string_view text = v.as_text();
      if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        key += core::to_lower(text);
      } else {
        for (char c : text) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
      }
      return;
    }
    case core::ValueKind::Bool: key = v.as_bool() ? "l1" : "l0"; return;
    case core::ValueKind::Error: key = "e" + std::string(v.as_error().text()); return;
    default: key = "b"; return;
  }
}

constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;

// A field's item index by a value's identity, beside the keyed table: a text by where its
// bytes lie (the cells share one copy of a repeated text), a number by its bits. Open
// addressing; a slot not yet decided holds kUnseen.
class ItemSlots {
 public:
  static constexpr std::uint32_t kUnseen = 0xFFFFFFFEu;
  std::uint32_t& slot(std::uint64_t id) {
    if ((size_ + 1) * 2 > entries_.size()) grow();
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t at = spread(id) & mask;; at = (at + 1) & mask) {
      Entry& entry = entries_[at];
      if (entry.used && entry.id == id) return entry.index;
      if (!entry.used) {
        entry = {id, kUnseen, true};
        ++size_;
        return entry.index;
      }
    }
  }

 private:
  struct Entry {
    std::uint64_t id = 0;
    std::uint32_t index = kUnseen;
    bool used = false;
  };
  static std::uint64_t spread(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    return x ^ (x >> 33);
  }
  void grow() {
    std::vector<Entry> old(std::max<std::size_t>(entries_.size() * 2, 64));
    old.swap(entries_);
    const std::size_t mask = entries_.size() - 1;
    for (const Entry& entry : old) {
      if (!entry.used) continue;
      std::size_t at = spread(entry.id) & mask;
      while (entries_[at].used) at = (at + 1) & mask;
      entries_[at] = entry;
    }
  }
  std::vector<Entry> entries_;
  std::size_t size_ = 0;
};

// Hands `visit(row, values)` each row of `body` holding a value in its columns, in row order,
// the row's values by where they lie (see `for_each_row_in_bands`; they live until the visit
// returns). Stored cells are read band by band; spilled values need the per-cell read.
template <class Visit>
void for_each_data_row(const model::Sheet& sheet, const core::RangeRef& body, std::uint32_t width, Visit&& visit) {
  if (body.end.row < body.start.row || width == 0) return;
  if (!sheet.spilled_values.empty()) {
    std::vector<core::Value> values(width);
    std::vector<const core::Value*> at(width);
    for (std::uint32_t k = 0; k < width; ++k) at[k] = &values[k];
    for (std::uint32_t row = body.start.row; row <= body.end.row; ++row) {
      bool any = false;
      for (std::uint32_t k = 0; k < width; ++k) {
        values[k] = sheet.value_at(row, body.start.col + k);
        any = any || !values[k].is_empty();
      }
      if (any) visit(row, std::span<const core::Value* const>(at));
    }
    return;
  }
  model::for_each_row_in_bands(
      sheet.cells, body, {}, [](const core::Value& v) { return !v.is_empty(); },
      [&](std::uint32_t row, std::span<const core::Value* const> values) {
        visit(row, values);
        return true;
      });
}

// A value as the cache holds it: an array by its first element, held in `scratch`.
const core::Value& cache_scalar(const core::Value& value, core::Value& scratch) {
  if (!value.is_array()) return value;
  scratch = scalar(value);
  return scratch;
}

// The written form of numbers met again and again (a column of few distinct amounts), kept
// in a direct-mapped table by their bits; the table is large enough that a column of a few
// thousand distinct amounts seldom has two of them take turns in one slot.
class NumberTexts {
 public:
  /// The number's text, valid until the next call.
  std::string_view text(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    if (entry.size != 0 && entry.bits == bits) return {entry.text, entry.size};
    scratch_.clear();
    append_xml_number(scratch_, x);
    if (scratch_.size() > sizeof entry.text) return scratch_;
    entry.bits = bits;
    entry.size = static_cast<std::uint8_t>(scratch_.size());
    std::memcpy(entry.text, scratch_.data(), scratch_.size());
    return {entry.text, entry.size};
  }

 private:
  static constexpr unsigned kBits = 12;
  struct Entry {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // 0 while empty
    char text[23];
  };
  std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << kBits);
  std::string scratch_;
};

// A record's text put together in a buffer of its own and added to the part at once: the
// part's string is grown per record instead of per piece of markup.
class RecordText {
 public:
  void add(std::string_view piece) {
    if (used_ + piece.size() > buffer_.size()) buffer_.resize(std::max(buffer_.size() * 2, used_ + piece.size()));
    std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
  void add_to(std::string& out) {
    out.append(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  std::vector<char> buffer_ = std::vector<char>(256);
  std::size_t used_ = 0;
};

// The record cells of a cache while it is built: per cell an item index, or a number or a
// blank of a field that lists no items; a value past a field's item limit is kept aside.
// The numbers are kept per field, in the order of its cells, so that items and blanks take
// no room for one.
class RecordCells {
 public:
  explicit RecordCells(std::uint32_t width)
      : width_(width), numbers_(width), by_text_(width), by_number_(width),
        recent_texts_(std::size_t{width} * kRecentTexts) {}

  /// Keeps the next cell of field `k` (cells arrive record by record).
  void add(CacheField& field, std::uint32_t k, const core::Value& v, bool listing) {
    const std::size_t at = tags_.size();
    if (listing) {
      tags_.push_back(item_of(field, k, v));
      if (tags_.back() == kNoItem) aside_.emplace(at, v);
    } else if (v.is_number()) {
      tags_.push_back(kNumber);
      std::vector<double>& column = numbers_[k];
      if (column.capacity() == 0) column.reserve(reserved_rows_);
      column.push_back(v.as_number());
    } else {
      tags_.push_back(kBlank);
    }
  }

  /// Turns the cells of field `k` kept so far into items.
  void list_field(CacheField& field, std::uint32_t k) {
    std::size_t next = 0;
    for (std::size_t at = k; at < tags_.size(); at += width_) {
      const core::Value v = tags_[at] == kNumber ? core::Value::number(numbers_[k][next++]) : core::Value();
      tags_[at] = item_of(field, k, v);
      if (tags_[at] == kNoItem) aside_.emplace(at, v);
    }
    std::vector<double>().swap(numbers_[k]);  // its cells are all items now
  }

  /// Drops the cells and every field's items, which are then listed afresh.
  void forget(std::vector<CacheField>& fields) {
    std::vector<std::uint32_t>().swap(tags_);
    numbers_.assign(width_, std::vector<double>());
    aside_.clear();
    for (CacheField& f : fields) {
      f.items.clear();
      f.item_index.clear();
    }
    by_text_.assign(width_, ItemSlots());
    by_number_.assign(width_, ItemSlots());
    recent_texts_.assign(std::size_t{width_} * kRecentTexts, RecentText());
  }

  /// The index of the value among the field's items, added while there is room; kNoItem past it.
  std::uint32_t item_of(CacheField& field, std::uint32_t k, const core::Value& v) {
    std::uint32_t* known = nullptr;
    if (v.is_number()) {
      const double x = v.as_number();
      known = &by_number_[k].slot(std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x));
    } else if (const std::string_view text = v.as_text(); text.data() != nullptr) {
      // The few texts a field repeats are found in a small table by place before the slots.
      const auto place = reinterpret_cast<std::uintptr_t>(text.data());
      RecentText& recent = recent_texts_[(std::size_t{k} * kRecentTexts) + ((place >> 4) % kRecentTexts)];
      if (recent.place == place) return recent.index;
      known = &by_text_[k].slot(place);
      if (*known != ItemSlots::kUnseen) {
        recent = {place, *known};
        return *known;
      }
    }
    if (known != nullptr && *known != ItemSlots::kUnseen) return *known;
    std::uint32_t index = kNoItem;
    write_item_key(key_, v);
    if (const auto found = field.item_index.find(key_)) {
      index = *found;
    } else if (field.items.size() < kMaxPivotItems) {
      index = static_cast<std::uint32_t>(field.items.size());
      field.item_index.add(key_, index);
      field.items.push_back(v);
    }
    if (known != nullptr) *known = index;
    return index;
  }

  /// Drops the tables that found each value's item; `item_of` is not called again.
  void drop_item_slots() {
    std::vector<ItemSlots>().swap(by_text_);
    std::vector<ItemSlots>().swap(by_number_);
    std::vector<RecentText>().swap(recent_texts_);
  }
  /// Drops the cells once their records are written.
  void drop_cells() {
    std::vector<std::uint32_t>().swap(tags_);
    numbers_.assign(width_, std::vector<double>());
    aside_.clear();
  }

  void reserve(std::size_t cells) {
    tags_.reserve(cells);
    reserved_rows_ = cells / width_;  // for a field once it meets a number
  }
  [[nodiscard]] std::size_t records() const noexcept { return tags_.size() / width_; }
  /// Some value found no room among its field's items.
  [[nodiscard]] bool overflowed() const noexcept { return !aside_.empty(); }

  /// Renumbers the items of field `k`: item i becomes `to[i]`.
  void renumber(std::uint32_t k, const std::vector<std::uint32_t>& to) {
    for (std::size_t at = k; at < tags_.size(); at += width_)
      if (tags_[at] < kBlank) tags_[at] = to[tags_[at]];
  }

  /// The records part's body for records [from, to): one `r` a record, each cell an item
  /// index, a number or an item element.
  void append_records(std::string& out, const std::vector<CacheField>& fields, bool uses_1904, std::size_t from,
                      std::size_t to) const {
    out.reserve(out.size() + (to - from) * (9 + std::size_t{width_} * 12));
    NumberTexts numbers;
    RecordText record;
    std::vector<bool> grouped(width_);
    for (std::uint32_t k = 0; k < width_; ++k) grouped[k] = fields[k].group.has_value();
    // Each field's next number: those of the records before `from` are passed over.
    std::vector<std::size_t> next(width_, 0);
    for (std::size_t at = 0; at < from * width_; ++at) next[at % width_] += tags_[at] == kNumber ? 1 : 0;
    for (std::size_t r = from; r < to; ++r) {
      record.add("<r>");
      for (std::uint32_t k = 0; k < width_; ++k) {
        const std::size_t at = r * width_ + k;
        const std::uint32_t tag = tags_[at];
        if (tag < kBlank) {
          char item[24] = "<x v=\"";
          const auto [end, ec] = std::to_chars(item + 6, item + sizeof item - 3, tag);
          std::memcpy(end, "\"/>", 3);
          record.add({item, static_cast<std::size_t>(end + 3 - item)});
        } else if (tag == kNumber && !grouped[k]) {
          record.add("<n v=\"");
          record.add(numbers.text(numbers_[k][next[k]++]));
          record.add("\"/>");
        } else if (tag == kNumber) {
          record.add(cache_item_xml(core::Value::number(numbers_[k][next[k]++]), uses_1904, true));
        } else if (tag == kBlank) {
          record.add("<m/>");
        } else {
          const core::Value& v = aside_.at(at);
          if (v.is_number()) {
            record.add("<n v=\"");
            record.add(numbers.text(v.as_number()));
            record.add("\"/>");
          } else {
            record.add(cache_item_xml(v, uses_1904, false));
          }
        }
      }
      record.add("</r>");
      record.add_to(out);
    }
  }

 private:
  static constexpr std::uint32_t kBlank = 0xFFFFFFFCu;
  static constexpr std::uint32_t kNumber = 0xFFFFFFFDu;
  std::uint32_t width_;
  std::vector<std::uint32_t> tags_;  // per cell, record by record
  std::vector<std::vector<double>> numbers_;  // per field, the numbers of its cells tagged so, in order
  std::size_t reserved_rows_ = 0;
  std::unordered_map<std::size_t, core::Value> aside_;
  struct RecentText {
    std::uintptr_t place = 0;  // no text lies at 0
    std::uint32_t index = 0;
  };
  static constexpr std::size_t kRecentTexts = 64;
  std::vector<ItemSlots> by_text_, by_number_;
  std::vector<RecentText> recent_texts_;  // per field, kRecentTexts of them
  std::string key_;
};

}  // namespace

std::string cache_item_xml(const core::Value& value, bool uses_1904, bool as_date) {
  const core::Value v = scalar(value);
  switch (v.kind()) {
    case core::ValueKind::Number:
      if (as_date)
        if (std::string d = iso_date_text(uses_1904, v.as_number()); !d.empty()) return "<d v=\"" + d + "\"/>";
      return "<n v=\"" + xml_number(v.as_number()) + "\"/>";
    case core::ValueKind::Text: return "<s v=\"" + xml_escape_attr(v.as_text()) + "\"/>";
    case core::ValueKind::Bool: return v.as_bool() ? "<b v=\"1\"/>" : "<b v=\"0\"/>";
    case core::ValueKind::Error: return "<e v=\"" + xml_escape_attr(v.as_error().text()) + "\"/>";
    default: return "<m/>";
  }
}

std::vector<std::string> date_group_items(bool uses_1904, model::DateGroup group_by, double start, double end) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string> items{"<" + short_date_text(uses_1904, start)};
  switch (group_by) {
    case model::DateGroup::Years: {
      const auto s = core::serial_to_date(uses_1904, start);
      const std::int32_t first = s ? s->year : 1900;
      const auto e = core::serial_to_date(uses_1904, end - 1);
      const std::int32_t last = std::clamp(e ? e->year : first, first, first + 10'000);
      for (std::int32_t y = first; y <= last; ++y) items.push_back(std::to_string(y));
      break;
    }
    case model::DateGroup::Quarters:
      for (int q = 1; q <= 4; ++q) items.push_back("Qtr" + std::to_string(q));
      break;
    case model::DateGroup::Months:
      for (std::string_view m : kMonths) items.emplace_back(m);
      break;
    case model::DateGroup::Days: {
      static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      for (int m = 0; m < 12; ++m)
        for (int d = 1; d <= kDays[m]; ++d) items.push_back(std::to_string(d) + "-" + std::string(kMonths[m]));
      break;
    }
    default: break;
  }
  items.push_back(">" + short_date_text(uses_1904, end));
  return items;
}

std::optional<PivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view text_in,
                                                std::size_t sheet_index, int depth) {
  std::string_view text = core::trim_white_space(text_in);
  while (text.starts_with('=')) text.remove_prefix(1);
  text = core::trim_white_space(text);
  if (depth > 4 || text.empty()) return std::nullopt;

  if (const auto table = workbook.find_table(text)) {
    const model::Table& t = workbook.sheet(table->first)->tables[table->second];
    if (!t.header_row) return std::nullopt;
    core::RangeRef range = t.range.normalized();
    if (t.totals_row && range.end.row > range.start.row) --range.end.row;
    const std::string xml = is_name_form(t.name) ? "<worksheetSource name=\"" + xml_escape_attr(t.name) + "\"/>"
                                                 : worksheet_source_xml(workbook.sheet(table->first)->name, range);
    return PivotSource{range, table->first, xml};
  }

  std::optional<std::size_t> sheet;
  std::optional<core::RangeRef> range;
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    // One pair of quotes around the name, doubled quotes inside it.
    std::string_view sheet_part = text.substr(0, bang);
    if (sheet_part.size() >= 2 && sheet_part.starts_with('\'') && sheet_part.ends_with('\''))
      sheet_part = sheet_part.substr(1, sheet_part.size() - 2);
    std::string name;
    for (std::size_t i = 0; i < sheet_part.size(); ++i) {
      name += sheet_part[i];
      if (sheet_part[i] == '\'' && i + 1 < sheet_part.size() && sheet_part[i + 1] == '\'') ++i;
    }
    range = core::RangeRef::parse_a1(text.substr(bang + 1));
    if (!range) return std::nullopt;
    sheet = workbook.sheet_index(name);
    if (!sheet) return std::nullopt;
  } else if ((range = core::RangeRef::parse_a1(text))) {
    if (sheet_index >= workbook.sheet_count()) return std::nullopt;
    sheet = sheet_index;
  }
  if (range) {
    const model::Sheet& s = *workbook.sheet(*sheet);
    const auto cut = cut_to_used(s, range->normalized());
    if (!cut) return std::nullopt;
    return PivotSource{*cut, *sheet, worksheet_source_xml(s.name, *cut)};
  }

  const model::DefinedName* name = workbook.defined_name(text, sheet_index);
  if (name == nullptr) return std::nullopt;
  auto inner = resolve_pivot_source(workbook, name->formula, name->scope.value_or(sheet_index), depth + 1);
  if (!inner) return std::nullopt;
  if (!name->scope) inner->source_xml = "<worksheetSource name=\"" + xml_escape_attr(name->name) + "\"/>";
  else inner->source_xml = worksheet_source_xml(workbook.sheet(inner->sheet)->name, inner->range);
  return inner;
}

namespace {

using FieldsByName = std::unordered_map<std::string, std::size_t>;

// Once the values are typed: the date groupings, the fields the table's areas use, and which
// fields list their items.
void decide_fields(PivotCacheData& cache, const model::PivotTable& pivot, bool uses_1904, NameMaker& names,
                   const FieldsByName& by_name) {
  apply_date_groups(pivot, uses_1904, cache.fields, names, by_name);

  auto area_field = [&](const model::PivotField& entry) -> std::optional<std::size_t> {
    const auto it = by_name.find(core::to_lower(entry.source_col));
    if (it == by_name.end()) return std::nullopt;
    if (entry.date_group != model::DateGroup::None)
      for (std::size_t f = 0; f < cache.fields.size(); ++f)
        if (const auto& g = cache.fields[f].group; g && g->base == it->second && g->group_by == entry.date_group)
          return f;
    if (!cache.fields[it->second].group) cache.fields[it->second].list_items = true;
    return it->second;
  };
  for (const auto& e : pivot.rows) cache.area_fields.push_back(area_field(e));
  for (const auto& e : pivot.columns) cache.area_fields.push_back(area_field(e));
  for (const model::PivotFilter& filter : pivot.filters) {
    auto same = [&](const model::PivotField& e) { return core::to_lower(e.source_col) == core::to_lower(filter.source_col); };
    if (std::any_of(pivot.rows.begin(), pivot.rows.end(), same) ||
        std::any_of(pivot.columns.begin(), pivot.columns.end(), same))
      continue;
    if (const auto it = by_name.find(core::to_lower(filter.source_col)); it != by_name.end())
      cache.fields[it->second].list_items = true;
  }
  for (CacheField& f : cache.fields) {
    if (f.group) f.list_items = false;
    else if (f.is_database && (f.stats.has_text || f.stats.has_logical || f.stats.has_error)) f.list_items = true;
  }
}

// The records and items in one pass down the source, the items listed afresh in a second
// one (by looking the cells up) once the records are past what is kept.
void build_in_one_pass(PivotCacheData& cache, const model::Sheet& sheet, const core::RangeRef& body,
                       std::uint32_t width, const model::PivotTable& pivot, bool uses_1904, NameMaker& names,
                       const FieldsByName& by_name) {
  // Data rows: those with a value in the range's columns, typed in the same pass. While the
  // records stay within what is written, each cell is kept as the records need it: a field's
  // numbers and blanks as they are, until it meets another value and lists its items from
  // then on (the cells before it listed first), so that a text is keyed once per distinct copy.
  std::vector<std::uint32_t> rows;
  RecordCells cells(width);
  std::vector<bool> listing(width, false);
  bool keeping = true;
  core::Value scratch;
  for_each_data_row(sheet, body, width, [&](std::uint32_t row, std::span<const core::Value* const> row_values) {
    rows.push_back(row);
    for (std::uint32_t k = 0; k < width; ++k) note_value_type(cache.fields[k].stats, *row_values[k]);
    if (keeping && static_cast<std::uint64_t>(rows.size()) * width > kMaxPivotRecordCells) {
      keeping = false;
      cells.forget(cache.fields);
    }
    if (!keeping) return;
    for (std::uint32_t k = 0; k < width; ++k) {
      const core::Value& raw = cache_scalar(*row_values[k], scratch);
      if (!listing[k] && !raw.is_number() && !raw.is_empty()) {
        listing[k] = true;
        cells.list_field(cache.fields[k], k);
      }
      cells.add(cache.fields[k], k, raw, listing[k]);
    }
  });
  cache.record_count = rows.size();

  decide_fields(cache, pivot, uses_1904, names, by_name);

  // Items in the order their values are first met down each field.
  if (keeping) {
    for (std::uint32_t k = 0; k < width; ++k)
      if (cache.fields[k].list_items && !listing[k]) cells.list_field(cache.fields[k], k);
    std::string records;
    cells.append_records(records, cache.fields, uses_1904, 0, cells.records());
    cache.records.emplace().push_back(std::move(records));
  } else {
    std::string key;
    core::Value looked_up;
    for (const std::uint32_t row : rows) {
      for (std::uint32_t k = 0; k < width; ++k) {
        if (!cache.fields[k].list_items) continue;
        looked_up = scalar(sheet.value_at(row, body.start.col + k));
        (void)cells.item_of(cache.fields[k], k, looked_up);
      }
    }
  }
}

// One stretch of the source's rows read on a thread of its own: its fields' types, its
// cells, and items of its own, which are then merged in stretch order.
struct Stretch {
  explicit Stretch(std::uint32_t width) : fields(width), cells(width), listing(width, false) {}
  std::vector<CacheField> fields;
  RecordCells cells;
  std::vector<bool> listing;
  std::string records;
};

void merge_stats(ValueStats& into, const ValueStats& part) {
  if (part.has_number) {
    into.min = into.has_number ? std::min(into.min, part.min) : part.min;
    into.max = into.has_number ? std::max(into.max, part.max) : part.max;
  }
  into.has_blank |= part.has_blank;
  into.has_text |= part.has_text;
  into.has_number |= part.has_number;
  into.has_fraction |= part.has_fraction;
  into.has_logical |= part.has_logical;
  into.has_error |= part.has_error;
  into.has_long_text |= part.has_long_text;
}

// The cache read in stretches side by side: each types and keeps its own cells with items
// of its own; the items are merged in stretch order (so each field's items stay in the order
// first met), and each stretch then renumbers its cells and writes its records. False, with
// the cache half built, when some field's items overflow.
bool build_in_stretches(PivotCacheData& cache, const model::Sheet& sheet, const core::RangeRef& body,
                        std::uint32_t width, const model::PivotTable& pivot, bool uses_1904, NameMaker& names,
                        const FieldsByName& by_name) {
  const std::uint64_t body_rows = std::uint64_t{body.end.row} - body.start.row + 1;
  const unsigned pieces = core::pieces_for(body_rows, 8'192);
  std::vector<Stretch> stretches;
  stretches.reserve(pieces);
  for (unsigned p = 0; p < pieces; ++p) stretches.emplace_back(width);
  core::run_in_pieces(pieces, body_rows, [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
    Stretch& stretch = stretches[piece];
    stretch.cells.reserve((to - from) * width);
    const core::RangeRef rows{{static_cast<std::uint32_t>(body.start.row + from), body.start.col},
                              {static_cast<std::uint32_t>(body.start.row + to - 1), body.end.col}};
    core::Value scratch;
    for_each_data_row(sheet, rows, width, [&](std::uint32_t, std::span<const core::Value* const> row_values) {
      for (std::uint32_t k = 0; k < width; ++k) {
        note_value_type(stretch.fields[k].stats, *row_values[k]);
        const core::Value& raw = cache_scalar(*row_values[k], scratch);
        if (!stretch.listing[k] && !raw.is_number() && !raw.is_empty()) {
          stretch.listing[k] = true;
          stretch.cells.list_field(stretch.fields[k], k);
        }
        stretch.cells.add(stretch.fields[k], k, raw, stretch.listing[k]);
      }
    });
  });
  for (const Stretch& stretch : stretches) {
    cache.record_count += stretch.cells.records();
    for (std::uint32_t k = 0; k < width; ++k) merge_stats(cache.fields[k].stats, stretch.fields[k].stats);
  }
  decide_fields(cache, pivot, uses_1904, names, by_name);

  core::run_in_pieces(pieces, pieces, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (auto p = static_cast<std::size_t>(from); p < to; ++p) {
      Stretch& stretch = stretches[p];
      for (std::uint32_t k = 0; k < width; ++k)
        if (cache.fields[k].list_items && !stretch.listing[k]) stretch.cells.list_field(stretch.fields[k], k);
    }
  });
  if (std::any_of(stretches.begin(), stretches.end(), [](const Stretch& s) { return s.cells.overflowed(); })) return false;
  std::vector<std::vector<std::vector<std::uint32_t>>> renumbered(pieces, std::vector<std::vector<std::uint32_t>>(width));
  // The stretches' own item tables are done with: the merge reads their item lists only.
  for (Stretch& stretch : stretches) {
    stretch.cells.drop_item_slots();
    for (CacheField& field : stretch.fields) field.item_index.clear();
  }
  std::string key;
  for (std::uint32_t k = 0; k < width; ++k) {
    CacheField& field = cache.fields[k];
    if (!field.list_items) continue;
    for (std::size_t p = 0; p < stretches.size(); ++p) {
      for (const core::Value& item : stretches[p].fields[k].items) {
        write_item_key(key, item);
        std::uint32_t index = 0;
        if (const auto found = field.item_index.find(key)) {
          index = *found;
        } else {
          if (field.items.size() >= kMaxPivotItems) return false;
          index = static_cast<std::uint32_t>(field.items.size());
          field.item_index.add(key, index);
          field.items.push_back(item);
        }
        renumbered[p][k].push_back(index);
      }
      std::vector<core::Value>().swap(stretches[p].fields[k].items);
    }
  }
  core::run_in_pieces(pieces, pieces, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (auto p = static_cast<std::size_t>(from); p < to; ++p) {
      Stretch& stretch = stretches[p];
      for (std::uint32_t k = 0; k < width; ++k)
        if (cache.fields[k].list_items) stretch.cells.renumber(k, renumbered[p][k]);
      std::vector<std::vector<std::uint32_t>>().swap(renumbered[p]);
      stretch.cells.append_records(stretch.records, cache.fields, uses_1904, 0, stretch.cells.records());
      stretch.cells.drop_cells();
    }
  });
  // Each stretch's text is one piece of the part: joined, they would be held twice.
  std::vector<std::string>& records = cache.records.emplace();
  records.reserve(stretches.size());
  for (Stretch& stretch : stretches) records.push_back(std::move(stretch.records));
  return true;
}

}  // namespace

std::expected<PivotCacheData, std::string> build_pivot_cache(const model::Workbook& workbook,
                                                             const model::PivotTable& pivot, std::size_t sheet_index) {
  const auto source = resolve_pivot_source(workbook, pivot.source, sheet_index);
  if (!source || source->sheet >= workbook.sheet_count())
    return std::unexpected("its source \"" + pivot.source + "\" does not name cells of this workbook");
  if (source->range.cell_count() > kMaxPivotSourceCells)
    return std::unexpected(std::string("its source holds more than 10,000,000 cells"));
  const model::Sheet& sheet = *workbook.sheet(source->sheet);
  const bool uses_1904 = workbook.date_system == core::DateSystem::D1904;
  const core::RangeRef range = source->range;
  const std::uint32_t width = static_cast<std::uint32_t>(range.col_count());

  PivotCacheData cache;
  cache.source_xml = source->source_xml;
  NameMaker names;
  std::unordered_map<std::string, std::size_t> by_name;  // first database field of a folded name
  for (std::uint32_t k = 0; k < width; ++k) {
    const core::Value header = scalar(sheet.value_at(range.start.row, range.start.col + k));
    std::string base = header.is_empty() ? std::string() : std::string(core::trim_white_space(cache_value_text(header)));
    if (base.empty()) base = "Column" + std::to_string(k + 1);
    CacheField field;
    field.name = names.make(base);
    field.source_offset = k;
    by_name.try_emplace(core::to_lower(field.name), cache.fields.size());
    cache.fields.push_back(std::move(field));
  }

  const core::RangeRef body{{range.start.row + 1, range.start.col}, range.end};
  const std::uint64_t body_rows = range.end.row - range.start.row;
  // A source whose records surely stay within what is written is read in stretches side by
  // side; one past that limit, or whose items overflow a field, is read in one pass.
  bool done = false;
  if (body_rows * width <= kMaxPivotRecordCells) {
    const PivotCacheData fresh = cache;
    const NameMaker fresh_names = names;
    done = build_in_stretches(cache, sheet, body, width, pivot, uses_1904, names, by_name);
    if (!done) {
      cache = fresh;
      names = fresh_names;
    }
  }
  if (!done) build_in_one_pass(cache, sheet, body, width, pivot, uses_1904, names, by_name);

  for (const model::PivotCalcField& calc : pivot.calculated_fields) {
    std::string_view formula = core::trim_white_space(calc.formula);
    if (formula.starts_with('=')) formula.remove_prefix(1);
    formula = core::trim_white_space(formula);
    if (core::trim_white_space(calc.name).empty() || formula.empty() || names.used(calc.name)) continue;
    CacheField field;
    field.name = calc.name;
    field.is_database = false;
    field.formula = std::string(formula);
    names.mark(calc.name);
    cache.fields.push_back(std::move(field));
  }
  // The keyed tables served the build only; the writers read the item lists.
  for (CacheField& field : cache.fields) field.item_index.clear();
  return cache;
}

}  // namespace tabulon::xlsx
