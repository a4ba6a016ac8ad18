// Small fixtures for the edit module's tests: an engine with a workbook, commands by
// JSON text, and readers of the active document.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"
#include "test_support.hpp"

namespace tabulon::engine::edit_testing {

inline Engine engine_with_book(std::uint64_t sheets = 1) { return testing::engine_with_workbook(sheets); }

inline Document& doc(Engine& engine) { return testing::active_doc(engine); }

/// Runs a command with parameters given as JSON text; the result or the error's text.
inline std::expected<JsonValue, std::string> run(Engine& engine, std::string_view id, std::string_view params = "{}") {
  return engine.run(id, JsonValue::parse(params));
}

inline const model::Sheet& sheet_of(Engine& engine, std::size_t sheet = 0) { return *doc(engine).workbook->sheet(sheet); }

inline std::optional<model::Cell> cell_at(Engine& engine, std::string_view a1, std::size_t sheet = 0) {
  const core::CellRef ref = *core::CellRef::parse_a1(a1);
  return sheet_of(engine, sheet).cell(ref.row, ref.col);
}

/// The formula text at the cell, or "" when it holds none.
inline std::string formula_at(Engine& engine, std::string_view a1) {
  const std::optional<model::Cell> cell = cell_at(engine, a1);
  return cell.has_value() && cell->formula ? cell->formula->text : std::string();
}

inline std::string format_at(Engine& engine, std::string_view a1) {
  const core::CellRef ref = *core::CellRef::parse_a1(a1);
  const model::Workbook& book = *doc(engine).workbook;
  return std::string(book.styles.get(book.sheet(0)->style_index_at(ref.row, ref.col)).number_format());
}

inline void select(Engine& engine, std::string_view range, std::string_view active) {
  Document& d = doc(engine);
  d.selection.ranges = {*core::RangeRef::parse_a1(range)};
  d.selection.active = d.selection.anchor = *core::CellRef::parse_a1(active);
}

}  // namespace tabulon::engine::edit_testing
