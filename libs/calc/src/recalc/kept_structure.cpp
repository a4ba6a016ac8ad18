#include "kept_structure.hpp"

#include <span>

namespace tabulon::calc {
namespace {

// Calls visit(sheet, band, column) for every band column storing a formula, in order, while
// it returns true; false when stopped.
template <class Visit>
bool for_each_formula_block(const model::Workbook& workbook, Visit&& visit) {
  for (std::size_t sheet = 0; sheet < workbook.sheets.size(); ++sheet) {
    for (const model::BandSlot& slot : workbook.sheets[sheet]->cells.bands()) {
      for (const model::BandColumn& column : slot.band->columns()) {
        if (column.inputs->formulas == 0) continue;
        if (!visit(sheet, slot.index, column)) return false;
      }
    }
  }
  return true;
}

}  // namespace

FormulaFingerprint FormulaFingerprint::of(const model::Workbook& workbook) {
  FormulaFingerprint out;
  for (const auto& sheet : workbook.sheets) out.sheet_names_.push_back(sheet->name);
  (void)for_each_formula_block(workbook, [&](std::size_t sheet, std::uint32_t band, const model::BandColumn& column) {
    out.blocks_.push_back({sheet, band, column.col, column.inputs.share()});
    return true;
  });
  return out;
}

bool FormulaFingerprint::matches(const model::Workbook& workbook) const {
  if (workbook.sheets.size() != sheet_names_.size()) return false;
  for (std::size_t sheet = 0; sheet < sheet_names_.size(); ++sheet) {
    if (workbook.sheets[sheet]->name != sheet_names_[sheet]) return false;
  }
  std::size_t at = 0;
  const bool same =
      for_each_formula_block(workbook, [&](std::size_t sheet, std::uint32_t band, const model::BandColumn& column) {
        if (at == blocks_.size()) return false;
        const Block& b = blocks_[at++];
        return b.sheet == sheet && b.band == band && b.col == column.col && b.inputs.get() == column.inputs.get();
      });
  return same && at == blocks_.size();
}

}  // namespace tabulon::calc
