// `mcp`: the MCP server on standard input and output.
#include "subcommand.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "tabulon/mcp/connected.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/server.hpp"

namespace tabulon::cli {

namespace {

// The folders the MCP tools may open and save in: each --root, else the folder of --in,
// else the working folder.
std::expected<std::vector<std::filesystem::path>, std::string> mcp_roots(const ParsedArgs& parsed) {
  std::vector<std::filesystem::path> roots;
  for (const auto& [name, value] : parsed.options) {
    if (name != "root") continue;
    std::error_code error;
    if (!std::filesystem::is_directory(value, error)) return std::unexpected("--root `" + value + "` is not a folder");
    roots.emplace_back(value);
  }
  if (!roots.empty()) return roots;
  if (const auto in = parsed.option("in")) {
    const std::filesystem::path folder = std::filesystem::absolute(*in).parent_path();
    roots.push_back(folder);
  } else {
    roots.push_back(std::filesystem::current_path());
  }
  return roots;
}

// `mcp [--connect PORT] [--in FILE | --sample NAME] [--root DIR]...`: the MCP server on
// standard input and output, bridged to the desktop program or on an engine of its own.
Outcome cmd_mcp(Args args) {
  // Standard input carries the protocol, so the password comes only from a file.
  static constexpr std::string_view kOptions[] = {"connect", "in", "sample", "root", kPasswordFile};
  auto parsed = parse_checked(args, kOptions, {}, {}, 0);
  if (!parsed) return fail(parsed.error());
  auto roots = mcp_roots(*parsed);
  if (!roots) return fail(roots.error());
  std::unique_ptr<mcp::Backend> backend;
  if (const auto port = parsed->option("connect")) {
    const std::string address = mcp::control_address(*port);
    if (auto local = mcp::check_loopback_address(address); !local) return fail(local.error());
    auto connected = mcp::ConnectedBackend::connect(address);
    if (!connected) return fail(connect_failure(address, connected.error(), "PORT"));
    backend = std::move(*connected);
  } else {
    std::optional<Engine> engine;
    if (const auto in = parsed->option("in")) {
      auto opened = open_input_workbook(*in, *parsed, {.password_from_stdin = false});
      if (!opened) return fail(opened.error());
      engine = std::move(*opened);
    } else if (const auto sample = parsed->option("sample")) {
      engine.emplace();
      if (auto made = cli_execute(*engine, "file.new", JsonValue{{"sample", *sample}}); !made)
        return fail(made.error());
    } else {
      engine = new_workbook_engine();
    }
    backend = std::make_unique<mcp::HeadlessBackend>(std::move(*engine));
  }
  backend->set_roots(*roots);
  err_line("tabulon-cli: MCP server on stdio (" + backend->describe() + ")");
  mcp::McpServer server{std::move(backend)};
  // Standard input and output carry only the protocol; the C++ streams read and write them
  // with buffers of their own.
  std::ios::sync_with_stdio(false);
  auto served = mcp::mcp_serve(server, std::cin, std::cout);
  if (!served) return fail(served.error());
  return {};
}

}  // namespace

const Subcommand kMcpCommand{
    "mcp",
    "  tabulon-cli mcp [--connect PORT] [--in FILE | --sample NAME] [--root DIR]...\n"
    "                     [--password-file FILE]\n",
    "Serves the Model Context Protocol on standard input and output, on a workbook\n"
    "of its own or on the desktop program's.\n"
    "options:\n"
    "  --connect PORT         works on the desktop program started with\n"
    "                         `tabulon --control PORT`\n"
    "  --in FILE              the workbook worked on (default: a new one)\n"
    "  --sample NAME          a sample workbook instead\n"
    "  --root DIR             a folder whose files the tools may open and save\n"
    "                         (repeatable; default: the folder of --in, else the\n"
    "                         working folder); a relative name in a tool call is\n"
    "                         a file in the first\n"
    "  --password-file FILE   an encrypted workbook's password: FILE's first line\n"
    "example:\n"
    "  tabulon-cli mcp --in book.xlsx\n",
    run_command<cmd_mcp>};

}  // namespace tabulon::cli
