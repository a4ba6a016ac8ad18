#include "sheet/sheet_commands.hpp"

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> sheet_command_table() {
  return {
      {std::nullopt,
       "sheet.activate",
       "Activate Sheet",
       {},
       "{sheet: index | name}",
       enabled_when_workbook_open,
       sheet::activate,
       true,
       false},
  };
}

namespace sheet {

EngineResult<JsonValue> activate(Engine& engine, const JsonValue& params) {
  TB_TRY(std::size_t index, params_sheet_index(engine, params));
  TB_TRY(Document * doc, engine.active_document());
  doc->set_active_sheet(index);
  return JsonValue{{"sheet", index}, {"name", doc->workbook->sheets[index]->name}};
}

}  // namespace sheet

}  // namespace tabulon::engine
