#include "cli.hpp"

int main(int argc, char** argv) { return tabulon::cli::cli_main(argc, argv); }
