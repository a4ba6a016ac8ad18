// `functions`: the worksheet functions with their signatures.
#include "subcommand.hpp"

#include <cstdio>
#include <set>

#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

// A category that names none is a mistake to say, with the names there are, not a list of none.
Outcome unknown_category(Engine& engine, const std::string& category) {
  // Asked again without parameters, because the caller's filtered result is empty and holds no
  // category to list.
  auto every = cli_execute(engine, "formulas.functions", JsonValue::object());
  // Without the full list nothing can be said of the category, so the caller goes on with its
  // empty result.
  if (!every || !every->is_array()) return {};
  // The set folds repeated categories into one entry and sorts them for the message.
  std::set<std::string> categories;
  for (const JsonValue& row : *every) categories.insert(field_text<void>(row, "category", ""));
  for (const std::string& known : categories) {
    // A category that exists, in whatever ASCII case, is no mistake: `--search` may simply have
    // matched nothing in it.
    if (core::eq_ignore_ascii_case(known, category)) return {};
  }
  std::string list;
  for (const std::string& known : categories) list += (list.empty() ? "" : ", ") + known;
  return fail("unknown category `" + category + "` (the categories: " + list + ")");
}

// A filter that is not given is left out of the parameters. The count goes to standard error, so
// standard output holds the list alone.
Outcome cmd_functions(Args args) {
  static constexpr std::string_view kOptions[] = {"search", "category"};
  static constexpr std::string_view kFlags[] = {"json"};
  auto parsed = parse_cli_args(args, kOptions, kFlags);
  if (!parsed) return fail(parsed.error());
  JsonValue params = JsonValue::object();
  if (auto search = search_text(*parsed)) params["search"] = *search;
  if (auto category = parsed->option("category")) params["category"] = *category;
  Engine engine;
  auto result = cli_execute(engine, "formulas.functions", std::move(params));
  if (!result) return fail(result.error());
  // Checked on an empty result only, so the second query is not made when functions were found.
  if (const auto category = parsed->option("category"); category && result->empty()) {
    if (auto known = unknown_category(engine, *category); !known) return known;
  }
  if (parsed->flag("json")) {
    out_line(jsonbook::json_text(*result, 2));
    return {};
  }
  if (result->is_array()) {
    for (const JsonValue& row : *result) {
      out_line(field_text<void>(row, "signature", field_text<void>(row, "name", "?")));
      out_line("    " + field_text<void>(row, "category", "") + ": " +
               field_text<void>(row, "description", ""));
    }
  }
  // Standard output is buffered, so without the flush the count could appear before the list where
  // both go to one place.
  std::fflush(stdout);
  const std::size_t count = result->is_array() ? result->size() : 0;
  err_line(std::to_string(count) + (count == 1 ? " function" : " functions"));
  return {};
}

}  // namespace

const Subcommand kFunctionsCommand{
    "functions",
    "  tabulon-cli functions [--json] [--search X] [--category C]\n",
    "Lists the worksheet functions with their signatures.\n"
    "options:\n"
    "  --json                 the list as JSON\n"
    "  --search X             only functions whose name or description holds X\n"
    "  --category C           only functions of the category\n"
    "example:\n"
    "  tabulon-cli functions --search lookup\n",
    run_command<cmd_functions>};

}  // namespace tabulon::cli
