#include "sheet/sheet_commands.hpp"

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/command_params.hpp"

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

namespace {

struct ActivateParams {
  std::optional<SheetParam> sheet;
  std::optional<std::string> range;  ///< a sheet prefix here names the sheet
  std::optional<std::string> cell;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ActivateParams;
    static const jsonbook::RecordTable table(
        "ActivateParams", {param<&P::sheet>("sheet"), param<&P::range>("range"), param<&P::cell>("cell")});
    return table.spec();
  }
};

}  // namespace

EngineResult<JsonValue> activate(Engine& engine, const JsonValue& params) {
  TB_TRY(const ActivateParams p, read_params<ActivateParams>(params));
  TB_TRY(std::size_t index, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(Document * doc, engine.active_document());
  doc->set_active_sheet(index);
  return JsonValue{{"sheet", index}, {"name", doc->workbook->sheets[index]->name}};
}

}  // namespace sheet

}  // namespace tabulon::engine
