#include "tabulon/model/formula.hpp"

#include "tabulon/formula/parser.hpp"

namespace tabulon::model {

using formula::Expr;
using formula::ParseOptions;

Formula Formula::parse(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  auto tree = formula::formula_parse(text, ParseOptions::English);
  if (!tree) return Formula{std::string(text), std::nullopt, nullptr};
  return from_expr(std::move(*tree));
}

Formula Formula::from_expr(Expr tree) {
  Formula out;
  out.text = tree.to_text();
  out.cached = std::make_shared<const Expr>(std::move(tree));
  return out;
}

SharedExpr Formula::parsed() const {
  if (cached) return cached;
  auto tree = formula::formula_parse(text, ParseOptions::English);
  if (!tree) return nullptr;
  return std::make_shared<const Expr>(std::move(*tree));
}

std::optional<Expr> Formula::expr() const {
  if (cached) return cached->clone();
  auto tree = formula::formula_parse(text, ParseOptions::English);
  if (!tree) return std::nullopt;
  return std::move(*tree);
}

bool operator==(const Formula& a, const Formula& b) {
  if (&a == &b) return true;
  if (a.text != b.text || a.array != b.array) return false;
  if (a.cached == b.cached) return true;
  if (!a.cached || !b.cached) return false;
  return *a.cached == *b.cached;
}

}  // namespace tabulon::model
