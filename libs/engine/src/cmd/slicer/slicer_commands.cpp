// Slicers: buttons over one table column whose selected items filter the table's rows. A
// slicer's selection is written into the sheet's AutoFilter as a value list on its column,
// and the AutoFilter's recomputation hides and shows the rows. A slicer of a PivotTable
// filters one of its source fields instead, and the report is placed again.
#include "cmd/slicer/slicer_commands.hpp"

#include <algorithm>
#include <limits>

#include "helpers/autofilter.hpp"
#include "helpers/pivot_slicers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/filter_lists.hpp"

namespace tabulon::engine::slicer {
namespace {

// Arguments shared by the two insert commands. Each field is optional, so an absent key can be
// told from a given one, and `insert`, `insert_for_pivot` and `new_slicer` choose the fallbacks.
// The presence of `pivot` or `table` also decides what kind of slicer is made.
struct InsertParams {
  std::optional<SheetParam> sheet;
  std::optional<std::string> table;
  std::optional<std::string> column;
  std::optional<std::uint64_t> columns;
  AnyParam at;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> pivot;
  static const jsonbook::RecordSpec& record_spec() {
    using P = InsertParams;
    // The table is a function-local static, built on the first call, so the reference returned by
    // `record_spec` stays valid after the function ends. The later parameter structs follow the
    // same pattern.
    static const jsonbook::RecordTable table(
        "InsertSlicerParams", {param<&P::sheet>("sheet"), param<&P::table>("table"), param<&P::column>("column"),
                               param<&P::columns>("columns"), param<&P::at>("at"), param<&P::width>("width"),
                               param<&P::height>("height"), param<&P::pivot>("pivot")});
    return table.spec();
  }
};

// Arguments of the commands that need nothing but a target. An absent `slicer` means the last
// slicer in the active sheet's list, as `find_slicer` resolves it.
struct SlicerParams {
  std::optional<std::uint64_t> slicer;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("SlicerParams", {param<&SlicerParams::slicer>("slicer")});
    return table.spec();
  }
};

// Arguments of the toggle. `value` is optional here, but `toggle` rejects a call without it; an
// absent `multi` counts as false, which selects the value alone.
struct ToggleParams {
  std::optional<std::uint64_t> slicer;
  std::optional<std::string> value;
  std::optional<bool> multi;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ToggleParams;
    static const jsonbook::RecordTable table(
        "ToggleSlicerParams", {param<&P::slicer>("slicer"), param<&P::value>("value"), param<&P::multi>("multi")});
    return table.spec();
  }
};

// Subject given to the invalid-parameter errors of an insertion. Both insert commands run the same
// handler, so `table.insertSlicer` reports under this id too.
constexpr std::string_view kInsertSubject = "insert.slicer";

// Names and items are compared without regard to ASCII case, so "East" matches "EAST". Letters
// outside ASCII have to match exactly.
bool same_text(std::string_view a, std::string_view b) { return core::eq_ignore_ascii_case(a, b); }

// Returns the first table with that name, or null. The pointer leads into `sheet.tables`, so it
// must not be kept across a change to that vector.
const model::Table* table_named(const model::Sheet& sheet, std::string_view name) {
  const auto it = std::ranges::find_if(sheet.tables, [&](const model::Table& t) { return same_text(t.name, name); });
  return it == sheet.tables.end() ? nullptr : &*it;
}

// The sheet column a slicer filters; none when its table or column is gone.
std::optional<std::uint32_t> filter_column(const model::Sheet& sheet, const model::Slicer& slicer) {
  const model::Table* table = table_named(sheet, slicer.table);
  if (table == nullptr) return std::nullopt;
  const std::optional<std::size_t> index = table->column_index(slicer.column);
  if (!index) return std::nullopt;
  // The sum is made in 64 bits so that it can't wrap before the check against the last column. A
  // table starting at column 3 with the slicer's column at index 2 gives sheet column 5.
  const std::uint64_t col = std::uint64_t{table->range.normalized().start.col} + *index;
  if (col > core::kLastCol) return std::nullopt;
  return static_cast<std::uint32_t>(col);
}

// Gives a position rather than a pointer, because the PivotTable service's `filter` takes an index
// into the sheet's list.
std::optional<std::size_t> pivot_index(const model::Sheet& sheet, std::string_view name) {
  for (std::size_t i = 0; i < sheet.pivots.size(); ++i) {
    if (same_text(sheet.pivots[i].name, name)) return i;
  }
  return std::nullopt;
}

// Shows the selected items of a PivotTable slicer's field in its report; nothing when the
// PivotTable is gone.
EngineStatus filter_pivot(model::Workbook& workbook, std::size_t sheet_index, const model::Slicer& slicer,
                          const std::optional<std::vector<std::string>>& selected) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  const PivotSlicerService& pivots = pivot_slicer_service();
  // The service is a set of function pointers that may be unset. Without `filter` the call
  // succeeds and changes nothing, as it does for a missing sheet or PivotTable.
  if (sheet == nullptr || pivots.filter == nullptr) return {};
  const std::optional<std::size_t> index = pivot_index(*sheet, slicer.pivot);
  if (!index) return {};
  // A returned value is the message of a refusal and becomes the error of the command; an empty
  // result means the filter was accepted.
  if (auto refused = pivots.filter(workbook, sheet_index, *index, slicer.column, selected)) {
    return std::unexpected(failed_error_from_str(*refused));
  }
  return {};
}

EngineError outside_filter() {
  return failed_error_from_str(
      "The slicer's column lies left of the sheet's AutoFilter, so it can't filter it. Remove the AutoFilter "
      "first.");
}

// Whether a slicer's table filters through the sheet's AutoFilter: the sheet has none yet
// (one is made over the table) or it covers the table. A table elsewhere on a sheet whose
// AutoFilter lies on another table keeps its criteria in its own filter.
bool filters_through_sheet(const model::Sheet& sheet, const model::Table& table) {
  // Sharing a single cell is enough: the AutoFilter need not enclose the whole table. Both ranges
  // are normalized first, so their corners are in order for the intersection.
  return !sheet.autofilter ||
         core::RangeRef::intersect(sheet.autofilter->range.normalized(), table.range.normalized()).has_value();
}

// Sets or clears (`selected` none) the criterion on the named table's own filter; a table left
// without criteria shows its rows again, which no filter decides any more.
void set_own_criterion(model::Sheet& sheet, std::string_view name, std::uint32_t col,
                       const std::optional<std::vector<std::string>>& selected) {
  for (model::Table& table : sheet.tables) {
    if (!same_text(table.name, name)) continue;
    const core::RangeRef range = table.range.normalized();
    // Criteria are keyed by the offset from the table's first column, not by sheet column. The
    // subtraction is unsigned, so `col` must not lie left of the table; `filter_column` ensures
    // this by adding an index to that same start.
    const std::uint32_t offset = col - range.start.col;
    // The old criterion goes first, so the column ends up with one criterion when `selected` is
    // given and with none when it is absent.
    std::erase_if(table.filter, [&](const model::ColumnCriterion& c) { return c.first == offset; });
    if (selected) table.filter.emplace_back(offset, model::FilterCriterion{model::FilterCriterion::Values{*selected, false}});
    // While other columns still have criteria, row visibility is left alone here. Both callers run
    // `apply_autofilter` afterwards.
    if (!table.filter.empty()) continue;
    // `upper_bound` on the first row skips the header, and the end row is included. For a table
    // over rows 4 to 9, the stored rows 5 to 9 are shown; rows without an entry in `sheet.rows`
    // are not created.
    for (auto it = sheet.rows.upper_bound(range.start.row); it != sheet.rows.end() && it->first <= range.end.row; ++it) {
      it->second.hidden = false;
    }
  }
}

// Gives effect to a slicer's selection: its column's criterion in the sheet's AutoFilter
// (made over the table's header and data rows when the sheet has none) or in its table's own
// filter, then the rows.
EngineStatus apply_filter(model::Workbook& workbook, std::size_t sheet_index, std::uint32_t id) {
  // The selection is read from the slicer itself, so it must be stored there before this call. A
  // missing sheet, slicer, table or column counts as nothing to filter and not as an error.
  if (sheet_index >= workbook.sheets.size()) return {};
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  const auto slicer = std::ranges::find_if(sheet.slicers, [&](const model::Slicer& s) { return s.id == id; });
  if (slicer == sheet.slicers.end()) return {};
  if (!slicer->pivot.empty()) {
    // `filter_pivot` receives the workbook for writing, so it gets a copy of the slicer instead of
    // a reference into a sheet that may change during the call.
    const model::Slicer copy = *slicer;
    return filter_pivot(workbook, sheet_index, copy, copy.selected);
  }
  const std::optional<std::uint32_t> col = filter_column(sheet, *slicer);
  if (!col) return {};
  // The dereference relies on the check above: `filter_column` has a value only if it found this
  // table by the same name.
  const model::Table& table = *table_named(sheet, slicer->table);
  const std::optional<std::vector<std::string>> selected = slicer->selected;
  // The sheet's AutoFilter lies on other cells, so its range and criteria must stay as they are
  // and the criterion goes to the table's own filter.
  if (!filters_through_sheet(sheet, table)) {
    const std::string name = table.name;
    set_own_criterion(model::sheet_make_mut(workbook.sheets[sheet_index]), name, *col, selected);
    apply_autofilter(workbook, sheet_index);
    return {};
  }
  // Without this check the unsigned offset below would wrap: column 1 under an AutoFilter starting
  // at column 3 would become a huge number and not -2.
  if (sheet.autofilter && *col < sheet.autofilter->range.normalized().start.col) {
    return std::unexpected(outside_filter());
  }
  model::Sheet& out = model::sheet_make_mut(workbook.sheets[sheet_index]);
  if (!out.autofilter) {
    // The totals row stays out: it sums the rows the filter keeps, it is not one of them.
    core::RangeRef range = table.range.normalized();
    // A table over rows 0 to 9 with a totals row gets an AutoFilter over rows 0 to 8. The second
    // condition keeps a one-row range from ending above its start.
    if (table.totals_row && range.end.row > range.start.row) --range.end.row;
    out.autofilter = model::AutoFilter{range, {}};
  }
  // The offset counts from the AutoFilter's first column, which may differ from the table's. Sheet
  // column 5 under an AutoFilter starting at column 2 has offset 3.
  const std::uint32_t offset = *col - out.autofilter->range.normalized().start.col;
  // A criterion already on this column is replaced whether or not a slicer put it there, because
  // criteria are matched by column offset alone. With no selection the removal is the whole
  // change.
  std::erase_if(out.autofilter->criteria, [&](const model::ColumnCriterion& c) { return c.first == offset; });
  if (selected) {
    out.autofilter->criteria.emplace_back(offset,
                                          model::FilterCriterion{model::FilterCriterion::Values{*selected, false}});
  }
  // The recomputation has to come after the criteria are changed, since it is what turns them into
  // hidden and shown rows.
  apply_autofilter(workbook, sheet_index);
  return {};
}

// Where a slicer stands in the active sheet's list, together with its id. The position serves to
// index the list directly, while the id lets `apply_filter` and `remove` find the slicer again
// inside the edit.
struct Found {
  std::size_t position = 0;
  std::uint32_t id = 0;
};

// Searches the active sheet alone. A sheet without slicers and an unknown id give the same error.
EngineResult<Found> find_slicer(const Engine& engine, const std::optional<std::uint64_t>& wanted) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  const auto none = [] { return std::unexpected(EngineError::invalid_params("slicer", "no slicer on this sheet")); };
  if (sheet == nullptr || sheet->slicers.empty()) return none();
  // Without an id the last slicer in the list is taken, which is the one most recently appended by
  // `add_slicer` if it is still there.
  if (!wanted) return Found{sheet->slicers.size() - 1, sheet->slicers.back().id};
  // Clamping before the cast keeps a large id from wrapping onto a real one: 4294967297 would
  // otherwise become 1 and select that slicer. It becomes 4294967295 instead.
  const auto id = static_cast<std::uint32_t>(std::min<std::uint64_t>(*wanted, std::numeric_limits<std::uint32_t>::max()));
  for (std::size_t i = 0; i < sheet->slicers.size(); ++i) {
    if (sheet->slicers[i].id == id) return Found{i, id};
  }
  return none();
}

// Checks the index before using it, then asks for a writable sheet through `sheet_make_mut`. The
// pointer belongs to the transaction's workbook and is meant for use inside that edit.
EngineResult<model::Sheet*> active_sheet_for_writing(Txn& txn) {
  if (txn.workbook.active_sheet >= txn.workbook.sheets.size()) {
    return std::unexpected(failed_error_from_str("no such sheet"));
  }
  return &model::sheet_make_mut(txn.workbook.sheets[txn.workbook.active_sheet]);
}

// A slicer's size, columns and id from the insert parameters, at `cell` unless `at` is given.
model::Slicer new_slicer(const model::Workbook& workbook, const InsertParams& p, std::optional<core::CellRef> at,
                         core::CellRef cell) {
  model::Slicer slicer;
  // The id is taken from the workbook as it stands before the edit, and `add_slicer` later stores
  // the slicer with it and returns it to the caller.
  slicer.id = workbook.next_object_id();
  slicer.anchor.cell = at.value_or(cell);
  slicer.anchor.dx = 4;
  slicer.anchor.dy = 4;
  // Sizes outside the limits are adjusted, not refused: a width of 20 becomes 60. The column count
  // is treated alike, so 0 becomes 1 and 50 becomes 10.
  slicer.anchor.width = static_cast<float>(std::clamp(p.width.value_or(168.0), 60.0, 10'000.0));
  slicer.anchor.height = static_cast<float>(std::clamp(p.height.value_or(200.0), 60.0, 10'000.0));
  slicer.anchor.mode = model::AnchorMode::MoveOnly;
  slicer.columns = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(p.columns.value_or(1), 1, 10));
  return slicer;
}

// Appends the finished slicer and returns its id, which the other slicer commands accept as
// `slicer`. No filter is run: a new table slicer has no selection, and a PivotTable slicer starts
// with the one its field already has.
EngineResult<JsonValue> add_slicer(Engine& engine, std::size_t sheet_index, const model::Slicer& slicer) {
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[sheet_index]).slicers.push_back(slicer);
    return JsonValue();
  }));
  return JsonValue{{"slicer", slicer.id}};
}

// A slicer of a PivotTable's source field: `column`, else its first row field, else its
// first source field; beside the report unless `at` is given.
EngineResult<JsonValue> insert_for_pivot(Engine& engine, std::size_t sheet_index, const model::PivotTable& pivot,
                                         const InsertParams& p, std::optional<core::CellRef> at) {
  TB_TRY(const Document* doc, engine.active_document());
  const PivotSlicerService& pivots = pivot_slicer_service();
  if (pivots.field_name == nullptr) return std::unexpected(failed_error_from_str("PivotTables are not available"));
  std::optional<std::string> field;
  if (p.column) {
    // `field_name` turns the given text into the field's name, and that result is what the slicer
    // stores. No result means the PivotTable has no such field.
    field = pivots.field_name(*doc->workbook, sheet_index, pivot, *p.column);
    if (!field) {
      return std::unexpected(EngineError::invalid_params(kInsertSubject, "the PivotTable has no field `" + *p.column + "`"));
    }
  } else {
    // Row fields are tried in order and the first one that resolves is used. If none does, the
    // insertion fails and asks for a row field or `column`.
    for (const model::PivotField& f : pivot.rows) {
      if ((field = pivots.field_name(*doc->workbook, sheet_index, pivot, f.source_col))) break;
    }
    if (!field) {
      return std::unexpected(EngineError::invalid_params(kInsertSubject, "add a field to the PivotTable's rows first, or pass `column`"));
    }
  }
  // A PivotTable without a recorded report range is treated as its anchor cell alone, so the
  // slicer still gets a place beside it.
  const core::RangeRef report = pivot.last_range.value_or(core::RangeRef{pivot.anchor, pivot.anchor}).normalized();
  // Two columns past the report's end leaves one column free: a report ending at column 5 puts the
  // slicer at 7. The minimum keeps the cell on the sheet.
  model::Slicer slicer = new_slicer(*doc->workbook, p, at,
                                    {report.start.row, std::min<std::uint32_t>(report.end.col + 2, core::kLastCol)});
  slicer.pivot = pivot.name;
  slicer.column = *field;
  slicer.caption = *field;
  // The field's current item filter is the slicer's selection.
  for (const model::PivotFilter& f : pivot.filters) {
    // The selection is copied so that the new slicer shows what the report is already filtered by.
    // If several filters name the field, the last one counts.
    if (same_text(f.source_col, *field)) slicer.selected = f.selected;
  }
  return add_slicer(engine, sheet_index, slicer);
}

EngineResult<JsonValue> insert(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertParams p, read_params<InsertParams>(params));
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, std::nullopt));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return std::unexpected(failed_error_from_str("no such sheet"));
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", sheet_index));
  const core::CellRef active = doc->selection.active;
  const model::Table* table = nullptr;
  const model::PivotTable* pivot = nullptr;
  // An explicit `pivot` wins over `table` and over the active cell, and an unknown name is an
  // error with no fallback to a table.
  if (p.pivot) {
    if (const auto index = pivot_index(*sheet, *p.pivot)) pivot = &sheet->pivots[*index];
    if (pivot == nullptr) {
      return std::unexpected(EngineError::invalid_params(kInsertSubject, "no PivotTable `" + *p.pivot + "` on the sheet"));
    }
  } else if (!p.table && std::ranges::none_of(sheet->tables, [&](const model::Table& t) {
               return t.range.normalized().contains(active);
             })) {
    const auto it = std::ranges::find_if(sheet->pivots, [&](const model::PivotTable& t) {
      return t.last_range && t.last_range->normalized().contains(active);
    });
    if (it != sheet->pivots.end()) pivot = &*it;
  }
  if (pivot != nullptr) return insert_for_pivot(engine, sheet_index, *pivot, p, at);
  if (p.table) {
    table = table_named(*sheet, *p.table);
  } else {
    // Ranges are tested with the header and any totals row included, so the active cell may be in
    // any row of the table.
    const auto it = std::ranges::find_if(
        sheet->tables, [&](const model::Table& t) { return t.range.normalized().contains(active); });
    if (it != sheet->tables.end()) table = &*it;
  }
  if (table == nullptr) {
    return std::unexpected(failed_error_from_str("Select a cell inside a table first, or pass `table`."));
  }
  const core::RangeRef range = table->range.normalized();
  std::size_t column = 0;
  if (p.column) {
    const std::optional<std::size_t> index = table->column_index(*p.column);
    if (!index) return std::unexpected(EngineError::invalid_params(kInsertSubject, "table has no column `" + *p.column + "`"));
    column = *index;
  } else if (table->columns.empty()) {
    return std::unexpected(EngineError::invalid_params(kInsertSubject, "the table has no columns"));
  } else if (active.col >= range.start.col && active.col <= range.end.col) {
    // Just the column is compared, so with `table` given the active cell may lie above or below
    // it. In a table starting at column 2, active column 4 picks index 2; the minimum keeps the
    // index inside `columns`. A cell outside the table's columns leaves the first column chosen.
    column = std::min<std::size_t>(active.col - range.start.col, table->columns.size() - 1);
  }
  model::Slicer slicer = new_slicer(*doc->workbook, p, at,
                                    {range.start.row, std::min<std::uint32_t>(range.end.col + 2, core::kLastCol)});
  // The slicer refers to its table and column by name, and `filter_column` looks both up again
  // each time. The stored names are the table's own, not the spelling in the parameters.
  slicer.table = table->name;
  slicer.column = table->columns[column].name;
  slicer.caption = slicer.column;
  return add_slicer(engine, sheet_index, slicer);
}

// A new selection after toggling `value`: alone (single) or inside the current one (multi).
// Absent again when it would select every item.
std::optional<std::vector<std::string>> toggled(const std::optional<std::vector<std::string>>& selected,
                                                const std::vector<std::string>& items, const std::string& value,
                                                bool multi) {
  const auto is_value = [&](const std::string& s) { return same_text(s, value); };
  if (!multi) {
    // Toggling the one item that is already selected alone clears the filter, so a second press on
    // the same button brings back the full list.
    if (selected && selected->size() == 1 && is_value(selected->front())) return std::nullopt;
    return std::vector<std::string>{value};
  }
  // No selection means that all items are shown, so a multi toggle starts from the full list. With
  // East, West and North and nothing selected, toggling East leaves West and North.
  std::vector<std::string> next = selected.value_or(items);
  if (const auto it = std::ranges::find_if(next, is_value); it != next.end()) {
    next.erase(it);
  } else {
    next.push_back(value);
  }
  // Toggling East again gives West, North, East: three entries for three items, each found, so the
  // result is absent again. Order doesn't matter, but a leftover entry that is no longer an item
  // makes the sizes differ and keeps the list.
  const bool all = next.size() == items.size() && std::ranges::all_of(items, [&](const std::string& item) {
                     return std::ranges::any_of(next, [&](const std::string& s) { return same_text(s, item); });
                   });
  if (all) return std::nullopt;
  // Removing the last selected item ends here with an empty list, which is distinct from an absent
  // selection: `apply_filter` adds a criterion for the former and none for the latter.
  return next;
}

// Stores a selection in the slicer at `position` and filters by it.
EngineResult<JsonValue> store_selection(Engine& engine, const Found& found,
                                        const std::optional<std::vector<std::string>>& selection) {
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, active_sheet_for_writing(txn));
    // The position was found before the edit began, so it is checked against the transaction's own
    // list before use.
    if (found.position >= sheet->slicers.size()) return std::unexpected(failed_error_from_str("no slicer"));
    // This has to precede `apply_filter`, which takes the selection from the stored slicer and
    // receives just its id.
    sheet->slicers[found.position].selected = selection;
    TB_TRY_STATUS(apply_filter(txn.workbook, txn.workbook.active_sheet, found.id));
    txn.structural = true;
    return JsonValue();
  }));
  return JsonValue();
}

EngineResult<JsonValue> toggle(Engine& engine, const JsonValue& params) {
  TB_TRY(const ToggleParams p, read_params<ToggleParams>(params));
  TB_TRY(const Found found, find_slicer(engine, p.slicer));
  if (!p.value) return std::unexpected(EngineError::invalid_params_here("missing `value`"));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr || found.position >= sheet->slicers.size()) {
    return std::unexpected(EngineError::invalid_params_here("no slicer"));
  }
  const model::Slicer& slicer = sheet->slicers[found.position];
  // Items and selection are both worked out from the workbook before the edit; the edit then
  // stores the finished result.
  const std::vector<std::string> items = slicer_items(workbook, workbook.active_sheet, slicer);
  // `toggled` appends a value it doesn't find in the selection, so without this check an unknown
  // value would end up in the filter.
  if (std::ranges::none_of(items, [&](const std::string& item) { return same_text(item, *p.value); })) {
    return std::unexpected(EngineError::invalid_params_here("value is not in the column"));
  }
  const std::optional<std::vector<std::string>> current = slicer_selection(workbook, workbook.active_sheet, slicer);
  return store_selection(engine, found, toggled(current, items, *p.value, p.multi.value_or(false)));
}

EngineResult<JsonValue> select_all(Engine& engine, const JsonValue& params) {
  TB_TRY(const SlicerParams p, read_params<SlicerParams>(params));
  TB_TRY(const Found found, find_slicer(engine, p.slicer));
  // An absent selection makes `apply_filter` remove the column's criterion without adding one, or
  // passes no selection to the PivotTable's filter.
  return store_selection(engine, found, std::nullopt);
}

EngineResult<JsonValue> remove(Engine& engine, const JsonValue& params) {
  TB_TRY(const SlicerParams p, read_params<SlicerParams>(params));
  TB_TRY(const Found found, find_slicer(engine, p.slicer));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet& sheet = *doc->workbook->sheet(doc->workbook->active_sheet);
  // A copy, because the slicer is erased during the edit while its table, column and PivotTable
  // names are still needed.
  const model::Slicer gone = sheet.slicers[found.position];
  const std::optional<std::uint32_t> col = filter_column(sheet, gone);
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (!gone.pivot.empty()) {
      // The report shows every item of the field again.
      TB_TRY_STATUS(filter_pivot(txn.workbook, txn.workbook.active_sheet, gone, std::nullopt));
    }
    // The writable sheet is fetched after the PivotTable's filter has run, so this pointer isn't
    // held across a call that may change the workbook.
    TB_TRY(model::Sheet * out, active_sheet_for_writing(txn));
    std::erase_if(out->slicers, [&](const model::Slicer& s) { return s.id == found.id; });
    const model::Table* table = table_named(*out, gone.table);
    // The same choice as in `apply_filter`, so the criterion is removed from the filter that the
    // slicer would have written to. If the table or column is gone, `col` is empty and no
    // criterion is touched, but the slicer is still deleted.
    if (table != nullptr && col && !filters_through_sheet(*out, *table)) {
      set_own_criterion(*out, gone.table, *col, std::nullopt);
    } else if (out->autofilter && col && *col >= out->autofilter->range.normalized().start.col) {
      // A column left of the AutoFilter never had a criterion there: leave the others alone.
      const std::uint32_t offset = *col - out->autofilter->range.normalized().start.col;
      std::erase_if(out->autofilter->criteria, [&](const model::ColumnCriterion& c) { return c.first == offset; });
    }
    apply_autofilter(txn.workbook, txn.workbook.active_sheet);
    txn.structural = true;
    return JsonValue();
  }));
  return JsonValue();
}

}  // namespace

// Several ids share a handler: both insert commands run `insert`, and `slicer.selectAll` and
// `slicer.clear` both run `select_all`. In each entry `params_spec` must belong to the struct that
// the handler passes to `read_params`, or the declared parameters and those read would differ.
std::vector<CommandSpec> slicer_command_table() {
  const std::string_view insert_params =
      R"({table?, column?: "Region", columns?: 1, at?: "H2", width?, height?, pivot?: "PivotTable1"})";
  return {
      {.id = "insert.slicer", .label = "Slicer", .menu = {"Insert", "Filters"}, .params = insert_params,
       .enabled = enabled_when_workbook_open, .run = insert, .params_spec = &InsertParams::record_spec},
      {.id = "table.insertSlicer", .label = "Insert Slicer", .menu = {"Table", "Tools"},
       .params = R"({table?, column?: "Region", columns?: 1, at?, width?, height?, pivot?})",
       .enabled = enabled_when_workbook_open, .run = insert, .params_spec = &InsertParams::record_spec},
      {.id = "slicer.toggle", .label = "Toggle Slicer Value", .params = R"({slicer?: id, value: "East", multi?: false})",
       .enabled = enabled_when_workbook_open, .run = toggle, .params_spec = &ToggleParams::record_spec},
      {.id = "slicer.selectAll", .label = "Clear Slicer Filter", .params = "{slicer?: id}",
       .enabled = enabled_when_workbook_open, .run = select_all, .params_spec = &SlicerParams::record_spec},
      {.id = "slicer.clear", .label = "Clear Slicer Filter", .params = "{slicer?: id}",
       .enabled = enabled_when_workbook_open, .run = select_all, .params_spec = &SlicerParams::record_spec},
      {.id = "slicer.delete", .label = "Delete Slicer", .params = "{slicer?: id}",
       .enabled = enabled_when_workbook_open, .run = remove, .params_spec = &SlicerParams::record_spec},
  };
}

}  // namespace tabulon::engine::slicer
