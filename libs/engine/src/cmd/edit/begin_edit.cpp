// edit.beginEdit (Edit Cell): asks the interface to start editing the active cell.
#include "cmd/edit/edit_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

EngineResult<JsonValue> run_begin_edit(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  engine.ui_requests.emplace_back(BeginEditRequest{});
  return JsonValue();
}

}  // namespace

namespace edit {

std::vector<CommandSpec> begin_edit_rows() {
  return {
      {.id = "edit.beginEdit", .label = "Edit Cell", .params = "{}",
       .enabled = enabled_when_workbook_open, .run = run_begin_edit, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
