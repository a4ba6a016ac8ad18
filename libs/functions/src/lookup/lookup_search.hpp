// The searches the lookup functions share: exact (first match), sorted (binary search for
// the last item at or below the value), and the XLOOKUP/XMATCH modes. A vector is a row, a
// column or all cells of an argument, read in place.
#pragma once

#include <cstddef>
#include <optional>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/wildcard.hpp"

namespace tabulon::functions::lookup {

/// A sequence of values searched by position (0-based): a strided view into an array's
/// cells. Valid while the ArrayView it came from lives.
struct ValueVector {
  const Value* first = nullptr;
  std::size_t count = 0;
  std::size_t stride = 1;

  [[nodiscard]] std::size_t size() const noexcept { return count; }
  [[nodiscard]] const Value& operator[](std::size_t i) const noexcept { return first[i * stride]; }
};

/// Column `col` of the view from row 0 down (precondition: col < cols).
[[nodiscard]] ValueVector view_column(const ArrayView& view, std::size_t col) noexcept;
/// Row `row` of the view from column 0 on (precondition: row < rows).
[[nodiscard]] ValueVector view_row(const ArrayView& view, std::size_t row) noexcept;
/// Every cell of the view, row by row.
[[nodiscard]] ValueVector view_cells(const ArrayView& view) noexcept;

/// Lookup equality with one lookup value prepared once for a whole vector: the wildcard
/// pattern is compiled once when the value is a text with wildcards and they are allowed.
class LookupKey {
 public:
  /// `value` must outlive the key.
  LookupKey(const Value& value, bool allow_wildcards);
  [[nodiscard]] bool equals(const Value& candidate) const;

 private:
  const Value& value_;
  std::optional<WildcardPattern> pattern_;
};

/// The first position whose item equals the lookup value (wildcards for a text pattern).
[[nodiscard]] std::optional<std::size_t> find_exact(const Value& lookup, const ValueVector& items);
/// Binary search among the items of the lookup value's kind for the last one at or below it
/// (at or above it when descending); an exact hit gives the last of its run of equal items.
[[nodiscard]] std::optional<std::size_t> find_sorted(const Value& lookup, const ValueVector& items,
                                                     bool descending);

/// The value the legacy lookups (VLOOKUP, HLOOKUP, LOOKUP, MATCH) search for: a blank reads
/// as the number 0, so it never finds an empty cell or an empty text.
[[nodiscard]] inline Value legacy_lookup_value(const Value& value) {
  return value.is_empty() ? Value::number(0) : value;
}
/// The XLOOKUP/XMATCH search: match mode 0, -1, 1, 2 (wildcards) or 3 (a regular expression
/// found in a text item), search mode 1, -1 (from the end), 2 or -2 (binary, ascending or
/// descending); #VALUE! for another mode, a pattern that does not compile, and for wildcards
/// or a regular expression in a binary search. Next smaller and next larger look across kinds, in the
/// order numbers, texts, logicals.
/// `known_equal`: for match modes 0, -1 and 1 searched linearly, the equal item met first in
/// the search's direction (or that there is none) when an index already knows it.
[[nodiscard]] ArgResult<std::optional<std::size_t>> xlookup_search(
    const Value& lookup, const ValueVector& items, std::int64_t match_mode, std::int64_t search_mode,
    std::optional<std::optional<std::size_t>> known_equal = std::nullopt);

/// Whether a view is a single row or a single column.
[[nodiscard]] inline bool is_vector_shape(const ArrayView& view) noexcept {
  return view.rows() == 1 || view.cols() == 1;
}

}  // namespace tabulon::functions::lookup
