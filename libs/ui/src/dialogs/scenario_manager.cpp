// Scenario Manager: the active sheet's scenarios as the command lists them, in the JSON viewer.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog scenario_manager(DialogOpening& o) { return with_payload(o, "Scenario Manager", "data.scenarioManager"); }

}  // namespace

extern const DialogRow kScenarioManagerDialog = {.id = "scenarioManager", .open = scenario_manager, .body = payload_body};

}  // namespace tabulon::ui
