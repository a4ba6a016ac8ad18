// Undo and redo: they move between the document's snapshots, without the edit transaction.
#include <algorithm>
#include <limits>

#include "core/recalc_bridge.hpp"
#include "cmd/edit/edit_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

// The hidden name holding the Watch Window list; matched exactly.
constexpr std::string_view kWatchStoreName = "_qx_watch";

struct StepsParams {
  std::uint64_t steps = 1;  ///< 0 counts as one step
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("StepsParams", {param<&StepsParams::steps>("steps")});
    return table.spec();
  }
};

std::vector<model::DefinedName> watch_store(const model::Workbook& workbook) {
  std::vector<model::DefinedName> out;
  for (const model::DefinedName& name : workbook.names) {
    if (name.name == kWatchStoreName) out.push_back(name);
  }
  return out;
}

// The watched cells are not part of any edit: the restored snapshot gets the list it had.
void keep_watch_list_across_undo(const model::Workbook& before, WorkbookPtr& restored) {
  std::vector<model::DefinedName> kept = watch_store(before);
  if (kept == watch_store(*restored)) return;
  model::Workbook& out = workbook_make_mut(restored);
  std::erase_if(out.names, [](const model::DefinedName& name) { return name.name == kWatchStoreName; });
  for (model::DefinedName& name : kept) out.names.push_back(std::move(name));
}

// Moves up to `steps` entries from `from` to `to`, each time storing the document's state
// in the entry that goes the other way; returns the label of the last entry moved.
std::string step_history(Document& doc, std::vector<UndoEntry>& from, std::vector<UndoEntry>& to,
                         std::uint64_t steps) {
  const WorkbookPtr before = doc.workbook;
  std::string label;
  for (std::uint64_t done = 0; done < steps && !from.empty(); ++done) {
    UndoEntry entry = std::move(from.back());
    from.pop_back();
    if (to.size() >= kMaxUndoEntries) to.erase(to.begin());
    to.push_back(UndoEntry{entry.label, std::move(doc.selection), std::move(doc.workbook)});
    doc.workbook = std::move(entry.workbook);
    doc.selection = std::move(entry.selection);
    label = std::move(entry.label);
  }
  keep_watch_list_across_undo(*before, doc.workbook);
  patch_graph(*doc.calc, *before, *doc.workbook);
  ++doc.version;
  return label;
}

// Undo and redo are one walk in opposite directions: `from` gives, `to` receives.
EngineResult<JsonValue> step(Engine& engine, const JsonValue& params, bool undo) {
  TB_TRY(const StepsParams p, read_params<StepsParams>(params));
  const std::uint64_t steps = std::clamp<std::uint64_t>(p.steps, 1, std::numeric_limits<std::uint32_t>::max());
  TB_TRY(Document * doc, engine.active_document());
  std::vector<UndoEntry>& from = undo ? doc->undo : doc->redo;
  std::vector<UndoEntry>& to = undo ? doc->redo : doc->undo;
  std::string label = step_history(*doc, from, to, steps);
  JsonValue result = JsonValue::object();
  result[undo ? "undone" : "redone"] = std::move(label);
  return result;
}

}  // namespace

namespace edit {

std::vector<CommandSpec> history_rows() {
  return {
      {.id = "edit.undo", .label = "Undo", .menu = {"Edit"}, .params = "{steps?: 1}",
       .enabled = enabled_when_can_undo, .run = with<step, true>, .undoable = false,
       .params_spec = &StepsParams::record_spec},
      {.id = "edit.redo", .label = "Redo", .menu = {"Edit"}, .params = "{steps?: 1}",
       .enabled = enabled_when_can_redo, .run = with<step, false>, .undoable = false,
       .params_spec = &StepsParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
