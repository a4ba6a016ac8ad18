// data.consolidate: up to 255 ranges combined by position or by labels into one table of
// static summaries at a destination cell.
#include <cmath>
#include <limits>
#include <algorithm>
#include <unordered_map>
#include <variant>

#include "cmd/whatif/whatif_commands.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::whatif {

/// The sources: a list of range texts (other members passed over) or one text of ranges
/// joined by ";".
struct SourcesParam {
  // Range texts in the order given, not yet parsed; a malformed one is only met when the run
  // function reads it.
  std::vector<std::string> texts;
};

}  // namespace tabulon::engine::whatif

namespace tabulon::jsonbook {

template <>
struct Codec<engine::whatif::SourcesParam> {
  // Looks at the next character to choose the form. A string is split at each ";" without
  // trimming, so "A1:B2;D1:E2" gives "A1:B2" and "D1:E2". Other input is read as a whole JSON
  // value and must be an array, whose strings are taken unsplit.
  static ReadStatus read(Reader& reader, engine::whatif::SourcesParam& out) {
    if (reader.peek_ws() == '"') {
      auto text = reader.take_string();
      if (!text) return std::unexpected(std::move(text).error());
      const std::string_view all = *text;
      for (std::size_t start = 0;;) {
        const std::size_t semi = all.find(';', start);
        // With no further semicolon the length is `npos`, which takes the rest of the text as the
        // last piece.
        out.texts.emplace_back(all.substr(start, semi == std::string_view::npos ? semi : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
      }
      return {};
    }
    JsonValue list;
    if (auto read = Codec<JsonValue>::read(reader, list); !read) return read;
    if (!list.is_array()) return std::unexpected(ReadError{"invalid type: expected a list of range texts"});
    for (const JsonValue& item : list) {
      if (item.is_string()) out.texts.push_back(item.get<std::string>());
    }
    return {};
  }
};
// Declares the same two JSON kinds that the reader above accepts; the two have to change together.
template <>
struct ShapeOf<engine::whatif::SourcesParam> {
  static constexpr FieldShape shape{json_kind::kArray | json_kind::kString};
};

}  // namespace tabulon::jsonbook

namespace tabulon::engine::whatif {
namespace {

constexpr std::size_t kMaxSources = 255;
// Applies to the sum over all sources, label cells included; a range listed twice counts twice.
constexpr std::uint64_t kMaxSourceCells = 5'000'000;

struct ConsolidateParams {
  std::optional<SourcesParam> sources;
  std::optional<std::string> destination;
  std::optional<std::string> function;
  std::optional<bool> top_row;
  std::optional<bool> left_column;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ConsolidateParams;
    return describe_params<P>("ConsolidateParams",
                              std::array{param<&P::sources>("sources"), param<&P::destination>("destination"),
                                         param<&P::function>("function"), param<&P::top_row>("topRow"),
                                         param<&P::left_column>("leftColumn")});
  }
};

// `Count` takes every non-empty value, `CountNums` only numbers.
enum class ConsolidateFunction : std::uint8_t { Sum, Count, CountNums, Average, Max, Min, Product };

EngineError consolidate_refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }

// Names match exactly, apart from the two listed spellings of `countNums`, so "Sum" is refused. No
// name at all means `Sum`.
EngineResult<ConsolidateFunction> read_function(const std::optional<std::string>& name) {
  using F = ConsolidateFunction;
  if (!name) return F::Sum;
  static constexpr std::pair<std::string_view, F> kNames[] = {
      {"sum", F::Sum},         {"count", F::Count}, {"countNums", F::CountNums}, {"countnums", F::CountNums},
      {"average", F::Average}, {"max", F::Max},     {"min", F::Min},             {"product", F::Product}};
  for (const auto& [text, f] : kNames) {
    if (*name == text) return f;
  }
  return std::unexpected(consolidate_refused("unknown function `" + *name + "`"));
}

using ConsolidateKey = std::variant<std::string, std::uint32_t>;  // a lower-cased label, or a position

struct KeyHash {
  std::size_t operator()(const ConsolidateKey& k) const noexcept { return std::hash<ConsolidateKey>{}(k); }
};

// Keys in the order first met; the index of a key is its output row or column.
struct KeyList {
  std::vector<ConsolidateKey> keys;
  std::vector<std::string> labels;  // the text first met, per key (empty for positions)
  std::unordered_map<ConsolidateKey, std::uint32_t, KeyHash> index;

  // Returns the key's index, giving a new key the next free one. The label is stored only on first
  // sight: "North" followed by "NORTH" share one index, and the output shows "North".
  std::uint32_t index_of(ConsolidateKey key, std::string_view label) {
    // `try_emplace` copies `key` here, which is why it can still be moved into `keys` below.
    const auto [it, added] = index.try_emplace(key, static_cast<std::uint32_t>(keys.size()));
    if (added) {
      keys.push_back(std::move(key));
      labels.emplace_back(label);
    }
    return it->second;
  }
};

// Running totals for one output cell. `product`, `min` and `max` mean something only once
// `count_nums` is above zero; their starting zeros are placeholders.
struct ConsolidateCell {
  std::uint64_t count = 0;
  std::uint64_t count_nums = 0;
  double sum = 0, product = 0, min = 0, max = 0;
};

// The summaries of one output row by column index, ascending; rows are short, and a source
// visits its columns in key order, so the search is mostly a look at the last entry.
struct SummaryRow {
  std::vector<std::pair<std::uint32_t, ConsolidateCell>> cells;

  // Finds or creates the entry for `col`, keeping `cells` sorted. The returned reference lasts
  // only until the next call on this row, since an insertion can move the entries.
  ConsolidateCell& at(std::uint32_t col) {
    if (cells.empty() || cells.back().first < col) return cells.emplace_back(col, ConsolidateCell{}).second;
    // The last entry is at or beyond `col` at this point, so the search cannot return the end and
    // `it` can be read.
    const auto it = std::ranges::lower_bound(cells, col, {}, &std::pair<std::uint32_t, ConsolidateCell>::first);
    if (it->first == col) return it->second;
    return cells.emplace(it, col, ConsolidateCell{})->second;
  }
};

std::string consolidate_label_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                                   std::uint32_t col) {
  // Case is kept because this text is what the output shows; callers lower-case a copy to form the
  // key.
  return std::string(core::trim_white_space(display::shown_text(workbook, sheet, row, col)));
}

// Turns the totals into the value to write. For a cell that met only text, an average gives the
// division error, while sum, max, min and product give 0. A result that overflowed to infinity or
// NaN becomes the number error.
core::Value summary(ConsolidateFunction f, const ConsolidateCell& c) {
  using F = ConsolidateFunction;
  double x = 0;
  switch (f) {
    case F::Sum: x = c.sum; break;
    case F::Count: x = static_cast<double>(c.count); break;
    case F::CountNums: x = static_cast<double>(c.count_nums); break;
    case F::Average:
      if (c.count_nums == 0) return core::Value::error(core::CellError::Div0);
      x = c.sum / static_cast<double>(c.count_nums);
      break;
    case F::Max: x = c.count_nums == 0 ? 0 : c.max; break;
    case F::Min: x = c.count_nums == 0 ? 0 : c.min; break;
    case F::Product: x = c.count_nums == 0 ? 0 : c.product; break;
  }
  if (!std::isfinite(x)) return core::Value::error(core::CellError::Num);
  // A negative zero compares equal to 0 and is replaced by plain 0.0.
  return core::Value::number(x == 0 ? 0.0 : x);
}

struct ConsolidatedCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
};

// Writes the finished table, replacing what was there, formulas included, but keeping each
// destination cell's own style.
EngineStatus commit_data_consolidate(Engine& engine, const std::vector<ConsolidatedCell>& cells, std::size_t sheet_index) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    for (const ConsolidatedCell& c : cells) {
      const std::uint32_t style = sheet.style_index_at(c.row, c.col);
      // An empty result removes an unstyled cell altogether; a styled one stays as a formatted
      // blank.
      if (c.value.is_empty() && style == 0) {
        sheet.remove_cell(c.row, c.col);
      } else {
        sheet.set_cell(c.row, c.col, model::Cell{c.value, nullptr, style});
      }
      txn.changed.push_back({sheet_index, c.row, c.col});
    }
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

// Gathers the sources into per-key totals, lays out labels and summaries in `out`, and commits
// them together. As every source is read before anything is written, a destination overlapping a
// source still summarises the old values.
EngineResult<JsonValue> run_data_consolidate(Engine& engine, const JsonValue& params) {
  TB_TRY(const ConsolidateParams p, read_params<ConsolidateParams>(params));
  TB_TRY(const ConsolidateFunction function, read_function(p.function));
  const bool top = p.top_row.value_or(false), left = p.left_column.value_or(false);
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheet_count()) return std::unexpected(EngineError::no_workbook());
  const std::vector<std::string> texts = p.sources ? p.sources->texts : std::vector<std::string>{};
  if (texts.empty()) return std::unexpected(consolidate_refused("give at least one source range in `sources`"));
  if (texts.size() > kMaxSources) return std::unexpected(consolidate_refused("too many sources (255 max)"));

  SheetRange destination{workbook.active_sheet, {doc->selection.active, doc->selection.active}};
  if (p.destination) {
    TB_TRY(destination, read_range_text(workbook, *p.destination));
  }
  // Only the top-left corner of the destination counts; the table's size comes from the keys
  // found.
  const std::uint32_t dest_row = destination.range.start.row, dest_col = destination.range.start.col;

  KeyList row_keys, col_keys;
  std::vector<SummaryRow> summaries;  // by row key
  std::uint64_t total = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> columns;  // sheet column, key index
  for (const std::string& text : texts) {
    TB_TRY(const SheetRange source, read_range_text(workbook, text));
    total += source.range.cell_count();
    if (total > kMaxSourceCells) return std::unexpected(consolidate_refused("the sources are too large"));
    const model::Sheet& sheet = *workbook.sheets[source.sheet];
    const core::RangeRef r = source.range;
    const std::uint32_t first_row = r.start.row + (top ? 1 : 0), first_col = r.start.col + (left ? 1 : 0);
    // A source with nothing beyond its label row or column is skipped before its labels are read,
    // so it adds no keys.
    if (first_row > r.end.row || first_col > r.end.col) continue;
    columns.clear();
    for (std::uint32_t c = first_col; c <= r.end.col; ++c) {
      if (!top) {
        // By position, the key is the offset within the source: the first columns of B2:C5 and
        // F1:G4 both get key 0 and are combined.
        columns.emplace_back(c, col_keys.index_of(c - first_col, {}));
        continue;
      }
      const std::string label = consolidate_label_text(workbook, sheet, r.start.row, c);
      // A column under a blank label is left out. Two columns of one source with the same label
      // share a key, so their values are combined.
      if (!label.empty()) columns.emplace_back(c, col_keys.index_of(core::to_lower(label), label));
    }
    for (std::uint32_t row = first_row; row <= r.end.row; ++row) {
      std::uint32_t key = 0;
      if (left) {
        const std::string label = consolidate_label_text(workbook, sheet, row, r.start.col);
        if (label.empty()) continue;
        key = row_keys.index_of(core::to_lower(label), label);
      } else {
        key = row_keys.index_of(row - first_row, {});
      }
      // The entry must exist before it is indexed below; a row key met for the first time needs a
      // new SummaryRow.
      if (key >= summaries.size()) summaries.resize(key + 1);
      for (const auto& [col, col_key] : columns) {
        // The entry is created even if the value turns out empty. Its count then stays 0, and the
        // output step leaves that cell blank.
        ConsolidateCell& cell = summaries[key].at(col_key);
        const core::Value v = sheet.value_at(row, col);
        if (v.is_empty()) continue;
        ++cell.count;
        // Text and other non-numeric values add to `count` alone.
        if (!v.is_number()) continue;
        const double x = v.as_number();
        // The first number sets min, max and product, as starting from the zeros would hold the
        // product at 0 and distort min or max. Values 4 and then 6 give min 4, max 6, product 24
        // and sum 10.
        if (cell.count_nums++ == 0) {
          cell.min = cell.max = cell.product = x;
        } else {
          cell.min = std::min(cell.min, x);
          cell.max = std::max(cell.max, x);
          cell.product *= x;
        }
        cell.sum += x;
      }
    }
  }

  const std::uint32_t t = top ? 1 : 0, l = left ? 1 : 0;
  const std::uint64_t n_rows = row_keys.keys.size(), n_cols = col_keys.keys.size();
  // Labels take one extra row or column: with a top row and 3 row keys from row index 0, the table
  // uses 4 rows.
  if (dest_row + t + n_rows > core::kMaxRows || dest_col + l + n_cols > core::kMaxCols) {
    return std::unexpected(
        failed_error_from_str("The consolidated data doesn't fit below and right of the destination."));
  }
  std::vector<ConsolidatedCell> out;
  out.reserve(static_cast<std::size_t>(n_rows * n_cols + n_rows + n_cols));
  const auto label_value = [](const std::string& s) { return core::Value::text_from_str(s); };
  // With both kinds of labels, column labels start one column in and row labels one row down, so
  // the corner cell is not written and keeps its content.
  if (top) {
    for (std::uint32_t j = 0; j < n_cols; ++j) {
      out.push_back({dest_row, dest_col + l + j, label_value(col_keys.labels[j])});
    }
  }
  if (left) {
    for (std::uint32_t i = 0; i < n_rows; ++i) {
      out.push_back({dest_row + t + i, dest_col, label_value(row_keys.labels[i])});
    }
  }
  summaries.resize(n_rows);
  for (std::uint32_t i = 0; i < n_rows; ++i) {
    auto met = summaries[i].cells.begin();
    const auto end = summaries[i].cells.end();
    for (std::uint32_t j = 0; j < n_cols; ++j) {
      core::Value v;
      // Entries are sorted by column, so one forward pass pairs them with `j`. A column without an
      // entry gets an empty value, which clears old content within the table.
      if (met != end && met->first == j) {
        if (met->second.count > 0) v = summary(function, met->second);
        ++met;
      }
      out.push_back({dest_row + t + i, dest_col + l + j, std::move(v)});
    }
  }
  const core::RangeRef written{
      {dest_row, dest_col},
      {static_cast<std::uint32_t>(std::max<std::uint64_t>(dest_row, dest_row + t + n_rows - 1)),
       static_cast<std::uint32_t>(std::max<std::uint64_t>(dest_col, dest_col + l + n_cols - 1))}};
  TB_TRY_STATUS(commit_data_consolidate(engine, out, destination.sheet));
  // `rows` and `columns` count the summaries only, while `range` also covers the labels.
  return JsonValue{{"columns", n_cols}, {"range", written.to_a1()}, {"rows", n_rows}};
}

}  // namespace

// The names in the `.params` text are those registered in `record_spec`, so a renamed parameter
// has to change in both places.
std::vector<CommandSpec> consolidate_rows() {
  return {
      {.id = "data.consolidate",
       .label = "Consolidate…",
       .menu = {"Data", "Data Tools"},
       .params = "{sources: [\"Sheet2!A1:C10\", ..], destination?: \"A1\" (default active cell), function?: "
                 "sum|count|countNums|average|max|min|product, topRow?: bool, leftColumn?: bool (consolidate by "
                 "labels; else by position)}",
       .enabled = enabled_when_workbook_open,
       .run = run_data_consolidate,
       .params_spec = &ConsolidateParams::record_spec},
  };
}

}  // namespace tabulon::engine::whatif
