// References: resolving A1 and 3-D references to areas, reading areas as values (with
// narrowing of large areas to the used range), implicit intersection and spill references.
#include <algorithm>
#include <array>
#include <utility>
#include <variant>
#include <vector>

#include "eval_internal.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"

namespace tabulon::calc {

using core::CellError;
using core::RangeRef;
using core::Value;
using formula::Expr;

namespace detail {

std::optional<std::size_t> find_sheet(const Evaluator& ev, std::string_view name) {
  // Every reference to another sheet names it: each thread remembers where the names it met
  // last were found. The workbook stays as it is while its context lives, so a name found at
  // a sheet that still bears it is found there again.
  struct Found {
    std::uint64_t context = 0;
    const char* name = nullptr;
    std::size_t size = 0;
    std::size_t index = 0;
  };
  constexpr std::size_t kFound = 16;
  thread_local std::array<Found, kFound> found{};
  const model::Workbook& workbook = ev.context.workbook();
  const auto key = reinterpret_cast<std::uintptr_t>(name.data());
  Found& slot = found[(key >> 3 ^ key >> 11) & (kFound - 1)];
  if (slot.context == ev.context.serial() && slot.name == name.data() && slot.size == name.size() &&
      slot.index < workbook.sheet_count() && core::eq_ignore_ascii_case(workbook.sheet(slot.index)->name, name)) {
    return slot.index;
  }
  const std::optional<std::size_t> index = workbook.sheet_index(name);
  if (index) slot = {ev.context.serial(), name.data(), name.size(), *index};
  return index;
}

core::CellResult<SheetSpan> resolve_sheets(const Evaluator& ev, const formula::SheetPrefix& prefix) {
  if (std::holds_alternative<formula::NoSheet>(prefix)) return SheetSpan{ev.sheet, ev.sheet};
  if (const auto* one = std::get_if<formula::SingleSheet>(&prefix)) {
    const auto index = find_sheet(ev, one->name);
    if (!index) return std::unexpected(CellError::Ref);
    return SheetSpan{*index, *index};
  }
  const auto& span = std::get<formula::SheetSpan>(prefix);
  const auto first = find_sheet(ev, span.first);
  const auto last = find_sheet(ev, span.last);
  if (!first || !last) return std::unexpected(CellError::Ref);
  return SheetSpan{std::min(*first, *last), std::max(*first, *last)};
}

RangeRef reference_rect(const formula::RefArea& area) noexcept {
  // Read in place: every cell reference of every formula passes here.
  if (const auto* cell = std::get_if<formula::CellArea>(&area)) {
    return {{cell->start.row, cell->start.col}, {cell->start.row, cell->start.col}};
  }
  if (const auto* range = std::get_if<formula::RangeArea>(&area)) {
    const auto [top, bottom] = std::minmax(range->start.row, range->end.row);
    const auto [left, right] = std::minmax(range->start.col, range->end.col);
    return {{top, left}, {bottom, right}};
  }
  if (const auto* rows = std::get_if<formula::RowsArea>(&area)) {
    const auto [top, bottom] = std::minmax(rows->first, rows->last);
    return {{top, 0}, {bottom, core::kLastCol}};
  }
  const auto* cols = std::get_if<formula::ColsArea>(&area);
  if (cols == nullptr) return {};  // unreachable: the four kinds are all handled
  const auto [left, right] = std::minmax(cols->first, cols->last);
  return {{0, left}, {core::kLastRow, right}};
}

std::optional<RangeRef> reference_rect_at(const Evaluator& ev, const formula::RefArea& area) noexcept {
  if (ev.ref_dr == 0 && ev.ref_dc == 0) return reference_rect(area);
  const auto b = formula::moved_bounds(area, ev.ref_dr, ev.ref_dc);
  if (!b) return std::nullopt;
  return RangeRef{{b->first_row, b->first_col}, {b->last_row, b->last_col}};
}

}  // namespace detail

core::CellResult<Refs> resolve_reference(Evaluator& ev, const formula::Reference& ref) {
  auto sheets = detail::resolve_sheets(ev, ref.sheet);
  if (!sheets) return std::unexpected(sheets.error());
  const std::optional<RangeRef> moved = detail::reference_rect_at(ev, ref.area);
  if (!moved) return std::unexpected(CellError::Ref);
  const RangeRef rect = *moved;
  Refs areas;
  areas.reserve(sheets->last - sheets->first + 1);
  for (std::size_t sheet = sheets->first; sheet <= sheets->last; ++sheet) {
    areas.push_back(Area::from_range(sheet, rect));
  }
  return areas;
}

namespace {

bool sheet_exists(EvalContext& ctx, std::size_t sheet) { return sheet < ctx.workbook().sheet_count(); }

// Cuts the area's end at the used end; the start never moves. Without stored cells or a
// spill it meets the area shrinks to its top-left cell.
RangeRef narrow_to_used(Evaluator& ev, const Area& area) {
  const auto used = used_end(ev.context, area, &ev);
  if (!used) return {{area.start_row, area.start_col}, {area.start_row, area.start_col}};
  const std::uint32_t end_row = std::clamp(used->row, area.start_row, area.end_row);
  const std::uint32_t end_col = std::clamp(used->col, area.start_col, area.end_col);
  return {{area.start_row, area.start_col}, {end_row, end_col}};
}

}  // namespace

std::optional<core::CellRef> used_end(EvalContext& ctx, const Area& area, const Evaluator* reader) {
  std::optional<core::CellRef> end;
  if (const auto stored = ctx.sheet_used_range(area.sheet)) end = stored->end;
  const model::Sheet* sheet = ctx.workbook().sheet(area.sheet);
  if (sheet == nullptr) return end;
  // Only spills the area meets widen it: a spill elsewhere changes nothing this read sees,
  // and the graph already sends every change of a spill to the readers of its cells.
  for (const auto& [anchor, spill] : sheet->spill_areas) {
    if (!RangeRef::intersect(spill, area.range())) continue;
    // A reader's own spill must not hold its read open: it would keep itself at any size.
    if (reader != nullptr && reader->computes_cell && reader->sheet == area.sheet && reader->row == anchor.row &&
        reader->col == anchor.col) {
      continue;
    }
    if (!end) {
      end = spill.end;
      continue;
    }
    end->row = std::max(end->row, spill.end.row);
    end->col = std::max(end->col, spill.end.col);
  }
  return end;
}

RangeRef read_extent(Evaluator& ev, const Area& area) {
  if (area.cell_count() <= kNarrowAboveCells || !sheet_exists(ev.context, area.sheet)) return area.range();
  if (ev.reads_in_full && area.cell_count() <= kMaxAreaCells) return area.range();
  const RangeRef cut = narrow_to_used(ev, area);
  if (cut != area.range()) ev.cut_a_read = true;
  return cut;
}

Value rect_value(Evaluator& ev, std::size_t sheet, const RangeRef& rect) {
  if (rect.cell_count() > kMaxAreaCells) return Value::error(CellError::Num);
  if (auto kept = ev.context.kept_range(sheet, rect)) return std::move(*kept);
  std::vector<Value> cells = ev.context.range_values(sheet, rect);
  auto array = core::Array::create(rect.row_count(), rect.col_count(), std::move(cells));
  if (!array) return Value::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

Value area_value(Evaluator& ev, const Area& area) {
  if (area.is_single_cell()) return ev.context.cell_value(area.sheet, area.start_row, area.start_col);
  return rect_value(ev, area.sheet, read_extent(ev, area));
}

RangeRef clip_whole_lines(Evaluator& ev, const Area& area) {
  const bool whole_cols = area.start_row == 0 && area.end_row == core::kLastRow;
  const bool whole_rows = area.start_col == 0 && area.end_col == core::kLastCol;
  if ((!whole_cols && !whole_rows) || !sheet_exists(ev.context, area.sheet)) return area.range();
  return narrow_to_used(ev, area);
}

EvalResult implicit_intersection(Evaluator& ev, const Expr& operand) {
  return single_value(ev, eval_guarded(ev, operand));
}

EvalResult single_value(Evaluator& ev, EvalResult r) {
  if (r.is_lambda()) return r;
  if (r.is_value()) return r.as_value().to_scalar();
  const Refs& areas = r.as_refs();
  if (areas.size() != 1) return EvalResult::error(CellError::Value);
  const Area& a = areas.front();
  if (a.is_single_cell()) return ev.context.cell_value(a.sheet, a.start_row, a.start_col);
  if (a.start_col == a.end_col && ev.row >= a.start_row && ev.row <= a.end_row) {
    return ev.context.cell_value(a.sheet, ev.row, a.start_col);
  }
  if (a.start_row == a.end_row && ev.col >= a.start_col && ev.col <= a.end_col) {
    return ev.context.cell_value(a.sheet, a.start_row, ev.col);
  }
  return EvalResult::error(CellError::Value);
}

EvalResult spill_reference(Evaluator& ev, const Expr& operand) {
  EvalResult r = eval_guarded(ev, operand);
  if (r.is_error()) return r;
  if (!r.is_refs() || r.as_refs().size() != 1 || !r.as_refs().front().is_single_cell()) {
    return EvalResult::error(CellError::Ref);
  }
  const Area& cell = r.as_refs().front();
  const auto spill = ev.context.spill_range(cell.sheet, cell.start_row, cell.start_col);
  if (!spill) return EvalResult::error(CellError::Ref);
  return EvalResult::area(Area::from_range(cell.sheet, *spill));
}

}  // namespace tabulon::calc
