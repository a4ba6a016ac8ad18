// Agent Control: how to drive the program from outside, and how many engine commands there are.
#include <imgui.h>

#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/engine/command.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog agents(DialogOpening& o) {
  return DialogState::make(o.id, "Agent Control", JsonValue::object());
}

void agents_body(App&, DialogState&, DialogFrame&) {
  ImGui::PushTextWrapPos(0.0f);
  body_text("Merrow Tessel is fully drivable by agents. Every menu item, button and gesture is a command:");
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  body_text("tabulon --control 7979        # JSON-lines control channel\n"
            "tabulon-cli mcp --connect 7979   # MCP bridged to this window\n"
            "tabulon-cli mcp                   # headless MCP server",
            TextLook::Mono);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ImGui::PushTextWrapPos(0.0f);
  body_text(agent_command_count_text());
  ImGui::PopTextWrapPos();
}

}  // namespace

std::string agent_command_count_text() {
  // The engine's own commands only: the window's interface-level ids are not among them.
  return std::to_string(engine::all_commands().size()) +
         " engine commands are available. See docs/mcp.md and docs/control-protocol.md.";
}

extern const DialogRow kAgentsDialog = {.id = "agents", .open = agents, .body = agents_body, .width = 520.0f};

}  // namespace tabulon::ui
