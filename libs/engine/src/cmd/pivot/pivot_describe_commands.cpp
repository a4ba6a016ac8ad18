// pivot.list, pivot.fields (also pivot.fieldList), pivot.refresh and data.refreshAll: what a
// PivotTable is made of, for a field-list pane or an agent, and the rewriting of reports from
// their current source data. The descriptions change nothing and leave no history.
#include <string>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_place.hpp"
#include "cmd/pivot/pivot_rows.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {
namespace {

// The count run_fields hands to distinct_field_items for each source column. Calculated fields
// don't use it, since their samples array is left empty.
constexpr std::size_t kSamples = 5;

// Shared by pivot.fields and pivot.fieldList, which run the same function. The pivot member is
// kept as it was sent and is interpreted later by resolve_target.
struct FieldsParams {
  AnyParam pivot;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FieldsParams;
    return describe_params<P>("PivotFieldsParams", std::array{param<&P::pivot>("pivot")});
  }
};

// A replace that is left out counts as false when run_refresh reads it.
struct RefreshParams {
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RefreshParams;
    return describe_params<P>("PivotRefreshParams", std::array{param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

// There is no pivot member because the command goes through every sheet's reports.
struct RefreshAllParams {
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RefreshAllParams;
    return describe_params<P>("RefreshAllParams", std::array{param<&P::replace>("replace")});
  }
};

// Compares source columns, ignoring ASCII case, and never value captions. A value captioned "Sum
// of Sales" over the column Sales is therefore found by "sales" but not by its caption.
template <class T>
bool names(const std::vector<T>& list, std::string_view name) {
  return std::ranges::any_of(list, [&](const T& entry) { return core::eq_ignore_ascii_case(entry.source_col, name); });
}

// Starts from an explicit array, so an empty list is reported as an empty array and a reader can
// loop over it without a check.
template <class T, class Row>
JsonValue rows_of(const std::vector<T>& list, Row row) {
  JsonValue out = JsonValue::array();
  for (const T& entry : list) out.push_back(row(entry));
  return out;
}

JsonValue describe(const model::Workbook& workbook, std::size_t sheet, const model::PivotTable& pivot) {
  // subtotals_top counts only while subtotals is on: with subtotals off the word is "none"
  // whatever subtotals_top holds.
  const std::string_view subtotals = !pivot.subtotals ? "none" : pivot.subtotals_top ? "top" : "bottom";
  // Every key is present in each description. An unset last_range or values_position gives a
  // default JsonValue, and a sheet index past the end gives an empty sheet name instead of an
  // out-of-range read.
  return JsonValue{
      {"id", pivot.id},
      {"name", pivot.name},
      {"sheet", sheet < workbook.sheets.size() ? workbook.sheets[sheet]->name : std::string()},
      {"anchor", pivot.anchor.to_a1()},
      {"range", pivot.last_range ? JsonValue(pivot.last_range->to_a1()) : JsonValue()},
      {"source", pivot.source},
      {"rows", rows_of(pivot.rows, axis_field_row)},
      {"columns", rows_of(pivot.columns, axis_field_row)},
      {"values", rows_of(pivot.values, value_field_row)},
      {"filters", rows_of(pivot.filters, [&](const model::PivotFilter& f) { return filter_field_row(pivot, f); })},
      {"layout", layout_word(pivot.layout)},
      {"grandTotalsRows", pivot.grand_totals_rows},
      {"grandTotalsCols", pivot.grand_totals_cols},
      {"subtotals", subtotals},
      {"style", pivot.style},
      {"showHeaders", pivot.show_headers},
      {"calculatedFields", rows_of(pivot.calculated_fields, calc_field_row)},
      {"valuesOnRows", pivot.values_on_rows},
      {"valuesPosition", pivot.values_position ? JsonValue(*pivot.values_position) : JsonValue()},
  };
}

// The areas a field is in; a filter counts only when it filters the whole report.
JsonValue field_areas(const model::PivotTable& pivot, std::string_view name) {
  // One field can be in several areas, so this is a list. Region on the rows, also counted as a
  // value, gives rows and values.
  JsonValue areas = JsonValue::array();
  const bool row = names(pivot.rows, name);
  const bool column = names(pivot.columns, name);
  if (row) areas.push_back("rows");
  if (column) areas.push_back("columns");
  if (names(pivot.values, name)) areas.push_back("values");
  // A filter on a row or column field is left out here. Region on the rows with an item filter
  // gives only rows, while the same filter without the axis field gives filters.
  if (!row && !column && names(pivot.filters, name)) areas.push_back("filters");
  return areas;
}

// What each area box of a field list shows: source fields, value captions, and the filters
// that filter the whole report (a filter on a row or column field is that field's own).
JsonValue area_entries(const model::PivotTable& pivot) {
  // Axis fields are listed by source column, but the values below are listed by caption, because
  // one column can be summarised more than once: Sales summed twice appears as "Sum of Sales" and
  // "Sum of Sales2".
  const auto sources = [](const std::vector<model::PivotField>& list) {
    JsonValue out = JsonValue::array();
    for (const model::PivotField& field : list) out.push_back(field.source_col);
    return out;
  };
  JsonValue values = JsonValue::array();
  for (const model::PivotValue& value : pivot.values) values.push_back(value.name);
  JsonValue filters = JsonValue::array();
  // The same test as in field_areas, so a field's own areas and the filter box agree. If one
  // changes, the other has to follow.
  for (const model::PivotFilter& filter : pivot.filters)
    if (!names(pivot.rows, filter.source_col) && !names(pivot.columns, filter.source_col)) filters.push_back(filter.source_col);
  return JsonValue{{"columns", sources(pivot.columns)},
                   {"filters", std::move(filters)},
                   {"rows", sources(pivot.rows)},
                   {"values", std::move(values)}};
}

EngineResult<JsonValue> run_list(Engine& engine, const JsonValue& params) {
  // The parsed value is not used. The read is kept for its check, so parameters it refuses end the
  // command here.
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  JsonValue out = JsonValue::array();
  // The loop runs by index because describe needs the sheet's position to look up its name.
  // Reports come out in sheet order, then in their order within the sheet.
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    for (const model::PivotTable& pivot : workbook.sheets[s]->pivots) out.push_back(describe(workbook, s, pivot));
  }
  return out;
}

// Builds on the same description that pivot.list gives and adds the source fields, the area
// entries, and either a record count or an error.
EngineResult<JsonValue> run_fields(Engine& engine, const JsonValue& params) {
  TB_TRY(const FieldsParams p, read_params<FieldsParams>(params));
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  // The sheet index is tested first, and the short circuit keeps the second test from indexing a
  // sheet that isn't there. Both have to pass before the reference below is taken.
  if (at.sheet >= workbook.sheets.size() || at.index >= workbook.sheets[at.sheet]->pivots.size()) {
    return std::unexpected(failed_error_from_str(kNoSuchPivot));
  }
  const model::PivotTable& pivot = workbook.sheets[at.sheet]->pivots[at.index];
  // Taken before the source is read, so the layout and the areas are reported even when the source
  // can't be.
  JsonValue out = describe(workbook, at.sheet, pivot);
  JsonValue fields = JsonValue::array();
  // The report's own sheet index goes along with the source text. The result is kept instead of
  // being returned through TB_TRY, since a failed read must still lead to a reply.
  const auto source = read_source(workbook, pivot.source, at.sheet);
  if (source) {
    // The names, numeric and dates lists run in parallel: one column index selects the entry in
    // each of them.
    for (std::size_t col = 0; col < source->width(); ++col) {
      const std::string& name = source->names[col];
      fields.push_back({{"name", name},
                        {"numeric", bool(source->numeric[col])},
                        {"date", bool(source->dates[col])},
                        {"samples", distinct_field_items(workbook, *source, col, model::DateGroup::None, kSamples)},
                        {"areas", field_areas(pivot, name)}});
    }
  }
  // Calculated fields follow the source columns and are listed even when the source can't be read,
  // as they are stored in the report. Only the values area is tested, because place_field refuses
  // them anywhere else.
  for (const model::PivotCalcField& calc : pivot.calculated_fields) {
    JsonValue areas = JsonValue::array();
    if (names(pivot.values, calc.name)) areas.push_back("values");
    fields.push_back({{"name", calc.name},
                      {"numeric", true},
                      {"date", false},
                      {"samples", JsonValue::array()},
                      {"areas", std::move(areas)},
                      {"calculated", true},
                      {"formula", calc.formula}});
  }
  // Set in both cases. With an unreadable source it holds just the calculated fields, or is an
  // empty array if there are none.
  out["fields"] = std::move(fields);
  out["areas"] = area_entries(pivot);
  // A source that cannot be read is part of the answer, not a failure: the pane shows it.
  if (source) {
    // A reply has either records or error, never both, so a caller can tell the two cases apart by
    // which key is there.
    out["records"] = source->record_count();
  } else {
    out["error"] = source.error().message;
  }
  return out;
}

// An edit that leaves the report's record as it is. The rewriting comes from run_pivot_edit
// itself, and the callback only counts records for the reply.
EngineResult<JsonValue> run_refresh(Engine& engine, const JsonValue& params) {
  TB_TRY(const RefreshParams p, read_params<RefreshParams>(params));
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    std::uint64_t records = 0;
    // The visitor ignores the values and returns true each time, so the count is the number of
    // records for_each_record visits.
    for_each_record(*edit.workbook, edit.fields, [&](std::span<const core::Value>, std::uint32_t) {
      ++records;
      return true;
    });
    return JsonValue{{"records", records}};
  });
}

EngineResult<JsonValue> run_refresh_all(Engine& engine, const JsonValue& params) {
  TB_TRY(const RefreshAllParams p, read_params<RefreshAllParams>(params));
  const bool replace = p.replace.value_or(false);
  TB_TRY(const Document* doc, engine.active_document());
  const bool any = std::ranges::any_of(doc->workbook->sheets, [](const auto& sheet) { return !sheet->pivots.empty(); });
  // Nothing to rewrite: no new snapshot, no history, no recalculation.
  if (!any) return JsonValue{{"refreshed", 0}, {"errors", JsonValue::array()}};
  // One commit_edit call covers all the reports, so they share a single Txn instead of making an
  // edit each.
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& book = txn.workbook;
    std::uint64_t refreshed = 0;
    JsonValue errors = JsonValue::array();
    for (std::size_t s = 0; s < book.sheets.size(); ++s) {
      // Reports are addressed by sheet and index from here on, so no reference into the pivots
      // list is held across refresh_and_place, which is given the whole workbook to change.
      const std::size_t count = book.sheets[s]->pivots.size();
      for (std::size_t i = 0; i < count; ++i) {
        // A refusal writes nothing, so the reports placed before it stay and the next is tried.
        const auto placed = refresh_and_place(book, s, i, replace);
        if (placed) {
          ++refreshed;
        } else {
          // A refusal is collected and doesn't end the loop. With three reports and the second
          // refused, the reply has refreshed 2 and one entry in errors, carrying that report's
          // name.
          errors.push_back({{"pivot", book.sheets[s]->pivots[i].name}, {"error", placed.error().message}});
        }
      }
    }
    // Stays false when every report was refused. The command still returns a value in that case,
    // with refreshed 0 and the reasons in errors.
    txn.structural = refreshed > 0;
    return JsonValue{{"refreshed", refreshed}, {"errors", std::move(errors)}};
  });
}

}  // namespace

// The describing commands switch off record and undoable, while the two refreshing commands leave
// both at their defaults because they write to the sheets. pivot.fields and pivot.fieldList differ
// only in how they are presented.
std::vector<CommandSpec> describe_rows() {
  const std::vector<std::string_view> data = {"PivotTable Analyze", "Data"};
  return {
      {.id = "pivot.fields",
       .label = "PivotTable Fields",
       .params = "{pivot?} → source fields (name, numeric, date, samples, areas), each area's entries and the current layout",
       .enabled = enabled_when_workbook_open,
       .run = run_fields,
       .record = false,
       .undoable = false,
       .params_spec = &FieldsParams::record_spec},
      {.id = "pivot.fieldList",
       .label = "Field List",
       .menu = {"PivotTable Analyze", "Show"},
       .params = "{pivot?} (same as pivot.fields)",
       .enabled = enabled_when_workbook_open,
       .run = run_fields,
       .record = false,
       .undoable = false,
       .params_spec = &FieldsParams::record_spec},
      {.id = "pivot.list",
       .label = "PivotTables",
       .params = "{} → every PivotTable in the workbook",
       .enabled = enabled_when_workbook_open,
       .run = run_list,
       .record = false,
       .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "pivot.refresh",
       .label = "Refresh",
       .menu = data,
       .params = "{pivot?, replace?}",
       .enabled = enabled_when_workbook_open,
       .run = run_refresh,
       .params_spec = &RefreshParams::record_spec},
      {.id = "data.refreshAll",
       .label = "Refresh All",
       .menu = {"Data", "Queries & Connections"},
       .params = "{replace?} refreshes every PivotTable → {refreshed, errors}",
       .enabled = enabled_when_workbook_open,
       .run = run_refresh_all,
       .params_spec = &RefreshAllParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
