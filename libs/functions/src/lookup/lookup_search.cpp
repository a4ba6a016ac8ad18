// Exact, sorted and XLOOKUP-mode searches over a vector of values.
#include "lookup_search.hpp"

#include <algorithm>
#include <cmath>

#include "tabulon/core/coercion.hpp"
#include "tabulon/functions/criteria.hpp"
#include "tabulon/functions/sorted_search.hpp"
#include "text/regex/engine.hpp"

namespace tabulon::functions::lookup {
namespace {

using core::Ordering;
using core::ValueKind;

bool is_searchable_kind(ValueKind kind) noexcept {
  return kind == ValueKind::Number || kind == ValueKind::Text || kind == ValueKind::Bool;
}

std::optional<std::size_t> linear_search(const Value& lookup, const ValueVector& items,
                                         std::int64_t match_mode, bool from_end,
                                         std::optional<std::optional<std::size_t>> known_equal) {
  const std::size_t n = items.size();
  const auto position = [&](std::size_t step) { return from_end ? n - 1 - step : step; };
  if (known_equal && match_mode != 2) {
    if (*known_equal) return *known_equal;
  } else {
    const LookupKey key(lookup, match_mode == 2);
    for (std::size_t step = 0; step < n; ++step) {
      if (key.equals(items[position(step)])) return position(step);
    }
  }
  if (match_mode != -1 && match_mode != 1) return std::nullopt;
  if (!is_searchable_kind(lookup.kind())) return std::nullopt;
  // The nearest item below (-1) or above (1) in the order of all kinds (numbers, then texts,
  // then logicals), so a number with nothing larger finds the smallest text; empty cells
  // and errors are never near. The first visited wins a tie.
  const Ordering wanted = match_mode == -1 ? Ordering::Less : Ordering::Greater;
  std::optional<std::size_t> best;
  for (std::size_t step = 0; step < n; ++step) {
    const Value& item = items[position(step)];
    if (!is_searchable_kind(item.kind()) || Value::compare(item, lookup) != wanted) continue;
    // A closer item lies on the lookup value's side of the best one.
    if (!best || Value::compare(item, items[*best]) == (match_mode == -1 ? Ordering::Greater : Ordering::Less)) {
      best = position(step);
    }
  }
  return best;
}

// Match mode 3: the lookup value's text as a regular expression, case-sensitive, that finds a
// match anywhere in a text item (anchors make it a whole-text match); other kinds never match.
ArgResult<std::optional<std::size_t>> regex_search(const Value& lookup, const ValueVector& items, bool from_end) {
  TB_TRY(const std::string pattern, lookup.to_text());
  TB_TRY(const auto re, regex::CompiledRegex::compile(pattern, false));
  const std::size_t n = items.size();
  for (std::size_t step = 0; step < n; ++step) {
    const std::size_t at = from_end ? n - 1 - step : step;
    if (items[at].is_text() && re.test(items[at].as_text())) return at;
  }
  return std::nullopt;
}

}  // namespace

ValueVector view_column(const ArrayView& view, std::size_t col) noexcept {
  return {view.cells().data() + col, view.rows(), view.cols()};
}

ValueVector view_row(const ArrayView& view, std::size_t row) noexcept {
  return {view.cells().data() + row * view.cols(), view.cols(), 1};
}

ValueVector view_cells(const ArrayView& view) noexcept {
  return {view.cells().data(), view.cells().size(), 1};
}

LookupKey::LookupKey(const Value& value, bool allow_wildcards) : value_(value) {
  if (allow_wildcards && value.is_text() && has_wildcards(value.as_text())) {
    pattern_.emplace(value.as_text());
  }
}

bool LookupKey::equals(const Value& candidate) const {
  if (candidate.kind() != value_.kind()) return false;
  switch (value_.kind()) {
    case ValueKind::Number: {
      const double a = value_.as_number();
      const double b = candidate.as_number();
      return a == b || core::compare_numbers(a, b) == Ordering::Equal;
    }
    case ValueKind::Text:
      if (pattern_) return pattern_->matches(candidate.as_text());
      return lookup_equals(value_, candidate, false);
    default:
      return lookup_equals(value_, candidate, false);
  }
}

std::optional<std::size_t> find_exact(const Value& lookup, const ValueVector& items) {
  if (lookup.is_number()) {
    // The hot case: a tight loop that rules out clearly different numbers inline.
    const double x = lookup.as_number();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Value& item = items[i];
      if (!item.is_number()) continue;
      const double y = item.as_number();
      if (y == x) return i;
      if (std::fabs(x - y) <= std::max(std::fabs(x), std::fabs(y)) * 1e-13 &&
          core::compare_numbers(x, y) == Ordering::Equal) {
        return i;
      }
    }
    return std::nullopt;
  }
  const LookupKey key(lookup, true);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (key.equals(items[i])) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_sorted(const Value& lookup, const ValueVector& items, bool descending) {
  return find_sorted_in(lookup, items, descending);
}

ArgResult<std::optional<std::size_t>> xlookup_search(const Value& lookup, const ValueVector& items,
                                                     std::int64_t match_mode, std::int64_t search_mode,
                                                     std::optional<std::optional<std::size_t>> known_equal) {
  if (match_mode < -1 || match_mode > 3) return std::unexpected(CellError::Value);
  switch (search_mode) {
    case 1:
    case -1:
      if (match_mode == 3) return regex_search(lookup, items, search_mode == -1);
      return linear_search(lookup, items, match_mode, search_mode == -1, known_equal);
    case 2:
    case -2:
      // A pattern has no place in an ordered search.
      if (match_mode >= 2) return std::unexpected(CellError::Value);
      return find_binary_in(lookup, items, match_mode, search_mode == -2);
    default:
      return std::unexpected(CellError::Value);
  }
}

}  // namespace tabulon::functions::lookup
