// What the subcommands share: writing to the terminal, failures, opening and saving a
// workbook, and the row each subcommand adds to the tool's table.
//
//   const Subcommand kEvalCommand{"eval", "  tabulon-cli eval <formula>\n", "Computes…", run_command<cmd_eval>};
//   auto engine = open_input_workbook(path, parsed);
//   out_line(engine::cli_value_text(*result));
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::cli {

using engine::Engine;
using engine::JsonValue;
using Outcome = std::expected<void, std::string>;
using Args = std::span<const std::string>;

/// A subcommand: the usage lines it adds to the tool's usage, the help `NAME --help` prints
/// after them (what each option does and one example), and its handler. Dispatch, usage and
/// help are all read from these rows.
struct Subcommand {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;
  int (*run)(Args);  ///< the exit status
};

extern const Subcommand kInfoCommand;
extern const Subcommand kConvertCommand;
extern const Subcommand kEvalCommand;
extern const Subcommand kCatCommand;
extern const Subcommand kCheckCommand;
extern const Subcommand kRunCommand;
extern const Subcommand kCommandsCommand;
extern const Subcommand kFunctionsCommand;
extern const Subcommand kMcpCommand;
extern const Subcommand kSendCommand;
extern const Subcommand kVersionCommand;

/// The tool's usage: every subcommand's synopsis.
std::string usage_text();

/// Ends the program on a failed write to standard output (quietly for a closed pipe).
[[noreturn]] void exit_on_stdout_error(int error);
void out(std::string_view text);
void out_line(std::string_view text);
void err_line(std::string_view text);

std::unexpected<std::string> fail(std::string text);
/// The failure followed by the usage of the subcommand running (the tool's whole usage when
/// none is), so a missing argument shows the line it belongs to.
std::unexpected<std::string> fail_with_usage(std::string text);
/// The subcommand being run, set by the dispatch; none before it.
extern const Subcommand* g_running;
/// The running subcommand's usage lines, or the tool's whole usage.
std::string running_usage_text();

/// The exit status of an outcome, after standard output is flushed and a failure printed.
int exit_status(const Outcome& outcome);

template <Outcome (*Run)(Args)>
int run_command(Args args) {
  return exit_status(Run(args));
}

/// Parses and checks the positionals: `required` names the ones that must be there;
/// `allowed` is how many may be given.
[[nodiscard]] std::expected<ParsedArgs, std::string> parse_checked(Args args,
                                                                   std::span<const std::string_view> options,
                                                                   std::span<const std::string_view> flags,
                                                                   std::span<const std::string_view> required,
                                                                   std::size_t allowed);

void print_warning(std::string_view warning);

// The password of an encrypted input is read from a file or standard input, never taken
// from an argument, which every process can read in the process list.
inline constexpr std::string_view kPasswordFile = "password-file";
inline constexpr std::string_view kPasswordStdin = "password-stdin";

/// The password the options give: `--password-file FILE` or `--password-stdin`, or none.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> password_option(const ParsedArgs& parsed);

/// The opening's request for a password, told as this tool takes one: by its options.
std::string with_password_options(std::string text, bool from_stdin = true);

[[nodiscard]] std::expected<JsonValue, std::string> cli_execute(Engine& engine, std::string_view id,
                                                                JsonValue params);

/// Threads that compute formulas, as `--threads N` gives them (0: one per hardware thread).
extern unsigned g_recalc_threads;

/// What a subcommand does with the workbook it opens.
struct InputUse {
  bool recalculate = true;          ///< its formulas are computed
  bool password_from_stdin = true;  ///< the subcommand takes `--password-stdin`
  bool may_save = true;             ///< it may write the workbook out (else the password note is not told)
};

[[nodiscard]] std::expected<Engine, std::string> open_input_workbook(const std::string& path,
                                                                     const ParsedArgs& parsed, InputUse use = {});

/// A wrong password told as the options gave it: a password file has no Caps Lock to check.
std::string with_password_source(std::string text, const ParsedArgs& parsed);

Outcome activate_sheet_option(Engine& engine, const std::optional<std::string>& value);

/// How a file of one sheet written from a workbook of several is told.
struct OneSheetNote {
  std::string_view hint;      ///< how to pick another sheet
  bool sheet_chosen = false;  ///< `--sheet` named the sheet written: nothing to tell
};

/// Writes the active workbook to `--out` or convert's output; what the format could not
/// carry is printed as warnings before the line saying what was written.
Outcome save_output(Engine& engine, const std::string& path, OneSheetNote note = {});

Engine new_workbook_engine();

/// The active sheet's name when the workbook has several sheets; none when it has one.
[[nodiscard]] std::optional<std::string> active_sheet_of_several(Engine& engine);

/// Characters, not bytes, of UTF-8 text.
std::size_t char_count(std::string_view text);

template <class T>
std::string field_text(const JsonValue& object, const char* key, std::string_view fallback) {
  if (!object.is_object()) return std::string(fallback);
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->template get<std::string>()
                                               : std::string(fallback);
}

/// What `commands` and `functions` search for: `--search`, else the first positional.
std::optional<std::string> search_text(const ParsedArgs& parsed);

/// Why the desktop program could not be reached, naming the address once.
std::string connect_failure(const std::string& address, const std::string& error, std::string_view port);

/// Prints cells as `cat` does: the range, or the sheet's used range in blocks of rows.
Outcome cmd_cat(Engine& engine, const std::optional<std::string>& range,
                const std::optional<std::string>& sheet, bool formulas, bool csv);

}  // namespace tabulon::cli
