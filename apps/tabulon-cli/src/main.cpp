#include "cli.hpp"
#include "tabulon/core/heap_arenas.hpp"

int main(int argc, char** argv) {
  tabulon::core::bound_heap_arenas();  // before the first thread
  return tabulon::cli::cli_main(argc, argv);
}
