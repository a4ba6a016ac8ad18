/*
 * Builds short lists from rectangles, ranges, JSON and texts by filtering, cutting or splitting
 * the input, with no state kept between calls. is_usable_rect decides which cut rectangles survive
 * clipping and shading, and parse_range_page_params which elements become page areas. JSON is
 * tested for its type before it is read, so a wrong container gives an empty result and a wrong
 * element is skipped. Where views are returned instead of strings, they borrow the caller's text
 * or a literal.
 */
#include "grid/collect_lists.hpp"

#include <algorithm>
#include <cmath>

#include "tabulon/core/ascii.hpp"

namespace tabulon::ui {

bool is_usable_rect(const grid::RectF& r) noexcept {
  // The comparisons alone would let an infinite edge through. They are strict, so a rectangle of
  // zero width or height is not usable.
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom) &&
         r.left < r.right && r.top < r.bottom;
}

std::vector<grid::RectF> collect_pane_rects(std::span<const std::pair<float, float>> vertical,
                                            std::span<const std::pair<float, float>> horizontal) {
  std::vector<grid::RectF> out;
  out.reserve(vertical.size() * horizontal.size());
  // The vertical spans run outermost, so the panes come out row by row: upper left, upper right,
  // lower left, lower right for two spans each way.
  for (const auto& [top, bottom] : vertical)
    for (const auto& [left, right] : horizontal) out.push_back(grid::RectF{left, top, right, bottom});
  return out;
}

std::vector<grid::RectF> collect_visible_rects(std::span<const grid::RectF> rects, grid::RectF clip) {
  std::vector<grid::RectF> out;
  for (const grid::RectF& r : rects) {
    // A rectangle that misses the clip comes out reversed and is dropped below: 0 to 10 against a
    // clip of 20 to 30 gives left 20, right 10.
    const grid::RectF cut{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                          std::min(r.bottom, clip.bottom)};
    if (is_usable_rect(cut)) out.push_back(cut);
  }
  return out;
}

std::vector<grid::RectF> collect_selection_shading(std::span<const core::RangeRef> ranges,
                                                   const core::RangeRef& visible, grid::RectF hole,
                                                   const grid::GridGeometry& geometry) {
  std::vector<grid::RectF> out;
  for (const core::RangeRef& range : ranges) {
    // Range ends are inclusive, so a range that ends on the first visible row still passes.
    if (range.end.row < visible.start.row || range.start.row > visible.end.row || range.start.col > visible.end.col ||
        range.end.col < visible.start.col)
      continue;
    const grid::RectF r = geometry.range_rect(range);
    // Edges that merely touch are no overlap, and the range's rectangle then stays whole.
    const bool overlaps = is_usable_rect(hole) && hole.left < r.right && hole.right > r.left && hole.top < r.bottom &&
                          hole.bottom > r.top;
    if (!overlaps) {
      if (is_usable_rect(r)) out.push_back(r);
      continue;
    }
    // The side strips are held between these two edges so that they do not overlap the full-width
    // strips above and below. For a range 0 to 100 both ways and a hole 20 to 40 across and 30 to
    // 50 down, the strips are rows 0 to 30, rows 50 to 100, and beside the hole columns 0 to 20
    // and 40 to 100.
    const float top = std::max(hole.top, r.top), bottom = std::min(hole.bottom, r.bottom);
    const grid::RectF strips[] = {{r.left, r.top, r.right, hole.top},
                                  {r.left, hole.bottom, r.right, r.bottom},
                                  {r.left, top, hole.left, bottom},
                                  {hole.right, top, r.right, bottom}};
    // A hole that reaches past an edge of the range makes the strip on that side reversed, and the
    // test drops it.
    for (const grid::RectF& strip : strips)
      if (is_usable_rect(strip)) out.push_back(strip);
  }
  return out;
}

std::vector<core::RangeRef> collect_intersecting_ranges(std::span<const core::RangeRef> ranges,
                                                        const core::RangeRef& area) {
  std::vector<core::RangeRef> out;
  // One shared cell is enough, and the range is returned whole, not cut to the area.
  for (const core::RangeRef& r : ranges)
    if (r.start.row <= area.end.row && r.end.row >= area.start.row && r.start.col <= area.end.col &&
        r.end.col >= area.start.col)
      out.push_back(r);
  return out;
}

std::vector<std::uint16_t> collect_values_beyond(std::span<const std::uint16_t> values, std::uint16_t bound,
                                                 bool above) {
  std::vector<std::uint16_t> out;
  // A value equal to the bound is left out both ways: 90, 100, 110 with bound 100 gives 110 above
  // and 90 below.
  for (const std::uint16_t v : values)
    if (above ? v > bound : v < bound) out.push_back(v);
  return out;
}

std::vector<std::string> collect_prefix_matches(std::span<const std::string> texts, std::string_view prefix,
                                                std::size_t limit) {
  std::vector<std::string> out;
  out.reserve(4);
  for (const std::string& text : texts) {
    // Tested before adding, so a limit of 0 returns nothing. An empty prefix matches every text
    // and leaves the limit as the sole bound.
    if (out.size() >= limit) break;
    if (text.starts_with(prefix)) out.push_back(text);
  }
  return out;
}

std::vector<std::string> collect_toggled_reference_parts(std::string_view reference) {
  std::vector<std::string> out;
  out.reserve(4);
  std::size_t from = 0;
  while (true) {
    const std::size_t colon = reference.find(':', from);
    // Without a further colon the count is npos, which takes the rest of the text. "A1:B2" is
    // toggled as "A1" and then "B2"; a text without a colon gives one part.
    out.push_back(toggle_reference_part(reference.substr(from, colon == std::string_view::npos ? colon : colon - from)));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  return out;
}

std::vector<ReferenceSpan> collect_reference_spans(std::span<const HighlightRef> highlights, std::size_t length) {
  std::vector<ReferenceSpan> out;
  out.reserve(4);
  // A highlight that runs past the length is dropped, not shortened; one that ends exactly at it
  // is kept.
  for (const HighlightRef& h : highlights)
    if (h.end <= length) out.push_back(ReferenceSpan{h.start, h.end, h.color});
  return out;
}

std::vector<std::string> collect_function_names(const engine::JsonValue& catalogue) {
  std::vector<std::string> out;
  out.reserve(4);
  if (!catalogue.is_array()) return out;
  for (const engine::JsonValue& row : catalogue) {
    if (!row.is_object()) continue;
    const auto name = row.find("name");
    // Rows without a text name are skipped, so an index into the result need not match the
    // catalogue's.
    if (name != row.end() && name->is_string()) out.push_back(name->get<std::string>());
  }
  return out;
}

std::vector<std::uint64_t> collect_json_uints(const engine::JsonValue& array) {
  std::vector<std::uint64_t> out;
  out.reserve(4);
  if (!array.is_array()) return out;
  for (const engine::JsonValue& v : array) {
    // Unsigned numbers are taken first, so one too large for a signed 64-bit integer is not read
    // as signed below.
    if (v.is_number_unsigned()) {
      out.push_back(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
      if (v.get<std::int64_t>() >= 0) out.push_back(static_cast<std::uint64_t>(v.get<std::int64_t>()));
    } else if (v.is_number_float()) {
      // A whole number written with a fraction part ("2.0") is still a whole number.
      const double d = v.get<double>();
      // The upper bound is 2^64, the first double too large for the result type; casting it or
      // anything above would be undefined. 2.0 passes, while 2.5 fails because trunc gives 2.
      if (std::isfinite(d) && d >= 0.0 && d < 18446744073709551616.0 && std::trunc(d) == d)
        out.push_back(static_cast<std::uint64_t>(d));
    }
  }
  return out;
}

std::vector<std::string> collect_whole_column_refs(std::span<const core::RangeRef> ranges) {
  std::vector<std::string> out;
  out.reserve(4);
  // Both row limits must be met. A range over the whole sheet passes here and in
  // collect_whole_row_refs too.
  for (const core::RangeRef& r : ranges)
    if (r.start.row == 0 && r.end.row == core::kLastRow) out.push_back(r.to_a1());
  return out;
}

std::vector<std::string> collect_whole_row_refs(std::span<const core::RangeRef> ranges) {
  std::vector<std::string> out;
  out.reserve(4);
  // Stored rows count from 0, so a single row 4 becomes "5:5". Widening to 64 bits before adding 1
  // keeps the sum from wrapping.
  for (const core::RangeRef& r : ranges)
    if (r.start.col == 0 && r.end.col == core::kLastCol)
      out.push_back(std::to_string(std::uint64_t{r.start.row} + 1) + ":" + std::to_string(std::uint64_t{r.end.row} + 1));
  return out;
}

std::vector<std::string> collect_filter_values(std::span<const engine::FilterItem> items) {
  std::vector<std::string> out;
  out.reserve(4);
  for (const engine::FilterItem& item : items)
    if (item.selected && item.text != "(Blanks)") out.push_back(item.text);
  return out;
}

std::string_view trim_white(std::string_view text) noexcept {
  // A fixed set keeps the result independent of the locale. Both loops test for empty first, since
  // an all-white text shrinks to nothing and front() or back() would then be undefined.
  const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && white(text.front())) text.remove_prefix(1);
  while (!text.empty() && white(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> collect_json_strings(const engine::JsonValue& array) {
  std::vector<std::string> out;
  out.reserve(4);
  if (!array.is_array()) return out;
  for (const engine::JsonValue& v : array)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

std::vector<std::string_view> collect_json_str_slices(const engine::JsonValue& array) {
  std::vector<std::string_view> out;
  out.reserve(4);
  if (!array.is_array()) return out;
  // get_ref yields the string stored in the array; a view of the copy that get returns would
  // dangle at once.
  for (const engine::JsonValue& v : array)
    if (v.is_string()) out.push_back(v.get_ref<const std::string&>());
  return out;
}

std::vector<std::string> collect_visible_names(std::span<const model::DefinedName> names) {
  std::vector<std::string> out;
  out.reserve(4);
  // Nothing is merged, so a name defined in two scopes appears twice.
  for (const model::DefinedName& name : names)
    if (!name.hidden) out.push_back(name.name);
  return out;
}

engine::JsonValue collect_subtotal_columns(std::string_view text) {
  engine::JsonValue out = engine::JsonValue::array();
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    // Empty pieces keep their place: "a, b,,c" gives "A", "B", "", "C", and an empty text gives
    // one empty string.
    out.push_back(core::ascii_upper(trim_white(text.substr(from, comma == std::string_view::npos ? comma : comma - from))));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return out;
}

std::vector<std::string_view> collect_keytip_extensions(std::span<const std::string_view> keys, std::string_view prefix) {
  std::vector<std::string_view> out;
  out.reserve(4);
  // A key equal to the prefix is left out; an empty prefix returns every key that is not empty.
  for (const std::string_view key : keys)
    if (key.size() > prefix.size() && key.starts_with(prefix)) out.push_back(key);
  return out;
}

std::vector<std::string_view> collect_ticked_reports(const engine::JsonValue& fields) {
  constexpr std::pair<std::string_view, std::string_view> kReports[] = {{"answerReport", "answer"},
                                                                       {"limitsReport", "limits"}};
  std::vector<std::string_view> out;
  if (!fields.is_object()) return out;
  // The order follows the table above, not the JSON object. The views point at literals and so
  // outlive the fields.
  for (const auto& [field, report] : kReports) {
    const auto ticked = fields.find(field);
    // The type test must precede get, which throws on a value that is not a boolean; a 1 or "true"
    // does not count as ticked.
    if (ticked != fields.end() && ticked->is_boolean() && ticked->get<bool>()) out.push_back(report);
  }
  return out;
}

std::vector<std::string_view> collect_macro_warnings(std::span<const std::string> warnings) {
  std::vector<std::string_view> out;
  out.reserve(4);
  // "Macros" matches in any case, but "vba" in small letters does not. The views stay valid while
  // the warnings do.
  for (const std::string& warning : warnings)
    if (core::ascii_lower(warning).find("macro") != std::string::npos || warning.find("VBA") != std::string::npos)
      out.push_back(warning);
  return out;
}

std::vector<std::pair<std::string, std::string>> collect_visible_sheet_entries(
    std::span<const model::CowPtr<model::Sheet>> sheets) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(4);
  // Hidden sheets still use up a number: visible, hidden, visible gives "0" and "2".
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i]->visibility == model::Visibility::Visible) out.emplace_back(std::to_string(i), sheets[i]->name);
  return out;
}

std::vector<std::size_t> collect_matching_option_indices(std::span<const std::string> options, std::string_view filter) {
  std::vector<std::size_t> out;
  out.reserve(4);
  // The filter is compared as given, so the caller must pass it lower-cased: "su" finds "Sum",
  // "Su" does not.
  for (std::size_t i = 0; i < options.size(); ++i)
    if (core::ascii_lower(options[i]).find(filter) != std::string::npos) out.push_back(i);
  return out;
}

std::optional<PageArea> parse_range_page_params(const engine::JsonValue& value) {
  if (!value.is_object()) return std::nullopt;
  const auto range = value.find("range");
  const auto page = value.find("page");
  if (range == value.end() || !range->is_string() || page == value.end()) return std::nullopt;
  std::uint64_t number = 0;
  // Unlike collect_json_uints, this refuses a page written as 2.0.
  if (page->is_number_unsigned())
    number = page->get<std::uint64_t>();
  else if (page->is_number_integer() && page->get<std::int64_t>() >= 0)
    number = static_cast<std::uint64_t>(page->get<std::int64_t>());
  else
    return std::nullopt;
  const std::optional<core::RangeRef> parsed = core::RangeRef::parse_a1(range->get<std::string>());
  if (!parsed) return std::nullopt;
  // The cast keeps the low 32 bits, so 4294967297 becomes page 1.
  return PageArea{*parsed, static_cast<std::uint32_t>(number)};
}

std::vector<PageArea> collect_page_areas(const engine::JsonValue& pages, std::string_view sheet) {
  std::vector<PageArea> out;
  out.reserve(4);
  if (!pages.is_array()) return out;
  for (const engine::JsonValue& page : pages) {
    if (!page.is_object()) continue;
    const auto name = page.find("sheet");
    if (name == page.end() || !name->is_string() || name->get<std::string>() != sheet) continue;
    // An element whose range or page does not parse is skipped without ending the walk.
    if (std::optional<PageArea> area = parse_range_page_params(page)) out.push_back(*area);
  }
  return out;
}

}  // namespace tabulon::ui
