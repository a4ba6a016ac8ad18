// Whole-table edits: renaming a table (formulas follow), resizing it (columns rebuilt from
// the new header row), converting it back to cells that keep its look, and removing
// duplicate rows through the data command.
#include <algorithm>

#include "cmd/tables/table_support.hpp"
#include "cmd/tables/tables_commands.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::tables {
namespace {

// Changes existing tables as a whole, each command reading its parameters, locating one table and
// editing it in a transaction. Rename and convert locate it with find_target_table, while resize
// searches the active sheet itself. A table is remembered by sheet and position rather than by
// reference, so each edit checks those positions again inside the transaction before using them.
// Duplicate removal opens no edit here and hands its work to another command. Rename walks the
// cell formulas, and convert also drops slicers on every sheet that belonged to the table.
struct RenameParams {
  std::optional<std::string> table;
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RenameParams;
    static const jsonbook::RecordTable table("TableRenameParams", {param<&P::table>("table"), param<&P::name>("name")});
    return table.spec();
  }
};

// `range` is optional in the record only; run_table_resize refuses the command without it.
struct ResizeParams {
  std::optional<std::string> table;
  std::optional<std::string> range;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ResizeParams;
    static const jsonbook::RecordTable table("TableResizeParams",
                                             {param<&P::table>("table"), param<&P::range>("range")});
    return table.spec();
  }
};

struct TableParams {
  std::optional<std::string> table;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("TableParams", {param<&TableParams::table>("table")});
    return table.spec();
  }
};

// The column entries stay as raw JSON values because they are passed on without being read here.
struct RemoveDuplicatesParams {
  std::optional<std::string> table;
  std::optional<std::vector<JsonValue>> columns;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RemoveDuplicatesParams;
    static const jsonbook::RecordTable table("TableRemoveDuplicatesParams",
                                             {param<&P::table>("table"), param<&P::columns>("columns")});
    return table.spec();
  }
};

// The new table name in structured references, and in plain names where no defined name
// of the old spelling is visible.
std::optional<formula::Expr> rename_table_in(const formula::Expr& tree, std::string_view old_name,
                                             std::string_view new_name, bool shadowed) {
  bool changed = false;
  // The formula is given as const, so a clone is rewritten. Renaming Table1 to Sales turns
  // Table1[Qty] into Sales[Qty] and ROWS(Table1) into ROWS(Sales).
  formula::Expr after = tree.clone().rewrite([&](formula::Expr&& node) -> formula::Expr {
    if (auto* ref = node.get_if<formula::StructuredRef>()) {
      if (core::eq_ignore_ascii_case(ref->table, old_name)) {
        ref->table = std::string(new_name);
        changed = true;
      }
    } else if (auto* name = node.get_if<formula::Expr::Name>()) {
      // A plain name may mean a defined name instead of the table. Where one is visible it wins,
      // and the text is left as it stands; structured references have no such doubt.
      if (!shadowed && core::eq_ignore_ascii_case(name->text, old_name)) {
        name->text = std::string(new_name);
        changed = true;
      }
    }
    return std::move(node);
  });
  // An empty result tells the caller that this formula does not mention the table.
  if (!changed) return std::nullopt;
  return after;
}

EngineResult<JsonValue> run_table_rename(Engine& engine, const JsonValue& params) {
  TB_TRY(const RenameParams p, read_params<RenameParams>(params));
  TB_TRY(const TablePlace place, find_target_table(engine, p.table));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  const std::string& name = *p.name;
  if (!is_valid_table_name(name)) return std::unexpected(failed_error_from_str(kInvalidName));
  TB_TRY(const Document* doc, engine.active_document());
  // Finding the same table under the new name is no clash, so a table may be given its own name
  // again.
  if (const auto other = doc->workbook->find_table(name);
      other && (other->first != place.sheet || other->second != place.index)) {
    return std::unexpected(failed_error_from_str(kTakenName));
  }
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& workbook = txn.workbook;
    if (place.sheet >= workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    // A table that is no longer at this position ends the command quietly with an empty result.
    if (place.index >= workbook.sheets[place.sheet]->tables.size()) return JsonValue();
    model::Table& table = model::sheet_make_mut(workbook.sheets[place.sheet]).tables[place.index];
    // The old spelling is kept because the formulas are still to be searched for it after the
    // table has its new name.
    const std::string old_name = std::exchange(table.name, name);
    std::vector<bool> shadowed(workbook.sheets.size());
    // Visibility of a defined name depends on the sheet, so it is looked up once per sheet here
    // and not again for each formula.
    for (std::size_t s = 0; s < workbook.sheets.size(); ++s) shadowed[s] = workbook.defined_name(old_name, s) != nullptr;
    (void)rewrite_cell_formulas(workbook, [&](std::size_t s, std::uint32_t, std::uint32_t, const formula::Expr& t) {
      return rename_table_in(t, old_name, name, shadowed[s]);
    });
    txn.structural = true;
    return JsonValue();
  });
}

EngineResult<JsonValue> run_table_resize(Engine& engine, const JsonValue& params) {
  TB_TRY(const ResizeParams p, read_params<ResizeParams>(params));
  // Text that does not parse as a range ends up as the same error as a missing `range`.
  const std::optional<core::RangeRef> range = p.range ? core::RangeRef::parse_a1(*p.range) : std::nullopt;
  if (!range) return std::unexpected(EngineError::invalid_params_here("missing `range`"));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const std::size_t sheet_index = workbook.active_sheet;
  std::optional<std::size_t> found;
  if (sheet_index < workbook.sheets.size()) {
    const auto& tables = workbook.sheets[sheet_index]->tables;
    for (std::size_t i = 0; i < tables.size() && !found; ++i) {
      // Without a table name, the table holding the active cell is taken. The first match ends the
      // search.
      const bool match = p.table ? core::eq_ignore_ascii_case(tables[i].name, *p.table)
                                 : tables[i].range.contains(doc->selection.active);
      if (match) found = i;
    }
  }
  if (!found) return std::unexpected(EngineError::invalid_params_here("select a cell in a table"));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    if (*found >= txn.workbook.sheets[sheet_index]->tables.size()) {
      return std::unexpected(EngineError::invalid_params("table", "gone"));
    }
    const model::Table& old = txn.workbook.sheets[sheet_index]->tables[*found];
    const core::RangeRef next = *range;
    // With the header row fixed, the ranges overlap exactly when their columns do. A table on
    // A1:C10 may become C1:F20, but not D1:F20 (no shared column) or A2:C10 (header row moved).
    // This is tested before the sheet is made mutable, so a refused range changes nothing.
    if (next.start.row != old.range.start.row || next.start.col > old.range.end.col ||
        next.end.col < old.range.start.col) {
      return std::unexpected(failed_error_from_str("The headers must remain in the same row, and the resulting "
                                                   "table range must overlap the original table range."));
    }
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    model::Table& table = sheet.tables[*found];
    // The new list is built beside the old one, which has to stay intact until the loop ends
    // because the old columns are looked up in it.
    std::vector<model::TableColumn> columns;
    for (std::uint32_t c = next.start.col; c <= next.end.col; ++c) {
      std::string text = header_value_text(sheet, next.start.row, c);
      if (text.empty()) text = "Column" + std::to_string(c - next.start.col + 1);
      model::TableColumn column;
      // A header that matches an old column brings that column's settings along, even from another
      // position. Any other header starts with default settings.
      if (const auto kept = table.column_index(text)) column = table.columns[*kept];
      // The name is set after the copy so that it follows the header cell's spelling rather than
      // the old column's.
      column.name = std::move(text);
      columns.push_back(std::move(column));
    }
    table.columns = std::move(columns);
    table.range = next;
    txn.structural = true;
    return JsonValue();
  });
}

EngineResult<JsonValue> run_table_convert_to_range(Engine& engine, const JsonValue& params) {
  TB_TRY(const TableParams p, read_params<TableParams>(params));
  TB_TRY(const TablePlace place, find_target_table(engine, p.table));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& workbook = txn.workbook;
    if (place.sheet >= workbook.sheets.size() || place.index >= workbook.sheets[place.sheet]->tables.size()) {
      return JsonValue();
    }
    // This is a copy, since the table's range and name are still needed after it is erased from
    // the sheet.
    const model::Table table = workbook.sheets[place.sheet]->tables[place.index];
    // The looks are worked out while the table still exists, then given to the cells.
    std::vector<std::uint32_t> styles;
    styles.reserve(table.range.cell_count());
    for (std::uint32_t r = table.range.start.row; r <= table.range.end.row; ++r) {
      for (std::uint32_t c = table.range.start.col; c <= table.range.end.col; ++c) {
        // Looks are interned row by row, leaving one style number per cell in reading order. In a
        // table on B2:C3 the four entries stand for B2, C2, B3 and C3.
        styles.push_back(workbook.styles.intern(style::effective_style(workbook, place.sheet, table, r, c)));
      }
    }
    model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[place.sheet]);
    // The second pass must visit cells in the same order as the first, or styles would land on the
    // wrong cells.
    std::size_t k = 0;
    for (std::uint32_t r = table.range.start.row; r <= table.range.end.row; ++r) {
      for (std::uint32_t c = table.range.start.col; c <= table.range.end.col; ++c) sheet.set_style_at(r, c, styles[k++]);
    }
    // Later tables on the sheet move up one position here, so `place.index` no longer points at
    // this table.
    sheet.tables.erase(sheet.tables.begin() + static_cast<std::ptrdiff_t>(place.index));
    // A slicer of the table has nothing left to filter: it goes with the table.
    const auto of_table = [&](const model::Slicer& s) {
      // A slicer with a pivot name belongs to that pivot and stays, whatever its table name says.
      return s.pivot.empty() && core::eq_ignore_ascii_case(s.table, table.name);
    };
    // Slicers may sit on a different sheet from their table, so all sheets are searched. Testing
    // first means that only sheets with a match are made mutable.
    for (model::CowPtr<model::Sheet>& each : workbook.sheets)
      if (std::ranges::any_of(each->slicers, of_table)) std::erase_if(model::sheet_make_mut(each).slicers, of_table);
    txn.structural = true;
    return JsonValue();
  });
}

EngineResult<JsonValue> run_table_remove_duplicates(Engine& engine, const JsonValue& params) {
  TB_TRY(const RemoveDuplicatesParams p, read_params<RemoveDuplicatesParams>(params));
  // The data command works on the table holding the active cell and takes no `table`.
  JsonValue forwarded = JsonValue::object();
  // `columns` is left out when it was not given, so the data command can tell that from an empty
  // list.
  if (p.columns) forwarded["columns"] = *p.columns;
  return engine.execute("data.removeDuplicates", std::move(forwarded));
}

}  // namespace

// The parameters shown without a question mark, `name` and `range`, are enforced by the handlers,
// since their records declare them optional.
std::vector<CommandSpec> edit_rows() {
  return {
      {.id = "table.rename", .label = "Table Name", .menu = {"Table", "Properties"}, .params = "{table?, name}",
       .enabled = enabled_when_workbook_open, .run = run_table_rename, .params_spec = &RenameParams::record_spec},
      {.id = "table.convertToRange", .label = "Convert to Range", .menu = {"Table", "Tools"}, .params = "{table?}",
       .enabled = enabled_when_workbook_open, .run = run_table_convert_to_range,
       .params_spec = &TableParams::record_spec},
      {.id = "table.resize", .label = "Resize Table", .menu = {"Table Design", "Properties"},
       .params = R"({table?, range: "A1:F20"})", .enabled = enabled_when_workbook_open, .run = run_table_resize,
       .params_spec = &ResizeParams::record_spec},
      {.id = "table.removeDuplicates", .label = "Remove Duplicates", .menu = {"Table Design", "Tools"},
       .params = "{table?, columns?}", .enabled = enabled_when_workbook_open, .run = run_table_remove_duplicates,
       .params_spec = &RemoveDuplicatesParams::record_spec},
  };
}

}  // namespace tabulon::engine::tables
