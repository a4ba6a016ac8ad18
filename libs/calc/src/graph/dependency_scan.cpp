// The static dependency scan. It is conservative: wherever the cells a formula reads
// cannot be known without evaluating it (names, structured references, dynamic reference
// functions, unknown functions), the formula is declared volatile instead of guessed at.
#include "dependency_scan.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <variant>

#include "tabulon/core/ascii.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc {
namespace {

using formula::Expr;

// The cells a reference covers at the scanned cell's offset; nothing off the sheet.
std::optional<core::RangeRef> rect_of(const formula::Reference& ref, std::int32_t dr, std::int32_t dc) {
  const std::optional<formula::RefBounds> b =
      dr == 0 && dc == 0 ? std::optional<formula::RefBounds>(ref.bounds()) : formula::moved_bounds(ref.area, dr, dc);
  if (!b) return std::nullopt;
  return core::RangeRef{{b->first_row, b->first_col}, {b->last_row, b->last_col}};
}

std::optional<std::size_t> find_sheet(SheetList sheets, std::string_view name) {
  for (std::size_t idx = 0; idx < sheets.size(); ++idx) {
    if (core::eq_ignore_ascii_case(sheets[idx]->name, name)) return idx;
  }
  return std::nullopt;
}

std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
  const std::uint64_t sum = std::uint64_t{a} + b;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

// The argument a call reads as a block of its first argument's shape (SUMIF's sum range),
// or null.
const Expr* widened_arg(const Expr::Call& call, const functions::FunctionSpec* spec) {
  if (call.args.size() != 3 || spec == nullptr || spec->eval.widened_arg == functions::kNoArg) return nullptr;
  return &call.args[static_cast<std::size_t>(spec->eval.widened_arg)];
}

// SUMIF(range, criterion, sum_range) reads the block of range's shape that starts at
// sum_range's top-left cell, which may reach past sum_range itself. Adds nothing unless both
// are plain references.
void add_widened_block(const Expr::Call& call, const Expr& widened, std::size_t sheet,
                       SheetList sheets, std::vector<Area>& out, std::int32_t dr, std::int32_t dc) {
  const auto* range = call.args[0].get_if<formula::Reference>();
  const auto* sum_range = widened.get_if<formula::Reference>();
  if (range == nullptr || sum_range == nullptr) return;
  const auto shape_rect = rect_of(*range, dr, dc);
  const auto start_rect = rect_of(*sum_range, dr, dc);
  if (!shape_rect || !start_rect) return;
  const core::RangeRef shape = *shape_rect;
  const core::CellRef start = start_rect->start;
  const std::uint32_t end_row =
      std::min(saturating_add(start.row, shape.row_count() - 1), core::kLastRow);
  const std::uint32_t end_col =
      std::min(saturating_add(start.col, shape.col_count() - 1), core::kLastCol);
  add_precedent(sheet, sheets, out, sum_range->sheet, {start, {end_row, end_col}});
}

// The areas a node contributes by itself (its children are visited separately).
void add_own_areas(const Expr& node, const DependencyScanState& state, std::vector<Area>& out) {
  if (const auto* ref = node.get_if<formula::Reference>()) {
    if (const auto rect = rect_of(*ref, state.dr, state.dc)) add_precedent(state.sheet, state.sheets, out, ref->sheet, *rect);
  } else if (const auto* call = node.get_if<Expr::Call>()) {
    const Expr* widened = widened_arg(*call, functions::FunctionSpec::lookup(call->name));
    if (widened != nullptr) add_widened_block(*call, *widened, state.sheet, state.sheets, out, state.dr, state.dc);
  }
}

// Widens the entry of the area's sheet, or appends the area for a sheet not yet seen.
void merge_per_sheet(std::vector<Area>& merged, const Area& area) {
  for (Area& m : merged) {
    if (m.sheet != area.sheet) continue;
    m.start_row = std::min(m.start_row, area.start_row);
    m.start_col = std::min(m.start_col, area.start_col);
    m.end_row = std::max(m.end_row, area.end_row);
    m.end_col = std::max(m.end_col, area.end_col);
    return;
  }
  merged.push_back(area);
}

// The per-sheet block an operand of ":" spans. Blocks of ":" nodes nested inside the
// operand lie within the bounds of the areas under them, so they need no walk of their own
// and the scan stays linear per range operator.
void merge_operand(const Expr& operand, const DependencyScanState& state, std::vector<Area>& merged) {
  std::vector<Area> own;
  operand.walk([&](const Expr& node) {
    own.clear();
    add_own_areas(node, state, own);
    for (const Area& area : own) merge_per_sheet(merged, area);
  });
}

bool is_constant(const Expr& node) {
  switch (node.kind()) {
    case formula::ExprKind::Number:
    case formula::ExprKind::Text:
    case formula::ExprKind::Bool:
    case formula::ExprKind::Error:
    case formula::ExprKind::Array:
    case formula::ExprKind::Missing:
      return true;
    default:
      return false;
  }
}

// Names no row has (a lambda in a defined name, a misspelt function) may read anything.
void scan_call(DependencyScanState& state, const Expr::Call& call) {
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call.name);
  if (spec == nullptr || spec->is_volatile) {
    state.is_volatile = true;
    return;
  }
  if (const Expr* widened = widened_arg(call, spec)) {
    const bool plain = call.args[0].is<formula::Reference>() && widened->is<formula::Reference>();
    if (plain) {
      add_widened_block(call, *widened, state.sheet, state.sheets, state.precedents, state.dr, state.dc);
    } else if (!is_constant(*widened)) {
      state.is_volatile = true;
    }
  }
}

}  // namespace

void add_precedent(std::size_t sheet, SheetList sheets, std::vector<Area>& out,
                   const formula::SheetPrefix& prefix, const core::RangeRef& rect) {
  if (std::holds_alternative<formula::NoSheet>(prefix)) {
    out.push_back(Area::from_range(sheet, rect));
  } else if (const auto* single = std::get_if<formula::SingleSheet>(&prefix)) {
    if (const auto idx = find_sheet(sheets, single->name))
      out.push_back(Area::from_range(*idx, rect));
  } else if (const auto* span = std::get_if<formula::SheetSpan>(&prefix)) {
    const auto first = find_sheet(sheets, span->first);
    const auto last = find_sheet(sheets, span->last);
    if (!first || !last) return;
    for (std::size_t idx = std::min(*first, *last); idx <= std::max(*first, *last); ++idx) {
      out.push_back(Area::from_range(idx, rect));
    }
  }
}

void dependency_scan(DependencyScanState& state, const formula::Expr& node) {
  switch (node.kind()) {
    case formula::ExprKind::Ref: {
      const auto& ref = *node.get_if<formula::Reference>();
      if (const auto rect = rect_of(ref, state.dr, state.dc)) {
        add_precedent(state.sheet, state.sheets, state.precedents, ref.sheet, *rect);
      }
      return;
    }
    case formula::ExprKind::Name:
    case formula::ExprKind::StructuredRef:
      state.is_volatile = true;
      return;
    case formula::ExprKind::Binary: {
      // A range operator reads the whole block between its ends, which the ends' own
      // references do not cover (A1:INDEX(B:B,5), A1:B2:C3, the trimmed A1.:A100).
      const auto& bin = *node.get_if<Expr::Binary>();
      if (bin.op != formula::BinaryOp::Range || !bin.left || !bin.right) return;
      std::vector<Area> merged;
      merge_operand(*bin.left, state, merged);
      merge_operand(*bin.right, state, merged);
      state.precedents.insert(state.precedents.end(), merged.begin(), merged.end());
      return;
    }
    case formula::ExprKind::Call:
      scan_call(state, *node.get_if<Expr::Call>());
      return;
    default:
      return;
  }
}

ScannedFormula scan_formula(const formula::Expr& tree, std::size_t sheet, SheetList sheets, std::int32_t dr,
                            std::int32_t dc) {
  DependencyScanState state{sheet, sheets, {}, false, dr, dc};
  tree.walk([&state](const Expr& node) { dependency_scan(state, node); });
  return {std::move(state.precedents), state.is_volatile};
}

}  // namespace tabulon::calc
