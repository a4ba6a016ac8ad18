// The interface-level commands: the ids the router handles itself instead of handing them to
// the engine, one row each with its handler, its parameter struct, and the label and hint the
// command catalogue lists it with.
//
//   for (const InterfaceCommand& c : interface_commands()) tr(c.label);  // "Open Dialog", …
//   app.run_command("ui.dialog", {{"name", "zoom"}});                     // runs its handler
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

class App;

/// One interface-level command. A handler gets its own id, for the errors of its parameters.
struct InterfaceCommand {
  std::string_view id;
  std::expected<engine::JsonValue, std::string> (*run)(App&, const engine::JsonValue&, std::string_view id);
  /// The keys the command takes, others refused before it runs, as the engine refuses them;
  /// none for a dialog, which takes the parameters of the dialog it opens.
  engine::ParamsDescription params_spec;
  std::string_view label = {};  ///< a `tr` key; none keeps the command out of the catalogue
  std::string_view hint = {};   ///< the catalogue's one line on its parameters and result
};

/// Every row, in the catalogue's order.
[[nodiscard]] std::span<const InterfaceCommand> interface_commands() noexcept;

}  // namespace tabulon::ui
