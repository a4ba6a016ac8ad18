// `info`: the workbook's sheets, tables, charts, filters and names.
#include "subcommand.hpp"

#include <cstdint>

#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

// One `document.inspect` call feeds both forms of output: `--json` prints its result whole, the
// text form picks fields from it and puts a default where one is missing.
Outcome cmd_info(Args args) {
  static constexpr std::string_view kOptions[] = {kPasswordFile};
  static constexpr std::string_view kFlags[] = {"json", kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<file>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 1);
  if (!parsed) return fail(parsed.error());
  const std::string& path = parsed->positionals[0];
  // The structure needs no computed value.
  auto engine = open_input_workbook(path, *parsed, {.recalculate = false, .may_save = false});
  if (!engine) return fail(engine.error());
  auto result = cli_execute(*engine, "document.inspect", JsonValue::object());
  if (!result) return fail(result.error());
  if (parsed->flag("json")) {
    out_line(jsonbook::json_text(*result, 2));
    return {};
  }
  out_line(field_text<void>(*result, "title", path));
  // The conditional yields a temporary, an array when there are no sheets, and the reference keeps
  // it alive to the end of the function.
  const JsonValue& sheets = result->contains("sheets") ? (*result)["sheets"] : JsonValue::array();
  // Null when the field is missing; then no sheet gets the star.
  const JsonValue active = result->value("activeSheet", JsonValue());
  for (std::size_t i = 0; sheets.is_array() && i < sheets.size(); ++i) {
    const JsonValue& sheet = sheets[i];
    // The index counts from 0, so an `activeSheet` of 1 stars the second sheet. Comparing as
    // double accepts the number whether JSON holds it as an integer or as a fraction type.
    const bool is_active = active.is_number() && active.get<double>() == static_cast<double>(i);
    std::string line = is_active ? "* " : "  ";
    line += field_text<void>(sheet, "name", "?");
    const std::string visibility = field_text<void>(sheet, "visibility", "Visible");
    // Visibility is told only when it is out of the ordinary, so a plain sheet's line stays short.
    if (visibility != "Visible") line += " (" + visibility + ")";
    std::uint64_t cells = 0;
    // The sign is tested before the unsigned read: -1 read as unsigned would print as
    // 18446744073709551615. A missing, negative or non-integer count stays 0.
    if (sheet.contains("cells") && sheet["cells"].is_number_integer() &&
        sheet["cells"].get<std::int64_t>() >= 0) {
      cells = sheet["cells"].get<std::uint64_t>();
    }
    out_line(line + ": used " + field_text<void>(sheet, "usedRange", "(empty)") + ", " +
             std::to_string(cells) + " cells");
    if (auto it = sheet.find("tables"); it != sheet.end() && it->is_array()) {
      for (const JsonValue& table : *it) {
        out_line("    table " + field_text<void>(table, "name", "?") + " " +
                 field_text<void>(table, "range", "?") + " (" +
                 field_text<void>(table, "style", "") + ")");
      }
    }
    if (auto it = sheet.find("charts"); it != sheet.end() && it->is_array()) {
      for (const JsonValue& chart : *it) {
        std::string text = "    chart " + field_text<void>(chart, "kind", "?");
        if (chart.contains("title") && chart["title"].is_string())
          text += " \"" + chart["title"].get<std::string>() + "\"";
        // `value` works only on an object, so a chart that is something else gets null here
        // instead of an exception.
        const JsonValue series =
            chart.is_object() ? chart.value("series", JsonValue()) : JsonValue();
        // The series field is printed as JSON text, so a count of 2 reads `2 series`.
        out_line(text + " at " + field_text<void>(chart, "at", "?") + ", " + jsonbook::json_text(series) +
                 " series");
      }
    }
    if (sheet.contains("autofilter") && sheet["autofilter"].is_string()) {
      out_line("    filter " + sheet["autofilter"].get<std::string>());
    }
  }
  // The heading is printed only when at least one name follows it.
  if (auto it = result->find("names"); it != result->end() && it->is_array() && !it->empty()) {
    out_line("names:");
    for (const JsonValue& name : *it) {
      out_line("  " + field_text<void>(name, "name", "?") + " " +
               field_text<void>(name, "refersTo", ""));
    }
  }
  return {};
}

}  // namespace

const Subcommand kInfoCommand{
    "info",
    "  tabulon-cli info <file> [--json]          sheets, used ranges, tables, names\n"
    "                     [--password-file FILE | --password-stdin]\n",
    "The workbook's sheets (the active one marked *), their used ranges and cell\n"
    "counts, tables, charts, filters and defined names.\n"
    "options:\n"
    "  --json                 everything as one JSON object\n"
    "  --password-file FILE   an encrypted workbook's password: FILE's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli info book.xlsx\n",
    run_command<cmd_info>};

}  // namespace tabulon::cli
