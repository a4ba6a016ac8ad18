// The walk over every record field that holds a reference. Each record's fields are bound
// by name, all of them, so a field added to a record stops this file compiling until it is
// given a role here or marked as holding none; a rule kind added to a variant trips its
// static_assert the same way.
#include "tabulon/model/reference_fields.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tabulon::model {
namespace {

using core::CellRef;
using core::RangeRef;

// A reader seen through the editor's calls: nothing it is handed is ever gone.
struct ReadThrough {
  ReferenceReader& reader;
  void formula(const FieldPlace& at, const std::string& text) { reader.formula(at, text); }
  bool range(const FieldPlace& at, const RangeRef& range) {
    reader.range(at, range);
    return true;
  }
  bool cell(const FieldPlace& at, const CellRef& cell) {
    reader.cell(at, cell);
    return true;
  }
  void sheet_link(const FieldPlace& at, const std::string& text) { reader.sheet_link(at, text); }
};

// One walk for reading and editing: `R` is a record type, const when reading.
template <class R>
constexpr bool kEditing = !std::is_const_v<R>;

template <class V, class Text>
void optional_formula(V& v, FieldPlace at, Text& text) {
  if (text) v.formula(at, *text);
}

// A list of ranges: gone ones leave it. Answers whether any is left.
template <class V, class Ranges>
bool range_list(V& v, FieldPlace at, Ranges& ranges) {
  // Constness is deduced with the list type, so one template gives a read-only loop and an editing
  // one, and code that assigns is not compiled for a const record.
  if constexpr (kEditing<Ranges>) {
    std::vector<RangeRef> kept;
    kept.reserve(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      at.item = i;
      // The editor gets a copy it may move, and the copy is kept if it answers true. Positions
      // count the old list, so dropping the first of three still reports the others as 1 and 2.
      RangeRef range = ranges[i];
      if (v.range(at, range)) kept.push_back(range);
    }
    ranges = std::move(kept);
  } else {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      at.item = i;
      v.range(at, ranges[i]);
    }
  }
  // A list that was empty from the start also answers false, and in an edit a caller that records
  // this answer drops the record.
  return !ranges.empty();
}

// An optional range cleared when gone.
template <class V, class Range>
void optional_range(V& v, FieldPlace at, Range& range) {
  if (!range) return;
  if (!v.range(at, *range)) {
    if constexpr (kEditing<Range>) range.reset();
  }
}

// A cell-keyed map: each key is a cell; an entry whose key went goes.
template <class V, class Map>
void cell_keys(V& v, FieldPlace at, Map& map) {
  // Map keys can't be changed in place, so an edit builds a second map and moves the values
  // across.
  if constexpr (kEditing<Map>) {
    if (map.empty()) return;
    Map out;
    std::size_t i = 0;
    for (auto& [key, value] : map) {
      // Counts entries of the old map, dropped ones too, so the numbers match those a reader of
      // the same map gets.
      at.index = i++;
      CellRef cell = key;
      // When two keys end on one cell, the later entry in the old order replaces the earlier.
      if (v.cell(at, cell)) out.insert_or_assign(cell, std::move(value));
    }
    map = std::move(out);
  } else {
    std::size_t i = 0;
    for (const auto& entry : map) {
      at.index = i++;
      v.cell(at, entry.first);
    }
  }
}

// Removes the records `keep` answered false for, when editing.
template <class Records>
void keep_only(Records& records, const std::vector<bool>& keep) {
  // keep holds one flag per record, in record order. Callers gather the flags during their loop
  // and come here after it, so indexes don't shift in the middle of a walk.
  if constexpr (kEditing<Records>) {
    if (std::ranges::all_of(keep, [](bool k) { return k; })) return;
    Records kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (keep[i]) kept.push_back(std::move(records[i]));
    }
    records = std::move(kept);
  }
}

template <class V, class Value>
void cf_value(V& v, FieldPlace at, Value& value) {
  static_assert(std::variant_size_v<decltype(CfValue::kind)> == 6, "a new threshold kind: say whether it holds a formula");
  // Formula is the one threshold kind with text to hand on; the others pass without a call.
  if (auto* f = std::get_if<CfValue::Formula>(&value.kind)) v.formula(at, f->text);
}

template <class V, class Rule>
void cf_rule(V& v, FieldPlace at, Rule& rule) {
  static_assert(std::variant_size_v<decltype(CfRule::kind)> == 18, "a new rule kind: say which of its fields hold formulas");
  std::visit(
      [&](auto& kind) {
        using K = std::remove_cvref_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, CfRule::CellIs>) {
          [[maybe_unused]] auto& [op, a, b, style] = kind;
          // at is this function's own copy, so renaming its field for each formula leaves the
          // caller's place alone.
          at.field = "rule.cellIs.a";
          v.formula(at, a);
          at.field = "rule.cellIs.b";
          optional_formula(v, at, b);
        } else if constexpr (std::is_same_v<K, CfRule::Expression>) {
          [[maybe_unused]] auto& [formula, style] = kind;
          at.field = "rule.expression.formula";
          v.formula(at, formula);
        } else if constexpr (std::is_same_v<K, CfRule::ColorScale>) {
          [[maybe_unused]] auto& [stops] = kind;
          at.field = "rule.colorScale.stop";
          for (std::size_t i = 0; i < stops.size(); ++i) {
            at.item = i;
            // Each stop is a pair whose first half is the threshold; item tells the stops apart.
            cf_value(v, at, stops[i].first);
          }
        } else if constexpr (std::is_same_v<K, CfRule::DataBar>) {
          [[maybe_unused]] auto& [min, max, color, gradient, show_value] = kind;
          at.field = "rule.dataBar.min";
          cf_value(v, at, min);
          at.field = "rule.dataBar.max";
          cf_value(v, at, max);
        } else if constexpr (std::is_same_v<K, CfRule::IconSet>) {
          [[maybe_unused]] auto& [set, thresholds, reverse, show_value] = kind;
          at.field = "rule.iconSet.threshold";
          for (std::size_t i = 0; i < thresholds.size(); ++i) {
            at.item = i;
            cf_value(v, at, thresholds[i]);
          }
        }
        // The text rules match literal text; the others hold no reference.
      },
      rule.kind);
}

// The rule is walked even when its ranges are all gone, so an editor sees those formulas too; the
// record leaves after the loop.
template <class V, class Records>
void cond_formats(V& v, Records& records) {
  std::vector<bool> keep(records.size(), true);
  for (std::size_t i = 0; i < records.size(); ++i) {
    [[maybe_unused]] auto& [ranges, rule, priority, stop_if_true] = records[i];
    keep[i] = range_list(v, {RecordKind::CondFormat, "ranges", i}, ranges);
    cf_rule(v, {RecordKind::CondFormat, "rule", i}, rule);
  }
  keep_only(records, keep);
}

template <class V, class Records>
void validations(V& v, Records& records) {
  std::vector<bool> keep(records.size(), true);
  for (std::size_t i = 0; i < records.size(); ++i) {
    [[maybe_unused]] auto& [ranges, kind, op, f1, f2, allow_blank, in_cell_dropdown, input_title, input_message,
                            show_input, error_title, error_message, error_style, show_error] = records[i];
    keep[i] = range_list(v, {RecordKind::Validation, "ranges", i}, ranges);
    v.formula({RecordKind::Validation, "f1", i}, f1);
    optional_formula(v, {RecordKind::Validation, "f2", i}, f2);
  }
  keep_only(records, keep);
}

template <class V, class Records>
void tables(V& v, Records& records) {
  std::vector<bool> keep(records.size(), true);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The filter's criteria name columns by their offset in the range, not by reference.
    [[maybe_unused]] auto& [id, name, range, header_row, totals_row, columns, style, banded_rows, banded_cols,
                            first_col, last_col, filter_button, filter, table_type, connection_id] = records[i];
    // A table has one range, edited in place, and the editor's answer decides directly whether the
    // table stays.
    keep[i] = v.range({RecordKind::Table, "range", i}, range);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      [[maybe_unused]] auto& [column_name, totals, totals_label, formula, unique_name, xml] = columns[c];
      // index is the table and item the column, so column 2 of table 0 reads
      // table[0].column.formula[2].
      optional_formula(v, {RecordKind::Table, "column.formula", i, c}, formula);
    }
  }
  keep_only(records, keep);
}

template <class V, class Filter>
void autofilter(V& v, Filter& filter) {
  if (!filter) return;
  [[maybe_unused]] auto& [range, criteria] = *filter;
  if (!v.range({RecordKind::AutoFilter, "range"}, range)) {
    // The criteria go with the range, as both sit in the one optional.
    if constexpr (kEditing<Filter>) filter.reset();
  }
}

template <class V, class Links>
void hyperlinks(V& v, Links& links) {
  // Keys come first: an edit may rebuild the map here, so the targets below are walked and counted
  // over the links that are left.
  cell_keys(v, {RecordKind::Hyperlink, "cell"}, links);
  std::size_t i = 0;
  for (auto& entry : links) {
    [[maybe_unused]] auto& [target, tooltip, external] = entry.second;
    // A place in the workbook is a reference, with or without the "#" that may lead it; an
    // address outside the workbook is not.
    if (!external) {
      // Counts the leading # signs: 1 for #Sheet1!A1. With nothing but # signs, or an empty
      // target, find_first_not_of gives npos and min brings it down to the size, so place is
      // empty.
      const std::size_t hashes = std::min(target.find_first_not_of('#'), target.size());
      std::string place = target.substr(hashes);
      v.formula({RecordKind::Hyperlink, "target", i}, place);
      if constexpr (kEditing<Links>) {
        // Writes back only when the text changed, and keeps the prefix: #Sheet1!A1 edited to
        // Sheet1!A2 becomes #Sheet1!A2.
        if (std::string_view(target).substr(hashes) != place) target = target.substr(0, hashes) + place;
      }
    }
    ++i;
  }
}

// Charts aren't removed here: the calls give no answer to act on, and an editor changes the texts
// in place. For series fields, index is the chart and item the series.
template <class V, class Records>
void charts(V& v, Records& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The anchor places the chart; the titles are literal text.
    [[maybe_unused]] auto& [id, kind, anchor, title, series, legend, data_labels, gridlines, style, x_title, y_title,
                            source, by_rows, pivot, text_sizes, title_look, x_title_look, y_title_look, hidden, stack,
                            frame_name, drawing_id] =
        records[i];
    for (std::size_t s = 0; s < series.size(); ++s) {
      [[maybe_unused]] auto& [name, categories, values, bubble_sizes, color, secondary, series_kind, smooth,
                              trendlines, explosion, point_explosions] = series[s];
      optional_formula(v, {RecordKind::Chart, "series.name", i, s}, name);
      optional_formula(v, {RecordKind::Chart, "series.categories", i, s}, categories);
      v.formula({RecordKind::Chart, "series.values", i, s}, values);
      optional_formula(v, {RecordKind::Chart, "series.bubbleSizes", i, s}, bubble_sizes);
    }
    optional_formula(v, {RecordKind::Chart, "source", i}, source);
    // The pivot link goes through sheet_link and not formula, so a visitor can treat its text
    // differently.
    if (pivot) v.sheet_link({RecordKind::Chart, "pivot", i}, *pivot);
  }
}

template <class V, class Records>
void sparklines(V& v, Records& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    [[maybe_unused]] auto& [cell, source, kind, color, markers] = records[i];
    // A copy, so an editor that changes the cell and then answers false leaves the stored one as
    // it was. The sparkline itself stays either way.
    CellRef moved = cell;
    if (v.cell({RecordKind::Sparkline, "cell", i}, moved)) {
      if constexpr (kEditing<Records>) cell = moved;
    }
    v.formula({RecordKind::Sparkline, "source", i}, source);
  }
}

template <class V, class Records>
void pivots(V& v, Records& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Calculated fields name source columns, not cells.
    [[maybe_unused]] auto& [id, name, source, anchor, rows, columns, values, filters, layout, grand_totals_rows,
                            grand_totals_cols, subtotals, subtotals_top, style, show_headers, last_range,
                            calculated_fields, values_on_rows, values_position, refreshable, unrefreshable,
                            file_parts] =
        records[i];
    v.formula({RecordKind::Pivot, "source", i}, source);
    // As with sparklines, the anchor is written back on true and the pivot stays either way; just
    // last_range is cleared when gone.
    CellRef moved = anchor;
    if (v.cell({RecordKind::Pivot, "anchor", i}, moved)) {
      if constexpr (kEditing<Records>) anchor = moved;
    }
    optional_range(v, {RecordKind::Pivot, "lastRange", i}, last_range);
  }
}

template <class V, class Records>
void edit_ranges(V& v, Records& records) {
  std::vector<bool> keep(records.size(), true);
  for (std::size_t i = 0; i < records.size(); ++i) {
    [[maybe_unused]] auto& [title, ranges, password, security_descriptor] = records[i];
    // Title and password play no part; a record goes once its last range is gone.
    keep[i] = range_list(v, {RecordKind::EditRange, "ranges", i}, ranges);
  }
  keep_only(records, keep);
}

// Print titles are spans of whole rows or columns, handed over as the rectangle they cover.
template <class V, class Span>
void title_span(V& v, FieldPlace at, Span& span, bool columns) {
  if (!span) return;
  // Title rows 2..4 become the cells from row 2, column 0 to row 4, column kLastCol, so an editor
  // can treat them as a normal range.
  RangeRef range = columns ? RangeRef{{0, span->first}, {core::kLastRow, span->second}}
                           : RangeRef{{span->first, 0}, {span->second, core::kLastCol}};
  [[maybe_unused]] const bool kept = v.range(at, range);
  if constexpr (kEditing<Span>) {
    if (!kept) {
      span.reset();
    } else {
      // Reads back just the axis the span describes; the full-length other axis is dropped.
      span = columns ? std::pair{range.start.col, range.end.col} : std::pair{range.start.row, range.end.row};
    }
  }
}

template <class V, class Print>
void print(V& v, Print& p) {
  [[maybe_unused]] auto& [orientation, paper, margins, print_area, title_rows, title_cols, scale, fit_to, gridlines,
                          headings, center_h, center_v, header, footer, row_breaks, col_breaks, different_first,
                          different_odd_even, first_header, first_footer, even_header, even_footer,
                          hf_scale_with_doc, hf_align_with_margins, fit_width, fit_height] = p;
  optional_range(v, {RecordKind::Print, "printArea"}, print_area);
  title_span(v, {RecordKind::Print, "titleRows"}, title_rows, false);
  title_span(v, {RecordKind::Print, "titleCols"}, title_cols, true);
}

// V is either a reading adapter or the editor itself, and S is const when reading. The order of
// the calls below fixes the order in which a visitor receives the references.
template <class V, class S>
void walk_sheet(V& v, S& sheet) {
  // Line settings, view positions, anchors of pictures, shapes, charts and slicers, and the
  // recalculation's spill maps are placements or caches, not references: the structural
  // edits move what needs moving of them by rules of their own.
  [[maybe_unused]] auto& [identity, name, cells, cell_pictures, cols, rows, default_col_width, default_row_height,
                          merges, freeze, split, tab_color, visibility, show_gridlines, show_headings, show_formulas,
                          show_zeros, right_to_left, zoom, cond_format_list, validation_list, table_list,
                          sheet_filter, comments, links, chart_list, images, shapes, sparkline_list, slicers,
                          pivot_list, protection, edit_range_list, print_settings, view_active, view_top_left, view,
                          passthrough, spilled_values, spill_areas] = sheet;
  // The answer isn't needed: merges is a plain list, with no record to remove when it runs empty.
  range_list(v, {RecordKind::Merge, "range"}, merges);
  cond_formats(v, cond_format_list);
  validations(v, validation_list);
  tables(v, table_list);
  autofilter(v, sheet_filter);
  cell_keys(v, {RecordKind::Comment, "cell"}, comments);
  hyperlinks(v, links);
  cell_keys(v, {RecordKind::CellPicture, "cell"}, cell_pictures);
  charts(v, chart_list);
  sparklines(v, sparkline_list);
  pivots(v, pivot_list);
  edit_ranges(v, edit_range_list);
  print(v, print_settings);
}

// Setting a place's sheet for a workbook walk.
struct OnSheet {
  ReferenceReader& reader;
  // Written into each place before it goes on to the reader, which is why the calls below take the
  // place by value, unlike those of ReadThrough. Unset, it marks places that belong to no sheet,
  // such as defined names.
  std::optional<std::size_t> sheet;
  void formula(FieldPlace at, const std::string& text) {
    at.sheet = sheet;
    reader.formula(at, text);
  }
  bool range(FieldPlace at, const RangeRef& range) {
    at.sheet = sheet;
    reader.range(at, range);
    return true;
  }
  bool cell(FieldPlace at, const CellRef& cell) {
    at.sheet = sheet;
    reader.cell(at, cell);
    return true;
  }
  void sheet_link(FieldPlace at, const std::string& text) {
    at.sheet = sheet;
    reader.sheet_link(at, text);
  }
};

// The order has to match RecordKind, whose value is used as the index. The size is fixed at 14, so
// a name too few would leave an empty view at the end.
constexpr std::array<std::string_view, 14> kRecordKindNames = {
    "merge", "condFormat", "validation", "table", "autoFilter", "comment", "hyperlink",
    "cellPicture", "chart", "sparkline", "pivot", "editRange", "print", "definedName"};

}  // namespace

std::string_view record_kind_name(RecordKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  // A value past the table gives ? instead of reading outside it.
  return index < kRecordKindNames.size() ? kRecordKindNames[index] : std::string_view("?");
}

// Joins record, index, field and item, leaving out what isn't set:
// condFormat[2].rule.colorScale.stop[1], or merge.range[0], as merges have no index.
std::string FieldPlace::text() const {
  std::string out(record_kind_name(record));
  if (index) out += "[" + std::to_string(*index) + "]";
  out += ".";
  out += field;
  if (item) out += "[" + std::to_string(*item) + "]";
  return out;
}

void read_references(const Sheet& sheet, ReferenceReader& reader) {
  ReadThrough through{reader};
  walk_sheet(through, sheet);
}

// The editor is the visitor here with no adapter between, so its answers decide what is kept; the
// sheet must be non-const for the editing branches to be compiled.
void edit_references(Sheet& sheet, ReferenceEditor& editor) { walk_sheet(editor, sheet); }

void read_references(const Workbook& workbook, ReferenceReader& reader) {
  // The place keeps its sheet unset for names, even for a name with a scope.
  OnSheet names{reader, std::nullopt};
  for (std::size_t i = 0; i < workbook.names.size(); ++i) {
    [[maybe_unused]] const auto& [name, scope, formula, comment, hidden] = workbook.names[i];
    names.formula({RecordKind::DefinedName, "formula", i}, formula);
  }
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    OnSheet on{reader, s};
    // as_const makes the sheet type const, which picks the reading branches; with a mutable Sheet
    // the editing ones would be compiled against this reader.
    walk_sheet(on, std::as_const(*workbook.sheets[s]));
  }
}

}  // namespace tabulon::model
