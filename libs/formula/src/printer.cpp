// Trees back to formula text in English syntax. Grouping comes only from Paren nodes; the
// printer adds no parentheses. Left-nested Binary chains and prefix operator chains are
// printed in loops, so a sum of thousands of cells needs no deep recursion.
#include <string>
#include <vector>

#include "overloaded.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::formula {
namespace {

void print(const Expr& e, std::string& out);

void print_box(const std::unique_ptr<Expr>& box, std::string& out) {
  if (box) print(*box, out);
}

void print_args(const std::vector<Expr>& args, std::string& out) {
  out += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ',';
    print(args[i], out);
  }
  out += ')';
}

void print_text_literal(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
}

void print_name(std::string_view name, std::string& out) {
  // The defined name after the sheet never holds "!", so the last one ends the sheet name.
  const auto bang = name.rfind('!');
  if (bang == std::string_view::npos) {
    out += name;
    return;
  }
  out += quote_sheet_name(name.substr(0, bang));
  out += name.substr(bang);
}

void print_trim(const Expr::Unary& u, std::string& out) {
  const TrimMode mode = trim_mode(u.op);
  const Expr* operand = u.operand.get();
  if (operand == nullptr) return;
  if (const auto* err = operand->get_if<Expr::Error>()) {
    out += err->error.text();
    return;
  }
  if (const auto* range = operand->get_if<Expr::Binary>(); range != nullptr && range->op == BinaryOp::Range) {
    print_box(range->left, out);
    out += trim_text(mode);
    print_box(range->right, out);
    return;
  }
  if (const auto* ref = operand->get_if<Reference>(); ref != nullptr && !std::holds_alternative<CellArea>(ref->area)) {
    out += ref->write_text(trim_text(mode));
    return;
  }
  const char n = mode == TrimMode::Leading ? '1' : mode == TrimMode::Trailing ? '2' : '3';
  out += "TRIMRANGE(";
  print(*operand, out);
  out += ',';
  out += n;
  out += ',';
  out += n;
  out += ')';
}

void print_array(const Expr::Array& a, std::string& out) {
  out += '{';
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    if (r > 0) out += ';';
    for (std::size_t c = 0; c < a.rows[r].size(); ++c) {
      if (c > 0) out += ',';
      print(a.rows[r][c], out);
    }
  }
  out += '}';
}

// One node whose own text is not a prefix operator or a Binary chain.
void print_node(const Expr& e, std::string& out) {
  std::visit(Overloaded{
                 [&](const Expr::Number& n) { out += core::format_general_number(n.value); },
                 [&](const Expr::Text& t) { print_text_literal(t.text(), out); },
                 [&](const Expr::Bool& b) { out += b.value ? "TRUE" : "FALSE"; },
                 [&](const Expr::Error& err) { out += err.error.text(); },
                 [&](const Expr::Array& a) { print_array(a, out); },
                 [&](const Reference& r) { out += r.write_text(":"); },
                 [&](const Expr::Name& n) { print_name(n.text, out); },
                 [&](const StructuredRef& s) { out += s.write_text(true); },
                 [&](const Expr::Unary& u) {
                   if (is_trim(u.op)) {
                     print_trim(u, out);
                   } else if (u.op == UnaryOp::Spill && u.operand && u.operand->is<Expr::Error>()) {
                     print(*u.operand, out);
                   } else {
                     print_box(u.operand, out);
                     out += u.op == UnaryOp::Percent ? "%" : "#";
                   }
                 },
                 [&](const Expr::Binary& b) {  // only reached through a null left operand
                   print_box(b.left, out);
                   out += binary_op_text(b.op);
                   print_box(b.right, out);
                 },
                 [&](const Expr::Call& c) {
                   out += c.name;
                   print_args(c.args, out);
                 },
                 [&](const Expr::CallExpr& c) {
                   print_box(c.callee, out);
                   print_args(c.args, out);
                 },
                 [](const Expr::Missing&) {},
                 [&](const Expr::Paren& p) {
                   out += '(';
                   print_box(p.inner, out);
                   out += ')';
                 },
             },
             e.node);
}

const char* prefix_symbol(const Expr& e) {
  const auto* u = e.get_if<Expr::Unary>();
  if (u == nullptr || !u->operand) return nullptr;
  switch (u->op) {
    case UnaryOp::Neg: return "-";
    case UnaryOp::Plus: return "+";
    case UnaryOp::Implicit: return "@";
    default: return nullptr;
  }
}

void print(const Expr& e, std::string& out) {
  const Expr* node = &e;
  while (const char* symbol = prefix_symbol(*node)) {
    out += symbol;
    node = node->get_if<Expr::Unary>()->operand.get();
  }
  std::vector<const Expr::Binary*> chain;
  while (const auto* b = node->get_if<Expr::Binary>()) {
    if (!b->left) break;
    chain.push_back(b);
    node = b->left.get();
  }
  if (chain.empty()) {
    print_node(*node, out);
    return;
  }
  print(*node, out);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += binary_op_text((*it)->op);
    print_box((*it)->right, out);
  }
}

}  // namespace

void Expr::write_text(std::string& out) const { print(*this, out); }

std::string Expr::to_text() const {
  std::string out;
  write_text(out);
  return out;
}

}  // namespace tabulon::formula
