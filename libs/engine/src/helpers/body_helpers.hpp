// Small lookups and tests that command bodies of other modules share: ink proximity, the
// default axis title, pivot field lookups by name, naming the source sheet of moved
// formulas, and the outline-group span tests.
//
//   bool near = ink_any_point_near(stroke, 10.0f, 10.0f, 40.0f, 20.0f);
//   auto pos = position_named_ignore_case(pivot.values, "sum of SALES");
//   formula::Expr tree = std::move(expr).rewrite(SheetQualifier{"Data"});
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/formula/expr.hpp"
#include "tabulon/model/pivot.hpp"

namespace tabulon::engine {

/// A point of an ink stroke, in the units of the box it is tested against.
struct InkPoint {
  float x = 0;
  float y = 0;
};

/// Whether some point of the stroke lies closer to (x, y) than 0.15 of the box's smaller
/// side, that side counted as at least 8.
[[nodiscard]] bool ink_any_point_near(std::span<const InkPoint> stroke, float x, float y, float width,
                                      float height) noexcept;

/// "Axis Title".
[[nodiscard]] std::string default_axis_title();

// Pivot field lookups; names compare byte by byte with ASCII letters folded, first match wins.
/// Some value field summarises the source column `name`.
[[nodiscard]] bool any_string_eq_ignore_case(std::span<const model::PivotValue> values, std::string_view name);
/// Position of the first value field whose display name is `name`.
[[nodiscard]] std::optional<std::size_t> position_named_ignore_case(std::span<const model::PivotValue> values,
                                                                    std::string_view name);
/// Some filter field is over the source column `name`.
[[nodiscard]] bool any_named_ignore_case(std::span<const model::PivotFilter> filters, std::string_view name);
/// The first row or column field over the source column `name`, or null.
[[nodiscard]] const model::PivotField* find_named_ignore_case(std::span<const model::PivotField> fields,
                                                              std::string_view name);

/// A node mapping for `Expr::rewrite`: references that name no sheet get `sheet`.
[[nodiscard]] formula::Expr qualify_sheetless_reference(std::string_view sheet, formula::Expr&& node);

/// The span of lines (rows or columns) a show or hide command acts on, both inclusive.
struct LineSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};
/// The group [start, end] shares a line with the span.
[[nodiscard]] bool outline_group_overlaps_span(LineSpan span, std::uint32_t start, std::uint32_t end) noexcept;
/// The line right after the group (never wrapping past the last line) lies in the span.
[[nodiscard]] bool line_after_group_in_span(LineSpan span, std::uint32_t start, std::uint32_t end) noexcept;

}  // namespace tabulon::engine
