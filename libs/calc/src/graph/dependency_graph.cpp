// The dependency index: recording and removing formula cells, flushing the interval
// indexes, and the questions "who reads this cell / this rectangle".
#include "tabulon/calc/dependency_graph.hpp"

#include <algorithm>
#include <atomic>
#include <tuple>
#include <utility>

#include "dependency_index.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

// Keeps two directions of one relation: each formula's precedent areas, and the reverse lookups
// from a read cell to its readers. An area becomes a single cell, one piece per column, or a wide
// range held per sheet, and adding, removing and querying all rest on that split. Edits pass
// through impl_mut, which draws a new revision, and mark the interval indexes they touch; a flush
// after a batch rebuilds or drops the marked ones. Queries go through impl, append to the caller's
// vector and leave repeats in it. Formulas kept as group members have no record of their own, so
// most questions are put to both the records and the groups.
void split_precedents(const std::vector<Area>& precedents, SplitPrecedents& out) {
  out.cells.clear();
  out.columns.clear();
  out.wide.clear();
  for (Area area : precedents) {
    if (area.start_row > area.end_row) std::swap(area.start_row, area.end_row);
    if (area.start_col > area.end_col) std::swap(area.start_col, area.end_col);
    // Tested after the swaps, so the width below cannot wrap. An area of exactly kWideRangeColumns
    // columns already counts as wide, as its column difference is one less than its width.
    if (area.is_single_cell()) {
      out.cells.push_back({area.sheet, area.start_row, area.start_col});
    } else if (area.end_col - area.start_col >= kWideRangeColumns - 1) {
      out.wide.push_back(area);
    } else {
      // Counted in 64 bits so an area ending at the largest column still ends the loop.
      for (std::uint64_t col = area.start_col; col <= area.end_col; ++col) {
        // Rows 1 to 9 of columns 2 to 3 give two pieces, one for column 2 and one for column 3,
        // each with rows 1 to 9.
        out.columns.push_back(
            {area.sheet, static_cast<std::uint32_t>(col), area.start_row, area.end_row});
      }
    }
  }
  const auto tie = [](const Area& a) {
    return std::tie(a.sheet, a.start_row, a.end_row, a.start_col, a.end_col);
  };
  // std::unique drops only neighbours, hence the sorts. Equal pieces collapse, but overlapping
  // ones both stay: rows 1 to 5 and rows 3 to 8 of one column remain two pieces, so a query at row
  // 4 can name the same reader twice.
  std::sort(out.cells.begin(), out.cells.end());
  out.cells.erase(std::unique(out.cells.begin(), out.cells.end()), out.cells.end());
  std::sort(out.columns.begin(), out.columns.end());
  out.columns.erase(std::unique(out.columns.begin(), out.columns.end()), out.columns.end());
  std::sort(out.wide.begin(), out.wide.end(),
            [&](const Area& a, const Area& b) { return tie(a) < tie(b); });
  out.wide.erase(std::unique(out.wide.begin(), out.wide.end()), out.wide.end());
}

// Adding a cell that already has a formula replaces it: the removal takes out the old record, or
// the group membership, before the new pieces go in. Without it the old precedents would go on
// naming this cell as a reader.
void DependencyIndex::Impl::add(CellKey cell, std::vector<Area> precedents, bool is_volatile) {
  remove(cell);
  FormulaRecord added = record(
      cell, std::move(precedents), is_volatile,
      [&](const ColumnKey& key, const ColumnRangeEntry& entry) {
        column_ranges.find_or_insert(key, [&] { return ColumnIndex{key, {}}; }).value.insert(entry);
        // Marked on every insert, so that the next flush looks at this index.
        dirty_columns.insert(key);
      },
      [&](std::size_t sheet, const WideRangeEntry& entry) {
        wide_ranges.find_or_insert(sheet, [&] { return WideIndex{sheet, {}}; }).value.insert(entry);
        dirty_sheets.insert(sheet);
      });
  formulas.insert(std::move(added));
}

// A cell with a record of its own has its pieces undone one by one; any other cell is handed to
// leave_group. The record is moved out of the table first, and its areas then tell which reverse
// entries to take out.
void DependencyIndex::Impl::remove(CellKey cell) {
  FormulaRecord record;
  if (!formulas.take(cell, record)) {
    leave_group(cell);
    return;
  }
  // The pieces are worked out again from the stored areas instead of being kept. They match their
  // entries only while the split gives the same result as when the formula was added, so a change
  // to its rules must hold for both. The scratch lists are shared, and another split before the
  // loops end would overwrite them.
  split_precedents(record.entry.precedents, scratch);
  for (const CellKey& p : scratch.cells) {
    CellDependents* readers = cell_dependents.find(p);
    if (readers == nullptr) continue;
    readers->value.erase(cell);
    // Single-cell reader sets are dropped at once, while the interval indexes wait for the flush.
    // The pointer is dead after this erase.
    if (readers->value.empty()) cell_dependents.erase(p);
  }
  for (const ColumnPiece& piece : scratch.columns) {
    const ColumnKey key{piece.sheet, piece.col};
    if (ColumnIndex* idx = column_ranges.find(key)) {
      idx->value.remove({piece.start_row, piece.end_row, cell});
    }
    // Marked even when no index was found; the flush passes over such keys.
    dirty_columns.insert(key);
  }
  for (const Area& a : scratch.wide) {
    if (WideIndex* idx = wide_ranges.find(a.sheet)) {
      idx->value.remove({a.start_row, a.end_row, a.start_col, a.end_col, cell});
    }
    dirty_sheets.insert(a.sheet);
  }
  volatile_cells.erase(cell);
}

namespace {

// Rebuilds an index once enough edits gathered, and drops it once nothing in it is live.
template <class Table, class Key>
void flush_one(Table& table, const Key& key) {
  auto* idx = table.find(key);
  // A marked key need not have an index, so a missing one is no error.
  if (idx == nullptr) return;
  if (idx->value.needs_rebuild()) idx->value.rebuild();
  if (idx->value.is_empty()) table.erase(key);
}

void append_all(std::vector<CellKey>& out, const CellSet& cells) {
  out.insert(out.end(), cells.items().begin(), cells.items().end());
}

}  // namespace

// The work follows the number of marked keys, not the size of the index. The keys come from the
// released lists, so erasing an index from its table does not destroy the key being used.
void DependencyIndex::Impl::flush() {
  for (const ColumnKey& key : dirty_columns.release()) flush_one(column_ranges, key);
  for (const std::size_t sheet : dirty_sheets.release()) flush_one(wide_ranges, sheet);
  for (const std::size_t sheet : dirty_member_sheets.release()) flush_one(group_members, sheet);
  for (const std::size_t sheet : dirty_read_sheets.release()) flush_one(group_reads, sheet);
}

// A moved-from index holds no Impl. Reads then see one shared empty instance, so const queries
// need no null check and answer as for an index without formulas.
const DependencyIndex::Impl& DependencyIndex::impl() const noexcept {
  static const Impl kEmpty;
  return impl_ ? *impl_ : kEmpty;
}

namespace {

// One counter serves the whole process, so two indexes do not share a revision even when their
// contents are equal. The first value is 1, which leaves 0 unused. Relaxed order is enough, as
// only the uniqueness of the number matters.
std::uint64_t next_revision() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

// Makes a moved-from index usable again by giving it an empty Impl. The revision changes even if
// the edit turns out to do nothing, such as removing a cell without a formula. Clearing, copying
// and moving replace the Impl without this call and draw their revisions themselves.
DependencyIndex::Impl& DependencyIndex::impl_mut() {
  // Every change goes through here, so a new revision on each call covers them all.
  revision_ = next_revision();
  if (!impl_) impl_ = std::make_unique<Impl>();
  return *impl_;
}

DependencyIndex::DependencyIndex() : impl_(std::make_unique<Impl>()), revision_(next_revision()) {}
DependencyIndex::~DependencyIndex() = default;
// Copies through impl(), so copying a moved-from index gives an empty one instead of reading
// through null.
DependencyIndex::DependencyIndex(const DependencyIndex& other)
    : impl_(std::make_unique<Impl>(other.impl())), revision_(next_revision()) {}
DependencyIndex& DependencyIndex::operator=(const DependencyIndex& other) {
  if (this != &other) {
    // The copy is complete before the old Impl is let go; if copying throws, this index keeps its
    // contents and its revision.
    impl_ = std::make_unique<Impl>(other.impl());
    revision_ = next_revision();
  }
  return *this;
}
DependencyIndex::DependencyIndex(DependencyIndex&& other) noexcept
    : impl_(std::move(other.impl_)), revision_(next_revision()) {
  // The source changed too: it is now empty, so anything remembered under its old revision must no
  // longer match.
  other.revision_ = next_revision();
}
DependencyIndex& DependencyIndex::operator=(DependencyIndex&& other) noexcept {
  impl_ = std::move(other.impl_);
  revision_ = next_revision();
  other.revision_ = next_revision();
  return *this;
}

void DependencyIndex::clear() {
  impl_ = std::make_unique<Impl>();
  revision_ = next_revision();
}
// The Impl is given the index as well, because the batch that collects groups works through the
// index. Both output pointers may be null.
void DependencyIndex::rebuild(const model::Workbook& workbook, unsigned threads, std::vector<FormulaBlock>* blocks,
                              std::vector<std::optional<core::RangeRef>>* used) {
  impl_mut().rebuild(*this, workbook, threads, blocks, used);
}
void DependencyIndex::add_formula_cell(CellKey cell, std::vector<Area> precedents,
                                       bool is_volatile) {
  impl_mut().add(cell, std::move(precedents), is_volatile);
}
void DependencyIndex::remove_formula_cell(CellKey cell) { impl_mut().remove(cell); }
void DependencyIndex::flush_interval_indexes() { impl_mut().flush(); }

// Asks four places in turn: readers of exactly this cell, ranges kept under its column, wide
// ranges of its sheet, and groups. Results are appended, and a formula reading the cell in two
// ways can appear twice, so callers needing each reader once must filter.
void DependencyIndex::dependents_of(std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                    std::vector<CellKey>& out) const {
  const Impl& d = impl();
  if (const CellDependents* readers = d.cell_dependents.find({sheet, row, col})) {
    append_all(out, readers->value);
  }
  if (const ColumnIndex* idx = d.column_ranges.find({sheet, col})) {
    idx->value.query(row, row, [&](const ColumnRangeEntry& e) { out.push_back(e.cell); });
  }
  if (const WideIndex* idx = d.wide_ranges.find(sheet)) {
    idx->value.query(row, row, [&](const WideRangeEntry& e) {
      // The wide index is searched by rows only, so the columns are checked here.
      if (e.start_col <= col && col <= e.end_col) out.push_back(e.cell);
    });
  }
  d.group_dependents(sheet, row, row, col, col, out);
}

void DependencyIndex::dependents_of_range(std::size_t sheet, const core::RangeRef& rect,
                                          std::vector<CellKey>& out) const {
  readers_of_range(sheet, rect, out, nullptr);
}

// Readers inside `listed` are left out of the group search alone; a lone formula in that rectangle
// can still be returned.
void DependencyIndex::dependents_of_range(std::size_t sheet, const core::RangeRef& rect, std::vector<CellKey>& out,
                                          const core::RangeRef& listed) const {
  readers_of_range(sheet, rect, out, &listed);
}

void DependencyIndex::readers_of_range(std::size_t sheet, const core::RangeRef& rect, std::vector<CellKey>& out,
                                       const core::RangeRef* listed) const {
  const Impl& d = impl();
  const core::RangeRef r = rect.normalized();
  const auto inside = [&](const CellKey& k) {
    return k.sheet == sheet && r.contains({k.row, k.col});
  };
  // A small rectangle is probed cell by cell; a large one is answered by walking every read cell
  // of the workbook, whatever its sheet, and keeping those inside.
  if (r.cell_count() > kProbeCellLimit) {
    for (const CellDependents& readers : d.cell_dependents.items()) {
      if (inside(readers.key)) append_all(out, readers.value);
    }
  } else {
    for (std::uint64_t row = r.start.row; row <= r.end.row; ++row) {
      for (std::uint64_t col = r.start.col; col <= r.end.col; ++col) {
        const CellKey k{sheet, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)};
        if (const CellDependents* readers = d.cell_dependents.find(k)) {
          append_all(out, readers->value);
        }
      }
    }
  }
  const auto take = [&](const ColumnRangeEntry& e) { out.push_back(e.cell); };
  // Takes the shorter walk. With 3 indexed columns in the workbook and a rectangle 100 columns
  // wide, 3 keys are filtered instead of 100 looked up. The size counts the columns of all sheets,
  // hence the sheet test.
  if (d.column_ranges.size() < r.col_count()) {
    for (const ColumnIndex& idx : d.column_ranges.items()) {
      if (idx.key.sheet == sheet && idx.key.col >= r.start.col && idx.key.col <= r.end.col) {
        idx.value.query(r.start.row, r.end.row, take);
      }
    }
  } else {
    for (std::uint64_t col = r.start.col; col <= r.end.col; ++col) {
      if (const ColumnIndex* idx = d.column_ranges.find({sheet, static_cast<std::uint32_t>(col)})) {
        idx->value.query(r.start.row, r.end.row, take);
      }
    }
  }
  if (const WideIndex* idx = d.wide_ranges.find(sheet)) {
    idx->value.query(r.start.row, r.end.row, [&](const WideRangeEntry& e) {
      // Closed spans overlap when each starts no later than the other ends: a range over columns 2
      // to 40 meets a rectangle over 40 to 45.
      if (e.start_col <= r.end.col && e.end_col >= r.start.col) out.push_back(e.cell);
    });
  }
  d.group_dependents(sheet, r.start.row, r.end.row, r.start.col, r.end.col, out, listed);
}

// A lone formula's areas are copied out; a group member's are made by shifting the group's scan
// from its anchor to the cell. Returns false, with `out` untouched, when the cell holds no
// formula.
bool DependencyIndex::read_entry(CellKey cell, FormulaEntry& out) const {
  const Impl& d = impl();
  if (const FormulaRecord* record = d.formulas.find(cell)) {
    out.precedents.assign(record->entry.precedents.begin(), record->entry.precedents.end());
    out.is_volatile = record->entry.is_volatile;
    return true;
  }
  const GroupRecord* g = d.group_of(cell);
  if (g == nullptr) return false;
  // Widened before subtracting, as a member may lie above or left of the anchor: row 4 against
  // anchor row 7 must give -3, not a wrapped unsigned number.
  g->scan.move_to(static_cast<std::int32_t>(std::int64_t{cell.row} - g->anchor.row),
                  static_cast<std::int32_t>(std::int64_t{cell.col} - g->anchor.col), out.precedents);
  out.is_volatile = false;
  return true;
}

// An empty result means either no formula or a formula that reads nothing; has_formula tells them
// apart.
std::vector<Area> DependencyIndex::precedents_of(CellKey cell) const {
  FormulaEntry entry;
  return read_entry(cell, entry) ? std::move(entry.precedents) : std::vector<Area>{};
}

bool DependencyIndex::has_formula(CellKey cell) const {
  const Impl& d = impl();
  return d.formulas.contains(cell) || d.group_of(cell) != nullptr;
}

// The sum is right only while no cell is both a lone record and a group member.
std::size_t DependencyIndex::formula_count() const { return impl().formulas.size() + impl().group_member_count; }

std::vector<CellKey> DependencyIndex::formula_cells(unsigned threads, bool* in_order,
                                                    std::vector<GroupStretch>* stretches) const {
  const Impl& d = impl();
  std::vector<CellKey> out;
  out.reserve(formula_count());
  core::touch_pages(out.data(), out.capacity() * sizeof(CellKey), core::resolved_threads(threads));
  // Listed in key order as far as the shapes allow, so the recalculation need not sort them:
  // the lone formulas in order, each put before the first rectangle cell after it, and the
  // rectangles by their first cells. Groups read from pieces of a sheet hold rectangles far
  // apart, which listed group by group overlap as runs.
  std::vector<CellKey> lone;
  lone.reserve(d.formulas.size());
  for (const FormulaRecord& record : d.formulas.items()) lone.push_back(record.cell);
  // lone_before walks this list with one cursor that never goes back, so it must be ascending.
  // Checking first spares the sort when it already is.
  if (!std::ranges::is_sorted(lone)) std::ranges::sort(lone);
  struct Rect {
    CellKey first;
    const GroupRecord* group;
    const core::RangeRef* rect;
  };
  std::vector<Rect> rects;
  for (const GroupRecord& g : d.groups) {
    for (const core::RangeRef& rect : g.rects) rects.push_back({{g.sheet, rect.start.row, rect.start.col}, &g, &rect});
  }
  std::ranges::sort(rects, [](const Rect& a, const Rect& b) { return a.first < b.first; });
  // The rectangles are swept row by row: those over a row (a file's columns of fills, each
  // a group, or the pieces of a group a written-over member splits) give it their cells
  // left to right, the lone formulas of the row put in their places. Rows no rectangle
  // covers are passed over.
  auto next_lone = lone.begin();
  const auto lone_before = [&](const CellKey& cell) {
    while (next_lone != lone.end() && *next_lone < cell) out.push_back(*next_lone++);
  };
  // The sweep gives the cells in key order unless a rectangle has holes (a lone formula in
  // one comes after the rectangle's cells of its row) or two over one row share a column.
  bool ascending = std::ranges::none_of(d.groups, [](const GroupRecord& g) { return !g.holes.empty(); });
  // Points into `rects`, which must not grow or be reordered from here on.
  std::vector<const Rect*> active;  // over the row, by first column
  std::size_t next_rect = 0;
  std::size_t sheet = 0;
  std::uint32_t row = 0;
  while (next_rect < rects.size() || !active.empty()) {
    if (active.empty()) {
      sheet = rects[next_rect].first.sheet;
      row = rects[next_rect].first.row;
    }
    for (; next_rect < rects.size() && rects[next_rect].first.sheet == sheet && rects[next_rect].first.row == row;
         ++next_rect) {
      const Rect* r = &rects[next_rect];
      const auto at =
          active.insert(std::ranges::upper_bound(active, r->first.col, {}, [](const Rect* a) { return a->first.col; }), r);
      // Only the neighbours need a look, as the list is ordered by first column. With columns 2 to
      // 5 active, a newcomer over 4 to 8 overlaps, and the row's cells no longer ascend.
      if (at != active.begin() && (*std::prev(at))->rect->end.col >= r->rect->start.col) ascending = false;
      if (std::next(at) != active.end() && r->rect->end.col >= (*std::next(at))->rect->start.col) ascending = false;
    }
    // The rows up to the next change of the rectangles over them.
    std::uint32_t last = core::kLastRow;
    for (const Rect* r : active) last = std::min(last, r->rect->end.row);
    if (next_rect < rects.size() && rects[next_rect].first.sheet == sheet) {
      // Cannot wrap: the rectangles starting at `row` are already taken in, so the next one starts
      // lower. With rows 0 to 99 active and the next start at row 40, this stretch ends at row 39.
      last = std::min(last, rects[next_rect].first.row - 1);
    }
    // No lone formula among those rows and no hole: the cells as they come.
    lone_before(CellKey{sheet, row, 0});
    // A lone formula anywhere in these rows, even right of all the rectangles, sends them to the
    // cell-by-cell loop.
    if ((next_lone == lone.end() || CellKey{sheet, last, core::kLastCol} < *next_lone) &&
        std::ranges::all_of(active, [](const Rect* r) { return r->group->holes.empty(); })) {
      // Written in place, a long stretch in pieces on the workers: a million cells pushed
      // one by one cost the waiting thread milliseconds.
      std::size_t width = 0;
      for (const Rect* r : active) width += r->rect->end.col - r->rect->start.col + 1;
      const std::size_t rows = std::size_t{last} - row + 1;
      const std::size_t base = out.size();
      // Only a single rectangle makes the positions from `base` on a plain row-major image of one
      // area. The formula pointer leads into the index, so it holds only until the index changes.
      if (stretches != nullptr && active.size() == 1) {
        const Rect& only = *active.front();
        stretches->push_back({base, base + rows * width, sheet,
                              core::RangeRef{{row, only.rect->start.col}, {last, only.rect->end.col}},
                              &only.group->formula});
      }
      // Sized before the workers start: each row's place follows from its number, so pieces write
      // to separate parts and nothing reallocates under them.
      out.resize(base + rows * width);
      const auto fill = [&, first = row](std::size_t from, std::size_t to) {
        CellKey* at = out.data() + base + from * width;
        for (std::size_t r = from; r < to; ++r) {
          const auto this_row = static_cast<std::uint32_t>(first + r);
          for (const Rect* rect : active) {
            for (std::uint32_t col = rect->rect->start.col; col <= rect->rect->end.col; ++col) *at++ = {sheet, this_row, col};
          }
        }
      };
      constexpr std::size_t kCellsPerPiece = std::size_t{1} << 16;
      // 1,000 rows of 300 cells are 300,000 cells, or 4 pieces of 250 rows each. Under two full
      // pieces the calling thread fills alone.
      const std::size_t pieces = rows * width / kCellsPerPiece;
      const unsigned workers = core::resolved_threads(threads);
      if (pieces < 2 || workers < 2) {
        fill(0, rows);
      } else {
        core::run_pieces(workers, static_cast<unsigned>(std::min<std::size_t>(workers, pieces)), pieces,
                         [&](std::size_t i) noexcept { fill(rows * i / pieces, rows * (i + 1) / pieces); });
      }
      std::erase_if(active, [&](const Rect* r) { return r->rect->end.row == last; });
      row = last + 1;
      continue;
    }
    for (std::uint32_t at = row; at <= last; ++at) {
      for (const Rect* r : active) {
        const core::RangeRef& rect = *r->rect;
        // Puts in the lone formulas left of this rectangle, including those in the gap after the
        // previous one. Any right of the last rectangle follow at the next call, or in the final
        // append.
        lone_before(CellKey{sheet, at, rect.start.col});
        for (std::uint32_t col = rect.start.col; col <= rect.end.col; ++col) {
          const CellKey cell{sheet, at, col};
          // A hole is a cell of the rectangle that is not a member; if it holds a lone formula,
          // that comes from `lone`.
          if (r->group->holes.empty() || !r->group->holes.contains(cell)) out.push_back(cell);
        }
      }
    }
    std::erase_if(active, [&](const Rect* r) { return r->rect->end.row == last; });
    row = last + 1;
  }
  out.insert(out.end(), next_lone, lone.end());
  if (in_order != nullptr) *in_order = ascending;
  return out;
}

std::size_t DependencyIndex::group_count() const { return impl().group_ids.size(); }

std::span<const CellKey> DependencyIndex::volatile_cells() const {
  return impl().volatile_cells.items();
}

// Counts single-cell reads only, not ranges or group reads. It walks every read cell, so
// dirty_closure_of asks at most once per closure, and only for a block too large to probe.
std::size_t DependencyIndex::cell_edge_count() const {
  std::size_t count = 0;
  for (const CellDependents& readers : impl().cell_dependents.items()) {
    count += readers.value.size();
  }
  return count;
}

std::size_t DependencyIndex::column_index_count() const { return impl().column_ranges.size(); }

std::optional<IntervalIndexStats> DependencyIndex::column_index_stats(std::size_t sheet,
                                                                      std::uint32_t col) const {
  const ColumnIndex* idx = impl().column_ranges.find({sheet, col});
  if (idx == nullptr) return std::nullopt;
  return idx->value.stats();
}

std::optional<IntervalIndexStats> DependencyIndex::wide_index_stats(std::size_t sheet) const {
  const WideIndex* idx = impl().wide_ranges.find(sheet);
  if (idx == nullptr) return std::nullopt;
  return idx->value.stats();
}

// Counts marked keys, including any whose index does not exist; zero means that no edit awaits a
// flush.
std::size_t DependencyIndex::unflushed_index_count() const {
  return impl().dirty_columns.size() + impl().dirty_sheets.size() + impl().dirty_member_sheets.size() +
         impl().dirty_read_sheets.size();
}

}  // namespace tabulon::calc
