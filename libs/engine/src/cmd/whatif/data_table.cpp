// data.dataTable: a table of a formula's results over a series of input values, written as
// static values.
#include "cmd/whatif/whatif_commands.hpp"
#include "core/whatif_snapshot.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::whatif {
namespace {

// Limits the result cells, without the top row and left column that hold the inputs and formulas.
constexpr std::uint64_t kMaxBodyCells = 100'000;

struct DataTableParams {
  std::optional<std::string> range;
  std::optional<std::string> row_input;
  std::optional<std::string> column_input;
  // The strings are the JSON keys a caller sends, and they are also the names used in the error
  // messages below.
  static const jsonbook::RecordSpec& record_spec() {
    using P = DataTableParams;
    return describe_params<P>("DataTableParams", std::array{param<&P::range>("range"), param<&P::row_input>("rowInput"),
                                                  param<&P::column_input>("columnInput")});
  }
};

struct TableResult {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
};

// An input given as "" counts as not given.
std::optional<std::string> input_text(const std::optional<std::string>& given) {
  if (!given || given->empty()) return std::nullopt;
  return given;
}

// Writes all results in one edit. Each cell keeps its style but loses any formula it had, since
// the formula pointer is null. Every written cell is also listed in `txn.changed`.
EngineStatus commit_data_data_table(Engine& engine, std::size_t sheet_index, const std::vector<TableResult>& results) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // The index was resolved before the edit began, so it is checked again against the
    // transaction's own workbook.
    if (sheet_index >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    for (const TableResult& r : results) {
      sheet.set_cell(r.row, r.col, model::Cell{r.value, nullptr, sheet.style_index_at(r.row, r.col)});
      txn.changed.push_back({sheet_index, r.row, r.col});
    }
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

// Checks the parameters, computes every result on a snapshot and only then commits, so no result
// can depend on another one already written and a refused call leaves the sheet untouched.
EngineResult<JsonValue> run_data_data_table(Engine& engine, const JsonValue& params) {
  TB_TRY(const DataTableParams p, read_params<DataTableParams>(params));
  TB_TRY(const SheetRange table, param_range_on_sheet(engine, p.range, "range"));
  std::optional<SheetCell> row_input, column_input;
  if (const auto text = input_text(p.row_input)) {
    TB_TRY(row_input, param_cell_ref(engine, text, "rowInput"));
  }
  if (const auto text = input_text(p.column_input)) {
    TB_TRY(column_input, param_cell_ref(engine, text, "columnInput"));
  }
  if (!row_input && !column_input) {
    return std::unexpected(EngineError::invalid_params_here("give `rowInput`, `columnInput` or both"));
  }
  const core::RangeRef range = table.range;
  // One row or column would leave no body, and the subtractions below would yield zero cells.
  if (range.row_count() < 2 || range.col_count() < 2) {
    return std::unexpected(EngineError::invalid_params_here("the table needs at least two rows and two columns"));
  }
  // D2:E10 has 9 rows and 2 columns, so its body counts 8 × 1 = 8 cells.
  if ((range.row_count() - 1) * (range.col_count() - 1) > kMaxBodyCells) {
    return std::unexpected(EngineError::invalid_params_here("the table body is too large (100000 cells max)"));
  }
  // An input cell inside the table would be both substituted and used as a source or target, so it
  // is refused. The same address on another sheet is fine.
  for (const auto& input : {row_input, column_input}) {
    if (input && input->sheet == table.sheet && range.contains(input->cell)) {
      return std::unexpected(failed_error_from_str("Input cell reference is not valid."));
    }
  }
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Sheet& sheet = *doc->workbook->sheets[table.sheet];
  WhatIfSnapshot snapshot = WhatIfSnapshot::from_document(*doc);

  const std::uint32_t r0 = range.start.row, c0 = range.start.col, r1 = range.end.row, c1 = range.end.col;
  const auto as_cell = [](const SheetCell& input) { return WhatIfCell{input.sheet, input.cell.row, input.cell.col}; };
  std::vector<TableResult> results;
  results.reserve(static_cast<std::size_t>((range.row_count() - 1) * (range.col_count() - 1)));
  std::vector<core::Value> values;
  std::string mode;
  if (row_input && column_input) {
    mode = "twoVariable";
    // The order here must match the pairs pushed below: the top-row value goes to the row input
    // and the left-column value to the column input.
    const WhatIfCell inputs[] = {as_cell(*row_input), as_cell(*column_input)};
    const WhatIfCell corner{table.sheet, r0, c0};
    for (std::uint32_t r = r0 + 1; r <= r1; ++r) {
      for (std::uint32_t c = c0 + 1; c <= c1; ++c) {
        // Each body cell adds one pair, so a body of 2 rows and 3 columns gives 12 values for 6
        // results.
        values.push_back(sheet.value_at(r0, c));
        values.push_back(sheet.value_at(r, c0));
      }
    }
    std::vector<core::Value> got = evaluate_many(snapshot, inputs, values, {&corner, 1});
    // Results are consumed in the order the pairs were pushed, row by row, so both loop nests must
    // stay the same.
    std::size_t at = 0;
    for (std::uint32_t r = r0 + 1; r <= r1; ++r) {
      for (std::uint32_t c = c0 + 1; c <= c1; ++c) results.push_back({r, c, std::move(got[at++])});
    }
  } else if (column_input) {
    mode = "column";
    const WhatIfCell input = as_cell(*column_input);
    std::vector<WhatIfCell> formulas;
    // Here the formulas sit in the top row, right of the corner, and the left column supplies the
    // input values.
    for (std::uint32_t c = c0 + 1; c <= c1; ++c) formulas.push_back({table.sheet, r0, c});
    for (std::uint32_t r = r0 + 1; r <= r1; ++r) values.push_back(sheet.value_at(r, c0));
    std::vector<core::Value> got = evaluate_many(snapshot, {&input, 1}, values, formulas);
    // Results are read as all formulas for the first value, then all for the second, which fills
    // the body row by row.
    std::size_t at = 0;
    for (std::uint32_t r = r0 + 1; r <= r1; ++r) {
      for (std::uint32_t c = c0 + 1; c <= c1; ++c) results.push_back({r, c, std::move(got[at++])});
    }
  } else {
    mode = "row";
    const WhatIfCell input = as_cell(*row_input);
    std::vector<WhatIfCell> formulas;
    // The mirror case: formulas run down the left column and the top row supplies the values.
    for (std::uint32_t r = r0 + 1; r <= r1; ++r) formulas.push_back({table.sheet, r, c0});
    for (std::uint32_t c = c0 + 1; c <= c1; ++c) values.push_back(sheet.value_at(r0, c));
    std::vector<core::Value> got = evaluate_many(snapshot, {&input, 1}, values, formulas);
    std::size_t at = 0;
    // The column loop is outermost because the values now run across. Swapping the loops would
    // transpose the results.
    for (std::uint32_t c = c0 + 1; c <= c1; ++c) {
      for (std::uint32_t r = r0 + 1; r <= r1; ++r) results.push_back({r, c, std::move(got[at++])});
    }
  }
  // The count is taken from the list that is committed, so it equals the body size in all three
  // modes.
  const std::size_t written = results.size();
  TB_TRY_STATUS(commit_data_data_table(engine, table.sheet, results));
  // The reported range leaves out the input edges: a table at D2:E10 reports E3:E10.
  const core::RangeRef body{{r0 + 1, c0 + 1}, {r1, c1}};
  return JsonValue{{"range", body.to_a1()}, {"cells", written}, {"mode", mode}, {"static", true}};
}

}  // namespace

// The parameter text is what callers read, and it repeats the 100,000-cell limit from the constant
// above, so the two have to change together.
std::vector<CommandSpec> data_table_rows() {
  return {
      {.id = "data.dataTable",
       .label = "Data Table…",
       .menu = {"Data", "Forecast", "What-If Analysis"},
       .params = "{range: \"D2:E10\", rowInput?: \"B1\", columnInput?: \"B2\"} one-variable (values down the first "
                 "column with columnInput, or across the top row with rowInput; formulas in the other edge) or "
                 "two-variable (formula in the top-left corner). Computes every result by substitution and writes "
                 "static values (a snapshot, not a live {=TABLE()}); ≤100,000 cells.",
       .enabled = enabled_when_workbook_open,
       .run = run_data_data_table,
       .params_spec = &DataTableParams::record_spec},
  };
}

}  // namespace tabulon::engine::whatif
