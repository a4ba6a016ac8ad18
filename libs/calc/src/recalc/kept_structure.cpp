/*
 * Records which band columns store formulas, holding a share of each one's inputs, and later
 * checks a workbook against that record. The record comes either from a scan of the bands, split
 * over threads on long sheets, or from blocks the caller already has. Matching walks the workbook
 * in sheet, band and column order and compares by position, so both ways of making the record must
 * give that same order.
 */
#include "kept_structure.hpp"

#include <algorithm>
#include <iterator>
#include <span>

#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {
namespace {

// Calls visit(sheet, band, column) for every band column storing a formula, in order, while
// it returns true; false when stopped.
template <class Visit>
bool for_each_formula_block(const model::Workbook& workbook, Visit&& visit) {
  for (std::size_t sheet = 0; sheet < workbook.sheets.size(); ++sheet) {
    for (const model::BandSlot& slot : workbook.sheets[sheet]->cells.bands()) {
      for (const model::BandColumn& column : slot.band->columns()) {
        // The scan that fills the record skips the same columns; if the two tests differed,
        // positions would shift and equal workbooks would not match.
        if (column.inputs->formulas == 0) continue;
        if (!visit(sheet, slot.index, column)) return false;
      }
    }
  }
  return true;
}

}  // namespace

FormulaFingerprint FormulaFingerprint::of(const model::Workbook& workbook, unsigned threads) {
  // Below this many bands a piece's hand-over costs about what it saves.
  constexpr std::size_t kBandsPerPiece = 1024;
  FormulaFingerprint out;
  for (const auto& sheet : workbook.sheets) out.sheet_names_.push_back(sheet->name);
  for (std::size_t sheet = 0; sheet < workbook.sheets.size(); ++sheet) {
    const std::span<const model::BandSlot> bands = workbook.sheets[sheet]->cells.bands();
    // With 8 threads, 3000 bands give min(8, 2) = 2 pieces; under 1024 bands the quotient is 0 and
    // the sheet is scanned on this thread.
    const auto pieces = static_cast<unsigned>(std::min<std::size_t>(threads, bands.size() / kBandsPerPiece));
    const auto take = [&](std::size_t from, std::size_t to, std::vector<Block>& blocks) {
      for (std::size_t b = from; b < to; ++b) {
        for (const model::BandColumn& column : bands[b].band->columns()) {
          if (column.inputs->formulas != 0) blocks.push_back({sheet, bands[b].index, column.col, column.inputs.share()});
        }
      }
    };
    if (pieces <= 1) {
      take(0, bands.size(), out.blocks_);
      continue;
    }
    // Each piece's blocks apart, joined in band order.
    std::vector<std::vector<Block>> found(pieces);
    core::run_pieces(threads, pieces, pieces, [&](std::size_t piece) {
      // One piece's end is the next one's start (3000 bands in 2 pieces: 0 to 1500, 1500 to 3000),
      // so no band is missed or taken twice. Each piece appends to its own vector, which needs no
      // lock.
      take(bands.size() * piece / pieces, bands.size() * (piece + 1) / pieces, found[piece]);
    });
    std::size_t total = out.blocks_.size();
    for (const std::vector<Block>& blocks : found) total += blocks.size();
    out.blocks_.reserve(total);
    for (std::vector<Block>& blocks : found) std::ranges::move(blocks, std::back_inserter(out.blocks_));
  }
  return out;
}

FormulaFingerprint FormulaFingerprint::of_blocks(const model::Workbook& workbook, std::vector<FormulaBlock> blocks) {
  FormulaFingerprint out;
  for (const auto& sheet : workbook.sheets) out.sheet_names_.push_back(sheet->name);
  out.blocks_ = std::move(blocks);
  return out;
}

FormulaFingerprint::Match FormulaFingerprint::matches(const model::Workbook& workbook) const {
  if (workbook.sheets.size() != sheet_names_.size()) return Match::Different;
  for (std::size_t sheet = 0; sheet < sheet_names_.size(); ++sheet) {
    if (workbook.sheets[sheet]->name != sheet_names_[sheet]) return Match::Different;
  }
  std::size_t at = 0;
  bool copied = false;
  const bool same =
      for_each_formula_block(workbook, [&](std::size_t sheet, std::uint32_t band, const model::BandColumn& column) {
        // The workbook has more formula blocks than are held; stopping here also keeps the index
        // below in range.
        if (at == blocks_.size()) return false;
        const Block& b = blocks_[at++];
        if (b.sheet != sheet || b.band != band || b.col != column.col) return false;
        if (b.inputs.get() == column.inputs.get()) return true;
        copied = true;
        const model::ColumnInputs& was = *b.inputs;
        const model::ColumnInputs& now = *column.inputs;
        // Formulas are compared by object, not content: an equal formula held in another object
        // counts as different.
        return was.formulas == now.formulas &&
               std::equal(was.formula_data.begin(), was.formula_data.end(), now.formula_data.begin(),
                          now.formula_data.end(),
                          [](const model::FormulaPtr& x, const model::FormulaPtr& y) { return x.get() == y.get(); });
      });
  // A walk that ends early without a mismatch leaves held blocks over: with 5 held and the last
  // one gone, `same` is true but `at` is 4.
  if (!same || at != blocks_.size()) return Match::Different;
  return copied ? Match::SameFormulas : Match::Same;
}

}  // namespace tabulon::calc
