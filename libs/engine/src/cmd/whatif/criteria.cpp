/*
 * Decides row by row whether a list row passes a set of criteria. A typed criterion value is split
 * once by `column_criterion` into operator, operand and precomputed forms, so testing many rows
 * repeats none of that parsing. `row_matches_criteria` then sends each criterion either to a
 * comparison with one list cell or to a formula evaluated with its references moved to the row.
 * Cells are compared as numbers where both sides are numeric, and otherwise mostly by the text
 * they show. Nothing here changes the workbook.
 */
#include "cmd/whatif/criteria.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/text_match.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine::whatif {
namespace {

enum class Outcome : std::uint8_t { Less, Equal, Greater, Unordered };

// A NaN on either side gives `Unordered`, which fails every ordering operator but satisfies "<>".
Outcome order(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return Outcome::Unordered;
  if (a < b) return Outcome::Less;
  if (a > b) return Outcome::Greater;
  return Outcome::Equal;
}

// The tolerance scales with the criterion: 1e-9 for c = 1000, and never below 1e-12, so c = 0
// still has some slack.
bool near(double x, double c) { return std::abs(x - c) <= std::max(std::abs(c), 1.0) * 1e-12; }

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The text a list cell shows, in `storage` when it had to be made. Text under the General
// format shows as it is, which spares the formatter on the rows of a large list.
std::string_view shown_text(const CriteriaContext& ctx, const core::Value& v, std::uint32_t row, std::uint32_t col,
                            std::optional<std::string>& storage) {
  // The returned view points into `v` or into `storage`, so both must outlive it.
  const model::Sheet& sheet = ctx.list_sheet;
  if (v.is_text() && !sheet.show_formulas &&
      ctx.workbook.styles.get(sheet.style_index_at(row, col)).number_format() == "General") {
    return v.as_text();
  }
  return storage.emplace(display::shown_text(ctx.workbook, sheet, row, col));
}

bool is_ascii(std::string_view s) {
  return std::ranges::all_of(s, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// Whether the text, lower-cased, starts with (or, with `whole`, is) the lower-cased operand;
// ASCII texts are compared in place.
bool lower_starts_with(std::string_view text, std::string_view lower_operand, bool whole) {
  if (is_ascii(text)) {
    // Lengths are checked first, which keeps the index into `text` below in range.
    if (text.size() < lower_operand.size() || (whole && text.size() != lower_operand.size())) return false;
    for (std::size_t i = 0; i < lower_operand.size(); ++i) {
      if (core::ascii_lower(text[i]) != lower_operand[i]) return false;
    }
    return true;
  }
  const std::string lower = core::to_lower(text);
  return whole ? lower == lower_operand : std::string_view(lower).starts_with(lower_operand);
}

// A text criterion against the list value `v` at (row, col); the shown text is made only
// when a rule needs it.
bool text_passes(const ColumnCriterion& c, const core::Value& v, const CriteriaContext& ctx, std::uint32_t row,
                 std::uint32_t col) {
  if (c.value.as_text().empty()) return true;
  std::optional<std::string> storage;
  std::optional<std::string_view> shown;
  const auto d = [&]() -> std::string_view {
    if (!shown) shown = shown_text(ctx, v, row, col, storage);
    return *shown;
  };
  const std::string_view op = c.op;
  // An operator alone tests for blanks: "<>" wants a non-blank cell, "=" a blank one, and the
  // others pass every row.
  if (!op.empty() && c.operand.empty()) {
    if (op == "<>") return !v.is_empty() && !d().empty();
    if (op == "=") return v.is_empty() || d().empty();
    return true;
  }
  const std::optional<double>& n = c.number;
  // Without an operator the test is a prefix match, so "app" passes "Apple pie"; only a number
  // against a numeric operand must be equal.
  if (op.empty()) {
    if (v.is_empty()) return false;
    if (v.is_number() && n) return near(v.as_number(), *n);
    if (c.plain) return lower_starts_with(d(), c.lower_operand, false);
    return text_wildcard_match(core::to_lower(d()), c.lower_operand + "*");
  }
  // Mixed kinds stay `Unordered`: text "abc" fails "<5" and "=5" but passes "<>5".
  Outcome outcome = Outcome::Unordered;
  const bool numeric = n.has_value();
  if (v.is_number()) {
    if (n) outcome = order(v.as_number(), *n);
  } else if (!v.is_empty() && !n) {
    const int k = core::lower_for_ordering(d()).compare(core::lower_for_ordering(c.operand));
    outcome = k < 0 ? Outcome::Less : k > 0 ? Outcome::Greater : Outcome::Equal;
  }
  const auto equal_text = [&] {
    if (c.wildcard) return text_wildcard_match(core::to_lower(d()), c.lower_operand);
    return lower_starts_with(d(), c.lower_operand, true);
  };
  if (op == "<") return outcome == Outcome::Less;
  if (op == ">") return outcome == Outcome::Greater;
  if (op == "<=") return outcome == Outcome::Less || outcome == Outcome::Equal;
  if (op == ">=") return outcome == Outcome::Equal || outcome == Outcome::Greater;
  if (op == "=") return numeric ? outcome == Outcome::Equal : equal_text();
  return numeric ? outcome != Outcome::Equal : !equal_text();  // "<>"
}

bool column_passes(const ColumnCriterion& c, const CriteriaContext& ctx, std::uint32_t row) {
  const std::uint32_t col = ctx.first_col + c.column;
  const core::Value v = ctx.list_sheet.value_at(row, col);
  switch (c.value.kind()) {
    case core::ValueKind::Empty: return true;
    // A cell holding the text "5" fails a numeric criterion of 5, because kinds are not converted
    // here.
    case core::ValueKind::Number: return v.is_number() && near(v.as_number(), c.value.as_number());
    case core::ValueKind::Text: return text_passes(c, v, ctx, row, col);
    case core::ValueKind::Bool: return v.is_bool() && v.as_bool() == c.value.as_bool();
    case core::ValueKind::Error: return v.is_error() && v.as_error() == c.value.as_error();
    default: return false;
  }
}

bool computed_passes(const ComputedCriterion& c, const CriteriaContext& ctx, std::uint32_t row) {
  // The shift is taken in signed 64 bits. With first data row 1 and row 4, the references move
  // down 3 rows. The clone leaves the stored expression ready for the next row.
  formula::Expr moved =
      c.expr.clone().offset_references(std::int64_t{row} - std::int64_t{ctx.first_data_row}, 0);
  const core::Value got =
      calc::evaluate_in_context(ctx.workbook, ctx.criteria_sheet, c.row, c.col, moved).to_scalar();
  // A result that cannot be read as a boolean fails the row.
  const auto truth = got.to_bool();
  return truth && *truth;
}

}  // namespace

ColumnCriterion column_criterion(core::Value value, std::uint32_t column) {
  ColumnCriterion c{std::move(value), column};
  if (!c.value.is_text()) return c;
  // The view is taken from `c.value` because `value` has already been moved from.
  const std::string_view s = c.value.as_text();
  std::size_t op_length = 0;
  // Two-character operators go first, so "<=5" splits into "<=" and "5" rather than "<" and "=5".
  for (std::string_view two : {"<>", ">=", "<="}) {
    if (s.starts_with(two)) op_length = 2;
  }
  if (op_length == 0 && !s.empty() && (s[0] == '<' || s[0] == '=' || s[0] == '>')) op_length = 1;
  c.op = s.substr(0, op_length);
  c.operand = s.substr(op_length);
  c.lower_operand = core::to_lower(c.operand);
  c.number = core::parse_number_trimmed(c.operand);
  c.wildcard = has_wildcard(c.operand);
  c.plain = c.operand.find_first_of("*?~") == std::string::npos;
  return c;
}

bool row_matches_criteria(const CriteriaContext& context, std::uint32_t row) {
  if (context.rows.empty()) return true;
  return std::ranges::any_of(context.rows, [&](const CriteriaRow& criteria) {
    // `all_of` over an empty criteria row is true, so one such row lets the whole list through.
    return std::ranges::all_of(criteria, [&](const AdvancedCriterion& criterion) {
      if (const auto* c = std::get_if<ColumnCriterion>(&criterion)) return column_passes(*c, context, row);
      return computed_passes(std::get<ComputedCriterion>(criterion), context, row);
    });
  });
}

}  // namespace tabulon::engine::whatif
