// What control clients read of the interface: the state snapshot, the open documents, the
// action log and the command catalogue.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui_internal.h>

#include "grid/grid_state.hpp"
#include "app/interface_commands.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// JSON has no way to write NaN or infinity, so a measure that isn't finite becomes null, which a
// client can tell from a real 0. A float is widened to double on the way in, so 0.1f may print
// with more digits than expected.
JsonValue number_or_null(double x) { return std::isfinite(x) ? JsonValue(x) : JsonValue(); }

// There is no default case, so a compiler that checks switches can point at an enumerator added
// later. The return after the switch catches a value outside the four and reports it as "Ready".
std::string_view mode_name(EntryMode mode) {
  switch (mode) {
    case EntryMode::Ready: return "Ready";
    case EntryMode::Enter: return "Enter";
    case EntryMode::Edit: return "Edit";
    case EntryMode::Point: return "Point";
  }
  return "Ready";
}

// The order is x, y, width, height, as in the other rectangles of the snapshot. Each number is
// tested by itself, so one that isn't finite turns into null and the other three survive.
JsonValue rect_json(float x, float y, float width, float height) {
  return JsonValue::array({number_or_null(x), number_or_null(y), number_or_null(width), number_or_null(height)});
}

// A painted colour as "RRGGBB".
std::string color_hex(ImU32 c) {
  // Six hex digits and the terminator need seven bytes. The masks below keep each channel to two
  // digits, so the text can't be cut short.
  char out[8];
  // Red sits in the lowest byte, then green, then blue, and alpha is dropped: 0xFF336699 gives 99,
  // 66, 33, so "996633".
  std::snprintf(out, sizeof out, "%02X%02X%02X", static_cast<unsigned>(c & 0xFFu), static_cast<unsigned>((c >> 8) & 0xFFu),
                static_cast<unsigned>((c >> 16) & 0xFFu));
  return out;
}

// The tabs as laid out in the last frame and the objects the grid drew, with their rectangles.
void add_sheet_chrome(const App& app, JsonValue& snapshot) {
  JsonValue tabs = JsonValue::array();
  for (const SheetTab& tab : app.grid_panel.sheet_tabs)
    tabs.push_back(JsonValue{{"index", tab.index},
                             {"name", tab.name},
                             {"active", tab.active},
                             {"rect", rect_json(tab.rect.x, tab.rect.y, tab.rect.width, tab.rect.height)}});
  snapshot["sheetTabs"] = std::move(tabs);
  const std::optional<Rect>& strip = app.grid_panel.tab_strip;
  // The key is written even when there is no strip, as null, so a client can tell "not laid out"
  // from a strip of zero size.
  snapshot["tabStrip"] = strip ? rect_json(strip->x, strip->y, strip->width, strip->height) : JsonValue();
  JsonValue objects = JsonValue::array();
  // Without a grid the list stays an empty array, not null, so a client can loop over "objects"
  // without testing it first.
  if (app.grid)
    for (const grid::ObjectFrame& object : app.grid->objects) {
      // The drawn frame is held by its edges. Width and height are worked out here so that this
      // rectangle has the same form as the tabs' own.
      JsonValue entry{{"type", std::string(object.type)},
                      {"id", object.id},
                      {"name", object.name},
                      {"kind", object.kind},
                      {"rect", rect_json(object.rect.left, object.rect.top, object.rect.width(), object.rect.height())}};
      // "texts" is present on charts only, and is an empty array for a chart that drew none. Other
      // objects don't have the key at all.
      if (object.type == "chart") {
        JsonValue texts = JsonValue::array();
        for (const grid::ObjectFrame::DrawnText& t : object.texts)
          texts.push_back(JsonValue{{"text", t.text},
                                    {"size", number_or_null(t.size)},
                                    {"color", color_hex(t.color)},
                                    {"family", t.family}});
        entry["texts"] = std::move(texts);
      }
      objects.push_back(std::move(entry));
    }
  snapshot["objects"] = std::move(objects);
}

// The selected chart's index among the active sheet's charts; null when no chart is selected.
// The pages the Page Layout view drew in the last frame, each with its paper's rectangle and
// its printed number (0 beyond the print range), the centre header box, and the left margin
// line; the band being edited. Null outside the view.
JsonValue page_layout_json(const App& app) {
  // The tests run from the outside in, each guarding the dereference in the next. The two
  // references below rely on all three having passed.
  if (!app.grid || !app.grid->last_geometry || !app.grid->last_geometry->paper) return JsonValue();
  const grid::GridGeometry& g = *app.grid->last_geometry;
  const page::PaperLayout& p = *g.paper;
  JsonValue pages = JsonValue::array();
  for (const PaperViewState::ShownPage& page : app.paper_view.shown_pages) {
    // The page's edges are already in drawn units while the margins are in paper units, so only
    // the margin is scaled: left 100, margin 50 and scale 2 put the line at 200.
    const float margin_left = page.left + static_cast<float>(p.margin_left) * g.scale;
    const float header_bottom = page.top + static_cast<float>(p.margin_top) * g.scale;
    // The width between the side margins is split into three header boxes. With a page width of
    // 800 and margins of 100, that is 600 / 3 = 200, or 300 at scale 1.5. The floor of 3 keeps a
    // box one paper unit wide, before scaling, when the margins meet or overlap.
    const float third = static_cast<float>(std::max(p.page_width - p.margin_left - p.margin_right, 3.0) / 3) * g.scale;
    // The centre box starts one third in from the left margin and runs from the top of the paper
    // down to the top margin, so its height is the scaled top margin.
    pages.push_back(JsonValue{{"row", page.page_row},
                              {"col", page.page_col},
                              {"number", page.number},
                              {"rect", rect_json(page.left, page.top, page.right - page.left, page.bottom - page.top)},
                              {"centreHeader", rect_json(margin_left + third, page.top, third, header_bottom - page.top)},
                              {"leftMarginX", margin_left}});
  }
  // `section` indexes `sections` below without a check, so an edit must hold a valid one. Only the
  // text of the section being edited is reported.
  const std::optional<HeaderFooterEdit>& edit = app.paper_view.edit;
  return JsonValue{{"pages", std::move(pages)},
                   {"zoom", g.scale},
                   {"dragging", app.paper_view.drag.has_value()},
                   {"editing", edit ? JsonValue{{"footer", edit->footer},
                                                {"section", edit->section},
                                                {"typing", edit->active},
                                                {"text", edit->sections[edit->section]}}
                                    : JsonValue()}};
}

// The panel remembers the chart by id, while clients get its position in the active sheet, which
// shifts when charts before it are added or removed.
JsonValue selected_chart_index(const App& app) {
  const std::optional<std::uint32_t>& id = app.grid_panel.selected_chart;
  auto doc = app.engine.active_document();
  if (!id || !doc) return JsonValue();
  const model::Workbook& book = *(*doc)->workbook;
  // A workbook without sheets, or an active index past the end, gives null here; the line below
  // indexes without a check.
  if (book.active_sheet >= book.sheets.size()) return JsonValue();
  const std::vector<model::Chart>& charts = book.sheets[book.active_sheet]->charts;
  // With chart ids 7, 9 and 12 and 9 selected, the answer is 1. An id that isn't on the active
  // sheet falls through to null.
  for (std::size_t i = 0; i < charts.size(); ++i)
    if (charts[i].id == *id) return JsonValue(i);
  return JsonValue();
}

// Only the value is lowered, so `search` must come in lower case already or it may miss. An empty
// `search` is found in any string. A value that isn't a string never matches, and `get_ref` is
// reached only after that test.
bool contains_lower(const JsonValue& value, std::string_view search) {
  return value.is_string() && core::ascii_lower(value.get_ref<const std::string&>()).find(search) != std::string::npos;
}

}  // namespace

JsonValue documents_json(const engine::Engine& engine) {
  JsonValue list = JsonValue::array();
  for (const engine::Document& doc : engine.documents)
    list.push_back(JsonValue{{"dirty", doc.is_dirty()}, {"title", doc.display_name()}});
  return list;
}

// The log is copied whole on every call, in the order it is kept, and is left as it was.
JsonValue journal_json(const engine::Engine& engine) {
  JsonValue list = JsonValue::array();
  for (const engine::RecordedAction& action : engine.action_log)
    list.push_back(JsonValue{{"command", action.id}, {"params", action.params}});
  return list;
}

// Engine commands come first, then the interface's own. Without a search the whole list is
// returned; with one, the order stays and only matching entries remain.
JsonValue command_catalogue(const engine::Engine& engine, const std::optional<std::string>& search) {
  JsonValue list = JsonValue::array();
  for (const engine::CommandInfo& info : engine.list_commands()) list.push_back(info.serialize());
  for (const InterfaceCommand& command : interface_commands()) {
    // An interface command with an empty label is left out of the catalogue altogether, so a
    // search for its id doesn't find it either.
    if (command.label.empty()) continue;
    // These entries are reported as enabled whatever the state of the app. The label is asked for
    // in English, not in the interface's current language, so a client's search doesn't depend on
    // that setting. "ui" marks them apart from the engine's commands.
    list.push_back(JsonValue{{"enabled", true},
                             {"id", command.id},
                             {"label", tr(Language::English, command.label)},
                             {"params", command.hint},
                             {"ui", true}});
  }
  if (!search) return list;
  // Lowered once here, because `contains_lower` lowers only the value it searches.
  const std::string needle = core::ascii_lower(*search);
  JsonValue kept = JsonValue::array();
  // The reference isn't const because matching entries are moved out; `list` must not be read
  // after this loop.
  for (JsonValue& entry : list) {
    if (!entry.is_object()) continue;
    // A missing key reads as null, which `contains_lower` turns down, so an entry without a label
    // can still match by its id.
    bool match = contains_lower(entry.value("id", JsonValue()), needle) ||
                 contains_lower(entry.value("label", JsonValue()), needle);
    // The menu is looked at only when id and label both failed. One matching item is enough: "CHA"
    // becomes "cha" and finds the second item of ["Insert", "Chart"].
    if (!match)
      if (const auto menu = entry.find("menu"); menu != entry.end() && menu->is_array())
        for (const JsonValue& item : *menu) match = match || contains_lower(item, needle);
    if (match) kept.push_back(std::move(entry));
  }
  return kept;
}

// App and platform are taken as const: taking a snapshot changes neither. `ui_inspect` relies on
// this running first when it clears the frame history afterwards.
JsonValue control_state_snapshot(const App& app, const Platform& platform) {
  const Size window = platform.inner_size();
  JsonValue snapshot = JsonValue::object();
  snapshot["ui"] = app.ui.to_json();
  snapshot["window"] = JsonValue::array({number_or_null(window.width), number_or_null(window.height)});
  snapshot["windowTitle"] = app.window.title ? JsonValue(*app.window.title) : JsonValue();
  snapshot["grid"] = app.grid_panel.cells_rect ? JsonValue::array({number_or_null(app.grid_panel.cells_rect->x), number_or_null(app.grid_panel.cells_rect->y),
                                                        number_or_null(app.grid_panel.cells_rect->width),
                                                        number_or_null(app.grid_panel.cells_rect->height)})
                                    : JsonValue();
  const ScrollOffset scroll = app.scroll_offset();
  snapshot["scroll"] = JsonValue::array({number_or_null(scroll.x), number_or_null(scroll.y)});
  if (app.editing.cell_edit) {
    const Editor& editor = *app.editing.cell_edit;
    JsonValue suggestions = JsonValue::array();
    for (const std::string& name : editor.suggestions) suggestions.push_back(name);
    // Both keep these values until a caret has been drawn: null for the position and an empty
    // array for the selection. An edit can therefore show its text while "caretX" is still null.
    JsonValue caret_x, selection = JsonValue::array();
    if (const auto& drawn = app.editing.drawn_caret) {
      caret_x = number_or_null(drawn->x);
      // The selection is a list of [left, right] pairs, as it may be drawn in more than one piece.
      for (const auto& [left, right] : drawn->selection)
        selection.push_back(JsonValue::array({number_or_null(left), number_or_null(right)}));
    }
    // "caret" is a position in the text, counted in characters as `ui_edit_text` sets it; "caretX"
    // is where it was drawn.
    snapshot["editor"] = JsonValue{{"caret", editor.caret},
                                   {"caretX", std::move(caret_x)},
                                   {"selectionDrawn", std::move(selection)},
                                   {"cell", editor.cell.to_a1()},
                                   {"completion", editor.completion ? JsonValue(*editor.completion) : JsonValue()},
                                   {"formulaBar", editor.in_formula_bar},
                                   {"point", editor.can_point()},
                                   {"suggestions", std::move(suggestions)},
                                   {"text", editor.text}};
  } else {
    snapshot["editor"] = nullptr;
  }
  // This hides the four-number `rect_json` above for the rest of the function. It takes an
  // optional rectangle and gives null for an empty one.
  const auto rect_json = [&](const std::optional<Rect>& r) {
    return r ? JsonValue::array({number_or_null(r->x), number_or_null(r->y), number_or_null(r->width), number_or_null(r->height)})
             : JsonValue();
  };
  snapshot["nameBox"] = rect_json(app.formula_bar.name_box_rect);
  snapshot["formulaBox"] = rect_json(app.formula_bar.edit_box_rect);
  if (app.dialog) {
    JsonValue buttons = JsonValue::array();
    for (const DialogButton& button : app.dialog->buttons)
      buttons.push_back(JsonValue{{"label", button.label},
                                  {"rect", JsonValue::array({number_or_null(button.x), number_or_null(button.y),
                                                             number_or_null(button.width), number_or_null(button.height)})}});
    // "values" holds the same fields that `ui_dialog_set` answers with. "tab" stands beside them
    // because that method writes it to the dialog itself, not into its fields.
    snapshot["dialog"] = JsonValue{{"buttons", std::move(buttons)},
                                   {"keyboard", app.dialog->keyboard_placed},
                                   {"name", app.dialog->name},
                                   {"tab", app.dialog->tab},
                                   {"title", app.dialog->title},
                                   {"values", app.dialog->fields}};
  } else {
    snapshot["dialog"] = nullptr;
  }
  snapshot["backstage"] = app.backstage ? JsonValue(std::string(backstage_page_name(app.backstage->page))) : JsonValue();
  snapshot["message"] =
      app.widgets.message_box ? JsonValue{{"text", app.widgets.message_box->text}, {"title", app.widgets.message_box->title}} : JsonValue();
  snapshot["selectedChart"] = selected_chart_index(app);
  snapshot["inkTool"] = app.engine.ink.tool.empty() ? JsonValue() : JsonValue(app.engine.ink.tool);
  snapshot["pageLayout"] = page_layout_json(app);
  snapshot["mode"] = std::string(mode_name(app.editing.entry_mode));
  // Whether one of the toolkit's text fields had the keyboard in the last frame: what is typed
  // now goes into it. A field clicked or focused takes the keyboard a frame later.
  const ImGuiContext* toolkit = ImGui::GetCurrentContext();
  // An active id of 0 means that no item is active. Without that test, a text state never used,
  // whose id is also 0, would count as a field with the keyboard.
  snapshot["textField"] = toolkit != nullptr && toolkit->ActiveId != 0 && toolkit->ActiveId == toolkit->InputTextState.ID;
  // Whether input sent through the channel is still queued, or the frames after it still to
  // come: a request is answered in the next frame, which may not yet have taken it all.
  snapshot["inputPending"] = !app.control.synthetic_input.empty() || app.control.synthetic_settle > 0;
  // The file a PDF export running beside the window writes, the status bar's "Exporting PDF…".
  snapshot["pdfExport"] = app.pdf_export.running() ? JsonValue(core::repair_utf8(app.pdf_export.path())) : JsonValue();
  // The letters typed in key-tip mode, "" just after entering it; null outside it.
  snapshot["keyTips"] = app.keytips.typed ? JsonValue(*app.keytips.typed) : JsonValue();
  // The trace's arrows the grid drew last, each from the cell at its start to the one at its tip.
  JsonValue arrows = JsonValue::array();
  for (const DrawnArrow& drawn : app.grid_panel.drawn_arrows)
    arrows.push_back(JsonValue{{"from", drawn.from.to_a1()}, {"to", drawn.to.to_a1()}});
  snapshot["traceArrows"] = std::move(arrows);
  snapshot["documents"] = documents_json(app.engine);
  snapshot["activeDocument"] = app.engine.active;
  add_sheet_chrome(app, snapshot);
  // What is tested is whether there is a progress, not its value: a calculation at 0 is reported
  // as 0, and null means none is reported.
  const std::optional<unsigned> calculating = app.engine.background_progress();
  snapshot["calculating"] = calculating ? JsonValue(*calculating) : JsonValue();
  // One summary is taken and used for all the figures under "frames", so the count, medians and
  // maximum describe the same set of frames.
  const FrameHistory::Summary frames = app.timing.history.summary();
  snapshot["perf"] = JsonValue{{"fps", number_or_null(app.timing.fps)},
                               {"frameMs", number_or_null(app.timing.frame_ms)},
                               {"gridMs", number_or_null(app.timing.grid_ms)},
                               {"frames", JsonValue{{"count", frames.count},
                                                    {"medianMs", number_or_null(frames.median_ms)},
                                                    {"p95Ms", number_or_null(frames.p95_ms)},
                                                    {"maxMs", number_or_null(frames.max_ms)},
                                                    {"cpuMedianMs", number_or_null(frames.cpu_median_ms)},
                                                    {"cpuP95Ms", number_or_null(frames.cpu_p95_ms)}}}};
  return snapshot;
}

}  // namespace tabulon::ui
