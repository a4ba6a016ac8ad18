#include "tabulon/core/value.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "tabulon/core/work_meter.hpp"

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

// The meter installed on this thread, if any.
thread_local WorkMeter* t_meter = nullptr;
// Meter ids are handed out in blocks, one block per thread at a time, so an array released
// on another thread or after its evaluation never matches the meter in force there.
constexpr std::uint64_t kMeterIdBlock = std::uint64_t{1} << 32;
std::atomic<std::uint64_t> g_next_meter_block{1};
thread_local std::uint64_t t_next_meter_id = 0;
thread_local std::uint64_t t_meter_id_end = 0;

std::uint64_t next_meter_id() noexcept {
  if (t_next_meter_id == t_meter_id_end) {
    t_next_meter_id = g_next_meter_block.fetch_add(1, std::memory_order_relaxed) * kMeterIdBlock;
    t_meter_id_end = t_next_meter_id + kMeterIdBlock;
  }
  return t_next_meter_id++;
}

std::uint64_t cell_count(const Array& array) noexcept { return std::uint64_t{array.rows()} * array.cols(); }

void uncount(const detail::ArrayRep& rep) noexcept {
  if (rep.meter_id != 0 && t_meter != nullptr && t_meter->id == rep.meter_id) {
    const std::uint64_t cells = cell_count(rep.array);
    t_meter->live_cells -= cells < t_meter->live_cells ? cells : t_meter->live_cells;
  }
}

}  // namespace

WorkMeterScope::WorkMeterScope(WorkMeter& meter) noexcept : previous_(t_meter) {
  meter.id = next_meter_id();
  t_meter = &meter;
}

WorkMeterScope::~WorkMeterScope() { t_meter = previous_; }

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
  auto* rep = new detail::ArrayRep(std::move(array));
  if (t_meter != nullptr) {
    const std::uint64_t cells = cell_count(rep->array);
    rep->meter_id = t_meter->id;
    t_meter->work += cells;
    t_meter->live_cells += cells;
  }
  v.payload_.shared = rep;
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
    uncount(*current);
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
