// insert.table and home.formatAsTable: a range becomes a table, with a header row taken from
// its first row or inserted above it, and one unique column name per column.
#include <algorithm>
#include <unordered_map>

#include "cmd/tables/table_support.hpp"
#include "cmd/tables/tables_commands.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::tables {
namespace {

// Turns a range of cells into a table, through one handler shared by two commands. The handler
// settles the range, then checks it on the active document: it must not meet a table, a pivot
// report or a multi-cell array, be too large, or shift another table, and the name must be valid
// and free. Only then does it open the edit, which inserts a header row if there is none, names
// the columns and appends the table. The header row has to be in place before the columns are
// named, because the names are read from its cells.
constexpr std::string_view kSubject = "insert.table";
// The limit itself is allowed: 1,000,000 rows by 50 columns passes, 51 columns is refused.
constexpr std::uint64_t kMaxTableCells = 50'000'000;
constexpr std::string_view kDefaultStyle = "TableStyleMedium2";

// Fields stay empty when the caller leaves them out, so an absent `header` (guess from the cells)
// differs from an explicit false (insert a row).
struct InsertTableParams {
  std::optional<std::string> range;
  std::optional<SheetParam> sheet;
  std::optional<bool> header;
  std::optional<std::string> name;
  std::optional<std::string> style;
  static const jsonbook::RecordSpec& record_spec() {
    using P = InsertTableParams;
    static const jsonbook::RecordTable table(
        "InsertTableParams", {param<&P::range>("range"), param<&P::sheet>("sheet"), param<&P::header>("header"),
                              param<&P::name>("name"), param<&P::style>("style")});
    return table.spec();
  }
};

// A header is assumed only when every cell of the first row is text, so one number or blank there
// gives false. A single row is never taken as a header, since no data would be left under it.
bool first_row_is_header(const model::Sheet& sheet, core::RangeRef range) {
  if (range.row_count() < 2) return false;
  for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
    if (!sheet.value_at(range.start.row, c).is_text()) return false;
  }
  return true;
}

// Gives the lowest free number: with Table1 and Table3 present the result is Table2.
std::string first_free_table_name(const model::Workbook& workbook) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = "Table" + std::to_string(n);
    if (!workbook.find_table(name)) return name;
  }
}

bool any_name_equals_ignore_case(const model::Workbook& workbook, std::string_view name) {
  return std::ranges::any_of(workbook.names,
                             [&](const model::DefinedName& n) { return core::eq_ignore_ascii_case(n.name, name); });
}

// Tries the sources in order: the `range` parameter, the last selected range if it has more than
// one cell, then the region around the active cell. Of several ranges in the parameter only the
// first is used.
EngineResult<core::RangeRef> target_range(const Engine& engine, const InsertTableParams& p, std::size_t sheet) {
  if (p.range) {
    TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
    if (!ranges.empty()) return ranges.front();
  }
  TB_TRY(const Document* doc, engine.active_document());
  const Selection& selection = doc->selection;
  if (!selection.ranges.empty() && selection.ranges.back().cell_count() > 1) return selection.ranges.back();
  // With no such sheet there is no region to grow, so the active cell alone is the range.
  if (sheet >= doc->workbook->sheets.size()) return core::RangeRef::single(selection.active);
  return doc->workbook->sheets[sheet]->current_region(selection.active.row, selection.active.col);
}

// An array formula confined to one cell does not count. A partial meeting is enough: an array on
// D1:D3 blocks a table on D3:E9.
bool multi_cell_array_meets(const model::Sheet& sheet, core::RangeRef range) {
  return std::ranges::any_of(stored_formula_cells(sheet), [&](const StoredFormulaCell& fc) {
    const auto& array = fc.formula->array;
    return array && array->cell_count() > 1 && core::RangeRef::intersect(*array, range);
  });
}

// One unique name per column from the first-row cells, written back into them.
std::vector<model::TableColumn> name_columns(model::Sheet& sheet, core::RangeRef range) {
  // Both maps are keyed by the lower-case name, so names differing only in ASCII case count as
  // duplicates. `next_suffix` remembers where each base left off, which spares repeated headers
  // from counting up from 2 again.
  std::unordered_map<std::string, std::uint64_t> next_suffix;
  std::unordered_map<std::string, bool> used;
  std::vector<model::TableColumn> columns;
  columns.reserve(range.col_count());
  for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
    std::string base = header_value_text(sheet, range.start.row, c);
    // The number is the position in the table, not on the sheet: a blank second header in C1:E9
    // becomes Column2.
    if (base.empty()) base = "Column" + std::to_string(c - range.start.col + 1);
    const std::string key = core::ascii_lower(base);
    std::uint64_t& suffix = next_suffix.try_emplace(key, 2).first->second;
    // The loop also steps over names that were typed in: Sales, Sales2, Sales gives Sales, Sales2,
    // Sales3, because the third column finds both Sales and Sales2 used.
    std::string name = base;
    while (used.contains(core::ascii_lower(name))) name = base + std::to_string(suffix++);
    used[core::ascii_lower(name)] = true;
    // The name goes back as text even where it was unchanged, so the header cell and the column
    // name agree and a numeric header becomes text.
    sheet.put_value(range.start.row, c, core::Value::text_from_str(name));
    columns.push_back({.name = std::move(name)});
  }
  return columns;
}

EngineResult<JsonValue> run_insert_table(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertTableParams p, read_params<InsertTableParams>(params));
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, p.range));
  TB_TRY(core::RangeRef range, target_range(engine, p, sheet_index));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = sheet_index < workbook.sheets.size() ? workbook.sheets[sheet_index].get() : nullptr;
  if (sheet != nullptr) {
    for (const model::Table& table : sheet->tables) {
      if (core::RangeRef::intersect(table.range, range)) {
        return std::unexpected(failed_error_from_str("A table can't overlap another table."));
      }
    }
    // A report, even one without fields yet, writes its cells over whatever a table holds.
    for (const model::PivotTable& pivot : sheet->pivots) {
      // A pivot without a last range is represented by its anchor cell alone.
      if (core::RangeRef::intersect(pivot.last_range.value_or(core::RangeRef::single(pivot.anchor)), range)) {
        return std::unexpected(failed_error_from_str("A PivotTable report cannot overlap a table."));
      }
    }
  }
  if (sheet != nullptr && multi_cell_array_meets(*sheet, range)) {
    return std::unexpected(failed_error_from_str("Multi-cell array formulas aren't allowed in tables."));
  }
  if (range.cell_count() > kMaxTableCells) {
    return std::unexpected(EngineError::invalid_params(kSubject, "range too large"));
  }
  const bool header = p.header.value_or(sheet != nullptr && first_row_is_header(*sheet, range));
  const std::string name = p.name ? *p.name : first_free_table_name(workbook);
  if (!is_valid_table_name(name)) return std::unexpected(failed_error_from_str(kInvalidName));
  if (workbook.find_table(name) || any_name_equals_ignore_case(workbook, name)) {
    return std::unexpected(failed_error_from_str(kTakenName));
  }
  // Inserting the header pushes cells down within these columns. Another table that shares a
  // column and ends at or below the first row would be torn, so it is refused before anything
  // moves.
  if (!header && sheet != nullptr) {
    for (const model::Table& table : sheet->tables) {
      const bool shares_column = table.range.start.col <= range.end.col && table.range.end.col >= range.start.col;
      if (shares_column && table.range.end.row >= range.start.row) {
        return std::unexpected(failed_error_from_str(
            "This operation isn't allowed: it would shift cells in a table on your worksheet."));
      }
    }
  }
  const std::string style = p.style.value_or(std::string(kDefaultStyle));
  const std::uint32_t id = workbook.next_object_id();

  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& target = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    if (!header) {
      // Cells are pushed down only between the first and last column of the range; the rest of the
      // row stays put.
      TB_TRY_STATUS(insert_cell_row(txn, sheet_index, range.start.row, range.start.col, range.end.col));
      for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
        target.put_value(range.start.row, c,
                         core::Value::text_from_str("Column" + std::to_string(c - range.start.col + 1)));
      }
      // The data has moved down one row, so the range grows to keep it: B2:D5 gets its headers in
      // B2:D2 and becomes B2:D6. On the last sheet row it cannot grow.
      if (range.end.row < core::kLastRow) ++range.end.row;
    }
    model::Table table;
    table.id = id;
    table.name = name;
    table.range = range;
    table.columns = name_columns(target, range);
    table.style = style;
    table.banded_rows = true;
    table.filter_button = true;
    target.tables.push_back(std::move(table));
    txn.structural = true;
    return JsonValue{{"range", range.to_a1()}, {"table", name}};
  });
}

}  // namespace

// Both rows share the handler and parameter record, so home.formatAsTable accepts `name` as well,
// though its hint does not list it.
std::vector<CommandSpec> create_rows() {
  return {
      {.id = "insert.table", .label = "Table", .menu = {"Insert", "Tables"},
       .params = R"({range?, header?: true, style?: "TableStyleMedium2", name?})",
       .enabled = enabled_when_workbook_open, .run = run_insert_table, .params_spec = &InsertTableParams::record_spec},
      {.id = "home.formatAsTable", .label = "Format as Table", .menu = {"Home", "Styles"},
       .params = R"({range?, style: "TableStyleMedium2", header?})", .enabled = enabled_when_workbook_open,
       .run = run_insert_table, .params_spec = &InsertTableParams::record_spec},
  };
}

}  // namespace tabulon::engine::tables
