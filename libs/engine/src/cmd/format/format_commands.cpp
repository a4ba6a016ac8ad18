// The format module's command table: each handler file's rows, in listing order.
#include "cmd/format/format_commands.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> format_command_table() {
  using namespace format;
  return gather_rows({font_rows, border_rows, format_cells_rows, alignment_rows, merge_rows, number_format_rows,
                      cell_style_rows, cond_format_rows, checkbox_rows, line_rows, protection_rows});
}

}  // namespace tabulon::engine
