// The one way the builders of this folder make a `SentCommand`; no sender includes it.
#pragma once

#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui {

[[nodiscard]] SentCommand built(std::string_view id, engine::JsonValue params);

}  // namespace tabulon::ui
