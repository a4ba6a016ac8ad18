// The table style options (totals row, banding, header buttons, first and last column), the
// table style and each column's totals function. Only the totals row changes cells.
#include <algorithm>
#include <array>

#include "tabulon/model/formula.hpp"

#include "cmd/tables/table_support.hpp"
#include "cmd/tables/tables_commands.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::tables {
namespace {

// Switches table options and sets a table's style and column totals. Every command locates its
// table with find_target_table and passes a small edit to edit_table, which finds the table again
// inside the transaction. Most options only change a flag, while the totals row also resizes the
// table and may push cells down. Its contents come from write_table_totals_row, which rebuilds the
// whole row from the column settings, so those settings and the table's range have to be updated
// before it is called.
enum class TableOption : std::uint8_t { Totals, BandedRows, BandedCols, Header, FirstCol, LastCol };

// An absent `on` means toggle; true or false sets the state outright.
struct OptionParams {
  std::optional<std::string> table;
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec() {
    using P = OptionParams;
    static const jsonbook::RecordTable table("TableOptionParams", {param<&P::table>("table"), param<&P::on>("on")});
    return table.spec();
  }
};

struct StyleParams {
  std::optional<std::string> table;
  std::optional<std::string> style;
  static const jsonbook::RecordSpec& record_spec() {
    using P = StyleParams;
    static const jsonbook::RecordTable table("TableStyleParams",
                                             {param<&P::table>("table"), param<&P::style>("style")});
    return table.spec();
  }
};

// `column` is required by the handler, while a missing `function` means a sum.
struct TotalFunctionParams {
  std::optional<std::string> table;
  std::optional<std::string> column;
  std::optional<std::string> function;
  static const jsonbook::RecordSpec& record_spec() {
    using P = TotalFunctionParams;
    static const jsonbook::RecordTable table(
        "TotalFunctionParams", {param<&P::table>("table"), param<&P::column>("column"), param<&P::function>("function")});
    return table.spec();
  }
};

// Ties a parameter name to its function and its SUBTOTAL number. The table below is searched by
// name when a command arrives and by function when the row is written.
struct TotalsName {
  std::string_view name;
  model::TotalsFunc func;
  int subtotal;  // the SUBTOTAL function number; 0 for none
};

// The 101 to 111 forms of SUBTOTAL leave out hidden rows as well as filtered ones. Here `count`
// counts non-empty cells (103) and `countNums` only numbers (102). The array size has to grow with
// a new entry.
constexpr std::array<TotalsName, 9> kTotals{{
    {"none", model::TotalsFunc::None, 0},
    {"average", model::TotalsFunc::Average, 101},
    {"count", model::TotalsFunc::Count, 103},
    {"countNums", model::TotalsFunc::CountNums, 102},
    {"max", model::TotalsFunc::Max, 104},
    {"min", model::TotalsFunc::Min, 105},
    {"sum", model::TotalsFunc::Sum, 109},
    {"stdDev", model::TotalsFunc::StdDev, 107},
    {"var", model::TotalsFunc::Var, 110},
}};

// Zero covers both "none" and a function without an entry, and makes the caller write no formula.
int subtotal_number(model::TotalsFunc func) {
  for (const TotalsName& t : kTotals) {
    if (t.func == func) return t.subtotal;
  }
  return 0;
}

// The nearest setting wins: the cell's own style, then its row's, then its column's, then style 0.
std::uint32_t style_for_new_cell(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  if (const auto own = sheet.cells.style_at(row, col)) return *own;
  if (const auto it = sheet.rows.find(row); it != sheet.rows.end() && it->second.style) return *it->second.style;
  if (const auto it = sheet.cols.find(col); it != sheet.cols.end() && it->second.style) return *it->second.style;
  return 0;
}

// Whether a row's stretch of columns holds a value, formula, picture or note, or meets a merge.
bool row_holds_anything(const model::Sheet& sheet, std::uint32_t row, std::uint32_t first_col,
                        std::uint32_t last_col) {
  for (std::uint32_t col = first_col; col <= last_col; ++col) {
    const std::optional<model::Cell> cell = sheet.cells.get(row, col);
    if (cell && cell->has_content()) return true;
    // Pictures and notes are stored apart from the cells, so a position without cell content can
    // still hold one.
    if (sheet.cell_pictures.contains({row, col}) || sheet.comments.contains({row, col})) return true;
  }
  const core::RangeRef stretch{{row, first_col}, {row, last_col}};
  // Touching is enough: a merge on A7:D8 counts for columns B to C of row 8, although its top-left
  // cell lies outside that stretch.
  return std::ranges::any_of(sheet.merges, [&](const core::RangeRef& merge) {
    return core::RangeRef::intersect(merge, stretch).has_value();
  });
}

// Runs `edit(sheet, table)` on the found table inside the transaction.
template <class Edit>
EngineResult<JsonValue> edit_table(Engine& engine, TablePlace place, Edit&& edit) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (place.sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    // If the table is no longer at this position, the edit is skipped and the command still
    // succeeds.
    if (place.index >= txn.workbook.sheets[place.sheet]->tables.size()) return JsonValue();
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[place.sheet]);
    // An error returned by the edit leaves through here and becomes the result of the
    // transaction's function.
    TB_TRY_STATUS(edit(sheet, sheet.tables[place.index], txn));
    return JsonValue();
  });
}

EngineResult<JsonValue> run_option(Engine& engine, const JsonValue& params, TableOption option) {
  TB_TRY(const OptionParams p, read_params<OptionParams>(params));
  TB_TRY(const TablePlace place, find_target_table(engine, p.table));
  return edit_table(engine, place, [&](model::Sheet& sheet, model::Table& table, Txn& txn) -> EngineStatus {
    // An explicit `on` wins; otherwise the flag is reversed.
    const auto flip = [&](bool& flag) { flag = p.on.value_or(!flag); };
    switch (option) {
      case TableOption::BandedRows: flip(table.banded_rows); break;
      case TableOption::BandedCols: flip(table.banded_cols); break;
      case TableOption::FirstCol: flip(table.first_col); break;
      case TableOption::LastCol: flip(table.last_col); break;
      case TableOption::Header:
        // This option works on the filter buttons and leaves the header cells alone. Turning the
        // buttons off also clears the filter, which could no longer be changed from them.
        flip(table.filter_button);
        if (!table.filter_button) table.filter.clear();
        break;
      case TableOption::Totals: {
        const bool on = p.on.value_or(!table.totals_row);
        // Asking for the present state has to stop here. Going on would add a second row to a
        // table that has its totals, or strip the last data row from one that has none.
        if (on == table.totals_row) return {};
        if (on) {
          if (table.range.end.row >= core::kLastRow) {
            return std::unexpected(failed_error_from_str("There's no room below the table for the total row."));
          }
          // A row under the table that holds anything moves down with the cells below it,
          // as a row inserted into the table would move them.
          const core::RangeRef range = table.range.normalized();
          // An empty row below is simply taken over. With a table on A1:B4 and something in B5,
          // columns A and B move down from row 5 and the totals take A5:B5.
          if (row_holds_anything(sheet, range.end.row + 1, range.start.col, range.end.col)) {
            TB_TRY_STATUS(insert_cell_row(txn, place.sheet, range.end.row + 1, range.start.col, range.end.col));
          }
          // The flag and the range change together, because the last row of the range is the
          // totals row whenever the flag is set.
          table.totals_row = true;
          ++table.range.end.row;
          if (!table.columns.empty()) table.columns.front().totals_label = "Total";
          // A last column without a function gets a sum, while one chosen earlier is kept. Region,
          // Units and Sales in Table1 therefore show Total, a blank, and
          // =SUBTOTAL(109,Table1[Sales]). A single column gets only the label.
          if (table.columns.size() >= 2 && table.columns.back().totals == model::TotalsFunc::None) {
            table.columns.back().totals = model::TotalsFunc::Sum;
          }
        } else {
          table.totals_row = false;
          // The cells are cleared while the range still includes the totals row. Cells below are
          // not pulled back up, so a blank row remains.
          for (std::uint32_t c = table.range.start.col; c <= table.range.end.col; ++c) {
            (void)sheet.remove_cell(table.range.end.row, c);
          }
          // The guard keeps the end of the range from passing above its start.
          if (table.range.end.row > table.range.start.row) --table.range.end.row;
        }
        // After switching off this call does nothing, as it returns at once when the flag is
        // clear.
        write_table_totals_row(sheet, table);
        txn.structural = true;
        break;
      }
    }
    return {};
  });
}

EngineResult<JsonValue> run_table_style(Engine& engine, const JsonValue& params) {
  TB_TRY(const StyleParams p, read_params<StyleParams>(params));
  TB_TRY(const TablePlace place, find_target_table(engine, p.table));
  return edit_table(engine, place, [&](model::Sheet&, model::Table& table, Txn&) -> EngineStatus {
    // Any text is stored as given, without being checked against known styles.
    table.style = p.style.value_or("TableStyleMedium2");
    return {};
  });
}

EngineResult<JsonValue> run_table_total_function(Engine& engine, const JsonValue& params) {
  TB_TRY(const TotalFunctionParams p, read_params<TotalFunctionParams>(params));
  TB_TRY(const TablePlace place, find_target_table(engine, p.table));
  if (!p.column) return std::unexpected(EngineError::invalid_params_here("missing `column`"));
  // Names are matched exactly; anything else means a sum.
  model::TotalsFunc func = model::TotalsFunc::Sum;
  // With no function given nothing matches, and the sum set above stands.
  for (const TotalsName& t : kTotals) {
    if (p.function && *p.function == t.name) func = t.func;
  }
  return edit_table(engine, place, [&](model::Sheet& sheet, model::Table& table, Txn& txn) -> EngineStatus {
    // An unknown column changes no setting, yet the row is still rewritten. If the totals row is
    // off, the choice is only stored and shows once the row is turned on.
    if (const auto index = table.column_index(*p.column)) table.columns[*index].totals = func;
    write_table_totals_row(sheet, table);
    txn.structural = true;
    return {};
  });
}

}  // namespace

// Each column's cell gets a formula, a label or nothing, in that order of preference, so a first
// column with a function shows its result instead of "Total". Whatever was typed into the row is
// replaced.
void write_table_totals_row(model::Sheet& sheet, const model::Table& table) {
  if (!table.totals_row) return;
  const std::uint32_t row = table.range.end.row;
  for (std::size_t j = 0; j < table.columns.size(); ++j) {
    const model::TableColumn& column = table.columns[j];
    const auto col = static_cast<std::uint32_t>(table.range.start.col + j);
    // Columns are matched to cells by position, and any beyond the right edge of the range are not
    // written.
    if (col > table.range.end.col) break;
    if (const int number = subtotal_number(column.totals); number != 0) {
      const std::string text =
          "=SUBTOTAL(" + std::to_string(number) + "," + table.name + "[" + column.name + "])";
      model::Cell cell = model::Cell::from_formula(model::Formula::parse(text));
      // The new cell starts without the look of the place it fills, so the style is worked out
      // from the sheet before the cell is stored.
      cell.style = style_for_new_cell(sheet, row, col);
      sheet.set_cell(row, col, std::move(cell));
    } else if (column.totals_label) {
      sheet.put_value(row, col, core::Value::text_from_str(*column.totals_label));
    } else {
      (void)sheet.remove_cell(row, col);
    }
  }
}

// The six switches share run_option, with the option fixed at compile time through `with`, so a
// new switch needs an enum value, a case in run_option and a row here.
std::vector<CommandSpec> option_rows() {
  const std::vector<std::string_view> options = {"Table", "Table Style Options"};
  const char* on_hint = "{table?, on?}";
  return {
      {.id = "table.totalRow", .label = "Total Row", .menu = options, .params = "{table?, on?: bool}",
       .enabled = enabled_when_workbook_open, .run = with<run_option, TableOption::Totals>,
       .params_spec = &OptionParams::record_spec},
      {.id = "table.bandedRows", .label = "Banded Rows", .menu = options, .params = on_hint,
       .enabled = enabled_when_workbook_open, .run = with<run_option, TableOption::BandedRows>,
       .params_spec = &OptionParams::record_spec},
      {.id = "table.bandedColumns", .label = "Banded Columns", .menu = options, .params = on_hint,
       .enabled = enabled_when_workbook_open, .run = with<run_option, TableOption::BandedCols>,
       .params_spec = &OptionParams::record_spec},
      {.id = "table.headerRow", .label = "Header Row", .menu = options, .params = on_hint,
       .enabled = enabled_when_workbook_open, .run = with<run_option, TableOption::Header>,
       .params_spec = &OptionParams::record_spec},
      {.id = "table.firstColumn", .label = "First Column", .menu = options, .params = on_hint,
       .enabled = enabled_when_workbook_open, .run = with<run_option, TableOption::FirstCol>,
       .params_spec = &OptionParams::record_spec},
      {.id = "table.lastColumn", .label = "Last Column", .menu = options, .params = on_hint,
       .enabled = enabled_when_workbook_open, .run = with<run_option, TableOption::LastCol>,
       .params_spec = &OptionParams::record_spec},
      {.id = "table.style", .label = "Table Styles", .menu = {"Table", "Table Styles"}, .params = "{table?, style}",
       .enabled = enabled_when_workbook_open, .run = run_table_style, .params_spec = &StyleParams::record_spec},
      {.id = "table.totalFunction", .label = "Totals Function",
       .params = R"({table?, column: "Sales", function: sum|average|count|countNums|max|min|stdDev|var|none})",
       .enabled = enabled_when_workbook_open, .run = run_table_total_function,
       .params_spec = &TotalFunctionParams::record_spec},
  };
}

}  // namespace tabulon::engine::tables
