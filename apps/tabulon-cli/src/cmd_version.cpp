// `version`: the tool's name and version.
#include "subcommand.hpp"

namespace tabulon::cli {

namespace {

constexpr std::string_view kVersion = "Merrow Tessel CLI 0.8.0";

int run_version(Args) {
  out_line(kVersion);
  return exit_status({});
}

}  // namespace

const Subcommand kVersionCommand{
    "version",
    "  tabulon-cli version\n",
    "Prints the tool's name and version.\n"
    "options: none\n"
    "example:\n"
    "  tabulon-cli version\n",
    run_version};

}  // namespace tabulon::cli
