// Key equality and distinct keys for GROUPBY, PIVOTBY and UNIQUE.
//
// Tuples are hashed and compared cell by cell rather than through a joined key text, so a
// text holding a separator character can never make two different rows one key. A text
// hashes by its case-folded bytes (plain ASCII folded in place, anything else through the
// full per-character lowercase mapping), the same form the equality test compares.
#include <bit>
#include <string>

#include "dynamic_sort_keys.hpp"
#include "groupby_core.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions::grouping {
namespace {

// Numbers the distinct rows of a key block, lists each group's rows and puts the groups in output
// order. KeyGroups::add hashes a row cell by cell, probes slots_ and confirms a hit with same_key
// before reusing a group. A group's number indexes both first_rows_ and hashes_, and slots_ refers
// to it plus one. Hashing and equality must agree on what counts as the same cell, so both go
// through key_cell and canonical_number. distinct_sorted_keys reads the key of each group's first
// row, so the rows have to be added before it is called.
const Value& key_cell(const Value& cell) {
  const Value* v = &cell;
  while (v->is_array()) v = &v->as_array().data().front();  // arrays are never empty
  return *v;
}

// The shifted copies of h make the order of the words matter, so the keys (a, b) and (b, a)
// normally hash apart.
std::uint64_t mix(std::uint64_t h, std::uint64_t x) {
  // splitmix64 finaliser over the running hash and the next word
  std::uint64_t z = h ^ (x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t hash_bytes(std::string_view bytes) {
  std::uint64_t h = kFnvOffset;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
  return h;
}

// The first non-ASCII byte discards the partial hash and starts over on the whole folded text, so
// no hash mixes the two ways of folding.
std::uint64_t hash_text(std::string_view text) {
  std::uint64_t h = kFnvOffset;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return hash_bytes(core::lower_for_ordering(text));
    const auto lower = static_cast<unsigned char>(core::ascii_lower(c));
    h = (h ^ lower) * kFnvPrime;
  }
  return h;
}

// 0 and -0 compare equal but differ in their sign bit; without this, hashing and comparing by bits
// would split them into two keys.
double canonical_number(double x) { return x == 0.0 ? 0.0 : x; }

std::uint64_t hash_cell(const Value& cell) {
  const Value& v = key_cell(cell);
  // The kind goes into the hash first, so the number 1 and TRUE start from different words, as
  // same_cell also keeps them apart.
  const auto kind = static_cast<std::uint64_t>(v.kind());
  switch (v.kind()) {
    case core::ValueKind::Number:
      return mix(kind, std::bit_cast<std::uint64_t>(canonical_number(v.as_number())));
    case core::ValueKind::Text:
      return mix(kind, hash_text(v.as_text()));
    case core::ValueKind::Bool:
      return mix(kind, v.as_bool() ? 1 : 0);
    case core::ValueKind::Error:
      return mix(kind, v.as_error().code());
    default:
      return mix(kind, 0);
  }
}

bool same_cell(const Value& a_cell, const Value& b_cell) {
  const Value& a = key_cell(a_cell);
  const Value& b = key_cell(b_cell);
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case core::ValueKind::Number:
      return std::bit_cast<std::uint64_t>(canonical_number(a.as_number())) ==
             std::bit_cast<std::uint64_t>(canonical_number(b.as_number()));
    case core::ValueKind::Text:
      // Whatever this calls equal must also hash equal; changing the folding on one side only
      // would let equal texts open separate groups.
      return core::compare_text_ignore_case(a.as_text(), b.as_text()) == core::Ordering::Equal;
    case core::ValueKind::Bool:
      return a.as_bool() == b.as_bool();
    case core::ValueKind::Error:
      return a.as_error() == b.as_error();
    // Two empty cells have nothing further to compare once their kinds match.
    default:
      return true;
  }
}

std::uint64_t hash_row(std::span<const Value> row) {
  std::uint64_t h = row.size();
  for (const Value& cell : row) h = mix(h, hash_cell(cell));
  return h;
}

}  // namespace

bool KeyGroups::same_key(std::size_t row_a, std::size_t row_b) const {
  const auto a = keys_->row(row_a);
  const auto b = keys_->row(row_b);
  for (std::size_t col = 0; col < a.size(); ++col) {
    if (!same_cell(a[col], b[col])) return false;
  }
  return true;
}

// The capacity starts at 16 and doubles, so it stays a power of two and the mask can stand in for
// a remainder. Groups are re-placed from their stored hashes without comparing keys, because they
// are already known to be distinct.
void KeyGroups::grow() {
  const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
  slots_.assign(capacity, Slot{});
  const std::size_t mask = capacity - 1;
  for (std::size_t group = 0; group < hashes_.size(); ++group) {
    std::size_t at = hashes_[group] & mask;
    while (slots_[at].group != 0) at = (at + 1) & mask;
    slots_[at] = {static_cast<std::uint32_t>(hashes_[group] >> 32), static_cast<std::uint32_t>(group + 1)};
  }
}

std::size_t KeyGroups::add(std::size_t row) {
  // Keeps the index at most half full, so a free slot exists and the probe loop ends. With 16
  // slots and 8 groups the next call grows to 32, even when its row repeats a known key. It must
  // run before the mask is taken, since growing changes the size.
  if ((first_rows_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t hash = hash_row(keys_->row(row));
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].group != 0) {
    const std::size_t group = slots_[at].group - 1;
    // Cheapest test first: tag, then full hash, then the cells themselves. The last one is still
    // needed, because different keys can share a hash.
    if (slots_[at].tag == tag && hashes_[group] == hash && same_key(first_rows_[group], row)) return group;
    at = (at + 1) & mask;
  }
  // The new number is the current length, so first_rows_ and hashes_ must each gain exactly one
  // entry here.
  const std::size_t group = first_rows_.size();
  slots_[at] = {tag, static_cast<std::uint32_t>(group + 1)};
  first_rows_.push_back(row);
  hashes_.push_back(hash);
  return group;
}

GroupMembers::GroupMembers(std::span<const std::size_t> rows,
                           std::span<const std::size_t> group_of, std::size_t group_count)
    : rows_(rows.size()), starts_(group_count + 1, 0) {
  // Counts are stored one place to the right, so the running sum turns them into start offsets.
  // With group_of 0, 1, 0 they go from 0, 2, 1 to 0, 2, 3.
  for (const std::size_t group : group_of) ++starts_[group + 1];
  for (std::size_t group = 0; group < group_count; ++group) starts_[group + 1] += starts_[group];
  // A separate cursor per group leaves starts_ intact for of(). Rows 4, 5, 7 with the groups above
  // are stored as 4, 7, 5, keeping their input order within each group.
  std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < rows.size(); ++i) rows_[next[group_of[i]]++] = rows[i];
}

std::vector<std::size_t> distinct_sorted_keys(const Block& keys, const KeyGroups& groups,
                                              std::int64_t sort_order) {
  const std::size_t width = keys.cols();
  const auto magnitude = static_cast<std::uint64_t>(sort_order < 0 ? -sort_order : sort_order);
  // An order beyond the key width is ignored, not refused, and leaves the plain ascending sort.
  const bool leading = sort_order != 0 && magnitude <= width;
  // Key columns compared in turn: the sort column first when there is one, then all.
  std::vector<std::size_t> columns;
  std::vector<int> directions;
  // With order -2 and three key columns the comparison runs over columns 1, 0, 1, 2 with only the
  // first descending. The repeated column is already tied by then and changes nothing.
  if (leading) {
    columns.push_back(static_cast<std::size_t>(magnitude - 1));
    directions.push_back(sort_order < 0 ? -1 : 1);
  }
  for (std::size_t col = 0; col < width; ++col) {
    columns.push_back(col);
    directions.push_back(1);
  }
  return dynamic::stable_sort_order(groups.count(), directions,
                                    [&](std::size_t group, std::size_t key) -> const Value& {
                                      // The sort handles group numbers, which are mapped here to
                                      // the row that opened the group.
                                      return keys.at(groups.first_row(group), columns[key]);
                                    });
}

}  // namespace tabulon::functions::grouping
