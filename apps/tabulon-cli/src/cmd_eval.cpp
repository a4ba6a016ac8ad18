// `eval`: one formula computed, in a new workbook or a file.
#include "subcommand.hpp"

#include "tabulon/engine/headless.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

Outcome cmd_eval(Args args) {
  static constexpr std::string_view kOptions[] = {"in", "sheet", "cell", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"json", kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<formula>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 1);
  if (!parsed) return fail(parsed.error());
  std::expected<Engine, std::string> engine =
      parsed->option("in") ? open_input_workbook(*parsed->option("in"), *parsed) : new_workbook_engine();
  if (!engine) return fail(engine.error());
  if (auto done = activate_sheet_option(*engine, parsed->option("sheet")); !done) return done;
  const std::string& text = parsed->positionals[0];
  JsonValue params{{"formula", text.starts_with('=') ? text : "=" + text}};
  if (auto cell = parsed->option("cell")) params["cell"] = *cell;
  auto result = cli_execute(*engine, "formulas.evaluate", std::move(params));
  if (!result) return fail(result.error());
  out_line(parsed->flag("json") ? jsonbook::json_text(*result) : engine::cli_value_text(*result));
  return {};
}

}  // namespace

const Subcommand kEvalCommand{
    "eval",
    "  tabulon-cli eval <formula> [--in FILE] [--sheet S] [--cell A1] [--json]\n"
    "                     [--password-file FILE | --password-stdin]\n",
    "Computes a formula (the leading = may be left out), in a new workbook or in FILE.\n"
    "options:\n"
    "  --in FILE              the workbook the formula reads\n"
    "  --sheet S              the sheet it is computed on\n"
    "  --cell A1              the cell it is computed as if entered in\n"
    "  --json                 the result as JSON\n"
    "  --password-file FILE   the password of an encrypted workbook: the file's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli eval '=SUM(B2:B9)' --in book.xlsx\n",
    run_command<cmd_eval>};

}  // namespace tabulon::cli
