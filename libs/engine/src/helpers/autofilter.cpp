/*
 * Decides which data rows a sheet's AutoFilter and its tables' own filters hide, and writes the
 * result into the row records. `apply_autofilter` collects one pass per filter; `decide_rows`
 * prepares the criteria once per pass and tests the rows, on several threads when there are many,
 * and the passes are then merged so that one failing filter hides a row. Cells are compared by
 * value and by the text they show, which `ShownTexts` produces with a cache of number formats. All
 * decisions are made before the first row record is written.
 */
#include "helpers/autofilter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>
#include <variant>
#include <vector>

#include "helpers/pieces.hpp"
#include "helpers/text_match.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/numfmt/format_value.hpp"

namespace tabulon::engine {
namespace {

enum class Order { Less, Equal, Greater };

// Orders two texts without regard to case. It is the fallback when a cell and a condition cannot
// be compared as numbers.
Order compare_lowered(std::string_view a, std::string_view b) {
  // Each character's own lower-case form; UTF-8 bytes order as code points do.
  const int c = core::lower_for_ordering(a).compare(core::lower_for_ordering(b));
  return c < 0 ? Order::Less : (c > 0 ? Order::Greater : Order::Equal);
}

// Only the wildcard characters are looked for; the flag changes the `=` and `<>` operators and no
// others.
bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// One condition of a custom criterion with what does not depend on the row worked out once.
struct Condition {
  std::string op;
  std::string text;
  std::string lower_text;
  // Set when the condition's value reads as a number; without it even number cells are compared by
  // their shown text.
  std::optional<double> number;
  bool wildcard = false;

  Condition(std::string_view op_text, std::string_view value_text, bool uses_1904)
      : op(op_text), text(value_text), lower_text(core::to_lower(value_text)),
        number(core::parse_number_trimmed_in(value_text, uses_1904)), wildcard(has_wildcard(value_text)) {}

  // The shown text lowered, into `buffer`: ASCII in place, anything else by the Unicode mapping.
  static std::string_view lowered(std::string_view shown, std::string& buffer) {
    // The returned view points into `buffer`, so it is good only until the buffer is next written.
    // `shown` must not itself point into `buffer`, because it is read again below.
    buffer.assign(shown);
    for (char& c : buffer) {
      // The first non-ASCII byte drops the partly lowered copy and lowers the whole original text
      // by the Unicode mapping.
      if (static_cast<unsigned char>(c) >= 0x80) return buffer = core::to_lower(shown);
      c = core::ascii_lower(c);
    }
    return buffer;
  }

  // For a single test; the overload with a buffer lets a loop over many rows reuse one allocation.
  [[nodiscard]] bool matches(core::ValueKind kind, double value, std::string_view shown) const {
    std::string buffer;
    return matches(kind, value, shown, buffer);
  }

  [[nodiscard]] bool matches(core::ValueKind kind, double value, std::string_view shown, std::string& buffer) const {
    // Compares as numbers when both sides are numbers, else as text. The difference matters: 9 is
    // less than 10, but the text "9" sorts after "10".
    const auto order = [&] {
      if (kind == core::ValueKind::Number && number) {
        return value < *number ? Order::Less : (value > *number ? Order::Greater : Order::Equal);
      }
      return compare_lowered(shown, text);
    };
    // With a wildcard the shown text is matched even for a number cell, so "=1*" accepts a cell
    // that shows 10.
    if (op == "=") return wildcard ? text_wildcard_match(lowered(shown, buffer), lower_text) : order() == Order::Equal;
    if (op == "<>") return wildcard ? !text_wildcard_match(lowered(shown, buffer), lower_text) : order() != Order::Equal;
    if (op == ">") return order() == Order::Greater;
    if (op == "<") return order() == Order::Less;
    if (op == ">=") return order() != Order::Less;
    if (op == "<=") return order() != Order::Greater;
    if (op == "beginsWith") return lowered(shown, buffer).starts_with(lower_text);
    if (op == "endsWith") return lowered(shown, buffer).ends_with(lower_text);
    if (op == "contains") return lowered(shown, buffer).find(lower_text) != std::string_view::npos;
    if (op == "notContains") return lowered(shown, buffer).find(lower_text) == std::string_view::npos;
    // An operator not listed above lets every row through.
    return true;
  }
};

// Column statistics of a top-10 or average criterion, over every data row.
struct ColumnStats {
  double average = 0;
  // Value of the last number that still belongs to the top or bottom set; empty when the column
  // has no numbers or no top-10 criterion was given.
  std::optional<double> threshold;
};

// Reads the column once, before any row is tested. The average stays 0 when there are no numbers.
// For the top 2 of 5, 9, 7 and 1 the position is 1 and the threshold 7, so 9 and 7 pass.
ColumnStats column_stats(const model::Sheet& sheet, std::uint32_t col, std::uint32_t first_row,
                         std::uint32_t last_row, const model::FilterCriterion::Top10* top) {
  std::vector<double> numbers;
  if (col <= core::kLastCol) {
    // The 64-bit counter lets the loop end even if `last_row` is the largest 32-bit value.
    for (std::uint64_t row = first_row; row <= last_row; ++row) {
      const core::Value value = sheet.value_at(static_cast<std::uint32_t>(row), col);
      if (value.is_number()) numbers.push_back(value.as_number());
    }
  }
  ColumnStats stats;
  double sum = 0;
  for (const double n : numbers) sum += n;
  if (!numbers.empty()) stats.average = sum / static_cast<double>(numbers.size());
  if (top == nullptr) return stats;
  double wanted_d = top->count;
  // A percentage is rounded up to whole items: 10 percent of 25 numbers is 2.5, so 3 are wanted.
  if (top->percent) wanted_d = std::ceil(static_cast<double>(numbers.size()) * top->count / 100.0);
  std::uint64_t wanted = 0;
  // Converting a double that is too large for the integer type is undefined, so such counts are
  // capped first; zero, negative and NaN counts leave `wanted` at 0.
  if (wanted_d >= 18446744073709551615.0) {
    wanted = std::numeric_limits<std::uint64_t>::max();
  } else if (wanted_d > 0) {
    wanted = static_cast<std::uint64_t>(wanted_d);
  }
  const std::uint64_t available = std::max<std::uint64_t>(numbers.size(), 1);
  // A count of 0 gives the same position as a count of 1, and a count above the number of items
  // gives the last one.
  const std::uint64_t position = wanted == 0 ? 0 : std::min(wanted, available) - 1;
  // True only for a column without numbers, where `available` is 1 but there is no element to
  // take.
  if (position >= numbers.size()) return stats;
  // Only the number at the threshold position is needed, not the whole order.
  const auto nth = numbers.begin() + static_cast<std::ptrdiff_t>(position);
  if (top->bottom) {
    std::nth_element(numbers.begin(), nth, numbers.end());
  } else {
    std::nth_element(numbers.begin(), nth, numbers.end(), std::greater<>());
  }
  stats.threshold = *nth;
  return stats;
}

// Below this many rows a thread of its own costs more than it saves.
constexpr std::uint64_t kRowsPerFilterThread = 65'536;

// Looks texts up by view, so a probe builds no string.
struct TextHash {
  using is_transparent = void;
  // A string and a view of the same characters must hash alike for the lookup by view to find
  // stored strings; the standard library guarantees that for `std::hash`.
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// Whether the text, ASCII letters lowered into `buffer`, is one of `values`.
bool listed_lowered(const TextSet& values, std::string_view text, std::string& buffer) {
  buffer.assign(text);
  for (char& c : buffer) c = core::ascii_lower(c);
  return values.contains(std::string_view(buffer));
}

// A criterion with its prepared parts: the lowered value texts, the conditions, the statistics.
struct Prepared {
  // One past the last column stands for a column off the sheet, which `passes` treats as empty.
  std::uint32_t col = 0;
  // Borrowed from the caller's criteria list, which must outlive this object and its copies.
  const model::FilterCriterion* criterion = nullptr;
  TextSet values;
  // Scratch space that `passes` overwrites while testing, which is why two threads must not share
  // one `Prepared`.
  std::string buffer;
  std::vector<Condition> conditions;
  ColumnStats stats;
  bool needs_shown = false;
};

const model::Style& effective_style(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                                    std::uint32_t col) {
  return display::cell_style(workbook, sheet, row, col);
}

// True when the row meets this one criterion. `p` is not const because its buffer is reused from
// row to row.
bool passes(Prepared& p, const model::Workbook& workbook, const model::Sheet& sheet, ShownTexts& shown_texts,
            std::uint32_t row) {
  const bool inside = p.col <= core::kLastCol;
  const core::Value value = inside ? sheet.value_at(row, p.col) : core::Value();
  // A lambda, so the cost of formatting is paid only by the branches that need the shown text.
  const auto shown = [&] { return inside ? shown_texts.text(row, p.col, value) : std::string(); };
  return std::visit(
      [&](const auto& c) -> bool {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, model::FilterCriterion::Values>) {
          // The `blanks` flag alone decides an empty cell; the value list is not consulted.
          if (value.is_empty()) return c.blanks;
          if (value.is_text()) {
            if (listed_lowered(p.values, value.as_text(), p.buffer)) return true;
            // The shown text would equal the text just looked up, so a second lookup could not
            // succeed.
            if (shown_texts.shows_as_is(row, p.col, value)) return false;
          } else if (listed_lowered(p.values, plain_value_text(value), p.buffer)) {
            return true;
          }
          // A number can match in either form: 0.5 formatted as a percentage is found by "0.5" or
          // by "50%".
          return listed_lowered(p.values, shown(), p.buffer);
        } else if constexpr (std::is_same_v<C, model::FilterCriterion::Custom>) {
          std::string owned;
          std::string_view text = value.as_text();
          // `owned` keeps the formatted text alive while `text` views it; a cell that shows its
          // text as it is needs no copy.
          if (!shown_texts.shows_as_is(row, p.col, value)) text = owned = shown();
          const bool a = p.conditions[0].matches(value.kind(), value.as_number(), text, p.buffer);
          if (p.conditions.size() < 2) return a;
          const bool b = p.conditions[1].matches(value.kind(), value.as_number(), text, p.buffer);
          return c.and_ ? a && b : a || b;
        } else if constexpr (std::is_same_v<C, model::FilterCriterion::Top10>) {
          if (!value.is_number()) return false;
          if (!p.stats.threshold) return true;
          // Values equal to the threshold pass, so ties can let through more rows than the count
          // asks for.
          return c.bottom ? value.as_number() <= *p.stats.threshold : value.as_number() >= *p.stats.threshold;
        } else if constexpr (std::is_same_v<C, model::FilterCriterion::AboveAverage>) {
          if (!value.is_number()) return false;
          // Both comparisons are strict, so a value equal to the average passes neither way.
          return c.above ? value.as_number() > p.stats.average : value.as_number() < p.stats.average;
        } else if constexpr (std::is_same_v<C, model::FilterCriterion::FillColor>) {
          return inside && effective_style(workbook, sheet, row, p.col).fill.fg == c.color;
        } else if constexpr (std::is_same_v<C, model::FilterCriterion::FontColor>) {
          return inside && effective_style(workbook, sheet, row, p.col).font.color == c.color;
        } else {
          // Any other kind of criterion is not evaluated: the row keeps the hidden state it had
          // before this run.
          return !sheet.row_hidden(row);
        }
      },
      p.criterion->kind);
}

}  // namespace

// The value without its number format, errors by their display text, and an empty string where
// there is no text form.
std::string plain_value_text(const core::Value& value) {
  if (value.is_error()) return value.to_display_text();
  return value.to_text().value_or(std::string());
}

const numfmt::NumberFormat& ShownTexts::format_of(std::uint32_t style) {
  if (style >= formats_.size()) formats_.resize(std::size_t{style} + 1);
  if (!formats_[style]) {
    // A style index beyond the table takes the format of style 0, cached under the index that was
    // asked for.
    const std::uint32_t known = style < workbook_.styles.size() ? style : 0;
    formats_[style] = numfmt::cached_number_format(workbook_.styles.get(known).number_format());
  }
  return *formats_[style];
}

// When this is true, `text` would return the cell's text unchanged, so callers can use the value
// directly and skip formatting.
bool ShownTexts::shows_as_is(std::uint32_t row, std::uint32_t col, const core::Value& value) {
  if (!value.is_text() || sheet_.show_formulas) return false;
  return format_of(sheet_.style_index_at(row, col)).is_general;
}

std::string trimmed_spaces(std::string text) {
  // The spaces a format pads a number with to line up a column are no part of what it shows.
  const std::size_t last = text.find_last_not_of(' ');
  // A text of spaces only becomes empty here, and the next line then has nothing to remove. "  12
  // " ends as "12".
  text.erase(last == std::string::npos ? 0 : last + 1);
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  return text;
}

std::string ShownTexts::text(std::uint32_t row, std::uint32_t col, const core::Value& value) {
  if (sheet_.show_formulas) {
    const std::optional<model::Cell> cell = sheet_.cell(row, col);
    // While the sheet shows formulas, a cell whose formula is hidden falls through and gives its
    // formatted value instead.
    if (cell && cell->formula && !display::formula_hidden(workbook_, sheet_, row, col)) {
      return "=" + cell->formula->text;
    }
  }
  if (value.is_empty()) return {};
  const numfmt::NumberFormat& format = format_of(sheet_.style_index_at(row, col));
  // General shows a text as it is: the common case, spared the formatter.
  if (value.is_text() && format.is_general) return std::string(value.as_text());
  return trimmed_spaces(
      numfmt::text_without_width(numfmt::format_value(value, format, core::uses_1904(workbook_.date_system))));
}

// Prepares the condition anew on each call; `decide_rows` prepares its conditions once and reuses
// them for every row.
bool custom_condition_matches(core::ValueKind kind, double number, std::string_view shown, std::string_view op,
                              std::string_view text, bool uses_1904) {
  return Condition(op, text, uses_1904).matches(kind, number, shown);
}

namespace {

// The data rows `first_row` to `last_row` of one filter whose columns count from `first_col`,
// each marked 1 when it fails a criterion.
std::vector<std::uint8_t> decide_rows(const model::Workbook& workbook, const model::Sheet& sheet,
                                      std::uint32_t first_col, std::uint32_t first_row, std::uint32_t last_row,
                                      const std::vector<model::ColumnCriterion>& criteria) {
  const bool uses_1904 = core::uses_1904(workbook.date_system);
  std::vector<Prepared> prepared;
  prepared.reserve(criteria.size());
  for (const auto& [offset, criterion] : criteria) {
    Prepared& p = prepared.emplace_back();
    // Added in 64 bits so that a large offset cannot wrap round to a valid column.
    const std::uint64_t col = std::uint64_t{first_col} + offset;
    p.col = col > core::kLastCol ? core::kLastCol + 1 : static_cast<std::uint32_t>(col);
    p.criterion = &criterion;
    if (const auto* values = std::get_if<model::FilterCriterion::Values>(&criterion.kind)) {
      // The listed values are lowered with the same ASCII rule as the lookups in `listed_lowered`;
      // changing one side alone would lose matches.
      for (const std::string& v : values->values) p.values.insert(core::ascii_lower(trimmed_spaces(v)));
    } else if (const auto* custom = std::get_if<model::FilterCriterion::Custom>(&criterion.kind)) {
      p.conditions.emplace_back(custom->a.first, custom->a.second, uses_1904);
      if (custom->b) p.conditions.emplace_back(custom->b->first, custom->b->second, uses_1904);
    } else if (const auto* top = std::get_if<model::FilterCriterion::Top10>(&criterion.kind)) {
      p.stats = column_stats(sheet, p.col, first_row, last_row, top);
    } else if (std::holds_alternative<model::FilterCriterion::AboveAverage>(criterion.kind)) {
      p.stats = column_stats(sheet, p.col, first_row, last_row, nullptr);
    }
  }

  // The sheet is only read here, so long ranges are decided in pieces on several threads,
  // each with its own copy of the prepared criteria (they hold scratch buffers).
  std::vector<std::uint8_t> hide(std::size_t{last_row} - first_row + 1, 0);
  // Each row has its own byte in `hide`, so threads can write neighbouring rows without a race,
  // which packed bits would not allow. The format cache in `ShownTexts` is made per call for the
  // same reason.
  const auto decide = [&](std::vector<Prepared>& own, std::uint64_t from, std::uint64_t to) {
    ShownTexts shown(workbook, sheet);
    for (std::uint64_t row = from; row < to; ++row) {
      for (Prepared& p : own) {
        if (!passes(p, workbook, sheet, shown, static_cast<std::uint32_t>(row))) {
          hide[row - first_row] = 1;
          // Criteria on several columns combine as "and", so the first failure settles the row.
          break;
        }
      }
    }
  };
  const std::uint64_t rows = std::uint64_t{last_row} - first_row + 1;
  const unsigned pieces = pieces_for(rows, kRowsPerFilterThread);
  // Piece 0 uses the original, so one copy fewer than the pieces is enough; `pieces` must be at
  // least 1.
  std::vector<std::vector<Prepared>> copies(pieces - 1, prepared);
  run_in_pieces(pieces, rows, [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
    // Pieces count from 0, so `first_row` is added to get sheet rows.
    decide(piece == 0 ? prepared : copies[piece - 1], first_row + from, first_row + to);
  });
  return hide;
}

}  // namespace

// The caller must have checked that the sheet has an AutoFilter. When the filter spans the same
// rows as a table with header and totals and overlaps its columns, the totals row is left out:
// rows 0 to 9 give 8.
std::uint32_t autofilter_last_data_row(const model::Sheet& sheet) {
  const core::RangeRef range = sheet.autofilter->range.normalized();
  for (const model::Table& table : sheet.tables) {
    const core::RangeRef t = table.range.normalized();
    // The last row check also asks for at least one data row between header and totals.
    if (table.totals_row && table.header_row && t.start.row == range.start.row && t.end.row == range.end.row &&
        t.end.row > t.start.row + 1 && range.start.col <= t.end.col && t.start.col <= range.end.col)
      return range.end.row - 1;
  }
  return range.end.row;
}

void apply_autofilter(model::Workbook& workbook, std::size_t sheet_index) {
  if (sheet_index >= workbook.sheets.size()) return;
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  // The sheet's AutoFilter, and the own filter of each table it does not cover.
  struct Pass {
    // Both rows are inclusive, and `hide[0]` belongs to `first_row`.
    std::uint32_t first_row;
    std::uint32_t last_row;
    std::vector<std::uint8_t> hide;
  };
  std::vector<Pass> passes;
  std::optional<core::RangeRef> sheet_range;
  if (sheet.autofilter) {
    const core::RangeRef range = sheet.autofilter->range.normalized();
    sheet_range = range;
    const std::uint32_t last = autofilter_last_data_row(sheet);
    // A range that is only a header has no data rows and adds no pass. A filter without criteria
    // does add one, in which every row passes and is shown.
    if (last > range.start.row) {
      passes.push_back({range.start.row + 1, last,
                        decide_rows(workbook, sheet, range.start.col, range.start.row + 1, last,
                                    sheet.autofilter->criteria)});
    }
  }
  for (const model::Table& table : sheet.tables) {
    const core::RangeRef range = table.range.normalized();
    // A table that overlaps the sheet's AutoFilter is skipped, as is one without criteria or
    // without a header row.
    if (table.filter.empty() || !table.header_row || (sheet_range && core::RangeRef::intersect(*sheet_range, range))) {
      continue;
    }
    const std::uint32_t last = range.end.row - (table.totals_row ? 1 : 0);
    if (last <= range.start.row) continue;
    passes.push_back({range.start.row + 1, last,
                      decide_rows(workbook, sheet, range.start.col, range.start.row + 1, last, table.filter)});
  }
  // With no pass, the row records and their hidden flags stay untouched.
  if (passes.empty()) return;

  // Filters side by side share their rows: a row shows only when every filter over it keeps it.
  std::uint32_t first_row = passes.front().first_row;
  std::uint32_t last_row = passes.front().last_row;
  // The state array covers the span of all passes. Rows in a gap between two filters stay 0 and
  // keep their hidden flag.
  for (const Pass& pass : passes) {
    first_row = std::min(first_row, pass.first_row);
    last_row = std::max(last_row, pass.last_row);
  }
  std::vector<std::uint8_t> state(std::size_t{last_row} - first_row + 1, 0);  // 0 untouched, 1 shown, 2 hidden
  for (const Pass& pass : passes) {
    for (std::uint64_t row = pass.first_row; row <= pass.last_row; ++row) {
      std::uint8_t& at = state[row - first_row];
      // Taking the maximum makes hidden win over shown, whatever the order of the passes.
      at = std::max<std::uint8_t>(at, pass.hide[row - pass.first_row] != 0 ? 2 : 1);
    }
  }

  // `it` is the first record at or after the row. Past the last record, new records go at
  // the end without stepping an iterator off it (stepping from the last node climbs the tree).
  model::Sheet& out = model::sheet_make_mut(workbook.sheets[sheet_index]);
  auto it = out.rows.lower_bound(first_row);
  for (std::uint64_t row = first_row; row <= last_row; ++row) {
    const auto r = static_cast<std::uint32_t>(row);
    const std::uint8_t decided = state[row - first_row];
    while (it != out.rows.end() && it->first < r) ++it;
    if (decided == 0) continue;
    const bool hidden = decided == 2;
    if (it == out.rows.end()) {
      // A row without a record is already visible, so a record is made only to hide one.
      if (hidden) out.rows.emplace_hint(out.rows.end(), r, model::LineInfo{})->second.hidden = true;
      continue;
    }
    if (it->first == r) {
      (it++)->second.hidden = hidden;
    } else if (hidden) {
      // The new record goes just before `it`, which still points at the next existing record for
      // the following rows.
      out.rows.emplace_hint(it, r, model::LineInfo{})->second.hidden = true;
    }
  }
}

}  // namespace tabulon::engine
