/*
 * Translates a parsed Solver model into what the numeric methods consume, and offers small helpers
 * for reading names, cell values and references. derive_bounds sorts each constraint cell into a
 * bound, an integer flag or a row, and applies the non-negative option last, once it is known
 * which variables have a lower bound of their own. values_at_point recalculates the snapshot
 * directly, so its work is not counted against any evaluation limit.
 */
#include "cmd/solver/solver_model.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tabulon::engine::solver {

namespace {

constexpr double kModelInf = std::numeric_limits<double>::infinity();

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           // The casts matter: std::tolower is undefined for negative char values, which bytes
           // outside ASCII can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<RowRelation> row_relation(ConstraintRelation r) {
  switch (r) {
    case ConstraintRelation::Le: return RowRelation::Le;
    case ConstraintRelation::Ge: return RowRelation::Ge;
    case ConstraintRelation::Eq: return RowRelation::Eq;
    default: return std::nullopt;
  }
}

}  // namespace

SolverBounds derive_bounds(const SolverModel& model) {
  const std::size_t n = model.variables.size();
  SolverBounds b{std::vector<double>(n, -kModelInf), std::vector<double>(n, kModelInf), std::vector<std::uint8_t>(n, 0), {}};
  // Records an explicit lower bound separately from its value, because the non-negative default
  // must not override one the user gave.
  std::vector<bool> has_lower(n, false);
  const auto variable_index = [&](core::CellRef cell) -> std::optional<std::size_t> {
    const auto it = std::ranges::find_if(model.variables, [&](core::CellRef v) { return v.row == cell.row && v.col == cell.col; });
    if (it == model.variables.end()) return std::nullopt;
    return static_cast<std::size_t>(it - model.variables.begin());
  };

  for (const SolverConstraint& c : model.constraints) {
    const double* constant = std::get_if<double>(&c.rhs);
    const auto* cells = std::get_if<std::vector<core::CellRef>>(&c.rhs);
    for (std::size_t e = 0; e < c.lhs.size(); ++e) {
      const std::optional<std::size_t> v = variable_index(c.lhs[e]);
      if (v && (c.relation == ConstraintRelation::Int || c.relation == ConstraintRelation::Bin)) {
        b.integer[*v] = 1;
        if (c.relation == ConstraintRelation::Bin) {
          b.lower[*v] = std::max(b.lower[*v], 0.0);
          b.upper[*v] = std::min(b.upper[*v], 1.0);
          has_lower[*v] = true;
        }
        continue;
      }
      const std::optional<RowRelation> rel = row_relation(c.relation);
      if (!rel) continue;  // int or bin on a non-variable: refused when parsing
      if (v && constant) {
        // Le and Eq cap the variable, Ge and Eq raise it, so Eq pins both ends. Limits of 10 and
        // then 7 leave an upper bound of 7, whatever their order.
        if (*rel != RowRelation::Ge) b.upper[*v] = std::min(b.upper[*v], *constant);
        if (*rel != RowRelation::Le) {
          b.lower[*v] = std::max(b.lower[*v], *constant);
          has_lower[*v] = true;
        }
        continue;
      }
      // A variable compared with a cell also lands here, since that cell's value may change with
      // the point and cannot serve as a fixed bound.
      ConstraintRow row{c.lhs[e], 0.0, false, {}, *rel};
      if (constant) {
        row.rhs_constant = *constant;
      } else if (cells && !cells->empty()) {
        row.rhs_is_cell = true;
        // A single right-hand cell serves the whole left range; otherwise cells pair up by
        // position.
        row.rhs_cell = e < cells->size() ? (*cells)[e] : cells->front();
      }
      b.rows.push_back(row);
    }
  }
  if (model.non_negative) {
    for (std::size_t i = 0; i < n; ++i) {
      // A variable constrained to be at least -5 keeps -5; one without a lower constraint gets 0.
      if (!has_lower[i]) b.lower[i] = std::max(b.lower[i], 0.0);
    }
  }
  return b;
}

std::optional<std::string> named_text(std::span<const model::DefinedName> names, std::size_t sheet,
                                      std::string_view name) {
  for (const model::DefinedName& d : names) {
    // A name scoped to the sheet gets no precedence over a workbook name listed earlier.
    if (!ascii_iequal(d.name, name) || (d.scope && *d.scope != sheet)) continue;
    std::string_view text = d.formula;
    const auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    return std::string(text);
  }
  return std::nullopt;
}

std::vector<double> values_at_point(WhatIfSnapshot& snapshot, const SolverModel& m, std::span<const double> point,
                                    std::span<const core::CellRef> cells) {
  std::vector<Substitution> edits;
  for (std::size_t i = 0; i < std::min(point.size(), m.variables.size()); ++i) {
    edits.push_back({m.sheet, m.variables[i].row, m.variables[i].col, point_cell_value(point[i])});
  }
  std::vector<WhatIfCell> reads;
  for (core::CellRef c : cells) reads.push_back({m.sheet, c.row, c.col});
  std::vector<double> out;
  // Results follow the order of `cells`, with NaN where a cell shows no number.
  for (const core::Value& v : evaluate_with_edits(snapshot, edits, reads)) out.push_back(value_as_number(v));
  return out;
}

std::string absolute_a1_ref(std::uint32_t row, std::uint32_t col) {
  // Rows are counted from zero; widening before adding one keeps the largest 32-bit row from
  // wrapping to 0.
  return "$" + core::column_letters(col) + "$" + std::to_string(static_cast<std::uint64_t>(row) + 1);
}

}  // namespace tabulon::engine::solver
