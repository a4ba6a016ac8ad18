// Arithmetic, concatenation and comparison, with broadcasting over arrays; unary minus,
// plus and percent; and the left-spine evaluation of operator chains.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "eval_internal.hpp"
#include "evaluator.hpp"
#include "number_runs.hpp"
#include "operators.hpp"

namespace tabulon::calc {

using core::Array;
using core::CellError;
using core::Value;
using formula::BinaryOp;
using formula::Expr;

namespace {

bool is_arithmetic(BinaryOp op) { return op <= BinaryOp::Pow; }

Value concat(const Value& left, const Value& right) {
  auto l = left.to_text();
  if (!l) return Value::error(l.error());
  auto r = right.to_text();
  if (!r) return Value::error(r.error());
  if (l->size() + r->size() > kMaxConcatBytes) return Value::error(CellError::Value);
  l->append(*r);
  return Value::text_from_string(std::move(*l));
}

Value compare(BinaryOp op, const Value& left, const Value& right) {
  const core::Ordering ord = Value::compare(left, right);
  switch (op) {
    case BinaryOp::Eq: return Value::boolean(ord == core::Ordering::Equal);
    case BinaryOp::Ne: return Value::boolean(ord != core::Ordering::Equal);
    case BinaryOp::Lt: return Value::boolean(ord == core::Ordering::Less);
    case BinaryOp::Gt: return Value::boolean(ord == core::Ordering::Greater);
    case BinaryOp::Le: return Value::boolean(ord != core::Ordering::Greater);
    case BinaryOp::Ge: return Value::boolean(ord != core::Ordering::Less);
    default: return Value::error(CellError::Value);
  }
}

// The result side of a broadcast: the other operand's length when this one is 1, else this
// one's when the other is 1, else the larger.
std::size_t broadcast_extent(std::size_t a, std::size_t b) {
  if (a == 1) return b;
  if (b == 1) return a;
  return std::max(a, b);
}

Value make_array(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  auto array = Array::create(rows, cols, std::move(cells));
  if (!array) return Value::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

}  // namespace

namespace {

// One element of an array operation: two numbers skip the coercions and error checks.
Value element_op(BinaryOp op, const Value& left, const Value& right, bool uses_1904) {
  if (left.is_number() && right.is_number() && op != BinaryOp::Concat) {
    if (is_arithmetic(op)) return arithmetic_op(op, left.as_number(), right.as_number());
    return compare(op, left, right);
  }
  return binary_op_scalar(op, left, right, uses_1904);
}

// An array with a scalar on one side, element by element in place of the array's cells.
template <bool kArrayLeft>
Value array_with_scalar(BinaryOp op, const Array& a, const Value& scalar, bool uses_1904) {
  std::vector<Value> cells;
  cells.reserve(a.data().size());
  for (const Value& cell : a.data()) {
    cells.push_back(kArrayLeft ? element_op(op, cell, scalar, uses_1904) : element_op(op, scalar, cell, uses_1904));
  }
  return make_array(a.rows(), a.cols(), std::move(cells));
}

}  // namespace

Value numeric_op(const Value& left, const Value& right, bool uses_1904, BinaryOp op) {
  const auto a = left.to_number(uses_1904);
  if (!a) return Value::error(a.error());
  const auto b = right.to_number(uses_1904);
  if (!b) return Value::error(b.error());
  return arithmetic_op(op, *a, *b);
}

Value binary_op_scalar(BinaryOp op, const Value& left, const Value& right, bool uses_1904) {
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  if (is_arithmetic(op)) return numeric_op(left, right, uses_1904, op);
  if (op == BinaryOp::Concat) return concat(left, right);
  return compare(op, left, right);
}

Value binary_op(BinaryOp op, const Value& left, const Value& right, bool uses_1904) {
  if (!left.is_array() && !right.is_array()) return binary_op_scalar(op, left, right, uses_1904);
  if (!right.is_array()) return array_with_scalar<true>(op, left.as_array(), right, uses_1904);
  if (!left.is_array()) return array_with_scalar<false>(op, right.as_array(), left, uses_1904);
  const Array& l = left.as_array();
  const Array& r = right.as_array();
  if (l.rows() == r.rows() && l.cols() == r.cols()) {
    const auto ls = l.data();
    const auto rs = r.data();
    std::vector<Value> cells;
    cells.reserve(ls.size());
    for (std::size_t i = 0; i < ls.size(); ++i) cells.push_back(element_op(op, ls[i], rs[i], uses_1904));
    return make_array(l.rows(), l.cols(), std::move(cells));
  }
  const std::size_t rows = broadcast_extent(l.rows(), r.rows());
  const std::size_t cols = broadcast_extent(l.cols(), r.cols());
  // Checked before allocating: two long vectors of opposite orientation multiply out.
  if (static_cast<std::uint64_t>(rows) * cols > kMaxBroadcastCells) return Value::error(CellError::Num);
  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) {
      cells.push_back(binary_op_scalar(op, l.get_broadcast(row, col), r.get_broadcast(row, col), uses_1904));
    }
  }
  return make_array(rows, cols, std::move(cells));
}

Value unary_op(const Value& value, formula::UnaryOp op, bool uses_1904) {
  if (value.is_array()) {
    const Array& a = value.as_array();
    std::vector<Value> cells;
    cells.reserve(a.data().size());
    for (const Value& cell : a.data()) cells.push_back(unary_op(cell, op, uses_1904));
    return make_array(a.rows(), a.cols(), std::move(cells));
  }
  if (value.is_error()) return value;
  if (value.is_text() && op == formula::UnaryOp::Plus) return value;
  const auto x = value.to_number(uses_1904);
  if (!x) return Value::error(x.error());
  switch (op) {
    case formula::UnaryOp::Neg: return finite_number(-*x);
    case formula::UnaryOp::Percent: return finite_number(*x / 100.0);
    default: return finite_number(*x);
  }
}

namespace detail {

namespace {

const Expr::Binary* ordinary_binary(const Expr& node) {
  const auto* b = node.get_if<Expr::Binary>();
  return b != nullptr && b->op < BinaryOp::Range ? b : nullptr;
}

// An operand of one range of several cells that are all plain numbers, read as numbers
// instead of as an array of values.
struct NumberBlock {
  std::vector<double> numbers;
  std::size_t rows = 0;
  std::size_t cols = 0;
};

std::optional<NumberBlock> number_block(Evaluator& ev, const EvalResult& r) {
  if (!r.is_refs() || r.as_refs().size() != 1 || r.as_refs().front().is_single_cell()) return std::nullopt;
  const Area& area = r.as_refs().front();
  const core::RangeRef rect = read_extent(ev, area);
  if (rect.cell_count() < 2 || rect.cell_count() > kMaxAreaCells) return std::nullopt;
  NumberBlock block{std::vector<double>(rect.cell_count()), rect.row_count(), rect.col_count()};
  if (!read_plain_numbers(ev.context, area.sheet, rect, block.numbers)) return std::nullopt;
  return block;
}

// The block as the array reading the range gives.
Value block_value(const NumberBlock& block) {
  std::vector<Value> cells;
  cells.reserve(block.numbers.size());
  for (const double x : block.numbers) cells.push_back(Value::number(x));
  return make_array(block.rows, block.cols, std::move(cells));
}

// One chain operand: a value, or a block of numbers not yet made into one.
struct Operand {
  Value value;
  std::optional<NumberBlock> block;

  const Value& as_value() {
    if (block) {
      value = block_value(*block);
      block.reset();
    }
    return value;
  }
};

// A reference to one cell of one sheet: never a block, and read without an area list.
bool is_cell_reference(const Expr& node) {
  const auto* ref = node.get_if<formula::Reference>();
  return ref != nullptr && std::holds_alternative<formula::CellArea>(ref->area) &&
         !std::holds_alternative<formula::SheetSpan>(ref->sheet);
}

Operand eval_operand(Evaluator& ev, const Expr& node, bool may_be_block) {
  if (!may_be_block || is_cell_reference(node)) return {eval_value(ev, node), std::nullopt};
  EvalResult r = eval_guarded(ev, node);
  if (may_be_block) {
    if (auto block = number_block(ev, r)) return {Value(), std::move(block)};
  }
  return {to_value(ev, r), std::nullopt};
}

// The operator over a block and a number, or two blocks of one shape, cell by cell as
// binary_op computes it on two numbers; nothing for any other pair.
std::optional<Value> block_op(BinaryOp op, Operand& left, Operand& right) {
  if (op == BinaryOp::Concat || (!left.block && !right.block)) return std::nullopt;
  const NumberBlock* shape = left.block ? &*left.block : &*right.block;
  if (left.block && right.block &&
      (left.block->rows != right.block->rows || left.block->cols != right.block->cols)) {
    return std::nullopt;
  }
  if ((!left.block && !left.value.is_number()) || (!right.block && !right.value.is_number())) return std::nullopt;
  const double* xs = left.block ? left.block->numbers.data() : nullptr;
  const double* ys = right.block ? right.block->numbers.data() : nullptr;
  const double x0 = xs ? 0.0 : left.value.as_number();
  const double y0 = ys ? 0.0 : right.value.as_number();
  const std::size_t n = shape->numbers.size();
  std::vector<Value> cells;
  cells.reserve(n);
  if (is_arithmetic(op)) {
    for (std::size_t i = 0; i < n; ++i) cells.push_back(arithmetic_op(op, xs ? xs[i] : x0, ys ? ys[i] : y0));
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      cells.push_back(compare(op, Value::number(xs ? xs[i] : x0), Value::number(ys ? ys[i] : y0)));
    }
  }
  return make_array(shape->rows, shape->cols, std::move(cells));
}

}  // namespace

Value eval_binary_chain(Evaluator& ev, const Expr& node) {
  // Collect the operators down the left spine, then apply them from the inside out; long
  // sums (A1+A2+...+A500) never recurse. Short chains stay in a buffer on the stack.
  constexpr std::size_t kInline = 16;
  const Expr::Binary* inline_steps[kInline];
  std::vector<const Expr::Binary*> more_steps;
  std::size_t length = 0;
  const Expr* innermost = &node;
  while (const Expr::Binary* b = ordinary_binary(*innermost)) {
    if (length < kInline) {
      inline_steps[length] = b;
    } else {
      more_steps.push_back(b);
    }
    ++length;
    innermost = b->left.get();
  }
  const auto step = [&](std::size_t i) { return i < kInline ? inline_steps[i] : more_steps[i - kInline]; };

  // A range of plain numbers beside a number or another such range is computed from its
  // number runs; every other operand is read as a value, as before.
  const bool uses_1904 = ev.uses_1904();
  Operand running = eval_operand(ev, *innermost, length > 0);
  for (std::size_t i = length; i-- > 0;) {
    const Expr::Binary* b = step(i);
    Operand right = eval_operand(ev, *b->right, b->op != BinaryOp::Concat);
    if (std::optional<Value> v = block_op(b->op, running, right)) {
      running = {std::move(*v), std::nullopt};
      continue;
    }
    running = {binary_op(b->op, running.as_value(), right.as_value(), uses_1904), std::nullopt};
  }
  return running.as_value();
}

}  // namespace detail

}  // namespace tabulon::calc
