// The Automate tab: five buttons that open the macro list, the command palette, the agent
// page, the action journal and About. None has a key tip.
#include <imgui.h>

#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

// clang-format off
constexpr RibbonControl kAutomateControls[] = {
    {.label = "Macros", .icon = IconKind::Console, .command = {"macros"},
     .tooltip = "Macros and scripts in this workbook (Alt+F8)", .opens_dialog = true},
    {.label = "Command\nPalette", .icon = IconKind::Console, .command = {"commandSearch"},
     .tooltip = "Search and run any command", .opens_dialog = true},
    {.label = "Agent\nControl", .icon = IconKind::Console, .command = {"agents"},
     .tooltip = "How agents drive Merrow Tessel (MCP / control channel)", .opens_dialog = true},
    {.label = "Action\nJournal", .icon = IconKind::Console, .command = {"journal"},
     .tooltip = "Every command run in this session (replayable)", .opens_dialog = true},
    {.label = "About\nMerrow Tessel", .icon = IconKind::Console, .command = {"about"},
     .tooltip = "Version, contributors and the AI models that helped", .opens_dialog = true},
};
// clang-format on

}  // namespace

std::span<const RibbonControl> automate_controls() noexcept { return kAutomateControls; }

void ribbon_automate_tab(App& app) {
  for (const RibbonControl& control : kAutomateControls) tab_button(app, control);
  ImGui::NewLine();
}

}  // namespace tabulon::ui
