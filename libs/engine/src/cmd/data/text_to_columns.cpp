// data.textToColumns: splits the texts of one column into fields and enters each field into
// its own cell of the row, as typing would. Every source text is read before any cell is
// written, so a destination over the source reads the old texts.
#include "cmd/data/data_commands.hpp"
#include "cmd/data/text_split.hpp"
#include "helpers/typed_input.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

constexpr std::string_view kFieldsDroppedMessage =
    "Some fields would have gone past the last column or row of the sheet and were not entered.";

struct TextToColumnsParams : CellTarget {
  std::optional<std::vector<JsonValue>> delimiters;
  std::optional<std::string> other;
  std::optional<std::vector<JsonValue>> fixed_widths;
  bool treat_consecutive = false;
  std::optional<std::string> text_qualifier;
  AnyParam destination;
  static const jsonbook::RecordSpec& record_spec() {
    using P = TextToColumnsParams;
    return describe_params<P>(
        "TextToColumnsParams", target_params<P>(),
        {param<&P::delimiters>("delimiters"), param<&P::other>("other"), param<&P::fixed_widths>("fixedWidths"),
         param<&P::treat_consecutive>("treatConsecutive"), param<&P::text_qualifier>("textQualifier"),
         param<&P::destination>("destination")});
  }
};

struct SplitOptions {
  std::vector<char32_t> delimiters{U'\t'};
  char32_t qualifier = U'"';
  bool treat_consecutive = false;
  std::optional<std::vector<std::uint64_t>> fixed_widths;
};

char32_t first_char(const std::string& text) {
  std::size_t pos = 0;
  return core::decode_utf8(text, pos);
}

// The text a source cell gives: an error by its name, anything else by its text form.
std::string source_text(const core::Value& value) {
  if (value.is_error()) return value.to_display_text();
  core::CellResult<std::string> text = value.to_text();
  return text ? *std::move(text) : std::string();
}

std::vector<std::string> split_fields(std::string_view text, const SplitOptions& options) {
  if (options.fixed_widths) return data::split_fixed_width_text(text, *options.fixed_widths);
  return data::split_delimited_text(text, options.delimiters, options.treat_consecutive, options.qualifier);
}

EngineResult<JsonValue> commit_data_text_to_columns(Txn& txn, std::size_t sheet_index,
                                                    core::RangeRef source, const SplitOptions& options,
                                                    core::CellRef destination, bool& dropped) {
  if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  std::vector<std::string> texts;
  {
    const model::Sheet& sheet = *txn.workbook.sheets[sheet_index];
    texts.reserve(std::size_t{source.end.row} - source.start.row + 1);
    for (std::uint64_t row = source.start.row; row <= source.end.row; ++row) {
      texts.push_back(source_text(sheet.value_at(static_cast<std::uint32_t>(row), source.start.col)));
    }
  }
  dropped = false;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::uint64_t row = std::uint64_t{destination.row} + i;
    if (row > core::kLastRow) {
      dropped = true;
      break;
    }
    const std::vector<std::string> fields = split_fields(texts[i], options);
    for (std::size_t j = 0; j < fields.size(); ++j) {
      const std::uint64_t col = std::uint64_t{destination.col} + j;
      if (col > core::kLastCol) {
        dropped = true;
        break;
      }
      const auto r = static_cast<std::uint32_t>(row);
      const auto c = static_cast<std::uint32_t>(col);
      // A field written into a PivotTable report would be lost at its next refresh and break
      // it until then: the whole split is refused, before anything is kept.
      for (const model::PivotTable& pivot : txn.workbook.sheets[sheet_index]->pivots)
        if (pivot.last_range ? pivot.last_range->normalized().contains({r, c}) : pivot.anchor == core::CellRef{r, c})
          return std::unexpected(failed_error_from_str("Cannot change this part of a PivotTable report."));
      EngineResult<std::optional<model::Cell>> content =
          cell_input_to_content(fields[j], sheet_index, r, c, txn.workbook);
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
      if (!content) {
        // A field that does not convert (a broken formula) is kept as the text it is.
        const std::uint32_t style = sheet.style_index_at(r, c);
        sheet.set_cell(r, c, model::Cell{core::Value::text_from_str(fields[j]), nullptr, style});
      } else if (*content) {
        sheet.set_cell(r, c, std::move(**content));
      } else {
        sheet.remove_cell(r, c);
      }
      txn.changed.push_back({sheet_index, r, c});
    }
  }
  return JsonValue();
}

}  // namespace

namespace data {

namespace {

EngineResult<JsonValue> text_to_columns(Engine& engine, const JsonValue& params) {
  TB_TRY(const TextToColumnsParams p, read_params<TextToColumnsParams>(params));
  const std::optional<std::string>& reference = reference_text(p.range, p.cell);
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference));
  const core::RangeRef source = ranges.empty() ? core::RangeRef::single({0, 0}) : ranges.front().normalized();
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, reference));
  SplitOptions options;
  if (p.delimiters) options.delimiters = collect_delimiter_chars(*p.delimiters);
  if (p.other && !p.other->empty()) options.delimiters.push_back(first_char(*p.other));
  if (p.fixed_widths) options.fixed_widths = collect_json_uints_text_columns(*p.fixed_widths);
  options.treat_consecutive = p.treat_consecutive;
  if (p.text_qualifier && !p.text_qualifier->empty()) options.qualifier = first_char(*p.text_qualifier);
  TB_TRY(const std::optional<core::CellRef> given, resolve_cell(engine, p.destination, "destination", sheet_index));
  const core::CellRef destination = given.value_or(source.start);
  bool dropped = false;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) {
    return commit_data_text_to_columns(txn, sheet_index, source, options, destination, dropped);
  }));
  if (dropped) engine.ui_requests.emplace_back(MessageRequest{std::string(kFieldsDroppedMessage)});
  return result;
}

}  // namespace

std::vector<CommandSpec> text_to_columns_rows() {
  return {
      {.id = "data.textToColumns", .label = "Text to Columns", .menu = {"Data", "Data Tools"},
       .params = "{range?, delimiters?: [\",\", \"\\t\", \" \", \";\"], other?: \"|\", fixedWidths?: [5, 10], "
                 "treatConsecutive?: bool, textQualifier?: \"\\\"\", destination?: \"B1\"}",
       .enabled = enabled_when_workbook_open, .run = text_to_columns, .params_spec = &TextToColumnsParams::record_spec},
  };
}

}  // namespace data
}  // namespace tabulon::engine
