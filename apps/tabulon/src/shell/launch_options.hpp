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
};

/// Whether any argument, in any position, is "--version" or "-V".
[[nodiscard]] bool asks_for_version(std::span<const std::string> args);

/// Decimal digits with an optional leading "+", 0 to 65535; nothing else.
[[nodiscard]] std::optional<std::uint16_t> parse_port(std::string_view text);

/// Reads the arguments (without the program's path) left to right. `env_port` is the value
/// of TABULON_CONTROL_PORT, used when valid and not overridden by "--control".
[[nodiscard]] LaunchOptions read_launch_options(std::span<const std::string> args, const char* env_port);

}  // namespace tabulon::shell
