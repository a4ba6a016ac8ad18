// The command-line tool: the shared argument parser and the dispatch to subcommands.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon::cli {

struct ParsedArgs {
  std::vector<std::string> positionals;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> flags;

  /// The last value given for the option.
  [[nodiscard]] std::optional<std::string> option(std::string_view name) const;
  [[nodiscard]] bool flag(std::string_view name) const;
};

/// Splits arguments into options (with values), flags and positionals; fails on the first
/// option that is not known or lacks its value.
[[nodiscard]] std::expected<ParsedArgs, std::string> parse_cli_args(
    std::span<const std::string> args, std::span<const std::string_view> value_options,
    std::span<const std::string_view> flags);

/// Runs the subcommand named by the first argument; returns the exit status.
int cli_main(int argc, char** argv);

}  // namespace tabulon::cli
