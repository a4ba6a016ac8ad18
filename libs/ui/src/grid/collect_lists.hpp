// Small lists the interface builds while it draws a frame: each walks its input once and
// returns a new list in input order.
//
//   auto panes = collect_pane_rects({{0, 40}, {40, 600}}, {{0, 100}, {100, 800}});  // 4 rects
//   auto up = collect_values_beyond(presets, 100, true);                           // 120, 140, …
//   auto merges = collect_intersecting_ranges(sheet.merges, pane_range);           // those in view
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/grid_geometry.hpp"
#include "tabulon/engine/filter_lists.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/editing.hpp"

namespace tabulon::ui {

/// Usable: every coordinate finite and min < max on both axes.
[[nodiscard]] bool is_usable_rect(const grid::RectF& rect) noexcept;

/// For each vertical span (top, bottom), for each horizontal span (left, right): the rectangle.
[[nodiscard]] std::vector<grid::RectF> collect_pane_rects(std::span<const std::pair<float, float>> vertical,
                                                          std::span<const std::pair<float, float>> horizontal);
/// Each rectangle intersected with the clip; only usable results.
[[nodiscard]] std::vector<grid::RectF> collect_visible_rects(std::span<const grid::RectF> rects, grid::RectF clip);
/// The screen rectangles of the ranges that meet the visible span, each with the hole of the
/// active cell's rectangle cut out: up to four strips (above, below, left, right), only the
/// usable ones. A hole that is not usable or does not overlap cuts nothing.
[[nodiscard]] std::vector<grid::RectF> collect_selection_shading(std::span<const core::RangeRef> ranges,
                                                                 const core::RangeRef& visible, grid::RectF hole,
                                                                 const grid::GridGeometry& geometry);
/// The ranges that overlap `area` on both axes (inclusive bounds).
[[nodiscard]] std::vector<core::RangeRef> collect_intersecting_ranges(std::span<const core::RangeRef> ranges,
                                                                      const core::RangeRef& area);
/// The values greater than the bound (`above`), else those less than it.
[[nodiscard]] std::vector<std::uint16_t> collect_values_beyond(std::span<const std::uint16_t> values,
                                                               std::uint16_t bound, bool above);

/// A coloured stretch of an editor's text: byte offsets and the reference colour index.
struct ReferenceSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint8_t color = 0;
};

/// The texts beginning with the prefix (bytes compared), at most `limit` of them.
[[nodiscard]] std::vector<std::string> collect_prefix_matches(std::span<const std::string> texts,
                                                              std::string_view prefix, std::size_t limit);
/// The reference split at ":", each part one step further along the absolute-reference cycle.
[[nodiscard]] std::vector<std::string> collect_toggled_reference_parts(std::string_view reference);
/// The highlights that end within the text's length, as coloured spans.
[[nodiscard]] std::vector<ReferenceSpan> collect_reference_spans(std::span<const HighlightRef> highlights,
                                                                 std::size_t length);
/// The "name" texts of the function catalogue's objects, in catalogue order.
[[nodiscard]] std::vector<std::string> collect_function_names(const engine::JsonValue& catalogue);

/// The non-negative integers of a JSON array; negatives, fractions and other values skipped.
[[nodiscard]] std::vector<std::uint64_t> collect_json_uints(const engine::JsonValue& array);
/// The whole-column ranges as A1 text ("C:E"); other ranges skipped.
[[nodiscard]] std::vector<std::string> collect_whole_column_refs(std::span<const core::RangeRef> ranges);
/// The whole-row ranges as "first:last" with one-based numbers ("3:5"); other ranges skipped.
[[nodiscard]] std::vector<std::string> collect_whole_row_refs(std::span<const core::RangeRef> ranges);
/// The texts of the checked filter items other than the exact "(Blanks)" entry.
[[nodiscard]] std::vector<std::string> collect_filter_values(std::span<const engine::FilterItem> items);

/// The text without the white space (space, tab, line breaks) at its two ends.
[[nodiscard]] std::string_view trim_white(std::string_view text) noexcept;

/// The string elements of a JSON array, copied; other elements skipped.
[[nodiscard]] std::vector<std::string> collect_json_strings(const engine::JsonValue& array);
/// The string elements of a JSON array as views into it (valid while the array lives).
[[nodiscard]] std::vector<std::string_view> collect_json_str_slices(const engine::JsonValue& array);
/// The names of the defined names not hidden, whatever their scope.
[[nodiscard]] std::vector<std::string> collect_visible_names(std::span<const model::DefinedName> names);
/// The Subtotal dialog's columns text split at ",", each piece trimmed and its ASCII letters
/// upper-cased (an empty piece stays an empty string).
[[nodiscard]] engine::JsonValue collect_subtotal_columns(std::string_view text);
/// The key texts strictly longer than the typed prefix that begin with it.
[[nodiscard]] std::vector<std::string_view> collect_keytip_extensions(std::span<const std::string_view> keys,
                                                                      std::string_view prefix);
/// The Solver Results reports whose check box is present and true in the dialog's fields:
/// "answer" for "answerReport", "limits" for "limitsReport".
[[nodiscard]] std::vector<std::string_view> collect_ticked_reports(const engine::JsonValue& fields);
/// The open warnings about macros: lower-cased they hold "macro", or they hold "VBA".
[[nodiscard]] std::vector<std::string_view> collect_macro_warnings(std::span<const std::string> warnings);
/// Each visible sheet's position in the workbook (all sheets counted, from 0) as text, and its name.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> collect_visible_sheet_entries(
    std::span<const model::CowPtr<model::Sheet>> sheets);
/// The positions of the options whose lower-cased text holds the filter text.
[[nodiscard]] std::vector<std::size_t> collect_matching_option_indices(std::span<const std::string> options,
                                                                       std::string_view filter);

/// One print area of Page Break Preview: its range and its page number as stored.
struct PageArea {
  core::RangeRef range;
  std::uint32_t page = 0;
  friend bool operator==(const PageArea&, const PageArea&) = default;
};
/// An object whose "range" is A1 text and whose "page" is a non-negative integer (kept modulo 2^32).
[[nodiscard]] std::optional<PageArea> parse_range_page_params(const engine::JsonValue& value);
/// The elements of a page list that name the sheet (exactly) and read as page areas.
[[nodiscard]] std::vector<PageArea> collect_page_areas(const engine::JsonValue& pages, std::string_view sheet);

}  // namespace tabulon::ui
