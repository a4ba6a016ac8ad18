// Sheet view settings live in the sheet record, so they are saved, undone and shared by every
// window; the formula-bar switch is a preference and never touches the workbook.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/txn.hpp"
#include "cmd/view/view_commands.hpp"

namespace tabulon::engine {
namespace view {
namespace {

using Freeze = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// The cell stays raw JSON so that freeze_panes can tell "none given", by absence or null, from a
// cell to resolve.
struct CellParams {
  AnyParam cell;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("FreezeParams", {param<&CellParams::cell>("cell")});
    return table.spec();
  }
};

// `on` sets the flag; left out, the command toggles it.
struct ToggleParams {
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ToggleParams", {param<&ToggleParams::on>("on")});
    return table.spec();
  }
};

struct ZoomParams {
  // Optional so that zoom() can refuse a missing value with its own message instead of taking some
  // default.
  std::optional<double> percent;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ZoomParams", {param<&ZoomParams::percent>("percent")});
    return table.spec();
  }
};

struct ZoomToSelectionParams {
  // The size of the visible area, in the same unit as the sheet's row and column offsets.
  // zoom_to_selection supplies 1200 by 700 when they are left out.
  std::optional<double> view_width;
  std::optional<double> view_height;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ZoomToSelectionParams;
    static const jsonbook::RecordTable table(
        "ZoomToSelectionParams", {param<&P::view_width>("viewWidth"), param<&P::view_height>("viewHeight")});
    return table.spec();
  }
};

// The shape returned by each freeze command: {"freeze": [1, 0]} for one frozen row and no column,
// {"freeze": null} when nothing is frozen.
JsonValue freeze_json(const Freeze& freeze) {
  if (!freeze) return JsonValue{{"freeze", nullptr}};
  return JsonValue{{"freeze", JsonValue::array({freeze->first, freeze->second})}};
}

// Sets the active sheet's freeze inside the edit transaction; (0, 0) is stored as none.
EngineResult<JsonValue> set_freeze(Engine& engine, Freeze freeze) {
  // Freezing at A1 would freeze no row and no column. Storing that as none keeps one form for "not
  // frozen", which freeze_panes relies on when it tests whether panes are frozen.
  if (freeze && freeze->first == 0 && freeze->second == 0) freeze.reset();
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    const std::size_t index = txn.workbook.active_sheet;
    // Tested before indexing, because the active sheet number may lie past the end, as in a
    // workbook without sheets.
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[index]).freeze = freeze;
    return freeze_json(freeze);
  });
}

// Sets or flips one display flag of the active sheet.
EngineResult<JsonValue> toggle(Engine& engine, const JsonValue& params, bool model::Sheet::*flag) {
  TB_TRY(const ToggleParams p, read_params<ToggleParams>(params));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    const std::size_t index = txn.workbook.active_sheet;
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    bool& field = sheet.*flag;
    // `field` refers to the stored flag, and its old value is read before the new one is written.
    // Without `on`, two calls in a row restore the start; with `on` given, repeating the call
    // changes nothing more.
    field = p.on.value_or(!field);
    return JsonValue{{"on", field}};
  });
}

// The one place a zoom is stored. A zoom is no edit: no transaction, and a clean document
// stays clean; the engine still keeps the undo step.
EngineResult<JsonValue> set_zoom(Engine& engine, double percent) {
  // `percent` must not be NaN: std::clamp would pass it on, and converting NaN to an integer is
  // undefined. Both callers that compute or receive a number deal with NaN first.
  TB_TRY(Document * doc, engine.active_document());
  if (doc->workbook->active_sheet >= doc->workbook->sheets.size()) return std::unexpected(EngineError::no_workbook());
  // Clamped before the cast, so the result fits in 16 bits. The fraction is dropped, not rounded:
  // 99.9 gives 99 and 1000 gives 400.
  const auto zoom = static_cast<std::uint16_t>(std::trunc(std::clamp(percent, 10.0, 400.0)));
  // Has to be read before the zoom is written, since afterwards the zoom itself would count as a
  // difference.
  const bool was_clean = !doc->is_dirty();
  model::Workbook& book = doc->workbook.make_mut();
  model::sheet_make_mut(book.sheets[book.active_sheet]).zoom = zoom;
  // Moves the saved state along with the zoom. A document with unsaved edits is left out, because
  // moving its saved state would make those edits look saved.
  if (was_clean) doc->saved = doc->workbook;
  return JsonValue{{"zoom", zoom}};
}

// A given cell sets the freeze there even if panes are already frozen, replacing the old position.
// With no cell, frozen panes are released, and unfrozen ones freeze at the active cell.
EngineResult<JsonValue> freeze_panes(Engine& engine, const JsonValue& params) {
  TB_TRY(const CellParams p, read_params<CellParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  if (book.active_sheet >= book.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const bool has_cell = p.cell.value && !p.cell.value->is_null();
  // Without a cell the command is a switch: it unfreezes frozen panes.
  if (book.sheets[book.active_sheet]->freeze && !has_cell) return set_freeze(engine, std::nullopt);
  TB_TRY(const core::CellRef cell, resolve_cell_or_active(engine, p.cell, book.active_sheet));
  // Rows and columns count from 0, so a cell's row number is also the number of rows above it: B2
  // is {1, 1} and freezes row 1 and column A, while C1 is {0, 2} and freezes two columns.
  return set_freeze(engine, std::pair{cell.row, cell.col});
}

EngineResult<JsonValue> freeze_top_row(Engine& engine, const JsonValue& params) {
  // The parameters are read although none are used, so that errors in them are reported here as
  // for the other commands.
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  // Replaces the whole freeze. Running this after Freeze First Column leaves the row frozen and
  // the column free.
  return set_freeze(engine, std::pair{1u, 0u});
}

EngineResult<JsonValue> freeze_first_column(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  return set_freeze(engine, std::pair{0u, 1u});
}

EngineResult<JsonValue> unfreeze_panes(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  // Also fine when nothing is frozen; it stores the same empty state again.
  return set_freeze(engine, std::nullopt);
}


EngineResult<JsonValue> zoom(Engine& engine, const JsonValue& params) {
  TB_TRY(const ZoomParams p, read_params<ZoomParams>(params));
  // NaN is treated as missing because set_zoom can't accept it. Values outside 10 to 400 are not
  // refused but clamped there.
  if (!p.percent || std::isnan(*p.percent)) {
    return std::unexpected(EngineError::invalid_params_here("missing `percent`"));
  }
  return set_zoom(engine, *p.percent);
}

EngineResult<JsonValue> zoom100(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  return set_zoom(engine, 100);
}

// Finds the largest whole percentage at which the selection fits the view in both directions. A
// selection 600 wide and 1400 high in a 1200 by 700 view gives ratios 2 and 0.5, so the zoom
// becomes 50.
EngineResult<JsonValue> zoom_to_selection(Engine& engine, const JsonValue& params) {
  TB_TRY(const ZoomToSelectionParams p, read_params<ZoomToSelectionParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  if (book.active_sheet >= book.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  // With several selected ranges the last in the list counts. With none, the active cell is
  // treated as a range of one.
  const core::RangeRef range =
      doc->selection.ranges.empty() ? core::RangeRef::single(doc->selection.active) : doc->selection.ranges.back();
  // Offsets at 100 %: the sheet's own sizes, hidden lines counting 0.
  const double width = std::max(1.0, sheet.col_offset(range.end.col + 1) - sheet.col_offset(range.start.col));
  // The end line is included, hence the offset one past it. If each line in the range is hidden
  // the difference is 0, and the minimum of 1 avoids dividing by it.
  const double height = std::max(1.0, sheet.row_offset(range.end.row + 1) - sheet.row_offset(range.start.row));
  const double view_width = p.view_width.value_or(1200.0);
  const double view_height = p.view_height.value_or(700.0);
  double ratio = view_width / width;
  const double down = view_height / height;
  // The smaller ratio wins, so neither side overflows the view. If one ratio is NaN the other is
  // used; two NaNs leave `ratio` NaN for the last line to catch.
  if (!std::isnan(down)) ratio = std::isnan(ratio) ? down : std::min(ratio, down);
  // Rounded down so that the selection still fits: a ratio of 1.379 gives 137. Clamping comes
  // first, so a tiny selection stops at 400.
  const double percent = std::floor(std::clamp(ratio * 100.0, 10.0, 400.0));
  // The last guard for set_zoom: with no usable ratio the zoom falls back to 100.
  return set_zoom(engine, std::isnan(percent) ? 100.0 : percent);
}

// Needs no active document, since the flag lives in the engine's preferences. Its row in the table
// is therefore always enabled, and is marked neither recorded nor undoable.
EngineResult<JsonValue> formula_bar(Engine& engine, const JsonValue& params) {
  TB_TRY(const ToggleParams p, read_params<ToggleParams>(params));
  engine.prefs.formula_bar = p.on.value_or(!engine.prefs.formula_bar);
  return JsonValue{{"on", engine.prefs.formula_bar}};
}

}  // namespace

// Builds the full list for this group of commands: the rows written here, then those of the other
// view tables. `with` turns toggle, which takes three arguments, into a function of the two that
// `run` accepts, with the flag fixed at compile time.
std::vector<CommandSpec> view_command_table() {
  const std::vector<std::string_view> freeze = {"View", "Window", "Freeze Panes"};
  const std::vector<std::string_view> show = {"View", "Show"};
  const std::vector<std::string_view> zoom_group = {"View", "Zoom"};
  // The fields are named initialisers and must keep the order in which CommandSpec declares them.
  // An `id` is also the text other code passes to engine.execute, as the theme commands do.
  std::vector<CommandSpec> rows = {
      {.id = "view.freezePanes", .label = "Freeze Panes", .menu = freeze,
       .params = "{cell?: \"B2\" (rows above and columns left of it freeze)}", .enabled = enabled_when_workbook_open,
       .run = freeze_panes, .params_spec = &CellParams::record_spec},
      {.id = "view.freezeTopRow", .label = "Freeze Top Row", .menu = freeze, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = freeze_top_row, .params_spec = &NoParams::record_spec},
      {.id = "view.freezeFirstColumn", .label = "Freeze First Column", .menu = freeze, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = freeze_first_column, .params_spec = &NoParams::record_spec},
      {.id = "view.unfreezePanes", .label = "Unfreeze Panes", .menu = freeze, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = unfreeze_panes, .params_spec = &NoParams::record_spec},
      {.id = "view.gridlines", .label = "Gridlines", .menu = show, .params = "{on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle, &model::Sheet::show_gridlines>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "view.headings", .label = "Headings", .menu = show, .params = "{on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle, &model::Sheet::show_headings>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "view.showZeros", .label = "Show Zeros", .params = "{on?}", .enabled = enabled_when_workbook_open,
       .run = with<toggle, &model::Sheet::show_zeros>, .params_spec = &ToggleParams::record_spec},
      {.id = "view.rightToLeft", .label = "Sheet Right-to-Left", .menu = {"Page Layout", "Sheet Options"},
       .params = "{on?}", .enabled = enabled_when_workbook_open, .run = with<toggle, &model::Sheet::right_to_left>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "view.zoom", .label = "Zoom", .menu = zoom_group, .params = "{percent: 10..400}",
       .enabled = enabled_when_workbook_open, .run = zoom, .params_spec = &ZoomParams::record_spec},
      {.id = "view.zoom100", .label = "100%", .menu = zoom_group, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = zoom100, .params_spec = &NoParams::record_spec},
      {.id = "view.formulaBar", .label = "Formula Bar", .menu = show, .params = "{on?: bool}",
       .enabled = always_enabled, .run = formula_bar, .record = false, .undoable = false,
       .params_spec = &ToggleParams::record_spec},
      {.id = "view.zoomToSelection", .label = "Zoom to Selection", .menu = zoom_group,
       .params = "{viewWidth?, viewHeight?}", .enabled = enabled_when_workbook_open, .run = zoom_to_selection,
       .params_spec = &ZoomToSelectionParams::record_spec},
  };
  // Each function returns a fresh vector, so its rows can be moved out without touching shared
  // data. A further table of view commands joins by being added to this list, and the order of the
  // list is the order of the rows.
  for (CommandTable more : {page_layout_rows, page_setup_rows, theme_rows}) std::ranges::move(more(), std::back_inserter(rows));
  return rows;
}

}  // namespace view
}  // namespace tabulon::engine
