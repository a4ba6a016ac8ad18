// Moving a block of whole columns before another column: empty columns are inserted at the
// destination, the block moves into them, and its old columns are deleted.
#include <string>
#include <vector>

#include "helpers/line_support.hpp"
#include "cmd/sheet/sheet_commands.hpp"
#include "helpers/sheet_shift.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::sheet {
namespace {

// `before` is optional here only for parsing. move_columns refuses a call without it, with its own
// message.
struct MoveColumnsParams {
  std::optional<std::string> cols;
  std::optional<std::string> range;
  std::optional<std::uint64_t> count;
  // Zero-based index, counted in the columns as they stand before the move.
  std::optional<std::uint64_t> before;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = MoveColumnsParams;
    static const jsonbook::RecordTable table("MoveColumnsParams",
                                             {param<&P::cols>("cols"), param<&P::range>("range"),
                                              param<&P::count>("count"), param<&P::before>("before"),
                                              param<&P::sheet>("sheet")});
    return table.spec();
  }
};

constexpr std::uint32_t kCols = core::kMaxCols;

// lines_a1 takes an inclusive last column, hence the - 1; `count` must be at least 1. First 3 and
// count 2 name the columns with indexes 3 to 4.
JsonValue cols_result(std::uint32_t first, std::uint32_t count) {
  return JsonValue{{"cols", lines_a1(true, first, first + count - 1)}};
}

// Moving B:C (first 1, count 2) before F (5): two columns are inserted at 5-6, the block goes from
// 1-2 to 5-6, and deleting 1-2 leaves it at 3-4, D:E. Moving F:G (first 5) before B (1): the
// insertion at 1-2 pushes the block to 7-8, it goes to 1-2, and 7-8 is deleted.
EngineResult<JsonValue> move_columns(Engine& engine, const JsonValue& params) {
  TB_TRY(const MoveColumnsParams p, read_params<MoveColumnsParams>(params));
  TB_TRY(const LineSpan span, read_line_span(engine, p.cols ? p.cols : p.range, p.count, true));
  if (!p.before) return std::unexpected(EngineError::invalid_params_here("missing `before`"));
  const std::uint64_t first = span.first;
  const std::uint64_t count = span.count;
  const std::uint64_t before = *p.before;
  if (first + count > kCols) {
    return std::unexpected(EngineError::invalid_params_here("source columns are outside the worksheet"));
  }
  // `before` comes straight from the caller as 64 bits. Testing it alone first keeps the sum that
  // follows from wrapping.
  if (before >= kCols || before + count > kCols) {
    return std::unexpected(EngineError::invalid_params_here("destination columns are outside the worksheet"));
  }
  // A destination inside the block or at either edge changes nothing, so no edit is committed and
  // the present place is returned. For B:C that is `before` 1, 2 or 3. Past this point the
  // insertion cannot split the block.
  if (first <= before && before <= first + count) return cols_result(span.first, span.count);
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, p.cols ? p.cols : p.range));
  TB_TRY(Document * doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  // The insertion comes before the deletion, so for a moment the sheet is `count` columns wider.
  // Used cells at or right of the destination must still fit then.
  if (const auto used = workbook.sheets[index]->used_range(); used && used->end.col >= before &&
                                                               std::uint64_t{used->end.col} + count >= kCols) {
    return std::unexpected(
        failed_error_from_str("To prevent possible loss of data, columns cannot be shifted off of the worksheet."));
  }
  // The range checks above keep both values within the column limit, so narrowing to 32 bits loses
  // nothing.
  const auto b = static_cast<std::uint32_t>(before);
  const auto n = static_cast<std::uint32_t>(count);
  // The move is an insertion at the destination and a deletion at the source, and each must be
  // allowed on its own. Both are asked in the column numbers before the move, so the source is
  // still at span.first.
  TB_TRY_STATUS(check_line_edit_allowed(workbook, index, true, b, n, true));
  TB_TRY_STATUS(check_line_edit_allowed(workbook, index, true, span.first, n, false));
  // `q` is where the block stands once the new columns are in: unchanged if they went in to its
  // right, `count` further on if to its left.
  const std::uint64_t q64 = first < before ? first : first + count;
  if (q64 + count > kCols) {
    return std::unexpected(EngineError::invalid_params_here("the move is too close to the worksheet boundary"));
  }
  const auto q = static_cast<std::uint32_t>(q64);
  // Going right, the later removal of the old columns pulls the block back by its own width. Going
  // left, the removed columns lie to its right and it stays at `b`.
  const std::uint32_t final_first = first < before ? b - n : b;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    // 1. Room at the destination.
    shift_lines(txn.workbook, index, true, b, n, true, /*bare=*/true);
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    // 2. Take the block out, with its pictures and column settings.
    const core::RangeRef block = core::RangeRef::whole_columns(q, q + n - 1);
    // Collected before remove_range works on the block. The positions kept are the old ones and
    // are translated in step 6.
    std::vector<std::pair<core::CellRef, std::shared_ptr<const model::CellPicture>>> pictures;
    for (auto it = sheet.cell_pictures.lower_bound({0, 0}); it != sheet.cell_pictures.end(); ++it) {
      if (block.contains(it->first)) pictures.emplace_back(it->first, it->second);
    }
    std::vector<model::PlacedCell> cells = sheet.remove_range(block);
    // Kept as offsets from the first column of the block, so that they can be laid down again from
    // `b`.
    std::vector<std::pair<std::uint32_t, model::LineInfo>> widths;
    for (auto it = sheet.cols.lower_bound(q); it != sheet.cols.end() && it->first < q + n; ++it) {
      widths.emplace_back(it->first - q, it->second);
    }
    // 3. Records lying wholly in the block move with it.
    const ShiftOp move{ShiftOp::MoveBlock{0, q, core::kLastRow, q + n - 1, 0, b}};
    // The same `move` serves the reference rewrite in step 8, so records and formulas follow the
    // block to the same place.
    shift_sheet_records_for_cells(sheet, move);
    // 4. Objects whose top-left column is in the block.
    auto carry = [&](model::Anchor& anchor) {
      // Absolute anchors do not follow a cell and are left alone. Others keep their offset in the
      // block: with q 1 and b 5, an object at column 2 goes to 6.
      if (anchor.mode != model::AnchorMode::Absolute && anchor.cell.col >= q && anchor.cell.col < q + n) {
        anchor.cell.col = b + (anchor.cell.col - q);
      }
    };
    for (model::Chart& c : sheet.charts) carry(c.anchor);
    for (model::Image& i : sheet.images) carry(i.anchor);
    for (model::Shape& s : sheet.shapes) carry(s.anchor);
    // 5-7. Cells, pictures and column settings at their new columns.
    for (model::PlacedCell& placed : cells) {
      // The destination columns were inserted empty in step 1, so nothing is overwritten here.
      // Both the vacated and the filled cell are reported as changed.
      const std::uint32_t col = b + (placed.col - q);
      txn.changed.push_back({index, placed.row, placed.col});
      txn.changed.push_back({index, placed.row, col});
      sheet.cells.set(placed.row, col, std::move(placed.cell));
    }
    // Only the column changes; each picture keeps its row.
    for (auto& [cell, picture] : pictures) sheet.cell_pictures[{cell.row, b + (cell.col - q)}] = std::move(picture);
    for (auto& [offset, info] : widths) sheet.cols[b + offset] = std::move(info);
    // 8. References into the block follow it.
    const std::string name = sheet.name;
    (void)rewrite_workbook_references(txn.workbook, name, move);
    // 9. Close the gap.
    shift_lines(txn.workbook, index, true, q, n, false);
    // Read before the selection is replaced: the new one covers the moved columns but keeps the
    // active row.
    const std::uint32_t active_row = txn.selection.active.row;
    txn.selection = Selection{{core::RangeRef::whole_columns(final_first, final_first + n - 1)},
                              {active_row, final_first},
                              {active_row, final_first}};
    txn.structural = true;
    // The leftmost column affected is the old start when going right and the new start when going
    // left. In the two examples above both give 1.
    txn.grid_change = lines_moved_from(index, true, static_cast<std::uint32_t>(std::min<std::uint64_t>(first, final_first)));
    txn.skip_protection_check = true;
    return cols_result(final_first, n);
  }));
  // An early return, including the one for a move that changes nothing, leaves the clipboard
  // alone.
  drop_clipboard_of_active_document(engine);
  return result;
}

}  // namespace

// `before` is a zero-based number while `cols` is in letters: to move B:C before F, pass "B:C" and
// 5.
std::vector<CommandSpec> move_columns_rows() {
  return {
      {.id = "sheet.moveColumns", .label = "Move Columns", .params = "{cols?: \"B:C\", before: zero-based column index}",
       .enabled = enabled_when_workbook_open, .run = move_columns, .params_spec = &MoveColumnsParams::record_spec},
  };
}

}  // namespace tabulon::engine::sheet
