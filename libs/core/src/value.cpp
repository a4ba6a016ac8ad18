#include "tabulon/core/value.hpp"

#include <cstring>
#include <new>
#include <utility>

namespace tabulon::core {
namespace {

detail::TextRep* make_text_rep(std::string_view text) {
  void* memory = ::operator new(sizeof(detail::TextRep) + text.size());
  auto* rep = new (memory) detail::TextRep();
  rep->size = text.size();
  if (!text.empty()) std::memcpy(rep->bytes(), text.data(), text.size());
  return rep;
}

void free_text_rep(detail::TextRep* rep) noexcept {
  rep->~TextRep();
  ::operator delete(rep);
}

}  // namespace

Value Value::text_from_str(std::string_view text) {
  Value v;
  v.kind_ = ValueKind::Text;
  // The empty text needs no storage: a null payload reads as "".
  v.payload_.shared = text.empty() ? nullptr : make_text_rep(text);
  return v;
}

Value Value::text_from_string(std::string&& text) {
  Value v = text_from_str(text);
  std::string().swap(text);
  return v;
}

Value Value::from_array(Array array) {
  Value v;
  v.kind_ = ValueKind::Array;
  v.payload_.shared = new detail::ArrayRep(std::move(array));
  return v;
}

// Arrays may nest to any depth, so the last release of an array walks the tree with an
// explicit stack instead of recursing through destructors.
void release_array_tree(detail::ArrayRep* root) noexcept {
  std::vector<detail::ArrayRep*> pending;
  detail::ArrayRep* current = root;
  while (current != nullptr) {
    for (Value& cell : current->array.data_) {
      if (cell.kind_ != ValueKind::Array) continue;
      auto* nested = static_cast<detail::ArrayRep*>(cell.payload_.shared);
      // Detach the cell so the vector's destructor does not release it a second time.
      cell.kind_ = ValueKind::Empty;
      if (nested->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        try {
          pending.push_back(nested);
        } catch (...) {
          // Out of memory for the work list: fall back to freeing this subtree recursively.
          release_array_tree(nested);
        }
      }
    }
    delete current;  // releases the texts of the remaining cells
    if (pending.empty()) break;
    current = pending.back();
    pending.pop_back();
  }
}

void Value::destroy_shared() noexcept {
  if (kind_ == ValueKind::Text) {
    free_text_rep(static_cast<detail::TextRep*>(payload_.shared));
  } else {
    release_array_tree(static_cast<detail::ArrayRep*>(payload_.shared));
  }
}

bool operator==(const Value& a, const Value& b) noexcept {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case ValueKind::Empty:
      return true;
    case ValueKind::Number:
      return a.payload_.number == b.payload_.number;
    case ValueKind::Text:
      return a.as_text() == b.as_text();
    case ValueKind::Bool:
      return a.payload_.boolean == b.payload_.boolean;
    case ValueKind::Error:
      return a.payload_.error == b.payload_.error;
    case ValueKind::Array:
      return a.payload_.shared == b.payload_.shared || a.as_array() == b.as_array();
  }
  return false;
}

namespace detail {
const Array& placeholder_array() noexcept {
  static const Array kPlaceholder = Array::from_value(Value());
  return kPlaceholder;
}
}  // namespace detail

}  // namespace tabulon::core
