// Subtotals: under each run of equal keys a row is inserted with a label, SUBTOTAL formulas
// and bold text, the run is grouped, and a grand total row closes the block. Every total row
// goes in with one row insert at all the places (rows inserted one at a time would shift the
// rows below and rewrite every formula once per group); then the ordinary cell entry, bold
// and group commands run as parts of this one command: one undo step and one entry in the
// action log, and a failing step gives the workbook back as it was. Flash Fill of the data
// tab is the fill module's.
#include <string>

#include "cmd/data/data_commands.hpp"
#include "cmd/data/data_range.hpp"
#include "helpers/line_support.hpp"
#include "helpers/autofilter.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::data {
namespace {

struct SubtotalParams {
  std::optional<std::string> range;
  std::optional<ColumnParam> group_by;
  std::optional<std::string> function;
  std::optional<std::vector<JsonValue>> columns;
  std::optional<bool> header;  ///< taken for callers that send it; the first row is always the header
  static const jsonbook::RecordSpec& record_spec() {
    using P = SubtotalParams;
    static const jsonbook::RecordTable table(
        "SubtotalParams", {param<&P::range>("range"), param<&P::group_by>("groupBy"), param<&P::function>("function"),
                           param<&P::columns>("columns"), param<&P::header>("header")});
    return table.spec();
  }
};

struct SubtotalFunction {
  std::string_view name;
  int number;
  std::string_view word;
};
constexpr SubtotalFunction kFunctions[] = {
    {"average", 1, "Average"}, {"count", 3, "Count"},     {"max", 4, "Max"},
    {"min", 5, "Min"},         {"product", 6, "Product"}, {"sum", 9, "Total"},
};

const SubtotalFunction& function_named(const std::optional<std::string>& name) {
  for (const SubtotalFunction& f : kFunctions) {
    if (name && *name == f.name) return f;
  }
  return kFunctions[5];
}

struct KeyRun {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::string key;
};

std::string cell_text(std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); }

std::string column_span_text(std::uint32_t col, std::uint32_t first, std::uint32_t last) {
  if (first == last) return cell_text(first, col);
  return cell_text(first, col) + ":" + cell_text(last, col);
}

EngineStatus step(Engine& engine, std::string_view id, JsonValue params) {
  const CommandSpec* spec = command_spec_by_id(id);
  if (spec == nullptr) return std::unexpected(EngineError::unknown_command(id));
  TB_TRY_STATUS(spec->run(engine, params));
  return {};
}

EngineStatus set_cell(Engine& engine, std::uint32_t row, std::uint32_t col, std::string input) {
  return step(engine, "cell.set", JsonValue{{"cell", cell_text(row, col)}, {"input", std::move(input)}});
}

EngineStatus write_totals(Engine& engine, const SubtotalFunction& fn, const std::vector<std::uint32_t>& columns,
                          std::uint32_t row, std::uint32_t first, std::uint32_t last) {
  for (const std::uint32_t col : columns) {
    TB_TRY_STATUS(set_cell(engine, row, col,
                           "=SUBTOTAL(" + std::to_string(fn.number) + "," + column_span_text(col, first, last) + ")"));
  }
  return {};
}

EngineResult<JsonValue> subtotal(Engine& engine, const JsonValue& params) {
  TB_TRY(const SubtotalParams p, read_params<SubtotalParams>(params));
  TB_TRY(const core::RangeRef range, data_target_range(engine, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  if (range.end.row == range.start.row) {
    return std::unexpected(failed_error_from_str("Select a block with a header row and at least one row of data."));
  }
  const std::uint32_t group_col =
      (p.group_by ? column_param(*p.group_by, range.start.col) : std::nullopt)
          .and_then([](std::uint32_t c) { return c <= core::kLastCol ? std::optional(c) : std::nullopt; })
          .value_or(range.start.col);
  const SubtotalFunction& fn = function_named(p.function);
  std::vector<std::uint32_t> columns;
  if (p.columns) {
    for (const std::uint32_t col : collect_dedup_columns(*p.columns, range.start.col)) {
      if (col <= core::kLastCol) columns.push_back(col);
    }
  } else {
    columns.push_back(range.end.col);
  }

  std::vector<KeyRun> runs;
  for (std::uint64_t row = std::uint64_t{range.start.row} + 1; row <= range.end.row;) {
    const auto first = static_cast<std::uint32_t>(row);
    std::string key = plain_value_text(sheet->value_at(first, group_col));
    std::uint64_t last = row;
    while (last + 1 <= range.end.row &&
           plain_value_text(sheet->value_at(static_cast<std::uint32_t>(last + 1), group_col)) == key) {
      ++last;
    }
    runs.push_back({first, static_cast<std::uint32_t>(last), std::move(key)});
    row = last + 1;
  }
  const std::uint64_t grand = std::uint64_t{range.end.row} + runs.size() + 1;
  if (grand > core::kLastRow) {
    return std::unexpected(failed_error_from_str("There isn't room below the block for the subtotal rows."));
  }

  // Every total row goes in at once, under its run, and the grand total under the last one;
  // each run then sits lower by the total rows above it.
  std::vector<sheet::LineSpan> places;
  for (const KeyRun& run : runs) places.push_back({run.last + 1, 1});
  places.push_back({range.end.row + 1, 1});
  TB_TRY_STATUS(sheet::insert_lines_at(engine, workbook.active_sheet, false, places));
  const std::string range_cols = core::column_letters(range.start.col);
  const std::string range_last_col = core::column_letters(range.end.col);
  for (std::size_t k = runs.size(); k-- > 0;) {
    const std::uint32_t first = runs[k].first + static_cast<std::uint32_t>(k);
    const std::uint32_t last = runs[k].last + static_cast<std::uint32_t>(k);
    const std::uint32_t total_row = last + 1;
    TB_TRY_STATUS(set_cell(engine, total_row, group_col, runs[k].key + " " + std::string(fn.word)));
    TB_TRY_STATUS(write_totals(engine, fn, columns, total_row, first, last));
    const std::string n = std::to_string(total_row + 1);
    TB_TRY_STATUS(step(engine, "home.bold", JsonValue{{"range", range_cols + n + ":" + range_last_col + n}, {"on", true}}));
    TB_TRY_STATUS(step(engine, "data.group", JsonValue{{"rows", std::to_string(first + 1) + ":" +
                                                                    std::to_string(last + 1)}}));
  }
  const auto grand_row = static_cast<std::uint32_t>(grand);
  TB_TRY_STATUS(set_cell(engine, grand_row, group_col, "Grand " + std::string(fn.word)));
  TB_TRY_STATUS(write_totals(engine, fn, columns, grand_row, range.start.row + 1, grand_row - 1));
  return JsonValue{{"groups", runs.size()}};
}

const jsonbook::RecordSpec& flash_fill_spec() { return command_spec_by_id("edit.flashFill")->params_spec(); }

EngineResult<JsonValue> flash_fill(Engine& engine, const JsonValue& params) {
  const CommandSpec* spec = command_spec_by_id("edit.flashFill");
  if (spec == nullptr) return std::unexpected(EngineError::unknown_command("edit.flashFill"));
  return spec->run(engine, params);
}

}  // namespace

std::vector<CommandSpec> subtotal_rows() {
  return {
      {.id = "data.subtotal", .label = "Subtotal", .menu = {"Data", "Outline"},
       .params = R"({range?, groupBy: "A", function?: sum|count|average|max|min|product, columns: ["C"], header?: true})",
       .enabled = enabled_when_workbook_open, .run = subtotal, .params_spec = &SubtotalParams::record_spec},
      {.id = "data.flashFill", .label = "Flash Fill", .menu = {"Data", "Data Tools"}, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = flash_fill, .params_spec = &flash_fill_spec},
  };
}

}  // namespace tabulon::engine::data
