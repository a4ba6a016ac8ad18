// A wave's formula cells as cell keys and runs of one formula object.
#include <algorithm>

#include "recalc_context.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

namespace {

// Past this many runs, not one a cell, each cell remembers its run instead of a search.
constexpr std::size_t kSearchedRuns = 8;

}  // namespace

FormulaList::FormulaList(std::span<const FormulaCell> formulas) {
  own_cells_.reserve(formulas.size());
  runs_.reserve(formulas.size());
  for (const FormulaCell& fc : formulas) {
    runs_.push_back({fc.tree, fc.array_range, static_cast<std::uint32_t>(own_cells_.size()),
                     static_cast<std::int32_t>(std::int64_t{fc.cell.row} - fc.dr),
                     static_cast<std::int32_t>(std::int64_t{fc.cell.col} - fc.dc), fc.legacy});
    own_cells_.push_back(fc.cell);
  }
  cells_ = own_cells_;
}

void FormulaList::add_copied(std::span<const CellKey> all, const CellKey& cell) {
  if (own_cells_.empty()) {
    own_cells_.reserve(all.size());
    own_cells_.assign(cells_.begin(), cells_.end());
  }
  own_cells_.push_back(cell);
  cells_ = own_cells_;
}

FormulaList FormulaList::copy() const {
  FormulaList out;
  out.own_cells_.assign(cells_.begin(), cells_.end());
  out.cells_ = out.own_cells_;
  out.runs_ = runs_;
  out.run_of_ = run_of_;
  out.layout_ = layout_;
  return out;
}

void FormulaList::finish() {
  if (runs_.size() == cells_.size() || runs_.size() <= kSearchedRuns) return;
  run_of_.resize(cells_.size());
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    const std::uint32_t end = run + 1 < runs_.size() ? runs_[run + 1].first : static_cast<std::uint32_t>(cells_.size());
    std::fill(run_of_.begin() + runs_[run].first, run_of_.begin() + end, static_cast<std::uint32_t>(run));
  }
}

FormulaList FormulaList::joined(std::span<const CellKey> all, std::span<FormulaList> pieces,
                                std::span<const std::size_t> starts, unsigned threads) {
  FormulaList out;
  // Every stretch but the last taken whole and borrowed: the list is the start of `all`.
  bool borrowed = true;
  std::size_t cells = 0;
  std::size_t runs = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const FormulaList& piece = pieces[i];
    const std::size_t stretch = (i + 1 < starts.size() ? starts[i + 1] : all.size()) - starts[i];
    if (!piece.own_cells_.empty() || (i + 1 < pieces.size() && piece.size() != stretch)) borrowed = false;
    cells += piece.size();
    runs += piece.runs_.size();
  }
  if (borrowed) {
    out.cells_ = all.first(cells);
  } else {
    out.own_cells_.reserve(cells);
    for (const FormulaList& piece : pieces) out.own_cells_.insert(out.own_cells_.end(), piece.cells_.begin(), piece.cells_.end());
    out.cells_ = out.own_cells_;
  }
  // Where each piece's runs go: a piece's first run going on from the last run before it
  // (the last piece's with runs: one taken into an earlier run is alike) is that run.
  std::vector<std::size_t> to(pieces.size());
  std::vector<std::size_t> base(pieces.size());
  std::vector<std::uint8_t> goes_on(pieces.size(), 0);
  std::size_t placed = 0;
  std::size_t cell_base = 0;
  const Run* last = nullptr;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& piece_runs = pieces[i].runs_;
    if (!piece_runs.empty()) {
      const Run& run = piece_runs.front();
      goes_on[i] = last != nullptr && last->tree == run.tree && last->anchor_row == run.anchor_row &&
                   last->anchor_col == run.anchor_col && last->array_range == run.array_range &&
                   last->legacy == run.legacy;
      last = &piece_runs.back();
    }
    to[i] = placed;
    base[i] = cell_base;
    placed += piece_runs.size() - goes_on[i];
    cell_base += pieces[i].size();
  }
  // A run a cell (groups side by side) is megabytes of runs: copied on the workers, which
  // map their pages as they write them, each whole large page at one fault.
  out.runs_.resize(placed);
  core::advise_huge_pages(out.runs_.data(), out.runs_.size() * sizeof(Run));
  const auto copy = [&](std::size_t i) {
    const auto& piece_runs = pieces[i].runs_;
    Run* at = out.runs_.data() + to[i];
    for (std::size_t r = goes_on[i]; r < piece_runs.size(); ++r) {
      Run run = piece_runs[r];
      run.first += static_cast<std::uint32_t>(base[i]);
      *at++ = run;
    }
  };
  constexpr std::size_t kCopiedAlone = 1 << 16;  // runs below which one thread copies them all
  if (threads > 1 && pieces.size() > 1 && placed >= kCopiedAlone) {
    const auto active = static_cast<unsigned>(std::min<std::size_t>(threads, pieces.size()));
    core::run_pieces(threads, active, pieces.size(), copy);
  } else {
    for (std::size_t i = 0; i < pieces.size(); ++i) copy(i);
  }
  return out;
}

std::size_t FormulaList::searched_run_of(std::uint32_t idx) const noexcept {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), idx,
                                      [](std::uint32_t at, const Run& run) { return at < run.first; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

}  // namespace tabulon::calc
