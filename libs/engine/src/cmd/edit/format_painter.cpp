// edit.formatPainter: a call without a usable `apply` picks up the selection's formats; a
// call with one paints them onto that range of the active sheet, repeating the picked
// pattern. Only cell styles travel.
#include <unordered_map>

#include "cmd/edit/edit_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

// Cells one apply paints; the rest of a larger target is left as it was and reported.
constexpr std::uint64_t kMaxPaintedCells = 2'000'000;

// `apply` decides which half of the command runs. `sticky` matters only when formats are picked
// up: it is stored with the pick, and an apply goes by the stored value.
struct PainterParams {
  std::optional<std::string> apply;
  bool sticky = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PainterParams;
    static const jsonbook::RecordTable table("PainterParams",
                                             {param<&P::apply>("apply"), param<&P::sticky>("sticky")});
    return table.spec();
  }
};

// The style in effect at a position of the picked sheet: the cell's, else the row's, else
// the column's.
std::uint32_t picked_style(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return sheet.style_index_at(row, col);
}

// The first half stores a pick in the engine and returns; the second half needs that pick and
// commits one edit. The target is checked before the pick, so a bad range is reported even when
// nothing was picked up.
EngineResult<JsonValue> run_format_painter(Engine& engine, const JsonValue& params) {
  TB_TRY(const PainterParams p, read_params<PainterParams>(params));
  std::optional<core::RangeRef> target;
  if (p.apply) {
    // An apply names a range of the active sheet; a prefix may name that sheet only.
    TB_TRY(const std::size_t named, resolve_sheet(engine, std::nullopt, p.apply));
    TB_TRY(const Document* doc, engine.active_document());
    // Painting writes to the active sheet, so a prefix naming another sheet is refused rather than
    // ignored.
    if (named != doc->workbook->active_sheet) {
      return std::unexpected(EngineError::invalid_params_here("`apply` must name a range of the active sheet"));
    }
    TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.apply));
    if (ranges.size() != 1) {
      return std::unexpected(EngineError::invalid_params_here("`apply` must name one range"));
    }
    target = ranges.front();
  }
  if (!target) {
    TB_TRY(const Document* doc, engine.active_document());
    // With several ranges selected the last one is the pattern; with none it is the active cell.
    const core::RangeRef range = doc->selection.ranges.empty() ? core::RangeRef::single(doc->selection.active)
                                                               : doc->selection.ranges.back().normalized();
    // The pick keeps the workbook pointer beside the range, so styles are later read from the
    // workbook as picked, whichever document is active by then.
    engine.format_pick = FormatPick{doc->workbook, doc->workbook->active_sheet, range, p.sticky};
    return JsonValue();
  }
  if (!engine.format_pick) return std::unexpected(failed_error_from_str("Pick up a format first."));
  TB_TRY(const Document* doc, engine.active_document());
  // A copy is taken because the engine's pick may be reset below, and because it holds on to the
  // source workbook while the edit runs.
  const FormatPick pick = *engine.format_pick;
  // Style numbers are positions in one workbook's style table. They can be used unchanged when
  // both sides are the same snapshot or have equal tables; otherwise each style must be entered in
  // the target's table. The cheaper snapshot test comes first.
  const bool translate =
      !same_snapshot(pick.source, doc->workbook) && !(pick.source->styles == doc->workbook->styles);
  const std::size_t sheet_index = doc->workbook->active_sheet;
  if (pick.sheet >= pick.source->sheets.size()) {
    return std::unexpected(failed_error_from_str("The copied sheet no longer exists."));
  }
  const model::Sheet& picked = *pick.source->sheets[pick.sheet];
  const core::RangeRef p_range = pick.range.normalized();
  const std::uint64_t h = p_range.row_count();
  const std::uint64_t w = p_range.col_count();
  core::RangeRef t = target->normalized();
  // A single target cell stands for the whole pattern. A pick of B2:C4, three rows by two columns,
  // applied to E5 paints E5:F7; at the sheet's edge the end is clamped.
  if (t.start == t.end) t.end = t.start.offset_clamped(static_cast<std::int64_t>(h) - 1, static_cast<std::int64_t>(w) - 1);
  const std::uint64_t total = t.cell_count();
  // A target of 3,000,000 cells is painted up to 2,000,000, row by row from the top, and both
  // numbers are reported at the end.
  const std::uint64_t painted = std::min(total, kMaxPaintedCells);

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    // Remembers the new number for each picked style, so a repeated pattern interns each style
    // once and not once per cell.
    std::unordered_map<std::uint32_t, std::uint32_t> mapped;
    std::uint64_t count = 0;
    for (std::uint32_t row = t.start.row; row <= t.end.row && count < painted; ++row) {
      // The pattern repeats from the target's first row. With three picked rows, the fifth target
      // row has offset 4, and 4 % 3 = 1 gives the second picked row. Columns work alike.
      const auto src_row = static_cast<std::uint32_t>(p_range.start.row + (row - t.start.row) % h);
      for (std::uint32_t col = t.start.col; col <= t.end.col && count < painted; ++col) {
        ++count;
        const auto src_col = static_cast<std::uint32_t>(p_range.start.col + (col - t.start.col) % w);
        std::uint32_t style = picked_style(picked, src_row, src_col);
        if (translate) {
          auto it = mapped.find(style);
          if (it == mapped.end()) it = mapped.emplace(style, txn.workbook.styles.intern(pick.source->styles.get(style))).first;
          style = it->second;
        }
        sheet.set_style_at(row, col, style);
        txn.changed.push_back({sheet_index, row, col});
        if (col == core::kLastCol) break;
      }
      if (row == core::kLastRow) break;
    }
    // The selection covers the whole target, including cells beyond the painting limit.
    txn.selection = Selection{{t}, t.start, t.start};
    return JsonValue();
  }));
  // Reached only after the commit succeeded, so a failed apply keeps the pick for another try. A
  // sticky pick stays for further applies.
  if (!pick.sticky) engine.format_pick.reset();
  if (painted < total) {
    JsonValue result = JsonValue::object();
    result["painted"] = painted;
    result["cells"] = total;
    return result;
  }
  return JsonValue();
}

}  // namespace

namespace edit {

// One row serves both halves of the command. Picking up returns without opening a transaction;
// only painting commits an edit.
std::vector<CommandSpec> format_painter_rows() {
  return {
      {.id = "edit.formatPainter", .label = "Format Painter", .menu = {"Home", "Clipboard"},
       .params = R"({sticky?: bool} — first call picks up the selection's formats; with {apply: "C3:D4"} pastes them)",
       .enabled = enabled_when_workbook_open, .run = run_format_painter,
       .params_spec = &PainterParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
