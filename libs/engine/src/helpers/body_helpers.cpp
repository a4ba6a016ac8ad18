/*
 * Answers its questions by linear scans or by comparing closed intervals, without keeping state
 * between calls. Empty input gives false, no position or null, and only the formula helper changes
 * what it is given.
 */
#include "helpers/body_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tabulon/core/ascii.hpp"

namespace tabulon::engine {

bool ink_any_point_near(std::span<const InkPoint> stroke, float x, float y, float width, float height) noexcept {
  // fmin keeps the other side when one is NaN; fmax turns a NaN into the floor of 8.
  const float threshold = std::fmax(std::fmin(width, height), 8.0f) * 0.15f;
  // The comparison is strict: a 40 by 20 box gives 20 * 0.15 = 3, so a point exactly 3 away does
  // not count. A 4 by 4 box uses the floor: 8 * 0.15 = 1.2.
  return std::any_of(stroke.begin(), stroke.end(), [&](const InkPoint& p) {
    const float dx = x - p.x;
    const float dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy) < threshold;
  });
}

std::string default_axis_title() { return "Axis Title"; }

bool any_string_eq_ignore_case(std::span<const model::PivotValue> values, std::string_view name) {
  return std::any_of(values.begin(), values.end(),
                     [&](const model::PivotValue& v) { return core::eq_ignore_ascii_case(v.source_col, name); });
}

std::optional<std::size_t> position_named_ignore_case(std::span<const model::PivotValue> values,
                                                      std::string_view name) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (core::eq_ignore_ascii_case(values[i].name, name)) return i;
  }
  return std::nullopt;
}

bool any_named_ignore_case(std::span<const model::PivotFilter> filters, std::string_view name) {
  return std::any_of(filters.begin(), filters.end(),
                     [&](const model::PivotFilter& f) { return core::eq_ignore_ascii_case(f.source_col, name); });
}

const model::PivotField* find_named_ignore_case(std::span<const model::PivotField> fields, std::string_view name) {
  auto it = std::find_if(fields.begin(), fields.end(),
                         [&](const model::PivotField& f) { return core::eq_ignore_ascii_case(f.source_col, name); });
  // The pointer refers to the caller's own element, so it is valid only as long as that storage
  // is.
  return it == fields.end() ? nullptr : &*it;
}

formula::Expr qualify_sheetless_reference(std::string_view sheet, formula::Expr&& node) {
  // Other node kinds, and references that already name a sheet, pass through unchanged.
  if (auto* ref = node.get_if<formula::Reference>(); ref && std::holds_alternative<formula::NoSheet>(ref->sheet)) {
    // Edits the node in place through `ref`, so this has to happen before the node is moved out.
    ref->sheet = formula::SingleSheet{std::string(sheet)};
  }
  return std::move(node);
}

bool outline_group_overlaps_span(LineSpan span, std::uint32_t start, std::uint32_t end) noexcept {
  return start <= span.last && end >= span.first;
}

bool line_after_group_in_span(LineSpan span, std::uint32_t start, std::uint32_t end) noexcept {
  (void)start;
  const std::uint32_t after = end == std::numeric_limits<std::uint32_t>::max() ? end : end + 1;
  return span.first <= after && after <= span.last;
}

}  // namespace tabulon::engine
