// Lifetime, copy and equality of syntax trees. Trees from code can be arbitrarily deep
// (a sum of 5,000 cells is a left-nested chain of 5,000 nodes), so release and equality use
// an explicit stack, and clone follows the left spine of Binary chains in a loop.
#include "tabulon/formula/expr.hpp"

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include "overloaded.hpp"

namespace tabulon::formula {
namespace {

// Tells the destructor whether a node still owns anything below it. An Array counts as soon as it
// has one row, even an empty one. The catch-all answers false, so a new node kind that owns
// children compiles without a case here and must be added by hand, as in take_children.
bool has_children(const Expr& e) noexcept {
  return std::visit(Overloaded{
                        [](const Expr::Unary& u) { return u.operand != nullptr; },
                        [](const Expr::Binary& b) { return b.left != nullptr || b.right != nullptr; },
                        [](const Expr::Paren& p) { return p.inner != nullptr; },
                        [](const Expr::Call& c) { return !c.args.empty(); },
                        [](const Expr::CallExpr& c) { return c.callee != nullptr || !c.args.empty(); },
                        [](const Expr::Array& a) { return !a.rows.empty(); },
                        [](const auto&) { return false; },
                    },
                    e.node);
}

// The node is moved out before its box is freed, so the subtree below it ends up in `out` instead
// of being destroyed with the box.
void take_box(std::unique_ptr<Expr>& box, std::vector<Expr>& out) {
  if (!box) return;
  out.push_back(std::move(*box));
  box.reset();
}

void take_list(ExprList& list, std::vector<Expr>& out) {
  for (auto& e : list) out.push_back(std::move(e));
  list.clear();
}

void take_list(std::vector<Expr>& list, std::vector<Expr>& out) {
  for (auto& e : list) out.push_back(std::move(e));
  list.clear();
}

// Moves the children of `e` to `out`, leaving `e` without children.
void take_children(Expr& e, std::vector<Expr>& out) {
  std::visit(Overloaded{
                 [&](Expr::Unary& u) { take_box(u.operand, out); },
                 [&](Expr::Binary& b) {
                   take_box(b.left, out);
                   take_box(b.right, out);
                 },
                 [&](Expr::Paren& p) { take_box(p.inner, out); },
                 [&](Expr::Call& c) { take_list(c.args, out); },
                 [&](Expr::CallExpr& c) {
                   take_box(c.callee, out);
                   take_list(c.args, out);
                 },
                 [&](Expr::Array& a) {
                   for (auto& row : a.rows) take_list(row, out);
                   a.rows.clear();
                 },
                 [](auto&) {},
             },
             e.node);
}

// Lets the destructor skip its work list when plain member destruction would go just one level
// down. A1+1 has two leaf children and gives false; (A1+1)*2 has a child with a child of its own
// and gives true.
bool any_grandchildren(Expr& e) {
  bool deep = false;
  auto check = [&](const Expr& child) { deep = deep || has_children(child); };
  std::visit(Overloaded{
                 [&](Expr::Unary& u) { if (u.operand) check(*u.operand); },
                 [&](Expr::Binary& b) {
                   if (b.left) check(*b.left);
                   if (b.right) check(*b.right);
                 },
                 [&](Expr::Paren& p) { if (p.inner) check(*p.inner); },
                 [&](Expr::Call& c) { for (const auto& a : c.args) check(a); },
                 [&](Expr::CallExpr& c) {
                   // A present callee counts as deep without being looked at. A wrong guess costs
                   // one work list and changes no result.
                   deep = c.callee != nullptr;  // callees are usually calls themselves
                   for (const auto& a : c.args) check(a);
                 },
                 [&](Expr::Array&) {},  // elements are literals
                 [](auto&) {},
             },
             e.node);
  return deep;
}

// A null box stays null. Going through Expr::clone, not clone_node, is what lets a long Binary
// chain inside a child be copied in a loop.
std::unique_ptr<Expr> clone_box(const std::unique_ptr<Expr>& box) {
  return box ? std::make_unique<Expr>(box->clone()) : nullptr;
}

template <class List>
List clone_list(const List& list) {
  List out;
  out.reserve(list.size());
  for (const auto& e : list) out.push_back(e.clone());
  return out;
}

// Copies one node; children are cloned through Expr::clone (which loops over Binary spines).
Expr clone_node(const Expr& e) {
  // There is no catch-all here, unlike in the visits above, so a new node kind fails to compile
  // until its copy is written.
  return std::visit(
      Overloaded{
          [](const Expr::Unary& u) { return Expr(Expr::Unary{u.op, clone_box(u.operand)}); },
          [](const Expr::Binary& b) { return Expr(Expr::Binary{b.op, clone_box(b.left), clone_box(b.right)}); },
          [](const Expr::Paren& p) { return Expr(Expr::Paren{clone_box(p.inner)}); },
          [](const Expr::Call& c) { return Expr(Expr::Call{c.name, clone_list(c.args)}); },
          [](const Expr::CallExpr& c) { return Expr(Expr::CallExpr{clone_box(c.callee), clone_list(c.args)}); },
          [](const Expr::Array& a) {
            std::vector<std::vector<Expr>> rows;
            rows.reserve(a.rows.size());
            for (const auto& row : a.rows) rows.push_back(clone_list(row));
            return Expr(Expr::Array{std::move(rows)});
          },
          [](const Expr::Number& n) { return Expr(n); },
          [](const Expr::Text& t) { return Expr(t); },
          [](const Expr::Bool& b) { return Expr(b); },
          [](const Expr::Error& err) { return Expr(err); },
          [](const Reference& r) { return Expr(r); },
          [](const Expr::Name& n) { return Expr(n); },
          [](const StructuredRef& s) { return Expr(s); },
          [](const Expr::Missing& m) { return Expr(m); },
      },
      e.node);
}

using Pair = std::pair<const Expr*, const Expr*>;

bool push_box(const std::unique_ptr<Expr>& a, const std::unique_ptr<Expr>& b, std::vector<Pair>& stack) {
  // Two missing children are equal and one missing child is a difference; a pair is queued just
  // when both exist. True means "no difference so far", not "equal".
  if (!a || !b) return !a && !b;
  stack.emplace_back(a.get(), b.get());
  return true;
}

bool push_list(std::span<const Expr> a, std::span<const Expr> b, std::vector<Pair>& stack) {
  // The lengths must match before the items are paired by index. The queued pointers refer into
  // both trees, which stay unchanged for the whole comparison.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) stack.emplace_back(&a[i], &b[i]);
  return true;
}

// Compares the payloads of two nodes of the same kind and queues their children.
bool same_node(const Expr& a, const Expr& b, std::vector<Pair>& stack) {
  // Needs both nodes to hold the same alternative: std::get throws on any other, so operator==
  // compares the variant indexes before it calls this.
  return std::visit(
      Overloaded{
          [&](const Expr::Number& x) { return x.value == std::get<Expr::Number>(b.node).value; },
          [&](const Expr::Text& x) { return x.text() == std::get<Expr::Text>(b.node).text(); },
          [&](const Expr::Bool& x) { return x.value == std::get<Expr::Bool>(b.node).value; },
          [&](const Expr::Error& x) { return x.error == std::get<Expr::Error>(b.node).error; },
          [&](const Reference& x) { return x == std::get<Reference>(b.node); },
          [&](const Expr::Name& x) { return x.text == std::get<Expr::Name>(b.node).text; },
          [&](const StructuredRef& x) { return x == std::get<StructuredRef>(b.node); },
          [&](const Expr::Missing&) { return true; },
          [&](const Expr::Unary& x) {
            const auto& y = std::get<Expr::Unary>(b.node);
            return x.op == y.op && push_box(x.operand, y.operand, stack);
          },
          [&](const Expr::Binary& x) {
            const auto& y = std::get<Expr::Binary>(b.node);
            // The chain stops at the first difference. Pairs queued before that are simply
            // dropped, because operator== then returns at once.
            return x.op == y.op && push_box(x.left, y.left, stack) && push_box(x.right, y.right, stack);
          },
          [&](const Expr::Paren& x) { return push_box(x.inner, std::get<Expr::Paren>(b.node).inner, stack); },
          [&](const Expr::Call& x) {
            const auto& y = std::get<Expr::Call>(b.node);
            return x.name == y.name && push_list(x.args, y.args, stack);
          },
          [&](const Expr::CallExpr& x) {
            const auto& y = std::get<Expr::CallExpr>(b.node);
            return push_box(x.callee, y.callee, stack) && push_list(x.args, y.args, stack);
          },
          [&](const Expr::Array& x) {
            const auto& y = std::get<Expr::Array>(b.node);
            // The row count guards y.rows[r] below, and push_list then checks each row's width, so
            // {1,2;3,4} differs from {1,2,3,4} though the values are the same.
            if (x.rows.size() != y.rows.size()) return false;
            for (std::size_t r = 0; r < x.rows.size(); ++r) {
              if (!push_list(x.rows[r], y.rows[r], stack)) return false;
            }
            return true;
          },
      },
      a.node);
}

}  // namespace

ExprList::ExprList(std::vector<Expr>&& items) {
  // One allocation of the exact size; the loop then constructs into raw slots. The vector keeps
  // its moved-from items for the caller to destroy.
  reserve(items.size());
  for (Expr& item : items) std::construct_at(data_ + size_++, std::move(item));
}

ExprList& ExprList::operator=(ExprList&& other) noexcept {
  if (this != &other) {
    // `other` may live inside one of this list's own items, as when a call's arguments are
    // replaced by those of a nested call. Destroying the old items first would destroy `other`
    // before it is read.
    ExprList old(std::move(*this));  // released after other's items are ours
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void ExprList::reserve(std::size_t capacity) {
  // Requests that already fit do nothing, so this never shrinks the block. The length check comes
  // before the cast to 32 bits, and a throw here or from the allocation leaves the list as it was.
  if (capacity <= capacity_) return;
  if (capacity > UINT32_MAX) throw std::length_error("formula argument list too long");
  auto* grown = static_cast<Expr*>(::operator new(capacity * sizeof(Expr)));
  // The new slots are raw memory, so items are constructed there, not assigned. Each old item is
  // destroyed by hand because operator delete frees bytes without running destructors.
  for (std::uint32_t i = 0; i < size_; ++i) {
    std::construct_at(grown + i, std::move(data_[i]));
    std::destroy_at(data_ + i);
  }
  ::operator delete(data_);
  data_ = grown;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void ExprList::push_back(Expr item) {
  // Capacity grows 4, 8, 16 and so on. Doubling is done in size_t, so with 64 bits a capacity of
  // 2^31 becomes 2^32, which reserve refuses, instead of wrapping to 0. `item` is a separate
  // object, so moving the block can't invalidate it.
  if (size_ == capacity_) reserve(capacity_ == 0 ? 4 : std::size_t{capacity_} * 2);
  std::construct_at(data_ + size_, std::move(item));
  ++size_;
}

void ExprList::clear() noexcept {
  // Each item is released alone: an item's own destructor handles deep subtrees.
  for (std::uint32_t i = size_; i-- > 0;) std::destroy_at(data_ + i);
  // The block and its capacity are kept for reuse; clear_and_free gives them back.
  size_ = 0;
}

void ExprList::clear_and_free() noexcept {
  clear();
  ::operator delete(data_);
  // Null and zero capacity put the list back in its empty state, from which push_back can start
  // again.
  data_ = nullptr;
  capacity_ = 0;
}

Expr::~Expr() {
  // Leaves and nodes with just leaf children return here without allocating, and that is also how
  // the nested destructor calls from the loop below end.
  if (!has_children(*this) || !any_grandchildren(*this)) return;
  std::vector<Expr> pending;
  take_children(*this, pending);
  while (!pending.empty()) {
    // The child is a local, not a reference into `pending`, because take_children may grow that
    // vector. It has lost its children by the time it dies, so its destructor returns at once. For
    // 1+2+3, `pending` first holds (1+2) and 3; 3 goes, then (1+2) is emptied into 1 and 2.
    Expr child = std::move(pending.back());
    pending.pop_back();
    take_children(child, pending);
  }
}

Expr& Expr::operator=(Expr&& other) noexcept {
  if (this != &other) {
    // The old content is parked, not destroyed, so `other` may be a node of this very tree, as
    // when a node is replaced by its own left operand.
    Expr old(std::move(node));  // released by our own destructor, without recursion
    node = std::move(other.node);
  }
  return *this;
}

// This and the builders below take operands by value and move them to the heap, so the nodes they
// make have no null box.
Expr Expr::unary(UnaryOp op, Expr operand) {
  return Expr(Unary{op, std::make_unique<Expr>(std::move(operand))});
}

Expr Expr::binary(BinaryOp op, Expr left, Expr right) {
  return Expr(Binary{op, std::make_unique<Expr>(std::move(left)), std::make_unique<Expr>(std::move(right))});
}

Expr Expr::call_expr(Expr callee, ExprList args) {
  return Expr(CallExpr{std::make_unique<Expr>(std::move(callee)), std::move(args)});
}

Expr Expr::paren(Expr inner) { return Expr(Paren{std::make_unique<Expr>(std::move(inner))}); }

Expr Expr::clone() const {
  // For A1+B1+C1 the walk stores the outer + and then the inner +, and stops at A1. The second
  // loop runs backwards, growing A1 to A1+B1 and then to A1+B1+C1. Right operands, parentheses and
  // arguments still recurse, so stack use follows their nesting.
  std::vector<const Binary*> spine;
  const Expr* leftmost = this;
  while (const auto* b = leftmost->get_if<Binary>()) {
    // A Binary without a left child ends the walk and is copied by clone_node, which keeps the
    // null.
    if (!b->left) break;
    spine.push_back(b);
    leftmost = b->left.get();
  }
  Expr result = clone_node(*leftmost);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    result = Expr(Binary{(*it)->op, std::make_unique<Expr>(std::move(result)), clone_box((*it)->right)});
  }
  return result;
}

bool operator==(const Expr& a, const Expr& b) {
  std::vector<Pair> stack;
  stack.emplace_back(&a, &b);
  while (!stack.empty()) {
    // The pair is copied out before the pop, since same_node pushes to the same stack. The order
    // of visits doesn't affect the answer.
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x->node.index() != y->node.index()) return false;
    if (!same_node(*x, *y, stack)) return false;
  }
  return true;
}

}  // namespace tabulon::formula
