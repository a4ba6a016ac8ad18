#include "grid/collect_lists.hpp"

#include <algorithm>
#include <cmath>

namespace tabulon::ui {

bool is_usable_rect(const grid::RectF& r) noexcept {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom) &&
         r.left < r.right && r.top < r.bottom;
}

std::vector<grid::RectF> collect_pane_rects(std::span<const std::pair<float, float>> vertical,
                                            std::span<const std::pair<float, float>> horizontal) {
  std::vector<grid::RectF> out;
  out.reserve(vertical.size() * horizontal.size());
  for (const auto& [top, bottom] : vertical)
    for (const auto& [left, right] : horizontal) out.push_back(grid::RectF{left, top, right, bottom});
  return out;
}

std::vector<grid::RectF> collect_visible_rects(std::span<const grid::RectF> rects, grid::RectF clip) {
  std::vector<grid::RectF> out;
  for (const grid::RectF& r : rects) {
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
    if (range.end.row < visible.start.row || range.start.row > visible.end.row || range.start.col > visible.end.col ||
        range.end.col < visible.start.col)
      continue;
    const grid::RectF r = geometry.range_rect(range);
    const bool overlaps = is_usable_rect(hole) && hole.left < r.right && hole.right > r.left && hole.top < r.bottom &&
                          hole.bottom > r.top;
    if (!overlaps) {
      if (is_usable_rect(r)) out.push_back(r);
      continue;
    }
    const float top = std::max(hole.top, r.top), bottom = std::min(hole.bottom, r.bottom);
    const grid::RectF strips[] = {{r.left, r.top, r.right, hole.top},
                                  {r.left, hole.bottom, r.right, r.bottom},
                                  {r.left, top, hole.left, bottom},
                                  {hole.right, top, r.right, bottom}};
    for (const grid::RectF& strip : strips)
      if (is_usable_rect(strip)) out.push_back(strip);
  }
  return out;
}

std::vector<core::RangeRef> collect_intersecting_ranges(std::span<const core::RangeRef> ranges,
                                                        const core::RangeRef& area) {
  std::vector<core::RangeRef> out;
  for (const core::RangeRef& r : ranges)
    if (r.start.row <= area.end.row && r.end.row >= area.start.row && r.start.col <= area.end.col &&
        r.end.col >= area.start.col)
      out.push_back(r);
  return out;
}

std::vector<std::uint16_t> collect_values_beyond(std::span<const std::uint16_t> values, std::uint16_t bound,
                                                 bool above) {
  std::vector<std::uint16_t> out;
  for (const std::uint16_t v : values)
    if (above ? v > bound : v < bound) out.push_back(v);
  return out;
}

std::vector<std::string> collect_prefix_matches(std::span<const std::string> texts, std::string_view prefix,
                                                std::size_t limit) {
  std::vector<std::string> out;
  out.reserve(4);
  for (const std::string& text : texts) {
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
    out.push_back(toggle_reference_part(reference.substr(from, colon == std::string_view::npos ? colon : colon - from)));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  return out;
}

std::vector<ReferenceSpan> collect_reference_spans(std::span<const HighlightRef> highlights, std::size_t length) {
  std::vector<ReferenceSpan> out;
  out.reserve(4);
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
    if (name != row.end() && name->is_string()) out.push_back(name->get<std::string>());
  }
  return out;
}

std::vector<std::uint64_t> collect_json_uints(const engine::JsonValue& array) {
  std::vector<std::uint64_t> out;
  out.reserve(4);
  if (!array.is_array()) return out;
  for (const engine::JsonValue& v : array) {
    if (v.is_number_unsigned()) {
      out.push_back(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
      if (v.get<std::int64_t>() >= 0) out.push_back(static_cast<std::uint64_t>(v.get<std::int64_t>()));
    } else if (v.is_number_float()) {
      // A whole number written with a fraction part ("2.0") is still a whole number.
      const double d = v.get<double>();
      if (std::isfinite(d) && d >= 0.0 && d < 18446744073709551616.0 && std::trunc(d) == d)
        out.push_back(static_cast<std::uint64_t>(d));
    }
  }
  return out;
}

std::vector<std::string> collect_whole_column_refs(std::span<const core::RangeRef> ranges) {
  std::vector<std::string> out;
  out.reserve(4);
  for (const core::RangeRef& r : ranges)
    if (r.start.row == 0 && r.end.row == core::kLastRow) out.push_back(r.to_a1());
  return out;
}

std::vector<std::string> collect_whole_row_refs(std::span<const core::RangeRef> ranges) {
  std::vector<std::string> out;
  out.reserve(4);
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

std::optional<PageArea> parse_range_page_params(const engine::JsonValue& value) {
  if (!value.is_object()) return std::nullopt;
  const auto range = value.find("range");
  const auto page = value.find("page");
  if (range == value.end() || !range->is_string() || page == value.end()) return std::nullopt;
  std::uint64_t number = 0;
  if (page->is_number_unsigned())
    number = page->get<std::uint64_t>();
  else if (page->is_number_integer() && page->get<std::int64_t>() >= 0)
    number = static_cast<std::uint64_t>(page->get<std::int64_t>());
  else
    return std::nullopt;
  const std::optional<core::RangeRef> parsed = core::RangeRef::parse_a1(range->get<std::string>());
  if (!parsed) return std::nullopt;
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
    if (std::optional<PageArea> area = parse_range_page_params(page)) out.push_back(*area);
  }
  return out;
}

}  // namespace tabulon::ui
