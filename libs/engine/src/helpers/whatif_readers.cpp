#include "helpers/whatif_readers.hpp"

#include <cmath>

#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine {
namespace {

EngineError refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }

EngineResult<std::size_t> prefix_sheet(const model::Workbook& workbook, const SheetPrefix& prefix) {
  if (!prefix.sheet) return workbook.active_sheet;
  if (auto index = workbook.sheet_index(*prefix.sheet)) return *index;
  return std::unexpected(refused("no sheet named `" + *prefix.sheet + "`"));
}

EngineResult<const model::Workbook*> active_workbook(const Engine& engine) {
  TB_TRY(const Document* doc, engine.active_document());
  return doc->workbook.get();
}

}  // namespace

EngineResult<SheetCell> param_cell_ref(const Engine& engine, const std::optional<std::string>& text,
                                       std::string_view key) {
  TB_TRY(const model::Workbook* workbook, active_workbook(engine));
  if (!text) return std::unexpected(refused("missing `" + std::string(key) + "`"));
  const SheetPrefix prefix = split_sheet_prefix(*text);
  TB_TRY(const std::size_t sheet, prefix_sheet(*workbook, prefix));
  const auto cell = core::parse_cell_prefix(core::trim_white_space(prefix.rest));
  if (!cell || !cell->rest.empty()) {
    return std::unexpected(refused("`" + std::string(key) + "` is not a cell: `" + *text + "`"));
  }
  return SheetCell{sheet, {cell->row, cell->col}};
}

EngineResult<SheetRange> read_range_text(const model::Workbook& workbook, std::string_view text) {
  const SheetPrefix prefix = split_sheet_prefix(text);
  TB_TRY(const std::size_t sheet, prefix_sheet(workbook, prefix));
  auto range = core::RangeRef::parse_a1(core::trim_white_space(prefix.rest));
  if (!range) return std::unexpected(refused("not a range: `" + std::string(text) + "`"));
  if (range->spans_all_rows() || range->spans_all_columns()) {
    // A whole row or column means the part of it that holds something.
    if (const auto used = workbook.sheets[sheet]->used_range()) {
      if (const auto cut = core::RangeRef::intersect(*range, *used)) range = cut;
    }
  }
  return SheetRange{sheet, *range};
}

EngineResult<SheetRange> param_range_on_sheet(const Engine& engine, const std::optional<std::string>& text,
                                              std::string_view key) {
  TB_TRY(const model::Workbook* workbook, active_workbook(engine));
  if (!text) return std::unexpected(refused("missing `" + std::string(key) + "`"));
  return read_range_text(*workbook, *text);
}

EngineResult<CellList> parse_result_cells(const model::Workbook& workbook, std::string_view text, std::size_t limit) {
  CellList list{workbook.active_sheet, {}};
  bool first = true;
  const std::string too_many = "too many cells (at most " + std::to_string(limit) + ")";
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = core::trim_white_space(text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    TB_TRY(const SheetRange read, read_range_text(workbook, piece));
    if (first) {
      list.sheet = read.sheet;
      first = false;
    } else if (read.sheet != list.sheet) {
      return std::unexpected(refused("all cells must be on one sheet"));
    }
    if (read.range.cell_count() > limit) return std::unexpected(refused(too_many));
    for (std::uint32_t row = read.range.start.row; row <= read.range.end.row; ++row) {
      for (std::uint32_t col = read.range.start.col; col <= read.range.end.col; ++col) {
        const core::CellRef cell{row, col};
        if (std::ranges::find(list.cells, cell) == list.cells.end()) list.cells.push_back(cell);
      }
    }
    if (list.cells.size() > limit) return std::unexpected(refused(too_many));
  }
  return list;
}

JsonValue value_to_json_recursive(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      return nullptr;
    case core::ValueKind::Number:
      return std::isfinite(value.as_number()) ? JsonValue(value.as_number()) : JsonValue(nullptr);
    case core::ValueKind::Text:
      return std::string(value.as_text());
    case core::ValueKind::Bool:
      return value.as_bool();
    case core::ValueKind::Error:
      return std::string(value.as_error().text());
    case core::ValueKind::Array: {
      const core::Array& array = value.as_array();
      if (array.rows() == 0 || array.cols() == 0) return nullptr;
      return value_to_json_recursive(array.at(0, 0));
    }
  }
  return nullptr;
}

}  // namespace tabulon::engine
