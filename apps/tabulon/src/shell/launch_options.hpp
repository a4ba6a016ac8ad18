// The desktop program's command line and environment.
//
//   if (asks_for_version(args)) { std::puts("Merrow Tessel 0.8.0"); return 0; }
//   LaunchOptions options = read_launch_options(args, std::getenv("TABULON_CONTROL_PORT"));
//   // --control +8080 book.xlsx  ->  control_port 8080, paths {"book.xlsx"}
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::shell {

inline constexpr std::string_view kProgramVersionLine = "Merrow Tessel 0.8.0";

struct LaunchOptions {
  std::optional<std::uint16_t> control_port;
  std::optional<std::string> sample;
  std::vector<std::string> paths;  ///< workbooks to open, in command-line order
  std::optional<std::string> unknown_option;  ///< the first argument like an option that is none
};

/// What "--help" prints: the command line and the environment the program reads.
inline constexpr std::string_view kProgramUsage =
    "Merrow Tessel: the spreadsheet window\n"
    "\n"
    "usage:\n"
    "  tabulon [FILE]... [--sample [NAME]] [--control PORT] [-- FILE...]\n"
    "\n"
    "options:\n"
    "  FILE              a workbook to open (.xlsx, .xlsm, .xltx, .xls, .xlsb, .ods,\n"
    "                    .csv, .tsv, .txt, .json); several open in turn; after \"--\",\n"
    "                    names beginning with \"-\" too\n"
    "  --sample [NAME]   opens a sample workbook instead of a blank one: budget,\n"
    "                    sales (the default) or grades\n"
    "  --control PORT    lets `tabulon-cli send` and `tabulon-cli mcp --connect`\n"
    "                    work on the window; with 0 the system picks the port,\n"
    "                    and the line \"control channel listening on 127.0.0.1:N\"\n"
    "                    names it on standard error and in the log\n"
    "  --version, -V     prints the version and opens nothing\n"
    "  --help, -h        prints this and opens nothing\n"
    "\n"
    "environment:\n"
    "  TABULON_CONTROL_PORT   the port when --control is not given\n"
    "  TABULON_LOG            what is logged, as in \"warn,tabulon*=info\"\n"
    "  TABULON_GRAPHICS       the renderer to use first\n"
    "  TABULON_NO_PREFS       when set, no preferences or log file is read or written\n"
    "\n"
    "example:\n"
    "  tabulon book.xlsx --control 7979\n";

/// Whether any argument, in any position, is "--version" or "-V".
[[nodiscard]] bool asks_for_version(std::span<const std::string> args);
/// Whether any argument, in any position, is "--help" or "-h".
[[nodiscard]] bool asks_for_help(std::span<const std::string> args);

/// Decimal digits with an optional leading "+", 0 to 65535; nothing else.
[[nodiscard]] std::optional<std::uint16_t> parse_port(std::string_view text);

/// Reads the arguments (without the program's path) left to right. `env_port` is the value
/// of TABULON_CONTROL_PORT, used when valid and not overridden by "--control". An argument
/// beginning with "-" that is no option is kept in `unknown_option`, never opened as a file.
[[nodiscard]] LaunchOptions read_launch_options(std::span<const std::string> args, const char* env_port);

}  // namespace tabulon::shell
