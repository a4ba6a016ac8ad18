// `convert`: the workbook written in the format the output's extension names.
#include "subcommand.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tabulon/engine/headless.hpp"

namespace tabulon::cli {

namespace {

Outcome cmd_convert(Args args) {
  static constexpr std::string_view kOptions[] = {"sheet", kPasswordFile};
  static constexpr std::string_view kFlags[] = {kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<in>", "<out>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 2);
  if (!parsed) return fail(parsed.error());
  const std::string& output = parsed->positionals[1];
  if (!engine::known_file_format(output)) {
    return fail(output + ": unknown output format (use .xlsx, .csv, .tsv, .json, .html or .pdf)");
  }
  const std::string& input = parsed->positionals[0];
  // Writing over the input would lose it if the writing failed half-way or the format holds
  // less; the same file under another spelling or through a link is found by its identity.
  std::error_code ignored;
  if (input == output || std::filesystem::equivalent(input, output, ignored)) {
    return fail(output + " is the input file: convert writes a new file and leaves its input as it is; give "
                         "another output path");
  }
  auto engine = open_input_workbook(input, *parsed);
  if (!engine) return fail(engine.error());
  if (auto done = activate_sheet_option(*engine, parsed->option("sheet")); !done) return done;
  Outcome saved = save_output(*engine, output, "; --sheet NAME picks another");
  if (!saved) return saved;
  // The output is written, synced and closed, and the program has nothing left to do but free
  // the workbook, which for a large one takes longer than the system's reclaiming it at exit.
  const int status = exit_status(saved);  // flushes standard output
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

const Subcommand kConvertCommand{
    "convert",
    "  tabulon-cli convert <in> <out> [--sheet NAME]         xlsx/csv/tsv/json/html/pdf by extension\n"
    "                     [--password-file FILE | --password-stdin]\n",
    "Writes the workbook in the format <out>'s extension names; <out> must not be <in>. CSV, TSV\n"
    "and HTML hold one sheet: the active one, or the one --sheet names.\n"
    "options:\n"
    "  --sheet NAME           the sheet a one-sheet format holds (a name, or a position from 1)\n"
    "  --password-file FILE   the password of an encrypted workbook: the file's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli convert book.xlsx totals.csv --sheet Totals\n",
    run_command<cmd_convert>};

}  // namespace tabulon::cli
