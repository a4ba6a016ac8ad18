#include "tabulon/model/table.hpp"

#include "tabulon/core/ascii.hpp"

namespace tabulon::model {

std::optional<std::size_t> Table::column_index(std::string_view wanted) const noexcept {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (core::eq_ignore_ascii_case(columns[i].name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<core::RangeRef> Table::data_range() const noexcept {
  const core::RangeRef r = range.normalized();
  const std::int64_t first = std::int64_t{r.start.row} + (header_row ? 1 : 0);
  const std::int64_t last = std::int64_t{r.end.row} - (totals_row ? 1 : 0);
  if (last < first) return std::nullopt;
  return core::RangeRef{{static_cast<std::uint32_t>(first), r.start.col},
                        {static_cast<std::uint32_t>(last), r.end.col}};
}

}  // namespace tabulon::model
