// The exact-lookup index. A key's chain holds every cell that could equal a value of that
// key: equal numbers always round alike to 15 digits, and equal plain-ASCII texts lower-case
// alike. A text beyond ASCII may equal an ASCII one (a letter whose lower case is ASCII),
// so those are kept aside and tested against every lookup.
#include "tabulon/functions/lookup_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/functions/criteria.hpp"
#include "tabulon/functions/wildcard.hpp"

namespace tabulon::functions {
namespace {

std::uint64_t number_key(double x) {
  // A whole number of at most 15 digits is its own rounding; printing it is the slow part.
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) return std::bit_cast<std::uint64_t>(x == 0.0 ? 0.0 : x);
  const double r = core::round_to_15_digits(x);
  return std::bit_cast<std::uint64_t>(r == 0.0 ? 0.0 : r);
}

// Equal keys for texts equal ignoring ASCII case; a number sharing a text's key only adds a
// candidate the equality test turns down.
std::uint64_t text_key(std::string_view text) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(core::ascii_lower(c))) * 0x100000001B3ULL;
  return h;
}

std::size_t slot_hash(std::uint64_t key) {
  key ^= key >> 30;
  key *= 0xBF58476D1CE4E5B9ULL;
  key ^= key >> 27;
  key *= 0x94D049BB133111EBULL;
  return static_cast<std::size_t>(key ^ (key >> 31));
}

}  // namespace

LookupIndex::LookupIndex(const core::Value* first, std::size_t count, std::size_t stride)
    : first_(first), stride_(stride) {
  auto chains = std::make_shared<Chains>();
  chains->next.assign(count, kNone);
  chains->prev.assign(count, kNone);
  std::vector<Slot>& slots = chains->slots;
  slots.resize(std::bit_ceil(std::max<std::size_t>(16, count + count / 2)));
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const core::Value& v = first[i * stride];
    const auto pos = static_cast<std::uint32_t>(i);
    std::uint64_t key = 0;
    if (v.is_number()) {
      key = number_key(v.as_number());
    } else if (v.is_text() && core::is_ascii(v.as_text())) {
      key = text_key(v.as_text());
    } else {
      if (v.is_text()) chains->other_texts.push_back(pos);
      continue;
    }
    std::size_t at = slot_hash(key) & mask;
    while (slots[at].first != kNone && slots[at].key != key) at = (at + 1) & mask;
    Slot& slot = slots[at];
    if (slot.first == kNone) {
      slot = {key, pos, pos};
      continue;
    }
    chains->next[slot.last] = pos;
    chains->prev[pos] = slot.last;
    slot.last = pos;
  }
  chains_ = std::move(chains);
}

LookupIndex LookupIndex::rebased(const core::Value* first) const { return LookupIndex(first, stride_, chains_); }

const LookupIndex::Slot* LookupIndex::slot_of(std::uint64_t key) const noexcept {
  const std::vector<Slot>& slots = chains_->slots;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = slot_hash(key) & mask;; at = (at + 1) & mask) {
    if (slots[at].first == kNone) return nullptr;
    if (slots[at].key == key) return &slots[at];
  }
}

std::optional<std::optional<std::size_t>> LookupIndex::find_first(const core::Value& lookup) const {
  return find(lookup, false);
}

std::optional<std::optional<std::size_t>> LookupIndex::find_last(const core::Value& lookup) const {
  return find(lookup, true);
}

std::optional<std::optional<std::size_t>> LookupIndex::find(const core::Value& lookup, bool last) const {
  const auto equal_at = [&](std::uint32_t pos) { return lookup_equals(lookup, first_[pos * stride_], false); };
  // The first (last) equal position of the key's chain.
  const auto in_chain = [&](std::uint64_t key) -> std::optional<std::size_t> {
    const Slot* slot = slot_of(key);
    if (slot == nullptr) return std::nullopt;
    const std::vector<std::uint32_t>& step = last ? chains_->prev : chains_->next;
    for (std::uint32_t pos = last ? slot->last : slot->first; pos != kNone; pos = step[pos]) {
      if (equal_at(pos)) return pos;
    }
    return std::nullopt;
  };
  if (lookup.is_number()) return in_chain(number_key(lookup.as_number()));
  // A lookup beyond ASCII may equal texts under any key: the caller scans.
  if (!lookup.is_text() || has_wildcards(lookup.as_text()) || !core::is_ascii(lookup.as_text())) return std::nullopt;
  std::optional<std::size_t> best = in_chain(text_key(lookup.as_text()));
  const auto better = [&](std::size_t pos) { return !best || (last ? pos > *best : pos < *best); };
  if (last) {
    for (auto it = chains_->other_texts.rbegin(); it != chains_->other_texts.rend() && better(*it); ++it) {
      if (equal_at(*it)) return *it;
    }
  } else {
    for (auto it = chains_->other_texts.begin(); it != chains_->other_texts.end() && better(*it); ++it) {
      if (equal_at(*it)) return *it;
    }
  }
  return best;
}

}  // namespace tabulon::functions
