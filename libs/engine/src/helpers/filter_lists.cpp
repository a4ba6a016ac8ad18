// The filter menu's value list, a slicer's items and the outline groups of a line map.
#include "tabulon/engine/filter_lists.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "helpers/autofilter.hpp"
#include "helpers/pieces.hpp"
#include "helpers/pivot_slicers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {
namespace {

constexpr std::uint32_t kMaxListedRows = 1'000'000;

// Kind, number, key text, shown text: numbers, then texts, logicals, errors and arrays,
// then blanks.
using ItemKey = std::tuple<int, std::int64_t, std::string, std::string>;

std::int64_t scaled_number(double number) {
  if (std::isnan(number)) return 0;
  const double scaled = std::trunc(number * 1'000'000.0);
  if (scaled >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

ItemKey item_key(const core::Value& value, std::string shown) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return {9, 0, {}, std::move(shown)};
    case core::ValueKind::Number: return {0, scaled_number(value.as_number()), {}, std::move(shown)};
    case core::ValueKind::Text: return {1, 0, core::to_lower(value.as_text()), std::move(shown)};
    case core::ValueKind::Bool: return {2, value.as_bool() ? 1 : 0, {}, std::move(shown)};
    case core::ValueKind::Error: return {3, 0, value.to_display_text(), std::move(shown)};
    case core::ValueKind::Array: return {3, 0, value.to_text().value_or(std::string()), std::move(shown)};
  }
  return {9, 0, {}, std::move(shown)};
}

// The probes seen so far, in an open-addressed table of (hash tag, probe index) slots: a
// repeated value costs one slot read and, on a tag match, one comparison.
class SeenProbes {
 public:
  /// Adds the probe; false when it was there already.
  bool insert(std::string_view probe) {
    const std::size_t hash = std::hash<std::string_view>{}(probe);
    if ((probes_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t at = hash & (slots_.size() - 1);
    for (;; at = (at + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[at];
      if (slot.index == kEmpty) {
        slot = Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(probes_.size())};
        probes_.emplace_back(probe);
        return true;
      }
      if (slot.tag == static_cast<std::uint32_t>(hash >> 32) && probes_[slot.index] == probe) return false;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
  struct Slot {
    std::uint32_t tag = 0;  ///< the hash's high half; its low bits chose the slot
    std::uint32_t index = kEmpty;
  };
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    for (const Slot& slot : old) {
      if (slot.index == kEmpty) continue;
      std::size_t at = std::hash<std::string_view>{}(probes_[slot.index]) & (slots_.size() - 1);
      while (slots_[at].index != kEmpty) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }
  std::vector<Slot> slots_;
  std::vector<std::string> probes_;
};

// The distinct values of a column over the rows below `header` down to `last_row`, checked
// as the criteria (counted from the filter's column `first_col`) select them.
std::vector<FilterItem> column_items(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t header,
                                     std::uint32_t last_row, std::uint32_t first_col,
                                     const std::vector<model::ColumnCriterion>& criteria, std::uint32_t col) {
  const core::RangeRef range{{header, first_col}, {last_row, first_col}};
  const std::uint32_t offset = col >= range.start.col ? col - range.start.col : 0;
  const model::FilterCriterion::Values* values = nullptr;
  for (const auto& [at, criterion] : criteria) {
    if (at != offset) continue;
    values = std::get_if<model::FilterCriterion::Values>(&criterion.kind);
    break;
  }
  std::unordered_set<std::string> wanted;
  if (values != nullptr) {
    for (const std::string& v : values->values) wanted.insert(core::ascii_lower(v));
  }

  // Most rows repeat a value already listed: a probe on what decides the key (kind, number,
  // value text, shown text) skips building the key for them.
  std::map<ItemKey, bool> items;
  SeenProbes seen;
  std::string probe;
  ShownTexts shown_texts(workbook, sheet);
  const std::uint64_t last = std::min<std::uint64_t>(range.end.row, std::uint64_t{range.start.row} + kMaxListedRows);
  for (std::uint64_t row = std::uint64_t{range.start.row} + 1; row <= last; ++row) {
    const auto r = static_cast<std::uint32_t>(row);
    const core::Value value = col <= core::kLastCol ? sheet.value_at(r, col) : core::Value();
    std::string shown = value.is_empty() ? std::string("(Blanks)") : shown_texts.text(r, col, value);
    probe.assign(1, static_cast<char>(value.kind()));
    if (value.is_text()) {
      // The text with its length in front, then the shown text only where it differs: short
      // probes stay inside the string, so a repeated value is compared without a pointer chase.
      const std::string_view text = value.as_text();
      if (text.size() < 255) {
        probe.push_back(static_cast<char>(text.size()));
      } else {
        probe.push_back(static_cast<char>(255));
        const std::uint64_t size = text.size();
        probe.append(reinterpret_cast<const char*>(&size), sizeof size);
      }
      probe.append(text);
      if (shown == text) {
        probe.push_back('=');
      } else {
        probe.push_back('\0');
        probe.append(shown);
      }
    } else {
      const std::int64_t number = value.is_number() ? scaled_number(value.as_number()) : (value.as_bool() ? 1 : 0);
      probe.append(reinterpret_cast<const char*>(&number), sizeof number);
      probe.append(shown);
    }
    if (!seen.insert(probe)) continue;
    bool selected = true;
    if (values != nullptr) selected = value.is_empty() ? values->blanks : wanted.contains(core::ascii_lower(shown));
    items.try_emplace(item_key(value, std::move(shown)), selected);
  }
  std::vector<FilterItem> out;
  out.reserve(items.size());
  for (auto& [key, selected] : items) out.push_back({std::get<3>(key), selected});
  return out;
}

}  // namespace

std::vector<FilterItem> autofilter_column_items(const model::Workbook& workbook, std::size_t sheet_index,
                                                std::uint32_t col) {
  if (sheet_index >= workbook.sheets.size()) return {};
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  if (!sheet.autofilter) return {};
  const core::RangeRef range = sheet.autofilter->range.normalized();
  return column_items(workbook, sheet, range.start.row, autofilter_last_data_row(sheet), range.start.col,
                      sheet.autofilter->criteria, col);
}

std::vector<FilterItem> header_filter_items(const model::Workbook& workbook, std::size_t sheet_index,
                                            std::uint32_t header_row, std::uint32_t col) {
  if (sheet_index >= workbook.sheets.size()) return {};
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  if (sheet.autofilter) return autofilter_column_items(workbook, sheet_index, col);
  for (const model::Table& table : sheet.tables) {
    const core::RangeRef range = table.range.normalized();
    if (!table.header_row || range.start.row != header_row || col < range.start.col || col > range.end.col) continue;
    const std::uint32_t last = range.end.row - (table.totals_row && range.end.row > range.start.row ? 1 : 0);
    return column_items(workbook, sheet, range.start.row, last, range.start.col, table.filter, col);
  }
  return {};
}

std::vector<std::string> slicer_items(const model::Workbook& workbook, std::size_t sheet_index,
                                      std::string_view table_name, std::string_view column) {
  if (sheet_index >= workbook.sheets.size()) return {};
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  const auto table = std::ranges::find_if(
      sheet.tables, [&](const model::Table& t) { return core::eq_ignore_ascii_case(t.name, table_name); });
  if (table == sheet.tables.end()) return {};
  const std::optional<std::size_t> index = table->column_index(column);
  if (!index) return {};
  const core::RangeRef range = table->range.normalized();
  const std::uint64_t col = std::uint64_t{range.start.col} + *index;
  const std::uint64_t first = std::uint64_t{range.start.row} + (table->header_row ? 1 : 0);
  const std::uint64_t totals = table->totals_row ? 1 : 0;
  if (col > core::kLastCol || range.end.row < totals || range.end.row - totals < first) return {};
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  ShownTexts shown_texts(workbook, sheet);
  for (std::uint64_t row = first; row <= range.end.row - totals; ++row) {
    const auto r = static_cast<std::uint32_t>(row);
    const auto c = static_cast<std::uint32_t>(col);
    std::string text = shown_texts.text(r, c, sheet.value_at(r, c));
    if (!text.empty() && seen.insert(text).second) out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::string> pivot_slicer_items(const model::Workbook& workbook, std::size_t sheet,
                                            std::string_view pivot, std::string_view field) {
  const PivotSlicerService& pivots = pivot_slicer_service();
  return pivots.items == nullptr ? std::vector<std::string>{} : pivots.items(workbook, sheet, pivot, field);
}

std::vector<std::string> slicer_items(const model::Workbook& workbook, std::size_t sheet,
                                      const model::Slicer& slicer) {
  return slicer.pivot.empty() ? slicer_items(workbook, sheet, slicer.table, slicer.column)
                              : pivot_slicer_items(workbook, sheet, slicer.pivot, slicer.column);
}

std::optional<std::vector<std::string>> slicer_selection(const model::Workbook& workbook, std::size_t sheet_index,
                                                         const model::Slicer& slicer) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (slicer.pivot.empty() || sheet == nullptr) return slicer.selected;
  for (const model::PivotTable& pivot : sheet->pivots) {
    if (!core::eq_ignore_ascii_case(pivot.name, slicer.pivot)) continue;
    for (const model::PivotFilter& filter : pivot.filters) {
      if (core::eq_ignore_ascii_case(filter.source_col, slicer.column)) return filter.selected;
    }
    return std::nullopt;
  }
  return slicer.selected;
}

std::vector<FilterItem> slicer_item_states(const model::Workbook& workbook, std::size_t sheet,
                                           const model::Slicer& slicer) {
  const std::optional<std::vector<std::string>> chosen = slicer_selection(workbook, sheet, slicer);
  std::vector<FilterItem> out;
  for (std::string& item : slicer_items(workbook, sheet, slicer)) {
    bool selected = true;
    if (chosen) {
      selected = std::ranges::any_of(*chosen,
                                     [&](const std::string& s) { return core::eq_ignore_ascii_case(s, item); });
    }
    out.push_back({std::move(item), selected});
  }
  return out;
}

namespace {

// Neighbouring grouped lines of one level and one hidden state, as the outline pass reads
// them: a line like the one before it opens and closes nothing, so the pass takes the run
// at once.
struct GroupedRun {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint8_t level = 0;  ///< 1 to 7
  bool hidden = false;
};

void add_grouped(std::vector<GroupedRun>& out, std::uint32_t line, const model::LineInfo& info) {
  if (info.outline == 0) return;
  const auto level = static_cast<std::uint8_t>(std::min<int>(info.outline, 7));
  if (!out.empty()) {
    GroupedRun& run = out.back();
    if (run.last + 1 == line && run.level == level && run.hidden == info.hidden) {
      run.last = line;
      return;
    }
  }
  out.push_back({line, line, level, info.hidden});
}

// The runs of grouped lines of the map in order, in stretches. A tree walk waits on one node
// after another, so a big map is walked along stretches of its lines on threads of their
// own; the pass that pairs the runs into groups then reads the stretches in order.
std::vector<std::vector<GroupedRun>> grouped_runs(const model::LineMap& lines) {
  // A map that fits in the caches walks faster than threads start; past some 100,000 records
  // each node waits on memory, and threads pay.
  constexpr std::uint64_t kRecordsPerStretch = 65'536;
  const unsigned stretches = pieces_for(lines.size(), kRecordsPerStretch);
  if (stretches <= 1) {
    std::vector<GroupedRun> all;
    for (const auto& [line, info] : lines) add_grouped(all, line, info);
    return {std::move(all)};
  }
  const std::uint64_t low = lines.begin()->first;
  const std::uint64_t width = std::uint64_t{lines.rbegin()->first} - low + 1;
  std::vector<std::vector<GroupedRun>> parts(stretches);
  run_in_pieces(stretches, width, [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
    auto at = lines.lower_bound(static_cast<std::uint32_t>(low + from));
    const auto stop = to == width ? lines.end() : lines.lower_bound(static_cast<std::uint32_t>(low + to));
    std::vector<GroupedRun>& part = parts[piece];
    for (; at != stop; ++at) add_grouped(part, at->first, at->second);
  });
  return parts;
}

}  // namespace

std::vector<OutlineGroup> outline_groups(const model::LineMap& lines) {
  struct Open {
    bool open = false;
    std::uint32_t start = 0;
    bool all_hidden = false;
  };
  // Open groups are the levels 1 to `depth`; the grid calls this every frame, so it is one
  // pass touching only the open levels.
  std::vector<OutlineGroup> out;
  Open open_at[8];  // by level, 1 to 7
  int depth = 0;
  std::uint32_t last = 0;
  const auto close_above = [&](int floor) {
    for (; depth > floor; --depth) {
      out.push_back({open_at[depth].start, last, static_cast<std::uint8_t>(depth), open_at[depth].all_hidden});
    }
  };
  for (const std::vector<GroupedRun>& part : grouped_runs(lines)) {
    for (const GroupedRun& g : part) {
      const int level = g.level;
      close_above(depth > 0 && g.first != last + 1 ? 0 : level);
      if (g.hidden) {
        for (int k = depth + 1; k <= level; ++k) open_at[k] = {true, g.first, true};
      } else {
        for (int k = 1; k <= depth; ++k) open_at[k].all_hidden = false;
        for (int k = depth + 1; k <= level; ++k) open_at[k] = {true, g.first, false};
      }
      depth = std::max(depth, level);
      last = g.last;
    }
  }
  close_above(0);
  return out;
}

std::uint8_t max_outline_level(const model::LineMap& lines) noexcept {
  std::uint8_t level = 0;
  for (const auto& [line, info] : lines) level = std::max<std::uint8_t>(level, std::min<std::uint8_t>(info.outline, 7));
  return level;
}

}  // namespace tabulon::engine
