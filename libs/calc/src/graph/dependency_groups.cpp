// Formula groups in the dependency index: one record per group, its areas kept at the
// anchor and its members as rectangles. "Who reads cell X" solves, per area, for the
// members whose moved area holds X: a rectangle of members, never a walk over all of them.
#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>
#include <unordered_map>
#include <utility>

#include "dependency_index.hpp"

namespace tabulon::calc {
namespace {

// The code below subtracts start from end in unsigned arithmetic, so an area stored with its ends
// reversed would wrap to a huge height or width. Rows and columns are put in order apart from each
// other, as either may be reversed alone.
Area normalized(Area a) {
  if (a.start_row > a.end_row) std::swap(a.start_row, a.end_row);
  if (a.start_col > a.end_col) std::swap(a.start_col, a.end_col);
  return a;
}

enum class Kind { Cell, Column, Wide };

// The difference of the end columns is one less than the width, hence the `- 1` on the limit. A
// tall area one column wide is a `Column`; only a true single cell is a `Cell`.
Kind kind_of(const Area& a) {
  if (a.is_single_cell()) return Kind::Cell;
  return a.end_col - a.start_col >= kWideRangeColumns - 1 ? Kind::Wide : Kind::Column;
}

// The scan's areas without repeats, or nothing when two different areas could give one
// member the same edge (A1 and $A$2 at the row below the anchor): a member records such an
// edge once, so the group is recorded per member instead.
std::optional<std::vector<std::uint32_t>> distinct_areas(const GroupScan& scan) {
  // Holds indices into `scan.precedents`, not areas, so each entry still finds its `moves` beside
  // it.
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < scan.precedents.size(); ++i) {
    const Area a = normalized(scan.precedents[i]);
    bool repeat = false;
    for (const std::uint32_t j : out) {
      const Area b = normalized(scan.precedents[j]);
      // Areas on different sheets or of different kinds never give the same edge, so only like
      // pairs are compared.
      if (a.sheet != b.sheet || kind_of(a) != kind_of(b)) continue;
      const bool same_moves = scan.moves[i] == scan.moves[j];
      // The same area moving the same way reads the same cells for every member, so one index
      // entry serves both.
      if (a == b && same_moves) {
        repeat = true;
        break;
      }
      const bool same_height = a.end_row - a.start_row == b.end_row - b.start_row;
      const bool same_width = a.end_col - a.start_col == b.end_col - b.start_col;
      switch (kind_of(a)) {
        case Kind::Cell:
          // Two cells that move alike keep their distance and never coincide. If they move
          // differently, some member may find both on one cell, so the pair is refused without
          // checking whether a real member does.
          if (!same_moves) return std::nullopt;
          break;
        case Kind::Column:
          // A column area gives one edge per column. B1:C5 and C1:D5 moving alike both give C1:C5,
          // so overlapping columns over the same rows are refused. With equal heights but
          // different moves, the rows could line up at some member.
          if (same_height && (!same_moves || (a.start_row == b.start_row && a.start_col <= b.end_col &&
                                              b.start_col <= a.end_col)))
            return std::nullopt;
          break;
        case Kind::Wide:
          // A wide area counts as one whole rectangle, so two can coincide only when both height
          // and width agree; overlap alone does no harm here.
          if (same_height && same_width && !same_moves) return std::nullopt;
          break;
      }
    }
    if (!repeat) out.push_back(i);
  }
  if (out.size() > kMaxGroupAreas) return std::nullopt;
  return out;
}

// The rows (or columns) [lo, hi] of an area moved by every offset of [from, to], the
// anchor being at `at`; `moves` false keeps it in place.
std::pair<std::uint32_t, std::uint32_t> reach(std::uint32_t lo, std::uint32_t hi, bool moves, std::uint32_t from,
                                              std::uint32_t to, std::uint32_t at) {
  // Example for the moving case: an area on rows 1 to 3, the anchor at row 10 and members on rows
  // 10 to 20 give rows 1 to 13. The members must keep the moved area on the sheet, as a negative
  // result would wrap in the cast; FormulaBatch tests each offset against the group's reach first.
  if (!moves) return {lo, hi};
  return {static_cast<std::uint32_t>(std::int64_t{lo} + from - at),
          static_cast<std::uint32_t>(std::int64_t{hi} + to - at)};
}

// The member rows (or columns) of [first, last] whose area [lo, hi], moved with them, meets
// [q0, q1]; empty when first > last.
std::pair<std::int64_t, std::int64_t> solve(std::uint32_t lo, std::uint32_t hi, bool moves, std::uint32_t at,
                                            std::uint32_t q0, std::uint32_t q1, std::uint32_t first,
                                            std::uint32_t last) {
  if (!moves) {
    // An area that stays in place is read by all the members or by none; {1, 0} is the empty
    // answer, which a loop from first to second skips.
    if (lo > q1 || hi < q0) return {1, 0};
    return {first, last};
  }
  // Member m reads [lo + m - at, hi + m - at], which meets the query when m >= at + q0 - hi and m
  // <= at + q1 - lo. With the anchor at row 10, an area on rows 8 to 9 and a query of row 20, this
  // gives members 21 and 22. The sums are signed because the lower bound may fall below zero.
  return {std::max<std::int64_t>(first, std::int64_t{at} + q0 - hi),
          std::min<std::int64_t>(last, std::int64_t{at} + q1 - lo)};
}

// Column runs joined across neighbouring columns with the same rows.
std::vector<core::RangeRef> joined_runs(std::vector<core::RangeRef> runs) {
  // Sorting by rows before column puts runs that can join next to each other, so one pass
  // comparing with the last output is enough. A1:A5, B1:B5 and C1:C4 become A1:B5 and C1:C4.
  std::sort(runs.begin(), runs.end(), [](const core::RangeRef& a, const core::RangeRef& b) {
    return std::tie(a.start.row, a.end.row, a.start.col) < std::tie(b.start.row, b.end.row, b.start.col);
  });
  std::vector<core::RangeRef> out;
  for (const core::RangeRef& run : runs) {
    if (!out.empty() && out.back().start.row == run.start.row && out.back().end.row == run.end.row &&
        out.back().end.col + 1 == run.start.col) {
      out.back().end.col = run.end.col;
    } else {
      out.push_back(run);
    }
  }
  return out;
}

// Cells as rectangles: runs down each column, joined across neighbouring columns with the
// same rows.
std::vector<core::RangeRef> rectangles(std::vector<CellKey>& cells) {
  // Cells in row-major order (as a rebuild or a block write gives them) need no sort: each
  // column's open run is found by its column.
  if (!std::is_sorted(cells.begin(), cells.end())) std::sort(cells.begin(), cells.end());
  // A run carries no sheet, so all the cells passed in must lie on one sheet.
  std::vector<core::RangeRef> runs;
  std::unordered_map<std::uint32_t, std::size_t> open;  // column -> its last run
  std::size_t last = 0;  // the run extended last: the usual hit
  for (const CellKey& c : cells) {
    std::size_t* run = nullptr;
    if (!runs.empty() && runs[last].end.col == c.col) {
      run = &last;
    } else if (auto it = open.find(c.col); it != open.end()) {
      run = &it->second;
    }
    // Only the row directly below extends a run. Rows never go back after the sort, so a run left
    // behind by a gap can be forgotten.
    if (run != nullptr && runs[*run].end.row + 1 == c.row) {
      runs[*run].end.row = c.row;
      last = *run;
      continue;
    }
    runs.push_back(core::RangeRef::single({c.row, c.col}));
    last = runs.size() - 1;
    // The new run replaces the column's earlier one, which no later cell can extend.
    open[c.col] = last;
  }
  return joined_runs(std::move(runs));
}

}  // namespace

// Builds vertical runs while the cells arrive, without listing them. `row_runs_` holds the runs
// touched in the current row, `above_` those that reached the row before, and `next_above_` the
// place in `above_`. A1, B1, A2, B2 become A1:A2 and B1:B2.
void GroupMembers::add(const CellKey& cell) {
  // A non-empty `cells_` means the order was broken earlier; the run state was cleared then and is
  // not used again.
  if (!cells_.empty()) {
    cells_.push_back(cell);
    return;
  }
  if (!runs_.empty()) {
    // The run touched last ends at the cell added last, so the previous cell need not be stored.
    const core::RangeRef& last = runs_[row_runs_.empty() ? above_.back() : row_runs_.back()];
    const CellKey previous{sheet_, last.end.row, last.end.col};
    // A repeated cell is not less than the previous one either, so it too switches to the list.
    if (!(previous < cell)) {
      // Out of key order: listed cell by cell from here on.
      cells_ = run_cells();
      cells_.push_back(cell);
      runs_.clear();
      row_runs_.clear();
      above_.clear();
      return;
    }
    if (cell.row != previous.row) {
      // A new row: the runs that reached the row just ended may go on below it.
      if (cell.row == previous.row + 1) {
        // The swap hands over the finished row's runs; the old contents, now in `row_runs_`, are
        // cleared just below.
        above_.swap(row_runs_);
      } else {
        above_.clear();
      }
      row_runs_.clear();
      next_above_ = 0;
    }
  } else {
    sheet_ = cell.sheet;
  }
  // The runs above come in column order, as the cells of a row do.
  while (next_above_ < above_.size() && runs_[above_[next_above_]].end.col < cell.col) ++next_above_;
  // `next_above_` only moves forward within a row, so matching a whole row against the runs above
  // is one joint walk, not a search per cell.
  if (next_above_ < above_.size() && runs_[above_[next_above_]].end.col == cell.col) {
    const std::uint32_t run = above_[next_above_++];
    runs_[run].end.row = cell.row;
    row_runs_.push_back(run);
    return;
  }
  runs_.push_back(core::RangeRef::single({cell.row, cell.col}));
  row_runs_.push_back(static_cast<std::uint32_t>(runs_.size() - 1));
}

// Takes a whole column stretch at once into `column_runs_`, apart from the state `add` keeps, so
// the two can be mixed in one batch. `rectangles` and `cells` bring both together.
void GroupMembers::add_run(std::size_t sheet, std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row) {
  if (empty()) sheet_ = sheet;
  // The index stored for a new column is the place the run takes when it is pushed at the end.
  const auto [open, fresh] = open_column_runs_.try_emplace(col, static_cast<std::uint32_t>(column_runs_.size()));
  if (!fresh) {
    core::RangeRef& last = column_runs_[open->second];
    // Rows 1 to 5 followed by 6 to 9 in one column become one run, 1 to 9. The sum is made in 64
    // bits so that the largest row number cannot wrap to 0 and match a run starting there.
    if (std::uint64_t{last.end.row} + 1 == first_row) {
      last.end.row = last_row;
      return;
    }
    open->second = static_cast<std::uint32_t>(column_runs_.size());
  }
  column_runs_.push_back({{first_row, col}, {last_row, col}});
}

// Lists only what `add` put into `runs_`; column runs are left to `cells`. The order is run by
// run, not key order, so a caller that needs order must sort.
std::vector<CellKey> GroupMembers::run_cells() const {
  std::vector<CellKey> out;
  for (const core::RangeRef& run : runs_) {
    for (std::uint32_t row = run.start.row; row <= run.end.row; ++row) out.push_back({sheet_, row, run.start.col});
  }
  return out;
}

std::vector<CellKey> GroupMembers::cells() const {
  std::vector<CellKey> out = cells_;
  const std::vector<CellKey> in_runs = run_cells();
  out.insert(out.end(), in_runs.begin(), in_runs.end());
  for (const core::RangeRef& run : column_runs_) {
    for (std::uint32_t row = run.start.row; row <= run.end.row; ++row) out.push_back({sheet_, row, run.start.col});
  }
  // The three sources are each in an order of their own, so the joint list is sorted into key
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<core::RangeRef> GroupMembers::rectangles() const {
  // Once cells are listed one by one, all members, column runs included, are expanded and the
  // rectangles are built afresh.
  if (!cells_.empty()) {
    std::vector<CellKey> all = cells();
    return calc::rectangles(all);
  }
  if (column_runs_.empty()) return joined_runs(runs_);
  // Runs of the two kinds may meet down a column: joined there first.
  std::vector<core::RangeRef> runs = runs_;
  runs.insert(runs.end(), column_runs_.begin(), column_runs_.end());
  // Ordered by column and then row, a run stands right after the one it may continue. A1:A3 and
  // A4:A9 first become A1:A9, and only then can they join B1:B9 into A1:B9.
  std::sort(runs.begin(), runs.end(), [](const core::RangeRef& a, const core::RangeRef& b) {
    return std::tie(a.start.col, a.start.row) < std::tie(b.start.col, b.start.row);
  });
  std::vector<core::RangeRef> down;
  for (const core::RangeRef& run : runs) {
    if (!down.empty() && down.back().start.col == run.start.col &&
        std::uint64_t{down.back().end.row} + 1 == run.start.row) {
      down.back().end.row = run.end.row;
    } else {
      down.push_back(run);
    }
  }
  return joined_runs(std::move(down));
}

// Adds or removes all index entries of one rectangle. Removal works the entries out again from the
// record, so the rectangle, anchor and scan must still be what they were at insertion.
void DependencyIndex::Impl::index_rect(std::uint32_t id, std::uint32_t rect_idx, bool insert) {
  const GroupRecord& g = groups[id];
  const core::RangeRef& rect = g.rects[rect_idx];
  const auto apply = [&](auto& table, auto& dirty, std::size_t sheet, const GroupSpanEntry& entry) {
    if (insert) {
      table.find_or_insert(sheet, [&] { return GroupSpans{sheet, {}}; }).value.insert(entry);
    } else if (GroupSpans* spans = table.find(sheet)) {
      spans->value.remove(entry);
    }
    // The sheet is marked on removal as well as on insertion.
    dirty.insert(sheet);
  };
  apply(group_members, dirty_member_sheets, g.sheet,
        GroupSpanEntry{rect.start.row, rect.end.row, rect.start.col, rect.end.col, id, rect_idx});
  // Each distinct area gives one entry per rectangle, whatever the number of members: with the
  // anchor at B1 reading A1, the members B1:B100 give the single entry A1:A100.
  for (const std::uint32_t area_idx : g.indexed) {
    const Area a = normalized(g.scan.precedents[area_idx]);
    // Bit 1 says the area's rows follow the member, bit 2 its columns; 3 is a fully relative
    // reference and 0 a fixed one.
    const std::uint8_t moves = g.scan.moves[area_idx];
    const auto rows = reach(a.start_row, a.end_row, moves & 1, rect.start.row, rect.end.row, g.anchor.row);
    const auto cols = reach(a.start_col, a.end_col, moves & 2, rect.start.col, rect.end.col, g.anchor.col);
    // The area index goes in the upper 16 bits and the rectangle index in the lower 16, where
    // `group_readers` takes them apart; a rectangle index must therefore stay below 65536.
    apply(group_reads, dirty_read_sheets, a.sheet,
          GroupSpanEntry{rows.first, rows.second, cols.first, cols.second, id, area_idx << 16 | rect_idx});
  }
}

// The order matters: index entries and the key are worked out from the record, so both go before
// it is reset. The slot is kept for reuse rather than erased, which leaves the ids of other
// groups, held in their entries, unchanged.
void DependencyIndex::Impl::drop_group(std::uint32_t id) {
  GroupRecord& g = groups[id];
  for (std::uint32_t rect_idx = 0; rect_idx < g.rects.size(); ++rect_idx) index_rect(id, rect_idx, false);
  group_ids.erase(GroupKey{g.formula.get(), g.sheet});
  group_member_count -= g.live;
  g = GroupRecord{};
  free_groups.push_back(id);
}

bool DependencyIndex::follow_rewritten_groups(const model::Workbook& workbook) {
  Impl& impl = impl_mut();
  // Every new formula is found before any record changes, so a refusal leaves them all.
  std::vector<std::pair<std::uint32_t, model::FormulaPtr>> renamed;
  for (std::uint32_t id = 0; id < impl.groups.size(); ++id) {
    const GroupRecord& g = impl.groups[id];
    // Dropped records stay in `groups` as free slots with no live members.
    if (g.live == 0) continue;
    const model::Sheet* sheet = workbook.sheet(g.sheet);
    if (sheet == nullptr) return false;
    // One live member stands for the whole group: the first cell of its rectangles that is not a
    // hole.
    std::optional<core::CellRef> member;
    for (const core::RangeRef& rect : g.rects) {
      for (std::uint32_t row = rect.start.row; !member && row <= rect.end.row; ++row) {
        for (std::uint32_t col = rect.start.col; !member && col <= rect.end.col; ++col) {
          if (!g.holes.contains(CellKey{g.sheet, row, col})) member = core::CellRef{row, col};
        }
      }
      if (member) break;
    }
    if (!member) return false;
    const model::StoredFormula stored = sheet->cells.formula_at(member->row, member->col);
    if (!stored.formula || !stored.formula->is_group()) return false;
    if (stored.formula.get() == g.formula.get()) continue;
    // Two records cannot share a key, so a formula already known on this sheet is a refusal.
    if (impl.group_ids.find(GroupKey{stored.formula.get(), g.sheet}) != nullptr) return false;
    renamed.emplace_back(id, stored.formula);
  }
  // Only the formula and its key change; the scan, anchor, rectangles and index entries stay as
  // they were.
  for (auto& [id, formula] : renamed) {
    GroupRecord& g = impl.groups[id];
    // The key is made from the old formula's pointer, so it must be erased before the formula is
    // replaced.
    impl.group_ids.erase(GroupKey{g.formula.get(), g.sheet});
    g.formula = std::move(formula);
    impl.group_ids.insert(GroupId{GroupKey{g.formula.get(), g.sheet}, id});
  }
  return true;
}

// Returns a pointer into `groups`, which is good only until that vector grows; `leave_group` turns
// it back into an id.
const GroupRecord* DependencyIndex::Impl::group_of(const CellKey& cell) const {
  const GroupSpans* spans = group_members.find(cell.sheet);
  if (spans == nullptr) return nullptr;
  const GroupRecord* found = nullptr;
  spans->value.query(cell.row, cell.row, [&](const GroupSpanEntry& e) {
    if (found == nullptr && e.start_col <= cell.col && cell.col <= e.end_col) {
      const GroupRecord& g = groups[e.group];
      // A hole does not end the search, because the cell may since have joined another group whose
      // rectangle overlaps this one.
      if (!g.holes.contains(cell)) found = &g;
    }
  });
  return found;
}

// Finds whether the cell starts a downward chain in which each member reads the one directly
// above, and returns the last row of its rectangle. With =B1+A2 at B2 filled down to B100, asking
// for B10 gives row 100.
std::optional<std::uint32_t> DependencyIndex::chain_below(CellKey cell) const {
  const Impl& impl = this->impl();
  const GroupSpans* spans = impl.group_members.find(cell.sheet);
  if (spans == nullptr) return std::nullopt;
  std::optional<std::uint32_t> end;
  spans->value.query(cell.row, cell.row, [&](const GroupSpanEntry& e) {
    if (end || e.start_col > cell.col || cell.col > e.end_col) return;
    // Only the rectangle holding the cell counts, and a cell on its last row has no chain below
    // it.
    const GroupRecord& g = impl.groups[e.group];
    // Holes would break the run; such groups take the way of every other formula.
    if (!g.holes.empty() || e.end_row <= cell.row) return;
    for (std::size_t i = 0; i < g.scan.precedents.size(); ++i) {
      const Area& a = g.scan.precedents[i];
      // The area must be one cell that follows the member both ways, in the anchor's column and
      // one row up. The signed subtraction makes an anchor on row 0 compare with -1, which no row
      // equals.
      if (g.scan.moves[i] == 3 && a.sheet == g.sheet && a.cell_count() == 1 && a.start_col == g.anchor.col &&
          std::int64_t{a.start_row} == std::int64_t{g.anchor.row} - 1) {
        end = e.end_row;
        return;
      }
    }
  });
  return end;
}

// True only when a single rectangle holds the whole area; an area covered by several together
// answers false.
bool DependencyIndex::group_covers(std::size_t sheet, const core::RangeRef& area) const {
  const Impl& impl = this->impl();
  const GroupSpans* spans = impl.group_members.find(sheet);
  if (spans == nullptr) return false;
  bool covered = false;
  // A rectangle that covers the area must include its first row, so querying that row finds every
  // candidate.
  spans->value.query(area.start.row, area.start.row, [&](const GroupSpanEntry& e) {
    if (covered || e.start_col > area.start.col || e.end_col < area.end.col || e.end_row < area.end.row) return;
    const GroupRecord& g = impl.groups[e.group];
    // Holes elsewhere in the group do not matter, only those inside the area.
    covered = std::none_of(g.holes.items().begin(), g.holes.items().end(), [&](const CellKey& hole) {
      return area.contains({hole.row, hole.col});
    });
  });
  return covered;
}

namespace {

// The first of the rectangles that `rect` continues (the same rows beside it, or the same
// columns above or below it), with the two joined.
std::optional<std::pair<std::uint32_t, core::RangeRef>> grown_rect(const std::vector<core::RangeRef>& rects,
                                                                   const core::RangeRef& rect) {
  // Only the first match is joined. Adding A3 to A1:A2 and A4:A5 gives A1:A3 and leaves A4:A5 as
  // it is.
  for (std::uint32_t i = 0; i < rects.size(); ++i) {
    const core::RangeRef& r = rects[i];
    const bool same_cols = r.start.col == rect.start.col && r.end.col == rect.end.col;
    const bool same_rows = r.start.row == rect.start.row && r.end.row == rect.end.row;
    if ((same_cols && (std::uint64_t{r.end.row} + 1 == rect.start.row || std::uint64_t{rect.end.row} + 1 == r.start.row)) ||
        (same_rows && (std::uint64_t{r.end.col} + 1 == rect.start.col || std::uint64_t{rect.end.col} + 1 == r.start.col))) {
      // The two agree on one axis and touch on the other, so their bounding box holds no cell
      // outside them.
      return std::pair{i, core::RangeRef{{std::min(r.start.row, rect.start.row), std::min(r.start.col, rect.start.col)},
                                         {std::max(r.end.row, rect.end.row), std::max(r.end.col, rect.end.col)}}};
    }
  }
  return std::nullopt;
}

}  // namespace

// Records the members under the group's key and returns the cells it did not take, which the
// caller must record one by one. A cell that is already a live member must leave first, or it
// would be counted and indexed twice.
std::vector<CellKey> DependencyIndex::Impl::add_group_members(const model::FormulaPtr& formula, std::size_t sheet,
                                                              const GroupScan& scan, const GroupMembers& members) {
  const GroupKey key{formula.get(), sheet};
  std::uint32_t id = 0;
  if (const GroupId* known = group_ids.find(key)) {
    id = known->value;
  } else {
    const auto indexed = distinct_areas(scan);
    // No record has been made yet, so refusing here leaves nothing to undo.
    if (!indexed) return members.cells();
    if (free_groups.empty()) {
      id = static_cast<std::uint32_t>(groups.size());
      groups.emplace_back();
    } else {
      id = free_groups.back();
      free_groups.pop_back();
    }
    // Taken after `emplace_back`, which may move the records and break earlier references.
    GroupRecord& g = groups[id];
    g.formula = formula;
    g.sheet = sheet;
    g.anchor = *formula->anchor;
    g.scan = scan;
    g.indexed = *indexed;
    group_ids.insert(GroupId{key, id});
  }
  GroupRecord& g = groups[id];
  // Members coming back (an undo) fill their holes; the others make new rectangles.
  std::vector<core::RangeRef> rects;
  if (g.holes.empty()) {
    rects = members.rectangles();
  } else {
    std::vector<CellKey> cells = members.cells();
    std::erase_if(cells, [&](const CellKey& c) {
      // A hole still lies inside an indexed rectangle, so filling it changes only the hole set and
      // the counts, not the index.
      if (!g.holes.erase(c)) return false;
      ++g.live;
      ++group_member_count;
      return true;
    });
    rects = rectangles(cells);
  }
  std::vector<CellKey> refused;
  for (const core::RangeRef& rect : rects) {
    // Cells typed one at a time beside the group grow one of its rectangles rather than
    // each adding a rectangle of their own.
    if (const auto grown = grown_rect(g.rects, rect)) {
      // The old entries are removed while the rectangle still has its old bounds; after the change
      // they could no longer be worked out.
      index_rect(id, grown->first, false);
      g.rects[grown->first] = grown->second;
      index_rect(id, grown->first, true);
      g.live += rect.cell_count();
      group_member_count += rect.cell_count();
      continue;
    }
    // A full group can still grow the rectangles it has; only a separate new one is handed back,
    // cell by cell.
    if (g.rects.size() >= kMaxGroupRects) {
      for (std::uint32_t row = rect.start.row; row <= rect.end.row; ++row) {
        for (std::uint32_t col = rect.start.col; col <= rect.end.col; ++col) refused.push_back({sheet, row, col});
      }
      continue;
    }
    g.rects.push_back(rect);
    g.live += rect.cell_count();
    group_member_count += rect.cell_count();
    // `index_rect` reads the rectangle from the record, so it must be pushed first.
    index_rect(id, static_cast<std::uint32_t>(g.rects.size() - 1), true);
  }
  // A record that ended up with no members is released at once, so no empty group stays under its
  // key.
  if (g.live == 0) drop_group(id);
  return refused;
}

// Visits the members of one `group_reads` entry that read the queried box. Rows and columns are
// solved apart, and every pair of a solved row and column is a reader unless it is a hole.
template <class Visit>
void DependencyIndex::Impl::group_readers(const GroupSpanEntry& e, std::uint32_t r0, std::uint32_t r1,
                                          std::uint32_t c0, std::uint32_t c1, const core::RangeRef* skip,
                                          Visit&& visit) const {
  const GroupRecord& g = groups[e.group];
  const std::uint32_t area_idx = e.part >> 16;
  const Area a = normalized(g.scan.precedents[area_idx]);
  const std::uint8_t moves = g.scan.moves[area_idx];
  const core::RangeRef& rect = g.rects[e.part & 0xFFFF];
  const auto rows = solve(a.start_row, a.end_row, moves & 1, g.anchor.row, r0, r1, rect.start.row, rect.end.row);
  const auto cols = solve(a.start_col, a.end_col, moves & 2, g.anchor.col, c0, c1, rect.start.col, rect.end.col);
  // An area under 65 columns wide is indexed per column, and answers once per column met.
  const bool per_column = kind_of(a) == Kind::Column;
  // The rows whose members all lie inside `skip` are passed over at once.
  const bool skip_rows = skip != nullptr && cols.first >= skip->start.col && cols.second <= skip->end.col;
  for (std::int64_t row = rows.first; row <= rows.second; ++row) {
    // Setting `row` to the last skipped row lets the loop's increment step just past it. When the
    // solved columns reach outside `skip`, nothing is passed over and members inside it are
    // visited too.
    if (skip_rows && row >= skip->start.row && row <= skip->end.row) {
      row = skip->end.row;
      continue;
    }
    for (std::int64_t col = cols.first; col <= cols.second; ++col) {
      const CellKey cell{g.sheet, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)};
      if (!g.holes.empty() && g.holes.contains(cell)) continue;
      std::int64_t times = 1;
      if (per_column) {
        const std::int64_t shift = (moves & 2) ? col - g.anchor.col : 0;
        // Counts the columns shared by the moved area and the query. A fixed area over columns 1
        // to 3 queried on 2 to 3 gives min(3, 3) - max(1, 2) + 1 = 2, so the member is visited
        // twice.
        times = std::min<std::int64_t>(a.end_col + shift, c1) - std::max<std::int64_t>(a.start_col + shift, c0) + 1;
      }
      for (; times > 0; --times) visit(cell);
    }
  }
}

// Appends to `out` without clearing it or removing repeats; a member that reads the box through
// two areas appears once for each.
void DependencyIndex::Impl::group_dependents(std::size_t sheet, std::uint32_t r0, std::uint32_t r1,
                                             std::uint32_t c0, std::uint32_t c1, std::vector<CellKey>& out,
                                             const core::RangeRef* skip) const {
  const GroupSpans* spans = group_reads.find(sheet);
  if (spans == nullptr) return;
  spans->value.query(r0, r1, [&](const GroupSpanEntry& e) {
    // The query selects by rows alone, so the columns are tested here.
    if (e.start_col > c1 || e.end_col < c0) return;
    // `skip` lies on the sheet read: readers on other sheets are all taken.
    const core::RangeRef* own = skip != nullptr && groups[e.group].sheet == sheet ? skip : nullptr;
    group_readers(e, r0, r1, c0, c1, own, [&](const CellKey& cell) { out.push_back(cell); });
  });
}

// Marks the cell as a hole instead of splitting its rectangle, so no index entry changes while
// other members remain. The lookups test the holes to leave it out.
void DependencyIndex::Impl::leave_group(const CellKey& cell) {
  const GroupRecord* found = group_of(cell);
  if (found == nullptr) return;
  const auto id = static_cast<std::uint32_t>(found - groups.data());
  GroupRecord& g = groups[id];
  g.holes.insert(cell);
  --g.live;
  --group_member_count;
  // Both counts are already lowered, so `drop_group` subtracts a live count of zero and nothing is
  // taken off twice.
  if (g.live == 0) drop_group(id);
}

// Also sets `last_`, which `add` and `add_run` use right after the call. Neighbouring cells often
// share a formula, and for them the map lookup is skipped.
FormulaBatch::Pending& FormulaBatch::pending_for(const model::FormulaPtr& formula, std::size_t sheet,
                                                const formula::Expr& tree) {
  if (last_ != nullptr && last_->formula.get() == formula.get() && last_->sheet == sheet) return *last_;
  auto [it, fresh] = pending_.try_emplace(GroupKey{formula.get(), sheet});
  Pending& p = it->second;
  // The tree is scanned once per formula and sheet, however many members follow.
  if (fresh) {
    p.formula = formula;
    p.sheet = sheet;
    p.scan = scan_group(tree, sheet, sheets_);
    p.reach = model::group_reach(tree);
    p.recordable = p.scan.exact && !p.scan.is_volatile;
  }
  last_ = &p;
  return p;
}

// False means nothing was recorded and the caller must handle the run's cells itself. Nothing is
// taken out of the index here, so the cells must not be recorded there already. The formula must
// have an anchor.
bool FormulaBatch::add_run(std::size_t sheet, std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row,
                           const model::FormulaPtr& formula, const formula::Expr& tree) {
  const Pending& p = pending_for(formula, sheet, tree);
  const core::CellRef anchor = *formula->anchor;
  const std::int64_t dc = std::int64_t{col} - anchor.col;
  // The reach is a box: the run's two ends in it, every member is.
  if (!p.recordable || !p.reach.allows(std::int64_t{first_row} - anchor.row, dc) ||
      !p.reach.allows(std::int64_t{last_row} - anchor.row, dc)) {
    return false;
  }
  last_->members.add_run(sheet, col, first_row, last_row);
  return true;
}

// An empty result means the cell waits in its group until `finish`; a returned scan has not been
// recorded and is left to the caller.
std::optional<ScannedFormula> FormulaBatch::add(const CellKey& cell, const model::StoredFormulaView& stored,
                                                const formula::Expr& tree) {
  if (!(*stored.formula)->is_group()) return scan_formula(tree, cell.sheet, sheets_);
  pending_for(*stored.formula, cell.sheet, tree);
  if (!last_->recordable || !last_->reach.allows(stored.dr, stored.dc)) {
    return scans_.scan(stored, tree, cell.sheet, sheets_);
  }
  // What the index holds for this cell from before must go before `finish` adds it as a member,
  // unless the batch is marked fresh.
  if (!fresh_) index_.remove(cell);
  last_->members.add(cell);
  return std::nullopt;
}

void FormulaBatch::finish() {
  for (auto& [key, p] : pending_) {
    // Groups that could not be recorded, or whose cells were all out of reach, have a pending
    // entry without members.
    if (p.members.empty()) continue;
    for (const CellKey& cell : index_.add_group_members(p.formula, p.sheet, p.scan, p.members)) {
      // A refused cell is scanned through its offset from the anchor: with the anchor on row 5, a
      // cell on row 9 has a row offset of 4.
      const model::StoredFormulaView stored{
          &p.formula, static_cast<std::int32_t>(std::int64_t{cell.row} - p.formula->anchor->row),
          static_cast<std::int32_t>(std::int64_t{cell.col} - p.formula->anchor->col)};
      ScannedFormula scanned = scans_.scan(stored, *p.formula->parsed(), cell.sheet, sheets_);
      index_.add(cell, std::move(scanned.precedents), scanned.is_volatile);
    }
  }
  // `last_` points to an entry of `pending_`, so the two are reset together; otherwise the next
  // `pending_for` would read a destroyed entry.
  pending_.clear();
  last_ = nullptr;
}

}  // namespace tabulon::calc
