// data.sortAscending, data.sortDescending and data.sort: one core (`run_sort`) that reorders
// the lines of a block by up to 64 keys. Keys are read once, the sort orders 32-bit line
// offsets, and the cells are written in one pass over the block after the order is known.
#include <algorithm>
#include <limits>

#include "cmd/data/data_commands.hpp"
#include "cmd/data/data_range.hpp"
#include "cmd/data/sort_keys.hpp"
#include "helpers/anchor_end.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

// Counts the keys left after `read_sort_key` has dropped unusable elements, so 70 entries of which
// 10 are skipped still pass.
constexpr std::size_t kMaxSortKeys = 64;
// The limit is on cells, not lines, and is checked once the header is off: 16,384 columns by 1,220
// rows is 19,988,480 cells and passes, while one more row makes 20,004,864 and is refused.
constexpr std::uint64_t kMaxSortCells = 20'000'000;
constexpr std::string_view kMergedMessage = "To do this, all the merged cells need to be the same size.";

struct SortByColumnParams {
  std::optional<std::string> range;
  // Absent, or not resolvable to a column, the active cell's column is used, clamped into the
  // block.
  std::optional<data::ColumnParam> column;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SortByColumnParams;
    static const jsonbook::RecordTable table("SortByColumnParams",
                                             {param<&P::range>("range"), param<&P::column>("column")});
    return table.spec();
  }
};

struct SortParams {
  std::optional<std::string> range;
  // Absent means the header is detected from the block's cells; a given value is taken as it is.
  std::optional<bool> header;
  std::vector<JsonValue> keys;  ///< each read by `read_sort_key`, which skips what it cannot use
  // Only the exact text "columns" reorders columns; with other text, or none, rows are reordered.
  std::optional<std::string> orientation;
  bool match_case = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SortParams;
    static const jsonbook::RecordTable table(
        "SortParams", {param<&P::range>("range"), param<&P::header>("header"), param<&P::keys>("keys"),
                       param<&P::orientation>("orientation"), param<&P::match_case>("matchCase")});
    return table.spec();
  }
};

struct SortJob {
  core::RangeRef range;  ///< the lines reordered, header taken off
  // When true the lines are columns and each key names a row to compare; when false the lines are
  // rows and each key names a column.
  bool by_columns = false;
  bool match_case = false;
  // A key's `index` is a zero-based line of the sheet, not an offset into `range`, so taking the
  // header off the range does not shift it.
  std::vector<data::SortKeySpec> keys;
};

const model::Sheet& active_sheet(const Document& doc) { return *doc.workbook->sheets[doc.workbook->active_sheet]; }

// Merges wholly inside the range count too, as overlap alone is tested. A merge of a single cell
// is ignored, since it spans no second line that a sort could part from it.
bool cuts_merge(const model::Sheet& sheet, core::RangeRef range) {
  return std::ranges::any_of(sheet.merges, [&](const core::RangeRef& merge) {
    const core::RangeRef m = merge.normalized();
    return m.start != m.end && core::RangeRef::intersect(m, range).has_value();
  });
}

// A multi-cell array formula keeps its cells together; a sort would split it.
bool holds_array_part(const model::Sheet& sheet, core::RangeRef range) {
  for (const auto& [anchor, area] : sheet.spill_areas) {
    // Overlap with part of the area is enough, even when the anchor lies outside the range; that
    // is why the anchor cell is fetched from the sheet and not looked for within the range.
    if (area.start == area.end || !core::RangeRef::intersect(area, range)) continue;
    const std::optional<model::Cell> cell = sheet.cell(anchor.row, anchor.col);
    // Only a formula marked `array` blocks the sort; a spill area whose anchor formula lacks that
    // mark is passed over.
    if (cell && cell->formula && cell->formula->array) return true;
  }
  return false;
}

// Used when columns are reordered, with `dr` 0 and `dc` the target column minus the source column.
// A formula going from column E to column B gets dc = -3, so a relative reference to E4 becomes
// B4. Cells without a formula, and formulas that give no parsed tree, come back as they were.
model::Cell moved_cell(model::Cell cell, std::int64_t dr, std::int64_t dc) {
  if (!cell.formula || (dr == 0 && dc == 0)) return cell;
  const model::SharedExpr tree = cell.formula->parsed();
  if (!tree) return cell;
  // The references are shifted in a clone, because the parsed tree is shared with the formula in
  // the snapshot, which must keep its own references.
  cell.formula = model::share(model::Formula::from_expr(tree->clone().offset_references(dr, dc)));
  return cell;
}

// A formula sorted to another row: its relative references move with it.
model::FormulaPtr moved_formula(const model::FormulaPtr& stored, std::uint32_t from_row, std::uint32_t to_row,
                                std::uint32_t col) {
  // A row that keeps its place hands back the very same formula handle, with no parsing or new
  // formula.
  if (from_row == to_row) return stored;
  // The formula is first taken as it stands in its source cell, so that the shift below starts
  // from that cell's own references.
  model::FormulaPtr own = model::formula_for_cell(stored, from_row, col);
  const model::SharedExpr tree = own->parsed();
  if (!tree) return own;
  // The row is widened to 64 bits before the subtraction so that upward moves come out negative:
  // from row 7 to row 3 is -4, where unsigned 32-bit arithmetic would give 4294967292.
  return model::share(model::Formula::from_expr(tree->clone().offset_references(std::int64_t{to_row} - from_row, 0)));
}

// Row records travel with their rows; the hidden flag stays with the position.
void move_row_records(model::Sheet& sheet, const model::LineMap& old_rows, core::RangeRef range,
                      const std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& inverse) {
  // `order` maps a target offset to its source offset and `inverse` maps the other way. The new
  // records are gathered in `written` while the snapshot's `old_rows` is read, and replace the
  // sheet's records only at the end, so no row is read after being overwritten.
  const std::uint32_t first = range.start.row;
  std::map<std::uint32_t, model::LineInfo> written;
  for (auto it = old_rows.lower_bound(first); it != old_rows.end() && it->first <= range.end.row; ++it) {
    // With first = 5, a record at row 7 has offset 2; if inverse[2] is 0 it lands at row 5.
    const std::uint32_t target = first + inverse[it->first - first];
    model::LineInfo moved = it->second;
    const auto own = old_rows.find(target);
    // Hidden is taken from the record already at the target, or is false when there is none.
    // Sorting therefore never hides or reveals a position, whichever row arrives there.
    moved.hidden = own != old_rows.end() && own->second.hidden;
    written[target] = moved;
  }
  // The first loop reaches only targets whose source row had a record. This one handles rows that
  // had a record but receive a row without one: the arriving row brings no height, so the old one
  // is cleared, while the rest of the record, the hidden flag included, stays.
  for (auto it = old_rows.lower_bound(first); it != old_rows.end() && it->first <= range.end.row; ++it) {
    const std::uint32_t target = it->first;
    if (written.contains(target)) continue;
    if (old_rows.contains(first + order[target - first])) continue;
    model::LineInfo reset = it->second;  // the source row had no record: default height
    reset.size.reset();
    written[target] = reset;
  }
  for (auto it = sheet.rows.lower_bound(first); it != sheet.rows.end() && it->first <= range.end.row;) {
    it = sheet.rows.erase(it);
  }
  for (auto& [row, info] : written) {
    // A record equal to the default carries no information and is not stored, so a row whose
    // height was just cleared may end with no record.
    if (info != model::LineInfo{}) sheet.rows.emplace(row, info);
  }
}

// Objects anchored in the sorted lines move with them; MoveAndSize objects whose far corner
// also lies in the block are sized from the new positions of both corners.
void move_anchor(model::Anchor& anchor, const AnchorEnd& end, const model::Sheet& sheet, const SortJob& job,
                 const std::vector<std::uint32_t>& inverse) {
  // `end` must be the far corner as measured before the sort, and `sheet` the sheet with its row
  // records already moved, since the new size comes from its offsets.
  if (anchor.mode == model::AnchorMode::Absolute) return;
  const std::uint32_t first = job.by_columns ? job.range.start.col : job.range.start.row;
  const std::uint32_t last = job.by_columns ? job.range.end.col : job.range.end.row;
  const auto map_line = [&](std::uint32_t line) { return first + inverse[line - first]; };
  std::uint32_t& line = job.by_columns ? anchor.cell.col : anchor.cell.row;
  // An object anchored outside the sorted lines stays put, even if it reaches into them. The test
  // also keeps `line - first` within `inverse`.
  if (line < first || line > last) return;
  line = map_line(line);
  if (anchor.mode != model::AnchorMode::MoveAndSize) return;
  AnchorEnd moved = end;
  std::uint32_t& end_line = job.by_columns ? moved.col : moved.row;
  // With the far corner outside the block, the object still moves with its anchor line but keeps
  // its width and height.
  if (end_line < first || end_line > last) return;
  end_line = map_line(end_line);
  const double x1 = sheet.col_offset(anchor.cell.col) + anchor.dx;
  const double y1 = sheet.row_offset(anchor.cell.row) + anchor.dy;
  const double x2 = sheet.col_offset(moved.col) + moved.dx;
  const double y2 = sheet.row_offset(moved.row) + moved.dy;
  // The two corners follow their own lines, so the far one can land before the near one; the size
  // is then held at 0 instead of going negative.
  anchor.width = static_cast<float>(std::max(0.0, x2 - x1));
  anchor.height = static_cast<float>(std::max(0.0, y2 - y1));
}

template <class Objects>
void move_objects(Objects& objects, const model::Sheet& before, const model::Sheet& after, const SortJob& job,
                  const std::vector<std::uint32_t>& inverse) {
  for (auto& object : objects) {
    // The far corner is worked out on the sheet before the sort and from the unmoved anchor, as
    // the lines and sizes it depends on have changed in `after`.
    const AnchorEnd end = anchor_end(object.anchor, before);
    model::Anchor anchor = object.anchor;
    move_anchor(anchor, end, after, job, inverse);
    if (anchor != object.anchor) object.anchor = anchor;
  }
}

// The new order of the block's lines on the sheet as it stands; a refusal when the block
// cannot be sorted.
EngineResult<std::vector<std::uint32_t>> sort_order(const model::Workbook& workbook, const model::Sheet& sheet,
                                                    const SortJob& job) {
  // Both refusals come before any key is read, so a block that cannot be sorted costs no pass over
  // its cells.
  if (cuts_merge(sheet, job.range)) return std::unexpected(failed_error_from_str(kMergedMessage));
  if (holds_array_part(sheet, job.range)) return std::unexpected(failed_error_from_str(kArrayPartMessage));
  const std::vector<data::SortKeyValue> table = data::collect_sort_keys(workbook, sheet, job.range, job.by_columns, job.keys);
  return data::sorted_line_order(job.keys, table, job.match_case);
}

// `order` was read from the snapshot the transaction starts from.
EngineResult<JsonValue> commit_data_sort(Txn& txn, std::size_t sheet_index, const SortJob& job,
                                         const std::vector<std::uint32_t>& order) {
  if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  // This handle keeps the sheet from before the sort alive while the transaction's copy is edited.
  // Cells, row records and object corners are all read through `old`, so writes to one line cannot
  // disturb the source of another.
  const model::CowPtr<model::Sheet> old_handle = txn.workbook.sheets[sheet_index];
  const model::Sheet& old = *old_handle;
  std::vector<std::uint32_t> inverse(order.size());
  for (std::uint32_t t = 0; t < order.size(); ++t) inverse[order[t]] = t;

  model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
  const std::uint32_t first = job.by_columns ? job.range.start.col : job.range.start.row;
  if (job.by_columns) {
    sheet.cells.write_rect(job.range, [&](std::uint32_t row, std::uint32_t col,
                                          std::optional<std::uint32_t> stored) -> std::optional<model::Cell> {
      const std::uint32_t source = first + order[col - first];
      // A column that keeps its place needs no write.
      if (source == col) return std::nullopt;
      std::optional<model::Cell> cell = old.cells.get(row, source);
      // The source cell is empty: a default cell is written over what is stored at the target, and
      // where nothing is stored there, nothing is created.
      if (!cell) return stored ? std::optional<model::Cell>(model::Cell{}) : std::nullopt;
      return moved_cell(std::move(*cell), 0, std::int64_t{col} - source);
    });
  } else {
    // The snapshot's columns are read in one walk down their blocks, and each band's new
    // columns are built from there, each row taking its source's cells.
    sheet.cells.move_rows(old.cells, first, order, job.range.start.col, job.range.end.col, moved_formula);
  }

  // Pictures are all lifted out before any is put back. If two rows swap, putting the first back
  // at once would meet the other's still occupied position, and `emplace` does not replace an
  // existing entry.
  std::vector<std::pair<core::CellRef, std::shared_ptr<const model::CellPicture>>> pictures;
  for (auto it = sheet.cell_pictures.begin(); it != sheet.cell_pictures.end();) {
    if (!job.range.contains(it->first)) {
      ++it;
      continue;
    }
    core::CellRef to = it->first;
    (job.by_columns ? to.col : to.row) = first + inverse[(job.by_columns ? to.col : to.row) - first];
    pictures.emplace_back(to, it->second);
    it = sheet.cell_pictures.erase(it);
  }
  for (auto& [at, picture] : pictures) sheet.cell_pictures.emplace(at, std::move(picture));

  // Row records must move before the objects: `move_anchor` sizes objects from the row offsets of
  // the edited sheet, which depend on the new heights. Column records are left where they are.
  if (!job.by_columns) move_row_records(sheet, old.rows, job.range, order, inverse);
  move_objects(sheet.images, old, sheet, job, inverse);
  move_objects(sheet.charts, old, sheet, job, inverse);
  move_objects(sheet.shapes, old, sheet, job, inverse);

  const std::uint64_t area = std::uint64_t{job.range.end.row - job.range.start.row + 1} *
                             (job.range.end.col - job.range.start.col + 1);
  // The listed cells are the rows to fit; past the row-fit limit the list would only cost memory.
  if (area <= kMaxCellsForRowFit) {
    // The counters are 64-bit so that `<=` against a 32-bit end line cannot loop forever through
    // wrap-around.
    for (std::uint64_t r = job.range.start.row; r <= job.range.end.row; ++r) {
      for (std::uint64_t c = job.range.start.col; c <= job.range.end.col; ++c) {
        txn.changed.push_back({sheet_index, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
      }
    }
  }
  txn.structural = true;
  // The block's formulas and their readers recalculate, not the rest of the workbook.
  txn.grid_change = GridChange{.moved = {{sheet_index, job.range}}, .moves_only = true};
  // The range reported leaves out the header: sorting A1:C10 with a header gives A2:C10.
  return JsonValue{{"sorted", job.range.to_a1()}};
}

// The common end of all three commands: it settles the range, checks the size, computes the order
// on the current document, and opens an edit only if some line moves.
EngineResult<JsonValue> run_sort(Engine& engine, core::RangeRef target, bool header, SortJob job) {
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  job.range = target.normalized();
  if (header) {
    std::uint32_t& start = job.by_columns ? job.range.start.col : job.range.start.row;
    const std::uint32_t end = job.by_columns ? job.range.end.col : job.range.end.row;
    // A block of a single line is not shortened, as taking its header off would leave the start
    // past the end.
    if (end > start) ++start;
  }
  const std::uint64_t cells = std::uint64_t{job.range.end.row - job.range.start.row + 1} *
                              (job.range.end.col - job.range.start.col + 1);
  if (cells > kMaxSortCells) return std::unexpected(EngineError::invalid_params("data.sort", "range too large"));
  if (sheet_index >= doc->workbook->sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  TB_TRY(const std::vector<std::uint32_t> order, sort_order(*doc->workbook, *doc->workbook->sheets[sheet_index], job));
  // Lines already in order: nothing changes, so no edit is made and no undo step left.
  bool identity = true;
  // The order is the identity when each entry equals its own position, such as {0, 1, 2}; the loop
  // stops at the first that differs.
  for (std::uint32_t t = 0; t < order.size() && identity; ++t) identity = order[t] == t;
  if (identity) return JsonValue{{"sorted", job.range.to_a1()}};
  return engine.commit_edit([&](Txn& txn) { return commit_data_sort(txn, sheet_index, job, order); });
}

EngineResult<JsonValue> sort_by_active_column(Engine& engine, const JsonValue& params, bool descending) {
  TB_TRY(const SortByColumnParams p, read_params<SortByColumnParams>(params));
  TB_TRY(const core::RangeRef target, data::data_target_range(engine, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  std::uint32_t col = doc->selection.active.col;
  if (p.column) col = data::column_param(*p.column, target.start.col).value_or(col);
  // The active cell may lie outside a range given by the caller: active column 9 with a block over
  // columns 1 to 4 sorts by column 4.
  col = std::clamp(col, target.start.col, target.end.col);
  // A filter range's top row is its header, whatever its cells look like.
  const model::Sheet& sheet = active_sheet(*doc);
  // The filter's range must equal the whole target to settle the matter; otherwise the header is
  // detected from the cells.
  const bool header = (sheet.autofilter && sheet.autofilter->range.normalized() == target) ||
                      data::detect_header_row(*doc->workbook, sheet, target);
  SortJob job;
  // One key on cell values with no custom list; case matching stays off, the default of `SortJob`.
  job.keys.push_back({"values", std::nullopt, col, descending});
  return run_sort(engine, target, header, std::move(job));
}

// One key from an element of `keys`; none when the element names no usable line.
EngineResult<std::optional<data::SortKeySpec>> read_sort_key(const JsonValue& entry, core::RangeRef target,
                                                             bool by_columns) {
  // There are two ways to turn an element down: an empty result makes the caller skip it, while an
  // error, given for a row number out of range, stops the whole command.
  if (!entry.is_object()) return std::nullopt;
  data::SortKeySpec key;
  // Stands in for absent members, so lookups below can test types without checking for presence;
  // it is a local because `member` returns a reference to it.
  const JsonValue none;
  const auto member = [&](const char* name) -> const JsonValue& {
    const auto it = entry.find(name);
    return it == entry.end() ? none : *it;
  };
  if (by_columns) {
    const JsonValue& row = member("row");
    const JsonValue& column = member("column");
    if (row.is_number_unsigned()) {
      // `row` is a one-based row of the sheet, so 5 gives index 4. Zero is refused before the
      // subtraction, where it would wrap.
      const std::uint64_t n = row.get<std::uint64_t>();
      if (n == 0 || n > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(EngineError::invalid_params("data.sort", "sort key row must be 1 or greater"));
      }
      key.index = static_cast<std::uint32_t>(n - 1);
    } else if (row.is_number_integer() && row.get<std::int64_t>() == 0) {
      return std::unexpected(EngineError::invalid_params("data.sort", "sort key row must be 1 or greater"));
    } else if (column.is_number_unsigned()) {
      // `column` is here an offset from the block's first row: with the block starting at index 3,
      // a value of 2 gives index 5. The sum is made in 64 bits and the key is skipped if it does
      // not fit in 32. `row` wins when both are usable.
      const std::uint64_t sum = std::uint64_t{target.start.row} + column.get<std::uint64_t>();
      if (sum > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      key.index = static_cast<std::uint32_t>(sum);
    } else {
      return std::nullopt;
    }
  } else {
    const std::optional<std::uint32_t> col = data::column_param(member("column"), target.start.col);
    if (!col) return std::nullopt;
    key.index = *col;
  }
  // Only the exact text "desc" sorts downwards; a missing or different order is ascending.
  key.descending = member("order") == "desc";
  if (member("by").is_string()) key.by = member("by").get<std::string>();
  if (member("customList").is_array()) {
    key.custom_list.emplace();
    for (const JsonValue& item : member("customList")) {
      // Items that are not texts are left out, and the remaining ones keep their sequence.
      if (item.is_string()) key.custom_list->push_back(item.get<std::string>());
    }
  }
  return key;
}

}  // namespace

namespace data {

namespace {

EngineResult<JsonValue> sort(Engine& engine, const JsonValue& params) {
  TB_TRY(const SortParams p, read_params<SortParams>(params));
  TB_TRY(const core::RangeRef target, data_target_range(engine, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  SortJob job;
  job.by_columns = p.orientation == "columns";
  job.match_case = p.match_case;
  for (const JsonValue& entry : p.keys) {
    TB_TRY(std::optional<SortKeySpec> key, read_sort_key(entry, target, job.by_columns));
    if (key) job.keys.push_back(std::move(*key));
  }
  // Checked before the dialog and before `run_sort`, so too many levels are refused without
  // reading a cell.
  if (job.keys.size() > kMaxSortKeys) {
    return std::unexpected(EngineError::invalid_params("data.sort", "too many sort levels (64 max)"));
  }
  const bool header = p.header ? *p.header : detect_header_row(*doc->workbook, active_sheet(*doc), target);
  // Reached both when no keys were given and when every one was skipped. The sort dialog is
  // requested with the header and range already worked out, and the sheet is left as it is.
  if (job.keys.empty()) {
    engine.ui_requests.emplace_back(
        DialogRequest{"sort", JsonValue{{"header", header}, {"range", target.to_a1()}}, "`keys`"});
    return JsonValue();
  }
  return run_sort(engine, target, header, std::move(job));
}

}  // namespace

// The two one-click commands share one parameter record and one handler, with the direction fixed
// as a template argument; `data.sort` has its own of both.
std::vector<CommandSpec> sort_rows() {
  const std::vector<std::string_view> sort_filter = {"Data", "Sort & Filter"};
  return {
      {.id = "data.sortAscending", .label = "Sort A to Z", .menu = sort_filter, .params = "{range?, column?: \"B\"}",
       .enabled = enabled_when_workbook_open, .run = with<sort_by_active_column, /*descending=*/false>,
       .params_spec = &SortByColumnParams::record_spec},
      {.id = "data.sortDescending", .label = "Sort Z to A", .menu = sort_filter, .params = "{range?, column?}",
       .enabled = enabled_when_workbook_open, .run = with<sort_by_active_column, /*descending=*/true>,
       .params_spec = &SortByColumnParams::record_spec},
      {.id = "data.sort", .label = "Sort…", .menu = sort_filter,
       .params = "{range?, header?: bool, keys: [{column: \"B\", order: asc|desc, by?: values|cellColor|fontColor, "
                 "customList?: [..]}], orientation?: rows|columns, matchCase?}",
       .enabled = enabled_when_workbook_open, .run = sort, .params_spec = &SortParams::record_spec},
  };
}

}  // namespace data
}  // namespace tabulon::engine
