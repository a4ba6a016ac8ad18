// Criteria: the small language of SUMIF-style conditions (">=10", "a*", "<>", TRUE, "")
// read once and tested against many cells, and the equality the lookup functions use.
//
//   Criterion c = parse_criterion(Value::text_from_str(">=10"));
//   c.matches(Value::number(11));                           // true
//   lookup_equals(text("b*"), text("Bob"), /*use_wildcards=*/true);  // true
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "tabulon/core/value.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/wildcard.hpp"

namespace tabulon::functions {

/// The comparison operator of a criterion.
enum class CriterionOp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

/// The most UTF-16 units a criterion text may have before it is refused or cut.
inline constexpr std::size_t kMaxCriterionUnits = 255;

/// One parsed condition. A criterion owns its text; text criteria keep their compiled
/// wildcard pattern so a range is tested without compiling again.
class Criterion {
 public:
  enum class Kind : std::uint8_t {
    Number,         // operator and a number (also from an empty criterion value, as = 0)
    Logical,        // operator and TRUE/FALSE
    Error,          // operator and an error code
    Text,           // operator and a text; for = and <> a wildcard pattern
    TruncatedText,  // an over-long text cut inside a character that takes two UTF-16 units
    OperatorOnly,   // an operator and nothing after it ("=", "<>", ">")
    Blank,          // the empty criterion text
  };

  static Criterion number(CriterionOp op, double x);
  static Criterion logical(CriterionOp op, bool b);
  static Criterion error(CriterionOp op, CellError e);
  static Criterion text(CriterionOp op, std::string operand);
  static Criterion truncated_text(CriterionOp op, std::string operand);
  static Criterion operator_only(CriterionOp op);
  static Criterion blank();

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] CriterionOp op() const noexcept { return op_; }
  [[nodiscard]] double number() const noexcept { return number_; }
  [[nodiscard]] bool logical() const noexcept { return logical_; }
  [[nodiscard]] CellError error() const noexcept { return error_; }
  [[nodiscard]] std::string_view text() const noexcept { return text_; }

  /// Whether a cell value meets the criterion (an array cell is read by its first cell).
  [[nodiscard]] bool matches(const Value& cell) const;

 private:
  Criterion(Kind kind, CriterionOp op) : kind_(kind), op_(op) {}

  Kind kind_;
  CriterionOp op_;
  bool logical_ = false;
  CellError error_ = CellError::Null;
  double number_ = 0.0;
  std::string text_;
  WildcardPattern pattern_;  // Text with = or <>
};

/// The cells of a criteria range grouped by value, so that a criterion is tested once per
/// distinct value instead of once per cell. Built once for a range that many calls test
/// with different criteria; every answer equals testing each cell.
class CriteriaIndex {
 public:
  /// Nothing when a cell holds an array (its first cell would be what is tested).
  [[nodiscard]] static std::optional<CriteriaIndex> build(std::span<const Value> cells);

  [[nodiscard]] std::size_t size() const noexcept { return group_.size(); }
  /// Clears mask[i] where cell i fails the criterion; mask has one entry per cell.
  void narrow(const Criterion& criterion, std::span<std::uint8_t> mask) const;
  /// The number of cells that meet the criterion.
  [[nodiscard]] std::size_t count(const Criterion& criterion) const;
  /// The positions of the cells that meet the criterion, ascending, when fewer than one in
  /// eight do; nothing otherwise (a mask is then cheaper).
  [[nodiscard]] std::optional<std::vector<std::uint32_t>> few_matching(const Criterion& criterion) const;

 private:
  [[nodiscard]] std::vector<std::uint8_t> group_matches(const Criterion& criterion) const;

  std::vector<Value> distinct_;        // one value per group
  std::vector<std::size_t> counts_;    // cells per group
  std::vector<std::uint32_t> group_;   // group of each cell
  std::vector<std::uint32_t> starts_;  // group g's cells are positions_[starts_[g] .. starts_[g + 1])
  std::vector<std::uint32_t> positions_;
};

/// Reads a criterion text: an operator prefix (">=", "<=", "<>", "<", "=", ">"; no trimming
/// first), then the operand as a number (trimmed, 1900 dates), TRUE/FALSE, an error literal
/// or else a text. The empty text is Blank; an operator alone is OperatorOnly.
[[nodiscard]] Criterion parse_criterion_text(std::string_view text);
/// The criterion of a value: empty as = 0, numbers, logicals and errors as =, texts read by
/// parse_criterion_text; a text over 255 UTF-16 units is cut to its first 255.
[[nodiscard]] Criterion parse_criterion(const Value& value);
/// parse_criterion, but a text over 255 UTF-16 units gives #VALUE!.
[[nodiscard]] ArgResult<Criterion> try_parse_criterion(const Value& value);
/// Whether the cell meets the criterion.
[[nodiscard]] inline bool criterion_matches(const Criterion& criterion, const Value& cell) {
  return criterion.matches(cell);
}

/// Lookup equality: same kind only (1 never equals "1"); numbers by the 15-digit tolerance,
/// texts ignoring case, or as a wildcard pattern (the lookup text) when use_wildcards is set.
[[nodiscard]] bool lookup_equals(const Value& lookup, const Value& candidate, bool use_wildcards);

}  // namespace tabulon::functions
