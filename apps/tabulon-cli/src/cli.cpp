// The tool's entry: the shared argument parser and the dispatch to the subcommands, each in
// a file of its own (cmd_*.cpp) with its row.
#include "cli.hpp"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <new>
#include <vector>

#include "subcommand.hpp"
#include "tabulon/core/threads.hpp"

namespace tabulon::cli {

// Turns the program's argument list into one subcommand run and its exit status. cli_main catches
// failed allocations around run_subcommand, which first strips --threads, then matches the first
// remaining word against kSubcommands and hands the rest to that row's run function. Subcommands
// call back into parse_cli_args to split their own arguments into a ParsedArgs, whose options keep
// their order and duplicates, so option() searches from the back for the last value given. The
// thread count must be taken out first, because parse_cli_args would otherwise reject it as
// unknown.
std::optional<std::string> ParsedArgs::option(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return std::nullopt;
}

bool ParsedArgs::flag(std::string_view name) const {
  return std::ranges::find(flags, name) != flags.end();
}

std::expected<ParsedArgs, std::string> parse_cli_args(
    std::span<const std::string> args, std::span<const std::string_view> value_options,
    std::span<const std::string_view> flags) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A bare "--" and single-dash words such as "-x" count as positionals; a name needs at least
    // one character after the dashes.
    if (!arg.starts_with("--") || arg.size() <= 2) {
      parsed.positionals.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // For "--range=A1:D20" the equals sign is at index 7, so substr(2, 5) gives "range"; without
    // one the rest of the word is the name.
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (std::ranges::find(value_options, name) != value_options.end()) {
      if (equals != std::string::npos) {
        parsed.options.emplace_back(name, arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next word is taken as it stands, even if it begins with dashes: "--sheet --csv"
        // gives sheet the value "--csv". Advancing i keeps it from being parsed again.
        parsed.options.emplace_back(name, args[++i]);
      } else {
        return fail("--" + name + " needs a value");
      }
    } else if (equals == std::string::npos && std::ranges::find(flags, name) != flags.end()) {
      // Flags take no value, so "--json=1" misses this branch and is reported as unknown.
      parsed.flags.push_back(name);
    } else {
      return fail("unknown option --" + name);
    }
  }
  return parsed;
}

namespace {

// The subcommands in the order the usage lists them. Dispatch, usage and help are all read
// from their rows.
constexpr const Subcommand* kSubcommands[] = {
    &kInfoCommand,     &kConvertCommand,   &kEvalCommand, &kCatCommand,  &kCheckCommand,   &kRunCommand,
    &kCommandsCommand, &kFunctionsCommand, &kMcpCommand,  &kSendCommand, &kVersionCommand,
};

constexpr std::string_view kUsageHead = "Merrow Tessel command line\n\nusage:\n";
constexpr std::string_view kUsageFoot =
    "\n"
    "Every subcommand answers --help (or -h) with its options and an example, and\n"
    "takes --threads N (1 to 64): the threads it works on (default: one per\n"
    "processor). The password of an encrypted workbook is the first line of FILE or\n"
    "of standard input; it is never given on the command line.";

bool asks_for_help(Args args) {
  return std::ranges::any_of(args, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::string subcommand_help(const Subcommand& command) {
  return "usage:\n" + std::string(command.synopsis) + "\n" + std::string(command.help);
}

// Takes `--threads N` (or `--threads=N`) out of the arguments, wherever it stands; the last
// one given counts.
Outcome take_threads_option(std::vector<std::string>& args) {
  // i moves on only past words that are kept; after an erase the next word already stands at i. In
  // "cat --threads 4 a.xlsx" the erase at 1 leaves a.xlsx at 1.
  for (std::size_t i = 0; i < args.size();) {
    std::optional<std::string> value;
    std::size_t taken = 1;
    if (args[i] == "--threads") {
      if (i + 1 == args.size()) return fail("--threads needs a value");
      value = args[i + 1];
      taken = 2;
    } else if (args[i].starts_with("--threads=")) {
      value = args[i].substr(std::string_view("--threads=").size());
    } else {
      ++i;
      continue;
    }
    unsigned n = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, n);
    // from_chars stops at the first character it can't use, so "4x" is caught by stop != end,
    // while "-1" and values too large for unsigned come back as errors.
    if (value->empty() || error != std::errc() || stop != end || n < 1 || n > core::kMostAskedThreads) {
      return fail("--threads needs a whole number from 1 to 64, not `" + *value + "`");
    }
    g_recalc_threads = n;
    core::set_work_threads(n);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + taken));
  }
  return {};
}

int run_subcommand(std::vector<std::string> all) {
  if (all.empty()) return exit_status(std::unexpected(usage_text()));
  if (auto taken = take_threads_option(all); !taken) return exit_status(taken);
  // "--threads 4" alone passes the first check but leaves nothing here, and all[0] below needs an
  // element.
  if (all.empty()) return exit_status(std::unexpected(usage_text()));
  const std::string& word = all[0];
  // word and rest refer into all, which must stay unchanged from here until the subcommand
  // returns.
  const Args rest = Args(all).subspan(1);
  if (word == "--version" || word == "-V") return kVersionCommand.run(rest);
  if (word == "help" || word == "--help" || word == "-h") {
    out_line(usage_text());
    return exit_status({});
  }
  const auto found = std::ranges::find(kSubcommands, word, &Subcommand::name);
  if (found == std::end(kSubcommands)) return exit_status(fail_with_usage("unknown subcommand `" + word + "`"));
  const Subcommand& command = **found;
  // Set before help or the run, so that it names the current subcommand while either is at work.
  g_running = &command;
  if (asks_for_help(rest)) {
    out(subcommand_help(command));
    return exit_status({});
  }
  return command.run(rest);
}

}  // namespace

std::string usage_text() {
  std::string text(kUsageHead);
  for (const Subcommand* command : kSubcommands) text += command->synopsis;
  text += kUsageFoot;
  return text;
}

int cli_main(int argc, char** argv) {
  // A closed pipe must show up as a write error, which ends the program quietly.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    // The program's name is skipped; with argc 0, min gives 0 and the range is empty instead of
    // starting past its end.
    const std::vector<std::string> all(argv + std::min(argc, 1), argv + argc);
    return run_subcommand(all);
  } catch (const std::bad_alloc&) {
    // A fixed text written with fputs needs no string to be built when memory has just run out.
    std::fputs("tabulon-cli: there isn't enough memory to finish; no file was changed\n", stderr);
    return 1;
  }
}

}  // namespace tabulon::cli
