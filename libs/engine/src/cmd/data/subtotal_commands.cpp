// Subtotals: under each run of equal keys a row is inserted with a label, SUBTOTAL formulas
// and bold text, the run is grouped, and a grand total row closes the block. Every total row
// goes in with one row insert at all the places (rows inserted one at a time would shift the
// rows below and rewrite every formula once per group); then the labels, formulas, bold and
// groups are written in one more edit, each entered as typing would enter it (an edit per
// group would recalculate and check the whole sheet once per group). The command is one undo
// step and one entry in the action log, and a failing step gives the workbook back as it was.
// Flash Fill of the data tab is the fill module's.
#include <string>
#include <unordered_map>

#include "cmd/data/data_commands.hpp"
#include "cmd/data/data_range.hpp"
#include "helpers/autofilter.hpp"
#include "helpers/group_join.hpp"
#include "helpers/line_support.hpp"
#include "helpers/style_rewrite.hpp"
#include "helpers/typed_input.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::data {
namespace {

struct SubtotalParams {
  std::optional<std::string> range;
  std::optional<ColumnParam> group_by;
  std::optional<std::string> function;
  std::optional<std::vector<JsonValue>> columns;
  std::optional<bool> header;  ///< taken for callers that send it; the first row is always the header
  static const jsonbook::RecordSpec& record_spec() {
    using P = SubtotalParams;
    static const jsonbook::RecordTable table(
        "SubtotalParams", {param<&P::range>("range"), param<&P::group_by>("groupBy"), param<&P::function>("function"),
                           param<&P::columns>("columns"), param<&P::header>("header")});
    return table.spec();
  }
};

struct SubtotalFunction {
  std::string_view name;
  int number;
  std::string_view word;
};
constexpr SubtotalFunction kFunctions[] = {
    {"average", 1, "Average"}, {"count", 3, "Count"},     {"max", 4, "Max"},
    {"min", 5, "Min"},         {"product", 6, "Product"}, {"sum", 9, "Total"},
};

const SubtotalFunction& function_named(const std::optional<std::string>& name) {
  for (const SubtotalFunction& f : kFunctions) {
    if (name && *name == f.name) return f;
  }
  return kFunctions[5];
}

struct KeyRun {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::string key;
};

std::string cell_text(std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); }

std::string column_span_text(std::uint32_t col, std::uint32_t first, std::uint32_t last) {
  if (first == last) return cell_text(first, col);
  return cell_text(first, col) + ":" + cell_text(last, col);
}

// The style an empty position shows: its row's, else its column's, else the first.
std::uint32_t line_style_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  if (const auto line = sheet.rows.find(row); line != sheet.rows.end() && line->second.style) return *line->second.style;
  if (const auto line = sheet.cols.find(col); line != sheet.cols.end() && line->second.style) return *line->second.style;
  return 0;
}

// Writes the subtotal block's cells, bold and groups inside one edit, with the total rows
// already in place.
class TotalsWriter {
 public:
  TotalsWriter(Txn& txn, std::size_t sheet)
      : txn_(txn), index_(sheet), sheet_(model::sheet_make_mut(txn.workbook.sheets[sheet])) {}

  // The input entered at the cell as typed: a formula joins its neighbours' group.
  EngineStatus enter(std::uint32_t row, std::uint32_t col, std::string_view input) {
    TB_TRY(std::optional<model::Cell> content, cell_input_to_content(input, index_, row, col, txn_.workbook));
    if (content && content->formula) content->formula = joined_formula(sheet_, row, col, content->formula);
    if (content) {
      sheet_.set_cell(row, col, *std::move(content));
    } else {
      sheet_.remove_cell(row, col);
    }
    txn_.changed.push_back({index_, row, col});
    return {};
  }

  void totals(const SubtotalFunction& fn, const std::vector<std::uint32_t>& columns, std::uint32_t row,
              std::uint32_t first, std::uint32_t last, EngineStatus& status) {
    for (const std::uint32_t col : columns) {
      if (!status) return;
      status = enter(row, col, "=SUBTOTAL(" + std::to_string(fn.number) + "," + column_span_text(col, first, last) + ")");
    }
  }

  // Bold over the row's cells from `first_col` to `last_col`, stored or not, as the
  // formatting command gives a block; a position is written only when its style changes.
  void bold(std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) {
    sheet_.cells.restyle_rect(core::RangeRef{{row, first_col}, {row, last_col}}, /*empty_too=*/true,
                              [&](std::uint32_t r, std::uint32_t c,
                                  std::optional<std::uint32_t> old) -> std::optional<std::uint32_t> {
                                const std::uint32_t shown = old ? *old : line_style_at(sheet_, r, c);
                                auto [it, fresh] = bold_of_.try_emplace(shown, 0);
                                if (fresh) it->second = restyle_font_flags(txn_.workbook.styles, shown, set_bold, true);
                                if (it->second == shown) return std::nullopt;
                                return it->second;
                              });
  }

  // One outline level more for the rows first to last, at most the deepest level.
  void group(std::uint32_t first, std::uint32_t last) {
    model::LineMap& lines = sheet_.rows;
    auto it = lines.lower_bound(first);
    for (std::uint64_t line = first; line <= last; ++line) {
      const auto l = static_cast<std::uint32_t>(line);
      if (it == lines.end() || it->first != l) it = lines.emplace_hint(it, l, model::LineInfo{});
      it->second.outline = static_cast<std::uint8_t>(std::min<int>(it->second.outline + 1, 7));
      ++it;
    }
  }

 private:
  Txn& txn_;  // the edit being built; outlives this
  std::size_t index_;
  model::Sheet& sheet_;
  std::unordered_map<std::uint32_t, std::uint32_t> bold_of_;  // old style id -> bold one
};

EngineResult<JsonValue> subtotal(Engine& engine, const JsonValue& params) {
  TB_TRY(const SubtotalParams p, read_params<SubtotalParams>(params));
  TB_TRY(const core::RangeRef range, data_target_range(engine, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  if (range.end.row == range.start.row) {
    return std::unexpected(failed_error_from_str("Select a block with a header row and at least one row of data."));
  }
  const std::uint32_t group_col =
      (p.group_by ? column_param(*p.group_by, range.start.col) : std::nullopt)
          .and_then([](std::uint32_t c) { return c <= core::kLastCol ? std::optional(c) : std::nullopt; })
          .value_or(range.start.col);
  const SubtotalFunction& fn = function_named(p.function);
  std::vector<std::uint32_t> columns;
  if (p.columns) {
    for (const std::uint32_t col : collect_dedup_columns(*p.columns, range.start.col)) {
      if (col <= core::kLastCol) columns.push_back(col);
    }
  } else {
    columns.push_back(range.end.col);
  }

  std::vector<KeyRun> runs;
  for (std::uint64_t row = std::uint64_t{range.start.row} + 1; row <= range.end.row;) {
    const auto first = static_cast<std::uint32_t>(row);
    std::string key = plain_value_text(sheet->value_at(first, group_col));
    std::uint64_t last = row;
    while (last + 1 <= range.end.row &&
           plain_value_text(sheet->value_at(static_cast<std::uint32_t>(last + 1), group_col)) == key) {
      ++last;
    }
    runs.push_back({first, static_cast<std::uint32_t>(last), std::move(key)});
    row = last + 1;
  }
  const std::uint64_t grand = std::uint64_t{range.end.row} + runs.size() + 1;
  if (grand > core::kLastRow) {
    return std::unexpected(failed_error_from_str("There isn't room below the block for the subtotal rows."));
  }

  // Every total row goes in at once, under its run, and the grand total under the last one;
  // each run then sits lower by the total rows above it.
  std::vector<sheet::LineSpan> places;
  for (const KeyRun& run : runs) places.push_back({run.last + 1, 1});
  places.push_back({range.end.row + 1, 1});
  if (sheet->protection && !sheet->protection->format_cells) return std::unexpected(protected_sheet_error());
  const std::size_t index = workbook.active_sheet;
  TB_TRY_STATUS(sheet::insert_lines_at(engine, index, false, places));
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    TotalsWriter out(txn, index);
    EngineStatus status;
    for (std::size_t k = 0; k < runs.size() && status; ++k) {
      const std::uint32_t first = runs[k].first + static_cast<std::uint32_t>(k);
      const std::uint32_t last = runs[k].last + static_cast<std::uint32_t>(k);
      status = out.enter(last + 1, group_col, runs[k].key + " " + std::string(fn.word));
      out.totals(fn, columns, last + 1, first, last, status);
      if (!status) break;
      out.bold(last + 1, range.start.col, range.end.col);
      out.group(first, last);
    }
    const auto grand_row = static_cast<std::uint32_t>(grand);
    if (status) status = out.enter(grand_row, group_col, "Grand " + std::string(fn.word));
    out.totals(fn, columns, grand_row, range.start.row + 1, grand_row - 1, status);
    TB_TRY_STATUS(std::move(status));
    return JsonValue();
  }));
  return JsonValue{{"groups", runs.size()}};
}

const jsonbook::RecordSpec& flash_fill_spec() { return command_spec_by_id("edit.flashFill")->params_spec(); }

EngineResult<JsonValue> flash_fill(Engine& engine, const JsonValue& params) {
  const CommandSpec* spec = command_spec_by_id("edit.flashFill");
  if (spec == nullptr) return std::unexpected(EngineError::unknown_command("edit.flashFill"));
  return spec->run(engine, params);
}

}  // namespace

std::vector<CommandSpec> subtotal_rows() {
  return {
      {.id = "data.subtotal", .label = "Subtotal", .menu = {"Data", "Outline"},
       .params = R"({range?, groupBy: "A", function?: sum|count|average|max|min|product, columns: ["C"], header?: true})",
       .enabled = enabled_when_workbook_open, .run = subtotal, .params_spec = &SubtotalParams::record_spec},
      {.id = "data.flashFill", .label = "Flash Fill", .menu = {"Data", "Data Tools"}, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = flash_fill, .params_spec = &flash_fill_spec},
  };
}

}  // namespace tabulon::engine::data
