// The outline commands: grouping and ungrouping rows or columns, hiding and showing a
// group's detail, and showing the outline down to a level. The outline lives in the line
// records alone (level, hidden, collapsed); a group's summary line is the one after it.
#include <algorithm>

#include "cmd/data/data_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/filter_lists.hpp"

namespace tabulon::engine::data {
namespace {

constexpr std::uint8_t kMaxLevel = 7;

struct OutlineParams {
  std::optional<std::string> rows;
  std::optional<std::string> cols;
  std::optional<std::string> by;
  static const jsonbook::RecordSpec& record_spec() {
    using P = OutlineParams;
    static const jsonbook::RecordTable table(
        "OutlineParams", {param<&P::rows>("rows"), param<&P::cols>("cols"), param<&P::by>("by")});
    return table.spec();
  }
};

struct DetailParams {
  std::optional<std::string> rows;
  std::optional<std::string> cols;
  std::optional<std::string> by;
  std::optional<std::uint64_t> level;
  static const jsonbook::RecordSpec& record_spec() {
    using P = DetailParams;
    static const jsonbook::RecordTable table("DetailParams", {param<&P::rows>("rows"), param<&P::cols>("cols"),
                                                              param<&P::by>("by"), param<&P::level>("level")});
    return table.spec();
  }
};

struct ShowLevelsParams {
  AnyParam rows;
  AnyParam cols;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ShowLevelsParams;
    static const jsonbook::RecordTable table("ShowLevelsParams", {param<&P::rows>("rows"), param<&P::cols>("cols")});
    return table.spec();
  }
};

// What an outline command acts on: rows or columns first to last.
struct Target {
  bool rows = true;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

EngineResult<Target> resolve_target(const Engine& engine, const std::optional<std::string>& rows,
                                    const std::optional<std::string>& cols, const std::optional<std::string>& by) {
  TB_TRY(const Document* doc, engine.active_document());
  if (rows) {
    if (const auto range = core::RangeRef::parse_a1(*rows)) return Target{true, range->start.row, range->end.row};
  }
  if (cols) {
    if (const auto range = core::RangeRef::parse_a1(*cols)) return Target{false, range->start.col, range->end.col};
  }
  const core::RangeRef range = doc->selection.ranges.empty() ? core::RangeRef::single(doc->selection.active)
                                                             : doc->selection.ranges.back().normalized();
  bool on_rows = true;
  if (by == "rows") {
    on_rows = true;
  } else if (by == "cols" || by == "columns") {
    on_rows = false;
  } else {
    const bool whole_columns = range.start.row == 0 && range.end.row == core::kLastRow;
    const bool whole_sheet = range.start.col == 0 && range.end.col == core::kLastCol;
    on_rows = !(whole_columns && !whole_sheet);
  }
  if (on_rows) return Target{true, range.start.row, range.end.row};
  return Target{false, range.start.col, range.end.col};
}

EngineResult<model::Sheet*> active_sheet_for_writing(Txn& txn) {
  if (txn.workbook.active_sheet >= txn.workbook.sheets.size()) {
    return std::unexpected(failed_error_from_str("no such sheet"));
  }
  return &model::sheet_make_mut(txn.workbook.sheets[txn.workbook.active_sheet]);
}

model::LineMap& lines_of(model::Sheet& sheet, bool rows) { return rows ? sheet.rows : sheet.cols; }
std::uint32_t line_count(bool rows) { return rows ? core::kMaxRows : core::kMaxCols; }

// The record of a summary line, created when missing; none past the sheet's last line.
model::LineInfo* summary_record(model::LineMap& lines, std::uint64_t line, bool rows) {
  if (line >= line_count(rows)) return nullptr;
  return &lines[static_cast<std::uint32_t>(line)];
}

EngineResult<JsonValue> group(Engine& engine, const JsonValue& params, bool ungroup) {
  TB_TRY(const OutlineParams p, read_params<OutlineParams>(params));
  TB_TRY(const Target target, resolve_target(engine, p.rows, p.cols, p.by));
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, active_sheet_for_writing(txn));
    model::LineMap& lines = lines_of(*sheet, target.rows);
    // Past the last record, new records go at the end without stepping an iterator off it:
    // stepping from the last node climbs the whole tree.
    auto it = lines.lower_bound(target.first);
    for (std::uint64_t line = target.first; line <= target.last; ++line) {
      const auto l = static_cast<std::uint32_t>(line);
      model::LineInfo* record = nullptr;
      if (it == lines.end()) {
        record = &lines.emplace_hint(lines.end(), l, model::LineInfo{})->second;
      } else {
        if (it->first != l) it = lines.emplace_hint(it, l, model::LineInfo{});
        record = &(it++)->second;
      }
      model::LineInfo& info = *record;
      if (!ungroup) {
        info.outline = static_cast<std::uint8_t>(std::min<int>(info.outline + 1, kMaxLevel));
        continue;
      }
      if (info.outline <= 1) info.hidden = false;
      if (info.outline > 0) --info.outline;
    }
    if (ungroup) {
      const std::vector<OutlineGroup> groups = outline_groups(lines);
      const bool still_ends = std::ranges::any_of(groups, [&](const OutlineGroup& g) { return g.end == target.last; });
      const auto summary = lines.find(target.last + 1);
      if (!still_ends && summary != lines.end()) summary->second.collapsed = false;
    }
    txn.structural = true;
    return JsonValue();
  }));
  return JsonValue();
}

bool inside_inner_collapsed(const std::vector<OutlineGroup>& inner, std::uint32_t line) {
  return std::ranges::any_of(inner, [&](const OutlineGroup& g) { return line >= g.start && line <= g.end; });
}

EngineResult<JsonValue> detail(Engine& engine, const JsonValue& params, bool hide) {
  TB_TRY(const DetailParams p, read_params<DetailParams>(params));
  TB_TRY(const Target target, resolve_target(engine, p.rows, p.cols, p.by));
  const std::optional<std::uint64_t> level =
      p.level ? std::optional(std::min<std::uint64_t>(*p.level, kMaxLevel)) : std::nullopt;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, active_sheet_for_writing(txn));
    model::LineMap& lines = lines_of(*sheet, target.rows);
    const std::vector<OutlineGroup> groups = outline_groups(lines);
    const auto at_level = [&](const OutlineGroup& g) { return !level || g.level == *level; };
    std::vector<OutlineGroup> candidates;
    for (const OutlineGroup& g : groups) {
      if (at_level(g) && g.start <= target.last && g.end >= target.first) candidates.push_back(g);
    }
    if (candidates.empty()) {
      for (const OutlineGroup& g : groups) {
        const std::uint64_t summary = std::uint64_t{g.end} + 1;
        if (at_level(g) && summary >= target.first && summary <= target.last) candidates.push_back(g);
      }
    }
    std::uint8_t deepest = 0;
    for (const OutlineGroup& g : candidates) deepest = std::max(deepest, g.level);
    for (const OutlineGroup& g : candidates) {
      if (g.level != deepest) continue;
      std::vector<OutlineGroup> inner;
      for (const OutlineGroup& q : groups) {
        if (q.level <= g.level || q.start < g.start || q.end > g.end || q.end == g.end) continue;
        const auto summary = lines.find(q.end + 1);
        if (summary != lines.end() && summary->second.collapsed) inner.push_back(q);
      }
      for (auto it = lines.lower_bound(g.start); it != lines.end() && it->first <= g.end; ++it) {
        it->second.hidden = hide || inside_inner_collapsed(inner, it->first);
      }
      if (hide) {
        if (model::LineInfo* summary = summary_record(lines, std::uint64_t{g.end} + 1, target.rows)) {
          summary->collapsed = true;
        }
      } else if (const auto summary = lines.find(g.end + 1); summary != lines.end()) {
        summary->second.collapsed = false;
      }
    }
    txn.structural = true;
    return JsonValue();
  }));
  return JsonValue();
}

// A level given as a whole number from 0 (read as 1) up (above 8 read as 8). A text or a
// fraction counts as not given; other kinds are refused.
EngineResult<std::optional<std::uint8_t>> level_param(const AnyParam& given, std::string_view key) {
  if (!given.value || given.value->is_null() || given.value->is_string()) return std::nullopt;
  if (given.value->is_number_unsigned()) {
    return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(given.value->get<std::uint64_t>(), 1, 8));
  }
  if (given.value->is_number()) return std::nullopt;
  return std::unexpected(
      EngineError::invalid_params_here("`" + std::string(key) + "` takes a whole number, the outline level"));
}

void show_levels_on(model::LineMap& lines, std::uint8_t n, bool rows) {
  const std::vector<OutlineGroup> groups = outline_groups(lines);
  for (auto& [line, info] : lines) {
    if (info.outline > 0) info.hidden = info.outline >= n;
  }
  for (const OutlineGroup& g : groups) {
    if (model::LineInfo* summary = summary_record(lines, std::uint64_t{g.end} + 1, rows)) {
      summary->collapsed = g.level >= n;
    }
  }
}

EngineResult<JsonValue> show_levels(Engine& engine, const JsonValue& params) {
  TB_TRY(const ShowLevelsParams p, read_params<ShowLevelsParams>(params));
  TB_TRY(const std::optional<std::uint8_t> rows, level_param(p.rows, "rows"));
  TB_TRY(const std::optional<std::uint8_t> cols, level_param(p.cols, "cols"));
  TB_TRY(const Document* doc, engine.active_document());
  (void)doc;
  if (!rows && !cols) {
    return std::unexpected(EngineError::invalid_params_here(
        "give `rows` or `cols`: the outline level to show (1 = top-level summaries only)"));
  }
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, active_sheet_for_writing(txn));
    if (rows) show_levels_on(sheet->rows, *rows, true);
    if (cols) show_levels_on(sheet->cols, *cols, false);
    txn.structural = true;
    return JsonValue();
  }));
  return JsonValue();
}

}  // namespace

std::vector<CommandSpec> outline_rows() {
  const std::vector<std::string_view> outline = {"Data", "Outline"};
  return {
      {.id = "data.group", .label = "Group", .menu = outline,
       .params = "{rows?: \"2:5\" | cols?: \"B:C\" | by?: rows|cols (the selection's rows or columns; a block of "
                 "cells groups rows by default)}",
       .enabled = enabled_when_workbook_open, .run = with<group, false>, .params_spec = &OutlineParams::record_spec},
      {.id = "data.ungroup", .label = "Ungroup", .menu = outline,
       .params = "{rows? | cols? | by?: rows|cols}", .enabled = enabled_when_workbook_open,
       .run = with<group, true>, .params_spec = &OutlineParams::record_spec},
      {.id = "data.hideDetail", .label = "Hide Detail", .menu = outline,
       .params = "{rows? | cols? | by?, level?: 1-7} (the innermost group, or the one at `level`, holding the lines "
                 "or summarised by them)",
       .enabled = enabled_when_workbook_open, .run = with<detail, true>, .params_spec = &DetailParams::record_spec},
      {.id = "data.showDetail", .label = "Show Detail", .menu = outline, .params = "{rows? | cols? | by?, level?: 1-7}",
       .enabled = enabled_when_workbook_open, .run = with<detail, false>, .params_spec = &DetailParams::record_spec},
      {.id = "data.showLevels", .label = "Show Outline Levels",
       .params = "{rows?: 1-8, cols?: 1-8} (1 shows only the top-level summaries, as the outline's level buttons)",
       .enabled = enabled_when_workbook_open, .run = show_levels, .params_spec = &ShowLevelsParams::record_spec},
  };
}

}  // namespace tabulon::engine::data
