// Reference adjustments over whole trees, each a rewrite that changes only Ref nodes
// (rename_sheet and remove_sheet also sheet-qualified names; rename_defined_name only names). An invalidated reference becomes #REF! in place.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "char_class.hpp"
#include "overloaded.hpp"
#include "reference_text.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/formula/expr.hpp"

namespace tabulon::formula {
namespace {

Expr ref_error() { return Expr::error(core::CellError::Ref); }

// Where a sheet-qualified name's sheet ends: at its last "!" (a name holds none, a sheet's
// name may); npos for a plain name.
std::size_t name_sheet_end(std::string_view text) { return text.rfind('!'); }

// Applies `fn` to the reference of every Ref node; `fn` returns nothing to invalidate it.
template <class F>
Expr map_references(Expr tree, F fn) {
  return std::move(tree).rewrite([&](Expr&& node) -> Expr {
    auto* ref = node.get_if<Reference>();
    if (ref == nullptr) return std::move(node);
    std::optional<Reference> mapped = fn(std::move(*ref));
    return mapped ? Expr::ref(std::move(*mapped)) : ref_error();
  });
}

// Calls `part(value, absolute, is_row)` on every row and column number of the area.
template <class F>
bool for_each_part(RefArea& area, F part) {
  return std::visit(Overloaded{
                        [&](CellArea& a) {
                          return part(a.start.row, a.start.row_abs, true) && part(a.start.col, a.start.col_abs, false);
                        },
                        [&](RangeArea& a) {
                          return part(a.start.row, a.start.row_abs, true) && part(a.start.col, a.start.col_abs, false) &&
                                 part(a.end.row, a.end.row_abs, true) && part(a.end.col, a.end.col_abs, false);
                        },
                        [&](RowsArea& a) { return part(a.first, a.first_abs, true) && part(a.last, a.last_abs, true); },
                        [&](ColsArea& a) {
                          return part(a.first, a.first_abs, false) && part(a.last, a.last_abs, false);
                        },
                    },
                    area);
}

std::optional<std::size_t> position_of(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (eq_ignore_ascii_case(names[i], name)) return i;
  }
  return std::nullopt;
}

// A 3-D span one of whose ends is the deleted sheet: that end moves one sheet inward.
std::optional<Reference> shrink_span(Reference ref, const SheetSpan& span, std::string_view deleted,
                                     const std::vector<std::string>& names) {
  const auto i = position_of(names, span.first);
  const auto j = position_of(names, span.last);
  if (!i || !j) return ref;
  if (*i == *j) return std::nullopt;
  auto inward = [](std::size_t from, std::size_t toward) { return from < toward ? from + 1 : from - 1; };
  const std::size_t new_i = eq_ignore_ascii_case(span.first, deleted) ? inward(*i, *j) : *i;
  const std::size_t new_j = eq_ignore_ascii_case(span.last, deleted) ? inward(*j, *i) : *j;
  if (names[new_i] == names[new_j]) {
    ref.sheet = SingleSheet{names[new_i]};
  } else {
    ref.sheet = SheetSpan{names[new_i], names[new_j]};
  }
  return ref;
}

}  // namespace

Expr Expr::shift_relative_refs(std::int64_t row_delta, std::int64_t col_delta) && {
  return map_references(std::move(*this), [&](Reference ref) -> std::optional<Reference> {
    for_each_part(ref.area, [&](std::uint32_t& x, bool absolute, bool is_row) {
      if (absolute) return true;
      // Wraps around the sheet: the low 20 (rows) or 14 (columns) bits of the sum.
      const std::uint64_t sum = std::uint64_t{x} + static_cast<std::uint64_t>(is_row ? row_delta : col_delta);
      x = static_cast<std::uint32_t>(sum & (is_row ? core::kLastRow : core::kLastCol));
      return true;
    });
    return ref;
  });
}

std::optional<RefBounds> moved_bounds(const RefArea& area, std::int64_t row_delta, std::int64_t col_delta) noexcept {
  // On the evaluator's path for every reference of a group member: no copy of the area.
  bool on_sheet = true;
  const auto move = [&](std::uint32_t x, bool absolute, bool is_row) -> std::uint32_t {
    if (absolute) return x;
    std::int64_t at = 0;
    if (__builtin_add_overflow(std::int64_t{x}, is_row ? row_delta : col_delta, &at) || at < 0 ||
        at > std::int64_t{is_row ? core::kLastRow : core::kLastCol}) {
      on_sheet = false;
    }
    return static_cast<std::uint32_t>(at);
  };
  RefBounds b;
  if (const auto* cell = std::get_if<CellArea>(&area)) {
    b.first_row = b.last_row = move(cell->start.row, cell->start.row_abs, true);
    b.first_col = b.last_col = move(cell->start.col, cell->start.col_abs, false);
  } else if (const auto* range = std::get_if<RangeArea>(&area)) {
    const std::uint32_t r0 = move(range->start.row, range->start.row_abs, true);
    const std::uint32_t r1 = move(range->end.row, range->end.row_abs, true);
    const std::uint32_t c0 = move(range->start.col, range->start.col_abs, false);
    const std::uint32_t c1 = move(range->end.col, range->end.col_abs, false);
    b = {std::min(r0, r1), std::min(c0, c1), std::max(r0, r1), std::max(c0, c1)};
  } else if (const auto* rows = std::get_if<RowsArea>(&area)) {
    const std::uint32_t r0 = move(rows->first, rows->first_abs, true);
    const std::uint32_t r1 = move(rows->last, rows->last_abs, true);
    b = {std::min(r0, r1), 0, std::max(r0, r1), core::kLastCol};
  } else {
    const auto& cols = std::get<ColsArea>(area);
    const std::uint32_t c0 = move(cols.first, cols.first_abs, false);
    const std::uint32_t c1 = move(cols.last, cols.last_abs, false);
    b = {0, std::min(c0, c1), core::kLastRow, std::max(c0, c1)};
  }
  if (!on_sheet) return std::nullopt;
  return b;
}

bool offset_area(RefArea& area, std::int64_t row_delta, std::int64_t col_delta) noexcept {
  return for_each_part(area, [&](std::uint32_t& x, bool absolute, bool is_row) {
    if (absolute) return true;
    std::int64_t moved = 0;
    if (__builtin_add_overflow(std::int64_t{x}, is_row ? row_delta : col_delta, &moved)) return false;
    if (moved < 0 || moved > std::int64_t{is_row ? core::kLastRow : core::kLastCol}) return false;
    x = static_cast<std::uint32_t>(moved);
    return true;
  });
}

std::optional<Reference> offset_reference(Reference ref, std::int64_t row_delta, std::int64_t col_delta) {
  if (!offset_area(ref.area, row_delta, col_delta)) return std::nullopt;
  return ref;
}

Expr Expr::offset_references(std::int64_t row_delta, std::int64_t col_delta) && {
  return map_references(std::move(*this), [&](Reference ref) -> std::optional<Reference> {
    return offset_reference(std::move(ref), row_delta, col_delta);
  });
}

Expr Expr::rename_sheet(std::string_view old_name, std::string_view new_name) && {
  return std::move(*this).rewrite([&](Expr&& e) -> Expr {
    if (auto* ref = e.get_if<Reference>()) {
      if (auto* single = std::get_if<SingleSheet>(&ref->sheet)) {
        if (eq_ignore_ascii_case(single->name, old_name)) single->name = std::string(new_name);
      } else if (auto* span = std::get_if<SheetSpan>(&ref->sheet)) {
        if (eq_ignore_ascii_case(span->first, old_name)) span->first = std::string(new_name);
        if (eq_ignore_ascii_case(span->last, old_name)) span->last = std::string(new_name);
      }
    } else if (auto* name = e.get_if<Name>()) {
      const std::string_view text = name->text;
      const std::size_t bang = name_sheet_end(text);
      if (bang != std::string_view::npos && eq_ignore_ascii_case(text.substr(0, bang), old_name)) {
        name->text = std::string(new_name) + std::string(text.substr(bang));
      }
    }
    return std::move(e);
  });
}

Expr Expr::rename_defined_name(std::string_view old_name, std::string_view new_name, bool plain,
                               const std::function<bool(std::string_view sheet)>& qualified) && {
  return std::move(*this).rewrite([&](Expr&& e) -> Expr {
    auto* name = e.get_if<Name>();
    if (name == nullptr) return std::move(e);
    const std::string_view text = name->text;
    const std::size_t bang = name_sheet_end(text);
    if (bang == std::string_view::npos) {
      if (plain && eq_ignore_ascii_case(text, old_name)) name->text = std::string(new_name);
      return std::move(e);
    }
    if (!eq_ignore_ascii_case(text.substr(bang + 1), old_name)) return std::move(e);
    std::string sheet(text.substr(0, bang));
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
      std::string inner;
      for (std::size_t i = 1; i + 1 < sheet.size(); ++i) {
        inner.push_back(sheet[i]);
        if (sheet[i] == '\'' && sheet[i + 1] == '\'') ++i;  // a doubled quote stands for one
      }
      sheet = std::move(inner);
    }
    if (qualified(sheet)) {
      name->text = std::string(text.substr(0, bang + 1)) + std::string(new_name);
    }
    return std::move(e);
  });
}

Expr Expr::remove_sheet(std::string_view deleted, const std::vector<std::string>& sheet_names) && {
  // A name read with the deleted sheet is lost with it, as a cell there is: left as text it
  // would come back to life under a sheet given that name later.
  Expr tree = std::move(*this).rewrite([&](Expr&& e) -> Expr {
    const auto* name = e.get_if<Name>();
    if (name == nullptr) return std::move(e);
    const std::string_view text = name->text;
    const std::size_t bang = name_sheet_end(text);
    if (bang != std::string_view::npos && eq_ignore_ascii_case(text.substr(0, bang), deleted)) return ref_error();
    return std::move(e);
  });
  return map_references(std::move(tree), [&](Reference ref) -> std::optional<Reference> {
    if (const auto* single = std::get_if<SingleSheet>(&ref.sheet)) {
      if (eq_ignore_ascii_case(single->name, deleted)) return std::nullopt;
    } else if (const auto* span = std::get_if<SheetSpan>(&ref.sheet)) {
      if (eq_ignore_ascii_case(span->first, deleted) || eq_ignore_ascii_case(span->last, deleted)) {
        const SheetSpan copy = *span;
        return shrink_span(std::move(ref), copy, deleted, sheet_names);
      }
    }
    return ref;
  });
}

namespace {

// A 3-D span covers the target when the target lies between its two ends in tab order.
bool span_covers(const SheetSpan& span, std::string_view target, std::span<const std::string> order) {
  std::optional<std::size_t> first, last, at;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!first && eq_ignore_ascii_case(order[i], span.first)) first = i;
    if (!last && eq_ignore_ascii_case(order[i], span.last)) last = i;
    if (!at && eq_ignore_ascii_case(order[i], target)) at = i;
  }
  if (!first || !last || !at) return false;
  return std::min(*first, *last) <= *at && *at <= std::max(*first, *last);
}

}  // namespace

Expr Expr::adjust_for_edit(std::string_view home_sheet, std::string_view target_sheet, const RefEdit& edit,
                           std::span<const std::string> sheet_order) && {
  return std::move(*this).adjust_for_edits(home_sheet, target_sheet, std::span<const RefEdit>(&edit, 1), sheet_order);
}

Expr Expr::adjust_for_edits(std::string_view home_sheet, std::string_view target_sheet, std::span<const RefEdit> edits,
                            std::span<const std::string> sheet_order) && {
  const bool home_is_target = eq_ignore_ascii_case(home_sheet, target_sheet);
  return map_references(std::move(*this), [&](Reference ref) -> std::optional<Reference> {
    const bool applies = std::visit(Overloaded{
                                        [&](const NoSheet&) { return home_is_target; },
                                        [&](const SingleSheet& s) { return eq_ignore_ascii_case(s.name, target_sheet); },
                                        [&](const SheetSpan& s) { return span_covers(s, target_sheet, sheet_order); },
                                    },
                                    ref.sheet);
    if (!applies) return ref;
    return ref.adjust_for_edits(edits);
  });
}

}  // namespace tabulon::formula
