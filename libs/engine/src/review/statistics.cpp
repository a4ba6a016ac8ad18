// Workbook statistics and the accessibility check: read-only reports on the open workbook.
#include "review/review_commands.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::review {
namespace {

// The two counts are independent: a constant adds only to `with_data`, a formula cell with an
// empty value only to `formulas`, and a formula cell with a result to both.
struct CellCounts {
  std::uint64_t with_data = 0;  ///< stored cells whose value is not empty
  std::uint64_t formulas = 0;
};

// One definition of a cell with data for the sheet and the workbook alike: a stored cell
// whose value is not empty. A cell that carries only a style holds no data.
CellCounts count_cells(const model::Sheet& sheet) {
  CellCounts counts;
  for (const model::CellEntry& entry : sheet.cells.iter_range_stored(core::RangeRef::whole_sheet())) {
    if (!entry.cell.value.is_empty()) ++counts.with_data;
    if (entry.cell.formula) ++counts.formulas;
  }
  return counts;
}

}  // namespace

EngineResult<JsonValue> workbook_statistics(Engine& engine, const JsonValue&) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  // The active index may match no sheet. The null pointer is then answered with the no-workbook
  // error, before anything below reads through it.
  const model::Sheet* active = workbook.sheet(workbook.active_sheet);
  if (active == nullptr) return std::unexpected(EngineError::no_workbook());
  const CellCounts counts = count_cells(*active);
  const std::optional<core::RangeRef> used = active->used_range();
  // "endOfSheet" is the bottom-right corner of the used range, so a sheet used over B2:D9 reports
  // "D9". A sheet without a used range reports null.
  JsonValue sheet{{"name", active->name},
                  {"endOfSheet", used ? JsonValue(used->end.to_a1()) : JsonValue()},
                  {"cellsWithData", counts.with_data},
                  {"tables", active->tables.size()},
                  {"formulas", counts.formulas},
                  {"charts", active->charts.size()},
                  {"comments", active->comments.size()}};
  // The workbook totals cover the active sheet as well, which is therefore counted a second time
  // here. Formulas are reported for the active sheet alone.
  std::uint64_t with_data = 0, tables = 0, charts = 0;
  for (const auto& handle : workbook.sheets) {
    with_data += count_cells(*handle).with_data;
    tables += handle->tables.size();
    charts += handle->charts.size();
  }
  JsonValue book{{"sheets", workbook.sheets.size()},
                 {"cellsWithData", with_data},
                 {"tables", tables},
                 {"charts", charts},
                 {"names", workbook.names.size()}};
  return JsonValue{{"sheet", std::move(sheet)}, {"workbook", std::move(book)}};
}

EngineResult<JsonValue> check_accessibility(Engine& engine, const JsonValue&) {
  TB_TRY(const Document* doc, engine.active_document());
  // Starting from an explicit array makes a workbook without issues return an empty list instead
  // of null.
  JsonValue issues = JsonValue::array();
  for (const auto& handle : doc->workbook->sheets) {
    const model::Sheet& sheet = *handle;
    // Pictures are reported one by one, each with its id, while merged cells give a single issue
    // per sheet that carries their number.
    for (const model::Image& image : sheet.images) {
      if (!image.alt.empty()) continue;
      issues.push_back({{"sheet", sheet.name},
                        {"issue", "Missing alternative text"},
                        {"object", "Picture " + std::to_string(image.id)}});
    }
    if (!sheet.merges.empty()) {
      issues.push_back({{"sheet", sheet.name}, {"issue", "Merged cells"}, {"count", sheet.merges.size()}});
    }
    // This is a case-sensitive prefix test: "Sheet1" and "Sheet music" are both listed, "sheet1"
    // is not.
    if (sheet.name.starts_with("Sheet")) issues.push_back({{"sheet", sheet.name}, {"issue", "Default sheet name"}});
  }
  return issues;
}

}  // namespace tabulon::engine::review
