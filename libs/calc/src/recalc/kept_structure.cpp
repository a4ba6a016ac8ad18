#include "kept_structure.hpp"

#include <algorithm>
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

FormulaFingerprint::Match FormulaFingerprint::matches(const model::Workbook& workbook) const {
  if (workbook.sheets.size() != sheet_names_.size()) return Match::Different;
  for (std::size_t sheet = 0; sheet < sheet_names_.size(); ++sheet) {
    if (workbook.sheets[sheet]->name != sheet_names_[sheet]) return Match::Different;
  }
  std::size_t at = 0;
  bool copied = false;
  const bool same =
      for_each_formula_block(workbook, [&](std::size_t sheet, std::uint32_t band, const model::BandColumn& column) {
        if (at == blocks_.size()) return false;
        const Block& b = blocks_[at++];
        if (b.sheet != sheet || b.band != band || b.col != column.col) return false;
        if (b.inputs.get() == column.inputs.get()) return true;
        copied = true;
        const model::ColumnInputs& was = *b.inputs;
        const model::ColumnInputs& now = *column.inputs;
        return was.formulas == now.formulas &&
               std::equal(was.formula_data.begin(), was.formula_data.end(), now.formula_data.begin(),
                          now.formula_data.end(),
                          [](const model::FormulaPtr& x, const model::FormulaPtr& y) { return x.get() == y.get(); });
      });
  if (!same || at != blocks_.size()) return Match::Different;
  return copied ? Match::SameFormulas : Match::Same;
}

}  // namespace tabulon::calc
