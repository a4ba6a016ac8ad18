#include "cmd/tables/table_support.hpp"

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::tables {

EngineResult<TablePlace> find_target_table(const Engine& engine, const std::optional<std::string>& name) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (name) {
    if (const auto found = workbook.find_table(*name)) return TablePlace{found->first, found->second};
    return std::unexpected(EngineError::invalid_params("table", "no table named `" + *name + "`"));
  }
  const std::size_t s = workbook.active_sheet;
  if (s < workbook.sheets.size()) {
    const auto& tables = workbook.sheets[s]->tables;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].range.contains(doc->selection.active)) return TablePlace{s, i};
    }
  }
  return std::unexpected(EngineError::unavailable("table", "select a cell in a table"));
}

bool is_valid_table_name(std::string_view name) {
  if (name.empty()) return false;
  std::size_t pos = 0;
  const char32_t first = core::decode_utf8(name, pos);
  if (!core::is_alphabetic(first) && first != U'_' && first != U'\\') return false;
  while (pos < name.size()) {
    const char32_t c = core::decode_utf8(name, pos);
    if (!core::is_alphabetic(c) && !core::is_numeric(c) && c != U'.' && c != U'_') return false;
  }
  // A name that reads as a cell by itself ("A1", "$B$2") would be taken for the cell.
  const std::optional<core::CellPrefix> cell = core::parse_cell_prefix(name);
  return !(cell && cell->rest.empty());
}

std::string header_value_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value value = sheet.value_at(row, col);
  if (value.is_error()) return std::string(value.as_error().text());
  return value.to_text().value_or(std::string());
}

}  // namespace tabulon::engine::tables
