// The scenario commands: add, show, delete and list named sets of values for changing cells,
// and the summary sheet that sets them side by side.
#include <cmath>

#include "cmd/whatif/scenario_store.hpp"
#include "cmd/whatif/whatif_commands.hpp"
#include "core/whatif_snapshot.hpp"
#include "helpers/typed_input.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::whatif {
namespace {

// Applies when a scenario is added and again whenever its stored cell list is parsed.
constexpr std::size_t kMaxChangingCells = 32;
constexpr std::size_t kMaxResultCells = 255;
// Counted in characters, not bytes; see `char_count`.
constexpr std::size_t kMaxNameChars = 255;
constexpr std::string_view kSummaryName = "Scenario Summary";

// Without `values` the cells' current values are taken, and without `replace` an existing scenario
// is left alone.
struct ScenarioAddParams {
  std::optional<std::string> name;
  std::optional<std::string> changing;
  std::optional<std::vector<AnyParam>> values;
  std::optional<std::string> comment;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ScenarioAddParams;
    return describe_params<P>("ScenarioAddParams",
                              std::array{param<&P::name>("name"), param<&P::changing>("changing"), param<&P::values>("values"),
                               param<&P::comment>("comment"), param<&P::replace>("replace")});
  }
};

struct ScenarioNameParams {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ScenarioNameParams;
    return describe_params<P>("ScenarioNameParams", std::array{param<&P::name>("name")});
  }
};

struct ScenarioManagerParams {
  std::optional<std::string> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ScenarioManagerParams;
    return describe_params<P>("ScenarioManagerParams", std::array{param<&P::sheet>("sheet")});
  }
};

// Missing or blank `resultCells` gives a summary with changing cells only.
struct ScenarioSummaryParams {
  std::optional<std::string> result_cells;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ScenarioSummaryParams;
    return describe_params<P>("ScenarioSummaryParams", std::array{param<&P::result_cells>("resultCells")});
  }
};

EngineError scenario_refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }

// Counts the bytes that start a UTF-8 character by skipping continuation bytes, which have the
// form 10xxxxxx. "é" is C3 A9: C3 counts and A9 does not, so the result is 1.
std::size_t char_count(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::ranges::count_if(utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Gives an empty string when the active index points at no sheet.
std::string active_sheet_name(const model::Workbook& workbook) {
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  return sheet ? sheet->name : std::string();
}

JsonValue with_warning(JsonValue out, const std::optional<std::string>& said) {
  if (said) out["warning"] = *said;
  return out;
}

// Stores the list; the result holds the warning of a store kept apart, if any.
EngineResult<JsonValue> commit_data_scenario_add(Engine& engine, const ScenarioStore& store) {
  // Deleting uses this too, with the shortened list. The whole list is written each time, so the
  // caller must pass the complete store, including its `unreadable` text.
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    const std::optional<std::string> said = save_scenarios(txn.workbook, store);
    txn.structural = true;  // the names changed
    // The edit can only hand back JSON, so a string means a warning and null means none. Both
    // callers test `is_string` for this.
    return said ? JsonValue(*said) : JsonValue(nullptr);
  });
}

// Every refusal comes before the commit, so a rejected request leaves the workbook untouched. The
// scenario is built in full first and then merged into the stored list.
EngineResult<JsonValue> run_data_scenario_add(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScenarioAddParams p, read_params<ScenarioAddParams>(params));
  // Trimming comes before the empty check, so a name made only of spaces is refused as missing.
  const std::string name = p.name ? std::string(core::trim_white_space(*p.name)) : std::string();
  if (name.empty()) return std::unexpected(scenario_refused("missing `name`"));
  if (char_count(name) > kMaxNameChars) return std::unexpected(scenario_refused("the name is too long (255 characters max)"));
  if (!p.changing) return std::unexpected(scenario_refused("missing `changing`"));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY(const CellList cells, parse_result_cells(workbook, *p.changing, kMaxChangingCells));
  if (cells.cells.empty()) return std::unexpected(scenario_refused("no changing cells"));

  Scenario scenario;
  if (p.values) {
    // Values belong to cells by position, so the counts must agree: two values for B2:B4 are
    // refused.
    if (p.values->size() != cells.cells.size()) {
      return std::unexpected(scenario_refused(std::to_string(p.values->size()) + " values for " +
                                     std::to_string(cells.cells.size()) + " changing cells"));
    }
    // An entry without a value is stored as null, which keeps the later entries lined up with
    // their cells.
    for (const AnyParam& v : *p.values) scenario.values.push_back(v.value.value_or(JsonValue(nullptr)));
  } else {
    const model::Sheet& sheet = *workbook.sheets[cells.sheet];
    // This takes the value a cell shows, so a changing cell that holds a formula is stored by its
    // result.
    for (const core::CellRef c : cells.cells) scenario.values.push_back(value_to_json_recursive(sheet.value_at(c.row, c.col)));
  }
  scenario.name = name;
  scenario.sheet = workbook.sheets[cells.sheet]->name;
  // Ranges are written out cell by cell, so B2:B4 is stored as B2,B3,B4 in the same order as
  // `values`. The sheet name is kept in its own field and not in the addresses.
  for (const core::CellRef c : cells.cells) {
    if (!scenario.changing.empty()) scenario.changing += ',';
    scenario.changing += c.to_a1();
  }
  scenario.comment = p.comment.value_or("");

  ScenarioStore store = load_scenarios(workbook);
  // A scenario is identified by name and sheet together, ignoring ASCII case. "Best" and "BEST"
  // clash on one sheet, but the same name may be used on another.
  const auto same = std::ranges::find_if(store.list, [&](const Scenario& s) {
    return core::eq_ignore_ascii_case(s.name, scenario.name) && core::eq_ignore_ascii_case(s.sheet, scenario.sheet);
  });
  if (same != store.list.end()) {
    if (!p.replace.value_or(false)) {
      return std::unexpected(
          failed_error_from_str("A scenario named '" + scenario.name + "' already exists on this sheet."));
    }
    *same = scenario;
  } else {
    // The limit concerns new entries only. Replacing keeps the scenario's place in the list and
    // still works when the list is full.
    if (store.list.size() >= kMaxScenarios) return std::unexpected(scenario_refused("too many scenarios"));
    store.list.push_back(scenario);
  }
  TB_TRY(const JsonValue said, commit_data_scenario_add(engine, store));
  return with_warning(jsonbook::scenario_json_value(scenario),
                      said.is_string() ? std::optional<std::string>(said.get<std::string>()) : std::nullopt);
}

// Holds the whole store and not just the match, so that a delete can erase the entry and save the
// rest. `index` is valid for `store.list` until that list changes.
struct FoundScenario {
  ScenarioStore store;
  std::size_t index = 0;
};

// Searches the active sheet's scenarios only; one of the same name on another sheet is not found.
EngineResult<FoundScenario> find_scenario(const model::Workbook& workbook, const std::optional<std::string>& name) {
  if (!name) return std::unexpected(scenario_refused("missing `name`"));
  FoundScenario found{load_scenarios(workbook), 0};
  const std::string sheet = active_sheet_name(workbook);
  for (; found.index < found.store.list.size(); ++found.index) {
    const Scenario& s = found.store.list[found.index];
    if (core::eq_ignore_ascii_case(s.name, *name) && core::eq_ignore_ascii_case(s.sheet, sheet)) return found;
  }
  return std::unexpected(scenario_refused("no scenario named `" + *name + "`"));
}

// Writes all values in one edit, so showing a scenario is a single change to the workbook.
EngineStatus commit_data_scenario_show(Engine& engine, const std::vector<core::CellRef>& cells,
                                       const std::vector<JsonValue>& values, std::size_t sheet_index) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
    // Stops at the shorter list, so a stored scenario with unequal counts cannot index past the
    // end.
    for (std::size_t i = 0; i < std::min(cells.size(), values.size()); ++i) {
      const core::CellRef c = cells[i];
      // Each value is turned into input text and read for its own cell, the same route for
      // numbers, text and booleans.
      TB_TRY(std::optional<model::Cell> content,
             cell_input_to_content(json_value_to_input_text(values[i]), sheet_index, c.row, c.col, txn.workbook));
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
      // No content means the value stands for a blank, so the cell is removed instead of being
      // filled with an empty one.
      if (content) {
        sheet.set_cell(c.row, c.col, std::move(*content));
      } else {
        sheet.remove_cell(c.row, c.col);
      }
      // Removed cells are reported as well, since their value has changed too.
      txn.changed.push_back({sheet_index, c.row, c.col});
    }
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

EngineResult<JsonValue> run_data_scenario_show(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScenarioNameParams p, read_params<ScenarioNameParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY(const FoundScenario found, find_scenario(workbook, p.name));
  const Scenario& scenario = found.store.list[found.index];
  // Scenarios refer to their sheet by name, so the index has to be looked up at the time of use.
  const auto sheet = workbook.sheet_index(scenario.sheet);
  if (!sheet) return std::unexpected(scenario_refused("the scenario's sheet `" + scenario.sheet + "` no longer exists"));
  TB_TRY(const CellList cells, parse_result_cells(workbook, scenario.changing, kMaxChangingCells));
  TB_TRY_STATUS(commit_data_scenario_show(engine, cells.cells, scenario.values, *sheet));
  // The reply is the scenario as stored, not the cells as they read after the write.
  return jsonbook::scenario_json_value(scenario);
}

EngineResult<JsonValue> run_data_scenario_delete(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScenarioNameParams p, read_params<ScenarioNameParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  TB_TRY(FoundScenario found, find_scenario(*doc->workbook, p.name));
  // Copied before the erase, which invalidates the entry. It is the stored spelling: a request for
  // "best" may answer "Best".
  const std::string deleted = found.store.list[found.index].name;
  found.store.list.erase(found.store.list.begin() + static_cast<std::ptrdiff_t>(found.index));
  TB_TRY(const JsonValue said, commit_data_scenario_add(engine, found.store));
  return with_warning(JsonValue{{"deleted", deleted}},
                      said.is_string() ? std::optional<std::string>(said.get<std::string>()) : std::nullopt);
}

EngineResult<JsonValue> run_data_scenario_manager(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScenarioManagerParams p, read_params<ScenarioManagerParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  // An omitted `sheet` means the active one, while "*" turns the filter off.
  const std::string filter = p.sheet.value_or(active_sheet_name(*doc->workbook));
  JsonValue list = JsonValue::array();
  // The range loop keeps the temporary store alive for as long as it runs, because it binds to a
  // member of it.
  for (const Scenario& s : load_scenarios(*doc->workbook).list) {
    if (filter == "*" || core::eq_ignore_ascii_case(s.sheet, filter)) list.push_back(jsonbook::scenario_json_value(s));
  }
  return JsonValue{{"scenarios", std::move(list)}};
}

// A stored value as the cell value it stands for in the summary.
core::Value stored_cell_value(const JsonValue& v, bool uses_1904) {
  // Null and empty text both stand for a blank cell.
  if (v.is_null()) return {};
  if (v.is_boolean()) return core::Value::boolean(v.get<bool>());
  if (v.is_number()) {
    const double x = v.get<double>();
    // A cell holds no infinity or NaN as a number, so these show as #NUM!, and below a negative
    // zero becomes plain zero.
    if (!std::isfinite(x)) return core::Value::error(core::CellError::Num);
    return core::Value::number(x == 0.0 ? 0.0 : x);
  }
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    if (text.empty()) return {};
    // Text is read as if typed, so "12" becomes the number 12. The date system is passed along
    // because a date's serial number depends on it.
    return core::parse_cell_input(text, uses_1904).value;
  }
  // An array or object is shown as its JSON text. The replace handler matters because `dump` would
  // otherwise throw on invalid UTF-8.
  return core::Value::text_from_string(v.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

// One line of the report. Entry k of `per_scenario` belongs to entry k of `scenario_names`, so
// both must be filled in the same order.
struct ScenarioSummaryRow {
  core::CellRef cell;
  std::string number_format;
  core::Value current;
  std::vector<core::Value> per_scenario;
};

// Everything the summary sheet needs, worked out beforehand so that the edit only has to place it.
struct SummaryContents {
  std::string sheet_name;
  std::vector<std::string> scenario_names;
  std::vector<ScenarioSummaryRow> changing;
  std::vector<ScenarioSummaryRow> results;
};

// Rows and columns count from 0 inside and from 1 in the address: row 4, column 1 gives $B$5.
std::string absolute_address(core::CellRef c) {
  return "$" + core::column_letters(c.col) + "$" + std::to_string(c.row + 1);
}

// Adds the summary sheet after the last one and returns its index, which the edit passes out
// through `placed_at`.
EngineResult<std::size_t> commit_data_scenario_summary(Engine& engine, const SummaryContents& report) {
  std::size_t placed_at = 0;
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::StyleTable& styles = txn.workbook.styles;
    model::Style bold_style = styles.get(0);
    bold_style.font.bold = true;
    const std::uint32_t bold = styles.intern(std::move(bold_style));
    // Builds on the default style and takes over only the number format, so the source cell's font
    // and fill do not appear in the report.
    const auto formatted = [&](std::string_view code) {
      model::Style style = styles.get(0);
      style.num_fmt = model::make_format_code(code);
      return styles.intern(std::move(style));
    };
    auto placed = txn.workbook.insert_sheet(txn.workbook.sheet_count(), report.sheet_name);
    if (!placed) return std::unexpected(failed_error_from_str(placed.error().message));
    placed_at = *placed;
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[placed_at]);
    // The cells are constants without formulas, so the report does not follow later changes in the
    // workbook.
    const auto put = [&](std::uint32_t row, std::uint32_t col, core::Value value, std::uint32_t style) {
      sheet.set_cell(row, col, model::Cell{std::move(value), nullptr, style});
    };
    const auto text = [](std::string_view s) { return core::Value::text_from_str(s); };
    // Positions count from 0, so the title lands in B2, the current values heading in C3 and the
    // scenarios from D3 to the right.
    put(1, 1, text(kSummaryName), bold);
    put(2, 2, text("Current Values:"), bold);
    for (std::size_t k = 0; k < report.scenario_names.size(); ++k) {
      put(2, static_cast<std::uint32_t>(3 + k), text(report.scenario_names[k]), bold);
    }
    std::uint32_t row = 3;
    // Writes a title and then one line per cell, moving the shared `row` on, so a second block
    // starts right below the first.
    const auto block = [&](std::string_view title, const std::vector<ScenarioSummaryRow>& rows) {
      put(row++, 1, text(title), bold);
      for (const ScenarioSummaryRow& r : rows) {
        const std::uint32_t style = formatted(r.number_format);
        put(row, 1, text(absolute_address(r.cell)), 0);
        put(row, 2, r.current, style);
        for (std::size_t k = 0; k < r.per_scenario.size(); ++k) {
          put(row, static_cast<std::uint32_t>(3 + k), r.per_scenario[k], style);
        }
        ++row;
      }
    };
    block("Changing Cells:", report.changing);
    if (!report.results.empty()) block("Result Cells:", report.results);
    // Leaves one empty line before the note. With two changing cells and one result, the blocks
    // end in row 8 of the sheet and the note goes in B10.
    put(row + 1, 1,
        text("Notes: Current Values column represents values of changing cells at time Scenario Summary Report was "
             "created."),
        0);
    sheet.cols[1].size = 110.0F;
    sheet.cols[1].custom = true;
    sheet.cols[2].size = 100.0F;
    sheet.cols[2].custom = true;
    txn.structural = true;
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return placed_at;
}

// Collects everything from the document as it stands, evaluates each scenario on a snapshot and
// only then inserts the sheet. The changing cells themselves are never written.
EngineResult<JsonValue> run_data_scenario_summary(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScenarioSummaryParams p, read_params<ScenarioSummaryParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  const std::size_t active = workbook.active_sheet;
  if (active >= workbook.sheet_count()) return std::unexpected(EngineError::no_workbook());
  const model::Sheet& sheet = *workbook.sheets[active];

  std::vector<Scenario> scenarios;
  // The loaded store is a temporary, so its entries can be moved out instead of copied.
  for (Scenario& s : load_scenarios(workbook).list) {
    if (core::eq_ignore_ascii_case(s.sheet, sheet.name)) scenarios.push_back(std::move(s));
  }
  if (scenarios.empty()) return std::unexpected(failed_error_from_str("There are no scenarios on this sheet."));

  std::vector<core::CellRef> result_cells;
  if (p.result_cells && !core::trim_white_space(*p.result_cells).empty()) {
    TB_TRY(CellList read, parse_result_cells(workbook, *p.result_cells, kMaxResultCells));
    // All reads and substitutions below use the active sheet's index, so cells from another sheet
    // would be read in the wrong place.
    if (read.sheet != active) return std::unexpected(scenario_refused("result cells must be on the scenarios' sheet"));
    result_cells = std::move(read.cells);
  }
  // Inserting a sheet changes the workbook's structure, so a protected one is refused before any
  // evaluation is done.
  if (workbook.protected_structure) {
    return std::unexpected(failed_error_from_str("The workbook is protected and cannot be changed."));
  }

  // Each scenario's values by cell; the distinct changing cells in order of first appearance.
  const bool uses_1904 = workbook.date_system == core::DateSystem::D1904;
  std::vector<core::CellRef> changing;
  // Entry i holds the values of scenario i. The names and result columns below are filled in this
  // same order.
  std::vector<std::vector<std::pair<core::CellRef, core::Value>>> set_by;
  for (const Scenario& s : scenarios) {
    TB_TRY(const CellList cells, parse_result_cells(workbook, s.changing, kMaxChangingCells));
    auto& values = set_by.emplace_back();
    for (std::size_t k = 0; k < std::min(cells.cells.size(), s.values.size()); ++k) {
      const core::CellRef c = cells.cells[k];
      // A cell shared by several scenarios gets one line: lists of B2,B3 and B3,B4 give the lines
      // B2, B3, B4.
      if (std::ranges::find(changing, c) == changing.end()) changing.push_back(c);
      values.emplace_back(c, stored_cell_value(s.values[k], uses_1904));
    }
  }

  // Takes a cell's number format and present value; the scenario columns are left for the caller
  // to fill.
  const auto row_of = [&](core::CellRef c) {
    return ScenarioSummaryRow{c, std::string(workbook.styles.get(sheet.style_index_at(c.row, c.col)).number_format()),
                      sheet.value_at(c.row, c.col), {}};
  };
  SummaryContents report;
  for (const Scenario& s : scenarios) report.scenario_names.push_back(s.name);
  for (const core::CellRef c : changing) {
    ScenarioSummaryRow row = row_of(c);
    for (const auto& values : set_by) {
      const auto it = std::ranges::find_if(values, [&](const auto& v) { return v.first == c; });
      // A cell that a scenario does not set shows its current value. This agrees with the result
      // cells, which are evaluated with only that scenario's own values put in.
      row.per_scenario.push_back(it != values.end() ? it->second : row.current);
    }
    report.changing.push_back(std::move(row));
  }
  for (const core::CellRef c : result_cells) report.results.push_back(row_of(c));
  if (!result_cells.empty()) {
    WhatIfSnapshot snapshot = WhatIfSnapshot::from_document(*doc);
    // Built in the order of `report.results`, so that value i of an evaluation belongs to result
    // line i.
    std::vector<WhatIfCell> reads;
    for (const core::CellRef c : result_cells) reads.push_back({active, c.row, c.col});
    for (const auto& values : set_by) {
      std::vector<Substitution> edits;
      // Each scenario passes only its own values, starting from an empty list, so nothing carries
      // over from the one before.
      for (const auto& [c, v] : values) edits.push_back({active, c.row, c.col, v});
      std::vector<core::Value> got = evaluate_with_edits(snapshot, edits, reads);
      for (std::size_t i = 0; i < got.size(); ++i) report.results[i].per_scenario.push_back(std::move(got[i]));
    }
  }

  report.sheet_name = std::string(kSummaryName);
  // Looks for the first free name. If "Scenario Summary" is taken, it tries "Scenario Summary 2",
  // then 3 and so on.
  for (int n = 2; workbook.sheet_index(report.sheet_name); ++n) {
    report.sheet_name = std::string(kSummaryName) + " " + std::to_string(n);
  }
  const std::size_t changing_count = report.changing.size(), result_count = report.results.size();
  TB_TRY(const std::size_t placed, commit_data_scenario_summary(engine, report));
  // The document is fetched anew after the edit, this time for writing, because the index refers
  // to a sheet that did not exist before.
  TB_TRY(Document * after, engine.active_document());
  after->set_active_sheet(placed);
  return JsonValue{{"sheet", report.sheet_name},
                   {"scenarios", scenarios.size()},
                   {"changingCells", changing_count},
                   {"resultCells", result_count}};
}

}  // namespace

// Listing is the one command that changes nothing, so it alone is marked as neither recorded nor
// undoable. It is also the only one with a menu entry.
std::vector<CommandSpec> scenario_rows() {
  const std::vector<std::string_view> what_if = {"Data", "Forecast", "What-If Analysis"};
  return {
      {.id = "data.scenarioManager",
       .label = "Scenario Manager…",
       .menu = what_if,
       .params = "{sheet?} → {scenarios: [{name, sheet, changing, values, comment}]} (scenarios of the active sheet; "
                 "`sheet: \"*\"` lists all)",
       .enabled = enabled_when_workbook_open,
       .run = run_data_scenario_manager,
       .record = false,
       .undoable = false,
       .params_spec = &ScenarioManagerParams::record_spec},
      {.id = "data.scenarioAdd",
       .label = "Add Scenario",
       .params = "{name, changing: \"B2:B4\" or \"B2,B4\" (≤32 cells, active sheet), values?: [..] (default: the "
                 "cells' current values), comment?, replace?: bool}",
       .enabled = enabled_when_workbook_open,
       .run = run_data_scenario_add,
       .params_spec = &ScenarioAddParams::record_spec},
      {.id = "data.scenarioShow",
       .label = "Show Scenario",
       .params = "{name} writes the scenario's values into its changing cells",
       .enabled = enabled_when_workbook_open,
       .run = run_data_scenario_show,
       .params_spec = &ScenarioNameParams::record_spec},
      {.id = "data.scenarioDelete",
       .label = "Delete Scenario",
       .params = "{name}",
       .enabled = enabled_when_workbook_open,
       .run = run_data_scenario_delete,
       .params_spec = &ScenarioNameParams::record_spec},
      {.id = "data.scenarioSummary",
       .label = "Scenario Summary",
       .params = "{resultCells?: \"B10\" or \"B10:B12,D4\"} inserts a \"Scenario Summary\" sheet: changing cells and "
                 "result cells for the current values and each scenario",
       .enabled = enabled_when_workbook_open,
       .run = run_data_scenario_summary,
       .params_spec = &ScenarioSummaryParams::record_spec},
  };
}

}  // namespace tabulon::engine::whatif
