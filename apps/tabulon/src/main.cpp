// The desktop program: a window over the workbook engine.
#include <string>
#include <vector>

#include "glfw/glfw_window.hpp"
#include "host/child_process.hpp"
#include "shell/startup.hpp"
#include "tabulon/core/heap_arenas.hpp"

int main(int argc, char** argv) {
  tabulon::core::bound_heap_arenas();  // before the first thread
  tabulon::shell::install_close_on_signals();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = tabulon::shell::program_main(args, [](const auto& options, auto& slot) {
    return tabulon::shell::run_glfw_event_loop(options, slot);
  });
  tabulon::shell::end_children_for_good();
  return status;
}
