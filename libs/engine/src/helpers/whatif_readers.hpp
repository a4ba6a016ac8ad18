// The readers the what-if and analysis commands share: one cell, one range, a list of cells
// on one sheet, and a cell value as the JSON those commands report.
//
//   TB_TRY(const SheetCell set, param_cell_ref(engine, p.set, "set"));
//   TB_TRY(const CellList cells, parse_result_cells(*doc->workbook, "B2:B4,C2", 32));
//   JsonValue shown = value_to_json_recursive(sheet.value_at(1, 1));   // 5, "x", "#N/A", null
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/jsonbook/record.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {
class Engine;

/// A number parameter that may also come as a text the command reads itself ("95%", "1,5").
struct NumberOrText {
  std::variant<double, std::string> given;
};

struct SheetCell {
  std::size_t sheet = 0;
  core::CellRef cell;
};

struct SheetRange {
  std::size_t sheet = 0;
  core::RangeRef range;
};

struct CellList {
  std::size_t sheet = 0;
  std::vector<core::CellRef> cells;  ///< in order of first appearance, no repeats
};

/// One cell given as text under `key`, with an optional sheet prefix (default the active
/// sheet). Absent: "missing `key`"; not one cell: "`key` is not a cell: `text`".
[[nodiscard]] EngineResult<SheetCell> param_cell_ref(const Engine& engine, const std::optional<std::string>& text,
                                                     std::string_view key);

/// One range given as text under `key`; whole rows and columns are cut to the used range.
[[nodiscard]] EngineResult<SheetRange> param_range_on_sheet(const Engine& engine,
                                                            const std::optional<std::string>& text,
                                                            std::string_view key);

/// A range text with an optional sheet prefix on the workbook: "not a range: `text`", "no
/// sheet named `name`".
[[nodiscard]] EngineResult<SheetRange> read_range_text(const model::Workbook& workbook, std::string_view text);

/// Cells and ranges separated by ",", all on one sheet, at most `limit` cells (checked
/// before each piece is expanded and after). No piece: empty, on the active sheet.
[[nodiscard]] EngineResult<CellList> parse_result_cells(const model::Workbook& workbook, std::string_view text,
                                                        std::size_t limit);

/// A cell value as plain JSON: empty and non-finite numbers null, errors their text, an
/// array its first element.
[[nodiscard]] JsonValue value_to_json_recursive(const core::Value& value);

}  // namespace tabulon::engine

namespace tabulon::jsonbook {

template <>
struct Codec<engine::NumberOrText> {
  static ReadStatus read(Reader& reader, engine::NumberOrText& out) {
    if (reader.peek_ws() == '"') {
      auto text = reader.take_string();
      if (!text) return std::unexpected(std::move(text).error());
      out.given = std::string(*text);
      return {};
    }
    auto number = reader.read_f64();
    if (!number) return std::unexpected(std::move(number).error());
    out.given = *number;
    return {};
  }
};
template <>
struct ShapeOf<engine::NumberOrText> {
  static constexpr FieldShape shape{json_kind::kNumber | json_kind::kString};
};

}  // namespace tabulon::jsonbook
