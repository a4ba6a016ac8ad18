// A wave's formula cells as cell keys and runs of one formula object.
#include <algorithm>

#include "recalc_context.hpp"

namespace tabulon::calc {

namespace {

// Past this many runs, not one a cell, each cell remembers its run instead of a search.
constexpr std::size_t kSearchedRuns = 8;

}  // namespace

FormulaList::FormulaList(std::span<const FormulaCell> formulas) {
  own_cells_.reserve(formulas.size());
  runs_.reserve(formulas.size());
  for (const FormulaCell& fc : formulas) {
    runs_.push_back({static_cast<std::uint32_t>(own_cells_.size()), fc.tree, fc.array_range,
                     std::int64_t{fc.cell.row} - fc.dr, std::int64_t{fc.cell.col} - fc.dc, fc.legacy});
    own_cells_.push_back(fc.cell);
  }
  cells_ = own_cells_;
}

void FormulaList::add(std::span<const CellKey> all, std::size_t from, const FormulaCell& formula) {
  const auto idx = static_cast<std::uint32_t>(cells_.size());
  // While the cells taken are the first of the wave's list, in order, they are that list.
  if (own_cells_.empty() && from == cells_.size()) {
    cells_ = all.first(from + 1);
  } else {
    if (own_cells_.empty()) own_cells_.assign(cells_.begin(), cells_.end());
    own_cells_.push_back(formula.cell);
    cells_ = own_cells_;
  }
  const std::int64_t anchor_row = std::int64_t{formula.cell.row} - formula.dr;
  const std::int64_t anchor_col = std::int64_t{formula.cell.col} - formula.dc;
  if (!runs_.empty()) {
    const Run& last = runs_.back();
    if (last.tree == formula.tree && last.array_range == formula.array_range && last.legacy == formula.legacy &&
        last.anchor_row == anchor_row && last.anchor_col == anchor_col) {
      return;
    }
  }
  runs_.push_back({idx, formula.tree, formula.array_range, anchor_row, anchor_col, formula.legacy});
}

void FormulaList::finish() {
  if (runs_.size() == cells_.size() || runs_.size() <= kSearchedRuns) return;
  run_of_.resize(cells_.size());
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    const std::uint32_t end = run + 1 < runs_.size() ? runs_[run + 1].first : static_cast<std::uint32_t>(cells_.size());
    std::fill(run_of_.begin() + runs_[run].first, run_of_.begin() + end, static_cast<std::uint32_t>(run));
  }
}

std::size_t FormulaList::searched_run_of(std::uint32_t idx) const noexcept {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), idx,
                                      [](std::uint32_t at, const Run& run) { return at < run.first; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

}  // namespace tabulon::calc
