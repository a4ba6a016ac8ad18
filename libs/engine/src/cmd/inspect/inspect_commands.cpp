// Handlers of the inspection commands. None changes a document.
#include "cmd/inspect/inspect_commands.hpp"

#include <algorithm>
#include <cctype>

#include "cmd/inspect/record_json.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "cmd/inspect/selection_stats.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::inspect {
namespace {

/// Cells one "sheet.read" returns at most.
constexpr std::uint64_t kMaxReadCells = 1'000'000;
/// Bytes of text one "sheet.read" returns at most, a cell counted as its text plus 8.
constexpr std::uint64_t kMaxReadBytes = 64ULL << 20;
/// History labels "document.inspect" lists per direction.
constexpr std::size_t kInspectHistory = 20;

constexpr const char* kCalcModes[] = {"Automatic", "AutomaticExceptTables", "Manual"};
constexpr const char* kEditModes[] = {"Ready", "Enter", "Edit", "Point"};

JsonValue labels_recent_first(const std::vector<UndoEntry>& entries, std::size_t limit) {
  JsonValue out = JsonValue::array();
  for (auto it = entries.rbegin(); it != entries.rend() && out.size() < limit; ++it) out.push_back(it->label);
  return out;
}

EngineResult<const model::Sheet*> sheet_or_no_workbook(const model::Workbook& workbook, std::size_t index) {
  const model::Sheet* sheet = workbook.sheet(index);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  return sheet;
}

const char* type_name(core::ValueKind kind) {
  switch (kind) {
    case core::ValueKind::Empty: return "empty";
    case core::ValueKind::Number: return "number";
    case core::ValueKind::Text: return "text";
    case core::ValueKind::Bool: return "boolean";
    case core::ValueKind::Error: return "error";
    case core::ValueKind::Array: return "array";
  }
  return "empty";
}

// `range` defaults to the used range here, and `cell` counts only for its sheet prefix.
struct ReadParams : CellTarget {
  bool formulas = false;
  bool formatted = false;
  bool dates = false;  ///< a number under a date or time format as {date: shown text, serial}
  static const jsonbook::RecordSpec& record_spec() {
    using P = ReadParams;
    return describe_params<P>("ReadParams", target_params<P>(),
                              {param<&P::formulas>("formulas"), param<&P::formatted>("formatted"),
                               param<&P::dates>("dates")});
  }
};

struct CellParams {
  AnyParam cell;   ///< default: the active cell
  std::optional<std::string> range;  ///< only its sheet prefix counts here
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CellParams;
    static const jsonbook::RecordTable table(
        "CellParams", {param<&P::cell>("cell"), param<&P::range>("range"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

struct SearchParams {
  std::optional<std::string> search;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("SearchParams", {param<&SearchParams::search>("search")});
    return table.spec();
  }
};

EngineResult<JsonValue> inspect_workbook(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  JsonValue names = JsonValue::array();
  for (const model::DefinedName& name : workbook.names) {
    if (jsonbook::is_hidden_store(name)) continue;
    names.push_back({{"name", name.name},
                     {"refersTo", "=" + name.formula},
                     {"scope", name.scope ? JsonValue(*name.scope) : JsonValue(nullptr)}});
  }
  JsonValue sheets = JsonValue::array();
  for (const auto& sheet : workbook.sheets) sheets.push_back(sheet_summary_json(workbook, *sheet));
  JsonValue out = JsonValue::object();
  out["activeCell"] = doc->selection.active.to_a1();
  out["activeSheet"] = workbook.active_sheet;
  out["calcMode"] = kCalcModes[static_cast<std::size_t>(workbook.calc.mode) % 3];
  out["dirty"] = doc->is_dirty();
  out["mode"] = kEditModes[static_cast<std::size_t>(engine.mode) % 4];
  out["names"] = std::move(names);
  out["path"] = doc->path ? JsonValue(*doc->path) : JsonValue(nullptr);
  out["properties"] = jsonbook::to_json_value(workbook.props);
  out["redo"] = labels_recent_first(doc->redo, kInspectHistory);
  out["selection"] = ranges_to_a1_list(doc->selection.ranges);
  out["sheets"] = std::move(sheets);
  out["theme"] = workbook.theme.name;
  out["title"] = doc->display_name();
  out["undo"] = labels_recent_first(doc->undo, kInspectHistory);
  return out;
}

// A number shown as a date or a time: its text as the cell shows it, and the serial.
std::optional<JsonValue> date_json(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                                   std::uint32_t col, const core::Value& value) {
  if (!value.is_number()) return std::nullopt;
  const numfmt::NumberFormatPtr format =
      numfmt::cached_number_format(display::cell_style(workbook, sheet, row, col).number_format());
  const bool dated = std::ranges::any_of(
      format->sections, [](const numfmt::FormatSection& section) { return section.kind == numfmt::SectionKind::DateTime; });
  if (!dated) return std::nullopt;
  return JsonValue{{"date", display::cell_text(workbook, sheet, row, col)}, {"serial", value.as_number()}};
}

EngineResult<JsonValue> read_range(Engine& engine, const JsonValue& params) {
  TB_TRY(const ReadParams p, read_params<ReadParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY(const model::Sheet* sheet, sheet_or_no_workbook(workbook, sheet_index));
  const std::optional<core::RangeRef> used = sheet->used_range();
  core::RangeRef range;
  if (p.range) {
    TB_TRY(std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
    if (ranges.empty()) return std::unexpected(EngineError::invalid_params("range", "no range given"));
    range = ranges.front().normalized();
  } else if (used) {
    range = *used;
  } else {
    return JsonValue{{"range", nullptr}, {"values", JsonValue::array()}};
  }
  if ((range.spans_all_rows() || range.spans_all_columns()) && used) {
    range = core::RangeRef::intersect(range, *used).value_or(core::RangeRef::single(range.start));
  }
  if (range.cell_count() > kMaxReadCells) {
    return std::unexpected(
        EngineError::invalid_params_here("range larger than 1,000,000 cells; read it in parts"));
  }
  const bool formulas = p.formulas;
  const bool formatted = p.formatted;
  JsonValue rows = JsonValue::array();
  std::uint64_t bytes = 0;
  for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
    JsonValue line = JsonValue::array();
    for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
      if (bytes > kMaxReadBytes) {
        return std::unexpected(
            EngineError::invalid_params_here("result larger than 64 MB of text; read it in parts"));
      }
      const std::optional<model::Cell> cell = formulas ? sheet->cell(row, col) : std::nullopt;
      if (cell.has_value() && cell->formula) {
        line.push_back("=" + cell->formula->text);
      } else if (formatted) {
        line.push_back(display::shown_text(workbook, *sheet, row, col));
      } else {
        const std::optional<core::Value> value = sheet->value_if_any(row, col);
        std::optional<JsonValue> date = value && p.dates ? date_json(workbook, *sheet, row, col, *value) : std::nullopt;
        line.push_back(date ? *std::move(date) : value ? value_to_json(*value) : JsonValue(nullptr));
      }
      bytes += 8 + (line.back().is_string() ? line.back().get_ref<const std::string&>().size() : 0);
    }
    rows.push_back(std::move(line));
  }
  return JsonValue{{"range", range.to_a1()}, {"sheet", sheet->name}, {"values", std::move(rows)}};
}

EngineResult<JsonValue> get_cell(Engine& engine, const JsonValue& params) {
  TB_TRY(const CellParams p, read_params<CellParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY(const model::Sheet* sheet, sheet_or_no_workbook(workbook, sheet_index));
  TB_TRY(const core::CellRef at, resolve_cell_or_active(engine, p.cell, sheet_index));
  const std::uint32_t row = at.row, col = at.col;

  const std::optional<model::Cell> cell = sheet->cell(row, col);
  const core::Value value = sheet->value_at(row, col);
  auto picture = sheet->cell_pictures.find(at);
  auto comment = sheet->comments.find(at);
  auto link = sheet->hyperlinks.find(at);
  auto spill = sheet->spill_areas.find(at);
  auto source = std::find_if(sheet->spill_areas.begin(), sheet->spill_areas.end(),
                             [&](const auto& area) { return area.first != at && area.second.contains(at); });
  const std::optional<core::RangeRef> merge = sheet->merged_range_at(row, col);

  JsonValue out = JsonValue::object();
  out["cell"] = at.to_a1();
  out["comment"] = comment != sheet->comments.end() ? jsonbook::to_json_value(comment->second) : JsonValue(nullptr);
  out["formula"] = cell.has_value() && cell->formula ? JsonValue("=" + cell->formula->text) : JsonValue(nullptr);
  out["hyperlink"] = link != sheet->hyperlinks.end() ? jsonbook::to_json_value(link->second) : JsonValue(nullptr);
  out["input"] = sheet->edit_text_at(row, col);
  out["merge"] = merge ? JsonValue(merge->to_a1()) : JsonValue(nullptr);
  out["picture"] = picture != sheet->cell_pictures.end() && picture->second ? cell_picture_json(*picture->second)
                                                                             : JsonValue(nullptr);
  out["spill"] = spill != sheet->spill_areas.end() ? JsonValue(spill->second.to_a1()) : JsonValue(nullptr);
  out["spilledFrom"] = source != sheet->spill_areas.end() ? JsonValue(source->first.to_a1()) : JsonValue(nullptr);
  out["style"] = jsonbook::to_json_value(display::cell_style(workbook, *sheet, row, col));
  out["text"] = display::shown_text(workbook, *sheet, row, col);
  out["type"] = picture != sheet->cell_pictures.end() ? "picture" : type_name(value.kind());
  out["value"] = value_to_json(value);
  return out;
}

EngineResult<JsonValue> selection_stats(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY(const model::Sheet* sheet, sheet_or_no_workbook(workbook, workbook.active_sheet));
  return display::selection_stats(*sheet, doc->selection.ranges).to_json();
}

EngineResult<JsonValue> history_list(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  return JsonValue{{"redo", labels_recent_first(doc->redo, doc->redo.size())},
                   {"undo", labels_recent_first(doc->undo, doc->undo.size())}};
}

EngineResult<JsonValue> list_commands(Engine& engine, const JsonValue& params) {
  TB_TRY(const SearchParams p, read_params<SearchParams>(params));
  std::optional<std::string> search;
  if (p.search) search.emplace(core::ascii_lower(*p.search));
  const std::vector<CommandInfo> infos = engine.list_commands();
  return jsonbook::json_array_from_values(collect_matching_command_infos(infos, search));
}

}  // namespace

std::vector<CommandSpec> inspect_command_table() {
  return {
      {.id = "document.inspect", .label = "Inspect Workbook",
       .params = "{} → sheets (with their filter criteria and hidden rows), selection, names, tables, charts, dirty, document properties, history", .enabled = enabled_when_workbook_open,
       .run = inspect_workbook, .record = false, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "sheet.read", .label = "Read Range",
       .params = "{range?: \"A1:D10\" (default: used range), sheet?, formulas?: bool, formatted?: bool, dates?: bool "
                 "(dates and times as {date: shown text, serial})} → rows of values",
       .enabled = enabled_when_workbook_open, .run = read_range, .record = false, .undoable = false,
       .params_spec = &ReadParams::record_spec},
      {.id = "cell.get", .label = "Get Cell", .params = "{cell?, sheet?} → value, formula, display text, style, comment, link",
       .enabled = enabled_when_workbook_open, .run = get_cell, .record = false, .undoable = false,
       .params_spec = &CellParams::record_spec},
      {.id = "selection.stats", .label = "Selection Statistics", .params = "{} → count, sum, average, min, max",
       .enabled = enabled_when_workbook_open, .run = selection_stats, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "history.list", .label = "Undo History", .params = "{} → undo/redo labels",
       .enabled = enabled_when_workbook_open, .run = history_list, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "app.commands", .label = "List Commands", .params = "{search?} → ids, labels, params",
       .enabled = always_enabled, .run = list_commands, .record = false, .undoable = false,
       .params_spec = &SearchParams::record_spec},
  };
}

}  // namespace tabulon::engine::inspect
