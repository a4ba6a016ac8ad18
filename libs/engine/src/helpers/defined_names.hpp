// What the defined-name commands share: the rule for a valid name, names made from labels,
// scope texts, and the formulas a change of names makes stale.
//
//   is_valid_defined_name("Sales_2024");   // true
//   is_valid_defined_name("A1");           // false: a cell reference
//   name_from_label("Q1-West");            // "Q1_West"
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/document.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::formulas {

/// The longest defined name, in UTF-8 bytes.
inline constexpr std::size_t kMaxNameBytes = 255;
/// The scope text of a workbook-level name.
inline constexpr std::string_view kWorkbookScope = "Workbook";

/// Whether the text may name a range: 1 to 255 bytes; first a letter, "_" or "\"; then
/// letters, digits, ".", "?", "\" and "_"; not a cell reference (A1), not one of the R1C1
/// shapes (R, C, R1C1, RC3, ...) and not TRUE or FALSE, which formulas would read as
/// themselves.
[[nodiscard]] bool is_valid_defined_name(std::string_view text);

/// The name a label gives: trimmed, every character other than a letter, digit or "."
/// turned into "_", and "_" put in front when that alone is no valid name; empty for none.
[[nodiscard]] std::string name_from_label(std::string_view label);

/// A scope text: "Workbook" (exactly) for the workbook, else a sheet by name (ASCII case
/// folded). A name that no sheet has fails as the running command's "no such sheet".
[[nodiscard]] EngineResult<std::optional<std::size_t>> scope_from_text(const model::Workbook& workbook,
                                                                       std::string_view text);

/// Whether `name` has this name (ASCII case folded) and exactly this scope.
[[nodiscard]] bool names_match(const model::DefinedName& name, std::string_view text, std::optional<std::size_t> scope);

/// Every formula cell that reads one of the names (ASCII case folded), itself or through the
/// formulas of other names: the cells a change of those names makes stale.
[[nodiscard]] std::vector<ChangedCell> name_reader_cells(const model::Workbook& workbook,
                                                         std::span<const std::string> names);

/// What a change of the names recalculates: their readers (`name_reader_cells` of the
/// changed workbook) and the volatile formulas of the document, which may reach any name
/// (INDIRECT of a name's text).
[[nodiscard]] std::vector<ChangedCell> cells_after_name_change(const Document& doc, const model::Workbook& changed,
                                                               std::span<const std::string> names);

}  // namespace tabulon::engine::formulas
