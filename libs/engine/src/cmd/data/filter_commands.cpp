// The AutoFilter commands: Filter switches a sheet's AutoFilter (or a table's buttons) on
// and off, Filter Column sets or clears one column's criterion, Clear empties the criteria
// and Reapply tests the rows again. Rows are hidden and shown by `apply_autofilter`.
#include "cmd/data/data_commands.hpp"
#include "cmd/data/data_range.hpp"
#include "helpers/autofilter.hpp"
#include "helpers/typed_input.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::data {
namespace {

struct FilterParams {
  std::optional<std::string> range;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("FilterParams", {param<&FilterParams::range>("range")});
    return table.spec();
  }
};

struct CustomParams {
  std::optional<std::string> op;
  AnyParam value;
  std::optional<std::string> op2;
  AnyParam value2;
  std::optional<bool> and_;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CustomParams;
    static const jsonbook::RecordTable table(
        "CustomParams", {param<&P::op>("op"), param<&P::value>("value"), param<&P::op2>("op2"),
                         param<&P::value2>("value2"), param<&P::and_>("and")});
    return table.spec();
  }
};

struct TopParams {
  std::optional<std::uint64_t> count;
  std::optional<bool> bottom;
  std::optional<bool> percent;
  static const jsonbook::RecordSpec& record_spec() {
    using P = TopParams;
    static const jsonbook::RecordTable table(
        "TopParams", {param<&P::count>("count"), param<&P::bottom>("bottom"), param<&P::percent>("percent")});
    return table.spec();
  }
};

struct FilterByParams {
  std::optional<ColumnParam> column;
  std::optional<std::vector<JsonValue>> values;
  std::optional<bool> blanks;
  std::optional<CustomParams> custom;
  std::optional<TopParams> top;
  std::optional<bool> above_average;
  std::optional<bool> clear;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FilterByParams;
    static const jsonbook::RecordTable table(
        "FilterByParams",
        {param<&P::column>("column"), param<&P::values>("values"), param<&P::blanks>("blanks"),
         param<&P::custom>("custom"), param<&P::top>("top"), param<&P::above_average>("aboveAverage"),
         param<&P::clear>("clear")});
    return table.spec();
  }
};

EngineResult<std::size_t> active_sheet_index(const Engine& engine) {
  TB_TRY(const Document* doc, engine.active_document());
  return doc->workbook->active_sheet;
}

EngineResult<model::Sheet*> sheet_for_writing(Txn& txn, std::size_t index) {
  if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  return &model::sheet_make_mut(txn.workbook.sheets[index]);
}

// The rows a filter hides: hidden data rows of an AutoFilter with criteria, and hidden rows
// of a table's body while the table filters.
std::vector<std::uint32_t> collect_filtered_rows(const model::Sheet& sheet) {
  std::vector<std::uint32_t> out;
  for (const auto& [row, info] : sheet.rows) {
    if (!info.hidden) continue;
    bool filtered = false;
    if (sheet.autofilter && !sheet.autofilter->criteria.empty()) {
      const core::RangeRef range = sheet.autofilter->range.normalized();
      filtered = row > range.start.row && row <= range.end.row;
    }
    for (const model::Table& table : sheet.tables) {
      if (filtered) break;
      if (table.filter.empty()) continue;
      const core::RangeRef range = table.range.normalized();
      const std::int64_t first = std::int64_t{range.start.row} + (table.header_row ? 1 : 0);
      const std::int64_t last = std::int64_t{range.end.row} - (table.totals_row ? 1 : 0);
      filtered = row >= first && row <= last;
    }
    if (filtered) out.push_back(row);
  }
  return out;
}

void show_rows(model::Sheet& sheet, const std::vector<std::uint32_t>& rows) {
  for (const std::uint32_t row : rows) sheet.rows[row].hidden = false;
}

// The block a new AutoFilter covers: the target range, and a selected header row alone
// grows down over the data under it.
EngineResult<core::RangeRef> new_filter_range(const Engine& engine, const std::optional<std::string>& range) {
  TB_TRY(core::RangeRef target, data_target_range(engine, range));
  if (range || target.start.row != target.end.row) return target;
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheets.size()) return target;
  const core::RangeRef region =
      workbook.sheets[workbook.active_sheet]->current_region(target.start.row, target.start.col);
  if (region.end.row > target.start.row) target.end.row = region.end.row;
  return target;
}

EngineResult<JsonValue> filter(Engine& engine, const JsonValue& params) {
  TB_TRY(const FilterParams p, read_params<FilterParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return std::unexpected(failed_error_from_str("no such sheet"));
  const core::CellRef active = doc->selection.active;
  if (const model::Table* table = sheet->table_at(active.row, active.col)) {
    const std::string name = table->name;
    TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      TB_TRY(model::Sheet * out, sheet_for_writing(txn, index));
      for (model::Table& t : out->tables) {
        if (!core::eq_ignore_ascii_case(t.name, name)) continue;
        t.filter_button = !t.filter_button;
        if (!t.filter_button && !t.filter.empty()) {
          // The buttons go with their criteria, so the rows those hid are shown again.
          const core::RangeRef range = t.range.normalized();
          const std::uint32_t first = range.start.row + (t.header_row ? 1 : 0);
          const std::uint32_t last = range.end.row - (t.totals_row && range.end.row > 0 ? 1 : 0);
          for (auto it = out->rows.lower_bound(first); it != out->rows.end() && it->first <= last; ++it) {
            it->second.hidden = false;
          }
          t.filter.clear();
          txn.structural = true;
        }
        break;
      }
      return JsonValue();
    }));
    return JsonValue();
  }
  if (sheet->autofilter) {
    TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      TB_TRY(model::Sheet * out, sheet_for_writing(txn, index));
      const std::vector<std::uint32_t> rows = collect_filtered_rows(*out);
      out->autofilter.reset();
      show_rows(*out, rows);
      txn.structural = true;
      return JsonValue();
    }));
    return JsonValue{{"filter", false}};
  }
  TB_TRY(const core::RangeRef range, new_filter_range(engine, p.range));
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * out, sheet_for_writing(txn, index));
    out->autofilter = model::AutoFilter{range, {}};
    return JsonValue();
  }));
  return JsonValue{{"filter", true}, {"range", range.to_a1()}};
}

EngineError missing_column() { return EngineError::invalid_params_here("missing `column`"); }
EngineError column_outside() { return EngineError::invalid_params_here("column outside the filter range"); }

// The criterion the parameters give; none clears the column's.
std::optional<model::FilterCriterion> criterion_of(const FilterByParams& p) {
  using C = model::FilterCriterion;
  if (p.clear.value_or(false)) return std::nullopt;
  if (p.values) {
    C::Values values;
    for (const JsonValue& v : *p.values) values.values.push_back(json_value_to_input_text(v));
    values.blanks = p.blanks.value_or(false);
    return C{values};
  }
  if (p.custom) {
    const auto text = [](const AnyParam& v) { return v.value ? json_value_to_input_text(*v.value) : std::string(); };
    C::Custom custom;
    custom.a = {p.custom->op.value_or("="), text(p.custom->value)};
    if (p.custom->op2) custom.b = std::pair{*p.custom->op2, text(p.custom->value2)};
    custom.and_ = p.custom->and_.value_or(true);
    return C{custom};
  }
  if (p.top) {
    C::Top10 top;
    top.count = p.top->count ? static_cast<std::uint32_t>(*p.top->count & 0xFFFF'FFFFu) : 10;
    top.bottom = p.top->bottom.value_or(false);
    top.percent = p.top->percent.value_or(false);
    return C{top};
  }
  if (p.above_average) return C{C::AboveAverage{*p.above_average}};
  return std::nullopt;
}

std::uint64_t hidden_row_count(const model::Sheet& sheet) {
  std::uint64_t n = 0;
  for (const auto& [row, info] : sheet.rows) n += info.hidden ? 1 : 0;
  return n;
}

EngineResult<JsonValue> filter_by(Engine& engine, const JsonValue& params) {
  TB_TRY(const FilterByParams p, read_params<FilterByParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return std::unexpected(failed_error_from_str("no such sheet"));
  // A sheet without an AutoFilter gets one in the same step, so a refusal leaves none.
  std::optional<core::RangeRef> created;
  if (!sheet->autofilter) {
    TB_TRY(const core::RangeRef range, new_filter_range(engine, std::nullopt));
    created = range;
  }
  if (!p.column) return std::unexpected(missing_column());
  const std::optional<model::FilterCriterion> criterion = criterion_of(p);
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * out, sheet_for_writing(txn, index));
    if (created) out->autofilter = model::AutoFilter{*created, {}};
    const core::RangeRef range = out->autofilter->range.normalized();
    // Letters that name no column are no column at all; an offset past 32 bits lies outside.
    const std::optional<std::uint32_t> col = column_param(*p.column, range.start.col);
    if (!col && std::holds_alternative<std::string>(p.column->ref)) return std::unexpected(missing_column());
    if (!col) return std::unexpected(column_outside());
    if (*col < range.start.col || *col > range.end.col) return std::unexpected(column_outside());
    const std::uint32_t offset = *col - range.start.col;
    std::erase_if(out->autofilter->criteria, [&](const model::ColumnCriterion& c) { return c.first == offset; });
    if (criterion) out->autofilter->criteria.emplace_back(offset, *criterion);
    apply_autofilter(txn.workbook, index);
    txn.structural = true;
    return JsonValue();
  }));
  TB_TRY(const Document* after, engine.active_document());
  const model::Sheet* result_sheet = after->workbook->sheet(index);
  return JsonValue{{"hiddenRows", result_sheet ? hidden_row_count(*result_sheet) : 0}};
}

// Clear (criteria emptied first) and Reapply share the recomputation.
EngineResult<JsonValue> recompute(Engine& engine, const JsonValue& params, bool clear) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(const std::size_t index, active_sheet_index(engine));
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (clear) {
      TB_TRY(model::Sheet * out, sheet_for_writing(txn, index));
      if (out->autofilter) out->autofilter->criteria.clear();
    }
    apply_autofilter(txn.workbook, index);
    txn.structural = true;
    return JsonValue();
  }));
  return JsonValue();
}

}  // namespace

std::vector<CommandSpec> filter_rows() {
  const std::vector<std::string_view> sort_filter = {"Data", "Sort & Filter"};
  return {
      {.id = "data.filter", .label = "Filter", .menu = sort_filter,
       .params = "{range?} toggles AutoFilter on the current region", .enabled = enabled_when_workbook_open,
       .run = filter, .params_spec = &FilterParams::record_spec},
      {.id = "data.filterBy", .label = "Filter Column",
       .params = R"({column: "B" (or 0-based offset), values?: [..], blanks?: bool, custom?: {op: ">", value: "10", )"
                 R"(op2?, value2?, and?}, top?: {count, bottom?, percent?}, aboveAverage?: bool, clear?: bool})",
       .enabled = enabled_when_workbook_open, .run = filter_by, .params_spec = &FilterByParams::record_spec},
      {.id = "data.clearFilter", .label = "Clear", .menu = sort_filter, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = with<recompute, true>, .params_spec = &NoParams::record_spec},
      {.id = "data.reapply", .label = "Reapply", .menu = sort_filter, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = with<recompute, false>, .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::data
