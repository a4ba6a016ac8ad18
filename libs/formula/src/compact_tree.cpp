// A compact tree is safe because its nodes are reachable only as `const Expr` (the
// shared_ptr hands out nothing else): no caller can move a subtree out of the block or edit
// one in place, and whatever edits clones first, into ordinary nodes. Inside the block the
// child handles (the unique_ptr boxes and ExprLists) point at other nodes of the same block
// and own nothing; before the block goes, every node's handles are released unfreed, the
// node destroyed (its payload: names, shared texts, array rows) and the block freed once.
//
// Layout: [room for the shared_ptr's control block][root][node]...[node], each argument list
// a run of adjacent nodes. The allocator handed to shared_ptr places its control block in
// that room, so the tree is one allocation; it frees the block when the control block goes,
// which is after the deleter has destroyed the nodes.
#include "tabulon/formula/compact_tree.hpp"

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "overloaded.hpp"

namespace tabulon::formula {
namespace {

constexpr std::size_t kControlRoom = 64;
static_assert(kControlRoom % alignof(Expr) == 0 && alignof(Expr) <= alignof(std::max_align_t));

// Hands out the room at the start of the tree's block, once, for the control block.
template <class T>
struct InBlock {
  using value_type = T;
  void* block;

  explicit InBlock(void* b) noexcept : block(b) {}
  template <class U>
  InBlock(const InBlock<U>& other) noexcept : block(other.block) {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    static_assert(sizeof(T) <= kControlRoom && alignof(T) <= alignof(std::max_align_t),
                  "the control block must fit the room kept for it");
    if (n != 1) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T*, std::size_t) noexcept { ::operator delete(block); }

  template <class U>
  friend bool operator==(const InBlock& a, const InBlock<U>& b) noexcept {
    return a.block == b.block;
  }
};

struct Pending {
  Expr* source;
  Expr* slot;  // null while counting
};

// The work stack of the compaction, kept by each thread so that making a tree allocates
// nothing but its block; one left by a huge tree is let go.
std::vector<Pending>& scratch() {
  constexpr std::size_t kKept = 4096;
  thread_local std::vector<Pending> stack;
  if (stack.capacity() > kKept) std::vector<Pending>().swap(stack);
  stack.clear();
  return stack;
}

// The nodes the block holds: all but the elements of array constants.
std::size_t block_nodes(Expr& tree, std::vector<Pending>& stack) {
  std::size_t count = 0;
  const auto push_box = [&](const std::unique_ptr<Expr>& box) {
    if (box) stack.push_back({box.get(), nullptr});
  };
  const auto push_list = [&](ExprList& list) {
    for (Expr& e : list) stack.push_back({&e, nullptr});
  };
  stack.push_back({&tree, nullptr});
  while (!stack.empty()) {
    Expr* node = stack.back().source;
    stack.pop_back();
    ++count;
    std::visit(Overloaded{
                   [&](Expr::Unary& u) { push_box(u.operand); },
                   [&](Expr::Binary& b) {
                     push_box(b.left);
                     push_box(b.right);
                   },
                   [&](Expr::Paren& p) { push_box(p.inner); },
                   [&](Expr::Call& c) { push_list(c.args); },
                   [&](Expr::CallExpr& c) {
                     push_box(c.callee);
                     push_list(c.args);
                   },
                   [](auto&) {},
               },
               node->node);
  }
  return count;
}

}  // namespace

class CompactTree {
 public:
  static std::shared_ptr<const Expr> make(Expr tree);

 private:
  struct Release {
    Expr* nodes;
    std::size_t count;
    void operator()(const Expr*) const noexcept {
      for (std::size_t i = 0; i < count; ++i) {
        release_children(nodes[i]);
        std::destroy_at(nodes + i);
      }
    }
  };

  static void release_children(Expr& node) noexcept {
    std::visit(Overloaded{
                   [](Expr::Unary& u) { (void)u.operand.release(); },
                   [](Expr::Binary& b) {
                     (void)b.left.release();
                     (void)b.right.release();
                   },
                   [](Expr::Paren& p) { (void)p.inner.release(); },
                   [](Expr::Call& c) { c.args.forget(); },
                   [](Expr::CallExpr& c) {
                     (void)c.callee.release();
                     c.args.forget();
                   },
                   [](auto&) {},  // an array's rows are its own
               },
               node.node);
  }
};

std::shared_ptr<const Expr> CompactTree::make(Expr tree) {
  std::vector<Pending>& stack = scratch();
  const std::size_t count = block_nodes(tree, stack);
  if (count > UINT32_MAX) throw std::length_error("formula tree too large");
  // Everything that can fail comes first: once nodes move into the block, nothing throws.
  stack.reserve(count);
  void* block = ::operator new(kControlRoom + count * sizeof(Expr));
  auto* nodes = reinterpret_cast<Expr*>(static_cast<std::byte*>(block) + kControlRoom);

  // Each node takes its payload from the source node and its children's slots from the
  // block; the source keeps its own children until it is released at the end. Children
  // are queued last first so that each subtree's nodes come out together, left to right.
  Expr* next = nodes + 1;
  const auto box = [&](const std::unique_ptr<Expr>& from) -> std::unique_ptr<Expr> {
    if (!from) return nullptr;
    return std::unique_ptr<Expr>(next++);
  };
  const auto list = [&](const ExprList& from) {
    Expr* first = next;
    next += from.size();
    return ExprList(first, static_cast<std::uint32_t>(from.size()));
  };
  const auto queue_box = [&](const std::unique_ptr<Expr>& from, const std::unique_ptr<Expr>& to) {
    if (from) stack.push_back({from.get(), to.get()});
  };
  const auto queue_list = [&](ExprList& from, ExprList& to) {
    for (std::size_t i = from.size(); i-- > 0;) stack.push_back({&from[i], &to[i]});
  };
  stack.push_back({&tree, nodes});
  while (!stack.empty()) {
    const Pending at = stack.back();
    stack.pop_back();
    std::visit(
        Overloaded{
            [&](Expr::Unary& u) {
              Expr* node = std::construct_at(at.slot, Expr::Unary{u.op, box(u.operand)});
              queue_box(u.operand, std::get<Expr::Unary>(node->node).operand);
              return node;
            },
            [&](Expr::Binary& b) {
              Expr* node = std::construct_at(at.slot, Expr::Binary{b.op, box(b.left), box(b.right)});
              const auto& made_b = std::get<Expr::Binary>(node->node);
              queue_box(b.right, made_b.right);
              queue_box(b.left, made_b.left);
              return node;
            },
            [&](Expr::Paren& p) {
              Expr* node = std::construct_at(at.slot, Expr::Paren{box(p.inner)});
              queue_box(p.inner, std::get<Expr::Paren>(node->node).inner);
              return node;
            },
            [&](Expr::Call& c) {
              Expr* node = std::construct_at(at.slot, Expr::Call{std::move(c.name), list(c.args)});
              queue_list(c.args, std::get<Expr::Call>(node->node).args);
              return node;
            },
            [&](Expr::CallExpr& c) {
              Expr* node = std::construct_at(at.slot, Expr::CallExpr{box(c.callee), list(c.args)});
              auto& made_c = std::get<Expr::CallExpr>(node->node);
              queue_list(c.args, made_c.args);
              queue_box(c.callee, made_c.callee);
              return node;
            },
            [&](auto& leaf) { return std::construct_at(at.slot, std::move(leaf)); },
        },
        at.source->node);
  }
  // `next` has reached nodes + count: block_nodes counted what was placed.
  return std::shared_ptr<const Expr>(nodes, Release{nodes, count}, InBlock<Expr>(block));
}

std::shared_ptr<const Expr> compact_tree(Expr tree) { return CompactTree::make(std::move(tree)); }

}  // namespace tabulon::formula
