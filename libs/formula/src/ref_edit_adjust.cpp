// How one reference follows a structural edit of its sheet. Absolute and relative parts
// move alike; the "$" flags stay. A reference the edit destroys gives nothing (the caller
// turns it into #REF!).
//
// Spans along the edit's axis, with lo/hi the smaller and larger coordinate:
//   insert at, count:  each end >= at moves by count; hi is capped at the last line;
//                      lo past the last line destroys the span.
//   delete at..e-1:    a span wholly inside is destroyed; an end inside snaps to the
//                      deletion's edge; ends past it move back by count.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "overloaded.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/formula/ref_edit.hpp"
#include "tabulon/formula/reference.hpp"

namespace tabulon::formula {
namespace {

using Span = std::pair<std::uint32_t, std::uint32_t>;  // lo, hi after the edit

struct LineEdit {
  bool columns = false;
  bool insert = true;
  std::uint32_t at = 0;
  std::uint32_t count = 0;

  std::uint64_t last_line() const { return columns ? core::kLastCol : core::kLastRow; }
  std::uint64_t end() const {  // one past the deleted lines, held within 32 bits
    return std::min<std::uint64_t>(std::uint64_t{at} + count, std::numeric_limits<std::uint32_t>::max());
  }

  std::optional<std::uint32_t> cell(std::uint32_t x) const {
    if (insert) {
      if (x < at) return x;
      const std::uint64_t moved = std::uint64_t{x} + count;
      if (moved > last_line()) return std::nullopt;
      return static_cast<std::uint32_t>(moved);
    }
    if (x < at) return x;
    if (x < end()) return std::nullopt;
    return x - count;
  }

  std::optional<Span> span(std::uint32_t a, std::uint32_t b) const {
    const std::uint32_t lo = std::min(a, b);
    const std::uint32_t hi = std::max(a, b);
    if (insert) {
      const std::uint64_t new_lo = lo >= at ? std::uint64_t{lo} + count : lo;
      const std::uint64_t new_hi = std::min(hi >= at ? std::uint64_t{hi} + count : hi, last_line());
      if (new_lo > new_hi) return std::nullopt;
      return Span{static_cast<std::uint32_t>(new_lo), static_cast<std::uint32_t>(new_hi)};
    }
    const std::uint64_t e = end();
    if (lo >= at && hi < e) return std::nullopt;
    const std::uint32_t new_lo = lo < at ? lo : lo < e ? at : lo - count;
    std::uint32_t new_hi = hi < at ? hi : hi >= e ? hi - count : (at == 0 ? 0 : at - 1);
    if (new_lo > new_hi) new_hi = new_lo;
    return Span{new_lo, new_hi};
  }
};

// Lines inserted at several places: each end moves by the lines inserted at or before it,
// which is where inserting place by place from the last one up takes it.
struct LineSetEdit {
  const RefEdit::InsertLineSet& set;
  bool columns = false;

  std::uint64_t last_line() const { return columns ? core::kLastCol : core::kLastRow; }

  std::optional<std::uint32_t> cell(std::uint32_t x) const {
    const std::uint64_t moved = x + set.before(x);
    if (moved > last_line()) return std::nullopt;
    return static_cast<std::uint32_t>(moved);
  }

  std::optional<Span> span(std::uint32_t a, std::uint32_t b) const {
    const std::uint32_t lo = std::min(a, b);
    const std::uint32_t hi = std::max(a, b);
    const std::uint64_t new_lo = lo + set.before(lo);
    const std::uint64_t new_hi = std::min(hi + set.before(hi), last_line());
    if (new_lo > new_hi) return std::nullopt;
    return Span{static_cast<std::uint32_t>(new_lo), static_cast<std::uint32_t>(new_hi)};
  }
};

// The area after the edit, changed in place; false when the edit destroys it.
template <class Edit>
bool apply_lines_in_place(RefArea& area, const Edit& edit) {
  return std::visit(
      Overloaded{
          [&](CellArea& a) {
            auto& x = edit.columns ? a.start.col : a.start.row;
            auto moved = edit.cell(x);
            if (moved) x = *moved;
            return moved.has_value();
          },
          [&](RangeArea& a) {
            auto& s = edit.columns ? a.start.col : a.start.row;
            auto& e = edit.columns ? a.end.col : a.end.row;
            auto span = edit.span(s, e);
            if (span) std::tie(s, e) = *span;
            return span.has_value();
          },
          [&](RowsArea& a) {
            if (edit.columns) return true;
            auto span = edit.span(a.first, a.last);
            if (span) std::tie(a.first, a.last) = *span;
            return span.has_value();
          },
          [&](ColsArea& a) {
            if (!edit.columns) return true;
            auto span = edit.span(a.first, a.last);
            if (span) std::tie(a.first, a.last) = *span;
            return span.has_value();
          },
      },
      area);
}

template <class Edit>
std::optional<Reference> apply_lines(const Reference& ref, const Edit& edit) {
  Reference out = ref;
  if (!apply_lines_in_place(out.area, edit)) return std::nullopt;
  return out;
}

struct Block {
  std::uint32_t first_row, first_col, last_row, last_col;

  bool contains(const RefBounds& b) const {
    return b.first_row >= first_row && b.last_row <= last_row && b.first_col >= first_col && b.last_col <= last_col;
  }
};

bool move_coordinate(std::uint32_t& x, std::int64_t delta, std::uint32_t last) {
  const std::int64_t moved = std::int64_t{x} + delta;
  if (moved < 0 || moved > std::int64_t{last}) return false;
  x = static_cast<std::uint32_t>(moved);
  return true;
}

// Moves a reference lying wholly inside the block; nothing when it would leave the sheet.
// `inside` reports whether the block held it at all.
std::optional<Reference> apply_move(const Reference& ref, const Block& block, std::uint32_t to_row,
                                    std::uint32_t to_col, bool& inside) {
  inside = block.contains(ref.bounds());
  if (!inside) return ref;
  const std::int64_t dr = std::int64_t{to_row} - block.first_row;
  const std::int64_t dc = std::int64_t{to_col} - block.first_col;
  Reference out = ref;
  auto corner = [&](RefCorner& c) {
    return move_coordinate(c.row, dr, core::kLastRow) && move_coordinate(c.col, dc, core::kLastCol);
  };
  const bool ok = std::visit(Overloaded{
                                 [&](CellArea& a) { return corner(a.start); },
                                 [&](RangeArea& a) { return corner(a.start) && corner(a.end); },
                                 [&](RowsArea& a) {
                                   return move_coordinate(a.first, dr, core::kLastRow) &&
                                          move_coordinate(a.last, dr, core::kLastRow);
                                 },
                                 [&](ColsArea& a) {
                                   return move_coordinate(a.first, dc, core::kLastCol) &&
                                          move_coordinate(a.last, dc, core::kLastCol);
                                 },
                             },
                             out.area);
  if (!ok) return std::nullopt;
  return out;
}

// Inserted or deleted cells shift only references whose extent lies across the whole band.
template <class CellsEdit>
std::optional<Reference> apply_cells(const Reference& ref, const CellsEdit& e, bool insert) {
  const RefBounds b = ref.bounds();
  if (e.horizontal) {
    if (b.first_row < e.first_row || b.last_row > e.last_row) return ref;
    return apply_lines(ref, LineEdit{true, insert, e.first_col, e.last_col - e.first_col + 1});
  }
  if (b.first_col < e.first_col || b.last_col > e.last_col) return ref;
  return apply_lines(ref, LineEdit{false, insert, e.first_row, e.last_row - e.first_row + 1});
}

}  // namespace

RefEdit::InsertLineSet RefEdit::InsertLineSet::of(std::span<const std::pair<std::uint32_t, std::uint32_t>> lines,
                                                  bool columns) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted(lines.begin(), lines.end());
  std::ranges::sort(sorted);
  InsertLineSet set;
  set.columns = columns;
  std::uint64_t through = 0;
  for (const auto& [at, count] : sorted) {
    if (count == 0) continue;
    through += count;
    if (!set.places.empty() && set.places.back().at == at) {
      set.places.back().count += count;
      set.places.back().through = through;
    } else {
      set.places.push_back({at, count, through});
    }
  }
  return set;
}

std::uint64_t RefEdit::InsertLineSet::before(std::uint32_t x) const {
  const auto after = std::ranges::upper_bound(places, x, {}, &Place::at);
  return after == places.begin() ? 0 : std::prev(after)->through;
}

std::optional<Reference> Reference::adjust_for_edit(const RefEdit& edit) const {
  return std::visit(
      Overloaded{
          [&](const RefEdit::InsertLines& e) { return apply_lines(*this, LineEdit{e.columns, true, e.at, e.count}); },
          [&](const RefEdit::InsertLineSet& e) { return apply_lines(*this, LineSetEdit{e, e.columns}); },
          [&](const RefEdit::DeleteLines& e) { return apply_lines(*this, LineEdit{e.columns, false, e.at, e.count}); },
          [&](const RefEdit::MoveBlock& e) {
            bool inside = false;
            return apply_move(*this, Block{e.first_row, e.first_col, e.last_row, e.last_col}, e.to_row, e.to_col,
                              inside);
          },
          [&](const RefEdit::InsertCells& e) { return apply_cells(*this, e, true); },
          [&](const RefEdit::DeleteCells& e) { return apply_cells(*this, e, false); },
          [&](const RefEdit::MoveBlockToSheet& e) {
            bool inside = false;
            auto moved =
                apply_move(*this, Block{e.first_row, e.first_col, e.last_row, e.last_col}, e.to_row, e.to_col, inside);
            if (moved && inside) moved->sheet = SingleSheet{e.sheet};
            return moved;
          },
      },
      edit.edit);
}

std::optional<Reference> Reference::adjust_for_edits(std::span<const RefEdit> edits) const {
  Reference out = *this;
  for (const RefEdit& edit : edits) {
    // Line edits, the common case of a long list, change the area in place.
    if (const auto* del = std::get_if<RefEdit::DeleteLines>(&edit.edit)) {
      if (!apply_lines_in_place(out.area, LineEdit{del->columns, false, del->at, del->count})) return std::nullopt;
    } else if (const auto* ins = std::get_if<RefEdit::InsertLines>(&edit.edit)) {
      if (!apply_lines_in_place(out.area, LineEdit{ins->columns, true, ins->at, ins->count})) return std::nullopt;
    } else if (const auto* set = std::get_if<RefEdit::InsertLineSet>(&edit.edit)) {
      if (!apply_lines_in_place(out.area, LineSetEdit{*set, set->columns})) return std::nullopt;
    } else {
      std::optional<Reference> moved = out.adjust_for_edit(edit);
      if (!moved) return std::nullopt;
      out = std::move(*moved);
    }
  }
  return out;
}

}  // namespace tabulon::formula
