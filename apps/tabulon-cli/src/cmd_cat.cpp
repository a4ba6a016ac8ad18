// `cat`: cells printed as the grid shows them, in aligned columns or as CSV.
#include "subcommand.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/headless.hpp"

namespace tabulon::cli {

namespace {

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

Outcome cmd_cat_args(Args args) {
  static constexpr std::string_view kOptions[] = {"range", "sheet", kPasswordFile};
  static constexpr std::string_view kFlags[] = {"formulas", "csv", kPasswordStdin};
  static constexpr std::string_view kRequired[] = {"<file>"};
  auto parsed = parse_checked(args, kOptions, kFlags, kRequired, 1);
  if (!parsed) return fail(parsed.error());
  // Formula texts need no computed value.
  auto engine = open_input_workbook(parsed->positionals[0], *parsed,
                                    {.recalculate = !parsed->flag("formulas"), .may_save = false});
  if (!engine) return fail(engine.error());
  return cmd_cat(*engine, parsed->option("range"), parsed->option("sheet"),
                 parsed->flag("formulas"), parsed->flag("csv"));
}

}  // namespace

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

const Subcommand kCatCommand{
    "cat",
    "  tabulon-cli cat <file> [--range A1:D20] [--sheet S] [--formulas] [--csv]\n"
    "                     [--password-file FILE | --password-stdin]\n",
    "Prints cells as the grid shows them, in aligned columns.\n"
    "options:\n"
    "  --range A1:D20         the cells printed (default: the sheet's used range)\n"
    "  --sheet S              the sheet read (default: the active one)\n"
    "  --formulas             formulas instead of their values\n"
    "  --csv                  comma-separated lines instead of columns\n"
    "  --password-file FILE   an encrypted workbook's password: FILE's first line\n"
    "  --password-stdin       the password: the first line of standard input\n"
    "example:\n"
    "  tabulon-cli cat book.xlsx --range A1:D20\n",
    run_command<cmd_cat_args>};

}  // namespace tabulon::cli
