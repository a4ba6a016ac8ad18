// The data module's command table: each handler file's rows, in listing order.
#include "cmd/data/data_commands.hpp"

namespace tabulon::engine::data {

std::vector<CommandSpec> data_command_table() {
  return gather_rows({sort_rows, filter_rows, remove_duplicates_rows, text_to_columns_rows, validation_rows, outline_rows,
                      subtotal_rows});
}

}  // namespace tabulon::engine::data
