// `send`: one request to the desktop program.
#include "subcommand.hpp"

#include "tabulon/engine/headless.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/mcp/connected.hpp"

namespace tabulon::cli {

namespace {

// `send <port> <method> [json]`: one request to the desktop program, its result printed.
Outcome cmd_send(Args args) {
  // The arguments are taken by position without the option parser, so a word starting with `--` is
  // read as port, method or JSON like the rest.
  if (args.empty()) return fail_with_usage("missing <port>");
  if (args.size() == 1) return fail_with_usage("missing <method>");
  JsonValue params = JsonValue::object();
  if (args.size() > 2) {
    // The nesting limit keeps deeply nested input from being parsed without bound.
    auto parsed = engine::parse_json_bounded(args[2], engine::kMaxParamNesting);
    if (!parsed) return fail("bad JSON params: " + parsed.error());
    params = std::move(*parsed);
  }
  // Tested after the JSON, so a call with bad JSON and a fourth argument reports the JSON.
  if (args.size() > 3) return fail("unexpected argument `" + args[3] + "`");
  const std::string address = mcp::control_address(args[0]);
  // The first argument may hold a whole address, so it is checked to be a loopback one before a
  // connection is tried.
  if (auto local = mcp::check_loopback_address(address); !local) return fail(local.error());
  auto backend = mcp::ConnectedBackend::connect(address);
  // The port goes in as it was typed, so the hint shows the matching `tabulon --control` command.
  if (!backend) return fail(connect_failure(address, backend.error(), args[0]));
  auto result = (*backend)->call(args[1], std::move(params));
  if (!result) return fail(result.error());
  out_line(jsonbook::json_text(*result, 2));
  return {};
}

}  // namespace

// The runner gets the arguments after these names, which is why `cmd_send` finds the port at index
// 0.
const Subcommand kSendCommand{
    "send",
    "  tabulon-cli send <port> <method> [json]\n",
    "Sends one request to the desktop program started with `tabulon --control PORT`\n"
    "and prints its result.\n"
    "options:\n"
    "  <port>                 the port number (or 127.0.0.1:PORT, [::1]:PORT,\n"
    "                         localhost:PORT)\n"
    "  <method>               a command id (see `tabulon-cli commands`), or one of\n"
    "                         the window's own methods (`help` lists them)\n"
    "  [json]                 the command's parameters as a JSON object\n"
    "example:\n"
    "  tabulon-cli send 7979 document.inspect\n"
    "  tabulon-cli send 7979 help\n",
    run_command<cmd_send>};

}  // namespace tabulon::cli
