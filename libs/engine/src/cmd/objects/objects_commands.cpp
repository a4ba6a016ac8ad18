/*
 * Joins the rows of the module's seven row functions into one command table.
 */
#include "cmd/objects/objects_commands.hpp"

namespace tabulon::engine::objects {

std::vector<CommandSpec> objects_command_table() {
  return gather_rows({picture_rows, shape_rows, placement_rows, link_rows, ink_rows, arrange_rows, background_rows});
}

}  // namespace tabulon::engine::objects
