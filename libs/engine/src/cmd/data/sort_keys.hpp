// Sort keys of the lines of a block and the comparison that orders them. The keys are read
// once per line before the sort; the comparison never touches the sheet.
//
//   std::vector<SortKeyValue> table = collect_sort_keys(workbook, sheet, block, false, specs);
//   std::vector<std::uint32_t> order = sorted_line_order(specs, table, match_case);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/sort_key.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::data {

/// One sort level.
struct SortKeySpec {
  std::string by = "values";  ///< "values", "cellColor", "fontColor"; other texts order nothing
  std::optional<std::vector<std::string>> custom_list;
  std::uint32_t index = 0;  ///< the key's sheet column (rows sorted) or sheet row (columns sorted)
  bool descending = false;
};

/// Colour number of a key that asks for a colour where the cell has none.
inline constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

/// The key of one line for one level.
struct SortKeyValue {
  core::Value value;
  std::shared_ptr<const core::ValueSortKey> order;  ///< texts' only: a key per cell would triple the table
  std::uint32_t colour = 0;     ///< 0xRRGGBB, kNoColour, or 0 for keys by value
  std::uint32_t list_pos = 0;   ///< position in the custom list; its size when not in it
};

/// The keys of every line of the block, line by line, one per level
/// (`table[line * specs.size() + level]`).
[[nodiscard]] std::vector<SortKeyValue> collect_sort_keys(const model::Workbook& workbook, const model::Sheet& sheet,
                                                         core::RangeRef block, bool by_columns,
                                                         const std::vector<SortKeySpec>& specs);

/// Lower case before upper case at the first character where the texts differ; texts whose
/// differing characters share a case, or that differ nowhere, are equal.
[[nodiscard]] core::Ordering case_order_cmp(std::string_view a, std::string_view b);

/// Whether line `a` comes before line `b`: the first level that does not tie decides. Blank
/// values go last in both directions on value keys; colour keys reverse whole when descending,
/// so the relation is a strict weak order for any keys.
[[nodiscard]] bool line_before(const std::vector<SortKeySpec>& specs, const std::vector<SortKeyValue>& table,
                               bool match_case, std::uint32_t a, std::uint32_t b);

/// The line offsets 0..n-1 in their sorted order (stable).
[[nodiscard]] std::vector<std::uint32_t> sorted_line_order(const std::vector<SortKeySpec>& specs,
                                                           const std::vector<SortKeyValue>& table, bool match_case);

}  // namespace tabulon::engine::data
