// INDEX, OFFSET and TRIMRANGE: they pick, move or trim areas and hand them on as
// references, so the cells are read once, by whatever consumes the result.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "forms_internal.hpp"
#include "eval/operators.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

// Clamps instead of wrapping. Overflow needs both operands to have the same sign, so the sign of b
// tells which limit was passed.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Where INDEX looks: row r and column c (0 for all), area k of a reference.
struct Pick {
  // Row and column are 1-based, with 0 standing for the whole extent. Both may still be negative
  // when the struct is filled; pick rejects that before anything is looked up.
  std::int64_t row = 0;
  std::int64_t col = 0;
  std::int64_t area = 1;
  bool two_args = false;  // INDEX(x, n): along a single row, n counts columns
};

// INDEX(x, n) over an area of several rows and several columns has no column to read (over
// such an array of values it reads row n).
bool lacks_column(const Pick& p, std::uint64_t rows, std::uint64_t cols) { return p.two_args && rows > 1 && cols > 1; }

// The cells lie row after row, so a row is one contiguous slice: with 3 columns, zero-based row 1
// is items 3 to 5. The caller must have checked that the row exists.
core::Array array_row(const core::Array& a, std::size_t row) {
  std::vector<Value> cells(a.data().begin() + static_cast<std::ptrdiff_t>(row * a.cols()),
                           a.data().begin() + static_cast<std::ptrdiff_t>((row + 1) * a.cols()));
  return core::Array::row_from_vec(std::move(cells));
}

core::Array array_column(const core::Array& a, std::size_t col) {
  std::vector<Value> cells;
  cells.reserve(a.rows());
  for (std::size_t row = 0; row < a.rows(); ++row) cells.push_back(a.at(row, col));
  return core::Array::column_from_vec(std::move(cells));
}

// Expects row and column already known not to be negative, since they are cast to unsigned here;
// pick sees to that.
EvalResult pick_in_array(const Value& source, const Pick& p) {
  const core::Array& a = source.as_array();
  const auto rows = static_cast<std::uint64_t>(a.rows());
  const auto cols = static_cast<std::uint64_t>(a.cols());
  const auto r = static_cast<std::uint64_t>(p.row);
  const auto c = static_cast<std::uint64_t>(p.col);
  // Along a single row the one index given was stored as the row but counts columns, so it is
  // checked against cols: INDEX({7,8,9},3) gives 9 rather than failing as row 3 of 1.
  if (p.two_args && rows == 1) {
    if (r > cols) return EvalResult::error(CellError::Ref);
    if (r == 0) return source;
    return a.at(0, r - 1);
  }
  if (r > rows || c > cols) return EvalResult::error(CellError::Ref);
  if (r != 0 && c != 0) return a.at(r - 1, c - 1);
  // The row of a single column, or the column of a single row, is that cell's value.
  if (r != 0) return cols == 1 ? EvalResult(a.at(r - 1, 0)) : Value::from_array(array_row(a, r - 1));
  if (c != 0) return rows == 1 ? EvalResult(a.at(0, c - 1)) : Value::from_array(array_column(a, c - 1));
  return source;
}

EvalResult pick_in_refs(const Refs& areas, const Pick& p) {
  if (p.area < 0) return EvalResult::error(CellError::Value);
  // Area 0 is read as area 1, so k - 1 below cannot wrap around.
  const auto k = static_cast<std::uint64_t>(std::max<std::int64_t>(p.area, 1));
  if (k > areas.size()) return EvalResult::error(CellError::Ref);
  const Area& a = areas[k - 1];
  const auto r = static_cast<std::uint64_t>(p.row);
  const auto c = static_cast<std::uint64_t>(p.col);
  Area out = a;
  if (lacks_column(p, a.rows(), a.cols())) return EvalResult::error(CellError::Ref);
  if (p.two_args && a.rows() == 1) {
    if (r > a.cols()) return EvalResult::error(CellError::Ref);
    // Start and end collapse onto one column: an area with start_col 1 and an index of 3 gives
    // column 1 + 3 - 1 = 3. An index of 0 skips this and keeps the whole row.
    if (r != 0) out.start_col = out.end_col = static_cast<std::uint32_t>(a.start_col + r - 1);
    return EvalResult::area(out);
  }
  if (r > a.rows() || c > a.cols()) return EvalResult::error(CellError::Ref);
  // Each axis narrows independently, and a 0 leaves its axis at full length. Row 2 with column 0
  // therefore yields an entire row as a reference, and two nonzero indexes yield a single cell.
  if (r != 0) out.start_row = out.end_row = static_cast<std::uint32_t>(a.start_row + r - 1);
  if (c != 0) out.start_col = out.end_col = static_cast<std::uint32_t>(a.start_col + c - 1);
  return EvalResult::area(out);
}

EvalResult pick(const EvalResult& source, const Pick& p) {
  // Must come before the dispatch, because both pickers cast these numbers to unsigned, where -1
  // would turn into a huge index. It also means a negative index outranks an error in the source.
  if (p.row < 0 || p.col < 0) return EvalResult::error(CellError::Value);
  if (source.is_lambda()) return EvalResult::error(CellError::Value);
  if (source.is_refs()) return pick_in_refs(source.as_refs(), p);
  const Value& v = source.as_value();
  if (v.is_error()) return v;
  // A value is one area, as a single reference is.
  if (p.area < 0) return EvalResult::error(CellError::Value);
  if (p.area > 1) return EvalResult::error(CellError::Ref);
  if (v.is_array()) return pick_in_array(v, p);
  // A lone value behaves like a 1 by 1 array, so 0 and 1 both find it on either axis and anything
  // larger is out of range.
  if (p.row <= 1 && p.col <= 1) return v;
  return EvalResult::error(CellError::Ref);
}

// One cell of INDEX over position arrays: the picked item as a single value.
Value picked_cell(Evaluator& ev, const EvalResult& picked) {
  if (picked.is_refs()) {
    const Refs& areas = picked.as_refs();
    // A result cell can hold only one value, so a pick that is still a whole row, column or area
    // becomes #CALC! in that cell.
    if (areas.size() != 1 || !areas.front().is_single_cell()) return Value::error(CellError::Calc);
    const Area& a = areas.front();
    return ev.context.cell_value(a.sheet, a.start_row, a.start_col);
  }
  if (picked.is_lambda()) return Value::error(CellError::Calc);
  const Value& v = picked.as_value();
  if (!v.is_array()) return v;
  const core::Array& a = v.as_array();
  if (a.rows() != 1 || a.cols() != 1) return Value::error(CellError::Calc);
  return a.at(0, 0);
}

// The result side along one axis of the broadcast of two arrays.
std::size_t broadcast_side(std::size_t a, std::size_t b) {
  // A side of 1 stretches to match the other: 1 and 4 give 4. Two longer sides that differ give
  // the larger, so 3 and 2 give 3.
  if (a == 1) return b;
  if (b == 1) return a;
  return std::max(a, b);
}

// Runs one pick per cell of the two broadcast index arrays against a source that was evaluated
// once. INDEX(A1:A5,{1;3}) has 2 by 1 rows and a 1 by 1 column index of 0, giving a 2 by 1 array
// of A1 and A3.
EvalResult index_over_arrays(Evaluator& ev, const EvalResult& source, const std::optional<Value>& row_v,
                             const std::optional<Value>& col_v, Pick base) {
  const auto as_array = [](const std::optional<Value>& v) {
    if (v && v->is_array()) return v->as_array();
    // An index that was not given becomes 0, the same "all" that form_index uses for single
    // indexes.
    return core::Array::from_value(v ? *v : Value::number(0.0));
  };
  const core::Array rows_at = as_array(row_v);
  const core::Array cols_at = as_array(col_v);
  const std::size_t rows = broadcast_side(rows_at.rows(), cols_at.rows());
  const std::size_t cols = broadcast_side(rows_at.cols(), cols_at.cols());
  // Checked in 64 bits before the reservation, so two crossed index arrays cannot ask for an
  // oversized result.
  if (static_cast<std::uint64_t>(rows) * cols > kMaxAreaCells) return EvalResult::error(CellError::Num);
  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) {
      const auto r = number_of(rows_at.get_broadcast(row, col));
      const auto c = number_of(cols_at.get_broadcast(row, col));
      // A bad index spoils only its own cell, and the row's error is reported ahead of the
      // column's.
      if (!r) {
        cells.push_back(Value::error(r.error()));
      } else if (!c) {
        cells.push_back(Value::error(c.error()));
      } else {
        // Starting from `base` keeps the area number and the two-argument rule, which are common
        // to all cells; only row and column change.
        Pick p = base;
        p.row = truncate_index(*r);
        p.col = truncate_index(*c);
        cells.push_back(picked_cell(ev, pick(source, p)));
      }
    }
  }
  auto array = core::Array::create(rows, cols, std::move(cells));
  if (!array) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

// Rows [first, last] (or columns) covered by a span of `size` lines starting at `start`;
// a negative size grows toward the sheet's origin from the start.
std::pair<std::int64_t, std::int64_t> span_of(std::int64_t start, std::int64_t size) {
  // Start 5 with size 3 covers 5 to 7, and with size -3 covers 3 to 5; the start line itself
  // counts in both. A size of 0 has no meaning here and must be turned away by the caller.
  if (size > 0) return {start, saturating_add(start, size - 1)};
  return {saturating_add(start, size + 1), start};
}

// A height or width: truncated toward zero, but a fraction of a line still makes one line.
std::int64_t extent_of(double size) {
  // So 0.5 gives 1, -0.5 gives -1 and 2.7 gives 2, while an exact 0 stays 0 for form_offset to
  // reject.
  if (size > 0 && size < 1) return 1;
  if (size < 0 && size > -1) return -1;
  return truncate_index(size);
}

}  // namespace

EvalResult form_index(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.empty() || args.size() > 4) return EvalResult::error(CellError::Value);
  // An error in the source is not returned yet: it travels on into pick, so an error in the area,
  // row or column argument is reported first.
  const EvalResult source = eval_guarded(ev, args[0]);
  std::optional<Value> row_v;
  std::optional<Value> col_v;
  if (!is_absent(args, 1)) row_v = eval_value(ev, args[1]);
  if (!is_absent(args, 2)) col_v = eval_value(ev, args[2]);
  const auto area = number_arg(ev, args, 3, 1.0);
  if (!area) return EvalResult::error(area.error());

  Pick p;
  p.area = truncate_index(*area);
  // Counts the argument slots as written, so INDEX(x,2,) with an empty third slot has 3 and does
  // not follow the two-argument rule.
  p.two_args = args.size() == 2;
  if ((row_v && row_v->is_array()) || (col_v && col_v->is_array())) {
    return index_over_arrays(ev, source, row_v, col_v, p);
  }
  // An index left unset reads as 0, meaning the whole extent of that axis.
  const auto r = row_v ? number_of(*row_v) : core::CellResult<double>(0.0);
  if (!r) return EvalResult::error(r.error());
  const auto c = col_v ? number_of(*col_v) : core::CellResult<double>(0.0);
  if (!c) return EvalResult::error(c.error());
  p.row = truncate_index(*r);
  p.col = truncate_index(*c);
  return pick(source, p);
}

EvalResult form_offset(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 3 || args.size() > 5) return EvalResult::error(CellError::Value);
  const EvalResult base = eval_guarded(ev, args[0]);
  if (base.is_error()) return base;
  if (!base.is_refs() || base.as_refs().size() != 1) return EvalResult::error(CellError::Value);
  // This refers into `base`, which therefore has to stay alive and unchanged until the result is
  // built.
  const Area& a = base.as_refs().front();

  const auto rows = number_arg(ev, args, 1, 0.0);
  if (!rows) return EvalResult::error(rows.error());
  const auto cols = number_arg(ev, args, 2, 0.0);
  if (!cols) return EvalResult::error(cols.error());
  // Height and width default to the size of the base area, so OFFSET(A1:B3,1,0) moves the block
  // without resizing it.
  const auto height = number_arg(ev, args, 3, static_cast<double>(a.rows()));
  if (!height) return EvalResult::error(height.error());
  const auto width = number_arg(ev, args, 4, static_cast<double>(a.cols()));
  if (!width) return EvalResult::error(width.error());

  const std::int64_t h = extent_of(*height);
  const std::int64_t w = extent_of(*width);
  if (h == 0 || w == 0) return EvalResult::error(CellError::Ref);
  // The start is moved first and the size is applied from there: start_row 4 moved by 2 with
  // height -3 starts at 6 and covers rows 4 to 6.
  const auto [first_row, last_row] = span_of(saturating_add(a.start_row, truncate_index(*rows)), h);
  const auto [first_col, last_col] = span_of(saturating_add(a.start_col, truncate_index(*cols)), w);
  // The sums are signed 64-bit and saturate, so a move past any edge, however large, still shows
  // up here as out of range. Only after this test do the four numbers fit the unsigned 32-bit
  // casts below.
  if (first_row < 0 || first_col < 0 || last_row > core::kLastRow || last_col > core::kLastCol) {
    return EvalResult::error(CellError::Ref);
  }
  return EvalResult::area(Area{static_cast<std::uint32_t>(first_row), static_cast<std::uint32_t>(first_col),
                               static_cast<std::uint32_t>(last_row), static_cast<std::uint32_t>(last_col),
                               a.sheet});
}

EvalResult form_trimrange(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.empty() || args.size() > 3) return EvalResult::error(CellError::Value);
  const EvalResult operand = eval_guarded(ev, args[0]);
  // Both trim modes are read before the operand is examined, so an invalid mode is reported even
  // when the operand is itself an error.
  const auto row_mode = trim_mode_arg(ev, args, 1);
  if (!row_mode) return EvalResult::error(row_mode.error());
  const auto col_mode = trim_mode_arg(ev, args, 2);
  if (!col_mode) return EvalResult::error(col_mode.error());
  const TrimFlags flags{row_mode->first, row_mode->second, col_mode->first, col_mode->second};
  auto trimmed = trim_range(ev.context, operand, flags);
  if (!trimmed) return EvalResult::error(trimmed.error());
  return std::move(*trimmed);
}

}  // namespace tabulon::calc::detail
