// A command the interface runs by itself, as its senders build it. Each sender builds its
// parameter object with one builder, kept with the builders of the same room in this folder
// (`grid_sends.hpp` for the grid's; one that several rooms send is the lowest one's), so a test
// can build every object with sample values and read it through its command's parameter struct.
//
//   app.dispatch(sent::zoom(120));       // {"view.zoom", {"percent": 120}}
//   SentCommand zoom = sent::zoom(120);
//   (void)app.engine.run(zoom.id, std::move(zoom.params));
#pragma once

#include <string_view>
#include <utility>

#include "tabulon/engine/chords.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

class App;

/// A command id and the parameter object the interface runs it with. Only the builders of this
/// folder make one, and `App::dispatch` takes nothing else besides a row and a bare id: an object
/// written on the spot at a call site does not compile, so every object the window sends is
/// one the check of this file's test reads through its command's struct.
class SentCommand {
 public:
  std::string_view id;
  engine::JsonValue params;

 private:
  SentCommand(std::string_view command, engine::JsonValue object) : id(command), params(std::move(object)) {}
  friend SentCommand built(std::string_view id, engine::JsonValue params);
};

/// What a table row runs: a command (or a dialog) id and the function that builds its fixed
/// parameters, written as C++ so that a malformed object does not compile and a wrong key fails
/// the rows' walk test, never at a click.
///
///   {"home.borders", [] { return engine::JsonValue{{"preset", "outside"}}; }}
using RowCommand = engine::FixedCommand;

namespace sent {

/// Runs the command as a gesture does, through `App::dispatch`.
void send(App& app, SentCommand command);

}  // namespace sent

}  // namespace tabulon::ui
