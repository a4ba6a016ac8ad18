#include "cli.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "tabulon/check/check_files.hpp"
#include "tabulon/check/check_report.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/mcp/connected.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/server.hpp"

namespace tabulon::cli {

namespace {

using engine::Engine;
using engine::JsonValue;
using Outcome = std::expected<void, std::string>;
using Args = std::span<const std::string>;

constexpr std::string_view kVersion = "Merrow Tessel CLI 0.8.0";
std::string usage_text();

[[noreturn]] void exit_on_stdout_error(int error) {
  if (error == EPIPE) std::_Exit(0);
  std::fprintf(stderr, "tabulon-cli: can't write to stdout: %s\n", std::strerror(error));
  std::_Exit(1);
}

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

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }
std::unexpected<std::string> fail_with_usage(std::string text) {
  return std::unexpected(std::move(text) + "\n" + usage_text());
}

/// Parses and checks the positionals: `required` names the ones that must be there;
/// `allowed` is how many may be given.
std::expected<ParsedArgs, std::string> parse_checked(Args args,
                                                     std::span<const std::string_view> options,
                                                     std::span<const std::string_view> flags,
                                                     std::span<const std::string_view> required,
                                                     std::size_t allowed) {
  auto parsed = parse_cli_args(args, options, flags);
  if (!parsed) return parsed;
  if (parsed->positionals.size() < required.size()) {
    return fail_with_usage("missing " + std::string(required[parsed->positionals.size()]));
  }
  if (parsed->positionals.size() > allowed)
    return fail("unexpected argument `" + parsed->positionals[allowed] + "`");
  return parsed;
}

void print_warning(std::string_view warning) { err_line("Warning: " + std::string(warning)); }

// The password of an encrypted input is read from a file or standard input, never taken
// from an argument, which every process can read in the process list.
constexpr std::string_view kPasswordFile = "password-file";
constexpr std::string_view kPasswordStdin = "password-stdin";
constexpr std::size_t kMaxPasswordLine = 65'536;

// The first line of the stream, without its line end ("\n" or "\r\n") and without the
// byte-order mark an editor may have saved before it, which is no part of a password.
std::expected<std::string, std::string> read_first_line(std::FILE* file, const std::string& source) {
  std::string line;
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (line.size() == kMaxPasswordLine)
      return fail("the first line of " + source + " is longer than 65,536 bytes");
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(file)) return fail("can't read the password from " + source + ": " + std::strerror(errno));
  if (line.ends_with('\r')) line.pop_back();
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  return line;
}

/// The password the options give: `--password-file FILE` or `--password-stdin`, or none.
std::expected<std::optional<std::string>, std::string> password_option(const ParsedArgs& parsed) {
  const auto path = parsed.option(kPasswordFile);
  const bool from_stdin = parsed.flag(kPasswordStdin);
  if (path && from_stdin) return fail("give --password-file or --password-stdin, not both");
  if (from_stdin) return read_first_line(stdin, "standard input");
  if (!path) return std::nullopt;
  std::FILE* file = std::fopen(path->c_str(), "rb");
  if (file == nullptr) return fail("can't read the password file " + *path + ": " + std::strerror(errno));
  auto line = read_first_line(file, *path);
  std::fclose(file);
  return line;
}

// The opening's request for a password, told as this tool takes one: by its options.
std::string with_password_options(std::string text, bool from_stdin = true) {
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

// Threads that compute formulas, as `--threads N` gives them (0: one per hardware thread).
unsigned g_recalc_threads = 0;

std::expected<Engine, std::string> open_input_workbook(const std::string& path, const ParsedArgs& parsed,
                                                       bool recalculate = true, bool password_from_stdin = true) {
  auto password = password_option(parsed);
  if (!password) return fail(password.error());
  auto opened = engine::open_input_workbook(path, print_warning, recalculate, *password, g_recalc_threads);
  if (!opened) return fail(with_password_options(std::move(opened).error(), password_from_stdin));
  return opened;
}

Outcome activate_sheet_option(Engine& engine, const std::optional<std::string>& value) {
  return engine::activate_sheet_option(engine, value, print_warning);
}

// A file of one sheet from a workbook of several says which sheet it holds, so no sheet is
// left out unseen; `hint` says how to pick another.
void warn_of_one_sheet(Engine& engine, const std::string& path, std::string_view hint) {
  const auto format = engine::one_sheet_format(path);
  if (!format) return;
  auto inspected = cli_execute(engine, "document.inspect", JsonValue::object());
  if (!inspected) return;
  const JsonValue sheets = inspected->value("sheets", JsonValue::array());
  const JsonValue active = inspected->value("activeSheet", JsonValue());
  if (!sheets.is_array() || sheets.size() < 2 || !active.is_number_unsigned() ||
      active.get<std::size_t>() >= sheets.size()) {
    return;
  }
  const std::string name = sheets[active.get<std::size_t>()].value("name", std::string());
  print_warning("only the sheet `" + name + "` was written (" + std::string(*format) + " holds one sheet)" +
                std::string(hint));
}

/// Writes the active workbook to `--out` or convert's output; what the format could not
/// carry is printed as warnings before the line saying what was written.
Outcome save_output(Engine& engine, const std::string& path, std::string_view sheet_hint = "") {
  warn_of_one_sheet(engine, path, sheet_hint);
  auto bytes = engine::save_output_file(engine, path, print_warning);
  if (!bytes) return fail(bytes.error());
  err_line("wrote " + path + " (" + std::to_string(*bytes) + " bytes)");
  return {};
}

Engine new_workbook_engine() {
  Engine engine;
  engine.recalc_budget.threads = g_recalc_threads;
  engine.new_workbook();
  return engine;
}

std::size_t char_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string csv_quote_field(std::string_view text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string_view::npos)
    return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// A block of rows as `cat` prints them: the shown texts and which cells hold numbers.
struct CatBlock {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<bool>> numbers;
};

std::expected<CatBlock, std::string> read_cat_block(Engine& engine, const JsonValue& params, bool formulas,
                                                    bool with_numbers) {
  JsonValue shown_params = params;
  shown_params["formatted"] = true;
  shown_params["formulas"] = formulas;
  auto shown = cli_execute(engine, "sheet.read", shown_params);
  if (!shown) return fail(shown.error());
  CatBlock block;
  auto rows_it = shown->find("values");
  if (rows_it == shown->end() || !rows_it->is_array()) return block;
  for (const JsonValue& row : *rows_it) {
    std::vector<std::string>& cells = block.cells.emplace_back();
    if (!row.is_array()) continue;
    for (const JsonValue& cell : row) {
      cells.push_back(cell.is_string() ? cell.get<std::string>() : engine::cli_value_text(cell));
    }
  }
  // Numbers are right-aligned: only the raw values tell which cells hold one.
  if (!with_numbers || formulas) return block;
  auto raw = cli_execute(engine, "sheet.read", params);
  if (!raw) return fail(raw.error());
  auto raw_rows = raw->find("values");
  if (raw_rows == raw->end() || !raw_rows->is_array()) return block;
  for (const JsonValue& raw_row : *raw_rows) {
    std::vector<bool>& numbers = block.numbers.emplace_back();
    if (!raw_row.is_array()) continue;
    for (const JsonValue& value : raw_row) numbers.push_back(value.is_number());
  }
  return block;
}

// One block as `cat` prints it, held compactly: the shown texts end to end, where each
// cell's text ends, and which cells hold numbers.
class KeptCatBlock {
 public:
  explicit KeptCatBlock(const CatBlock& block) {
    for (std::size_t r = 0; r < block.cells.size(); ++r) {
      row_starts_.push_back(ends_.size());
      for (std::size_t c = 0; c < block.cells[r].size(); ++c) {
        text_ += block.cells[r][c];
        ends_.push_back(text_.size());
        numbers_.push_back(r < block.numbers.size() && c < block.numbers[r].size() && block.numbers[r][c]);
      }
    }
    row_starts_.push_back(ends_.size());
  }

  [[nodiscard]] std::size_t bytes() const {
    return text_.size() + ends_.size() * sizeof(std::size_t) + row_starts_.size() * sizeof(std::size_t) +
           numbers_.size() / 8;
  }

  // Each row with its columns padded to `widths`: numbers to the right, the rest to the left.
  void print(const std::vector<std::size_t>& widths) const {
    std::string line;
    for (std::size_t r = 0; r + 1 < row_starts_.size(); ++r) {
      line.clear();
      for (std::size_t i = row_starts_[r], c = 0; i < row_starts_[r + 1]; ++i, ++c) {
        std::string cell = text_.substr(i == 0 ? 0 : ends_[i - 1], ends_[i] - (i == 0 ? 0 : ends_[i - 1]));
        std::ranges::replace(cell, '\t', ' ');
        std::ranges::replace(cell, '\n', ' ');
        const std::string pad(widths[c] - std::min(widths[c], char_count(cell)), ' ');
        if (c > 0) line += "  ";
        line += numbers_[i] ? pad + cell : cell + pad;
      }
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
      out_line(line);
    }
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
  std::vector<std::size_t> row_starts_;
  std::vector<bool> numbers_;
};

// What the first pass of an aligned `cat` keeps for the second instead of reading it again.
constexpr std::size_t kCatKeptBytes = std::size_t{64} << 20;

// The used range of the sheet `cat` reads (the active one, or the one `sheet` names), or
// none for an empty sheet.
std::expected<std::optional<std::string>, std::string> cat_used_range(Engine& engine,
                                                                     const std::optional<std::string>& sheet) {
  std::optional<std::string> name;
  if (sheet) {
    // The engine resolves the sheet's name as for any read.
    auto probe = cli_execute(engine, "sheet.read", JsonValue{{"sheet", *sheet}, {"range", "A1"}});
    if (!probe) return fail(probe.error());
    name = probe->value("sheet", std::string());
  }
  auto inspected = cli_execute(engine, "document.inspect", JsonValue::object());
  if (!inspected) return fail(inspected.error());
  const JsonValue sheets = inspected->value("sheets", JsonValue::array());
  const JsonValue active = inspected->value("activeSheet", JsonValue());
  for (std::size_t i = 0; sheets.is_array() && i < sheets.size(); ++i) {
    const JsonValue& each = sheets[i];
    const bool chosen = name ? each.value("name", std::string()) == *name
                             : active.is_number_unsigned() && active.get<std::size_t>() == i;
    if (!chosen) continue;
    const JsonValue used = each.value("usedRange", JsonValue());
    if (used.is_string()) return used.get<std::string>();
    return std::nullopt;
  }
  return std::nullopt;
}

// A whole sheet is read in blocks of rows of at most this many cells, so a sheet of any size
// prints without one read holding it all.
constexpr std::uint64_t kCatBlockCells = 65'536;

// The ranges `cat` reads in turn: the one given, else the used range in blocks of rows.
std::expected<std::vector<std::string>, std::string> cat_blocks(Engine& engine,
                                                                const std::optional<std::string>& range,
                                                                const std::optional<std::string>& sheet) {
  if (range) return std::vector<std::string>{*range};
  auto used_text = cat_used_range(engine, sheet);
  if (!used_text) return fail(used_text.error());
  if (!*used_text) return std::vector<std::string>{};
  const auto used = core::RangeRef::parse_a1(**used_text);
  if (!used) return std::vector<std::string>{**used_text};
  const std::uint64_t cols = std::uint64_t{used->end.col} - used->start.col + 1;
  const std::uint64_t rows_per_block = std::max<std::uint64_t>(1, kCatBlockCells / cols);
  std::vector<std::string> blocks;
  for (std::uint64_t row = used->start.row; row <= used->end.row; row += rows_per_block) {
    core::RangeRef block = *used;
    block.start.row = static_cast<std::uint32_t>(row);
    block.end.row = static_cast<std::uint32_t>(std::min<std::uint64_t>(used->end.row, row + rows_per_block - 1));
    blocks.push_back(block.to_a1());
  }
  return blocks;
}

Outcome cmd_cat(Engine& engine, const std::optional<std::string>& range,
                const std::optional<std::string>& sheet, bool formulas, bool csv) {
  auto blocks = cat_blocks(engine, range, sheet);
  if (!blocks) return fail(blocks.error());
  const auto params_of = [&](const std::string& block) {
    JsonValue params = JsonValue::object();
    params["range"] = block;
    if (sheet) params["sheet"] = *sheet;
    return params;
  };
  if (csv) {
    for (const std::string& block : *blocks) {
      auto read = read_cat_block(engine, params_of(block), formulas, false);
      if (!read) return fail(read.error());
      for (const auto& cells : read->cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
          if (c > 0) line += ',';
          line += csv_quote_field(cells[c], ',');
        }
        out_line(line);
      }
    }
    return {};
  }
  // Columns are as wide as their widest cell: a first pass over every block finds the
  // widths, a second prints. The first pass keeps what it read, end to end, while that stays
  // under kCatKeptBytes, so a sheet of ordinary size is read once; past it, the blocks left
  // are read again for printing.
  std::vector<std::size_t> widths;
  std::vector<KeptCatBlock> kept;
  std::size_t kept_bytes = 0;
  for (const std::string& block : *blocks) {
    const bool keep = kept_bytes < kCatKeptBytes;
    auto read = read_cat_block(engine, params_of(block), formulas, keep);
    if (!read) return fail(read.error());
    for (const auto& cells : read->cells) {
      if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
      for (std::size_t c = 0; c < cells.size(); ++c) widths[c] = std::max(widths[c], char_count(cells[c]));
    }
    if (keep) kept_bytes += kept.emplace_back(*read).bytes();
  }
  for (std::size_t b = 0; b < blocks->size(); ++b) {
    if (b < kept.size()) {
      kept[b].print(widths);
      continue;
    }
    auto read = read_cat_block(engine, params_of((*blocks)[b]), formulas, true);
    if (!read) return fail(read.error());
    KeptCatBlock(*read).print(widths);
  }
  return {};
}

template <class T>
std::string field_text(const JsonValue& object, const char* key, std::string_view fallback) {
  if (!object.is_object()) return std::string(fallback);
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->template get<std::string>()
                                               : std::string(fallback);
}

Outcome cmd_info(Args args) {
  static constexpr std::string_view kOptions[] = {kPasswordFile};
  static constexpr std::string_view kFlags[] = {"json", kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<file>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 1);
  if (!parsed) return fail(parsed.error());
  const std::string& path = parsed->positionals[0];
  // The structure needs no computed value.
  auto engine = open_input_workbook(path, *parsed, false);
  if (!engine) return fail(engine.error());
  auto result = cli_execute(*engine, "document.inspect", JsonValue::object());
  if (!result) return fail(result.error());
  if (parsed->flag("json")) {
    out_line(jsonbook::json_text(*result, 2));
    return {};
  }
  out_line(field_text<void>(*result, "title", path));
  const JsonValue& sheets = result->contains("sheets") ? (*result)["sheets"] : JsonValue::array();
  const JsonValue active = result->value("activeSheet", JsonValue());
  for (std::size_t i = 0; sheets.is_array() && i < sheets.size(); ++i) {
    const JsonValue& sheet = sheets[i];
    const bool is_active = active.is_number() && active.get<double>() == static_cast<double>(i);
    std::string line = is_active ? "* " : "  ";
    line += field_text<void>(sheet, "name", "?");
    const std::string visibility = field_text<void>(sheet, "visibility", "Visible");
    if (visibility != "Visible") line += " (" + visibility + ")";
    std::uint64_t cells = 0;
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
        const JsonValue series =
            chart.is_object() ? chart.value("series", JsonValue()) : JsonValue();
        out_line(text + " at " + field_text<void>(chart, "at", "?") + ", " + jsonbook::json_text(series) +
                 " series");
      }
    }
    if (sheet.contains("autofilter") && sheet["autofilter"].is_string()) {
      out_line("    filter " + sheet["autofilter"].get<std::string>());
    }
  }
  if (auto it = result->find("names"); it != result->end() && it->is_array() && !it->empty()) {
    out_line("names:");
    for (const JsonValue& name : *it) {
      out_line("  " + field_text<void>(name, "name", "?") + " " +
               field_text<void>(name, "refersTo", ""));
    }
  }
  return {};
}

Outcome cmd_cat_args(Args args) {
  static constexpr std::string_view kOptions[] = {"range", "sheet", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"formulas", "csv", kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<file>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 1);
  if (!parsed) return fail(parsed.error());
  // Formula texts need no computed value.
  auto engine = open_input_workbook(parsed->positionals[0], *parsed, !parsed->flag("formulas"));
  if (!engine) return fail(engine.error());
  return cmd_cat(*engine, parsed->option("range"), parsed->option("sheet"),
                 parsed->flag("formulas"), parsed->flag("csv"));
}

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

int exit_status(const Outcome& outcome);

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

struct ScriptStep {
  std::string id;
  JsonValue params;
  std::string source;
};

Outcome cmd_run(Args args) {
  static constexpr std::string_view kOptions[] = {"in",  "sample", "cmd",  "script",
                                                  "out", "print",  "sheet", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"quiet", "csv", "formulas", kPasswordStdin};
  auto parsed = parse_checked(args, kOptions, kFlags, {}, 0);
  if (!parsed) return fail(parsed.error());
  const auto in = parsed->option("in");
  const auto sample = parsed->option("sample");
  if (in && sample) return fail("give --in or --sample, not both");
  std::expected<Engine, std::string> engine = new_workbook_engine();
  if (sample) {
    engine = Engine{};
    if (auto made = cli_execute(*engine, "file.new", JsonValue{{"sample", *sample}}); !made)
      return fail(made.error());
  } else if (in) {
    engine = open_input_workbook(*in, *parsed);
    if (!engine) return fail(engine.error());
  }
  const bool quiet = parsed->flag("quiet");
  std::size_t step_number = 0;
  for (const auto& [name, value] : parsed->options) {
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
        return fail("step " + std::to_string(step_number) + " (" + step.source + ", " + step.id +
                    "): " + result.error());
      }
      if (!result->is_null() && !quiet) {
        // Built by hand so "command" comes before "result".
        out_line("{\"command\":" + jsonbook::json_text(JsonValue(step.id)) + ",\"result\":" + jsonbook::json_text(*result) +
                 "}");
      }
    }
  }
  if (const auto path = parsed->option("out")) {
    if (auto saved = save_output(*engine, *path); !saved) return saved;
  }
  for (const auto& [name, value] : parsed->options) {
    if (name != "print") continue;
    std::optional<std::string> range;
    if (!value.empty() && value != "used") range = value;
    if (auto done = cmd_cat(*engine, range, parsed->option("sheet"), parsed->flag("formulas"),
                            parsed->flag("csv"));
        !done) {
      return done;
    }
  }
  return {};
}

std::optional<std::string> search_text(const ParsedArgs& parsed) {
  if (auto search = parsed.option("search")) return search;
  if (!parsed.positionals.empty()) return parsed.positionals[0];
  return std::nullopt;
}

Outcome cmd_commands(Args args) {
  static constexpr std::string_view kOptions[] = {"search"};
  static constexpr std::string_view kFlags[] = {"json"};
  auto parsed = parse_cli_args(args, kOptions, kFlags);
  if (!parsed) return fail(parsed.error());
  const std::optional<std::string> search = search_text(*parsed).transform(
      [](const std::string& text) { return core::ascii_lower(text); });
  Engine engine;
  std::vector<engine::CommandInfo> kept;
  for (engine::CommandInfo& info : engine.list_commands()) {
    if (search) {
      bool hit = core::ascii_lower(info.id).find(*search) != std::string::npos ||
                 core::ascii_lower(info.label).find(*search) != std::string::npos;
      for (const auto& level : info.menu)
        hit = hit || core::ascii_lower(level).find(*search) != std::string::npos;
      if (!hit) continue;
    }
    kept.push_back(std::move(info));
  }
  if (parsed->flag("json")) {
    JsonValue list = JsonValue::array();
    for (const engine::CommandInfo& info : kept) {
      JsonValue menu = JsonValue::array();
      for (const auto& level : info.menu) menu.push_back(std::string(level));
      list.push_back(
          {{"id", std::string(info.id)},
           {"label", std::string(info.label)},
           {"menu", std::move(menu)},
           {"shortcut", info.shortcut ? JsonValue(std::string(*info.shortcut)) : JsonValue()},
           {"params", std::string(info.params)}});
    }
    out_line(jsonbook::json_text(list, 2));
  } else {
    std::size_t width = 0;
    for (const auto& info : kept) width = std::max(width, char_count(info.id));
    for (const engine::CommandInfo& info : kept) {
      std::string label(info.label);
      while (label.ends_with("…")) label.resize(label.size() - std::string_view("…").size());
      std::string line =
          std::string(info.id) + std::string(width - char_count(info.id), ' ') + "  " + label;
      if (!info.menu.empty()) {
        line += " (";
        for (std::size_t i = 0; i < info.menu.size(); ++i)
          line += (i > 0 ? " > " : "") + std::string(info.menu[i]);
        line += ")";
      }
      if (info.shortcut) line += " [" + std::string(*info.shortcut) + "]";
      out_line(line);
      out_line(std::string(width + 4, ' ') + std::string(info.params));
    }
  }
  std::fflush(stdout);
  err_line(std::to_string(kept.size()) + " commands");
  return {};
}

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
  std::fflush(stdout);
  err_line(std::to_string(result->is_array() ? result->size() : 0) + " functions");
  return {};
}

/// Every argument failure of `check` shows the usage and gives status 2.
int check_argument_error(std::string_view text) {
  const std::string usage = usage_text();
  std::fprintf(stderr, "tabulon-cli: %.*s\n%s\n", static_cast<int>(text.size()), text.data(), usage.c_str());
  return 2;
}

int cmd_check(Args args) {
  static constexpr std::string_view kOptions[] = {"tolerance", "max-report", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"json", kPasswordStdin};
  auto parsed = parse_cli_args(args, kOptions, kFlags);
  if (!parsed) return check_argument_error(parsed.error());
  if (parsed->positionals.empty()) return check_argument_error("missing <file-or-dir>");
  check::CheckOptions options;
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
  options.password = *std::move(password);
  std::vector<check::FileCheck> results;
  std::vector<std::string> not_checked;
  for (const std::string& path : check::collect_check_paths(parsed->positionals, &not_checked)) {
    results.push_back(check::check_path(path, options));
    if (results.back().error) results.back().error = with_password_options(*results.back().error);
  }
  const check::CheckTotals totals = check::sum_check_totals(results);
  if (parsed->flag("json")) {
    JsonValue report = check::check_report_json(results, totals, options.tolerance);
    if (!not_checked.empty() && report.is_object()) report["notChecked"] = not_checked;
    out_line(jsonbook::json_text(report, 2));
  } else {
    check::check_report_text(results, totals, options.max_report, out_line);
    for (const std::string& path : not_checked)
      out_line("not checked: " + path + " (this version does not read legacy .xls workbooks)");
  }
  return std::ranges::any_of(results, check::file_check_failed) ? 1 : 0;
}

// Why the desktop program could not be reached, naming the address once.
std::string connect_failure(const std::string& address, const std::string& error, std::string_view port) {
  const std::string at = error.find(address) == std::string::npos ? " at " + address : "";
  return "cannot connect to the Merrow Tessel app" + at + ": " + error + " (start it with `tabulon --control " +
         std::string(port) + "`)";
}

// `send <port> <method> [json]`: one request to the desktop program, its result printed.
Outcome cmd_send(Args args) {
  if (args.empty()) return fail_with_usage("missing <port>");
  if (args.size() == 1) return fail_with_usage("missing <method>");
  JsonValue params = JsonValue::object();
  if (args.size() > 2) {
    auto parsed = engine::parse_json_bounded(args[2], engine::kMaxParamNesting);
    if (!parsed) return fail("bad JSON params: " + parsed.error());
    params = std::move(*parsed);
  }
  if (args.size() > 3) return fail("unexpected argument `" + args[3] + "`");
  const std::string address = mcp::control_address(args[0]);
  if (auto local = mcp::check_loopback_address(address); !local) return fail(local.error());
  auto backend = mcp::ConnectedBackend::connect(address);
  if (!backend) return fail(connect_failure(address, backend.error(), args[0]));
  auto result = (*backend)->call(args[1], std::move(params));
  if (!result) return fail(result.error());
  out_line(jsonbook::json_text(*result, 2));
  return {};
}

// The folders the MCP tools may open and save in: each --root, else the folder of --in,
// else the working folder.
std::expected<std::vector<std::filesystem::path>, std::string> mcp_roots(const ParsedArgs& parsed) {
  std::vector<std::filesystem::path> roots;
  for (const auto& [name, value] : parsed.options) {
    if (name != "root") continue;
    std::error_code error;
    if (!std::filesystem::is_directory(value, error)) return std::unexpected("--root `" + value + "` is not a folder");
    roots.emplace_back(value);
  }
  if (!roots.empty()) return roots;
  if (const auto in = parsed.option("in")) {
    const std::filesystem::path folder = std::filesystem::absolute(*in).parent_path();
    roots.push_back(folder);
  } else {
    roots.push_back(std::filesystem::current_path());
  }
  return roots;
}

// `mcp [--connect PORT] [--in FILE | --sample NAME] [--root DIR]...`: the MCP server on
// standard input and output, bridged to the desktop program or on an engine of its own.
Outcome cmd_mcp(Args args) {
  // Standard input carries the protocol, so the password comes only from a file.
  static constexpr std::string_view kOptions[] = {"connect", "in", "sample", "root", kPasswordFile};
  auto parsed = parse_checked(args, kOptions, {}, {}, 0);
  if (!parsed) return fail(parsed.error());
  auto roots = mcp_roots(*parsed);
  if (!roots) return fail(roots.error());
  std::unique_ptr<mcp::Backend> backend;
  if (const auto port = parsed->option("connect")) {
    const std::string address = mcp::control_address(*port);
    if (auto local = mcp::check_loopback_address(address); !local) return fail(local.error());
    auto connected = mcp::ConnectedBackend::connect(address);
    if (!connected) return fail(connect_failure(address, connected.error(), "PORT"));
    backend = std::move(*connected);
  } else {
    std::optional<Engine> engine;
    if (const auto in = parsed->option("in")) {
      auto opened = open_input_workbook(*in, *parsed, true, false);
      if (!opened) return fail(opened.error());
      engine = std::move(*opened);
    } else if (const auto sample = parsed->option("sample")) {
      engine.emplace();
      if (auto made = cli_execute(*engine, "file.new", JsonValue{{"sample", *sample}}); !made)
        return fail(made.error());
    } else {
      engine = new_workbook_engine();
    }
    backend = std::make_unique<mcp::HeadlessBackend>(std::move(*engine));
  }
  backend->set_roots(*roots);
  err_line("tabulon-cli: MCP server on stdio (" + backend->describe() + ")");
  mcp::McpServer server{std::move(backend)};
  // Standard input and output carry only the protocol; the C++ streams read and write them
  // with buffers of their own.
  std::ios::sync_with_stdio(false);
  auto served = mcp::mcp_serve(server, std::cin, std::cout);
  if (!served) return fail(served.error());
  return {};
}

}  // namespace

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
    if (!arg.starts_with("--") || arg.size() <= 2) {
      parsed.positionals.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (std::ranges::find(value_options, name) != value_options.end()) {
      if (equals != std::string::npos) {
        parsed.options.emplace_back(name, arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        parsed.options.emplace_back(name, args[++i]);
      } else {
        return fail("--" + name + " needs a value");
      }
    } else if (equals == std::string::npos && std::ranges::find(flags, name) != flags.end()) {
      parsed.flags.push_back(name);
    } else {
      return fail("unknown option --" + name);
    }
  }
  return parsed;
}

namespace {

// The exit status of an outcome, after standard output is flushed and a failure printed.
int exit_status(const Outcome& outcome) {
  if (std::fflush(stdout) != 0) exit_on_stdout_error(errno);
  if (outcome) return 0;
  std::fprintf(stderr, "tabulon-cli: %s\n", outcome.error().c_str());
  return 1;
}

template <Outcome (*Run)(Args)>
int run_command(Args args) {
  return exit_status(Run(args));
}

// `check` gives its own status (1 for a difference, 2 for bad arguments).
int run_check(Args args) {
  const int status = cmd_check(args);
  if (std::fflush(stdout) != 0) exit_on_stdout_error(errno);
  return status;
}

int run_version(Args) {
  out_line(kVersion);
  return exit_status({});
}

// The subcommands: the usage lines each adds to the tool's usage, and the help `NAME --help`
// prints after them (what each option does and one example). Dispatch, usage and help are
// all read from this table.
struct Subcommand {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;
  int (*run)(Args);  ///< the exit status
};

constexpr Subcommand kSubcommands[] = {
    {"info",
     "  tabulon-cli info <file> [--json]                      sheets, used ranges, tables, charts, names\n"
     "                     [--password-file FILE | --password-stdin]\n",
     "The workbook's sheets (the active one marked *), their used ranges and cell counts, tables,\n"
     "charts, filters and defined names.\n"
     "options:\n"
     "  --json                 everything as one JSON object\n"
     "  --password-file FILE   the password of an encrypted workbook: the file's first line\n"
     "  --password-stdin       the password: the first line of standard input\n"
     "example:\n"
     "  tabulon-cli info book.xlsx\n",
     run_command<cmd_info>},
    {"convert",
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
     run_command<cmd_convert>},
    {"eval",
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
     run_command<cmd_eval>},
    {"cat",
     "  tabulon-cli cat <file> [--range A1:D20] [--sheet S] [--formulas] [--csv]\n"
     "                     [--password-file FILE | --password-stdin]\n",
     "Prints cells as the grid shows them, in aligned columns.\n"
     "options:\n"
     "  --range A1:D20         the cells printed (default: the sheet's used range)\n"
     "  --sheet S              the sheet read (default: the active one)\n"
     "  --formulas             formulas instead of their values\n"
     "  --csv                  comma-separated lines instead of columns\n"
     "  --password-file FILE   the password of an encrypted workbook: the file's first line\n"
     "  --password-stdin       the password: the first line of standard input\n"
     "example:\n"
     "  tabulon-cli cat book.xlsx --range A1:D20\n",
     run_command<cmd_cat_args>},
    {"check",
     "  tabulon-cli check <file-or-dir>... [--json] [--tolerance 1e-9] [--max-report N]\n"
     "                     [--password-file FILE | --password-stdin]\n"
     "                     cached-value calc oracle + XLSX round-trip fidelity (exit 1 on any difference)\n",
     "Recomputes every formula and compares it with the value the file saved, and writes and\n"
     "reads each workbook back; folders are searched for .xlsx and .xlsm files.\n"
     "options:\n"
     "  --json                 the report as JSON\n"
     "  --tolerance X          the largest relative difference still equal (default 1e-9)\n"
     "  --max-report N         the most differences listed per file (default 20)\n"
     "  --password-file FILE   the password of encrypted workbooks: the file's first line\n"
     "  --password-stdin       the password: the first line of standard input\n"
     "example:\n"
     "  tabulon-cli check books/ --max-report 5\n",
     run_check},
    {"run",
     "  tabulon-cli run [--in FILE | --sample NAME] [--cmd 'id={json}']... [--script FILE.jsonl]\n"
     "                     [--out FILE] [--print RANGE] [--quiet]\n"
     "                     [--password-file FILE | --password-stdin]\n",
     "Runs commands (see `tabulon-cli commands`) on a workbook, in order, and prints their results.\n"
     "options:\n"
     "  --in FILE              the workbook worked on (default: a new one)\n"
     "  --sample NAME          a sample workbook instead\n"
     "  --cmd 'ID {json}'      one command and its parameters; may be repeated\n"
     "  --script FILE.jsonl    a file of commands, one a line\n"
     "  --out FILE             saves the workbook there at the end\n"
     "  --print RANGE          prints the range at the end (`used`: the used range)\n"
     "  --quiet                no results printed\n"
     "  --password-file FILE   the password of an encrypted workbook: the file's first line\n"
     "  --password-stdin       the password: the first line of standard input\n"
     "example:\n"
     "  tabulon-cli run --in book.xlsx --cmd 'cell.set {\"cell\":\"B2\",\"input\":\"=A2*2\"}' --out new.xlsx\n",
     run_command<cmd_run>},
    {"commands",
     "  tabulon-cli commands [--json] [--search X]\n",
     "Lists the commands `run`, `send` and the desktop program take, with their parameters.\n"
     "options:\n"
     "  --json                 the list as JSON\n"
     "  --search X             only commands whose id, label or menu holds X\n"
     "example:\n"
     "  tabulon-cli commands --search sheet\n",
     run_command<cmd_commands>},
    {"functions",
     "  tabulon-cli functions [--json] [--search X] [--category C]\n",
     "Lists the worksheet functions with their signatures.\n"
     "options:\n"
     "  --json                 the list as JSON\n"
     "  --search X             only functions whose name or description holds X\n"
     "  --category C           only functions of the category\n"
     "example:\n"
     "  tabulon-cli functions --search lookup\n",
     run_command<cmd_functions>},
    {"mcp",
     "  tabulon-cli mcp [--connect PORT] [--in FILE | --sample NAME] [--root DIR]... [--password-file FILE]\n",
     "Serves the Model Context Protocol on standard input and output, on a workbook of its own or\n"
     "on the desktop program's.\n"
     "options:\n"
     "  --connect PORT         works on the desktop program started with `tabulon --control PORT`\n"
     "  --in FILE              the workbook worked on (default: a new one)\n"
     "  --sample NAME          a sample workbook instead\n"
     "  --root DIR             a folder whose files the tools may open and save (repeatable;\n"
     "                         default: the folder of --in, else the working folder)\n"
     "  --password-file FILE   the password of an encrypted workbook: the file's first line\n"
     "example:\n"
     "  tabulon-cli mcp --in book.xlsx\n",
     run_command<cmd_mcp>},
    {"send",
     "  tabulon-cli send <port> <method> [json]\n",
     "Sends one request to the desktop program started with `tabulon --control PORT` and prints\n"
     "its result.\n"
     "options:\n"
     "  <port>                 the port number (or 127.0.0.1:PORT, [::1]:PORT, localhost:PORT)\n"
     "  <method>               a command id (see `tabulon-cli commands`)\n"
     "  [json]                 the command's parameters as a JSON object\n"
     "example:\n"
     "  tabulon-cli send 7979 document.inspect\n",
     run_command<cmd_send>},
    {"version",
     "  tabulon-cli version\n",
     "Prints the tool's name and version.\n"
     "options: none\n"
     "example:\n"
     "  tabulon-cli version\n",
     run_version},
};

constexpr std::string_view kUsageHead = "Merrow Tessel command line\n\nusage:\n";
constexpr std::string_view kUsageFoot =
    "\n"
    "Every subcommand answers --help (or -h) with its options and an example, and takes\n"
    "--threads N (1 to 64): the threads that compute formulas (default: one per processor).\n"
    "The password of an encrypted workbook is the first line of FILE or of standard input;\n"
    "it is never given on the command line.";

bool asks_for_help(Args args) {
  return std::ranges::any_of(args, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::string subcommand_help(const Subcommand& command) {
  return "usage:\n" + std::string(command.synopsis) + "\n" + std::string(command.help);
}

// Takes `--threads N` (or `--threads=N`) out of the arguments, wherever it stands; the last
// one given counts.
Outcome take_threads_option(std::vector<std::string>& args) {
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
    if (value->empty() || error != std::errc() || stop != end || n < 1 || n > 64) {
      return fail("--threads needs a whole number from 1 to 64, not `" + *value + "`");
    }
    g_recalc_threads = n;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + taken));
  }
  return {};
}

int run_subcommand(std::vector<std::string> all) {
  if (all.empty()) return exit_status(std::unexpected(usage_text()));
  if (auto taken = take_threads_option(all); !taken) return exit_status(taken);
  if (all.empty()) return exit_status(std::unexpected(usage_text()));
  const std::string& word = all[0];
  const Args rest = Args(all).subspan(1);
  if (word == "--version" || word == "-V") return run_version(rest);
  if (word == "help" || word == "--help" || word == "-h") {
    out_line(usage_text());
    return exit_status({});
  }
  const auto* command = std::ranges::find(kSubcommands, word, &Subcommand::name);
  if (command == std::end(kSubcommands)) return exit_status(fail_with_usage("unknown subcommand `" + word + "`"));
  if (asks_for_help(rest)) {
    out(subcommand_help(*command));
    return exit_status({});
  }
  return command->run(rest);
}

std::string usage_text() {
  std::string text(kUsageHead);
  for (const Subcommand& command : kSubcommands) text += command.synopsis;
  text += kUsageFoot;
  return text;
}

}  // namespace

int cli_main(int argc, char** argv) {
  // A closed pipe must show up as a write error, which ends the program quietly.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const std::vector<std::string> all(argv + std::min(argc, 1), argv + argc);
    return run_subcommand(all);
  } catch (const std::bad_alloc&) {
    std::fputs("tabulon-cli: there isn't enough memory to finish; no file was changed\n", stderr);
    return 1;
  }
}

}  // namespace tabulon::cli
