// The static dependency scan. It is conservative: wherever the cells a formula reads
// cannot be known without evaluating it (defined names, structured references, dynamic
// reference functions, unknown functions), the formula is declared volatile instead of
// guessed at. Names LET and LAMBDA bind are not among them: their values come from the
// formula itself, whose references the scan reads.
#include "dependency_scan.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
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

// Names no row has (a lambda in a defined name, a misspelt function) may read anything;
// a function reading the sheet list changes when sheets are inserted, moved or renamed.
void scan_call(DependencyScanState& state, const Expr::Call& call) {
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call.name);
  if (spec == nullptr || spec->is_volatile || spec->eval.reads_sheet_list) {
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

namespace {

bool names_missing_sheet(const formula::SheetPrefix& prefix, SheetList sheets) {
  if (const auto* single = std::get_if<formula::SingleSheet>(&prefix)) return !find_sheet(sheets, single->name);
  if (const auto* span = std::get_if<formula::SheetSpan>(&prefix)) {
    return !find_sheet(sheets, span->first) || !find_sheet(sheets, span->last);
  }
  return false;
}

// What a node reads by itself; its children are scanned separately.
void scan_node(DependencyScanState& state, const formula::Expr& node) {
  switch (node.kind()) {
    case formula::ExprKind::Ref: {
      const auto& ref = *node.get_if<formula::Reference>();
      // A sheet named but not there reads nothing until a sheet takes the name.
      if (names_missing_sheet(ref.sheet, state.sheets)) state.is_volatile = true;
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

// The names LET and LAMBDA bind, as a tree of scopes in one vector: each entry links to the
// binding around it, so a subtree's scope is one index (0: nothing bound). Entries view
// names in the scanned tree.
class LocalScopes {
 public:
  // ASCII case-insensitive, as the evaluator looks names up; which binding a shadowed name
  // reaches does not matter here, only that one does.
  bool binds(std::size_t scope, std::string_view name) const {
    for (; scope != 0; scope = entries_[scope - 1].outer) {
      if (core::eq_ignore_ascii_case(entries_[scope - 1].name, name)) return true;
    }
    return false;
  }
  // The scope `outer` with `name` added.
  std::size_t bind(std::size_t outer, std::string_view name) {
    entries_.push_back({name, outer});
    return entries_.size();
  }

 private:
  struct Entry {
    std::string_view name;
    std::size_t outer;
  };
  std::vector<Entry> entries_;
};

struct Pending {
  const Expr* node;
  std::size_t scope;
};

// Pushes the children of `node` so that they pop in Expr::walk's order, which scan_group
// relies on to compare its references with the scan. Array elements are constants.
void push_children(const Expr& node, std::size_t scope, std::vector<Pending>& stack) {
  const auto push_list = [&](std::span<const Expr> list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back({&*it, scope});
  };
  const auto push_box = [&](const std::unique_ptr<Expr>& box) {
    if (box) stack.push_back({box.get(), scope});
  };
  if (const auto* unary = node.get_if<Expr::Unary>()) {
    push_box(unary->operand);
  } else if (const auto* bin = node.get_if<Expr::Binary>()) {
    push_box(bin->right);
    push_box(bin->left);
  } else if (const auto* call = node.get_if<Expr::Call>()) {
    push_list(call->args);
  } else if (const auto* call_expr = node.get_if<Expr::CallExpr>()) {
    push_list(call_expr->args);
    push_box(call_expr->callee);
  } else if (const auto* paren = node.get_if<Expr::Paren>()) {
    push_box(paren->inner);
  }
}

// LET(n1, v1, n2, v2, ..., body): n_k is bound in v_(k+1) onwards and in the body; the
// names themselves are declarations, not reads. False for a malformed LET, which is then
// scanned as an ordinary call.
bool push_let(const Expr::Call& call, std::size_t scope, LocalScopes& scopes, std::vector<Pending>& stack) {
  const formula::ExprList& args = call.args;
  if (args.size() < 3 || args.size() % 2 == 0) return false;
  // The k names bind entries first .. first+k-1, each inside the one before (those of a
  // malformed LET stay unreachable).
  const std::size_t count = args.size() / 2;
  std::size_t first = 0;
  std::size_t inner = scope;
  for (std::size_t k = 0; k < count; ++k) {
    const auto* name = args[2 * k].get_if<Expr::Name>();
    if (name == nullptr) return false;
    inner = scopes.bind(inner, name->text);
    if (k == 0) first = inner;
  }
  const auto after = [&](std::size_t k) { return k == 0 ? scope : first + k - 1; };
  stack.push_back({&args.back(), after(count)});
  for (std::size_t k = count; k-- > 0;) stack.push_back({&args[2 * k + 1], after(k)});
  return true;
}

std::string_view strip_brackets(std::string_view name) {
  while (!name.empty() && name.front() == '[') name.remove_prefix(1);
  while (!name.empty() && name.back() == ']') name.remove_suffix(1);
  return name;
}

// A LAMBDA parameter's name: a name, or an optional [p], which reads as a column of the
// current table.
std::optional<std::string_view> parameter_name(const Expr& arg) {
  if (const auto* name = arg.get_if<Expr::Name>()) return strip_brackets(name->text);
  const auto* bracketed = arg.get_if<formula::StructuredRef>();
  if (bracketed == nullptr || !bracketed->table.empty() || !bracketed->specifiers.empty() ||
      !bracketed->first_column || bracketed->last_column) {
    return std::nullopt;
  }
  return strip_brackets(*bracketed->first_column);
}

// LAMBDA(p1, ..., body): the parameters are bound in the body only, which also sees the
// names bound where the LAMBDA is written. False for a malformed LAMBDA.
bool push_lambda(const Expr::Call& call, std::size_t scope, LocalScopes& scopes, std::vector<Pending>& stack) {
  const formula::ExprList& args = call.args;
  if (args.empty()) return false;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (!parameter_name(args[i])) return false;
  }
  std::size_t inner = scope;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) inner = scopes.bind(inner, *parameter_name(args[i]));
  stack.push_back({&args.back(), inner});
  return true;
}

}  // namespace

void scan_tree(DependencyScanState& state, const formula::Expr& tree) {
  LocalScopes scopes;
  // Reused: the graph build scans millions of small formulas, one at a time per thread.
  thread_local std::vector<Pending> stack;
  stack.assign(1, Pending{&tree, 0});
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    if (const auto* name = next.node->get_if<Expr::Name>()) {
      if (!scopes.binds(next.scope, name->text)) state.is_volatile = true;
      continue;
    }
    if (const auto* call = next.node->get_if<Expr::Call>()) {
      if (call->name == "LET" && push_let(*call, next.scope, scopes, stack)) continue;
      if (call->name == "LAMBDA" && push_lambda(*call, next.scope, scopes, stack)) continue;
      // A local name called like a function holds a lambda written in this formula, whose
      // body is scanned where it is written.
      if (next.scope != 0 && scopes.binds(next.scope, call->name) &&
          functions::FunctionSpec::lookup(call->name) == nullptr) {
        push_children(*next.node, next.scope, stack);
        continue;
      }
    }
    scan_node(state, *next.node);
    push_children(*next.node, next.scope, stack);
  }
  // A very deep tree's stack is not kept for the thread's life.
  if (stack.capacity() > 4096) stack = {};
}

namespace {

// Which axes of a reference's bounds move with the cell (1 rows, 2 columns); nothing when
// one end of an axis moves and the other does not, so the bounds may swap.
std::optional<std::uint8_t> moving_axes(const formula::RefArea& area) {
  const auto axis = [](bool first_abs, bool last_abs, std::uint8_t bit) -> std::optional<std::uint8_t> {
    if (first_abs != last_abs) return std::nullopt;
    return first_abs ? std::uint8_t{0} : bit;
  };
  std::optional<std::uint8_t> rows;
  std::optional<std::uint8_t> cols;
  if (const auto* cell = std::get_if<formula::CellArea>(&area)) {
    rows = axis(cell->start.row_abs, cell->start.row_abs, 1);
    cols = axis(cell->start.col_abs, cell->start.col_abs, 2);
  } else if (const auto* range = std::get_if<formula::RangeArea>(&area)) {
    rows = axis(range->start.row_abs, range->end.row_abs, 1);
    cols = axis(range->start.col_abs, range->end.col_abs, 2);
  } else if (const auto* whole_rows = std::get_if<formula::RowsArea>(&area)) {
    rows = axis(whole_rows->first_abs, whole_rows->last_abs, 1);
    cols = std::uint8_t{0};
  } else if (const auto* whole_cols = std::get_if<formula::ColsArea>(&area)) {
    rows = std::uint8_t{0};
    cols = axis(whole_cols->first_abs, whole_cols->last_abs, 2);
  }
  if (!rows || !cols) return std::nullopt;
  return static_cast<std::uint8_t>(*rows | *cols);
}

}  // namespace

GroupScan scan_group(const formula::Expr& tree, std::size_t sheet, SheetList sheets) {
  GroupScan out;
  ScannedFormula scanned = scan_formula(tree, sheet, sheets);
  out.is_volatile = scanned.is_volatile;
  // Each reference's own areas, in the scan's order. When they are the whole scan, nothing
  // merged or widened them, and each moves with the member as its reference does.
  bool movable = true;
  for (const formula::Reference* ref : tree.references()) {
    const std::optional<std::uint8_t> moves = moving_axes(ref->area);
    if (!moves) movable = false;
    add_precedent(sheet, sheets, out.precedents, ref->sheet, *rect_of(*ref, 0, 0));
    out.moves.resize(out.precedents.size(), moves.value_or(0));
  }
  out.exact = movable && out.precedents == scanned.precedents;
  if (!out.exact) out.precedents = std::move(scanned.precedents);
  return out;
}

std::vector<Area> GroupScan::at(std::int32_t dr, std::int32_t dc) const {
  std::vector<Area> moved;
  move_to(dr, dc, moved);
  return moved;
}

void GroupScan::move_to(std::int32_t dr, std::int32_t dc, std::vector<Area>& moved) const {
  moved.assign(precedents.begin(), precedents.end());
  for (std::size_t i = 0; i < moved.size(); ++i) {
    Area& a = moved[i];
    if (moves[i] & 1) {
      a.start_row = static_cast<std::uint32_t>(std::int64_t{a.start_row} + dr);
      a.end_row = static_cast<std::uint32_t>(std::int64_t{a.end_row} + dr);
    }
    if (moves[i] & 2) {
      a.start_col = static_cast<std::uint32_t>(std::int64_t{a.start_col} + dc);
      a.end_col = static_cast<std::uint32_t>(std::int64_t{a.end_col} + dc);
    }
  }
}

ScannedFormula GroupScans::scan(const model::StoredFormulaView& stored, const formula::Expr& tree, std::size_t sheet,
                                SheetList sheets) {
  if (!(*stored.formula)->is_group()) return scan_formula(tree, sheet, sheets);
  const Key key{stored.formula->get(), sheet};
  if (!(last_ && last_key_ == key)) {
    auto [it, fresh] = scans_.try_emplace(key);
    if (fresh) {
      it->second.scan = scan_group(tree, sheet, sheets);
      it->second.reach = model::group_reach(tree);
    }
    last_key_ = key;
    last_ = &it->second;
  }
  if (last_->scan.exact && last_->reach.allows(stored.dr, stored.dc)) {
    return {last_->scan.at(stored.dr, stored.dc), last_->scan.is_volatile};
  }
  return scan_formula(tree, sheet, sheets, stored.dr, stored.dc);
}

ScannedFormula scan_formula(const formula::Expr& tree, std::size_t sheet, SheetList sheets, std::int32_t dr,
                            std::int32_t dc) {
  DependencyScanState state{sheet, sheets, {}, false, dr, dc};
  scan_tree(state, tree);
  return {std::move(state.precedents), state.is_volatile};
}

}  // namespace tabulon::calc
