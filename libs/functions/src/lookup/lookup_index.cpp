// The exact-lookup index. A bucket holds every cell that could equal a value of its key:
// equal numbers always round alike to 15 digits, and equal plain-ASCII texts lower-case
// alike. A text beyond ASCII may equal an ASCII one (a letter whose lower case is ASCII),
// so those are kept aside and tested against every lookup.
#include "tabulon/functions/lookup_index.hpp"

#include <bit>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/functions/criteria.hpp"
#include "tabulon/functions/wildcard.hpp"

namespace tabulon::functions {
namespace {

std::uint64_t number_key(double x) {
  const double r = core::round_to_15_digits(x);
  return std::bit_cast<std::uint64_t>(r == 0.0 ? 0.0 : r);
}

}  // namespace

LookupIndex::LookupIndex(const core::Value* first, std::size_t count, std::size_t stride)
    : first_(first), stride_(stride) {
  for (std::size_t i = 0; i < count; ++i) {
    const core::Value& v = first[i * stride];
    const auto pos = static_cast<std::uint32_t>(i);
    if (v.is_number()) {
      numbers_[number_key(v.as_number())].push_back(pos);
    } else if (v.is_text()) {
      if (core::is_ascii(v.as_text())) {
        texts_[core::ascii_lower(v.as_text())].push_back(pos);
      } else {
        other_texts_.push_back(pos);
      }
    }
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
  const auto best_equal = [&](const std::vector<std::uint32_t>* bucket, const std::vector<std::uint32_t>* more)
      -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    for (const auto* list : {bucket, more}) {
      if (list == nullptr) continue;
      // Positions are ascending: the first (last) equal one in each list is its best.
      if (last) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
          if (best && *it <= *best) break;
          if (equal_at(*it)) {
            best = *it;
            break;
          }
        }
        continue;
      }
      for (const std::uint32_t pos : *list) {
        if (best && pos >= *best) break;
        if (equal_at(pos)) {
          best = pos;
          break;
        }
      }
    }
    return best;
  };
  if (lookup.is_number()) {
    const auto it = numbers_.find(number_key(lookup.as_number()));
    return best_equal(it == numbers_.end() ? nullptr : &it->second, nullptr);
  }
  // A lookup beyond ASCII may equal texts in any bucket: the caller scans.
  if (lookup.is_text() && !has_wildcards(lookup.as_text()) && core::is_ascii(lookup.as_text())) {
    const auto it = texts_.find(core::ascii_lower(lookup.as_text()));
    return best_equal(it == texts_.end() ? nullptr : &it->second, &other_texts_);
  }
  return std::nullopt;
}

}  // namespace tabulon::functions
