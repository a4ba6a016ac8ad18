// The review module's command table: each handler file's rows, in the order the Review tab
// lists them.
#include "cmd/review/review_commands.hpp"

namespace tabulon::engine::review {

std::vector<CommandSpec> review_command_table() {
  return gather_rows(
      {protection_rows, statistics_rows, edit_range_rows, accessibility_rows, comment_rows, note_rows, spelling_rows});
}

}  // namespace tabulon::engine::review
