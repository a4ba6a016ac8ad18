#include "cmd/data/sort_keys.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <random>
#include <span>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "helpers/pieces.hpp"

namespace tabulon::engine::data {
namespace {

enum class KeyKind : std::uint8_t { Values, CustomList, Colour };

KeyKind kind_of(const SortKeySpec& spec) {
  if (spec.by != "values") return KeyKind::Colour;
  return spec.custom_list ? KeyKind::CustomList : KeyKind::Values;
}

std::uint32_t colour_number(const model::Color& color, const model::Theme& theme) {
  const std::optional<model::Rgb8> rgb = color.resolve_rgb(theme);
  if (!rgb) return kNoColour;
  return (std::uint32_t{rgb->r} << 16) | (std::uint32_t{rgb->g} << 8) | std::uint32_t{rgb->b};
}

std::uint32_t list_position(const core::Value& value, const std::vector<std::string>& list) {
  const auto end = static_cast<std::uint32_t>(list.size());
  if (!value.is_text()) return end;
  const std::string_view text = value.as_text();
  for (std::uint32_t i = 0; i < end; ++i) {
    if (core::eq_ignore_ascii_case(text, list[i])) return i;
  }
  return end;
}

// Key lines read at a time, and the most pieces read side by side.
constexpr std::uint64_t kKeyStretch = 65'536;

// The value a read cell shows (a formula's last result).
core::Value value_of(const model::MovedCell& cell) {
  switch (cell.kind) {
    case model::MovedCell::Number: return core::Value::number(cell.payload.number);
    case model::MovedCell::True: return core::Value::boolean(true);
    case model::MovedCell::False: return core::Value::boolean(false);
    case model::MovedCell::Stored: return cell.payload.column->value_at(cell.offset);
    case model::MovedCell::None:
    case model::MovedCell::StyleOnly: break;
  }
  return core::Value();
}

template <class T>
core::Ordering three_way(const T& a, const T& b) {
  if (a < b) return core::Ordering::Less;
  if (b < a) return core::Ordering::Greater;
  return core::Ordering::Equal;
}

core::Ordering reversed(core::Ordering c) { return static_cast<core::Ordering>(-static_cast<int>(c)); }

// The bits of a number in an order that agrees with the numbers' order.
std::uint64_t orderable_bits(double x) {
  const auto u = std::bit_cast<std::uint64_t>(core::number_sort_key(x));
  return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

enum ValueClass : std::uint8_t { kNumber, kText, kLogical, kError, kArray, kBlank };

ValueClass class_of(const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Number: return kNumber;
    case core::ValueKind::Text: return kText;
    case core::ValueKind::Bool: return kLogical;
    case core::ValueKind::Error: return kError;
    case core::ValueKind::Array: return kArray;
    default: return kBlank;
  }
}


// The order of two non-blank values: numbers, texts (letter case ignored, then the case
// order when asked), logicals, errors (all equal), arrays.
core::Ordering compare_values(const SortKeyValue& x, const SortKeyValue& y, bool match_case) {
  const ValueClass cx = class_of(x.value);
  const ValueClass cy = class_of(y.value);
  if (cx != cy) return three_way(cx, cy);
  switch (cx) {
    case kNumber:
      return three_way(core::number_sort_key(x.value.as_number()), core::number_sort_key(y.value.as_number()));
    case kText: {
      const std::weak_ordering w = *x.order <=> *y.order;
      if (w != 0) return w < 0 ? core::Ordering::Less : core::Ordering::Greater;
      return match_case ? case_order_cmp(x.value.as_text(), y.value.as_text()) : core::Ordering::Equal;
    }
    case kLogical:
      return three_way(x.value.as_bool(), y.value.as_bool());
    default:
      return core::Ordering::Equal;
  }
}

bool is_lower_char(char32_t ch) {
  std::string one;
  core::append_utf8(one, ch);
  return core::to_lower(one) == one && core::to_upper(one) != one;
}

core::Ordering compare_level(const SortKeySpec& spec, const SortKeyValue& x, const SortKeyValue& y,
                             bool match_case) {
  const KeyKind kind = kind_of(spec);
  if (kind == KeyKind::Colour) {
    const core::Ordering c = three_way(x.colour, y.colour);
    return spec.descending ? reversed(c) : c;
  }
  // Value keys: blanks last whatever the direction.
  if (x.value.is_empty() || y.value.is_empty()) {
    return three_way(static_cast<int>(x.value.is_empty()), static_cast<int>(y.value.is_empty()));
  }
  core::Ordering c = core::Ordering::Equal;
  if (kind == KeyKind::CustomList) {
    c = three_way(x.list_pos, y.list_pos);
  } else {
    c = compare_values(x, y, match_case);
  }
  return spec.descending ? reversed(c) : c;
}

#ifndef NDEBUG
// A comparison that is not a strict weak order is undefined behaviour in a sort; check a
// sample of triples on every debug sort.
void check_strict_weak_order(const std::vector<SortKeySpec>& specs, const std::vector<SortKeyValue>& table,
                             bool match_case, std::uint32_t lines) {
  if (lines == 0) return;
  std::mt19937 gen(lines);
  std::uniform_int_distribution<std::uint32_t> pick(0, lines - 1);
  const auto before = [&](std::uint32_t a, std::uint32_t b) { return line_before(specs, table, match_case, a, b); };
  for (int round = 0; round < 256; ++round) {
    const std::uint32_t a = pick(gen), b = pick(gen), c = pick(gen);
    TB_DCHECK(!before(a, a), "sort comparison is not irreflexive");
    TB_DCHECK(!(before(a, b) && before(b, a)), "sort comparison is not asymmetric");
    TB_DCHECK(!(before(a, b) && before(b, c)) || before(a, c), "sort comparison is not transitive");
    const bool ab = !before(a, b) && !before(b, a);
    const bool bc = !before(b, c) && !before(c, b);
    TB_DCHECK(!(ab && bc) || (!before(a, c) && !before(c, a)), "sort ties are not transitive");
  }
}
#endif


// A line's place at one level: the class (blanks last) and the order within it.
struct LevelKey {
  std::uint8_t major = 0;
  std::uint64_t minor = 0;
  friend bool operator==(const LevelKey&, const LevelKey&) = default;
  friend bool operator<(const LevelKey& a, const LevelKey& b) {
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
  }
};

// Distinct keys of a level while there are few: key columns often hold a handful of
// categories, and ranking them is then a table lookup per line instead of a sort.
class FewKeys {
 public:
  static constexpr std::size_t kMost = 4096;
  // The slot of the key, or kFull once more than kMost distinct keys were seen.
  static constexpr std::uint32_t kFull = 0xFFFFFFFFu;
  std::uint32_t slot(const LevelKey& key) {
    std::size_t at = hash(key) & (kTable - 1);
    for (;;) {
      std::uint32_t& entry = table_[at];
      if (entry == 0) {
        if (keys_.size() == kMost) return kFull;
        keys_.push_back(key);
        entry = static_cast<std::uint32_t>(keys_.size());
        return entry - 1;
      }
      if (keys_[entry - 1] == key) return entry - 1;
      at = (at + 1) & (kTable - 1);
    }
  }
  [[nodiscard]] const std::vector<LevelKey>& keys() const noexcept { return keys_; }

 private:
  static constexpr std::size_t kTable = 4 * kMost;  // a power of two, at most a quarter full
  static std::size_t hash(const LevelKey& key) noexcept {
    // Every bit mixed: numbers' keys differ only in their high bits.
    std::uint64_t h = key.minor ^ (std::uint64_t{key.major} << 56);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
  std::vector<std::uint32_t> table_ = std::vector<std::uint32_t>(kTable, 0);  // 1 + index into keys_, 0 free
  std::vector<LevelKey> keys_;
};

// Writes the dense rank of every line at level k into ranks[line]; returns the largest rank.
// The table is read once: each line's place, the texts' ranked after among themselves in
// value order with the case order as tie-break.
std::uint32_t level_ranks(const SortKeySpec& spec, const std::vector<SortKeyValue>& table, std::size_t levels,
                          std::size_t k, bool match_case, std::span<std::uint32_t> ranks) {
  const auto lines = static_cast<std::uint32_t>(table.size() / levels);
  const KeyKind kind = kind_of(spec);
  std::vector<LevelKey> places(lines);
  std::vector<std::uint32_t> texts;
  for (std::uint32_t line = 0; line < lines; ++line) {
    const SortKeyValue& key = table[line * levels + k];
    LevelKey& e = places[line];
    if (kind == KeyKind::Colour) {
      e.minor = key.colour;
      continue;
    }
    const ValueClass cls = class_of(key.value);
    if (cls == kBlank) {
      e.major = 255;  // blanks last in both directions
      continue;
    }
    if (kind == KeyKind::CustomList) {
      e.minor = key.list_pos;
      continue;
    }
    e.major = cls;
    if (cls == kNumber) e.minor = orderable_bits(key.value.as_number());
    if (cls == kText) texts.push_back(line);
    if (cls == kLogical) e.minor = key.value.as_bool() ? 1 : 0;
  }
  if (!texts.empty()) {
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
      const SortKeyValue& x = table[a * levels + k];
      const SortKeyValue& y = table[b * levels + k];
      const std::weak_ordering w = *x.order <=> *y.order;
      if (w != 0) return w < 0;
      return match_case && case_order_cmp(x.value.as_text(), y.value.as_text()) == core::Ordering::Less;
    };
    std::ranges::sort(texts, less);
    std::uint64_t rank = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0 && less(texts[i - 1], texts[i])) ++rank;
      places[texts[i]].minor = rank;
    }
  }
  if (spec.descending) {
    for (LevelKey& e : places) {
      if (kind == KeyKind::Colour) {
        e.minor = ~e.minor;
      } else if (e.major != 255) {
        e.major = static_cast<std::uint8_t>(kArray - (kind == KeyKind::CustomList ? 0 : e.major));
        e.minor = ~e.minor;
      }
    }
  }

  FewKeys few;
  std::vector<std::uint32_t> slots(lines);
  bool is_few = true;
  for (std::uint32_t line = 0; line < lines && is_few; ++line) {
    slots[line] = few.slot(places[line]);
    is_few = slots[line] != FewKeys::kFull;
  }
  if (is_few) {
    const std::vector<LevelKey>& keys = few.keys();
    std::vector<std::uint32_t> by_order(keys.size());
    std::iota(by_order.begin(), by_order.end(), 0u);
    std::ranges::sort(by_order, [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    std::vector<std::uint32_t> rank_of(keys.size());
    for (std::uint32_t i = 0; i < by_order.size(); ++i) rank_of[by_order[i]] = i;  // distinct: dense already
    for (std::uint32_t line = 0; line < lines; ++line) ranks[line] = rank_of[slots[line]];
    return keys.empty() ? 0 : static_cast<std::uint32_t>(keys.size() - 1);
  }

  struct Entry {
    LevelKey key;
    std::uint32_t line;
  };
  std::vector<Entry> entries(lines);
  for (std::uint32_t line = 0; line < lines; ++line) entries[line] = {places[line], line};
  std::ranges::sort(entries, [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::uint32_t rank = 0;
  for (std::uint32_t i = 0; i < lines; ++i) {
    if (i > 0 && !(entries[i].key == entries[i - 1].key)) ++rank;
    ranks[entries[i].line] = rank;
  }
  return rank;
}

// Bits a line's offset takes below its key in a packed entry: a block has at most a sheet's
// rows (or columns) of lines.
constexpr int kLineBits = 20;
static_assert(core::kLastRow < (std::uint32_t{1} << kLineBits) && core::kLastCol < (std::uint32_t{1} << kLineBits));

// Orders entries of a key above a line's offset (kLineBits), ties in line order: a stable
// radix sort over the bits the keys use, a byte at a time from the lowest.
void radix_order(std::vector<std::uint64_t>& keyed, int bits) {
  std::vector<std::uint64_t> spare(keyed.size());
  for (int shift = kLineBits; shift < kLineBits + bits; shift += 8) {
    std::array<std::size_t, 257> at{};
    for (const std::uint64_t entry : keyed) ++at[((entry >> shift) & 0xFF) + 1];
    for (std::size_t d = 1; d < at.size(); ++d) at[d] += at[d - 1];
    for (const std::uint64_t entry : keyed) spare[at[(entry >> shift) & 0xFF]++] = entry;
    keyed.swap(spare);
  }
}

}  // namespace

std::vector<SortKeyValue> collect_sort_keys(const model::Workbook& workbook, const model::Sheet& sheet,
                                            core::RangeRef block, bool by_columns,
                                            const std::vector<SortKeySpec>& specs) {
  const std::uint32_t first = by_columns ? block.start.col : block.start.row;
  const std::uint32_t last = by_columns ? block.end.col : block.end.row;
  const std::size_t lines = std::size_t{last} - first + 1;
  std::vector<KeyKind> kinds;
  std::vector<std::uint8_t> by_colour;  // 0 none, 1 cell colour, 2 font colour
  for (const SortKeySpec& spec : specs) {
    kinds.push_back(kind_of(spec));
    by_colour.push_back(spec.by == "cellColor" ? 1 : spec.by == "fontColor" ? 2 : 0);
  }
  // What a key needs besides its value: a text's sort key, a custom list's position.
  const auto complete = [&](SortKeyValue& key, std::size_t k) {
    if (kinds[k] == KeyKind::Values && key.value.is_text()) {
      key.order = std::make_shared<const core::ValueSortKey>(core::ValueSortKey::of(key.value));
    }
    if (kinds[k] == KeyKind::CustomList) key.list_pos = list_position(key.value, *specs[k].custom_list);
  };
  // Sorting rows, the key columns are read a stretch of lines at a time, each in one walk
  // down its blocks, long blocks in pieces side by side; spilled values, and keys along a
  // row, are looked up cell by cell.
  const bool walk_columns = !by_columns && sheet.spilled_values.empty();
  const unsigned pieces = walk_columns ? pieces_for(lines, kKeyStretch) : 1;
  std::vector<SortKeyValue> table;
  table.reserve(lines * specs.size());
  core::map_pages(table.data(), table.capacity() * sizeof(SortKeyValue), pieces);
  table.resize(lines * specs.size());
  if (walk_columns) {
    run_in_pieces(pieces, lines, [&](unsigned, std::uint64_t from, std::uint64_t to) {
      std::vector<model::MovedCell> cells;
      for (std::uint64_t at = from; at < to; at += kKeyStretch) {
        cells.resize(std::min<std::uint64_t>(to - at, kKeyStretch));
        for (std::size_t k = 0; k < specs.size(); ++k) {
          const bool on_sheet = specs[k].index <= core::kLastCol;
          if (on_sheet) sheet.cells.read_moved(specs[k].index, static_cast<std::uint32_t>(first + at), cells);
          for (std::size_t i = 0; i < cells.size(); ++i) {
            SortKeyValue& key = table[(at + i) * specs.size() + k];
            if (on_sheet) key.value = value_of(cells[i]);
            complete(key, k);
          }
        }
      }
    });
  }
  const bool any_colour = std::ranges::any_of(by_colour, [](std::uint8_t c) { return c != 0; });
  if (walk_columns && !any_colour) return table;
  for (std::uint64_t line = first; line <= last; ++line) {
    for (std::size_t k = 0; k < specs.size(); ++k) {
      const SortKeySpec& spec = specs[k];
      const std::uint32_t row = by_columns ? spec.index : static_cast<std::uint32_t>(line);
      const std::uint32_t col = by_columns ? static_cast<std::uint32_t>(line) : spec.index;
      SortKeyValue& key = table[(line - first) * specs.size() + k];
      if (!walk_columns) {
        if (row <= core::kLastRow && col <= core::kLastCol) key.value = sheet.value_at(row, col);
        complete(key, k);
      }
      if (by_colour[k] != 0) {
        const model::Style& style = (row <= core::kLastRow && col <= core::kLastCol)
                                        ? display::cell_style(workbook, sheet, row, col)
                                        : workbook.styles.get(0);
        key.colour = colour_number(by_colour[k] == 1 ? style.fill.fg : style.font.color, workbook.theme);
      }
    }
  }
  return table;
}

core::Ordering case_order_cmp(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = core::decode_utf8(a, i);
    const char32_t cb = core::decode_utf8(b, j);
    if (ca == cb) continue;
    const int la = is_lower_char(ca) ? 1 : 0;
    const int lb = is_lower_char(cb) ? 1 : 0;
    return three_way(lb, la);
  }
  return core::Ordering::Equal;
}

bool line_before(const std::vector<SortKeySpec>& specs, const std::vector<SortKeyValue>& table, bool match_case,
                 std::uint32_t a, std::uint32_t b) {
  const std::size_t n = specs.size();
  for (std::size_t k = 0; k < n; ++k) {
    const core::Ordering c = compare_level(specs[k], table[a * n + k], table[b * n + k], match_case);
    if (c != core::Ordering::Equal) return c == core::Ordering::Less;
  }
  return false;
}

std::vector<std::uint32_t> sorted_line_order(const std::vector<SortKeySpec>& specs,
                                             const std::vector<SortKeyValue>& table, bool match_case) {
  const std::size_t levels = specs.size();
  const auto lines = static_cast<std::uint32_t>(levels == 0 ? 0 : table.size() / levels);
#ifndef NDEBUG
  check_strict_weak_order(specs, table, match_case, lines);
#endif
  // Each level becomes a dense rank per line, so the sort compares small integers; the
  // ranks order lines exactly as `line_before` does.
  // The levels are ranked side by side on long blocks, each into its own stretch of `ranks`.
  std::vector<std::uint32_t> ranks(table.size());
  std::vector<int> widths(levels);
  const unsigned pieces =
      lines >= kKeyStretch ? pieces_for(levels, 1) : 1;
  run_in_pieces(pieces, levels, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const std::span<std::uint32_t> level(ranks.data() + k * lines, lines);
      widths[k] = static_cast<int>(std::bit_width(level_ranks(specs[k], table, levels, k, match_case, level)));
    }
  });
  int bits = 0;
  for (const int width : widths) bits += width;
  std::vector<std::uint32_t> order(lines);
  if (bits <= 64 - kLineBits) {
    std::vector<std::uint64_t> keys(lines, 0);
    for (std::size_t k = 0; k < levels; ++k) {
      if (widths[k] == 0) continue;
      const std::uint32_t* level = ranks.data() + k * lines;
      for (std::uint32_t line = 0; line < lines; ++line) keys[line] = (keys[line] << widths[k]) | level[line];
    }
    for (std::uint32_t line = 0; line < lines; ++line) keys[line] = keys[line] << kLineBits | line;
    radix_order(keys, bits);
    constexpr std::uint64_t kLineMask = (std::uint64_t{1} << kLineBits) - 1;
    for (std::uint32_t t = 0; t < lines; ++t) order[t] = static_cast<std::uint32_t>(keys[t] & kLineMask);
  } else {
    std::iota(order.begin(), order.end(), 0u);
    std::ranges::stable_sort(order, [&](std::uint32_t a, std::uint32_t b) {
      for (std::size_t k = 0; k < levels; ++k) {
        const std::uint32_t x = ranks[k * lines + a];
        const std::uint32_t y = ranks[k * lines + b];
        if (x != y) return x < y;
      }
      return false;
    });
  }
#ifndef NDEBUG
  for (std::uint32_t t = 1; t < lines; ++t) {
    TB_DCHECK(!line_before(specs, table, match_case, order[t], order[t - 1]), "sorted lines out of order");
  }
#endif
  return order;
}

}  // namespace tabulon::engine::data
