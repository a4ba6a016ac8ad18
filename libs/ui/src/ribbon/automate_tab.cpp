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
    {.label = "Macros", .icon = IconKind::Console, .command = {"macros"}, .opens_dialog = true,
     .tooltip = "Macros and scripts in this workbook (Alt+F8)",
     .tooltip_chord = "macros"},
    {.label = "Command\nPalette", .icon = IconKind::Console, .command = {"commandSearch"},
     .opens_dialog = true, .tooltip = "Search and run any command"},
    {.label = "Agent\nControl", .icon = IconKind::Console, .command = {"agents"}, .opens_dialog = true,
     .tooltip = "How agents drive Merrow Tessel (MCP / control channel)"},
    {.label = "Action\nJournal", .icon = IconKind::Console, .command = {"journal"}, .opens_dialog = true,
     .tooltip = "Every command run in this session (replayable)"},
    {.label = "About\nMerrow Tessel", .icon = IconKind::Console, .command = {"about"},
     .opens_dialog = true, .tooltip = "Version, contributors and the AI models that helped"},
};
// clang-format on

}  // namespace

std::span<const RibbonControl> automate_controls() noexcept { return kAutomateControls; }

void ribbon_automate_tab(App& app) {
  for (const RibbonControl& control : kAutomateControls) tab_button(app, control);
  ImGui::NewLine();
}

}  // namespace tabulon::ui
