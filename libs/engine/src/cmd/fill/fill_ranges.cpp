// edit.fillDown/Right/Up/Left, edit.autoFill, edit.fillSeries and edit.flashFill: parameters
// read and checked before the edit transaction, then one body each.
#include "cmd/fill/autofill.hpp"
#include "cmd/fill/fill_commands.hpp"
#include "cmd/fill/flash_fill.hpp"
#include "cmd/fill/series.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

using core::CellRef;
using core::RangeRef;

// The most cells one fill may write or read as its source.
constexpr std::uint64_t kMaxFillCells = 5'000'000;

struct FillRangeParams : CellTarget {
  static const jsonbook::RecordSpec& record_spec() {
    using P = FillRangeParams;
    return describe_params<P>("FillRangeParams", target_params<P>());
  }
};

struct AutoFillParams {
  std::optional<std::string> source;  ///< a text that is not a range falls back to `range`
  std::optional<std::string> target;  ///< a text that is not a range is missing
  std::optional<std::string> mode;
  std::optional<std::string> range;
  std::optional<std::string> cell;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = AutoFillParams;
    static const jsonbook::RecordTable table(
        "AutoFillParams",
        {param<&P::source>("source"), param<&P::target>("target"), param<&P::mode>("mode"),
         param<&P::range>("range"), param<&P::cell>("cell"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

struct FillSeriesParams : CellTarget {
  std::optional<std::string> direction;
  std::optional<std::string> type;
  double step = 1;
  std::optional<double> stop;
  std::optional<std::string> date_unit;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FillSeriesParams;
    return describe_params<P>("FillSeriesParams", target_params<P>(),
                              {param<&P::direction>("direction"), param<&P::type>("type"), param<&P::step>("step"),
                               param<&P::stop>("stop"), param<&P::date_unit>("dateUnit")});
  }
};

// The one rectangle a fill works on: the first range given or selected, A1 without one.
struct FillPlace {
  std::size_t sheet = 0;
  RangeRef range;
};

EngineResult<FillPlace> fill_place(const Engine& engine, const std::optional<SheetParam>& sheet,
                                   const std::optional<std::string>& reference) {
  TB_TRY(const std::size_t index, resolve_sheet(engine, sheet, reference));
  TB_TRY(const std::vector<RangeRef> ranges, resolve_ranges(engine, reference));
  return FillPlace{index, ranges.empty() ? RangeRef::single({}) : ranges.front().normalized()};
}

std::uint64_t cell_count(const RangeRef& r) {
  return (std::uint64_t{r.end.row} - r.start.row + 1) *
         (std::uint64_t{r.end.col} - r.start.col + 1);
}

// Whole rows or columns are cut to the sheet's used range; nothing when that leaves nothing.
EngineResult<std::optional<RangeRef>> cut_to_data(const Engine& engine, std::size_t sheet,
                                                  RangeRef range) {
  if (!range.spans_all_rows() && !range.spans_all_columns()) return range;
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet* shown = doc->workbook->sheet(sheet);
  const std::optional<RangeRef> used = shown != nullptr ? shown->used_range() : std::nullopt;
  if (!used) return std::optional<RangeRef>();
  return RangeRef::intersect(range, *used);
}

// The cut and the cap every fill of a selection shares.
EngineResult<std::optional<RangeRef>> fill_area(const Engine& engine, std::size_t sheet,
                                                RangeRef range) {
  TB_TRY(const std::optional<RangeRef> area, cut_to_data(engine, sheet, range));
  if (area && cell_count(*area) > kMaxFillCells) {
    return std::unexpected(EngineError::invalid_params("edit.fill", "range too large"));
  }
  return area;
}

EngineResult<JsonValue> fill_direction(Engine& engine, const JsonValue& params, int rows,
                                       int cols) {
  TB_TRY(const FillRangeParams p, read_params<FillRangeParams>(params));
  TB_TRY(const FillPlace place, fill_place(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const std::optional<RangeRef> area, fill_area(engine, place.sheet, place.range));
  if (!area) return JsonValue();
  RangeRef target = *area;
  RangeRef source = target;
  if (rows > 0) {
    // A single row is filled from the row above it.
    if (target.start.row == target.end.row && target.start.row > 0) --target.start.row;
    source = {target.start, {target.start.row, target.end.col}};
  } else if (cols > 0) {
    if (target.start.col == target.end.col && target.start.col > 0) --target.start.col;
    source = {target.start, {target.end.row, target.start.col}};
  } else if (rows < 0) {
    source = {{target.end.row, target.start.col}, target.end};
  } else {
    source = {{target.start.row, target.end.col}, target.end};
  }
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (EngineStatus done =
            fill::autofill(txn, place.sheet, source, target, fill::AutoFillMode::Copy);
        !done) {
      return std::unexpected(std::move(done).error());
    }
    return JsonValue();
  }));
  return JsonValue();
}

std::optional<RangeRef> range_text(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  std::optional<RangeRef> range = RangeRef::parse_a1(*given);
  if (range) range = range->normalized();
  return range;
}

EngineResult<JsonValue> run_auto_fill(Engine& engine, const JsonValue& params) {
  TB_TRY(const AutoFillParams p, read_params<AutoFillParams>(params));
  const std::optional<std::string> reference = reference_text(p.range, p.cell);
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, reference));
  std::optional<RangeRef> source = range_text(p.source);
  if (!source) {
    TB_TRY(const FillPlace place, fill_place(engine, p.sheet, reference));
    source = place.range;
  }
  const std::optional<RangeRef> target = range_text(p.target);
  if (!target) return std::unexpected(EngineError::invalid_params_here("missing `target`"));
  if (cell_count(*target) > kMaxFillCells || cell_count(*source) > kMaxFillCells) {
    return std::unexpected(EngineError::invalid_params_here("range too large"));
  }
  const fill::AutoFillMode mode = fill::autofill_mode_from_text(p.mode.value_or("series"));
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (EngineStatus done = fill::autofill(txn, sheet, *source, *target, mode); !done) {
      return std::unexpected(std::move(done).error());
    }
    if (sheet == txn.workbook.active_sheet) {
      const RangeRef span{
          {std::min(source->start.row, target->start.row),
           std::min(source->start.col, target->start.col)},
          {std::max(source->end.row, target->end.row), std::max(source->end.col, target->end.col)}};
      txn.selection = Selection{{span}, source->start, source->start};
    }
    return JsonValue();
  }));
  return JsonValue();
}

EngineResult<JsonValue> run_fill_series(Engine& engine, const JsonValue& params) {
  TB_TRY(const FillSeriesParams p, read_params<FillSeriesParams>(params));
  TB_TRY(const FillPlace place, fill_place(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const std::optional<RangeRef> area, fill_area(engine, place.sheet, place.range));
  if (!area) return JsonValue();
  fill::SeriesRequest request;
  request.range = *area;
  if (p.direction) {
    request.along_rows = *p.direction == "rows";
  } else {
    request.along_rows = area->end.col - area->start.col > area->end.row - area->start.row;
  }
  const std::string type = p.type.value_or("linear");
  if (type == "growth") request.type = fill::SeriesType::Growth;
  if (type == "date") request.type = fill::SeriesType::Date;
  request.step = p.step;
  request.stop = p.stop;
  const std::string unit = p.date_unit.value_or("day");
  if (unit == "weekday") request.unit = fill::DateUnit::Weekday;
  if (unit == "month") request.unit = fill::DateUnit::Month;
  if (unit == "year") request.unit = fill::DateUnit::Year;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (EngineStatus done = fill::fill_series(txn, place.sheet, request); !done) {
      return std::unexpected(std::move(done).error());
    }
    return JsonValue();
  }));
  return JsonValue();
}

EngineResult<JsonValue> run_flash_fill(Engine& engine, const JsonValue& params) {
  TB_TRY(const FillRangeParams p, read_params<FillRangeParams>(params));
  TB_TRY(const FillPlace place, fill_place(engine, p.sheet, reference_text(p.range, p.cell)));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(const std::uint64_t filled,
           fill::flash_fill(txn, place.sheet, place.range.start.row, place.range.start.col));
    if (filled == 0) return std::unexpected(failed_error_from_str(fill::kNoPatternMessage));
    JsonValue result = JsonValue::object();
    result["filled"] = filled;
    return result;
  });
}

}  // namespace

namespace fill {

std::vector<CommandSpec> fill_range_rows() {
  const std::vector<std::string_view> fill = {"Home", "Editing", "Fill"};
  return {
      {.id = "edit.fillDown", .label = "Fill Down", .menu = fill, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<fill_direction, 1, 0>,
       .params_spec = &FillRangeParams::record_spec},
      {.id = "edit.fillRight", .label = "Fill Right", .menu = fill, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<fill_direction, 0, 1>,
       .params_spec = &FillRangeParams::record_spec},
      {.id = "edit.fillUp", .label = "Fill Up", .menu = fill, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<fill_direction, -1, 0>,
       .params_spec = &FillRangeParams::record_spec},
      {.id = "edit.fillLeft", .label = "Fill Left", .menu = fill, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<fill_direction, 0, -1>,
       .params_spec = &FillRangeParams::record_spec},
      {.id = "edit.autoFill", .label = "AutoFill",
       .params =
           R"({source: "A1:A2", target: "A1:A10", mode?: series|alternate|copy|formats|values}: the fill-handle drag (alternate = Ctrl+drag: a lone number counts up, any other series copies))",
       .enabled = enabled_when_workbook_open, .run = run_auto_fill, .params_spec = &AutoFillParams::record_spec},
      {.id = "edit.fillSeries", .label = "Series…", .menu = fill,
       .params = "{range?, direction?: columns|rows, type?: linear|growth|date|autofill, step?: 1, stop?, dateUnit?: "
                 "day|weekday|month|year}",
       .enabled = enabled_when_workbook_open, .run = run_fill_series,
       .params_spec = &FillSeriesParams::record_spec},
      {.id = "edit.flashFill", .label = "Flash Fill", .menu = fill, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = run_flash_fill, .params_spec = &FillRangeParams::record_spec},
  };
}

}  // namespace fill
}  // namespace tabulon::engine
