#include "cmd/whatif/criteria.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/text_match.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine::whatif {
namespace {

enum class Outcome : std::uint8_t { Less, Equal, Greater, Unordered };

Outcome order(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return Outcome::Unordered;
  if (a < b) return Outcome::Less;
  if (a > b) return Outcome::Greater;
  return Outcome::Equal;
}

bool near(double x, double c) { return std::abs(x - c) <= std::max(std::abs(c), 1.0) * 1e-12; }

struct Split {
  std::string_view op;
  std::string_view operand;
};

Split split_operator(std::string_view s) {
  for (std::string_view two : {"<>", ">=", "<="}) {
    if (s.starts_with(two)) return {two, s.substr(2)};
  }
  if (!s.empty() && (s[0] == '<' || s[0] == '=' || s[0] == '>')) return {s.substr(0, 1), s.substr(1)};
  return {{}, s};
}

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// A text criterion against the list value `v` at (row, col); the shown text is made only
// when a rule needs it.
bool text_passes(std::string_view s, const core::Value& v, const CriteriaContext& ctx, std::uint32_t row,
                 std::uint32_t col) {
  if (s.empty()) return true;
  std::optional<std::string> shown;
  const auto d = [&]() -> const std::string& {
    if (!shown) shown = display::shown_text(ctx.workbook, ctx.list_sheet, row, col);
    return *shown;
  };
  const auto [op, operand] = split_operator(s);
  if (!op.empty() && operand.empty()) {
    if (op == "<>") return !v.is_empty() && !d().empty();
    if (op == "=") return v.is_empty() || d().empty();
    return true;
  }
  const std::optional<double> n = core::parse_number_trimmed(operand);
  if (op.empty()) {
    if (v.is_empty()) return false;
    if (v.is_number() && n) return near(v.as_number(), *n);
    return text_wildcard_match(core::to_lower(d()), core::to_lower(operand) + "*");
  }
  Outcome outcome = Outcome::Unordered;
  bool numeric = n.has_value();
  if (v.is_number()) {
    if (n) outcome = order(v.as_number(), *n);
  } else if (!v.is_empty() && !n) {
    const std::string a = core::lower_for_ordering(d()), b = core::lower_for_ordering(operand);
    const int c = a.compare(b);
    outcome = c < 0 ? Outcome::Less : c > 0 ? Outcome::Greater : Outcome::Equal;
  }
  const auto equal_text = [&] {
    const std::string dl = core::to_lower(d()), ol = core::to_lower(operand);
    return has_wildcard(operand) ? text_wildcard_match(dl, ol) : dl == ol;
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
    case core::ValueKind::Number: return v.is_number() && near(v.as_number(), c.value.as_number());
    case core::ValueKind::Text: return text_passes(c.value.as_text(), v, ctx, row, col);
    case core::ValueKind::Bool: return v.is_bool() && v.as_bool() == c.value.as_bool();
    case core::ValueKind::Error: return v.is_error() && v.as_error() == c.value.as_error();
    default: return false;
  }
}

bool computed_passes(const ComputedCriterion& c, const CriteriaContext& ctx, std::uint32_t row) {
  formula::Expr moved =
      c.expr.clone().offset_references(std::int64_t{row} - std::int64_t{ctx.first_data_row}, 0);
  const core::Value got =
      calc::evaluate_in_context(ctx.workbook, ctx.criteria_sheet, c.row, c.col, moved).to_scalar();
  const auto truth = got.to_bool();
  return truth && *truth;
}

}  // namespace

bool row_matches_criteria(const CriteriaContext& context, std::uint32_t row) {
  if (context.rows.empty()) return true;
  return std::ranges::any_of(context.rows, [&](const CriteriaRow& criteria) {
    return std::ranges::all_of(criteria, [&](const AdvancedCriterion& criterion) {
      if (const auto* c = std::get_if<ColumnCriterion>(&criterion)) return column_passes(*c, context, row);
      return computed_passes(std::get<ComputedCriterion>(criterion), context, row);
    });
  });
}

}  // namespace tabulon::engine::whatif
