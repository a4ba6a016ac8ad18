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
#include <optional>
#include <stdexcept>
#include <type_traits>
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

template <class Source>
struct Pending {
  Source* source;
  Expr* slot = nullptr;  // null while counting, and for a list's end
  // Taking a tree apart as it is moved: `source` is a node to delete once moved from, or
  // (with no slot) the buffer of `list_size` nodes, all moved from, of an argument list.
  bool owned = false;
  std::uint32_t list_size = 0;
};

// The work stack of the compaction, kept by each thread so that making a tree allocates
// nothing but its block; one left by a huge tree is let go.
template <class Source>
std::vector<Pending<Source>>& scratch() {
  constexpr std::size_t kKept = 4096;
  thread_local std::vector<Pending<Source>> stack;
  if (stack.capacity() > kKept) std::vector<Pending<Source>>().swap(stack);
  stack.clear();
  return stack;
}

// The nodes the block holds: all but the elements of array constants.
template <class Source>
std::size_t block_nodes(Source& tree, std::vector<Pending<Source>>& stack) {
  std::size_t count = 0;
  const auto push_box = [&](const std::unique_ptr<Expr>& box) {
    if (box) stack.push_back({box.get(), nullptr});
  };
  const auto push_list = [&](auto& list) {
    for (auto& e : list) stack.push_back({&e, nullptr});
  };
  stack.push_back({&tree, nullptr});
  while (!stack.empty()) {
    Source* node = stack.back().source;
    stack.pop_back();
    ++count;
    std::visit(
        [&](auto& payload) {
          using T = std::remove_cvref_t<decltype(payload)>;
          if constexpr (std::is_same_v<T, Expr::Unary>) {
            push_box(payload.operand);
          } else if constexpr (std::is_same_v<T, Expr::Binary>) {
            push_box(payload.left);
            push_box(payload.right);
          } else if constexpr (std::is_same_v<T, Expr::Paren>) {
            push_box(payload.inner);
          } else if constexpr (std::is_same_v<T, Expr::Call>) {
            push_list(payload.args);
          } else if constexpr (std::is_same_v<T, Expr::CallExpr>) {
            push_box(payload.callee);
            push_list(payload.args);
          }
        },
               node->node);
  }
  return count;
}

}  // namespace

class CompactTree {
 public:
  // Builds the block from `tree`, moving payloads out of it when it is not const and copying
  // them otherwise; every Reference goes through `map_ref` (no value: a #REF! error).
  template <class Source, class MapRef>
  static std::shared_ptr<const Expr> make(Source& tree, MapRef&& map_ref);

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

template <class Source, class MapRef>
std::shared_ptr<const Expr> CompactTree::make(Source& tree, MapRef&& map_ref) {
  constexpr bool kMove = !std::is_const_v<Source>;
  std::vector<Pending<Source>>& stack = scratch<Source>();
  const std::size_t count = block_nodes(tree, stack);
  if (count > UINT32_MAX) throw std::length_error("formula tree too large");
  stack.reserve(2 * count);  // nodes and the ends of lists
  void* block = ::operator new(kControlRoom + count * sizeof(Expr));
  auto* nodes = reinterpret_cast<Expr*>(static_cast<std::byte*>(block) + kControlRoom);
  // Every slot holds a node from the start, so that a copy failing half way (a long name, an
  // array constant) leaves a block that releases like any other.
  std::uninitialized_default_construct_n(nodes, count);
  try {
    // Each node takes its payload from the source node and its children's slots from the
    // block. A source that is copied keeps its children; one that is moved from is taken
    // apart on the way, each node freed once moved, so that no second walk releases it.
    // Children are queued last first so that each subtree's nodes come out together, left
    // to right.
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
    const auto queue_box = [&](auto& from, const std::unique_ptr<Expr>& to) {
      if (!from) return;
      if constexpr (kMove) {
        stack.push_back({from.release(), to.get(), true});
      } else {
        stack.push_back({from.get(), to.get()});
      }
    };
    const auto queue_list = [&](auto& from, ExprList& to) {
      Source* items = from.data();
      const auto size = static_cast<std::uint32_t>(from.size());
      if constexpr (kMove) {
        from.forget();
        stack.push_back({items, nullptr, false, size});
      }
      for (std::uint32_t i = size; i-- > 0;) stack.push_back({items + i, &to[i]});
    };
    stack.push_back({&tree, nodes});
    while (!stack.empty()) {
      const Pending<Source> at = stack.back();
      stack.pop_back();
      if constexpr (kMove) {
        if (at.slot == nullptr) {  // a list whose nodes have all been moved from
          std::destroy_n(at.source, at.list_size);
          ::operator delete(at.source);
          continue;
        }
      }
      Expr& slot = *at.slot;
      // std::move of a const source's member copies it.
      std::visit(
          [&](auto& payload) {
            using T = std::remove_cvref_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Expr::Unary>) {
              slot = Expr(Expr::Unary{payload.op, box(payload.operand)});
              queue_box(payload.operand, std::get<T>(slot.node).operand);
            } else if constexpr (std::is_same_v<T, Expr::Binary>) {
              slot = Expr(Expr::Binary{payload.op, box(payload.left), box(payload.right)});
              const auto& made = std::get<T>(slot.node);
              queue_box(payload.right, made.right);
              queue_box(payload.left, made.left);
            } else if constexpr (std::is_same_v<T, Expr::Paren>) {
              slot = Expr(Expr::Paren{box(payload.inner)});
              queue_box(payload.inner, std::get<T>(slot.node).inner);
            } else if constexpr (std::is_same_v<T, Expr::Call>) {
              slot = Expr(Expr::Call{std::move(payload.name), list(payload.args)});
              queue_list(payload.args, std::get<T>(slot.node).args);
            } else if constexpr (std::is_same_v<T, Expr::CallExpr>) {
              slot = Expr(Expr::CallExpr{box(payload.callee), list(payload.args)});
              auto& made = std::get<T>(slot.node);
              queue_list(payload.args, made.args);
              queue_box(payload.callee, made.callee);
            } else if constexpr (std::is_same_v<T, Reference>) {
              std::optional<Reference> mapped = map_ref(std::move(payload));
              slot = mapped ? Expr(std::move(*mapped)) : Expr::error(core::CellError::Ref);
            } else if constexpr (std::is_same_v<T, Expr::Array> && !kMove) {
              slot = at.source->clone();  // rows of literals, kept apart
            } else {
              slot = Expr(std::move(payload));
            }
          },
          at.source->node);
      if constexpr (kMove) {
        if (at.owned) delete at.source;  // its children are queued apart from it
      }
    }
  } catch (...) {
    Release{nodes, count}(nodes);
    ::operator delete(block);
    throw;
  }
  // `next` has reached nodes + count: block_nodes counted what was placed.
  return std::shared_ptr<const Expr>(nodes, Release{nodes, count}, InBlock<Expr>(block));
}

std::shared_ptr<const Expr> compact_tree(Expr tree) {
  return CompactTree::make(tree, [](Reference&& ref) { return std::optional<Reference>(std::move(ref)); });
}

std::shared_ptr<const Expr> compact_moved(const Expr& tree, std::int64_t row_delta, std::int64_t col_delta) {
  return CompactTree::make(tree, [&](Reference ref) { return offset_reference(std::move(ref), row_delta, col_delta); });
}

}  // namespace tabulon::formula
