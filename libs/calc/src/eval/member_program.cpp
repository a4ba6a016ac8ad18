// Flattening a small operator tree into a member program.
#include "member_program.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <variant>

namespace tabulon::calc {

using core::CellError;
using core::Value;
using formula::Expr;

std::optional<MemberProgram> MemberProgram::compile(const Expr& tree, const model::Workbook& workbook) {
  MemberProgram program;
  program.workbook_ = &workbook;
  if (!program.add(tree, workbook, 0)) return std::nullopt;
  program.find_link();
  if (program.ops_.size() == 1 && program.ops_[0].kind == OpKind::Aggregate) {
    const CellRead& r = program.reads_[program.ops_[0].index];
    program.row_aggregate_ = !r.row_abs && r.row == r.end_row;
  }
  // A bare literal or reference is evaluated without a guarded step; anything else takes one.
  switch (tree.kind()) {
    case formula::ExprKind::Number:
    case formula::ExprKind::Text:
    case formula::ExprKind::Bool:
    case formula::ExprKind::Error:
    case formula::ExprKind::Ref:
      program.takes_steps_ = false;
      break;
    default:
      program.takes_steps_ = true;
      break;
  }
  return program;
}

void MemberProgram::find_link() {
  if (ops_.size() != 3 || ops_[2].kind != OpKind::Binary) return;
  const auto op = static_cast<formula::BinaryOp>(ops_[2].code);
  if (op != formula::BinaryOp::Add && op != formula::BinaryOp::Sub && op != formula::BinaryOp::Mul) return;
  const bool read_left = ops_[0].kind == OpKind::Read && ops_[1].kind == OpKind::Const;
  if (!read_left && !(ops_[0].kind == OpKind::Const && ops_[1].kind == OpKind::Read)) return;
  const Op& read = ops_[read_left ? 0 : 1];
  const Operand& constant = consts_[ops_[read_left ? 1 : 0].index];
  if (!constant.is_number || !reads_[read.index].sheet_known) return;
  link_ = Link{read.index, constant.number, op, read_left};
}

// Appends the node's operations; `depth` is the values on the stack below its result.
bool MemberProgram::add(const Expr& node, const model::Workbook& workbook, std::size_t depth) {
  if (ops_.size() >= kMaxOps || depth >= kMaxStack) return false;
  const auto push_const = [&](Value v) {
    ops_.push_back({OpKind::Const, 0, static_cast<std::uint16_t>(consts_.size())});
    consts_.emplace_back().set(std::move(v));
    return true;
  };
  switch (node.kind()) {
    case formula::ExprKind::Number: {
      // As the evaluator reads a literal: never infinite, and -0 as 0.
      const double x = node.get_if<Expr::Number>()->value;
      return push_const(std::isfinite(x) ? Value::number(x == 0.0 ? 0.0 : x) : Value::error(CellError::Num));
    }
    case formula::ExprKind::Text:
      return push_const(node.get_if<Expr::Text>()->value);
    case formula::ExprKind::Bool:
      return push_const(Value::boolean(node.get_if<Expr::Bool>()->value));
    case formula::ExprKind::Error:
      return push_const(Value::error(node.get_if<Expr::Error>()->error));
    case formula::ExprKind::Ref: {
      const auto& ref = *node.get_if<formula::Reference>();
      const auto* cell = std::get_if<formula::CellArea>(&ref.area);
      if (cell == nullptr || std::holds_alternative<formula::SheetSpan>(ref.sheet)) return false;
      CellRead read{cell->start.row, cell->start.col, cell->start.row_abs, cell->start.col_abs};
      if (const auto* one = std::get_if<formula::SingleSheet>(&ref.sheet)) {
        read.own_sheet = false;
        const auto index = workbook.sheet_index(one->name);
        read.sheet_known = index.has_value();
        read.sheet = index.value_or(0);
      }
      ops_.push_back({OpKind::Read, 0, static_cast<std::uint16_t>(reads_.size())});
      reads_.push_back(read);
      return true;
    }
    case formula::ExprKind::Paren:
      // Parentheses take no step of the program but a level of the evaluator's nesting
      // limit: few enough of them keep a program's formula clear of it.
      if (const auto* paren = node.get_if<Expr::Paren>(); paren != nullptr && ++parens_ <= kMaxOps)
        return add(*paren->inner, workbook, depth);
      return false;
    case formula::ExprKind::Unary: {
      const auto& unary = *node.get_if<Expr::Unary>();
      using formula::UnaryOp;
      if (unary.op != UnaryOp::Neg && unary.op != UnaryOp::Plus && unary.op != UnaryOp::Percent) return false;
      if (!add(*unary.operand, workbook, depth)) return false;
      ops_.push_back({OpKind::Unary, static_cast<std::uint8_t>(unary.op), 0});
      return true;
    }
    case formula::ExprKind::Binary: {
      const auto& binary = *node.get_if<Expr::Binary>();
      if (binary.op >= formula::BinaryOp::Range) return false;
      if (!add(*binary.left, workbook, depth) || !add(*binary.right, workbook, depth + 1)) return false;
      ops_.push_back({OpKind::Binary, static_cast<std::uint8_t>(binary.op), 0});
      return true;
    }
    case formula::ExprKind::Call: {
      const auto& call = *node.get_if<Expr::Call>();
      if (call.name == "IF") return add_if(call, workbook, depth);
      if (!add_aggregate(call, workbook)) return false;
      reads_areas_ = true;
      return true;
    }
    default:
      return false;
  }
}

// IF(test, then[, else]) as the evaluator's lazy form computes it: the test, then one
// branch; a branch written as nothing gives 0, a missing else FALSE.
bool MemberProgram::add_if(const Expr::Call& call, const model::Workbook& workbook, std::size_t depth) {
  if (call.args.size() < 2 || call.args.size() > 3) return false;
  const auto add_branch = [&](const Expr& arg) {
    if (!arg.is<Expr::Missing>()) return add(arg, workbook, depth);
    ops_.push_back({OpKind::Const, 0, static_cast<std::uint16_t>(consts_.size())});
    consts_.emplace_back().set(Value::number(0.0));
    return true;
  };
  if (!add(call.args[0], workbook, depth)) return false;
  // A test whose last step compares: two numbers compared choose the branch there.
  Op& condition = ops_.back();
  condition.fused_test = condition.kind == OpKind::Binary &&
                         condition.code >= static_cast<std::uint8_t>(formula::BinaryOp::Eq) &&
                         condition.code <= static_cast<std::uint8_t>(formula::BinaryOp::Ge);
  const std::size_t test = ops_.size();
  ops_.push_back({OpKind::Test, 0, 0, 0});
  if (!add_branch(call.args[1])) return false;
  const std::size_t jump = ops_.size();
  ops_.push_back({OpKind::Jump, 0, 0, 0});
  ops_[test].index = static_cast<std::uint16_t>(ops_.size());
  if (call.args.size() == 3) {
    if (!add_branch(call.args[2])) return false;
  } else {
    ops_.push_back({OpKind::Const, 0, static_cast<std::uint16_t>(consts_.size())});
    consts_.emplace_back().set(Value::boolean(false));
  }
  if (ops_.size() > kMaxOps) return false;
  ops_[test].end = static_cast<std::uint16_t>(ops_.size());
  ops_[jump].end = static_cast<std::uint16_t>(ops_.size());
  return true;
}

// SUM, COUNT or AVERAGE of one rectangle of a few cells on one sheet, written as a plain
// reference argument (the streaming sum's own road for it).
bool MemberProgram::add_aggregate(const Expr::Call& call, const model::Workbook& workbook) {
  Aggregate kind;
  if (call.name == "SUM") {
    kind = Aggregate::Sum;
  } else if (call.name == "COUNT") {
    kind = Aggregate::Count;
  } else if (call.name == "AVERAGE") {
    kind = Aggregate::Average;
  } else {
    return false;
  }
  if (call.args.size() != 1) return false;
  const auto* ref = call.args.front().get_if<formula::Reference>();
  if (ref == nullptr || std::holds_alternative<formula::SheetSpan>(ref->sheet)) return false;
  const auto* range = std::get_if<formula::RangeArea>(&ref->area);
  if (range == nullptr || range->start.row_abs != range->end.row_abs || range->start.col_abs != range->end.col_abs) {
    return false;
  }
  CellRead read{std::min(range->start.row, range->end.row), std::min(range->start.col, range->end.col),
                range->start.row_abs, range->start.col_abs};
  read.end_row = std::max(range->start.row, range->end.row);
  read.end_col = std::max(range->start.col, range->end.col);
  const std::uint64_t cells =
      std::uint64_t{read.end_row - read.row + 1} * std::uint64_t{read.end_col - read.col + 1};
  // One cell is read as a value by the evaluator, not streamed.
  if (cells < 2 || cells > kMaxAreaCells) return false;
  if (const auto* one = std::get_if<formula::SingleSheet>(&ref->sheet)) {
    const auto index = workbook.sheet_index(one->name);
    if (!index) return false;  // #REF!, as the evaluator says it
    read.own_sheet = false;
    read.sheet = *index;
  }
  ops_.push_back({OpKind::Aggregate, static_cast<std::uint8_t>(kind), static_cast<std::uint16_t>(reads_.size())});
  reads_.push_back(read);
  return true;
}

std::optional<Value> MemberProgram::aggregate(const CellRead& r, std::size_t sheet, std::int32_t dr, std::int32_t dc,
                                              Aggregate kind) const {
  const CellRead far{r.end_row, r.end_col, r.row_abs, r.col_abs};
  const std::optional<core::CellRef> first = r.at(dr, dc);
  const std::optional<core::CellRef> last = far.at(dr, dc);
  const model::Sheet* s = workbook_->sheet(sheet);
  if (!first || !last || s == nullptr) return std::nullopt;
  const core::RangeRef rect{*first, *last};
  if (!s->spilled_values.empty()) {
    auto it = s->spilled_values.lower_bound(rect.start);
    const auto end = s->spilled_values.upper_bound(rect.end);
    for (; it != end; ++it) {
      if (rect.contains(it->first)) return std::nullopt;
    }
  }
  // The order of the streaming sum: band by band, each band's plain numbers column by
  // column, then its other values row by row; the first error ends a sum or an average.
  double walked = 0.0;
  std::uint64_t count = 0;
  std::optional<CellError> error;
  if (plain_numbers_in_band(*s, rect, walked, count)) return finish(kind, walked, count, std::nullopt);
  walked = 0.0;
  count = 0;
  (void)s->cells.read_runs(
      rect,
      [&](const model::NumberRun& run) {
        for (const double x : run.numbers) walked += x;
        count += run.numbers.size();
        return true;
      },
      [&](model::OtherCell&& cell) {
        const Value& v = cell.value;
        if (v.is_number()) {
          walked += v.as_number();
          ++count;
        } else if (v.is_error() && kind != Aggregate::Count) {
          error = v.as_error();
          return false;
        }
        return true;
      });
  return finish(kind, walked, count, error);
}

// A rectangle inside one band holding plain numbers only (a row of a table), summed as the
// walk above sums it, column by column, without its general bookkeeping; false, with
// whatever was gathered, for any other rectangle.
bool MemberProgram::plain_numbers_in_band(const model::Sheet& sheet, const core::RangeRef& rect, double& walked,
                                          std::uint64_t& count) {
  const std::uint32_t index = rect.start.row / model::kBandRows;
  if (rect.end.row / model::kBandRows != index) return false;
  const model::Band* band = sheet.cells.band_of(rect.start.row);
  if (band == nullptr) return false;
  const std::uint32_t first = rect.start.row - index * model::kBandRows;
  const model::RowMask rows = model::rows_between(first, rect.end.row - index * model::kBandRows);
  const auto columns = band->columns();
  // Added up in locals, in the same order: through the references each addition would wait
  // for the store of the one before.
  double sum = walked;
  std::uint64_t summed = count;
  bool plain = true;
  // A table's totals start at its first column: no search for it.
  const std::size_t from =
      columns.empty() || columns.front().col >= rect.start.col ? 0 : band->lower_bound(rect.start.col);
  for (std::size_t c = from; c < columns.size() && columns[c].col <= rect.end.col; ++c) {
    const model::ColumnInputs& in = *columns[c].inputs;
    if ((in.stored() & ~(in.numbers | in.styled) & rows) != 0) {
      plain = false;
      break;
    }
    const model::RowMask hit = in.numbers & rows;
    if (hit == 0) continue;
    // A column of numbers only, the common case, needs no counting of rows.
    const bool dense = in.numbers == ~model::RowMask{0};
    const double* x = in.number_data.data() + (dense ? first : model::rank(in.numbers, first));
    const std::size_t n = dense && hit == rows ? std::size_t{rect.end.row - rect.start.row + 1} : model::count_rows(hit);
    for (std::size_t i = 0; i < n; ++i) sum += x[i];
    summed += n;
  }
  walked = sum;
  count = summed;
  return plain;
}

bool MemberProgram::aggregates_down(std::size_t sheet, std::int32_t dr, std::int32_t dc, std::uint32_t n,
                                    std::span<Value> out) const {
  if (!row_aggregate_ || n == 0 || n > model::kBandRows || out.size() < n) return false;
  const CellRead& r = reads_[ops_[0].index];
  const CellRead far{r.end_row, r.end_col, r.row_abs, r.col_abs};
  const std::optional<core::CellRef> first = r.at(dr, dc);
  const std::optional<core::CellRef> last = far.at(dr + static_cast<std::int32_t>(n - 1), dc);
  const model::Sheet* s = workbook_->sheet(r_sheet(r, sheet));
  // Spilled values are looked for rectangle by rectangle on the members' road.
  if (!first || !last || s == nullptr || !s->spilled_values.empty()) return false;
  const std::uint32_t index = first->row / model::kBandRows;
  if (last->row / model::kBandRows != index) return false;
  const model::Band* band = s->cells.band_of(first->row);
  if (band == nullptr) return false;
  const std::uint32_t top = first->row - index * model::kBandRows;
  const model::RowMask rows = model::rows_between(top, top + n - 1);
  // Each member's sum in the order the members' road adds it: column by column from 0.
  std::array<double, model::kBandRows> sums{};
  std::array<std::uint32_t, model::kBandRows> counts{};
  const auto columns = band->columns();
  const std::size_t from =
      columns.empty() || columns.front().col >= first->col ? 0 : band->lower_bound(first->col);
  // The read stored these numbers long before, out of the caches by now: every column's are
  // asked for first, so that their fetches overlap instead of following one another.
  for (std::size_t c = from; c < columns.size() && columns[c].col <= last->col; ++c) {
    const std::vector<double>& data = columns[c].inputs->number_data;
    for (std::size_t i = 0; i < data.size(); i += 8) __builtin_prefetch(data.data() + i);
  }
  for (std::size_t c = from; c < columns.size() && columns[c].col <= last->col; ++c) {
    const model::ColumnInputs& in = *columns[c].inputs;
    if ((in.stored() & ~(in.numbers | in.styled) & rows) != 0) return false;
    const model::RowMask hit = in.numbers & rows;
    if (hit == 0) continue;
    if (in.numbers == ~model::RowMask{0}) {
      const double* x = in.number_data.data() + top;
      for (std::uint32_t i = 0; i < n; ++i) sums[i] += x[i];
      for (std::uint32_t i = 0; i < n; ++i) ++counts[i];
      continue;
    }
    const double* x = in.number_data.data() + model::rank(in.numbers, top);
    for (model::RowMask left = hit; left != 0; left &= left - 1) {
      const auto i = static_cast<std::uint32_t>(std::countr_zero(left)) - top;
      sums[i] += *x++;
      ++counts[i];
    }
  }
  const auto kind = static_cast<Aggregate>(ops_[0].code);
  for (std::uint32_t i = 0; i < n; ++i) out[i] = *finish(kind, sums[i], counts[i], std::nullopt);
  return true;
}

std::optional<Value> MemberProgram::finish(Aggregate kind, double walked, std::uint64_t count,
                                           std::optional<CellError> error) {
  if (error) return Value::error(*error);
  if (kind == Aggregate::Count) return Value::number(static_cast<double>(count));
  double result = 0.0;
  result += walked;
  if (kind == Aggregate::Average) {
    if (count == 0) return Value::error(CellError::Div0);
    result /= static_cast<double>(count);
  }
  if (!std::isfinite(result)) return Value::error(CellError::Num);
  return Value::number(result == 0.0 ? 0.0 : result);
}

}  // namespace tabulon::calc
