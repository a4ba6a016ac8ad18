#include "helpers/sheet_shift.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tabulon/core/ascii.hpp"
#include "tabulon/model/reference_fields.hpp"

namespace tabulon::engine {
namespace {

using core::CellRef;
using core::RangeRef;

ShiftOp line_op(bool columns, std::uint32_t first, std::uint32_t count, bool insert) {
  if (insert) return ShiftOp{ShiftOp::InsertLines{first, count, columns}};
  return ShiftOp{ShiftOp::DeleteLines{first, count, columns}};
}

// The index rule: where a line index goes; nothing for a deleted line or one pushed past the
// last line.
std::optional<std::uint32_t> shift_index(std::uint32_t x, std::uint32_t first, std::uint32_t count, bool insert,
                                         std::uint32_t last) {
  if (x < first) return x;
  if (insert) {
    const std::uint64_t moved = std::uint64_t{x} + count;
    if (moved > last) return std::nullopt;
    return static_cast<std::uint32_t>(moved);
  }
  if (std::uint64_t{x} < std::uint64_t{first} + count) return std::nullopt;
  return x - count;
}

std::optional<CellRef> shift_cell(CellRef cell, const ShiftOp& op) {
  const std::optional<RangeRef> moved = shift_range({cell, cell}, op);
  if (!moved) return std::nullopt;
  return moved->start;
}

// A filter criterion names a column by its offset in the filtered range: the column strip
// it names is mapped like any range, and a criterion whose column went is dropped.
void shift_criteria(std::vector<model::ColumnCriterion>& criteria, RangeRef old_range, RangeRef new_range,
                    const ShiftOp& op) {
  std::vector<model::ColumnCriterion> kept;
  for (model::ColumnCriterion& criterion : criteria) {
    const std::uint64_t col = std::uint64_t{old_range.start.col} + criterion.first;
    if (col > core::kLastCol) continue;
    const auto c = static_cast<std::uint32_t>(col);
    const std::optional<RangeRef> strip = shift_range({{old_range.start.row, c}, {old_range.end.row, c}}, op);
    if (!strip || strip->start.col != strip->end.col) continue;
    if (strip->start.col < new_range.start.col || strip->start.col > new_range.end.col) continue;
    criterion.first = strip->start.col - new_range.start.col;
    kept.push_back(std::move(criterion));
  }
  criteria = std::move(kept);
}

// The filters' criteria name columns by offset in their range: they follow the range's
// change before the record walk moves the range itself.
void shift_filters(model::Sheet& sheet, const ShiftOp& op) {
  if (sheet.autofilter) {
    if (const std::optional<RangeRef> moved = shift_range(sheet.autofilter->range, op)) {
      shift_criteria(sheet.autofilter->criteria, sheet.autofilter->range, *moved, op);
    }
  }
  for (model::Table& table : sheet.tables) {
    if (const std::optional<RangeRef> moved = shift_range(table.range, op)) {
      shift_criteria(table.filter, table.range, *moved, op);
    }
  }
}

// Moves every range and cell the model lists for the sheet's records; `move_cell` gives a
// cell's new place or nothing when it went.
template <class MoveCell>
void shift_record_fields(model::Sheet& sheet, const ShiftOp& op, MoveCell move_cell) {
  struct Shift : model::ReferenceEditor {
    const ShiftOp& op;
    MoveCell& move_cell;
    Shift(const ShiftOp& o, MoveCell& m) : op(o), move_cell(m) {}
    bool range(const model::FieldPlace&, RangeRef& range) override {
      const std::optional<RangeRef> moved = shift_range(range, op);
      if (moved) range = *moved;
      return moved.has_value();
    }
    bool cell(const model::FieldPlace&, CellRef& cell) override {
      const std::optional<CellRef> moved = move_cell(cell);
      if (moved) cell = *moved;
      return moved.has_value();
    }
  };
  Shift shift(op, move_cell);
  model::edit_references(sheet, shift);
  // A merge shrunk to one cell is no merge; a table whose columns all went is no table.
  std::erase_if(sheet.merges, [](const RangeRef& r) { return r.start == r.end; });
  std::erase_if(sheet.tables, [](const model::Table& t) { return t.columns.empty(); });
}

// The bottom-right corner of an object: the line under it and the offset inside that line.
struct Corner {
  std::uint32_t line = 0;
  double offset = 0;
};

Corner far_corner(const model::Sheet& sheet, const model::Anchor& anchor, bool columns) {
  if (columns) {
    const double right = sheet.col_offset(anchor.cell.col) + anchor.dx + std::max(anchor.width, 0.0f);
    const std::uint32_t col = sheet.col_index_at_offset(right);
    return {col, right - sheet.col_offset(col)};
  }
  const double bottom = sheet.row_offset(anchor.cell.row) + anchor.dy + std::max(anchor.height, 0.0f);
  const std::uint32_t row = sheet.row_index_at_offset(bottom);
  return {row, bottom - sheet.row_offset(row)};
}

// The anchor rule: the top-left line goes where `move` takes it; a moved-and-sized object
// stretches to its moved bottom-right corner.
template <class Move>
void shift_anchor(const model::Sheet& sheet, model::Anchor& anchor, Corner corner, bool columns, Move& move) {
  if (anchor.mode == model::AnchorMode::Absolute) return;
  std::uint32_t& top = columns ? anchor.cell.col : anchor.cell.row;
  top = move(top);
  if (anchor.mode != model::AnchorMode::MoveAndSize) return;
  const std::uint32_t far = move(corner.line);
  if (columns) {
    const double size = sheet.col_offset(far) + corner.offset - (sheet.col_offset(top) + anchor.dx);
    anchor.width = static_cast<float>(std::max(size, 0.0));
  } else {
    const double size = sheet.row_offset(far) + corner.offset - (sheet.row_offset(top) + anchor.dy);
    anchor.height = static_cast<float>(std::max(size, 0.0));
  }
}

// The objects' far corners, measured with the line sizes before anything moves.
std::vector<Corner> object_corners(const model::Sheet& sheet, bool columns) {
  std::vector<Corner> corners;
  for (const model::Chart& c : sheet.charts) corners.push_back(far_corner(sheet, c.anchor, columns));
  for (const model::Image& i : sheet.images) corners.push_back(far_corner(sheet, i.anchor, columns));
  for (const model::Shape& s : sheet.shapes) corners.push_back(far_corner(sheet, s.anchor, columns));
  return corners;
}

template <class Move>
void shift_anchors(model::Sheet& sheet, const std::vector<Corner>& corners, bool columns, Move move) {
  std::size_t k = 0;
  for (model::Chart& c : sheet.charts) shift_anchor(sheet, c.anchor, corners[k++], columns, move);
  for (model::Image& i : sheet.images) shift_anchor(sheet, i.anchor, corners[k++], columns, move);
  for (model::Shape& s : sheet.shapes) shift_anchor(sheet, s.anchor, corners[k++], columns, move);
}

// Line settings, filters' criteria and every range and cell of the records after a line
// edit whose index rule is `index` (nothing for a line that went); a cell-keyed entry pushed
// off the sheet goes with the cells that went there.
template <class Index>
void shift_line_records(model::Sheet& sheet, bool columns, const ShiftOp& op, Index& index) {
  model::LineMap& lines = columns ? sheet.cols : sheet.rows;
  if (!lines.empty()) {
    model::LineMap out;
    for (auto& [line, info] : lines) {
      if (std::optional<std::uint32_t> to = index(line)) out.emplace_hint(out.end(), *to, std::move(info));
    }
    lines = std::move(out);
  }
  shift_filters(sheet, op);
  shift_record_fields(sheet, op, [&](CellRef cell) -> std::optional<CellRef> {
    std::uint32_t& x = columns ? cell.col : cell.row;
    const std::optional<std::uint32_t> to = index(x);
    if (!to) return std::nullopt;
    x = *to;
    return cell;
  });
}

std::string next_column_name(const model::Table& table) {
  for (std::size_t n = table.columns.size() + 1;; ++n) {
    std::string name = "Column" + std::to_string(n);
    const bool taken = std::ranges::any_of(
        table.columns, [&](const model::TableColumn& c) { return core::eq_ignore_ascii_case(c.name, name); });
    if (!taken) return name;
  }
}

}  // namespace

void adjust_table_columns_for_shift(model::Table& table, RangeRef old_range, std::uint32_t first, std::uint32_t count,
                                    bool insert) {
  const std::uint32_t start = old_range.start.col;
  const std::uint32_t end = old_range.end.col;
  if (insert) {
    if (!(start < first && first <= end)) return;
    const std::size_t at = std::min<std::size_t>(first - start, table.columns.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      model::TableColumn column;
      column.name = next_column_name(table);
      table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(at + i), std::move(column));
    }
    return;
  }
  const std::uint64_t from = std::max(first, start);
  const std::uint64_t to = std::min(std::uint64_t{first} + count, std::uint64_t{end} + 1);
  if (from >= to) return;
  const std::size_t a = std::min<std::size_t>(from - start, table.columns.size());
  const std::size_t b = std::min<std::size_t>(to - start, table.columns.size());
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(a),
                      table.columns.begin() + static_cast<std::ptrdiff_t>(b));
}

void shift_sheet_records_for_lines(model::Sheet& sheet, bool columns, std::uint32_t first, std::uint32_t count,
                                   bool insert) {
  if (count == 0) return;
  const ShiftOp op = line_op(columns, first, count, insert);
  const std::uint32_t last = columns ? core::kLastCol : core::kLastRow;
  auto index = [&](std::uint32_t x) { return shift_index(x, first, count, insert, last); };
  const std::vector<Corner> corners = object_corners(sheet, columns);
  // Table columns follow their ranges' change, before the record walk moves the ranges.
  if (columns) {
    for (model::Table& table : sheet.tables) {
      if (shift_range(table.range, op)) adjust_table_columns_for_shift(table, table.range, first, count, insert);
    }
  }
  shift_line_records(sheet, columns, op, index);
  // Anchors, now that the lines have their new sizes.
  shift_anchors(sheet, corners, columns, [&](std::uint32_t x) {
    if (std::optional<std::uint32_t> to = index(x)) return *to;
    return insert ? last : first;  // pushed past the last line: held at the last one
  });
}

void shift_sheet_records_for_line_set(model::Sheet& sheet, const ShiftOp::InsertLineSet& set) {
  if (set.places.empty()) return;
  const bool columns = set.columns;
  const ShiftOp op{set};
  const std::uint64_t last = columns ? core::kLastCol : core::kLastRow;
  auto index = [&](std::uint32_t x) -> std::optional<std::uint32_t> {
    const std::uint64_t to = x + set.before(x);
    if (to > last) return std::nullopt;
    return static_cast<std::uint32_t>(to);
  };
  const std::vector<Corner> corners = object_corners(sheet, columns);
  if (columns) {
    // From the last place up, as inserting place by place numbers the new columns.
    for (model::Table& table : sheet.tables) {
      if (!shift_range(table.range, op)) continue;
      const RangeRef old_range = table.range;
      for (auto place = set.places.rbegin(); place != set.places.rend(); ++place) {
        adjust_table_columns_for_shift(table, old_range, place->at, place->count, true);
      }
    }
  }
  shift_line_records(sheet, columns, op, index);
  shift_anchors(sheet, corners, columns, [&](std::uint32_t x) {
    return static_cast<std::uint32_t>(std::min(x + set.before(x), last));
  });
}

void shift_sheet_records_for_cells(model::Sheet& sheet, const ShiftOp& op) {
  // A horizontal shift whose band holds all of a table's rows inserts or removes its columns.
  std::optional<std::pair<RangeRef, bool>> sideways;
  if (const auto* ins = std::get_if<ShiftOp::InsertCells>(&op.edit); ins && ins->horizontal) {
    sideways = std::pair{RangeRef{{ins->first_row, ins->first_col}, {ins->last_row, ins->last_col}}, true};
  } else if (const auto* del = std::get_if<ShiftOp::DeleteCells>(&op.edit); del && del->horizontal) {
    sideways = std::pair{RangeRef{{del->first_row, del->first_col}, {del->last_row, del->last_col}}, false};
  }
  if (sideways) {
    const RangeRef band = sideways->first;
    for (model::Table& table : sheet.tables) {
      if (band.start.row <= table.range.start.row && band.end.row >= table.range.end.row) {
        adjust_table_columns_for_shift(table, table.range, band.start.col, band.end.col - band.start.col + 1,
                                       sideways->second);
      }
    }
  }
  shift_filters(sheet, op);
  shift_record_fields(sheet, op, [&](CellRef cell) { return shift_cell(cell, op); });
}

}  // namespace tabulon::engine
