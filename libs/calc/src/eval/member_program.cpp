// Flattening a small operator tree into a member program.
#include "member_program.hpp"

#include <cmath>
#include <variant>

namespace tabulon::calc {

using core::CellError;
using core::Value;
using formula::Expr;

std::optional<MemberProgram> MemberProgram::compile(const Expr& tree, const model::Workbook& workbook) {
  MemberProgram program;
  if (!program.add(tree, workbook, 0)) return std::nullopt;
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
      return add(*node.get_if<Expr::Paren>()->inner, workbook, depth);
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
    default:
      return false;
  }
}

}  // namespace tabulon::calc
