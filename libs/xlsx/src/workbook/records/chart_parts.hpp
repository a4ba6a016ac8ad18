// Chart parts, classic and extended, read and written; the references of their series
// resolved against the workbook for the cached values a part carries.
//
//   std::string part = detail::write_chart_part(workbook, 0, chart);
//   auto values = series_cache_values(workbook, 0, "Sheet1!$B$2:$B$9");   // 8 values
//   std::optional<model::Chart> back = read_chart_part(*root);
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// Most cells one series reference caches.
inline constexpr std::size_t kMaxSeriesCacheCells = 100'000;

/// Most data points one chart keeps from a file: the points a saved series caches, so a
/// chart read and saved again keeps all it draws.
inline constexpr std::size_t kMaxChartPoints = kMaxSeriesCacheCells;

/// A chart part (classic or extended) parsed without what the model never reads: the points
/// a reference caches are dropped as they are parsed (the values are the cells'), but for
/// the first, which titles read, and literal points past kMaxChartPoints over the part are
/// dropped with `points_dropped` set. Missing: the warning "missing part {}" and nothing;
/// damaged: the warning "skipped {}: {}" and nothing; a size limit is the error.
[[nodiscard]] XlsxResult<std::optional<XmlElement>> read_chart_part_xml(PackageReader& package, std::string_view name,
                                                                        std::vector<std::string>& warnings,
                                                                        bool& points_dropped);

/// A reference of a chart resolved to a sheet and a normalised rectangle.
struct ChartReference {
  std::size_t sheet = 0;
  core::RangeRef range;
};

/// One reference (cell, range, whole rows or columns) on the chart's sheet or one named
/// sheet; nothing for anything else.
[[nodiscard]] std::optional<ChartReference> resolve_chart_reference(const model::Workbook& workbook,
                                                                    std::size_t sheet_index,
                                                                    std::string_view formula);
/// The values a reference covers, row by row, cut to the sheet's used range; nothing when it
/// does not resolve, misses the used range or holds more than kMaxSeriesCacheCells cells.
[[nodiscard]] std::optional<std::vector<core::Value>> series_cache_values(const model::Workbook& workbook,
                                                                         std::size_t sheet_index,
                                                                         std::string_view formula);
/// Whether a series name is written as a reference: it starts with "=", or it is one
/// reference naming a sheet or carrying a "$". A bare address such as "Q1" is a literal name.
[[nodiscard]] bool series_name_is_reference(std::string_view name);
/// The model's name for a reference read from a file: kept a reference by the rule above.
[[nodiscard]] std::string series_name_from_reference(std::string_view formula);
/// A trimmed finite decimal number with an optional "+"; nothing otherwise.
[[nodiscard]] std::optional<double> parse_chart_number(std::string_view text);
/// The texts of the `r` runs of each `p` paragraph of a `rich` element, paragraphs joined
/// by line feeds; nothing when that is empty.
[[nodiscard]] std::optional<std::string> rich_text_paragraphs(const XmlElement& rich);
/// The six kinds stored as extended chart parts.
[[nodiscard]] bool is_extended_chart_kind(model::ChartKind kind) noexcept;

/// A classic chart part; nothing when it holds no plot group this reader knows.
[[nodiscard]] std::optional<model::Chart> read_chart_part(const XmlElement& root);
/// The workbook's `_xlchart.*` names (lower case) and the references they hold.
using ChartNames = std::map<std::string, std::string>;
/// An extended chart part, its `_xlchart` names resolved through `names`; nothing without a
/// supported series.
[[nodiscard]] std::optional<model::Chart> read_chartex_part(const XmlElement& root, const ChartNames& names);

namespace detail {

/// The `c:chartSpace` part text of a classic chart.
[[nodiscard]] std::string write_chart_part(const model::Workbook& workbook, std::size_t sheet_index,
                                           const model::Chart& chart);
/// The `cx:chartSpace` part text of an extended chart; every data reference is appended to
/// `chart_names` and written as `_xlchart.v1.{k}`.
[[nodiscard]] std::string write_chartex_part(const model::Workbook& workbook, std::size_t sheet_index,
                                             const model::Chart& chart, std::vector<std::string>& chart_names);
/// A `c:title` of rich text, one paragraph per line, in its stored size and look (theme colours
/// are written as the RGB `theme` gives them).
[[nodiscard]] std::string write_chart_title(const std::string& text, std::optional<float> size = std::nullopt,
                                            const model::ChartTextLook& look = {},
                                            const model::Theme* theme = nullptr);
/// A text size in points as the part writes it: hundredths of a point, within 1 to 4000 points.
[[nodiscard]] std::uint32_t size_hundredths(float points);
/// The constant style and colour parts beside an extended chart.
[[nodiscard]] std::string write_chart_style_part();
[[nodiscard]] std::string write_chart_colors_part();

}  // namespace detail
}  // namespace tabulon::xlsx
