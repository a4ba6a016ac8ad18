/*
 * Turns the argument list into answers and a LaunchOptions value by scanning it, without opening
 * files or printing anything. The port from the environment is applied first and the arguments
 * after it, left to right, so a later option replaces an earlier one while paths add up. Both port
 * sources go through parse_port and so accept the same spellings.
 */
#include "shell/launch_options.hpp"

#include <algorithm>

namespace tabulon::shell {

bool asks_for_version(std::span<const std::string> args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg == "--version" || arg == "-V"; });
}

bool asks_for_help(std::span<const std::string> args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  // One sign is dropped at most: "+8080" gives 8080, "+" leaves nothing and is refused, and "++1"
  // fails at the second sign.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after each digit, so value is at most 65535 before the next multiplication and cannot
    // overflow 32 bits, however long the text.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

LaunchOptions read_launch_options(std::span<const std::string> args, const char* env_port) {
  LaunchOptions options;
  if (env_port) options.control_port = parse_port(env_port);
  bool only_paths = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (only_paths || arg.empty() || !arg.starts_with('-')) {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      only_paths = true;  // what follows are files, even names that begin with "-"
    } else if (arg == "--sample") {
      options.sample = has_value ? args[++i] : std::string("sales");
    } else if (arg.starts_with("--sample=")) {
      options.sample = arg.substr(9);
    } else if (arg == "--control") {
      // A missing or invalid port also clears the one taken from the environment.
      options.control_port = has_value ? parse_port(args[++i]) : std::nullopt;
    } else if (arg.starts_with("--control=")) {
      options.control_port = parse_port(std::string_view(arg).substr(10));
    } else if (arg.size() >= 5 && arg.starts_with("-psn_")) {
      // A process serial number some launchers add; it names nothing to open.
    } else if (!options.unknown_option) {
      options.unknown_option = arg;
    }
  }
  return options;
}

}  // namespace tabulon::shell
