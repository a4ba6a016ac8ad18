#include "inspect/cf_formula.hpp"

#include <cmath>
#include <string>

#include "tabulon/formula/parser.hpp"

namespace tabulon::engine {
namespace {

using core::CellError;
using core::Value;
using formula::BinaryOp;
using formula::Expr;

struct Site {
  const model::Workbook& workbook;
  std::size_t sheet;
};

Value reference_value(const Site& at, const formula::Reference& ref) {
  std::size_t sheet_index = at.sheet;
  if (const auto* single = std::get_if<formula::SingleSheet>(&ref.sheet)) {
    std::optional<std::size_t> found = at.workbook.sheet_index(single->name);
    if (!found) return Value::error(CellError::Ref);
    sheet_index = *found;
  } else if (!std::holds_alternative<formula::NoSheet>(ref.sheet)) {
    return Value::error(CellError::Value);
  }
  const model::Sheet* sheet = at.workbook.sheet(sheet_index);
  if (sheet == nullptr) return Value::error(CellError::Ref);
  const formula::RefBounds b = ref.bounds();
  if (b.first_row != b.last_row || b.first_col != b.last_col) return Value::error(CellError::Value);
  return sheet->value_at(b.first_row, b.first_col);
}

Value arithmetic(BinaryOp op, const Value& left, const Value& right) {
  auto l = left.to_number_eval();
  if (!l) return Value::error(l.error());
  auto r = right.to_number_eval();
  if (!r) return Value::error(r.error());
  double x = 0;
  switch (op) {
    case BinaryOp::Add: x = *l + *r; break;
    case BinaryOp::Sub: x = *l - *r; break;
    case BinaryOp::Mul: x = *l * *r; break;
    case BinaryOp::Div:
      if (*r == 0) return Value::error(CellError::Div0);
      x = *l / *r;
      break;
    default: x = std::pow(*l, *r); break;
  }
  return std::isfinite(x) ? Value::number(x) : Value::error(CellError::Num);
}

Value comparison(BinaryOp op, const Value& left, const Value& right) {
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  const int order = static_cast<int>(Value::compare(left, right));
  switch (op) {
    case BinaryOp::Eq: return Value::boolean(order == 0);
    case BinaryOp::Ne: return Value::boolean(order != 0);
    case BinaryOp::Lt: return Value::boolean(order < 0);
    case BinaryOp::Gt: return Value::boolean(order > 0);
    case BinaryOp::Le: return Value::boolean(order <= 0);
    default: return Value::boolean(order >= 0);
  }
}

Value eval(const Site& at, const Expr& node) {
  switch (node.kind()) {
    case formula::ExprKind::Number: return Value::number(node.get_if<Expr::Number>()->value);
    case formula::ExprKind::Text: return node.get_if<Expr::Text>()->value;
    case formula::ExprKind::Bool: return Value::boolean(node.get_if<Expr::Bool>()->value);
    case formula::ExprKind::Error: return Value::error(node.get_if<Expr::Error>()->error);
    case formula::ExprKind::Ref: return reference_value(at, *node.get_if<formula::Reference>());
    case formula::ExprKind::Paren: return eval(at, *node.get_if<Expr::Paren>()->inner);
    case formula::ExprKind::Unary: {
      const auto& unary = *node.get_if<Expr::Unary>();
      Value operand = eval(at, *unary.operand);
      switch (unary.op) {
        case formula::UnaryOp::Neg: return arithmetic(BinaryOp::Sub, Value::number(0), operand);
        case formula::UnaryOp::Plus: return operand;
        case formula::UnaryOp::Percent: return arithmetic(BinaryOp::Div, operand, Value::number(100));
        default: return Value::error(CellError::Value);
      }
    }
    case formula::ExprKind::Binary: {
      const auto& binary = *node.get_if<Expr::Binary>();
      Value left = eval(at, *binary.left);
      Value right = eval(at, *binary.right);
      if (binary.op <= BinaryOp::Pow) return arithmetic(binary.op, left, right);
      if (binary.op == BinaryOp::Concat) {
        auto l = left.to_text();
        if (!l) return Value::error(l.error());
        auto r = right.to_text();
        if (!r) return Value::error(r.error());
        return Value::text_from_string(*l + *r);
      }
      if (binary.op <= BinaryOp::Ge) return comparison(binary.op, left, right);
      return Value::error(CellError::Value);
    }
    default: return Value::error(CellError::Name);
  }
}

}  // namespace

Value evaluate_rule_formula(const model::Workbook& workbook, std::size_t sheet, std::uint32_t /*row*/,
                            std::uint32_t /*col*/, std::string_view text) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return Value::error(CellError::Name);
  return eval(Site{workbook, sheet}, *tree);
}

}  // namespace tabulon::engine
