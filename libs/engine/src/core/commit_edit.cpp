#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/duration_text.hpp"
#include "core/module_list.hpp"
#include "core/recalc_bridge.hpp"
#include "core/checks.hpp"
#include "tabulon/engine/engine.hpp"
#include "core/row_fit.hpp"

namespace tabulon::engine {
namespace {

using Clock = std::chrono::steady_clock;

void profile_line(bool profiling, const std::string& text) {
  if (profiling) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

EngineResult<JsonValue> Engine::commit_edit_erased(void* ctx, ErasedBody body) {
  TB_TRY(Document * doc, active_document());
  const bool profiling = std::getenv("TABULON_PROFILE") != nullptr;
  const Clock::time_point start = Clock::now();
  auto elapsed = [&] { return duration_text(Clock::now() - start); };

  // Held here so the snapshot outlives anything the body does to the engine.
  const WorkbookPtr old_handle = doc->workbook;
  const std::uint64_t doc_id = doc->id;
  const model::Workbook& old_workbook = *old_handle;
  Selection old_selection = doc->selection;
  Txn txn{old_workbook, {}, {}, doc->selection, false, false};

  TB_TRY(JsonValue result, body(ctx, txn));
  doc = document_by_id(doc_id);
  if (doc == nullptr) return std::unexpected(EngineError::no_workbook());
  // An edit of a book without formulas has nothing to recalculate: handing that nothing to a
  // thread would cost the edit a thread's start and wake, on a busy machine several times
  // the edit itself.
  const bool behind = recalc_in_background && depth_ == 1 && !txn.structural && !txn.recalc_dependents &&
                      (txn.late_write || !edit_reaches_no_formula(*doc->calc, txn.workbook, txn.changed));
  const bool write_behind = txn.late_write && behind && !background_;
  if (txn.late_write && !write_behind) {
    txn.late_write(txn.workbook, txn.changed);
    txn.late_write = nullptr;
  }
  for (EditHook hook : builtin_edit_hooks()) {
    if (hook != nullptr) hook(txn, old_workbook);
  }
  if (!txn.skip_protection_check) {
    TB_TRY_STATUS(check_protected_changes(old_workbook, txn.workbook.sheets, doc->unlocked_edit_ranges));
  }
  if (!txn.structural) TB_TRY_STATUS(check_array_parts(old_workbook.sheets, txn.workbook.sheets));

  // An edit whose result is the state it started from (a cell given its own value, a style
  // it already has) keeps the snapshot: no undo step, no change to save, nothing to recalculate.
  if (!txn.late_write && txn.workbook == old_workbook) {
    doc->selection = std::move(txn.selection);
    return result;
  }

  const bool wrote_cells = !txn.changed.empty();
  if (txn.changed.size() <= kMaxCellsForRowFit) {
    txn.rows.reserve(txn.rows.size() + txn.changed.size());
    for (const ChangedCell& cell : txn.changed) txn.rows.push_back({cell.sheet, cell.row});
  }
  profile_line(profiling, "commit: edit " + elapsed() + ", " + std::to_string(txn.changed.size()) + " changed");

  if (behind && (!txn.changed.empty() || write_behind)) {
    // Shown at once with the formulas' old values; the results follow from a thread.
    std::ranges::sort(txn.rows);
    const auto [first, last] = std::ranges::unique(txn.rows);
    txn.rows.erase(first, last);
    doc->workbook = WorkbookPtr(std::move(txn.workbook));
    doc->selection = std::move(txn.selection);
    if (start_background(*doc, old_handle, std::move(old_selection), std::move(txn.changed), std::move(txn.rows),
                         std::move(txn.late_write)))
      return result;
    // No thread to hand it to: write and recalculate here, as every other edit does.
    model::Workbook& work = workbook_make_mut(doc->workbook);
    if (txn.late_write) txn.late_write(work, txn.changed);
    doc->calc->graph.budget = recalc_budget;
    recalc_changed(*doc->calc, work, std::move(txn.changed));
    for (const RowKey& key : txn.rows) autofit_row_after_edit(work, key.sheet, key.row);
    return result;
  }
  doc->calc->graph.budget = recalc_budget;
  if (txn.grid_change) {
    recalc_grid_change(*doc->calc, old_workbook, txn.workbook, *txn.grid_change);
  } else if (txn.structural) {
    recalc_full(*doc->calc, txn.workbook);
  } else if (!txn.changed.empty()) {
    const model::CalcMode kept_mode = txn.workbook.calc.mode;
    if (txn.recalc_dependents) txn.workbook.calc.mode = model::CalcMode::Automatic;
    recalc_changed(*doc->calc, txn.workbook, std::move(txn.changed));
    txn.workbook.calc.mode = kept_mode;
  }
  profile_line(profiling, "commit: + recalc " + elapsed());

  std::ranges::sort(txn.rows);
  const auto [first_dup, last_dup] = std::ranges::unique(txn.rows);
  txn.rows.erase(first_dup, last_dup);
  for (const RowKey& key : txn.rows) autofit_row_after_edit(txn.workbook, key.sheet, key.row);
  profile_line(profiling, "commit: + rows " + elapsed());

  // A formula entered again as it was comes back to its old result only once recalculated.
  if (wrote_cells && txn.workbook == old_workbook) {
    patch_graph(*doc->calc, txn.workbook, old_workbook);
    doc->selection = std::move(txn.selection);
    return result;
  }
  doc->workbook = WorkbookPtr(std::move(txn.workbook));
  doc->selection = std::move(txn.selection);
  return result;
}

}  // namespace tabulon::engine
