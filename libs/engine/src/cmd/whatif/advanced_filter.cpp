// data.advancedFilter: the rows of a list that pass a criteria range, hidden in place or
// copied out as static values.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <variant>

#include "cmd/whatif/criteria.hpp"
#include "cmd/whatif/whatif_commands.hpp"
#include "helpers/pieces.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::whatif {
namespace {

// Tests the data rows of a list against a set of criteria rows, then either hides the rows that
// fail or writes the header and the passing rows elsewhere as plain values. The run function
// parses the criteria, fills one pass flag per data row, and then settles duplicates in row order
// to get one outcome per row. Both endings work from those outcomes. Only the two commit functions
// change the workbook, each within a single `commit_edit` call, so the tests and the copying of
// values are finished before an edit begins.
constexpr std::uint64_t kMaxListCells = 50'000'000;
constexpr std::uint32_t kMaxCriteriaCols = 1'024;
// The row count includes the header row, so the largest accepted range holds 9,999 rows of
// criteria.
constexpr std::uint32_t kMaxCriteriaRows = 10'000;
constexpr std::uint64_t kRowsPerThread = 65'536;

// An absent `range` means the current region around the active cell, an absent `copy_to` means
// filtering in place, and an absent `unique` means false.
struct AdvancedFilterParams {
  std::optional<std::string> range;
  std::optional<std::string> criteria;
  std::optional<std::string> copy_to;
  std::optional<bool> unique;
  static const jsonbook::RecordSpec& record_spec() {
    using P = AdvancedFilterParams;
    return describe_params<P>("AdvancedFilterParams",
                              std::array{param<&P::range>("range"), param<&P::criteria>("criteria"),
                                         param<&P::copy_to>("copyTo"), param<&P::unique>("unique")});
  }
};

EngineError refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }

// A header as lists and criteria compare it: trimmed, then lower-cased.
std::string header_key(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t col) {
  return core::to_lower(core::trim_white_space(display::shown_text(workbook, sheet, row, col)));
}

// Gives one CriteriaRow per row below the criteria header. A cell becomes a column criterion when
// its header matches a list header, else a computed one when it holds a formula. Any other filled
// cell fails the whole call, so a mistyped label is reported instead of being ignored.
EngineResult<std::vector<CriteriaRow>> read_criteria(const model::Workbook& workbook, const SheetRange& list,
                                                     const SheetRange& criteria) {
  const model::Sheet& list_sheet = *workbook.sheets[list.sheet];
  const model::Sheet& sheet = *workbook.sheets[criteria.sheet];
  std::vector<std::string> list_headers;
  for (std::uint32_t c = list.range.start.col; c <= list.range.end.col; ++c) {
    list_headers.push_back(header_key(workbook, list_sheet, list.range.start.row, c));
  }
  const core::RangeRef r = criteria.range;
  std::vector<CriteriaRow> rows;
  for (std::uint32_t row = r.start.row + 1; row <= r.end.row; ++row) {
    // The row is added before its cells are looked at, so a blank criteria row stays in the result
    // as an empty CriteriaRow.
    CriteriaRow& out = rows.emplace_back();
    for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
      const std::optional<model::Cell> cell = sheet.cell(row, col);
      const bool has_formula = cell && cell->formula;
      core::Value value = sheet.value_at(row, col);
      // A formula whose current value is empty still counts as a criterion, so only cells with
      // neither value nor formula are passed over.
      if (!has_formula && value.is_empty()) continue;
      const std::string h = header_key(workbook, sheet, r.start.row, col);
      // A blank criteria header must not match a blank list header, or a computed criterion would
      // be tied to that column. With repeated list headers the leftmost one wins.
      const auto match = h.empty() ? list_headers.end() : std::ranges::find(list_headers, h);
      if (match != list_headers.end()) {
        // The criterion stores the column's offset within the list, not its sheet column: for a
        // list starting at C, a match on column E gives 2.
        out.push_back(column_criterion(std::move(value), static_cast<std::uint32_t>(match - list_headers.begin())));
        continue;
      }
      if (has_formula) {
        if (auto tree = cell->formula->expr()) {
          out.push_back(ComputedCriterion{std::move(*tree), row, col});
          continue;
        }
      }
      return std::unexpected(
          failed_error_from_str("The criteria label `" + h + "` doesn't match a column of the list."));
    }
  }
  return rows;
}

// The key under which equal rows meet: each cell's shown text, lower-cased, untrimmed.
std::string unique_key(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       core::RangeRef list) {
  // The separator after each cell keeps neighbours apart: without it the rows "ab", "c" and "a",
  // "bc" would both give "abc" and count as duplicates.
  std::string key;
  for (std::uint32_t c = list.start.col; c <= list.end.col; ++c) {
    key += core::to_lower(display::shown_text(workbook, sheet, row, c));
    key += '\x1f';
  }
  return key;
}

// The verdict on one data row: `row` is the sheet row, and `kept` is true if it passed the
// criteria and, for unique results, was the first of its equals.
struct RowOutcome {
  std::uint32_t row = 0;
  bool kept = false;
};

// Sets the hidden state of each row in `outcomes`, which must be in ascending row order. Kept rows
// are shown again, so a row hidden before the call reappears if it passes now.
EngineStatus commit_advanced_filter_in_place(Engine& engine, std::size_t sheet_index,
                                             const std::vector<RowOutcome>& outcomes) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    // The rows come in order: walk the row records beside them, inserting with a hint.
    auto it = sheet.rows.lower_bound(outcomes.empty() ? 0 : outcomes.front().row);
    for (const RowOutcome& o : outcomes) {
      while (it != sheet.rows.end() && it->first < o.row) ++it;
      const bool has_record = it != sheet.rows.end() && it->first == o.row;
      if (o.kept) {
        if (!has_record) continue;
        it->second.hidden = false;
        // A record that says nothing beyond the defaults is dropped, while one with other settings
        // stays. Both branches leave `it` at the next record, as erasing invalidates the old
        // iterator.
        it = it->second == model::LineInfo{} ? sheet.rows.erase(it) : std::next(it);
      } else if (has_record) {
        (it++)->second.hidden = true;
      } else {
        // The new record goes in just before `it`, which still points at the following record, so
        // the walk can continue from there.
        sheet.rows.emplace_hint(it, o.row, model::LineInfo{})->second.hidden = true;
      }
    }
    txn.structural = true;
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

// Holds its own value and style, so the commit can clear and write cells without going back to the
// list.
struct OutputCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
  std::uint32_t style = 0;
};

// Clears `cleared`, then writes `cells` as constants. `written` must be the area that `cells`
// covers, because it decides which positions are reported as changed.
EngineStatus commit_advanced_filter_copy_to(Engine& engine, std::size_t sheet_index,
                                            const std::vector<OutputCell>& cells, core::RangeRef cleared,
                                            core::RangeRef written) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    for (const model::PlacedCell& gone : sheet.remove_range(cleared)) {
      // Removed cells inside `written` are left to the loop below, which reports that whole area;
      // adding them here would list them twice.
      if (!written.contains({gone.row, gone.col})) txn.changed.push_back({sheet_index, gone.row, gone.col});
    }
    for (const OutputCell& c : cells) sheet.set_cell(c.row, c.col, model::Cell{c.value, nullptr, c.style});
    for (std::uint32_t row = written.start.row; row <= written.end.row; ++row) {
      for (std::uint32_t col = written.start.col; col <= written.end.col; ++col) {
        txn.changed.push_back({sheet_index, row, col});
      }
    }
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

// Reads and checks the parameters, tests the rows, and hands over to one of the commits. The
// result has `hiddenRows` and `matched` for a filter in place, or `matched` and `range` for a
// copy.
EngineResult<JsonValue> run_data_advanced_filter(Engine& engine, const JsonValue& params) {
  TB_TRY(const AdvancedFilterParams p, read_params<AdvancedFilterParams>(params));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheet_count()) return std::unexpected(EngineError::no_workbook());

  SheetRange list;
  if (p.range) {
    TB_TRY(list, read_range_text(workbook, *p.range));
  } else {
    const core::CellRef active = doc->selection.active;
    list = {workbook.active_sheet, workbook.sheets[workbook.active_sheet]->current_region(active.row, active.col)};
  }
  TB_TRY(const SheetRange criteria, param_range_on_sheet(engine, p.criteria, "criteria"));
  if (list.range.cell_count() >= kMaxListCells + 1) return std::unexpected(refused("the list range is too large"));
  if (criteria.range.col_count() > kMaxCriteriaCols || criteria.range.row_count() > kMaxCriteriaRows) {
    return std::unexpected(refused("the criteria range is too large"));
  }
  TB_TRY(const std::vector<CriteriaRow> rows, read_criteria(workbook, list, criteria));

  const model::Sheet& sheet = *workbook.sheets[list.sheet];
  const core::RangeRef lr = list.range;
  const CriteriaContext context{rows, workbook, sheet, lr.start.col, lr.start.row + 1, criteria.sheet};
  const bool unique = p.unique.value_or(false);
  std::unordered_set<std::string> seen;
  std::vector<RowOutcome> outcomes;
  outcomes.reserve(lr.row_count() - 1);
  // The row test only reads, so long lists are tested in pieces side by side; a computed
  // criterion evaluates formulas and stays on this thread.
  const std::uint64_t data_rows = lr.row_count() - 1;
  // One byte per row rather than `vector<bool>`, whose packed bits would make threads writing
  // neighbouring rows race on the same memory.
  std::vector<std::uint8_t> passes(data_rows);
  const auto is_computed = [](const AdvancedCriterion& c) { return std::holds_alternative<ComputedCriterion>(c); };
  const bool computed =
      std::ranges::any_of(rows, [&](const CriteriaRow& r) { return std::ranges::any_of(r, is_computed); });
  const unsigned pieces = computed ? 1 : pieces_for(data_rows, kRowsPerThread);
  run_in_pieces(pieces, data_rows, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t i = from; i < to; ++i) {
      passes[i] = row_matches_criteria(context, static_cast<std::uint32_t>(lr.start.row + 1 + i)) ? 1 : 0;
    }
  });
  std::uint64_t matched = 0;
  for (std::uint64_t i = 0; i < data_rows; ++i) {
    const auto row = static_cast<std::uint32_t>(lr.start.row + 1 + i);
    bool kept = passes[i] != 0;
    // This runs in row order on one thread, so the first of several equal rows is the one kept.
    // Rows that failed the criteria never enter `seen` and cannot displace a passing row.
    if (kept && unique) kept = seen.insert(unique_key(workbook, sheet, row, lr)).second;
    matched += kept ? 1 : 0;
    outcomes.push_back({row, kept});
  }

  if (!p.copy_to) {
    TB_TRY_STATUS(commit_advanced_filter_in_place(engine, list.sheet, outcomes));
    return JsonValue{{"hiddenRows", outcomes.size() - matched}, {"matched", matched}};
  }

  TB_TRY(const SheetRange target, read_range_text(workbook, *p.copy_to));
  const std::uint32_t r0 = target.range.start.row, c0 = target.range.start.col;
  const std::uint64_t last_row = core::kMaxRows - 1, last_col = core::kMaxCols - 1;
  // The cleared area has the full size of the list, whatever the number of matches. For a list
  // A1:C10 copied to E1 it is E1:G10; with 3 matches E1:G4 is written and E5:G10 ends up empty.
  const core::RangeRef cleared{
      {r0, c0},
      {static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r0} + lr.row_count() - 1, last_row)),
       static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{c0} + lr.col_count() - 1, last_col))}};
  // The test uses the cleared area, not the smaller written one, since clearing alone would
  // already delete list data.
  if (target.sheet == list.sheet && core::RangeRef::intersect(cleared, lr)) {
    return std::unexpected(failed_error_from_str("The extract range can't overlap the list range."));
  }
  // A copy cut at the sheet's edge would drop matched records without a word: refuse it.
  if (std::uint64_t{r0} + matched > last_row || std::uint64_t{c0} + lr.col_count() - 1 > last_col) {
    return std::unexpected(
        failed_error_from_str("The extracted data doesn't fit below and right of the destination."));
  }
  std::vector<OutputCell> cells;
  cells.reserve(static_cast<std::size_t>((matched + 1) * lr.col_count()));
  std::uint32_t out_row = r0;
  const auto copy_row = [&](std::uint32_t row) {
    for (std::uint32_t j = 0; j < lr.col_count(); ++j) {
      const std::uint32_t col = lr.start.col + j;
      cells.push_back({out_row, c0 + j, sheet.value_at(row, col), sheet.style_index_at(row, col)});
    }
    ++out_row;
  };
  copy_row(lr.start.row);
  for (const RowOutcome& o : outcomes) {
    if (o.kept) copy_row(o.row);
  }
  // The header sits on `r0` and the matches below it, so the last row is `r0 + matched`. The check
  // above has ruled out a list too wide for the sheet, so `cleared.end.col` was not cut here.
  const core::RangeRef written{{r0, c0}, {static_cast<std::uint32_t>(r0 + matched), cleared.end.col}};
  TB_TRY_STATUS(commit_advanced_filter_copy_to(engine, target.sheet, cells, cleared, written));
  return JsonValue{{"matched", matched}, {"range", written.to_a1()}};
}

}  // namespace

std::vector<CommandSpec> advanced_filter_rows() {
  return {
      {.id = "data.advancedFilter",
       .label = "Advanced…",
       .menu = {"Data", "Sort & Filter"},
       .params = "{range? (list with headers; default current region), criteria: \"H1:I3\" (header row of field "
                 "names; rows OR'ed, columns AND'ed; \">100\", \"=abc\", \"a*\", \"<>\"; blank-headed formula cells "
                 "are computed criteria for the first data row), copyTo?: \"K1\" (else filter in place by hiding "
                 "rows), unique?: bool}",
       .enabled = enabled_when_workbook_open,
       .run = run_data_advanced_filter,
       .params_spec = &AdvancedFilterParams::record_spec},
  };
}

}  // namespace tabulon::engine::whatif
