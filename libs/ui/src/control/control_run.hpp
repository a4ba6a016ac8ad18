// One control method run by its row, shared by the request handler and the answers given while a
// system dialog is open.
//
//   ControlOutcome outcome = run_control_method(app, platform, "ui.controls", params);
#pragma once

#include <string_view>

#include "tabulon/engine/json.hpp"
#include "tabulon/ui/control.hpp"

namespace tabulon::ui {

class App;
class Platform;

/// The method's row run with its parameters, their keys checked first; a command id runs the
/// command; any other name is an unknown method. Asks for no repaint.
[[nodiscard]] ControlOutcome run_control_method(App& app, Platform& platform, std::string_view method,
                                                const engine::JsonValue& params);

}  // namespace tabulon::ui
