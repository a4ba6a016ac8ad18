// `eval`: one formula computed, in a new workbook or a file.
#include "subcommand.hpp"

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

// The number format a cell holding the formula would show its value in: the cell's own,
// else the one the formula implies, else General.
std::string shown_format(const Engine& engine, std::string_view formula, const std::optional<std::string>& cell) {
  auto document = engine.active_document();
  if (!document) return "General";
  const model::Workbook& workbook = *(*document)->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  // Without --cell the active cell of the selection stands in. A cell text that doesn't parse
  // leaves this empty, and the format then starts as General.
  const auto at = cell ? core::CellRef::parse_a1(*cell) : std::optional((*document)->selection.active);
  std::string code = sheet != nullptr && at ? std::string(engine::display::cell_style(workbook, *sheet, at->row, at->col)
                                                              .number_format())
                                            : "General";
  // The cell's own format wins; the formula's implied one is asked for only under General, and an
  // empty answer leaves General in place.
  if (code == "General") {
    if (const std::string_view implied = engine::formula_implied_format(formula); !implied.empty()) code = implied;
  }
  return code;
}

// A value as the cell would show it: numbers under the format, the rest as plain text; an
// array as rows of tab-separated cells.
std::string shown_text(const Engine& engine, const JsonValue& value, const std::string& code) {
  // Formatting needs the workbook, so a number met without an active document falls through to the
  // plain text below.
  if (value.is_number()) {
    auto document = engine.active_document();
    if (document) return engine::display::format_value(*(*document)->workbook, core::Value::number(value.get<double>()), code);
  }
  if (!value.is_array()) return engine::cli_value_text(value);
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The break goes before each row but the first, so the text has no trailing newline:
    // [[1,2],[3,4]] under General becomes 1, tab, 2, newline, 3, tab, 4.
    if (i > 0) text += '\n';
    const JsonValue& row = value[i];
    // An element that isn't itself an array gets a line of its own, so a flat array prints as a
    // column.
    if (!row.is_array()) {
      text += shown_text(engine, row, code);
      continue;
    }
    // Each element goes through this function again with the same code, so one format applies to
    // all numbers of an array.
    for (std::size_t j = 0; j < row.size(); ++j) text += (j > 0 ? "\t" : "") + shown_text(engine, row[j], code);
  }
  return text;
}

// Picks the workbook, makes the wanted sheet active, has the engine evaluate the formula and
// prints the result. Each step returns its failure at once, so nothing is printed to standard
// output unless the evaluation succeeded.
Outcome cmd_eval(Args args) {
  static constexpr std::string_view kOptions[] = {"in", "sheet", "cell", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"json", kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<formula>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 1);
  if (!parsed) return fail(parsed.error());
  // With --in the file is opened with may_save false, as eval only reads it; otherwise an empty
  // workbook gives the formula somewhere to be computed.
  std::expected<Engine, std::string> engine =
      parsed->option("in") ? open_input_workbook(*parsed->option("in"), *parsed, {.may_save = false}) : new_workbook_engine();
  if (!engine) return fail(engine.error());
  // Must come before the evaluation: the parameters below carry no sheet, and shown_format also
  // looks up its cell on the active one.
  if (auto done = activate_sheet_option(*engine, parsed->option("sheet")); !done) return done;
  const std::string& text = parsed->positionals[0];
  // "SUM(1,2)" becomes "=SUM(1,2)", while a text that already starts with the sign is left alone.
  const std::string formula = text.starts_with('=') ? text : "=" + text;
  const auto cell = parsed->option("cell");
  JsonValue params{{"formula", formula}};
  // Added only when given, so the engine can tell an absent cell from a named one.
  if (cell) params["cell"] = *cell;
  auto result = cli_execute(*engine, "formulas.evaluate", std::move(params));
  if (!result) return fail(result.error());
  // The JSON form bypasses number formats and prints the value itself; only the text form looks up
  // a format, using the same formula and cell as the evaluation.
  out_line(parsed->flag("json") ? jsonbook::json_text(*result)
                                : shown_text(*engine, *result, shown_format(*engine, formula, cell)));
  return {};
}

}  // namespace

// The synopsis is printed both in the general usage and in this subcommand's help, so a new option
// has to be added to it as well as to the help text and the option lists in cmd_eval.
const Subcommand kEvalCommand{
    "eval",
    "  tabulon-cli eval <formula> [--in FILE] [--sheet S] [--cell A1] [--json]\n"
    "                     [--password-file FILE | --password-stdin]\n",
    "Computes a formula (the leading = may be left out), in a new workbook or in\n"
    "FILE, and prints its value as a cell would show it (--json: the value itself).\n"
    "options:\n"
    "  --in FILE              the workbook the formula reads\n"
    "  --sheet S              the sheet it is computed on\n"
    "  --cell A1              the cell it is computed as if entered in\n"
    "  --json                 the result as JSON\n"
    "  --password-file FILE   an encrypted workbook's password: FILE's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli eval '=SUM(B2:B9)' --in book.xlsx\n",
    run_command<cmd_eval>};

}  // namespace tabulon::cli
