// How a sheet is shown (its view mode, saved with it), named custom views kept in the
// workbook, the split (shown as frozen panes) and the rulers, an option of the running program.
#include "cmd/extra/extra_commands.hpp"
#include "helpers/hidden_store.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine::extra {
namespace {

// The loads and saves of views below all go by this one name, so a view saved by one command is
// found by the next.
constexpr std::string_view kViewStore = jsonbook::kCustomViewStoreName;

// It adds no field to the shared cell target. A type of its own gives the three view mode commands
// one record, registered under this name, with the usual ways to name a sheet.
struct SheetViewParams : CellTarget {
  static const jsonbook::RecordSpec& record_spec() {
    using P = SheetViewParams;
    return describe_params<P>("SheetViewParams", sheet_target_params<P>());
  }
};

// All three fields are optional and none rules out the others here: the command takes the first
// one present, in the order save, show, delete. With none it changes nothing and just answers the
// stored views.
struct CustomViewParams {
  std::optional<std::string> save;
  std::optional<std::string> show;
  std::optional<std::string> remove;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CustomViewParams;
    // The key callers send is "delete", which is a C++ keyword and so cannot be the member's name.
    return describe_params<P>("CustomViewParams", std::array{param<&P::save>("save"), param<&P::show>("show"),
                                                             param<&P::remove>("delete")});
  }
};

struct RulerParams {
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RulerParams;
    return describe_params<P>("RulerParams", std::array{param<&P::on>("on")});
  }
};

// Normal leaves the switch by break and shares the last return, so a value outside the enum also
// reads as "normal".
std::string_view mode_name(model::ViewMode mode) {
  switch (mode) {
    case model::ViewMode::PageLayout:
      return "pageLayout";
    case model::ViewMode::PageBreakPreview:
      return "pageBreakPreview";
    case model::ViewMode::Normal:
      break;
  }
  return "normal";
}

// The view mode is changed in place: no undo entry, and a clean document stays clean.
EngineResult<JsonValue> set_sheet_view_mode(Engine& engine, const JsonValue& params, model::ViewMode mode) {
  TB_TRY(const SheetViewParams p, read_params<SheetViewParams>(params));
  TB_TRY(Document * doc, engine.active_document());
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  // Asked before the write below, since afterwards the mode change itself would count as a
  // difference from the saved workbook.
  const bool clean = !doc->is_dirty();
  model::Workbook& book = workbook_make_mut(doc->workbook);
  // A sheet can be shared with another window's workbook, so it is made writable first, from the
  // workbook inwards. Writing through the shared pointer would change the other holder's view as
  // well.
  model::sheet_make_mut(book.sheets[index]).view = mode;
  // Only a clean document moves its saved state along. One with unsaved edits keeps its old saved
  // workbook, so those edits still count as unsaved.
  if (clean) doc->saved = doc->workbook;
  return JsonValue{{"view", mode_name(mode)}};
}

// Takes the picture of the active sheet that show_custom_view reads back, so the keys and value
// shapes of the two must match. An unfrozen sheet is stored as a null "freeze" rather than left
// out, because showing the view must then clear any panes frozen since.
JsonValue custom_view(const Document& doc) {
  const model::Workbook& book = *doc.workbook;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  JsonValue view = JsonValue::object();
  view["freeze"] = sheet.freeze ? JsonValue::array({sheet.freeze->first, sheet.freeze->second}) : JsonValue(nullptr);
  view["selection"] = ranges_to_a1_list(doc.selection.ranges);
  view["sheet"] = book.active_sheet;
  view["zoom"] = sheet.zoom;
  return view;
}

// Writes the whole store back in one edit. The save may hand back a message, which is kept outside
// the lambda and queued as a notice only after the commit has succeeded; a failed commit returns
// first and queues nothing.
EngineResult<JsonValue> commit_custom_views_store(Engine& engine, const HiddenStore& store) {
  std::optional<std::string> said;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    said = save_hidden_store(txn.workbook, store, kViewStore);
    return JsonValue(nullptr);
  }));
  if (said) engine.ui_requests.emplace_back(NoticeRequest{*said});
  return JsonValue(nullptr);
}

// Tells whether a stored number can be read as an unsigned integer below the limit. The range test
// comes before the cast on purpose: a negative, huge or NaN value stops there and is never
// converted. With a limit of 4294967296, 3.0 passes, while 2.5 fails because the cast gives 2.
bool whole_below(const JsonValue& value, double limit) {
  if (!value.is_number()) return false;
  const double number = value.get<double>();
  return number >= 0 && number < limit && number == static_cast<double>(static_cast<std::uint64_t>(number));
}

// Sets or, with an empty position, clears the frozen panes of the active sheet as one edit. The
// sheet is looked up inside the transaction, so it is the one that "sheet.activate" has just made
// active.
EngineResult<JsonValue> commit_custom_views_show(Engine& engine, std::optional<std::pair<std::uint32_t, std::uint32_t>> at) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (txn.workbook.active_sheet >= txn.workbook.sheets.size())
      return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[txn.workbook.active_sheet]).freeze = at;
    return JsonValue(nullptr);
  });
}

// Each part of a view is applied by its own command; a failing one ends the show and what
// was applied before it stays.
EngineResult<void> show_custom_view(Engine& engine, const JsonValue& view) {
  // This is 2 to the 32nd and the limit is exclusive, so the largest row or column let through
  // still fits a 32-bit integer.
  constexpr double kBelow32Bits = 4294967296.0;
  const auto step = [&](std::string_view id, JsonValue params) -> EngineResult<void> {
    TB_TRY_STATUS(engine.execute(id, std::move(params)));
    return {};
  };
  // The sheet comes first because the freeze step works on whichever sheet is active. A part that
  // is absent or of the wrong kind is skipped, not refused, so a partly readable view still shows
  // what it can.
  if (const auto at = view.find("sheet"); at != view.end() && whole_below(*at, 1e18)) {
    TB_TRY_STATUS(step("sheet.activate", JsonValue{{"sheet", at->get<std::uint64_t>()}}));
  }
  if (const auto at = view.find("selection"); at != view.end() && at->is_string()) {
    TB_TRY_STATUS(step("selection.set", JsonValue{{"range", *at}}));
  }
  if (const auto at = view.find("zoom"); at != view.end() && whole_below(*at, 1e18)) {
    TB_TRY_STATUS(step("view.zoom", JsonValue{{"percent", at->get<std::uint64_t>()}}));
  }
  if (const auto at = view.find("freeze"); at != view.end()) {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> position;
    // Anything but an array starting with two whole numbers leaves the position empty, which
    // unfreezes the sheet: [1, 0] freezes at that position, null clears it. Only a view with no
    // "freeze" key leaves the panes as they are.
    if (at->is_array() && at->size() >= 2 && whole_below((*at)[0], kBelow32Bits) && whole_below((*at)[1], kBelow32Bits))
      position = std::pair{(*at)[0].get<std::uint32_t>(), (*at)[1].get<std::uint32_t>()};
    TB_TRY_STATUS(commit_custom_views_show(engine, position));
  }
  return {};
}

EngineResult<JsonValue> run_view_custom_views(Engine& engine, const JsonValue& params) {
  TB_TRY(const CustomViewParams p, read_params<CustomViewParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  HiddenStore store = load_hidden_store_object(*doc->workbook, kViewStore);
  if (p.save) {
    // An existing view of the same name is replaced without asking.
    store.value[*p.save] = custom_view(*doc);
    TB_TRY_STATUS(commit_custom_views_store(engine, store));
  } else if (p.show) {
    const auto view = store.value.find(*p.show);
    if (view == store.value.end()) return std::unexpected(EngineError::invalid_params_here("no such view"));
    const JsonValue copy = *view;
    if (auto shown = show_custom_view(engine, copy); !shown) {
      // The steps before the failing one are separate commands that have already finished, so the
      // engine is told to keep them before the error goes out.
      engine.keep_finished_steps_on_failure();
      return std::unexpected(std::move(shown).error());
    }
  } else if (p.remove) {
    // The store is committed whether or not the name was in it, and an unknown name is no error
    // here, unlike for show.
    store.value.erase(*p.remove);
    TB_TRY_STATUS(commit_custom_views_store(engine, store));
  }
  // The document is fetched again and the list is read from its workbook, so the answer shows what
  // was stored and not the local copy edited above.
  TB_TRY(doc, engine.active_document());
  return load_hidden_store(*doc->workbook, kViewStore).value;
}

// Toggles by looking at the active sheet's freeze and running the matching command, so the change
// itself and its errors are those of that command.
EngineResult<JsonValue> run_view_split(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  const bool frozen = book.sheets[book.active_sheet]->freeze.has_value();
  return engine.execute(frozen ? "view.unfreezePanes" : "view.freezePanes", JsonValue::object());
}

EngineResult<JsonValue> run_view_ruler(Engine& engine, const JsonValue& params) {
  TB_TRY(const RulerParams p, read_params<RulerParams>(params));
  // With no "on" given the rulers toggle: the flag stores hidden, so its old value is exactly the
  // new "on". Hidden true gives on true, and the flag then becomes false.
  const bool on = p.on.value_or(engine.windows.ruler_hidden);
  engine.windows.ruler_hidden = !on;
  return JsonValue{{"on", on}};
}

}  // namespace

// The three mode rows run one function, with the mode fixed as a template argument, so a caller
// can pass only the sheet. A new mode needs a row here and a case in mode_name, or it would report
// itself as "normal".
std::vector<CommandSpec> view_rows() {
  const std::vector<std::string_view> views = {"View", "Workbook Views"};
  return {
      {.id = "view.normal", .label = "Normal", .menu = views, .params = "{sheet?} → {view} (per sheet, saved with the file)",
       .enabled = enabled_when_workbook_open, .run = with<set_sheet_view_mode, model::ViewMode::Normal>,
       .undoable = false, .params_spec = &SheetViewParams::record_spec},
      {.id = "view.pageLayout", .label = "Page Layout", .menu = views,
       .params = "{sheet?} → {view}: pages on paper with rulers; headers and footers are edited in place (per sheet, "
                 "saved with the file)",
       .enabled = enabled_when_workbook_open, .run = with<set_sheet_view_mode, model::ViewMode::PageLayout>,
       .undoable = false, .params_spec = &SheetViewParams::record_spec},
      {.id = "view.pageBreakPreview", .label = "Page Break Preview", .menu = views,
       .params = "{sheet?} → {view} (per sheet, saved with the file)", .enabled = enabled_when_workbook_open,
       .run = with<set_sheet_view_mode, model::ViewMode::PageBreakPreview>, .undoable = false,
       .params_spec = &SheetViewParams::record_spec},
      {.id = "view.customViews", .label = "Custom Views…", .menu = views,
       .params = "{save?: name, show?: name, delete?: name} → list", .enabled = enabled_when_workbook_open,
       .run = run_view_custom_views, .undoable = false, .params_spec = &CustomViewParams::record_spec},
      {.id = "view.split", .label = "Split", .menu = {"View", "Window"},
       .params = "{} (toggles a split at the active cell; shown as frozen panes in this version)",
       .enabled = enabled_when_workbook_open, .run = run_view_split, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

std::vector<CommandSpec> ruler_rows() {
  return {
      {.id = "view.ruler", .label = "Ruler", .menu = {"View", "Show"},
       .params = "{on?} → {on}: rulers in Page Layout view (an application option)",
       .enabled = enabled_when_workbook_open, .run = run_view_ruler, .undoable = false,
       .params_spec = &RulerParams::record_spec},
  };
}

}  // namespace tabulon::engine::extra
