// `run`: commands run on a workbook in order, their results printed.
#include "subcommand.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "tabulon/core/discard.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::cli {

namespace {

struct ScriptStep {
  std::string id;
  JsonValue params;
  std::string source;
};

// A print's result as a person reads it: the job (the document it prints) and its pages, not
// the whole document in base64, which the file given by "path" holds.
void told_as_print_job(Engine& engine, JsonValue& result) {
  if (!result.is_object() || !result.contains("base64")) return;
  result.erase("base64");
  auto inspected = cli_execute(engine, "document.inspect", JsonValue::object());
  if (inspected && inspected->is_object() && inspected->contains("title")) result["job"] = (*inspected)["title"];
}

// The workbook is made in `engine`, which the caller holds: it is never freed (see cmd_run).
Outcome run_steps(const ParsedArgs& parsed, std::optional<Engine>& engine) {
  const auto in = parsed.option("in");
  const auto sample = parsed.option("sample");
  if (in && sample) return fail("give --in or --sample, not both");
  if (sample) {
    engine.emplace();
    if (auto made = cli_execute(*engine, "file.new", JsonValue{{"sample", *sample}}); !made)
      return fail(made.error());
  } else if (in) {
    auto opened = open_input_workbook(*in, parsed);
    if (!opened) return fail(opened.error());
    engine = std::move(*opened);
  } else {
    engine = new_workbook_engine();
  }
  const bool quiet = parsed.flag("quiet");
  std::size_t step_number = 0;
  for (const auto& [name, value] : parsed.options) {
    if (name != "cmd" && name != "script") continue;
    std::vector<ScriptStep> steps;
    if (name == "cmd") {
      auto line = engine::parse_json_command(value);
      if (!line) return fail(line.error());
      if (*line) steps.push_back({std::move((*line)->first), std::move((*line)->second), "--cmd"});
    } else {
      std::ifstream file(value, std::ios::binary);
      if (!file) return fail(value + ": " + std::strerror(errno));
      std::stringstream text;
      text << file.rdbuf();
      std::istringstream lines(text.str());
      std::string line;
      for (std::size_t number = 1; std::getline(lines, line); ++number) {
        if (line.ends_with('\r')) line.pop_back();
        auto command = engine::parse_json_command(line);
        if (!command) return fail(value + ":" + std::to_string(number) + ": " + command.error());
        if (*command) {
          steps.push_back({std::move((*command)->first), std::move((*command)->second),
                           value + ":" + std::to_string(number)});
        }
      }
    }
    for (ScriptStep& step : steps) {
      ++step_number;
      auto result = cli_execute(*engine, step.id, std::move(step.params));
      if (!result) {
        // A step names its command by the id's first characters: the error quotes it too.
        std::string shown_id = core::take_chars(step.id, engine::kMaxQuotedChars);
        if (shown_id.size() < step.id.size()) shown_id += "\u2026";
        return fail("step " + std::to_string(step_number) + " (" + step.source + ", " + shown_id +
                    "): " + result.error());
      }
      if (!quiet) {
        if (step.id == "file.print") told_as_print_job(*engine, *result);
        // Built by hand so "command" comes before "result"; a command without a result still
        // gets its line, so each step can be seen done.
        out_line("{\"command\":" + jsonbook::json_text(JsonValue(step.id)) + ",\"result\":" + jsonbook::json_text(*result) +
                 "}");
      }
    }
  }
  if (const auto path = parsed.option("out")) {
    if (auto saved = save_output(*engine, *path); !saved) return saved;
  }
  for (const auto& [name, value] : parsed.options) {
    if (name != "print") continue;
    std::optional<std::string> range;
    if (!value.empty() && value != "used") range = value;
    if (auto done = cmd_cat(*engine, range, parsed.option("sheet"), parsed.flag("formulas"),
                            parsed.flag("csv"));
        !done) {
      return done;
    }
  }
  return {};
}

Outcome cmd_run(Args args) {
  static constexpr std::string_view kOptions[] = {"in",  "sample", "cmd",  "script",
                                                  "out", "print",  "sheet", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"quiet", "csv", "formulas", kPasswordStdin};
  auto parsed = parse_checked(args, kOptions, kFlags, {}, 0);
  if (!parsed) return fail(parsed.error());
  std::optional<Engine> engine;
  const Outcome done = run_steps(*parsed, engine);
  // Every result is printed and every file written (each save syncs and closes its file),
  // and the program has nothing left to do but free the workbook, which for a large one
  // takes longer than the system's reclaiming it at exit; the reclaiming itself is left to a
  // helper (see exit_aside).
  core::exit_aside(exit_status(done));  // exit_status flushes standard output
}

}  // namespace

const Subcommand kRunCommand{
    "run",
    "  tabulon-cli run [--in FILE | --sample NAME] [--cmd 'ID {json}']...\n"
    "                     [--script FILE] [--out FILE] [--print RANGE] [--quiet]\n"
    "                     [--password-file FILE | --password-stdin]\n",
    "Runs commands (see `tabulon-cli commands`) on a workbook, in order, and prints\n"
    "each one's result as a line of JSON.\n"
    "options:\n"
    "  --in FILE              the workbook worked on (default: a new one)\n"
    "  --sample NAME          a sample workbook instead\n"
    "  --cmd 'ID {json}'      one command and its parameters; may be repeated\n"
    "  --script FILE          a file of commands, one a line (`ID {json}`, or a JSON\n"
    "                         object with \"command\" and \"params\"; # and // comment)\n"
    "  --out FILE             saves the workbook there at the end\n"
    "  --print RANGE          prints the range at the end (`used`: the used range)\n"
    "  --sheet S              the sheet --print reads (default: the active one)\n"
    "  --formulas             --print shows formulas instead of their values\n"
    "  --csv                  --print writes comma-separated lines\n"
    "  --quiet                no results printed\n"
    "  --password-file FILE   an encrypted workbook's password: FILE's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli run --in book.xlsx --out new.xlsx \\\n"
    "      --cmd 'cell.set {\"cell\":\"B2\",\"input\":\"=A2*2\"}'\n",
    run_command<cmd_run>};

}  // namespace tabulon::cli
