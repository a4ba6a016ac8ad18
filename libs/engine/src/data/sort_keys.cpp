/*
 * Turns the cells that decide a sort into a flat table of precomputed keys, then sorts line
 * numbers by comparing entries of that table. A line is a row, or a column when sorting by
 * columns. Collection must use the same key specs, in the same order, as the later comparison,
 * because an entry is found by line and key position alone. The sheet itself is only read; the
 * caller receives an order to apply.
 */
#include "data/sort_keys.hpp"

#include <algorithm>
#include <numeric>
#include <random>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/engine_error.hpp"

namespace tabulon::engine::data {
namespace {

enum class KeyKind : std::uint8_t { Values, CustomList, Colour };

// Any `by` other than "values" counts as a colour key, and a custom list matters only for value
// keys.
KeyKind kind_of(const SortKeySpec& spec) {
  if (spec.by != "values") return KeyKind::Colour;
  return spec.custom_list ? KeyKind::CustomList : KeyKind::Values;
}

// Packs the channels into 24 bits with red highest: (255, 128, 0) becomes 16744448. Colour order
// is therefore red first, then green, then blue.
std::uint32_t colour_number(const model::Color& color, const model::Theme& theme) {
  const std::optional<model::Rgb8> rgb = color.resolve_rgb(theme);
  if (!rgb) return kNoColour;
  return (std::uint32_t{rgb->r} << 16) | (std::uint32_t{rgb->g} << 8) | std::uint32_t{rgb->b};
}

// With the list Mon, Tue, Wed, the text "tue" gives 1, while "Fri" or a number gives 3. Entries
// outside the list thus tie with each other after the last listed one.
std::uint32_t list_position(const core::Value& value, const std::vector<std::string>& list) {
  const auto end = static_cast<std::uint32_t>(list.size());
  if (!value.is_text()) return end;
  const std::string_view text = value.as_text();
  for (std::uint32_t i = 0; i < end; ++i) {
    if (core::eq_ignore_ascii_case(text, list[i])) return i;
  }
  return end;
}

template <class T>
core::Ordering three_way(const T& a, const T& b) {
  if (a < b) return core::Ordering::Less;
  if (b < a) return core::Ordering::Greater;
  return core::Ordering::Equal;
}

// Negation works only while Less and Greater are opposite numbers and Equal is zero.
core::Ordering reversed(core::Ordering c) { return static_cast<core::Ordering>(-static_cast<int>(c)); }

// True for "a", false for "A" and "7": a character must have a different upper-case form to count
// as lower case.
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
    // Returns before the direction is applied, which keeps blanks last in descending sorts too.
    // Two blanks tie, so the next key decides.
    return three_way(static_cast<int>(x.value.is_empty()), static_cast<int>(y.value.is_empty()));
  }
  core::Ordering c = core::Ordering::Equal;
  if (kind == KeyKind::CustomList) {
    c = three_way(x.list_pos, y.list_pos);
  } else {
    const std::weak_ordering w = x.order <=> y.order;
    c = w < 0 ? core::Ordering::Less : (w > 0 ? core::Ordering::Greater : core::Ordering::Equal);
    // Case only breaks ties between texts that already compare equal; custom-list keys ignore it.
    if (c == core::Ordering::Equal && match_case && x.value.is_text() && y.value.is_text()) {
      c = case_order_cmp(x.value.as_text(), y.value.as_text());
    }
  }
  return spec.descending ? reversed(c) : c;
}

#ifndef NDEBUG
// A comparison that is not a strict weak order is undefined behaviour in a sort; check a
// sample of triples on every debug sort.
void check_strict_weak_order(const std::vector<SortKeySpec>& specs, const std::vector<SortKeyValue>& table,
                             bool match_case, std::uint32_t lines) {
  // With no lines, `lines - 1` would wrap round to the largest 32-bit value.
  if (lines == 0) return;
  // Seeding with the line count repeats the same sample for the same size, so a failed check can
  // be reproduced.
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

}  // namespace

std::vector<SortKeyValue> collect_sort_keys(const model::Workbook& workbook, const model::Sheet& sheet,
                                            core::RangeRef block, bool by_columns,
                                            const std::vector<SortKeySpec>& specs) {
  const std::uint32_t first = by_columns ? block.start.col : block.start.row;
  const std::uint32_t last = by_columns ? block.end.col : block.end.row;
  std::vector<SortKeyValue> table;
  table.reserve((std::size_t{last} - first + 1) * specs.size());
  // The 64-bit counter can pass any 32-bit `last`, so the loop ends even at the largest value.
  for (std::uint64_t line = first; line <= last; ++line) {
    for (const SortKeySpec& spec : specs) {
      const std::uint32_t row = by_columns ? spec.index : static_cast<std::uint32_t>(line);
      const std::uint32_t col = by_columns ? static_cast<std::uint32_t>(line) : spec.index;
      SortKeyValue key;
      // A position off the grid keeps an empty value and so sorts as a blank.
      if (row <= core::kLastRow && col <= core::kLastCol) key.value = sheet.value_at(row, col);
      const KeyKind kind = kind_of(spec);
      if (kind == KeyKind::Values) key.order = core::ValueSortKey::of(key.value);
      if (kind == KeyKind::CustomList) key.list_pos = list_position(key.value, *spec.custom_list);
      if (spec.by == "cellColor" || spec.by == "fontColor") {
        const model::Style& style = (row <= core::kLastRow && col <= core::kLastCol)
                                        ? display::cell_style(workbook, sheet, row, col)
                                        : workbook.styles.get(0);
        key.colour = colour_number(spec.by == "cellColor" ? style.fill.fg : style.font.color, workbook.theme);
      }
      table.push_back(std::move(key));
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
    // The arguments are swapped so that lower case comes first: "apple" against "Apple" compares 0
    // with 1 and gives Less. The first differing character settles the result, even when that is a
    // tie.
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
  // Lines equal on every key must give false both ways, or the comparison would not be a strict
  // weak order.
  return false;
}

std::vector<std::uint32_t> sorted_line_order(const std::vector<SortKeySpec>& specs,
                                             const std::vector<SortKeyValue>& table, bool match_case) {
  // No specs means no lines, so the result is empty, not the original order.
  const auto lines = static_cast<std::uint32_t>(specs.empty() ? 0 : table.size() / specs.size());
#ifndef NDEBUG
  check_strict_weak_order(specs, table, match_case, lines);
#endif
  std::vector<std::uint32_t> order(lines);
  std::iota(order.begin(), order.end(), 0u);
  // Stability keeps tied lines in their original order. Values 30, 10, 20 give {1, 2, 0}: each
  // slot names the line that belongs there, counted from the block's start.
  std::ranges::stable_sort(order, [&](std::uint32_t a, std::uint32_t b) {
    return line_before(specs, table, match_case, a, b);
  });
  return order;
}

}  // namespace tabulon::engine::data
