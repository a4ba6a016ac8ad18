/*
 * Works out which PivotTable and which source text a command means, then runs the edit on it.
 * Explicit parameters win, and the active sheet and selection fill in when they are absent. A
 * pivot is passed around as a sheet index and a position in that sheet's list, so it holds only
 * while neither list changes. The edit checks that position again inside its transaction, changes
 * a copy of the pivot, stores it and then rebuilds the report.
 */
#include "cmd/pivot/pivot_target.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "cmd/pivot/pivot_place.hpp"
#include "helpers/sheet_ref_text.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/model/band_rows.hpp"

namespace tabulon::engine::pivot {

namespace {

constexpr std::string_view kNoSelection =
    "The reference isn't valid. Select a cell in a range with labeled columns, or pass `source`.";

// Sheets in search order: the active one, then the others in workbook order.
std::vector<std::size_t> search_order(const model::Workbook& workbook) {
  std::vector<std::size_t> order;
  // An active index past the end is left out, so callers can index the sheets without another
  // check.
  if (workbook.active_sheet < workbook.sheets.size()) order.push_back(workbook.active_sheet);
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    if (i != workbook.active_sheet) order.push_back(i);
  }
  return order;
}

// The first match wins, so when two sheets hold pivots of the same name, the one on the active
// sheet is found.
template <class Match>
std::optional<PivotAt> first_pivot(const model::Workbook& workbook, Match&& match) {
  for (const std::size_t s : search_order(workbook)) {
    const auto& pivots = workbook.sheets[s]->pivots;
    for (std::size_t i = 0; i < pivots.size(); ++i) {
      if (match(s, pivots[i])) return PivotAt{s, i};
    }
  }
  return std::nullopt;
}

}  // namespace

// Reads text such as `Data!$B$3` as a sheet and a cell, then looks for a report covering it. The
// default result means the text is no cell or its sheet doesn't exist; true without a pivot means
// a real cell outside every report. Without a sheet prefix the active sheet is used.
ReportCell report_at_cell(const model::Workbook& workbook, std::string_view text) {
  const SheetPrefix prefix = split_sheet_prefix(core::trim_white_space(text));
  std::string rest(prefix.rest);
  std::erase(rest, '$');
  const std::optional<core::CellRef> cell = core::CellRef::parse_a1(rest);
  if (!cell) return {};
  std::optional<std::size_t> sheet = workbook.active_sheet;
  if (prefix.sheet) sheet = workbook.sheet_index(*prefix.sheet);
  if (!sheet || *sheet >= workbook.sheets.size()) return {};
  const auto& pivots = workbook.sheets[*sheet]->pivots;
  for (std::size_t i = 0; i < pivots.size(); ++i) {
    // A pivot with no last range has no placed area to hit and is passed over.
    if (pivots[i].last_range && pivots[i].last_range->normalized().contains(*cell)) return {true, PivotAt{*sheet, i}};
  }
  return {true, std::nullopt};
}

// A given value must match, and a miss is an error rather than a fall back to the selection. An
// unsigned number is matched as an id; a string is tried as a name first and as a cell only after
// that, so a pivot named like a cell stays reachable by name. Without a value, the report under
// the active cell is taken, else the last pivot on the active sheet.
EngineResult<PivotAt> resolve_target(const Engine& engine, const AnyParam& pivot) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (pivot.value && !pivot.value->is_null()) {
    const JsonValue& given = *pivot.value;
    std::optional<PivotAt> found;
    if (given.is_number_unsigned()) {
      const std::uint64_t id = given.get<std::uint64_t>();
      found = first_pivot(workbook, [&](std::size_t, const model::PivotTable& p) { return p.id == id; });
    } else if (given.is_string()) {
      const std::string name = given.get<std::string>();
      found = first_pivot(workbook,
                          [&](std::size_t, const model::PivotTable& p) { return core::eq_ignore_ascii_case(p.name, name); });
      if (!found) found = report_at_cell(workbook, name).pivot;
    }
    if (found) return *found;
    const std::string shown = given.is_string() ? given.get<std::string>() : given.dump();
    return std::unexpected(EngineError::invalid_params_msg("pivot", "no PivotTable `" + shown + "`"));
  }
  const std::size_t sheet = workbook.active_sheet;
  const auto* pivots = sheet < workbook.sheets.size() ? &workbook.sheets[sheet]->pivots : nullptr;
  if (pivots == nullptr || pivots->empty()) {
    return std::unexpected(EngineError::unavailable("pivot", "select a cell in a PivotTable (or pass `pivot`)"));
  }
  for (std::size_t i = 0; i < pivots->size(); ++i) {
    const auto& range = (*pivots)[i].last_range;
    if (range && range->normalized().contains(doc->selection.active)) return PivotAt{sheet, i};
  }
  return PivotAt{sheet, pivots->size() - 1};
}

// Negative, fractional and non-numeric values count as absent. Larger numbers are capped at
// UINT32_MAX, so narrowing to a 32-bit size can't wrap them round to a small index.
std::optional<std::size_t> index_param(const AnyParam& given) {
  if (!given.value || !given.value->is_number_unsigned()) return std::nullopt;
  return static_cast<std::size_t>(std::min<std::uint64_t>(given.value->get<std::uint64_t>(), UINT32_MAX));
}

EngineResult<std::string> source_from_params(const Engine& engine, const std::optional<std::string>& given) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  if (given) {
    std::string_view text = core::trim_white_space(*given);
    if (!text.empty()) {
      while (text.starts_with('=')) text = core::trim_white_space(text.substr(1));
      // Text with a sheet prefix is passed on as typed. A bare range gets the active sheet's name,
      // which keeps its meaning if it is later read against another sheet; anything else is left
      // to be resolved as a name.
      if (text.find('!') != std::string_view::npos) return std::string(text);
      if (const auto range = core::RangeRef::parse_a1(text)) return absolute_range_text(sheet->name, range->normalized());
      return std::string(text);
    }
  }
  const core::CellRef active = doc->selection.active;
  // A table under the active cell comes before the selected range, and is returned by name rather
  // than by its cells.
  if (const model::Table* table = sheet->table_at(active.row, active.col)) return table->name;
  core::RangeRef block = core::RangeRef::single(active);
  if (!doc->selection.ranges.empty() && doc->selection.ranges.back().cell_count() > 1) {
    block = doc->selection.ranges.back().normalized();
    // Cutting to the used range turns whole selected columns A:C into A1:C500 when the data ends
    // at row 500. A selection wholly outside it is kept as it is.
    if (const auto used = sheet->used_range()) {
      if (const auto cut = core::RangeRef::intersect(block, *used)) block = *cut;
    }
  } else {
    block = sheet->current_region(active.row, active.col);
  }
  if (block.cell_count() == 1 && sheet->value_at(block.start.row, block.start.col).is_empty()) {
    return std::unexpected(failed_error_from_str(kNoSelection));
  }
  return absolute_range_text(sheet->name, block);
}

// True when the column has at least one number below the header and no other kind of value; blanks
// don't count, so an all-blank column is false. Stops at the first value that isn't a number.
bool column_is_numeric(const model::Workbook& workbook, const PivotSource& fields, std::size_t column) {
  if (column >= fields.width()) return false;
  const model::Sheet* sheet = workbook.sheet(fields.sheet);
  if (sheet == nullptr || fields.range.end.row == fields.range.start.row) return false;
  const std::uint32_t col = fields.range.start.col + static_cast<std::uint32_t>(column);
  const std::uint32_t top = fields.range.start.row + 1, bottom = fields.range.end.row;
  bool seen = false;
  if (sheet->spilled_values.empty()) {
    // Only the one column is read, band by band: its rows of numbers decide by their mask,
    // and only its other cells are looked at. A row blank across the source is blank in it
    // too, and blanks are passed over either way.
    for (const model::BandSlot& slot : sheet->cells.bands()) {
      const std::uint32_t base = slot.index * model::kBandRows;
      // Bands ending above the first record row are skipped, and the first one starting below the
      // last row ends the loop, which relies on bands being in ascending order.
      if (base + model::kBandRows <= top) continue;
      if (base > bottom) break;
      const model::BandColumn* stored = slot.band->find_column(col);
      if (stored == nullptr) continue;
      const model::ColumnInputs& in = *stored->inputs;
      // Sheet rows become offsets within the band. With the header in row 0, `top` is 1, so the
      // first band's mask starts at offset 1 and leaves the header out.
      const model::RowMask rows =
          model::rows_between(std::max(top, base) - base, std::min(bottom, base + model::kBandRows - 1) - base);
      seen = seen || (in.numbers & rows) != 0;
      // Each pass clears the lowest set bit, so cells are visited from the top down.
      for (model::RowMask left = in.stored() & ~(in.numbers | in.styled) & rows; left != 0; left &= left - 1) {
        core::Value value = stored->value_at(static_cast<std::uint32_t>(std::countr_zero(left)));
        if (value.is_array()) value = value.to_scalar();
        if (value.is_empty()) continue;
        if (!value.is_number()) return false;
        seen = true;
      }
    }
    return seen;
  }
  // With spilled values on the sheet, the stored bands aren't relied on alone: a one-column source
  // is built over the same rows and walked record by record.
  PivotSource one;
  one.names.push_back(fields.names[column]);
  one.sheet = fields.sheet;
  one.range = core::RangeRef{{fields.range.start.row, col}, {fields.range.end.row, col}};
  bool numeric = true;
  for_each_record_at(workbook, one, [&](std::span<const core::Value* const> record, std::uint32_t) {
    const core::Value& value = *record[0];
    if (value.is_empty()) return true;
    seen = true;
    numeric = value.is_number();
    // Returning false at the first non-number ends the walk.
    return numeric;
  });
  return seen && numeric;
}

EngineResult<JsonValue> run_pivot_edit(Engine& engine, PivotAt at, bool replace, const PivotBody& body,
                                       std::optional<std::string_view> new_source) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& book = txn.workbook;
    // The position was found before this transaction began, so it is checked against the workbook
    // being edited.
    if (at.sheet >= book.sheets.size() || at.index >= book.sheets[at.sheet]->pivots.size()) {
      return std::unexpected(failed_error_from_str(kNoSuchPivot));
    }
    // The body works on a copy, so an unreadable source or a failing body returns before the
    // stored pivot is touched.
    model::PivotTable pivot = book.sheets[at.sheet]->pivots[at.index];
    if (new_source) pivot.source = std::string(*new_source);
    auto fields = read_source_fields(book, pivot.source, at.sheet);
    if (!fields) return std::unexpected(failed_error_from_str(fields.error().message));
    // Columns are tested only when the body asks, as a test may scan the whole column.
    const NumericTest numeric = [&](std::size_t column) { return column_is_numeric(book, *fields, column); };
    PivotEdit edit{pivot, *fields, numeric, &book, at.sheet};
    TB_TRY(JsonValue result, body(edit));
    // The pivot must be stored before the refresh, which is given only its position and so finds
    // the new definition in the workbook.
    model::sheet_make_mut(book.sheets[at.sheet]).pivots[at.index] = std::move(pivot);
    auto placed = refresh_and_place(book, at.sheet, at.index, replace);
    if (!placed) return std::unexpected(failed_error_from_str(placed.error().message));
    txn.structural = true;
    // A body with nothing to report still yields an object carrying the placed range; a result of
    // another kind is returned without it.
    if (result.is_null()) result = JsonValue::object();
    if (result.is_object()) result["range"] = placed->to_a1();
    return result;
  });
}

}  // namespace tabulon::engine::pivot
