// Criteria: reading a criterion once and testing cells against it.
#include "tabulon/core/ascii.hpp"
#include "tabulon/functions/criteria.hpp"

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tabulon::functions {
namespace {

using core::Ordering;
using Kind = Criterion::Kind;

// The operator at the start of a criterion text and what follows it.
struct OperatorSplit {
  CriterionOp op = CriterionOp::Eq;
  std::string_view operand;
};

OperatorSplit split_operator(std::string_view text) noexcept {
  if (text.size() >= 2) {
    const std::string_view two = text.substr(0, 2);
    if (two == ">=") return {CriterionOp::Ge, text.substr(2)};
    if (two == "<=") return {CriterionOp::Le, text.substr(2)};
    if (two == "<>") return {CriterionOp::Ne, text.substr(2)};
  }
  if (!text.empty()) {
    if (text[0] == '<') return {CriterionOp::Lt, text.substr(1)};
    if (text[0] == '=') return {CriterionOp::Eq, text.substr(1)};
    if (text[0] == '>') return {CriterionOp::Gt, text.substr(1)};
  }
  return {CriterionOp::Eq, text};
}

bool apply(CriterionOp op, Ordering order) noexcept {
  switch (op) {
    case CriterionOp::Eq: return order == Ordering::Equal;
    case CriterionOp::Ne: return order != Ordering::Equal;
    case CriterionOp::Lt: return order == Ordering::Less;
    case CriterionOp::Le: return order != Ordering::Greater;
    case CriterionOp::Gt: return order == Ordering::Greater;
    case CriterionOp::Ge: return order != Ordering::Less;
  }
  return false;
}

template <class T>
Ordering order_of(T a, T b) noexcept {
  if (a < b) return Ordering::Less;
  if (b < a) return Ordering::Greater;
  return Ordering::Equal;
}

// The criterion text cut to whole characters within the 255-unit limit, or the whole text.
struct UnitCut {
  std::string_view kept;
  std::size_t units = 0;  // UTF-16 units of `kept`
  bool cut = false;
};

UnitCut cut_to_units(std::string_view text) noexcept {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const std::size_t width = core::decode_utf8(text, next) >= 0x10000 ? 2 : 1;
    if (units + width > kMaxCriterionUnits) return {text.substr(0, pos), units, true};
    units += width;
    pos = next;
  }
  return {text, units, false};
}

// The one-level first cell: a nested array is not opened further.
const Value& first_cell(const Value& value) noexcept {
  return value.is_array() ? value.as_array().data().front() : value;
}

}  // namespace

Criterion Criterion::number(CriterionOp op, double x) {
  Criterion c(Kind::Number, op);
  c.number_ = x;
  return c;
}

Criterion Criterion::logical(CriterionOp op, bool b) {
  Criterion c(Kind::Logical, op);
  c.logical_ = b;
  return c;
}

Criterion Criterion::error(CriterionOp op, CellError e) {
  Criterion c(Kind::Error, op);
  c.error_ = e;
  return c;
}

Criterion Criterion::text(CriterionOp op, std::string operand) {
  Criterion c(Kind::Text, op);
  if (op == CriterionOp::Eq || op == CriterionOp::Ne) c.pattern_ = WildcardPattern(operand);
  c.text_ = std::move(operand);
  return c;
}

Criterion Criterion::truncated_text(CriterionOp op, std::string operand) {
  Criterion c(Kind::TruncatedText, op);
  c.text_ = std::move(operand);
  return c;
}

Criterion Criterion::operator_only(CriterionOp op) { return Criterion(Kind::OperatorOnly, op); }

Criterion Criterion::blank() { return Criterion(Kind::Blank, CriterionOp::Eq); }

bool Criterion::matches(const Value& value) const {
  const Value& cell = first_cell(value);
  const bool ne = op_ == CriterionOp::Ne;
  switch (kind_) {
    case Kind::Blank:
      return cell.is_empty() || (cell.is_text() && cell.as_text().empty());
    case Kind::Number:
      if (cell.is_number()) return apply(op_, core::compare_numbers(cell.as_number(), number_));
      // A text that reads as the number is equal to it, yet "<>" still counts it: "<>5"
      // leaves out only number cells holding 5.
      if (cell.is_text() && op_ == CriterionOp::Eq) {
        if (const auto x = core::parse_number_trimmed(cell.as_text())) {
          return apply(op_, core::compare_numbers(*x, number_));
        }
      }
      return ne;
    case Kind::Logical:
      if (cell.is_bool()) return apply(op_, order_of(cell.as_bool(), logical_));
      return ne;
    case Kind::Error:
      if (cell.is_error()) return apply(op_, order_of(cell.as_error().code(), error_.code()));
      return ne;
    case Kind::Text:
      if (!cell.is_text()) return ne;
      if (op_ == CriterionOp::Eq) return pattern_.matches(cell.as_text());
      if (ne) return !pattern_.matches(cell.as_text());
      return apply(op_, core::compare_text_ignore_case(cell.as_text(), text_));
    case Kind::TruncatedText: {
      if (op_ == CriterionOp::Eq || ne) return ne;
      if (!cell.is_text()) return false;
      const Ordering order = core::compare_text_ignore_case(cell.as_text(), text_);
      if (op_ == CriterionOp::Lt || op_ == CriterionOp::Le) return order != Ordering::Greater;
      return order == Ordering::Greater;
    }
    case Kind::OperatorOnly:
      switch (op_) {
        case CriterionOp::Eq: return cell.is_empty();
        case CriterionOp::Ne: return !cell.is_empty();
        // An ordering with nothing to order against holds for no cell, texts included.
        case CriterionOp::Gt:
        case CriterionOp::Ge:
        case CriterionOp::Lt:
        case CriterionOp::Le: return false;
      }
      return false;
  }
  return false;
}

Criterion parse_criterion_text(std::string_view text) {
  if (text.empty()) return Criterion::blank();
  const OperatorSplit split = split_operator(text);
  if (split.operand.empty()) return Criterion::operator_only(split.op);
  if (const auto x = core::parse_number_trimmed(split.operand)) return Criterion::number(split.op, *x);
  if (core::eq_ignore_ascii_case(split.operand, "TRUE")) return Criterion::logical(split.op, true);
  if (core::eq_ignore_ascii_case(split.operand, "FALSE")) return Criterion::logical(split.op, false);
  if (const auto e = CellError::from_text(split.operand)) return Criterion::error(split.op, *e);
  return Criterion::text(split.op, std::string(split.operand));
}

namespace {

// The criterion of a value whose text, if any, is already within the limit or cut to it.
Criterion criterion_of(const Value& value, const UnitCut& cut) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      return Criterion::number(CriterionOp::Eq, 0.0);
    case core::ValueKind::Number:
      return Criterion::number(CriterionOp::Eq, value.as_number());
    case core::ValueKind::Bool:
      return Criterion::logical(CriterionOp::Eq, value.as_bool());
    case core::ValueKind::Error:
      return Criterion::error(CriterionOp::Eq, value.as_error());
    case core::ValueKind::Text:
      break;
  }
  // Cut one unit short of the limit means the next character needed two units: the kept
  // text is compared as text only, never read as a number or a literal.
  if (cut.cut && cut.units < kMaxCriterionUnits) {
    const OperatorSplit split = split_operator(cut.kept);
    return Criterion::truncated_text(split.op, std::string(split.operand));
  }
  return parse_criterion_text(cut.kept);
}

const Value& scalar_of(const Value& value) noexcept {
  const Value* v = &value;
  while (v->is_array()) v = &v->as_array().data().front();
  return *v;
}

}  // namespace

Criterion parse_criterion(const Value& value) {
  const Value& v = scalar_of(value);
  return criterion_of(v, cut_to_units(v.as_text()));
}

ArgResult<Criterion> try_parse_criterion(const Value& value) {
  const Value& v = scalar_of(value);
  const UnitCut cut = cut_to_units(v.as_text());
  if (cut.cut) return std::unexpected(CellError::Value);
  return criterion_of(v, cut);
}

bool lookup_equals(const Value& lookup, const Value& candidate, bool use_wildcards) {
  if (lookup.kind() != candidate.kind()) return false;
  switch (lookup.kind()) {
    case core::ValueKind::Empty:
      return true;
    case core::ValueKind::Number:
      return core::compare_numbers(lookup.as_number(), candidate.as_number()) == Ordering::Equal;
    case core::ValueKind::Text:
      if (use_wildcards) return wildcard_equals(lookup.as_text(), candidate.as_text());
      return core::compare_text_ignore_case(lookup.as_text(), candidate.as_text()) == Ordering::Equal;
    case core::ValueKind::Bool:
      return lookup.as_bool() == candidate.as_bool();
    case core::ValueKind::Error:
      return lookup.as_error() == candidate.as_error();
    case core::ValueKind::Array:
      return false;
  }
  return false;
}

}  // namespace tabulon::functions

namespace tabulon::functions {
namespace {

// Values equal by operator== fall in one group: same kind, numbers by ==, texts by bytes.
struct GroupKey {
  core::ValueKind kind;
  double number = 0.0;
  std::string_view text;
  std::uint8_t small = 0;  // a logical or an error code

  friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

GroupKey group_key(const Value& v) {
  GroupKey key{v.kind()};
  switch (v.kind()) {
    case core::ValueKind::Number: key.number = v.as_number() == 0.0 ? 0.0 : v.as_number(); break;
    case core::ValueKind::Text: key.text = v.as_text(); break;
    case core::ValueKind::Bool: key.small = v.as_bool() ? 1 : 0; break;
    case core::ValueKind::Error: key.small = v.as_error().code(); break;
    case core::ValueKind::Empty:
    case core::ValueKind::Array: break;
  }
  return key;
}

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    h ^= std::hash<double>{}(k.number) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h ^ (static_cast<std::size_t>(k.kind) << 8 | k.small);
  }
};

// The groups of the values met last, by a text's storage (a file's reader shares one text
// among the cells holding it) or a number's bits: a value met again skips hashing its bytes.
// A key names one value while the cells hold it, so a hit is always the group a look-up of
// the map would find.
class RecentGroups {
 public:
  struct Key {
    std::uint64_t bits;
    core::ValueKind kind;
  };
  static std::optional<Key> key_of(const Value& v) noexcept {
    if (v.is_text()) return Key{reinterpret_cast<std::uintptr_t>(v.as_text().data()), core::ValueKind::Text};
    if (v.is_number() && v.as_number() == v.as_number()) {
      return Key{std::bit_cast<std::uint64_t>(v.as_number() == 0.0 ? 0.0 : v.as_number()), core::ValueKind::Number};
    }
    return std::nullopt;
  }
  std::optional<std::uint32_t> find(const Key& key) const noexcept {
    const Slot& slot = slots_[place(key)];
    if (slot.kind == key.kind && slot.bits == key.bits) return slot.group;
    return std::nullopt;
  }
  void add(const Key& key, std::uint32_t group) noexcept { slots_[place(key)] = {key.bits, group, key.kind}; }

 private:
  struct Slot {
    std::uint64_t bits = 0;
    std::uint32_t group = 0;
    core::ValueKind kind = core::ValueKind::Empty;  // Empty: holds nothing
  };
  static std::size_t place(const Key& key) noexcept {
    return static_cast<std::size_t>((key.bits * 0x9E3779B97F4A7C15ULL) >> 52);
  }
  // Room for the copies a file's reader made of a few thousand texts; on the heap, as an
  // index may be built deep inside a formula's evaluation.
  std::vector<Slot> slots_ = std::vector<Slot>(4096);
};

}  // namespace

std::optional<CriteriaIndex> CriteriaIndex::build(std::span<const Value> cells) {
  CriteriaIndex index;
  index.group_.reserve(cells.size());
  std::unordered_map<GroupKey, std::uint32_t, GroupKeyHash> groups;
  RecentGroups recent;
  for (const Value& cell : cells) {
    if (cell.is_array()) return std::nullopt;
    const std::optional<RecentGroups::Key> key = RecentGroups::key_of(cell);
    std::optional<std::uint32_t> group = key ? recent.find(*key) : std::nullopt;
    if (!group) {
      const auto [it, added] = groups.try_emplace(group_key(cell), static_cast<std::uint32_t>(index.distinct_.size()));
      if (added) {
        index.distinct_.push_back(cell);
        index.counts_.push_back(0);
      }
      group = it->second;
      if (key) recent.add(*key, *group);
    }
    ++index.counts_[*group];
    index.group_.push_back(*group);
  }
  // The cells of each group in ascending order, for criteria that few cells meet.
  index.starts_.assign(index.distinct_.size() + 1, 0);
  for (std::size_t g = 0; g < index.counts_.size(); ++g) {
    index.starts_[g + 1] = index.starts_[g] + static_cast<std::uint32_t>(index.counts_[g]);
  }
  std::vector<std::uint32_t> next(index.starts_.begin(), index.starts_.end() - 1);
  index.positions_.resize(index.group_.size());
  for (std::size_t i = 0; i < index.group_.size(); ++i) {
    index.positions_[next[index.group_[i]]++] = static_cast<std::uint32_t>(i);
  }
  return index;
}

std::vector<std::uint8_t> CriteriaIndex::group_matches(const Criterion& criterion) const {
  std::vector<std::uint8_t> out(distinct_.size());
  for (std::size_t g = 0; g < distinct_.size(); ++g) out[g] = criterion.matches(distinct_[g]) ? 1 : 0;
  return out;
}

void CriteriaIndex::narrow(const Criterion& criterion, std::span<std::uint8_t> mask) const {
  const std::vector<std::uint8_t> hit = group_matches(criterion);
  const std::size_t n = std::min(mask.size(), group_.size());
  std::size_t met = 0;
  for (std::size_t g = 0; g < hit.size(); ++g) met += hit[g] != 0 ? counts_[g] : 0;
  if (met * 8 >= n) {
    for (std::size_t i = 0; i < n; ++i) mask[i] &= hit[group_[i]];
    return;
  }
  // Few cells meet it: keep only theirs instead of visiting every cell's group.
  std::vector<std::uint8_t> kept(n, 0);
  for (std::size_t g = 0; g < hit.size(); ++g) {
    if (hit[g] == 0) continue;
    for (std::uint32_t k = starts_[g]; k < starts_[g + 1]; ++k) {
      const std::uint32_t pos = positions_[k];
      if (pos < n) kept[pos] = mask[pos];
    }
  }
  std::copy(kept.begin(), kept.end(), mask.begin());
}

std::optional<std::vector<std::uint32_t>> CriteriaIndex::few_matching(const Criterion& criterion) const {
  const std::vector<std::uint8_t> hit = group_matches(criterion);
  std::size_t met = 0;
  std::size_t groups = 0;
  for (std::size_t g = 0; g < hit.size(); ++g) {
    if (hit[g] == 0) continue;
    met += counts_[g];
    ++groups;
  }
  if (met * 8 >= group_.size()) return std::nullopt;
  std::vector<std::uint32_t> out;
  out.reserve(met);
  for (std::size_t g = 0; g < hit.size(); ++g) {
    if (hit[g] != 0) out.insert(out.end(), positions_.begin() + starts_[g], positions_.begin() + starts_[g + 1]);
  }
  // Each group's cells are ascending already; several groups interleave.
  if (groups > 1) std::sort(out.begin(), out.end());
  return out;
}

std::size_t CriteriaIndex::count(const Criterion& criterion) const {
  const std::vector<std::uint8_t> hit = group_matches(criterion);
  std::size_t total = 0;
  for (std::size_t g = 0; g < hit.size(); ++g) total += hit[g] != 0 ? counts_[g] : 0;
  return total;
}

}  // namespace tabulon::functions
