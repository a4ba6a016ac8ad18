// Structured references: Table1[Amount], [@Price], Sales[[#Headers],[Q1]:[Q4]].
#include <algorithm>
#include <optional>

#include "eval_internal.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::calc {

using core::CellError;
using formula::TableSpecifier;

namespace {

// An inclusive span of zero-based sheet positions; select_columns uses it for columns too.
struct RowSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

bool has(const formula::StructuredRef& ref, TableSpecifier spec) {
  return std::find(ref.specifiers.begin(), ref.specifiers.end(), spec) != ref.specifiers.end();
}

// The rows the specifiers select; s..e is the table's range, data rows between header
// and totals rows.
core::CellResult<RowSpan> select_rows(const Evaluator& ev, const formula::StructuredRef& ref,
                                      const model::Table& table) {
  const std::uint32_t s = table.range.start.row;
  const std::uint32_t e = table.range.end.row;
  const std::uint32_t h = table.header_row ? 1 : 0;
  const std::uint32_t t = table.totals_row ? 1 : 0;
  std::optional<RowSpan> data;
  // Left unset when no row lies between header and totals. With both present, 4..9 gives 5..8,
  // while 4..5 gives nothing. Testing e >= t first keeps the unsigned subtraction from wrapping.
  if (e >= t && e - t >= s + h) data = RowSpan{s + h, e - t};

  const bool data_only = ref.specifiers.size() == 1 && ref.specifiers.front() == TableSpecifier::Data;
  if (ref.specifiers.empty() || data_only) {
    if (!data) return std::unexpected(CellError::Ref);
    return *data;
  }
  // Decided before the remaining specifiers, so it overrides any listed with it. The row is the
  // evaluating cell's, and one outside the table's range gives #VALUE!.
  if (has(ref, TableSpecifier::ThisRow)) {
    if (ev.row < s || ev.row > e) return std::unexpected(CellError::Value);
    return RowSpan{ev.row, ev.row};
  }
  if (has(ref, TableSpecifier::All)) return RowSpan{s, e};

  std::optional<RowSpan> span;
  // Grows one contiguous span to cover each part: header 4..4 and data 5..8 become 4..8.
  const auto add = [&span](RowSpan part) {
    if (!span) {
      span = part;
    } else {
      span->first = std::min(span->first, part.first);
      span->last = std::max(span->last, part.last);
    }
  };
  if (has(ref, TableSpecifier::Headers)) {
    if (!table.header_row) return std::unexpected(CellError::Ref);
    add({s, s});
  }
  // An empty data body is skipped here rather than failing, so headers with data still yield the
  // header row.
  if (has(ref, TableSpecifier::Data) && data) add(*data);
  if (has(ref, TableSpecifier::Totals)) {
    if (!table.totals_row) return std::unexpected(CellError::Ref);
    add({e, e});
  }
  // Reached when no specifier added rows, such as data listed twice on a table without a body.
  if (!span) return std::unexpected(CellError::Ref);
  return *span;
}

// Without a first column the whole table width is taken; without a last one, just the first. An
// unknown column name gives #REF!.
core::CellResult<RowSpan> select_columns(const formula::StructuredRef& ref, const model::Table& table) {
  const std::uint32_t left = table.range.start.col;
  if (!ref.first_column) return RowSpan{left, table.range.end.col};
  const auto first = table.column_index(*ref.first_column);
  if (!first) return std::unexpected(CellError::Ref);
  std::size_t last = *first;
  if (ref.last_column) {
    const auto second = table.column_index(*ref.last_column);
    if (!second) return std::unexpected(CellError::Ref);
    last = *second;
  }
  // Column indexes count from the table's left edge and may come in either order: with left 2,
  // indexes 3 and 1 give columns 3..5.
  const auto lo = static_cast<std::uint32_t>(std::min(*first, last));
  const auto hi = static_cast<std::uint32_t>(std::max(*first, last));
  return RowSpan{left + lo, left + hi};
}

}  // namespace

// Finds the table by name, or the one around the evaluating cell when the name is empty, then
// crosses the selected rows with the selected columns into one area.
EvalResult resolve_structured(Evaluator& ev, const formula::StructuredRef& ref) {
  const model::Workbook& wb = ev.context.workbook();
  const model::Table* table = nullptr;
  std::size_t sheet = ev.sheet;
  if (!ref.table.empty()) {
    const auto found = wb.find_table(ref.table);
    if (!found) return EvalResult::error(CellError::Ref);
    // The area must lie on the table's own sheet, which may differ from the evaluating one.
    sheet = found->first;
    table = &wb.sheet(sheet)->tables[found->second];
  } else {
    const model::Sheet* current = wb.sheet(ev.sheet);
    if (current == nullptr) return EvalResult::error(CellError::Ref);
    table = current->table_at(ev.row, ev.col);
    if (table == nullptr) return EvalResult::error(CellError::Ref);
  }
  // Rows are settled first, so their error is the one reported when the columns would fail too.
  const auto rows = select_rows(ev, ref, *table);
  if (!rows) return EvalResult::error(rows.error());
  const auto cols = select_columns(ref, *table);
  if (!cols) return EvalResult::error(cols.error());
  return EvalResult::area(Area{rows->first, cols->first, rows->last, cols->last, sheet});
}

}  // namespace tabulon::calc
