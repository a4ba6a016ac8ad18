// Small helpers shared by the engine tests.
#pragma once

#include <memory>
#include <string>

#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::testing {

/// An engine with one untitled workbook of `sheets` sheets.
inline Engine engine_with_workbook(std::uint64_t sheets = 1) {
  Engine engine;
  engine.prefs.sheets_in_new_workbook = sheets;
  engine.new_workbook();
  return engine;
}

inline Document& active_doc(Engine& engine) { return engine.documents[engine.active]; }

/// The body that writes one number into a cell of a sheet and lists it.
inline auto put_number(std::size_t sheet, std::uint32_t row, std::uint32_t col, double x) {
  return [=](Txn& txn) -> EngineResult<JsonValue> {
    model::sheet_make_mut(txn.workbook.sheets[sheet]).put_value(row, col, core::Value::number(x));
    txn.changed.push_back({sheet, row, col});
    return JsonValue::object();
  };
}

inline double number_at(const Document& doc, std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  return doc.workbook->sheet(sheet)->value_at(row, col).as_number();
}

}  // namespace tabulon::engine::testing
