// What the chart tests share: a measurer whose widths are easy to work out by hand, small
// workbooks written cell by cell, and scene lookups.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/chart/chart.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::chart::testing {

/// Each character is 0.5 x size wide, 0.55 x size in bold.
class FixedMeasure final : public TextMeasure {
 public:
  float text_width(std::string_view text, float size, bool bold) const override {
    return static_cast<float>(core::utf8_length(text)) * size * (bold ? 0.55F : 0.5F);
  }
};

/// One series "S" of the given values and colour over the given categories.
inline ChartData one_series(std::vector<std::optional<double>> values, std::vector<std::string> categories,
                            Rgba color) {
  ChartData data;
  data.categories = std::move(categories);
  SeriesData s;
  s.name = "S";
  s.values = std::move(values);
  s.color = color;
  data.series.push_back(std::move(s));
  return data;
}

/// Writes a value into a cell given as "B2"; `style` is a style index.
inline void put(model::Workbook& wb, std::size_t sheet, std::string_view cell, core::Value value,
                std::uint32_t style = 0) {
  const auto ref = core::CellRef::parse_a1(cell);
  model::Cell c;
  c.value = std::move(value);
  c.style = style;
  wb.sheet_mut(sheet)->set_cell(ref->row, ref->col, std::move(c));
}

inline void put(model::Workbook& wb, std::string_view cell, double number) {
  put(wb, 0, cell, core::Value::number(number));
}

inline void put(model::Workbook& wb, std::string_view cell, std::string_view text) {
  put(wb, 0, cell, core::Value::text_from_str(text));
}

/// The style index of a style with this number-format code.
inline std::uint32_t format_style(model::Workbook& wb, std::string code) {
  model::Style style;
  style.num_fmt = std::make_shared<const std::string>(std::move(code));
  return wb.styles.intern(std::move(style));
}

/// The items of one variant, in order.
template <class T>
std::vector<T> items_of(const Scene& scene) {
  std::vector<T> out;
  for (const ChartItem& item : scene) {
    if (const T* typed = std::get_if<T>(&item)) out.push_back(*typed);
  }
  return out;
}

}  // namespace tabulon::chart::testing

namespace tabulon::chart {

// Failure messages show items in their one-line form.
inline void PrintTo(const Rect& item, std::ostream* os) { *os << item_text(item); }
inline void PrintTo(const Polyline& item, std::ostream* os) { *os << item_text(item); }
inline void PrintTo(const Polygon& item, std::ostream* os) { *os << item_text(item); }
inline void PrintTo(const Wedge& item, std::ostream* os) { *os << item_text(item); }
inline void PrintTo(const Circle& item, std::ostream* os) { *os << item_text(item); }
inline void PrintTo(const Text& item, std::ostream* os) { *os << item_text(item); }

}  // namespace tabulon::chart
