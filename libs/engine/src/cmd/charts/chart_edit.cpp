// chart.set, chart.changeType, chart.switchRowColumn, chart.move and chart.delete: a chart
// edited as a whole, moved, or removed.
#include <algorithm>

#include "cmd/charts/chart_support.hpp"
#include "cmd/charts/charts_commands.hpp"
#include "helpers/anchor_place.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::engine::charts {
namespace {

// Edits, re-types, moves and deletes whole charts, and swaps a chart's rows and columns. Apart
// from the type change, which hands its parameters to chart.set, each run function finds the chart
// as a ChartPlace before the edit opens and checks its sheet and index again inside commit_edit.
// Swapping rebuilds the series from the chart's source text or, when there is none, from a source
// worked out from the references in its series.
constexpr double kMinSide = 20;
constexpr double kMaxSide = 10'000;
constexpr std::uint64_t kMaxStyle = 16;

struct ChartParams {
  std::optional<std::uint64_t> chart;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ChartParams", {param<&ChartParams::chart>("chart")});
    return table.spec();
  }
};

// The placement fields come from the base and are described by placement_params, which is why this
// record goes through describe_params instead of a plain table. The same object is later passed to
// place_anchor.
struct ChartSetParams : Placement {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> type;
  std::optional<std::string> subtype;
  // AnyParam keeps a null apart from an absent value, as apply_text needs: a null removes the
  // title, while absence leaves it.
  AnyParam title;
  std::optional<std::string> legend;
  std::optional<bool> data_labels;
  std::optional<bool> gridlines;
  std::optional<std::uint64_t> style;
  AnyParam x_title;
  AnyParam y_title;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ChartSetParams;
    return describe_params<P>(
        "ChartSetParams",
        {param<&P::chart>("chart"), param<&P::type>("type"), param<&P::subtype>("subtype"), param<&P::title>("title"),
         param<&P::legend>("legend"), param<&P::data_labels>("dataLabels"), param<&P::gridlines>("gridlines"),
         param<&P::style>("style"), param<&P::x_title>("xTitle"), param<&P::y_title>("yTitle")},
        placement_params<P>());
  }
};

struct ChangeTypeParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> type;
  std::optional<std::string> subtype;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ChangeTypeParams;
    static const jsonbook::RecordTable table(
        "ChangeTypeParams", {param<&P::chart>("chart"), param<&P::type>("type"), param<&P::subtype>("subtype")});
    return table.spec();
  }
};

struct MoveParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> sheet;
  // Resolved against the destination sheet, not the one the chart is on.
  AnyParam at;
  static const jsonbook::RecordSpec& record_spec() {
    using P = MoveParams;
    static const jsonbook::RecordTable table("MoveParams",
                                             {param<&P::chart>("chart"), param<&P::sheet>("sheet"), param<&P::at>("at")});
    return table.spec();
  }
};

// A text given sets it; anything else given (null included) removes it; nothing given keeps it.
void apply_text(std::optional<std::string>& text, const AnyParam& given) {
  if (!given.value) return;
  if (given.value->is_string()) {
    text = given.value->get<std::string>();
  } else {
    text.reset();
  }
}

// Any word not tested here gives the bottom, "bottom" itself included. The comparison is exact, so
// "Top" ends up at the bottom too.
model::LegendPos legend_from_word(std::string_view word) {
  if (word == "top") return model::LegendPos::Top;
  if (word == "right") return model::LegendPos::Right;
  if (word == "none") return model::LegendPos::None;
  if (word == "left") return model::LegendPos::Left;
  return model::LegendPos::Bottom;
}

EngineResult<JsonValue> run_chart_set(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChartSetParams p, read_params<ChartSetParams>(params));
  // Charts are found on the active sheet only, so `at` is read against it first.
  TB_TRY(const Document* doc, engine.active_document());
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", doc->workbook->active_sheet));
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoSuchChart));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (place.sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    // A place that no longer holds a chart ends the command quietly with success, where a missing
    // sheet is an error. Both tests come before sheet_make_mut, so the indexing below stays in
    // range.
    if (place.index >= txn.workbook.sheets[place.sheet]->charts.size()) return JsonValue();
    model::Chart& chart = model::sheet_make_mut(txn.workbook.sheets[place.sheet]).charts[place.index];
    // `subtype` is read only together with `type`; given alone it changes nothing.
    if (p.type) chart.kind = parse_chart_type(*p.type, p.subtype.value_or(""));
    apply_text(chart.title, p.title);
    if (p.legend) chart.legend = legend_from_word(*p.legend);
    if (p.data_labels) chart.data_labels = *p.data_labels;
    if (p.gridlines) chart.gridlines = *p.gridlines;
    // Keeps the style within 1 to 16: 0 becomes 1 and 40 becomes 16. The minimum is taken on the
    // 64-bit value, so the cast cannot cut anything off.
    if (p.style) chart.style = *p.style == 0 ? 1 : static_cast<std::uint32_t>(std::min(*p.style, kMaxStyle));
    apply_text(chart.x_title, p.x_title);
    apply_text(chart.y_title, p.y_title);
    place_anchor(chart.anchor, p, at, {kMinSide, kMinSide, kMaxSide});
    return JsonValue();
  });
}

// A composite command: chart.set runs as a command of its own, and this run adds the undo
// entry that takes the whole change back in one step.
EngineResult<JsonValue> run_chart_change_type(Engine& engine, const JsonValue& params) {
  // Reading the record here reports bad parameters under this command before chart.set starts;
  // beyond that `p` is not needed.
  TB_TRY(const ChangeTypeParams p, read_params<ChangeTypeParams>(params));
  // The caller's own JSON is passed on, with null replaced by an empty object, so chart.set looks
  // up the chart and applies the type by its own rules.
  return engine.execute("chart.set", params.is_null() ? JsonValue::object() : params);
}

// The same pair as the chart's own source and by_rows, so run_switch_row_column can go on alike
// with a stored source or a derived one.
struct SourceAndOrientation {
  std::string source;
  bool by_rows = false;
};

// The source of a chart that has none, worked out from its series: every reference must
// be one block on one named sheet; the source is their bounding box.
std::optional<SourceAndOrientation> series_source_and_orientation(const std::vector<model::Series>& series) {
  // Needed for the last line, which dereferences `sheet` and `box`: only a successful `take` fills
  // them, and with one series or more at least one has succeeded by then.
  if (series.empty()) return std::nullopt;
  std::optional<std::string> sheet;
  std::optional<core::RangeRef> box;
  // Stays true only while the values of every series lie in one row of several cells. Values in
  // B2:D2 and B3:D3, with categories in B1:D1 and names in A2 and A3, give the box A1:D3 by rows.
  // A series with a single value cell counts as columns.
  bool by_rows = true;
  // Takes one reference into the box, or returns false when the text is not a reference to one
  // named sheet. Names and categories widen the box, but only values have a say in the
  // orientation.
  const auto take = [&](const std::string& text, bool is_values) -> bool {
    auto tree = formula::formula_parse(text, formula::ParseOptions::English);
    if (!tree) return false;
    const formula::Reference* ref = tree->get_if<formula::Reference>();
    if (ref == nullptr) return false;
    // A reference without a sheet name is refused as well, since nothing here tells which sheet it
    // would mean.
    const auto* named = std::get_if<formula::SingleSheet>(&ref->sheet);
    if (named == nullptr) return false;
    if (!sheet) {
      sheet = named->name;
    } else if (!core::eq_ignore_ascii_case(*sheet, named->name)) {
      return false;
    }
    const formula::RefBounds b = ref->bounds();
    const core::RangeRef range{{b.first_row, b.first_col}, {b.last_row, b.last_col}};
    box = box ? core::RangeRef::from_corners({std::min(box->start.row, range.start.row), std::min(box->start.col, range.start.col)},
                                             {std::max(box->end.row, range.end.row), std::max(box->end.col, range.end.col)})
              : range;
    if (is_values) by_rows = by_rows && range.row_count() == 1 && range.col_count() > 1;
    return true;
  };
  // A single reference that cannot be taken gives up on the whole chart, so a series whose name is
  // a literal text and not a cell leaves it without a source.
  for (const model::Series& s : series) {
    if (!take(s.values, true)) return std::nullopt;
    if (s.categories && !take(*s.categories, false)) return std::nullopt;
    if (s.name && !take(*s.name, false)) return std::nullopt;
  }
  return SourceAndOrientation{chart_source_text(*sheet, *box), by_rows};
}

// A chart that is gone, has no usable source or has a source that does not parse is left as it is,
// and the command still succeeds. A block that is too large is reported as an error.
EngineResult<JsonValue> run_switch_row_column(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChartParams p, read_params<ChartParams>(params));
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoSuchChart));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& workbook = txn.workbook;
    if (place.sheet >= workbook.sheets.size() || place.index >= workbook.sheets[place.sheet]->charts.size()) {
      return JsonValue();
    }
    const model::Chart& chart = workbook.sheets[place.sheet]->charts[place.index];
    std::optional<SourceAndOrientation> from;
    if (chart.source) {
      from = SourceAndOrientation{*chart.source, chart.by_rows};
    } else {
      from = series_source_and_orientation(chart.series);
    }
    if (!from) return JsonValue();
    const SheetPrefix prefix = split_sheet_prefix(from->source);
    std::size_t data_sheet = place.sheet;
    // A source without a sheet name, or with one that is no longer found, is read from the chart's
    // own sheet. That index was checked above, so `data_sheet` is valid either way.
    if (prefix.sheet) data_sheet = workbook.sheet_index(*prefix.sheet).value_or(place.sheet);
    std::optional<core::RangeRef> range = core::RangeRef::parse_a1(prefix.rest);
    if (!range) return JsonValue();
    const model::Sheet& data = *workbook.sheets[data_sheet];
    // Whole columns and rows are cut down to the data.
    if (const std::optional<core::RangeRef> used = data.used_range()) {
      // The outer maximum keeps the range from turning inside out. With data down to row 50, a
      // source over rows 1 to 1000 ends at 50; one that starts at row 60 keeps just row 60 and not
      // an end before its start.
      range->end.row = std::max(range->start.row, std::min(range->end.row, used->end.row));
      range->end.col = std::max(range->start.col, std::min(range->end.col, used->end.col));
    }
    // Measured after the cut, so a source of whole columns passes when the data in it is small. On
    // a sheet without data nothing is cut, and this check sees the full size.
    if (range->cell_count() > kMaxChartCells) {
      return std::unexpected(EngineError::invalid_params("chart.switchRowColumn", kTooLarge));
    }
    // Built before chart_make_mut is called, so reading through `data` and `chart` is finished by
    // the time the chart is opened for writing.
    std::vector<model::Series> series = series_from_range(data, data.name, *range, !from->by_rows);
    TB_TRY(model::Chart* target, chart_make_mut(workbook, place));
    // The full source text is kept, not the cut range, so rows added later to a whole-column
    // source are picked up by the next switch. A chart that had no source gets the derived one
    // here.
    target->source = from->source;
    // The flipped flag is stored with the series, so a second run turns the chart back.
    target->by_rows = !from->by_rows;
    target->series = std::move(series);
    use_first_series_as_x(target->kind, target->series);
    return JsonValue();
  });
}

EngineResult<JsonValue> run_chart_delete(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChartParams p, read_params<ChartParams>(params));
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoSuchChart));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (place.sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    std::vector<model::Chart>& list = model::sheet_make_mut(txn.workbook.sheets[place.sheet]).charts;
    // An index past the end removes nothing and is no error.
    if (place.index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(place.index));
    return JsonValue();
  });
}

// The chart keeps its id, source and series references (which still name the data's
// sheet); it goes last in the destination's list, so a move on its own sheet brings it to
// the front.
EngineResult<JsonValue> run_chart_move(Engine& engine, const JsonValue& params) {
  TB_TRY(const MoveParams p, read_params<MoveParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  std::size_t destination = doc->workbook->active_sheet;
  if (p.sheet) {
    const auto found = doc->workbook->sheet_index(*p.sheet);
    // An unknown sheet name fails here, before the edit opens.
    if (!found) return std::unexpected(EngineError::invalid_params("chart.move", "no such sheet"));
    destination = *found;
  }
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", destination));
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoChartOnSheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& workbook = txn.workbook;
    // Both sheets are checked before the chart is taken out of its list, so it cannot be removed
    // and then have nowhere to go.
    if (place.sheet >= workbook.sheets.size() || destination >= workbook.sheets.size()) {
      return std::unexpected(failed_error_from_str("no such sheet"));
    }
    std::vector<model::Chart>& from = model::sheet_make_mut(workbook.sheets[place.sheet]).charts;
    // Unlike setting or deleting, a move reports a chart that is gone.
    if (place.index >= from.size()) return std::unexpected(EngineError::invalid_params("chart", kNoSuchChart));
    // Taken out and erased before it is added again, which makes a move within one sheet work:
    // moving A in the list A, B, C leaves B, C and then appends A. The index would no longer fit
    // if the order were reversed across a shared list.
    model::Chart chart = std::move(from[place.index]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(place.index));
    // Without `at` the chart keeps the anchor cell it had on the old sheet.
    if (at) chart.anchor.cell = *at;
    // The destination's list is fetched anew and `from` is not used again, so it does not matter
    // whether the two are the same list.
    model::sheet_make_mut(workbook.sheets[destination]).charts.push_back(std::move(chart));
    return JsonValue();
  });
}

}  // namespace

// Designated initialisers have to follow the field order of CommandSpec. A field left out, such as
// `.menu` for chart.delete, takes its default.
std::vector<CommandSpec> edit_rows() {
  return {
      {.id = "chart.set", .label = "Chart Properties", .menu = {"Chart Design"},
       .params = "{chart?: id, type?, title?, legend?: none|bottom|top|left|right, dataLabels?, gridlines?, style?, "
                 "xTitle?, yTitle?, at?, width?, height?, dx?, dy?}",
       .enabled = enabled_when_workbook_open, .run = run_chart_set, .params_spec = &ChartSetParams::record_spec},
      {.id = "chart.switchRowColumn", .label = "Switch Row/Column", .menu = {"Chart Design", "Data"},
       .params = "{chart?}", .enabled = enabled_when_workbook_open, .run = run_switch_row_column,
       .params_spec = &ChartParams::record_spec},
      {.id = "chart.delete", .label = "Delete Chart", .params = "{chart?}", .enabled = enabled_when_workbook_open,
       .run = run_chart_delete, .params_spec = &ChartParams::record_spec},
  };
}

// The fields of ChangeTypeParams must remain fields of ChartSetParams, with the same names and
// types, because chart.changeType passes its parameters on to chart.set unchanged.
std::vector<CommandSpec> design_type_rows() {
  return {
      {.id = "chart.changeType", .label = "Change Chart Type…", .menu = {"Chart Design", "Type"},
       .params = "{chart?, type, subtype?}", .enabled = enabled_when_workbook_open, .run = run_chart_change_type,
       .params_spec = &ChangeTypeParams::record_spec},
      {.id = "chart.move", .label = "Move Chart…", .menu = {"Chart Design", "Location"},
       .params = R"({chart?, sheet?: name (moves to that sheet), at?: "B2"})", .enabled = enabled_when_workbook_open,
       .run = run_chart_move, .params_spec = &MoveParams::record_spec},
  };
}

}  // namespace tabulon::engine::charts
