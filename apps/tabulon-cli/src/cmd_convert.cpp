// `convert`: the workbook written in the format the output's extension names.
#include "subcommand.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/discard.hpp"
#include "tabulon/engine/headless.hpp"

namespace tabulon::cli {

namespace {

bool is_pdf_path(std::string_view path) {
  const auto dot = path.rfind('.');
  return dot != std::string_view::npos && core::eq_ignore_ascii_case(path.substr(dot + 1), "pdf");
}

// A PDF holds the pages of the active sheet, or of every sheet with --all-sheets; which ones
// were written is said, as for the formats that hold one sheet.
Outcome export_pdf(Engine& engine, const std::string& output, bool all_sheets, bool sheet_chosen) {
  const auto single = all_sheets || sheet_chosen ? std::nullopt : active_sheet_of_several(engine);
  auto written = cli_execute(engine, "file.exportPdf",
                             JsonValue{{"path", output}, {"sheets", all_sheets ? "all" : "active"}});
  if (!written) return fail(written.error());
  if (single) {
    print_warning("only the sheet `" + *single +
                  "` was written; --all-sheets writes every sheet, --sheet NAME picks another");
  }
  const JsonValue bytes = written->is_object() ? written->value("bytes", JsonValue()) : JsonValue();
  const JsonValue pages = written->is_object() ? written->value("pages", JsonValue()) : JsonValue();
  const std::uint64_t page_count = pages.is_number_unsigned() ? pages.get<std::uint64_t>() : 0;
  err_line("wrote " + output + " (" + std::to_string(bytes.is_number_unsigned() ? bytes.get<std::uint64_t>() : 0) +
           " bytes, " + std::to_string(page_count) + (page_count == 1 ? " page)" : " pages)"));
  return {};
}

Outcome cmd_convert(Args args) {
  static constexpr std::string_view kOptions[] = {"sheet", kPasswordFile};
  static constexpr std::string_view kFlags[] = {kPasswordStdin, "all-sheets"};
  static constexpr std::string_view kRequired[] = {"<in>", "<out>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 2);
  if (!parsed) return fail(parsed.error());
  const std::string& output = parsed->positionals[1];
  if (!engine::known_file_format(output)) {
    return fail(output + ": unknown output format (use .xlsx, .csv, .tsv, .json, .html or .pdf)");
  }
  const bool all_sheets = parsed->flag("all-sheets");
  if (all_sheets && !is_pdf_path(output)) return fail("--all-sheets is for a .pdf output; " + output + " is not one");
  if (all_sheets && parsed->option("sheet")) return fail("give --sheet NAME or --all-sheets, not both");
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
  const bool sheet_chosen = parsed->option("sheet").has_value();
  Outcome saved = is_pdf_path(output) ? export_pdf(*engine, output, all_sheets, sheet_chosen)
                                      : save_output(*engine, output, {"; --sheet NAME picks another", sheet_chosen});
  if (!saved) return saved;
  // The output is written, synced and closed, and the program has nothing left to do but free
  // the workbook, which for a large one takes longer than the system's reclaiming it at exit;
  // the reclaiming itself is left to a helper (see exit_aside).
  core::exit_aside(exit_status(saved));  // exit_status flushes standard output
}

}  // namespace

const Subcommand kConvertCommand{
    "convert",
    "  tabulon-cli convert <in> <out> [--sheet NAME | --all-sheets]\n"
    "                     [--password-file FILE | --password-stdin]\n"
    "                     xlsx/csv/tsv/json/html/pdf by the extension of <out>\n",
    "Writes the workbook in the format <out>'s extension names (.xlsx, .xlsm, .csv,\n"
    ".tsv, .json, .html or .pdf); <out> must not be <in>. CSV, TSV and HTML hold one\n"
    "sheet: the active one, or the one --sheet names. A PDF holds the printed pages\n"
    "of that sheet, or of every sheet with --all-sheets.\n"
    "options:\n"
    "  --sheet NAME           the sheet written (a name, or a position from 0)\n"
    "  --all-sheets           a PDF of every sheet\n"
    "  --password-file FILE   an encrypted workbook's password: FILE's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli convert book.xlsx totals.csv --sheet Totals\n"
    "  tabulon-cli convert book.xlsx book.pdf --all-sheets\n",
    run_command<cmd_convert>};

}  // namespace tabulon::cli
