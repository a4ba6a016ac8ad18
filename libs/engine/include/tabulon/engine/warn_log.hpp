// Where the engine's warn-level records go. The engine has no logger of its own: a program
// installs one at start-up, and without one the records are dropped.
//
//   set_warn_log([](std::string_view target, std::string_view message) { log(Warn, target, message); });
//   log_warn("tabulon_engine::sample", "sample: cell.set failed: …");
#pragma once

#include <functional>
#include <string_view>

namespace tabulon::engine {

/// Receives a warn-level record: its target and its message. The receiver decides whether
/// warn-level records of that target are shown.
using WarnLog = std::function<void(std::string_view target, std::string_view message)>;

/// Installs the receiver (an empty one drops every record); returns the one it replaces.
WarnLog set_warn_log(WarnLog log);
/// Hands one record to the installed receiver, if any.
void log_warn(std::string_view target, std::string_view message);

}  // namespace tabulon::engine
