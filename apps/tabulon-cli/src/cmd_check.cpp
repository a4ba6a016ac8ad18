// `check`: formulas recomputed against the values saved, and each workbook written and read back.
#include "subcommand.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tabulon/check/check_files.hpp"
#include "tabulon/check/check_report.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

/// Every argument failure of `check` shows the usage and gives status 2.
int check_argument_error(std::string_view text) {
  // Read from the subcommand now running, so this relies on the dispatch having set g_running
  // before check starts.
  const std::string usage = running_usage_text();
  // A string_view need not end in a null byte, so its length is passed as the precision, which
  // printf requires to be an int.
  std::fprintf(stderr, "tabulon-cli: %.*s\n%s\n", static_cast<int>(text.size()), text.data(), usage.c_str());
  return 2;
}

// Validates every option before touching a file, then checks the paths one by one, gathers the
// results and reports them together at the end. Returns 2 for bad arguments, 1 if some file failed
// its check and 0 otherwise.
int cmd_check(Args args) {
  static constexpr std::string_view kOptions[] = {"tolerance", "max-report", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"json", kPasswordStdin};
  // Parsed without a limit on positionals, since any number of files and folders may be named; the
  // one required path is tested below.
  auto parsed = parse_cli_args(args, kOptions, kFlags);
  if (!parsed) return check_argument_error(parsed.error());
  if (parsed->positionals.empty()) return check_argument_error("missing <file-or-dir>");
  check::CheckOptions options;
  // When the option is absent, the default held in CheckOptions stays in force; the same goes for
  // max-report.
  if (const auto text = parsed->option("tolerance")) {
    const auto tolerance = check::parse_tolerance(*text);
    if (!tolerance) return check_argument_error("--tolerance needs a number \u2265 0, not `" + *text + "`");
    options.tolerance = *tolerance;
  }
  if (const auto text = parsed->option("max-report")) {
    const auto max_report = check::parse_max_report(*text);
    if (!max_report) return check_argument_error("--max-report needs a whole number, not `" + *text + "`");
    options.max_report = *max_report;
  }
  auto password = password_option(*parsed);
  if (!password) return check_argument_error(password.error());
  // One password serves every file in the run, so it is read once, before the loop.
  options.password = *std::move(password);
  std::vector<check::FileCheck> results;
  std::vector<std::string> not_checked;
  std::vector<std::string> empty_folders;
  // The call fills both lists through their pointers while it gathers the paths; it runs once,
  // before the first file is checked, so the lists are complete when the report is made.
  for (const std::string& path : check::collect_check_paths(parsed->positionals, &not_checked, &empty_folders)) {
    results.push_back(check::check_path(path, options));
    // A file's error is kept in its result and the loop goes on, so one bad workbook doesn't hide
    // the results of the others. The text is reworded here because only the command line knows its
    // password options.
    if (results.back().error) results.back().error = with_password_source(with_password_options(*results.back().error), *parsed);
  }
  const check::CheckTotals totals = check::sum_check_totals(results);
  if (parsed->flag("json")) {
    JsonValue report = check::check_report_json(results, totals, options.tolerance);
    // The key appears only when something was skipped, so a reader of the JSON must accept its
    // absence.
    if (!not_checked.empty() && report.is_object()) report["notChecked"] = not_checked;
    out_line(jsonbook::json_text(report, 2));
  } else {
    // A report of no files would say nothing the line below does not.
    if (!results.empty()) check::check_report_text(results, totals, options.max_report, out_line);
    for (const std::string& path : not_checked)
      out_line("not checked: " + path + " (a text file in a folder is checked only when named)");
  }
  for (const std::string& folder : empty_folders) {
    // Sent to standard error, which keeps the JSON on standard output parseable.
    err_line("tabulon-cli: no workbook in " + folder +
             " or its subfolders (check looks for .xlsx, .xlsm, .xltx, .xltm, .xls, .xlt, .xlsb and .ods files)");
  }
  // any_of over no results is false, so a run that found no workbook ends with 0.
  return std::ranges::any_of(results, check::file_check_failed) ? 1 : 0;
}

// `check` gives its own status (1 for a difference, 2 for bad arguments).
int run_check(Args args) {
  const int status = cmd_check(args);
  // Output is buffered, so a full disk or closed pipe may show only at this flush; errno is read
  // at once, before another call can change it.
  if (std::fflush(stdout) != 0) exit_on_stdout_error(errno);
  return status;
}

}  // namespace

// run_check stands in the row directly, without the run_command wrapper, because it returns its
// own status and not an Outcome.
const Subcommand kCheckCommand{
    "check",
    "  tabulon-cli check <file-or-dir>... [--json] [--tolerance 1e-9]\n"
    "                     [--max-report N] [--password-file FILE | --password-stdin]\n"
    "                     recalculation against the cached values, and the XLSX\n"
    "                     round trip (exit 1 on any difference)\n",
    "Recomputes every formula and compares it with the value the file saved, then\n"
    "writes each workbook as .xlsx, reads it back and compares the two. Folders are\n"
    "searched for workbooks of every format the program opens (.xlsx, .xlsm, .xltx,\n"
    ".xltm, .xls, .xlt, .xlsb, .ods); the text files found there (.csv, .tsv, .txt,\n"
    ".json, .html) are named as not checked, and are checked when named. Exit 0: no\n"
    "difference (a folder without workbooks is said on standard error); 1: a\n"
    "difference or a file that did not open; 2: wrong arguments.\n"
    "options:\n"
    "  --json                 the report as JSON\n"
    "  --tolerance X          the largest relative difference still equal (1e-9)\n"
    "  --max-report N         the most differences listed per file (default 20)\n"
    "  --password-file FILE   encrypted workbooks' password: FILE's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli check books/ --max-report 5\n",
    run_check};

}  // namespace tabulon::cli
