// `commands`: the engine's commands with their parameters.
#include "subcommand.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

// Lists the commands a fresh engine offers, without opening a workbook. The list is filtered once
// into kept, and both the JSON and the aligned text are printed from that, so the two forms agree
// on what matched. The list goes to standard output and the closing count to standard error.
Outcome cmd_commands(Args args) {
  static constexpr std::string_view kOptions[] = {"search"};
  static constexpr std::string_view kFlags[] = {"json"};
  auto parsed = parse_cli_args(args, kOptions, kFlags);
  if (!parsed) return fail(parsed.error());
  // Lowered once here and compared with lowered texts below, which makes the search ignore ASCII
  // case. Without --search the optional stays empty and every command is kept.
  const std::optional<std::string> search = search_text(*parsed).transform(
      [](const std::string& text) { return core::ascii_lower(text); });
  Engine engine;
  std::vector<engine::CommandInfo> kept;
  for (engine::CommandInfo& info : engine.list_commands()) {
    if (search) {
      bool hit = core::ascii_lower(info.id).find(*search) != std::string::npos ||
                 core::ascii_lower(info.label).find(*search) != std::string::npos;
      for (const auto& level : info.menu)
        hit = hit || core::ascii_lower(level).find(*search) != std::string::npos;
      if (!hit) continue;
    }
    // Moved only after the filter has finished reading info.
    kept.push_back(std::move(info));
  }
  if (parsed->flag("json")) {
    JsonValue list = JsonValue::array();
    for (const engine::CommandInfo& info : kept) {
      JsonValue menu = JsonValue::array();
      for (const auto& level : info.menu) menu.push_back(std::string(level));
      list.push_back(
          {{"id", std::string(info.id)},
           {"label", std::string(info.label)},
           {"menu", std::move(menu)},
           {"shortcut", info.shortcut ? JsonValue(std::string(*info.shortcut)) : JsonValue()},
           {"params", std::string(info.params)}});
    }
    out_line(jsonbook::json_text(list, 2));
  } else {
    // Measured in characters, not bytes, and over the kept commands only; being their maximum, it
    // never makes the padding width - char_count(info.id) wrap below zero.
    std::size_t width = 0;
    for (const auto& info : kept) width = std::max(width, char_count(info.id));
    for (const engine::CommandInfo& info : kept) {
      // Trailing ellipses are cut from this copy, by their byte length, for the text form; the
      // JSON keeps the label whole.
      std::string label(info.label);
      while (label.ends_with("…")) label.resize(label.size() - std::string_view("…").size());
      std::string line =
          std::string(info.id) + std::string(width - char_count(info.id), ' ') + "  " + label;
      if (!info.menu.empty()) {
        line += " (";
        // Menu levels are joined from the outside in, so levels A and B print as " (A > B)".
        for (std::size_t i = 0; i < info.menu.size(); ++i)
          line += (i > 0 ? " > " : "") + std::string(info.menu[i]);
        line += ")";
      }
      if (info.shortcut) line += " [" + *info.shortcut + "]";
      out_line(line);
      // With a width of 10 the label starts after 12 columns and the parameters, on their own
      // line, after 14.
      out_line(std::string(width + 4, ' ') + std::string(info.params));
    }
  }
  // Flushed before the count is written, so that the count follows the list when both streams go
  // to the same place.
  std::fflush(stdout);
  err_line(std::to_string(kept.size()) + (kept.size() == 1 ? " command" : " commands"));
  return {};
}

}  // namespace

const Subcommand kCommandsCommand{
    "commands",
    "  tabulon-cli commands [--json] [--search X]\n",
    "Lists the commands `run`, `send` and the desktop program take, with their\n"
    "parameters.\n"
    "options:\n"
    "  --json                 the list as JSON\n"
    "  --search X             only commands whose id, label or menu holds X\n"
    "example:\n"
    "  tabulon-cli commands --search sheet\n",
    run_command<cmd_commands>};

}  // namespace tabulon::cli
