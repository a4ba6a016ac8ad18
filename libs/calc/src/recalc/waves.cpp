// The waves of one recalculation run: evaluate, iterate, write back, place spills, and
// start another wave for the formulas that changed spills affect.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <utility>

#include "kept_structure.hpp"
#include "profile.hpp"
#include "key_order.hpp"
#include "recalc_internal.hpp"
#include "recalc_steps.hpp"
#include "tabulon/core/discard.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/calc/recalc.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;

namespace {

// Below this many cells a step of a wave is not worth handing to other threads.
constexpr std::size_t kParallelList = 65'536;
// Cells per thread a step around the evaluation takes at the least: a list of a hundred
// thousand is no faster on more threads, and on a busy machine slower.
constexpr std::size_t kStepCellsPerThread = 32'768;

unsigned threads_for(std::size_t cells, unsigned threads) {
  return static_cast<unsigned>(std::clamp<std::size_t>(cells / kStepCellsPerThread, 1, threads));
}

using detail::key_before;

// The list in order when it is ascending runs without a repeat, none overlapping another,
// the first `ordered` cells making the first run: each run is copied once to its place.
bool join_disjoint_runs(const std::vector<CellKey>& cells, std::size_t ordered, std::vector<CellKey>& out) {
  struct Run {
    std::size_t begin;
    std::size_t end;
  };
  // Past this many runs they are too short for the copies to beat a sort.
  constexpr std::size_t kMostDisjointRuns = 4096;
  std::vector<Run> runs{{0, ordered}};
  for (std::size_t i = ordered; i < cells.size(); ++i) {
    if (key_before(cells[i - 1], cells[i])) {
      ++runs.back().end;
    } else if (runs.size() == kMostDisjointRuns) {
      return false;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  std::ranges::sort(runs, [&](const Run& a, const Run& b) { return key_before(cells[a.begin], cells[b.begin]); });
  for (std::size_t r = 1; r < runs.size(); ++r) {
    if (!key_before(cells[runs[r - 1].end - 1], cells[runs[r].begin])) return false;
  }
  out.reserve(cells.size());
  for (const Run& run : runs) out.insert(out.end(), cells.begin() + static_cast<std::ptrdiff_t>(run.begin),
                                         cells.begin() + static_cast<std::ptrdiff_t>(run.end));
  return true;
}

void sort_unique(std::vector<CellKey>& cells) {
  // A list in order without a repeat, as a fill's closure comes, is left as it is.
  std::size_t ordered = 1;
  while (ordered < cells.size() && key_before(cells[ordered - 1], cells[ordered])) ++ordered;
  if (ordered >= cells.size()) return;
  // A block write's closure often arrives in order already, and the formula cells of a
  // rebuilt graph as ordered runs (one per group rectangle). Runs that do not overlap (a
  // file's groups, one per piece of a sheet) are put in order whole; a few others are merged.
  if (std::vector<CellKey> joined; join_disjoint_runs(cells, ordered, joined)) {
    cells = std::move(joined);
    return;
  }
  constexpr std::size_t kMostRuns = 64;
  std::vector<std::size_t> runs{0};
  for (std::size_t i = ordered; i < cells.size() && runs.size() <= kMostRuns; ++i) {
    if (cells[i] < cells[i - 1]) runs.push_back(i);
  }
  if (runs.size() > kMostRuns) {
    std::sort(cells.begin(), cells.end());
  } else {
    runs.push_back(cells.size());
    while (runs.size() > 2) {
      std::vector<std::size_t> merged{0};
      for (std::size_t r = 0; r + 2 < runs.size(); r += 2) {
        std::inplace_merge(cells.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                           cells.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                           cells.begin() + static_cast<std::ptrdiff_t>(runs[r + 2]));
        merged.push_back(runs[r + 2]);
      }
      if (runs.size() % 2 == 0) merged.push_back(runs.back());
      runs = std::move(merged);
    }
  }
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Whether the list is in key order without a repeat, as a rebuilt graph lists a file's
// formulas; a long list is looked at in stretches on the workers.
bool in_key_order(const std::vector<CellKey>& cells, unsigned threads) {
  const auto ascending = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = std::max<std::size_t>(begin, 1); i < end; ++i) {
      if (!key_before(cells[i - 1], cells[i])) return false;
    }
    return true;
  };
  if (threads <= 1 || cells.size() < kParallelList) return ascending(0, cells.size());
  const unsigned active = threads_for(cells.size(), threads);
  const std::size_t count = std::size_t{active} * 4;
  std::atomic<bool> ordered{true};
  core::run_pieces(threads, active, count, [&](std::size_t i) {
    if (!ordered.load(std::memory_order_relaxed)) return;
    if (!ascending(cells.size() * i / count, cells.size() * (i + 1) / count)) {
      ordered.store(false, std::memory_order_relaxed);
    }
  });
  return ordered.load();
}

using detail::WaveFormulas;

// The formula cells of a stretch of the wave's list that can be computed: stored with a
// formula that parses. The stretch is borrowed by the result.
WaveFormulas formulas_in(const model::Workbook& workbook, std::span<const CellKey> cells) {
  WaveFormulas out;
  out.cells.reserve(cells.size());
  detail::SheetCursors cursors(workbook);
  model::CellCursor* cursor = nullptr;
  // The formulas of the band's columns met so far: the cells of a band arrive row by row,
  // turning between the same columns, so each column of a band is looked at once.
  struct Seen {
    std::uint32_t col = 0;
    model::BandFormulas formulas;
  };
  std::vector<Seen> seen;
  std::size_t last_seen = 0;
  std::size_t sheet = 0;
  std::uint32_t band = 0;
  bool in_band = false;
  const auto seen_of = [&](const CellKey& cell) -> const model::BandFormulas& {
    if (last_seen + 1 < seen.size() && seen[last_seen + 1].col == cell.col) return seen[++last_seen].formulas;
    if (!seen.empty() && seen[0].col == cell.col) return seen[last_seen = 0].formulas;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (seen[i].col == cell.col) return seen[last_seen = i].formulas;
    }
    seen.push_back({cell.col, cursor->band_formulas(cell.row, cell.col)});
    return seen[last_seen = seen.size() - 1].formulas;
  };
  const model::Formula* last = nullptr;
  const formula::Expr* last_tree = nullptr;
  bool last_goes_on = false;  // a cell of `last` goes on the last run: `last` is a group's, listed
  // The formulas held last: groups side by side in a row (a file's columns of fills) turn
  // between the same few, each held once. Holding every turn would count references on one
  // object from every thread that lists a piece, which then queue on it.
  std::array<const model::Formula*, 8> held{};
  std::size_t held_next = 0;
  const auto hold = [&](const model::FormulaPtr& stored) {
    if (std::find(held.begin(), held.end(), stored.get()) != held.end()) return;
    held[held_next] = stored.get();
    held_next = (held_next + 1) % held.size();
    out.formulas.push_back(stored);
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellKey& cell = cells[i];
    if (!in_band || cell.sheet != sheet || cell.row / model::kBandRows != band) {
      cursor = cursors.of(cell.sheet);
      sheet = cell.sheet;
      band = cell.row / model::kBandRows;
      in_band = true;
      seen.clear();
      last_seen = 0;
    }
    if (cursor == nullptr) continue;
    const model::BandFormulas& column = seen_of(cell);
    const std::uint32_t offset = cell.row % model::kBandRows;
    if (((column.rows >> offset) & 1) == 0) continue;
    const model::FormulaPtr& stored = *column.at(offset);
    const model::Formula& formula = *stored;
    if (&formula == last) {
      if (last_tree == nullptr) continue;
      if (last_goes_on) {
        out.cells.extend(cells, i);
        continue;
      }
    } else {
      last = &formula;
      last_goes_on = false;
      last_tree = formula.cached.get();
      if (last_tree == nullptr) {
        model::SharedExpr tree = formula.parsed();
        last_tree = tree.get();
        if (tree) out.parsed_now.push_back(std::move(tree));
      }
      hold(stored);
      if (last_tree == nullptr) continue;
    }
    // A group member evaluates its group's tree in place, at its offset.
    std::int32_t dr = 0;
    std::int32_t dc = 0;
    if (formula.anchor) {
      dr = static_cast<std::int32_t>(std::int64_t{cell.row} - formula.anchor->row);
      dc = static_cast<std::int32_t>(std::int64_t{cell.col} - formula.anchor->col);
    }
    const core::RangeRef* array = formula.array ? &*formula.array : nullptr;
    out.cells.add(cells, i, {cell, last_tree, array, dr, dc, formula.legacy});
    // Every member of a group lies at its offset from one anchor: the same run.
    last_goes_on = formula.anchor.has_value();
  }
  return out;
}

// The width of the list's first row when the list may form a block listed row by row: the
// cells that follow the first one rightwards on its row.
std::size_t first_row_width(std::span<const CellKey> cells) {
  std::size_t width = 1;
  while (width < cells.size()) {
    const CellKey& cell = cells[width];
    const CellKey& before = cells[width - 1];
    if (cell.sheet != before.sheet || cell.row != before.row || cell.col != before.col + 1) break;
    ++width;
  }
  return width;
}

// Whether each cell at [begin, end) of the list, past its first row, lies right below the
// cell `width` places before it.
bool rows_below_rows(std::span<const CellKey> cells, std::size_t width, std::size_t begin, std::size_t end) {
  for (std::size_t i = std::max(begin, width); i < end; ++i) {
    const CellKey& cell = cells[i];
    const CellKey& above = cells[i - width];
    if (cell.sheet != above.sheet || cell.col != above.col || cell.row != above.row + 1) return false;
  }
  return true;
}

// The width of the block the list forms listed row by row, for the key table: 0 when it
// forms none (fewer than two cells, or rows that are not the first row moved down).
std::size_t block_width(std::span<const CellKey> cells) {
  if (cells.size() < 2) return 0;
  const std::size_t width = first_row_width(cells);
  if (cells.size() % width != 0 || !rows_below_rows(cells, width, 0, cells.size())) return 0;
  return width;
}

// As `block_width`, for a list holding the group rectangles `stretches`: a rectangle as
// wide as the block lies below itself past its first row, so only its first row is looked at.
std::size_t block_width_of(std::span<const CellKey> cells, std::span<const GroupStretch> stretches) {
  if (cells.size() < 2) return 0;
  const std::size_t width = first_row_width(cells);
  if (cells.size() % width != 0) return 0;
  std::size_t at = 0;
  for (const GroupStretch& stretch : stretches) {
    const std::size_t first_row_end = std::min(stretch.end, stretch.begin + width);
    if (!rows_below_rows(cells, width, at, first_row_end)) return 0;
    if (stretch.rect.col_count() != width && !rows_below_rows(cells, width, first_row_end, stretch.end)) return 0;
    at = stretch.end;
  }
  return rows_below_rows(cells, width, at, cells.size()) ? width : 0;
}

// The formula cells of the list (in key order without a repeat) that can be computed; a
// long list is looked at in stretches on the workers. The list is borrowed by the result.
WaveFormulas formulas_of(const model::Workbook& workbook, const std::vector<CellKey>& cells, unsigned threads) {
  WaveFormulas out;
  const std::span<const CellKey> all(cells);
  std::size_t width = 0;
  if (threads <= 1 || cells.size() < kParallelList) {
    out = formulas_in(workbook, all);
    width = block_width(all);
  } else {
    // Each stretch is looked at for the block's shape too, while it is at hand.
    width = first_row_width(all);
    std::atomic<bool> block{cells.size() % width == 0};
    const unsigned active = threads_for(cells.size(), threads);
    const std::size_t count = std::min<std::size_t>(std::size_t{active} * 4, cells.size() / (kParallelList / 4));
    std::vector<std::size_t> starts(count);
    for (std::size_t i = 0; i < count; ++i) starts[i] = cells.size() * i / count;
    std::vector<WaveFormulas> pieces(count);
    core::run_pieces(threads, active, count, [&](std::size_t i) {
      const std::size_t end = i + 1 < count ? starts[i + 1] : cells.size();
      pieces[i] = formulas_in(workbook, all.subspan(starts[i], end - starts[i]));
      if (block.load(std::memory_order_relaxed) && !rows_below_rows(all, width, starts[i], end)) {
        block.store(false, std::memory_order_relaxed);
      }
    });
    std::vector<FormulaList> lists;
    lists.reserve(count);
    for (WaveFormulas& piece : pieces) {
      lists.push_back(std::move(piece.cells));
      out.formulas.insert(out.formulas.end(), std::make_move_iterator(piece.formulas.begin()),
                          std::make_move_iterator(piece.formulas.end()));
      out.parsed_now.insert(out.parsed_now.end(), std::make_move_iterator(piece.parsed_now.begin()),
                            std::make_move_iterator(piece.parsed_now.end()));
    }
    out.cells = FormulaList::joined(all, lists, starts, threads);
    if (!block.load()) width = 0;
  }
  // The shape found is the list's, so it is the formula list's only while that is all of it.
  const bool whole = out.cells.size() == cells.size();
  out.cells.set_layout({true, whole ? static_cast<std::uint32_t>(width) : 0});
  out.cells.finish();
  return out;
}

// The formula list of a list made mostly of whole group rectangles: each rectangle is one
// run of its group's formula, and none of its cells is looked at; the few cells between
// them (a group's first cell, which a file stores apart) are looked at as any list's.
// Nothing when the cells between are many or a group's formula has no tree at hand.
std::optional<WaveFormulas> formulas_of_stretches(const model::Workbook& workbook, const std::vector<CellKey>& cells,
                                                  std::span<const GroupStretch> stretches, unsigned threads) {
  if (stretches.empty()) return std::nullopt;
  std::size_t covered = 0;
  std::size_t between = 0;
  for (const GroupStretch& stretch : stretches) {
    if (stretch.begin < covered || stretch.end <= stretch.begin || stretch.end > cells.size() ||
        workbook.sheet(stretch.sheet) == nullptr) {
      return std::nullopt;
    }
    const model::Formula& formula = **stretch.formula;
    if (!formula.anchor || !formula.cached) return std::nullopt;
    between += stretch.begin - covered;
    covered = stretch.end;
  }
  between += cells.size() - covered;
  if (between >= kParallelList) return std::nullopt;
  WaveFormulas out;
  const std::span<const CellKey> all(cells);
  std::vector<FormulaList> lists;
  std::vector<std::size_t> starts;
  const auto look_at = [&](std::size_t begin, std::size_t end) {
    if (begin == end) return;
    WaveFormulas piece = formulas_in(workbook, all.subspan(begin, end - begin));
    lists.push_back(std::move(piece.cells));
    starts.push_back(begin);
    std::ranges::move(piece.formulas, std::back_inserter(out.formulas));
    std::ranges::move(piece.parsed_now, std::back_inserter(out.parsed_now));
  };
  covered = 0;
  for (const GroupStretch& stretch : stretches) {
    look_at(covered, stretch.begin);
    const model::FormulaPtr& stored = *stretch.formula;
    const model::Formula& formula = *stored;
    const std::span<const CellKey> part = all.subspan(stretch.begin, stretch.end - stretch.begin);
    const CellKey& cell = part.front();
    FormulaList list;
    list.add(part, 0,
             {cell, formula.cached.get(), formula.array ? &*formula.array : nullptr,
              static_cast<std::int32_t>(std::int64_t{cell.row} - formula.anchor->row),
              static_cast<std::int32_t>(std::int64_t{cell.col} - formula.anchor->col), formula.legacy});
    list.extend_to(part, part.size());
    lists.push_back(std::move(list));
    starts.push_back(stretch.begin);
    if (out.formulas.empty() || out.formulas.back().get() != &formula) out.formulas.push_back(stored);
    covered = stretch.end;
  }
  look_at(covered, cells.size());
  out.cells = FormulaList::joined(all, lists, starts, threads);
  const bool whole = out.cells.size() == cells.size();
  out.cells.set_layout({true, whole ? static_cast<std::uint32_t>(block_width_of(all, stretches)) : 0});
  out.cells.finish();
  return out;
}

// The results of one band of one sheet, gathered column by column and then written; or,
// checking, only looked at: whether they change a band of a sheet another snapshot holds.
class BandWriter {
 public:
  /// `sheets`: one entry per sheet of the workbook, read and set by several writers at once.
  /// Checking, a shared sheet's entry is set when a value of it would change; writing, a
  /// shared sheet whose entry is clear is passed over (it was checked and nothing changes).
  /// Null: no sheet was checked, each band is looked at before it is written.
  BandWriter(model::Workbook& workbook, std::atomic<bool>* sheets = nullptr, bool checking = false)
      : workbook_(workbook), sheets_(sheets), checking_(checking) {}

  // Starts the band; what was gathered before is written first.
  void start(std::size_t sheet, std::uint32_t band) {
    write();
    sheet_ = sheet;
    band_ = band;
  }
  // The entry of a column of the band, made when the column is new to it.
  model::ColumnValues& column(std::uint32_t col) {
    // Cells arrive row by row, turning between the same columns: the entry after the last
    // one's, or the first, comes next.
    if (last_ + 1 < used_ && columns_[last_ + 1].col == col) return columns_[++last_];
    if (used_ > 0 && columns_[0].col == col) return columns_[last_ = 0];
    for (std::size_t i = 0; i < used_; ++i) {
      if (columns_[i].col == col) return columns_[last_ = i];
    }
    if (used_ == columns_.size()) columns_.emplace_back();
    if (used_ > 0 && columns_[used_ - 1].col > col) ascending_ = false;
    model::ColumnValues& fresh = columns_[last_ = used_++];
    fresh.col = col;
    fresh.rows = 0;
    return fresh;
  }
  // The entry made `i`-th for the band.
  model::ColumnValues& entry(std::size_t i) { return columns_[i]; }
  // Writes (or checks) what was gathered for the band.
  void write() {
    if (used_ == 0) return;
    const std::span<model::ColumnValues> given(columns_.data(), used_);
    if (!ascending_) {
      std::sort(given.begin(), given.end(),
                [](const model::ColumnValues& a, const model::ColumnValues& b) { return a.col < b.col; });
    }
    used_ = 0;
    ascending_ = true;
    const model::Sheet* current = workbook_.sheet(sheet_);
    if (current == nullptr) return;
    // A sheet no other snapshot holds is written in place without a look first: its bands
    // are copied only where a value changes.
    model::CowPtr<model::Sheet>& held = workbook_.sheets[sheet_];
    if (checking_) {
      if (!held.is_shared() || sheets_[sheet_].load(std::memory_order_relaxed)) return;
      if (current->cells.band_shows_other(band_, given)) sheets_[sheet_].store(true, std::memory_order_relaxed);
      return;
    }
    if (held.is_shared()) {
      if (sheets_ != nullptr && !sheets_[sheet_].load(std::memory_order_relaxed)) return;
      if (!current->cells.band_shows_other(band_, given)) return;
    }
    model::sheet_make_mut(held).cells.set_band_values(band_, given);
  }

 private:
  model::Workbook& workbook_;
  std::atomic<bool>* sheets_;
  bool checking_;
  std::size_t sheet_ = 0;
  std::uint32_t band_ = 0;
  // The columns of the band met so far, in the order met; entries past `used_` are spare.
  std::vector<model::ColumnValues> columns_;
  std::size_t used_ = 0;
  std::size_t last_ = 0;  // the entry of the last cell
  bool ascending_ = true;
};

// A block listed row by row has its cells where its shape puts them: no key is read.
constexpr std::uint32_t kWidestBlock = 256;

// Writes the results of the block's rows [top, bottom) (whole bands of it but at its ends).
void write_block_rows(BandWriter& writer, const RecalcContext& ctx, std::uint32_t width, std::uint32_t top,
                      std::uint32_t bottom) {
  const CellKey first = ctx.formula_list().cell(0);
  while (top < bottom) {
    const std::uint32_t band = (first.row + top) / model::kBandRows;
    const std::uint32_t end = std::min(bottom, (band + 1) * model::kBandRows - first.row);
    writer.start(first.sheet, band);
    for (std::uint32_t c = 0; c < width; ++c) (void)writer.column(first.col + c);
    for (std::uint32_t r = top; r < end; ++r) {
      const std::uint32_t offset = (first.row + r) % model::kBandRows;
      for (std::uint32_t c = 0; c < width; ++c) {
        const Value* value = ctx.result_at(r * width + c);
        if (value == nullptr) continue;
        model::ColumnValues& column = writer.entry(c);
        column.rows |= model::RowMask{1} << offset;
        column.values[offset] = value;
      }
    }
    top = end;
  }
  writer.write();
}

// Writes the results of the list's positions [begin, end), in key order.
void write_positions(BandWriter& writer, const RecalcContext& ctx, std::uint32_t begin, std::uint32_t end) {
  const FormulaList& list = ctx.formula_list();
  bool started = false;
  std::size_t sheet = 0;
  std::uint32_t band = 0;
  for (std::uint32_t idx = begin; idx < end; ++idx) {
    const Value* value = ctx.result_at(idx);
    if (value == nullptr) continue;
    const CellKey& cell = list.cell(idx);
    if (!started || cell.sheet != sheet || cell.row / model::kBandRows != band) {
      sheet = cell.sheet;
      band = cell.row / model::kBandRows;
      started = true;
      writer.start(sheet, band);
    }
    model::ColumnValues& column = writer.column(cell.col);
    const std::uint32_t offset = cell.row % model::kBandRows;
    column.rows |= model::RowMask{1} << offset;
    column.values[offset] = value;
  }
  writer.write();
}

// Whether the results may be written by several threads at once: a long list in key order
// (no band is met in two stretches of it).
bool write_in_pieces(const FormulaList& list, unsigned threads) {
  return threads > 1 && list.size() >= kParallelList && list.layout().ascending;
}

// Writes the wave's results into stored cells whose value differs, a band of one sheet at a
// time and each column of it at once; sheets and bands are copied only where a value is
// actually rewritten. A long list is written in stretches of whole bands on the workers.
void write_back(model::Workbook& workbook, const RecalcContext& ctx, unsigned threads) {
  const FormulaList& list = ctx.formula_list();
  const std::uint32_t width = list.layout().block_width;
  const bool block = width != 0 && width <= kWidestBlock;
  const auto size = static_cast<std::uint32_t>(list.size());
  if (!write_in_pieces(list, threads)) {
    BandWriter writer(workbook);
    if (block) {
      write_block_rows(writer, ctx, width, 0, size / width);
    } else {
      write_positions(writer, ctx, 0, size);
    }
    return;
  }
  // Stretch ends, each moved on to where a band begins.
  const unsigned active = threads_for(list.size(), threads);
  const std::size_t count = std::size_t{active} * 4;
  std::vector<std::uint32_t> ends(count + 1, 0);
  const CellKey first = list.cell(0);
  const std::uint32_t height = block ? size / width : size;
  for (std::size_t i = 1; i <= count; ++i) {
    std::uint32_t at = std::max(ends[i - 1], static_cast<std::uint32_t>(std::uint64_t{height} * i / count));
    if (block) {
      if (at < height) at = std::min(height, ((first.row + at + model::kBandRows - 1) / model::kBandRows) * model::kBandRows - first.row);
    } else {
      const auto band_of = [&](std::uint32_t idx) {
        const CellKey& cell = list.cell(idx);
        return std::pair{cell.sheet, cell.row / model::kBandRows};
      };
      while (at > 0 && at < height && band_of(at) == band_of(at - 1)) ++at;
    }
    ends[i] = at;
  }
  ends[count] = height;
  core::PoolLease pool(threads);
  const auto in_stretches = [&](std::atomic<bool>* sheets, bool checking) {
    std::atomic<std::size_t> next{0};
    pool.run_shares([&](unsigned) {
      BandWriter writer(workbook, sheets, checking);
      for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        if (ends[i] >= ends[i + 1]) continue;
        if (block) {
          write_block_rows(writer, ctx, width, ends[i], ends[i + 1]);
        } else {
          write_positions(writer, ctx, ends[i], ends[i + 1]);
        }
      }
    }, active);
  };
  // A sheet another snapshot holds (an edit's undo, a copy of the document) is copied on
  // its first change, which only one thread may make: the stretches are looked at first,
  // the sheets that change are copied here, and then all are written.
  const bool any_shared = std::ranges::any_of(workbook.sheets, [](const model::CowPtr<model::Sheet>& s) {
    return s.is_shared();
  });
  if (!any_shared) {
    in_stretches(nullptr, false);
    return;
  }
  const auto changes = std::make_unique<std::atomic<bool>[]>(workbook.sheet_count());
  in_stretches(changes.get(), true);
  for (std::size_t sheet = 0; sheet < workbook.sheet_count(); ++sheet) {
    if (changes[sheet].load(std::memory_order_relaxed)) (void)model::sheet_make_mut(workbook.sheets[sheet]);
  }
  in_stretches(changes.get(), false);
}

}  // namespace

detail::WaveFormulas detail::wave_formulas(const model::Workbook& workbook, const std::vector<CellKey>& cells,
                                           unsigned threads) {
  return formulas_of(workbook, cells, threads);
}

void run_recalc(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey> cells) {
  detail::run_recalc_listed(graph, workbook, std::move(cells), detail::ListOrder::Unknown);
}

void detail::run_recalc_listed(CalcGraph& graph, model::Workbook& workbook, std::vector<CellKey> cells,
                               ListOrder order, std::span<const GroupStretch> stretches) {
  if (!graph.range_cache) graph.range_cache = std::make_shared<RangeCache>();
  // The wave a full run kept, taken instead of listing the same cells and formulas again.
  std::shared_ptr<const KeptWave> kept_wave =
      order == ListOrder::Kept && cells.empty() && graph.kept ? graph.kept->wave : nullptr;
  const std::vector<CellKey>* list = kept_wave ? &kept_wave->cells : &cells;
  // Nothing to compute: the kept ranges are checked by the next run that reads them (a check
  // walks every block of each, milliseconds for a range of millions of cells).
  if (list->empty()) {
    graph.last_out_of_time_count = 0;
    return;
  }
  graph.range_cache->prune(workbook);
  const bool had_volatile = !graph.deps.volatile_cells().empty();
  bool volatile_added = false;
  RecalcDeadline deadline(graph.budget.max_recalc_time);
  EvalBudget budget = graph.budget;
  budget.deadline = &deadline;
  std::vector<CellKey> out_of_time;
  // Not told how many: with every processor taken, the steps' splitting and joining of their
  // work would only add to what the calling thread does alone, so the serial road is taken.
  unsigned threads = core::resolved_threads(graph.budget.threads);
  if (graph.budget.threads == 0 && threads > 1 && core::work_threads() <= 1) threads = 1;
  for (int wave = 0; wave < kMaxWaves && !list->empty(); ++wave) {
    const double t_list = detail::profile_clock();
    if (wave > 0 || (order != ListOrder::Ascending && order != ListOrder::Kept)) {
      const bool ascending = (wave == 0 && order == ListOrder::RememberAscending) || in_key_order(cells, threads);
      if (!ascending) sort_unique(cells);
      if (wave == 0 && (order == ListOrder::Remember || order == ListOrder::RememberAscending) && graph.kept &&
          graph.kept->revision == graph.deps.revision()) {
        KeptStructure kept = *graph.kept;
        kept.cells_in_order = ascending;
        if (!ascending) kept.sorted_cells = std::make_shared<const std::vector<CellKey>>(cells);
        graph.kept = std::make_shared<const KeptStructure>(std::move(kept));
      }
    }
    const double t_sorted = detail::profile_clock();
    // Borrows `cells`, which stays as it is until the next wave's list replaces it (or the
    // kept wave takes it over: its storage moves with it).
    WaveFormulas wave_formulas;
    if (!kept_wave) {
      std::optional<WaveFormulas> known =
          wave == 0 && order == ListOrder::RememberAscending ? formulas_of_stretches(workbook, cells, stretches, threads)
                                                              : std::nullopt;
      wave_formulas = known ? std::move(*known) : formulas_of(workbook, cells, threads);
    }
    const double t_listed = detail::profile_clock();
    const double now = graph.fixed_now.value_or(clock_serial());
    std::uint64_t rng = graph.rng_state;
    RecalcContext ctx = kept_wave ? RecalcContext(workbook, rng, now, kept_wave->list, kept_wave->keys, threads)
                                  : RecalcContext(workbook, rng, now, std::move(wave_formulas.cells), threads);
    if (wave == 0 && order == ListOrder::Kept && !kept_wave && graph.kept &&
        graph.kept->revision == graph.deps.revision()) {
      auto made = std::make_shared<KeptWave>();
      made->cells = std::move(cells);
      list = &made->cells;
      made->list = ctx.shared_list();
      made->formulas = std::move(wave_formulas.formulas);
      made->parsed_now = std::move(wave_formulas.parsed_now);
      made->keys = ctx.key_table();
      KeptStructure kept = *graph.kept;
      kept.wave = std::move(made);
      graph.kept = std::make_shared<const KeptStructure>(std::move(kept));
      kept_wave = graph.kept->wave;
    }
    ctx.set_iterative(workbook.calc.iterative);
    ctx.set_dependency_index(&graph.deps);
    ctx.set_budget(budget);
    if (!ctx.iterative()) ctx.set_range_cache(graph.range_cache.get(), true);
    // What was kept for another revision of the index no longer holds; a plan made over this
    // one may fit the wave.
    if (graph.kept && graph.kept->revision != graph.deps.revision()) graph.kept.reset();
    if (graph.kept) ctx.set_kept_plan(graph.kept->plan);
    const double t0 = detail::profile_clock();
    detail::profile_line("  sort %.1f ms, formula list %.1f ms, context %.1f ms", t_sorted - t_list, t_listed - t_sorted,
                         t0 - t_listed);

    if (budget.progress != nullptr) budget.progress->listed.fetch_add(list->size(), std::memory_order_relaxed);
    ctx.eval_cells(*list, threads);
    if (ctx.iterative() && !ctx.cycle_cells().empty()) {
      const std::uint32_t passes = ctx.iterate(*list, workbook.calc.max_iterations, workbook.calc.max_change);
      detail::profile_line("  iterative calculation: %u passes over %zu formulas", passes, ctx.cycle_affected_count());
    }
    ctx.release_pool();
    graph.rng_state = rng;
    if (const std::shared_ptr<const KeptPlan>& made = ctx.made_plan()) {
      KeptStructure kept = graph.kept ? *graph.kept : KeptStructure{};
      kept.revision = made->revision;
      kept.plan = made;
      graph.kept = std::make_shared<const KeptStructure>(std::move(kept));
    }
    detail::profile_line("  eval %zu formulas %.1f ms", ctx.result_count(), detail::profile_clock() - t0);
    const double t1 = detail::profile_clock();
    graph.last_formula_count = ctx.result_count();
    graph.circular_cells = ctx.circular_cells();
    ctx.out_of_time_cells(out_of_time);

    write_back(workbook, ctx, threads);
    std::vector<CellKey> seeds;
    std::vector<Area> freed;
    detail::place_spills(graph, workbook, *list, ctx, seeds, freed);
    if (had_volatile && ctx.has_spills() && !volatile_added) {
      const auto volatiles = graph.deps.volatile_cells();
      seeds.insert(seeds.end(), volatiles.begin(), volatiles.end());
      volatile_added = true;
    }
    // Anchors above and to the left of a freed area may have been blocked by it.
    detail::seed_blocked_anchors(graph, workbook, freed, seeds);
    ctx.discard_results_aside();
    detail::profile_line("  write-back %.1f ms", detail::profile_clock() - t1);

    sort_unique(seeds);
    if (seeds.empty()) break;
    cells = dirty_closure(graph, seeds);
    list = &cells;
    kept_wave = nullptr;
  }
  // A cell cut short in one wave and computed again in a later one is counted once.
  sort_unique(out_of_time);
  graph.last_out_of_time_count = out_of_time.size();
  if (cells.size() * sizeof(CellKey) >= core::kDiscardAsideBytes) core::discard_aside(std::move(cells));
}

}  // namespace tabulon::calc
