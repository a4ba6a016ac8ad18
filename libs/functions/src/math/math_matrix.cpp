// Matrix functions: MMULT, MDETERM, MINVERSE and MUNIT over dense row-major doubles. Sizes
// are capped so that one call's time and memory stay bounded.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "math_functions.hpp"

namespace tabulon::functions::math {
namespace {

constexpr std::size_t kMaxSquareSide = 2000;               // MDETERM and MINVERSE
constexpr std::uint64_t kMaxMultiplyAdds = 2'000'000'000;  // MMULT's work
constexpr double kMaxUnitSide = 3162.0;                    // 3162^2 is the last square <= 10^7

struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> cells;  // row by row

  double& at(std::size_t row, std::size_t col) noexcept { return cells[row * cols + col]; }
  double at(std::size_t row, std::size_t col) const noexcept { return cells[row * cols + col]; }
};

// Every cell must be a number: the first error cell gives its error, any other cell #VALUE!.
ArgResult<Matrix> read_matrix(const Value& value) {
  const ArrayView view = as_array_view(value);
  Matrix m{view.rows(), view.cols(), {}};
  m.cells.reserve(view.cells().size());
  for (const Value& cell : view.cells()) {
    if (cell.is_error()) return std::unexpected(cell.as_error());
    if (!cell.is_number()) return std::unexpected(CellError::Value);
    m.cells.push_back(cell.as_number());
  }
  return m;
}

// A non-finite entry becomes #NUM! in its own cell; the others stay numbers, sign and all.
FnResult matrix_result(const Matrix& m) {
  std::vector<Value> cells;
  cells.reserve(m.cells.size());
  for (const double x : m.cells) {
    cells.push_back(std::isfinite(x) ? Value::number(x) : Value::error(CellError::Num));
  }
  return array_result(m.rows, m.cols, std::move(cells));
}

ArgResult<Matrix> read_square(std::span<const FunctionArg> args) {
  if (args.empty()) return std::unexpected(CellError::Value);
  TB_TRY(Matrix m, read_matrix(args[0].value));
  if (m.rows != m.cols) return std::unexpected(CellError::Value);
  if (m.rows > kMaxSquareSide) return std::unexpected(CellError::Num);
  return m;
}

// The row at or below `col` with the largest magnitude in that column; the first on ties.
std::size_t pivot_row(const Matrix& m, std::size_t col) noexcept {
  std::size_t best = col;
  for (std::size_t row = col + 1; row < m.rows; ++row) {
    if (std::fabs(m.at(row, col)) > std::fabs(m.at(best, col))) best = row;
  }
  return best;
}

void swap_rows(Matrix& m, std::size_t a, std::size_t b) noexcept {
  std::swap_ranges(m.cells.begin() + static_cast<std::ptrdiff_t>(a * m.cols),
                   m.cells.begin() + static_cast<std::ptrdiff_t>((a + 1) * m.cols),
                   m.cells.begin() + static_cast<std::ptrdiff_t>(b * m.cols));
}

// row[target] -= row[source] * f over columns [from, cols).
void subtract_row(Matrix& m, std::size_t target, std::size_t source, double f,
                  std::size_t from) noexcept {
  double* out = &m.cells[target * m.cols];
  const double* in = &m.cells[source * m.cols];
  for (std::size_t col = from; col < m.cols; ++col) out[col] -= in[col] * f;
}

}  // namespace

Value fn_mmult(std::span<const FunctionArg> args, FunctionContext&) {
  if (args.size() < 2) return Value::error(CellError::Value);
  TB_FN_TRY(const Matrix a, read_matrix(args[0].value));
  TB_FN_TRY(const Matrix b, read_matrix(args[1].value));
  if (a.cols != b.rows) return Value::error(CellError::Value);
  std::uint64_t result_cells = 0;
  std::uint64_t work = 0;
  if (__builtin_mul_overflow(std::uint64_t{a.rows}, std::uint64_t{b.cols}, &result_cells) ||
      result_cells > kMaxResultCells ||
      __builtin_mul_overflow(result_cells, std::uint64_t{a.cols}, &work) ||
      work > kMaxMultiplyAdds) {
    return Value::error(CellError::Num);
  }
  Matrix c{a.rows, b.cols, std::vector<double>(result_cells, 0.0)};
  // Row of A times rows of B (i-k-j order): both inner walks are contiguous.
  for (std::size_t i = 0; i < a.rows; ++i) {
    double* out = &c.cells[i * c.cols];
    for (std::size_t k = 0; k < a.cols; ++k) {
      const double factor = a.at(i, k);
      if (factor == 0.0) continue;
      const double* row = &b.cells[k * b.cols];
      for (std::size_t j = 0; j < b.cols; ++j) out[j] += row[j] * factor;
    }
  }
  return finish_number(matrix_result(c));
}

Value fn_mdeterm(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(Matrix m, read_square(args));
  const std::size_t n = m.rows;
  double det = 1.0;
  for (std::size_t col = 0; col < n; ++col) {
    const std::size_t p = pivot_row(m, col);
    if (m.at(p, col) == 0.0) return Value::number(0.0);
    if (p != col) {
      swap_rows(m, p, col);
      det = -det;
    }
    const double pivot = m.at(col, col);
    for (std::size_t row = col + 1; row < n; ++row) {
      const double f = m.at(row, col) / pivot;
      if (f != 0.0) subtract_row(m, row, col, f, col);
    }
    det *= pivot;
  }
  // Elimination leaves noise in the last digits: {1,2;3,4} comes out as -2.0000000000000004.
  if (std::fabs(det) > 1e-300) det = round15(det);
  return finish_number(det);
}

Value fn_minverse(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(Matrix m, read_square(args));
  const std::size_t n = m.rows;
  Matrix inv{n, n, std::vector<double>(n * n, 0.0)};
  for (std::size_t idx = 0; idx < n; ++idx) inv.at(idx, idx) = 1.0;
  double largest = 0.0;
  for (const double x : m.cells) largest = std::max(largest, std::fabs(x));
  // Singular relative to the matrix's own scale, so tiny but regular matrices invert.
  const double tolerance = std::max(largest, 1e-300) * 1e-15;

  for (std::size_t col = 0; col < n; ++col) {
    const std::size_t p = pivot_row(m, col);
    if (!(std::fabs(m.at(p, col)) > tolerance)) return Value::error(CellError::Num);
    if (p != col) {
      swap_rows(m, p, col);
      swap_rows(inv, p, col);
    }
    const double pivot = m.at(col, col);
    for (std::size_t j = col; j < n; ++j) m.at(col, j) /= pivot;
    for (std::size_t j = 0; j < n; ++j) inv.at(col, j) /= pivot;
    for (std::size_t row = 0; row < n; ++row) {
      if (row == col) continue;
      const double f = m.at(row, col);
      if (f == 0.0) continue;
      // Columns left of `col` are already exact zeros in the pivot row: start at `col`.
      subtract_row(m, row, col, f, col);
      subtract_row(inv, row, col, f, 0);
    }
  }
  // Clear elimination noise, relative to the inverse's scale when that is below 1: an
  // absolute threshold alone would wipe out every entry of the inverse of a large matrix.
  double inverse_largest = 0.0;
  for (const double x : inv.cells) inverse_largest = std::max(inverse_largest, std::fabs(x));
  const double noise = 1e-15 * std::min(1.0, inverse_largest);
  for (double& x : inv.cells) {
    if (std::fabs(x) < noise) x = 0.0;
  }
  return finish_number(matrix_result(inv));
}

Value fn_munit(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double dimension, arg_number(args, 0));
  const double d = std::trunc(dimension);
  if (!std::isfinite(d) || d < 1.0) return Value::error(CellError::Value);
  if (d > kMaxUnitSide) return Value::error(CellError::Num);
  const auto side = static_cast<std::size_t>(d);
  std::vector<Value> cells(side * side, Value::number(0.0));
  for (std::size_t idx = 0; idx < side; ++idx) cells[idx * side + idx] = Value::number(1.0);
  return finish_number(array_result(side, side, std::move(cells)));
}

}  // namespace tabulon::functions::math
