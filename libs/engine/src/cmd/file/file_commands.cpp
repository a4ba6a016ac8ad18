// The file module's command table: each handler file's rows, in listing order.
#include "cmd/file/file_commands.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> file_command_table() {
  using namespace file;
  return gather_rows({open_rows, save_rows, document_rows, get_data_rows});
}

}  // namespace tabulon::engine
