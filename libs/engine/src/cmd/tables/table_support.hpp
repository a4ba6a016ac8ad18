// What the table commands share: finding the table a command works on, the table-name
// rule and the text a header cell gives a column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine::tables {

/// A table by place: its sheet and its position in the sheet's list.
struct TablePlace {
  std::size_t sheet;
  std::size_t index;
};

/// The table named `name` on any sheet (ASCII case ignored), else the table holding the
/// active cell; "select a cell in a table" when there is none.
[[nodiscard]] EngineResult<TablePlace> find_target_table(const Engine& engine, const std::optional<std::string>& name);

/// Whether the text may name a table: a letter, "_" or "\" first, then letters, digits,
/// "." and "_", and not a cell reference by itself.
[[nodiscard]] bool is_valid_table_name(std::string_view name);

/// A header cell's value as a column name: an error's text, else the value's text (empty
/// when it has none).
[[nodiscard]] std::string header_value_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col);

/// Rewrites the table's whole totals row from its column records: SUBTOTAL formulas,
/// labels, or nothing. Does nothing for a table without a totals row.
void write_table_totals_row(model::Sheet& sheet, const model::Table& table);

/// Moves the cells of columns `first_col`..`last_col` from `row` down one row, as inserting
/// cells there does: formulas, notes, rule ranges, merges and the other records follow.
/// Refused, changing nothing, where another table would be cut or cells pushed off the sheet.
[[nodiscard]] EngineStatus insert_cell_row(Txn& txn, std::size_t sheet, std::uint32_t row, std::uint32_t first_col,
                                           std::uint32_t last_col);

inline constexpr std::string_view kInvalidName = "The name that you entered is not valid.";
inline constexpr std::string_view kTakenName = "The name entered already exists. Enter a unique name.";

}  // namespace tabulon::engine::tables
