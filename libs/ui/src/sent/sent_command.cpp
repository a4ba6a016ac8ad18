// The command object only the builders make, and the way a builder's object is run.
#include "sent/built.hpp"

#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

SentCommand built(std::string_view id, engine::JsonValue params) { return SentCommand(id, std::move(params)); }

void sent::send(App& app, SentCommand command) { app.dispatch(std::move(command)); }

}  // namespace tabulon::ui
