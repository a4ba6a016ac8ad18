// A window is an open document: a new window is a second document on a copy of the workbook,
// hidden windows are marks the engine keeps for the life of the program.
#include <algorithm>

#include "cmd/extra/extra_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::extra {
namespace {

// The index is read as a double so that a value such as -1 or 1.5 still parses;
// run_view_unhide_window then treats it as if none had been given.
struct UnhideParams {
  std::optional<double> index;
  static const jsonbook::RecordSpec& record_spec() {
    using P = UnhideParams;
    return describe_params<P>("UnhideParams", std::array{param<&P::index>("index")});
  }
};

// The ":2" added to the display name is what window_title looks for later, so the two must change
// together.
EngineResult<JsonValue> run_view_new_window(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* source, engine.active_document());
  // Sheets stay shared with the source and are copied when either window writes them.
  Document window(model::Workbook(*source->workbook), source->path, source->display_name() + ":2",
                  engine.recalc_budget);
  // The new window starts from the source's selection and sheet views. The answer is its index in
  // the engine's documents, the same number the other window commands use.
  window.selection = source->selection;
  window.sheet_views = source->sheet_views;
  const std::size_t index = engine.add_document(std::move(window));
  return JsonValue{{"index", index}};
}

EngineResult<JsonValue> run_view_arrange_all(Engine&, const JsonValue&) { return JsonValue(nullptr); }

// Marks the active document as hidden, then moves to the first one without a mark. With documents
// 0 to 2, 0 already hidden and 1 active, the marks become 0 and 1 and document 2 turns active.
EngineResult<JsonValue> run_view_hide_window(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  std::vector<std::size_t>& hidden = engine.windows.hidden;
  hidden.push_back(engine.active);
  // A lone document has no other to move to, so it gets its mark and stays active.
  if (engine.documents.size() >= 2) {
    std::size_t next = 0;
    while (next < engine.documents.size() && std::ranges::find(hidden, next) != hidden.end()) ++next;
    // When every document is marked the search runs off the end, and the first document becomes
    // active.
    engine.active = next < engine.documents.size() ? next : 0;
  }
  return JsonValue(nullptr);
}

// Takes the index given, else the window hidden last, else does nothing. A window that is not
// hidden may be named too, which simply makes it active.
EngineResult<JsonValue> run_view_unhide_window(Engine& engine, const JsonValue& params) {
  TB_TRY(const UnhideParams p, read_params<UnhideParams>(params));
  std::vector<std::size_t>& hidden = engine.windows.hidden;
  std::size_t target = 0;
  if (p.index && *p.index >= 0 && *p.index == static_cast<double>(static_cast<std::uint64_t>(*p.index))) {
    target = static_cast<std::size_t>(std::min(*p.index, 4294967295.0));
  } else if (!hidden.empty()) {
    target = hidden.back();
  } else {
    return JsonValue(nullptr);
  }
  // Removes every mark equal to the target, so a window marked more than once comes back in one
  // go.
  std::erase(hidden, target);
  // An index past the last document leaves the active one as it is and still answers without an
  // error.
  if (target < engine.documents.size()) engine.active = target;
  return JsonValue(nullptr);
}

// A second window keeps the name New Window gave it ("Report.xlsx:2"), which its file's name
// alone would not tell apart from the first.
std::string window_title(const Document& doc) {
  std::string shown = doc.display_name();
  return doc.name == shown + ":2" ? doc.name : shown;
}

// The row's index is the value "view.unhideWindow" accepts. Hidden windows are listed too, with
// their flag set, so that a caller can find them.
JsonValue next_window_row(const Engine& engine, std::size_t index) {
  return JsonValue{{"index", index},
                   {"title", window_title(engine.documents[index])},
                   {"active", index == engine.active},
                   {"hidden", std::ranges::find(engine.windows.hidden, index) != engine.windows.hidden.end()}};
}

EngineResult<JsonValue> run_view_switch_windows(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  JsonValue rows = JsonValue::array();
  for (std::size_t i = 0; i < engine.documents.size(); ++i) rows.push_back(next_window_row(engine, i));
  return rows;
}

}  // namespace

// Switch Windows only reads, so it alone is left out of recording and stays enabled with no
// workbook open, when it answers an empty list.
std::vector<CommandSpec> window_rows() {
  const std::vector<std::string_view> window = {"View", "Window"};
  return {
      {.id = "view.newWindow", .label = "New Window", .menu = window,
       .params = "{} opens a second window on the same workbook (a linked copy)", .enabled = enabled_when_workbook_open,
       .run = run_view_new_window, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "view.arrangeAll", .label = "Arrange All", .menu = window, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = run_view_arrange_all, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "view.hideWindow", .label = "Hide", .menu = window, .params = "{}", .enabled = enabled_when_workbook_open,
       .run = run_view_hide_window, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "view.unhideWindow", .label = "Unhide…", .menu = window, .params = "{index?}",
       .enabled = enabled_when_workbook_open, .run = run_view_unhide_window, .undoable = false,
       .params_spec = &UnhideParams::record_spec},
      {.id = "view.switchWindows", .label = "Switch Windows", .menu = window, .params = "{} → open windows",
       .enabled = always_enabled, .run = run_view_switch_windows, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::extra
