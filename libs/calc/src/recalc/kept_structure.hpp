// What full recalculations learn of a workbook's formulas and keep for the next one while
// nothing it was learnt from changed: the formula blocks the dependency index was rebuilt
// from (so an unchanged workbook is not scanned again) and a wave's parallel plan (so an
// unchanged wave is not planned again). Both hold for one revision of the index only.
//
//   if (!fingerprint.matches(workbook)) rebuild ...;   // same blocks: same index
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recalc_context.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

/// The blocks holding a workbook's formulas (each band column storing one), with references
/// that keep them shared, and the sheet names the scans resolved: blocks are copied on
/// write while shared, so the same blocks at the same places mean the same formulas there.
/// A block copied since (a number written beside a formula) still stores the same formulas
/// when its formula rows and formula objects are those of the block held, as formulas are
/// never changed once made and the held block keeps them alive. The same formulas at the
/// same places under the same sheet names are what a rebuild turns into the same index.
class FormulaFingerprint {
 public:
  /// `threads`: as `core::resolved_threads` gives; a long sheet's bands are looked at in
  /// pieces side by side (a million rows are some sixteen thousand bands).
  [[nodiscard]] static FormulaFingerprint of(const model::Workbook& workbook, unsigned threads = 1);
  /// The same made of the blocks a rebuild of the workbook's index gave, without a look of
  /// its own at the bands.
  [[nodiscard]] static FormulaFingerprint of_blocks(const model::Workbook& workbook, std::vector<FormulaBlock> blocks);

  enum class Match : std::uint8_t {
    Different,
    Same,          ///< the same blocks at the same places under the same sheet names
    SameFormulas,  ///< as Same, but some blocks were copied for another cell of theirs
  };
  /// Whether the workbook stores its formulas as these blocks did, under these sheet names.
  [[nodiscard]] Match matches(const model::Workbook& workbook) const;

 private:
  using Block = FormulaBlock;
  std::vector<std::string> sheet_names_;
  std::vector<Block> blocks_;
};

/// A full recalculation's first wave as listed: the index's formula cells in key order, the
/// formula list made of them with what keeps its trees alive, and its position index. It
/// is a function of the formulas stored at those cells, so it holds while the workbook
/// stores the formulas the fingerprint holds. Never changed once made.
struct KeptWave {
  std::vector<CellKey> cells;
  std::shared_ptr<const FormulaList> list;  // borrows `cells`
  std::vector<model::FormulaPtr> formulas;
  std::vector<model::SharedExpr> parsed_now;
  std::shared_ptr<const RecalcContext::KeyTable> keys;
};

/// What a graph keeps, for the index revision it was learnt from.
struct KeptStructure {
  std::uint64_t revision = 0;
  /// The workbook the index was rebuilt from; null when the index was patched since.
  std::shared_ptr<const FormulaFingerprint> formulas;
  /// The last wave's plan made over this revision; null for none.
  std::shared_ptr<const KeptPlan> plan;
  /// The index lists its formula cells in key order without a repeat, as a full
  /// recalculation found: the next one need not look again.
  bool cells_in_order = false;
  /// The index's formula cells in key order, each once, when they had to be sorted: kept
  /// so that the next full recalculation does not sort them again (the list is 16 bytes a
  /// formula, so only a list that cost a sort is held).
  std::shared_ptr<const std::vector<CellKey>> sorted_cells;
  /// The first wave of the last full recalculation, made only once a full recalculation
  /// found the formulas unchanged (a workbook recalculated in full once, as an open or a
  /// conversion does, keeps no second copy of its formula cells); null for none. Holds while
  /// `formulas` matches the workbook.
  std::shared_ptr<const KeptWave> wave;
};

}  // namespace tabulon::calc
