/*
 * Gives the subcommands their common ground: output, errors, argument checks, passwords, and
 * opening and saving workbooks. Results go to standard output, while warnings and notes go to
 * standard error, so a pipe receives results alone. Failures travel up as text in a
 * `std::expected`, and `exit_status` turns the last one into a message and an exit code. The
 * opening, making and saving helpers wrap engine calls, adding the thread setting, the warning
 * printer or wording that names this tool's options. `g_running` and `g_recalc_threads` are shared
 * state that these helpers read when they run.
 */
#include "subcommand.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tabulon/engine/headless.hpp"

namespace tabulon::cli {

// EPIPE means the reader closed the pipe early, as `head` does, and counts as success; another
// error is reported with status 1. `_Exit` runs no destructors or exit handlers.
[[noreturn]] void exit_on_stdout_error(int error) {
  if (error == EPIPE) std::_Exit(0);
  std::fprintf(stderr, "tabulon-cli: can't write to stdout: %s\n", std::strerror(error));
  std::_Exit(1);
}

// The stream is buffered, so a full disk may show itself only in a later call or in the flush of
// `exit_status`.
void out(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout)) {
    exit_on_stdout_error(errno);
  }
}
void out_line(std::string_view text) {
  out(text);
  out("\n");
}
void err_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

// The bare `unexpected` converts to an `expected` of whatever value type, so functions with
// different results can all return it.
std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }
// Null while no subcommand is chosen; usage errors then show the general usage text.
const Subcommand* g_running = nullptr;

// A synopsis must end with a line break, or the closing hint would run on from its last line.
std::string running_usage_text() {
  if (g_running == nullptr) return usage_text();
  return "usage:\n" + std::string(g_running->synopsis) + "(`tabulon-cli " + std::string(g_running->name) +
         " --help` says more)";
}

std::unexpected<std::string> fail_with_usage(std::string text) {
  return std::unexpected(std::move(text) + "\n" + running_usage_text());
}

// Errors come in a fixed order: the parser's own, then a missing positional, then one too many.
std::expected<ParsedArgs, std::string> parse_checked(Args args,
                                                     std::span<const std::string_view> options,
                                                     std::span<const std::string_view> flags,
                                                     std::span<const std::string_view> required,
                                                     std::size_t allowed) {
  auto parsed = parse_cli_args(args, options, flags);
  if (!parsed) return parsed;
  if (parsed->positionals.size() < required.size()) {
    // The number of positionals given is also the index of the first one missing: with none given,
    // `required[0]` is named.
    return fail_with_usage("missing " + std::string(required[parsed->positionals.size()]));
  }
  if (parsed->positionals.size() > allowed)
    return fail("unexpected argument `" + parsed->positionals[allowed] + "`");
  return parsed;
}

void print_warning(std::string_view warning) { err_line("Warning: " + std::string(warning)); }

namespace {

// Bounds the memory taken by input without a line break. The error text below spells the number
// out, so the two must change together.
constexpr std::size_t kMaxPasswordLine = 65'536;

// The first line of the stream, without its line end ("\n" or "\r\n") and without the
// byte-order mark an editor may have saved before it, which is no part of a password.
std::expected<std::string, std::string> read_first_line(std::FILE* file, const std::string& source) {
  std::string line;
  // `fgetc` gives an int, which keeps EOF apart from the byte 0xFF. Empty input yields an empty
  // line, not an error.
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (line.size() == kMaxPasswordLine)
      return fail("the first line of " + source + " is longer than 65,536 bytes");
    line.push_back(static_cast<char>(c));
  }
  // EOF ends the loop on a read error too, so a partial line must not pass for the password.
  if (std::ferror(file)) return fail("can't read the password from " + source + ": " + std::strerror(errno));
  if (line.ends_with('\r')) line.pop_back();
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  return line;
}

}  // namespace

// `nullopt` means no password option was given; an empty string means one was given and its first
// line is empty.
std::expected<std::optional<std::string>, std::string> password_option(const ParsedArgs& parsed) {
  const auto path = parsed.option(kPasswordFile);
  const bool from_stdin = parsed.flag(kPasswordStdin);
  if (path && from_stdin) return fail("give --password-file or --password-stdin, not both");
  if (from_stdin) return read_first_line(stdin, "standard input");
  if (!path) return std::nullopt;
  std::FILE* file = std::fopen(path->c_str(), "rb");
  if (file == nullptr) return fail("can't read the password file " + *path + ": " + std::strerror(errno));
  auto line = read_first_line(file, *path);
  // Closed after the read has built its error text, so `fclose` cannot disturb the `errno` used
  // there.
  std::fclose(file);
  return line;
}

// Swaps the closing advice for this tool's options. It matches the sentence exactly; a text with
// another ending comes back unchanged. `mcp` passes false, since its standard input carries the
// protocol.
std::string with_password_options(std::string text, bool from_stdin) {
  constexpr std::string_view kEnter = "Enter its password to open it.";
  if (!text.ends_with(kEnter)) return text;
  text.resize(text.size() - kEnter.size());
  return text + (from_stdin ? "Give its password with --password-file FILE or --password-stdin."
                            : "Give its password with --password-file FILE.");
}

std::expected<JsonValue, std::string> cli_execute(Engine& engine, std::string_view id,
                                                  JsonValue params) {
  return engine::cli_execute(engine, id, std::move(params), print_warning);
}

// Read by `open_input_workbook` and `new_workbook_engine` as they run, so it must be set before
// either is called.
unsigned g_recalc_threads = 0;

// Replaces a wrong-password error with one naming where the password came from; other errors pass
// through as they are.
std::string with_password_source(std::string text, const ParsedArgs& parsed) {
  if (!engine::is_wrong_password(text)) return text;
  if (const auto path = parsed.option(kPasswordFile))
    return "The password in " + *path + " is incorrect (its first line is the password).";
  if (parsed.flag(kPasswordStdin)) return "The password given on standard input is incorrect.";
  return text;
}

std::expected<Engine, std::string> open_input_workbook(const std::string& path, const ParsedArgs& parsed,
                                                       InputUse use) {
  auto password = password_option(parsed);
  if (!password) return fail(password.error());
  // "Saves it without the password" would say what does not happen where nothing is saved.
  const engine::WarningSink warn = [&use](std::string_view warning) {
    // `info` sets `may_save` to false, which drops the password note but lets other warnings
    // through.
    if (use.may_save || !engine::is_password_note(warning)) print_warning(warning);
  };
  auto opened = engine::open_input_workbook(path, warn, use.recalculate, *password, g_recalc_threads);
  if (!opened) {
    return fail(with_password_source(with_password_options(std::move(opened).error(), use.password_from_stdin),
                                     parsed));
  }
  return opened;
}

Outcome activate_sheet_option(Engine& engine, const std::optional<std::string>& value) {
  return engine::activate_sheet_option(engine, value, print_warning);
}

namespace {

// The writer's note on a kept thumbnail: it cannot know whether the workbook changed since
// it was read.
constexpr std::string_view kKeptThumbnailNote = "the kept thumbnail may not show the workbook as it is now";

// A file of one sheet from a workbook of several says which sheet it holds, so no sheet is
// left out unseen; `hint` says how to pick another.
void warn_of_one_sheet(Engine& engine, const std::string& path, std::string_view hint) {
  const auto format = engine::one_sheet_format(path);
  if (!format) return;
  const auto name = active_sheet_of_several(engine);
  if (!name) return;
  print_warning("only the sheet `" + *name + "` was written (" + std::string(*format) + " holds one sheet)" +
                std::string(hint));
}

}  // namespace

Outcome save_output(Engine& engine, const std::string& path, OneSheetNote note) {
  // A workbook unchanged since it was opened still looks as its kept thumbnail shows it.
  const auto document = engine.active_document();
  // Taken before the save, so it tells of the workbook as it came in. Without an active document
  // it is false, and the thumbnail note is printed.
  const bool unchanged = document && !(*document)->is_dirty();
  auto bytes = engine::save_output_file(engine, path, [unchanged](std::string_view warning) {
    if (!(unchanged && warning == kKeptThumbnailNote)) print_warning(warning);
  });
  if (!bytes) return fail(bytes.error());
  // Said only once the file is there: a write that failed wrote no sheet.
  if (!note.sheet_chosen) warn_of_one_sheet(engine, path, note.hint);
  err_line("wrote " + path + " (" + std::to_string(*bytes) + " bytes)");
  return {};
}

std::optional<std::string> active_sheet_of_several(Engine& engine) {
  auto inspected = cli_execute(engine, "document.inspect", JsonValue::object());
  if (!inspected) return std::nullopt;
  const JsonValue sheets = inspected->value("sheets", JsonValue::array());
  const JsonValue active = inspected->value("activeSheet", JsonValue());
  // Of three sheets, an `activeSheet` of 2 names the last; 3, a negative number or a missing field
  // gives `nullopt`, as does a workbook with a single sheet.
  if (!sheets.is_array() || sheets.size() < 2 || !active.is_number_unsigned() ||
      active.get<std::size_t>() >= sheets.size()) {
    return std::nullopt;
  }
  return sheets[active.get<std::size_t>()].value("name", std::string());
}

Engine new_workbook_engine() {
  Engine engine;
  // Set before the workbook is made, so the setting is already in place for it.
  engine.recalc_budget.threads = g_recalc_threads;
  engine.new_workbook();
  return engine;
}

// Counts UTF-8 code points by skipping continuation bytes, whose top bits are 10: "é" is C3 A9,
// where only C3 counts, giving 1. A combining mark counts on its own.
std::size_t char_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

// `--search` wins over a bare word, so `functions lookup` and `functions --search lookup` ask the
// same.
std::optional<std::string> search_text(const ParsedArgs& parsed) {
  if (auto search = parsed.option("search")) return search;
  if (!parsed.positionals.empty()) return parsed.positionals[0];
  return std::nullopt;
}

std::string connect_failure(const std::string& address, const std::string& error, std::string_view port) {
  // The address is added only when the error does not hold it already, so it is not said twice.
  const std::string at = error.find(address) == std::string::npos ? " at " + address : "";
  return "cannot connect to the Merrow Tessel app" + at + ": " + error + " (start it with `tabulon --control " +
         std::string(port) + "`)";
}

int exit_status(const Outcome& outcome) {
  // Flushed before success is decided, because buffered output can still fail here. It also puts
  // the results ahead of the error message.
  if (std::fflush(stdout) != 0) exit_on_stdout_error(errno);
  if (outcome) return 0;
  std::fprintf(stderr, "tabulon-cli: %s\n", outcome.error().c_str());
  return 1;
}

}  // namespace tabulon::cli
