#include "tabulon/model/formula.hpp"

#include "tabulon/formula/parser.hpp"

namespace tabulon::model {

using formula::Expr;
using formula::ParseOptions;

Formula Formula::parse(std::string_view text) {
  auto tree = formula::formula_parse(text, ParseOptions::English);
  if (!tree) return Formula{std::string(formula::strip_leading_equals(text)), std::nullopt, nullptr, true};
  return from_expr(std::move(*tree));
}

Formula Formula::from_body(std::string body) {
  auto tree = formula::formula_parse_body(body, ParseOptions::English);
  SharedExpr kept = tree ? std::make_shared<const Expr>(std::move(*tree)) : nullptr;
  return Formula{std::move(body), std::nullopt, std::move(kept), true};
}

Formula Formula::from_expr(Expr tree) {
  Formula out;
  out.text = tree.to_text();
  out.cached = std::make_shared<const Expr>(std::move(tree));
  out.parse_tried = true;
  return out;
}

SharedExpr Formula::parsed() const {
  if (cached || parse_tried) return cached;
  auto tree = formula::formula_parse_body(text, ParseOptions::English);
  if (!tree) return nullptr;
  return std::make_shared<const Expr>(std::move(*tree));
}

std::optional<Expr> Formula::expr() const {
  const SharedExpr tree = parsed();
  if (!tree) return std::nullopt;
  return tree->clone();
}

bool operator==(const Formula& a, const Formula& b) {
  if (&a == &b) return true;
  if (a.text != b.text || a.array != b.array || a.legacy != b.legacy) return false;
  if (a.cached == b.cached) return true;
  if (!a.cached || !b.cached) return false;
  return *a.cached == *b.cached;
}

}  // namespace tabulon::model
