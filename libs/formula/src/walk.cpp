// The two traversals everything else is built on, and the queries built on the walk.
// The walk keeps an explicit stack; the rewrite loops over the left spine of Binary chains,
// so neither needs recursion proportional to the length of a long sum.
#include <vector>

#include "overloaded.hpp"
#include "tabulon/formula/expr.hpp"

namespace tabulon::formula {
namespace {

// Pushes the children of `e` so that they pop in walk order (left to right).
void push_children(const Expr& e, std::vector<const Expr*>& stack) {
  // Visits and rebuilds expression trees. Expr::walk shows each node to the visitor before its
  // children, which push_children puts on the stack in reverse; Expr::rewrite consumes the tree
  // and gives the mapper each node after its children. The three queries at the end are walks with
  // a collecting lambda, so the lists they return follow the order of the formula text.
  auto push_list = [&](std::span<const Expr> list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back(&*it);
  };
  auto push_box = [&](const std::unique_ptr<Expr>& box) {
    // Null boxes are skipped here, so walk can dereference whatever it pops.
    if (box) stack.push_back(box.get());
  };
  std::visit(Overloaded{
                 [&](const Expr::Unary& u) { push_box(u.operand); },
                 [&](const Expr::Binary& b) {
                   push_box(b.right);
                   push_box(b.left);
                 },
                 [&](const Expr::Call& c) { push_list(c.args); },
                 [&](const Expr::CallExpr& c) {
                   push_list(c.args);
                   push_box(c.callee);
                 },
                 [&](const Expr::Array& a) {
                   // Rows and cells both go in backwards: `{1,2;3,4}` is pushed as 4, 3, 2, 1 and
                   // pops as 1, 2, 3, 4.
                   for (auto row = a.rows.rbegin(); row != a.rows.rend(); ++row) push_list(*row);
                 },
                 [&](const Expr::Paren& p) { push_box(p.inner); },
                 [](const auto&) {},
             },
             e.node);
}

// The result is moved back into the same heap node, so the box keeps its address; a null box stays
// null.
void rewrite_box(std::unique_ptr<Expr>& box, ExprMapper& mapper) {
  if (box) *box = std::move(*box).rewrite(mapper);
}

template <class List>
void rewrite_list(List& list, ExprMapper& mapper) {
  for (auto& e : list) e = std::move(e).rewrite(mapper);
}

// Rewrites the children of a node that is not on a Binary spine, then maps the node.
Expr rewrite_node(Expr node, ExprMapper& mapper) {
  std::visit(Overloaded{
                 [&](Expr::Unary& u) { rewrite_box(u.operand, mapper); },
                 [&](Expr::Binary& b) {
                   // Expr::rewrite passes a Binary to this function only when its left box is
                   // null, so this call then does nothing and just the right side is rewritten.
                   rewrite_box(b.left, mapper);
                   rewrite_box(b.right, mapper);
                 },
                 [&](Expr::Call& c) { rewrite_list(c.args, mapper); },
                 [&](Expr::CallExpr& c) {
                   rewrite_box(c.callee, mapper);
                   rewrite_list(c.args, mapper);
                 },
                 [&](Expr::Array& a) {
                   for (auto& row : a.rows) rewrite_list(row, mapper);
                 },
                 [&](Expr::Paren& p) { rewrite_box(p.inner, mapper); },
                 [](auto&) {},
             },
             node.node);
  // What the mapper returns is not traversed again, so a replacement subtree is taken as it is.
  return mapper(std::move(node));
}

// One relative part is enough: `$A1` and `3:$5` count, `$A$1` does not.
bool is_relative(const Reference& r) {
  return std::visit(Overloaded{
                        [](const CellArea& a) { return !a.start.row_abs || !a.start.col_abs; },
                        [](const RangeArea& a) {
                          return !a.start.row_abs || !a.start.col_abs || !a.end.row_abs || !a.end.col_abs;
                        },
                        [](const RowsArea& a) { return !a.first_abs || !a.last_abs; },
                        [](const ColsArea& a) { return !a.first_abs || !a.last_abs; },
                    },
                    r.area);
}

}  // namespace

void Expr::walk(ExprVisitor& visitor) const {
  // The stack holds pointers into the tree, so the nodes must stay in place until the walk ends.
  std::vector<const Expr*> stack{this};
  while (!stack.empty()) {
    const Expr* next = stack.back();
    stack.pop_back();
    visitor(*next);
    push_children(*next, stack);
  }
}

// For `1+2+3` the spine collects `+3`, then `+2`, and leaves 1 as leftmost. The mapper then sees
// 1, 2, `1+2`, 3 and finally the whole sum.
Expr Expr::rewrite(ExprMapper& mapper) && {
  struct Pending {
    BinaryOp op;
    std::unique_ptr<Expr> right;
  };
  std::vector<Pending> spine;
  Expr leftmost = std::move(*this);
  while (auto* b = leftmost.get_if<Binary>()) {
    if (!b->left) break;
    spine.push_back({b->op, std::move(b->right)});
    // The left child is moved to a local first, because assigning to leftmost destroys the Binary
    // whose box owns that child.
    Expr left = std::move(*b->left);
    leftmost = std::move(left);
  }
  Expr result = rewrite_node(std::move(leftmost), mapper);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    // Right operands recurse, so the depth here grows with nesting on the right, not with the
    // length of a left-leaning chain.
    rewrite_box(it->right, mapper);
    result = mapper(Expr(Binary{it->op, std::make_unique<Expr>(std::move(result)), std::move(it->right)}));
  }
  return result;
}

// The pointers refer to nodes of this tree and are valid only while it lives unchanged. A
// reference written twice is listed twice.
std::vector<const Reference*> Expr::references() const {
  std::vector<const Reference*> out;
  walk([&](const Expr& e) {
    if (const auto* r = e.get_if<Reference>()) out.push_back(r);
  });
  return out;
}

// Repeats are kept, outer call first: `SUM(SUM(A1))` gives SUM twice. A CallExpr adds no name of
// its own.
std::vector<std::string_view> Expr::function_names() const {
  std::vector<std::string_view> out;
  walk([&](const Expr& e) {
    if (const auto* c = e.get_if<Call>()) out.emplace_back(c->name);
  });
  return out;
}

bool Expr::has_relative_reference() const {
  bool found = false;
  walk([&](const Expr& e) {
    // The walk cannot stop early; once found is set, the remaining nodes are still visited but no
    // longer tested by is_relative.
    if (const auto* r = e.get_if<Reference>()) found = found || is_relative(*r);
  });
  return found;
}

}  // namespace tabulon::formula
