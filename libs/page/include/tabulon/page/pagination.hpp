// How a sheet or a workbook splits into printed pages. A pure function of the workbook and
// the options: printing, the print preview and the Page Layout view all call it.
//
//   auto options = parse_print_options("all", std::nullopt, std::nullopt);   // or an error text
//   PrintJob job = paginate_workbook(workbook, *options);
//   for (const PrintLayout& sheet : job.layouts) { /* sheet.pages, sheet.row_bands, ... */ }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/print_settings.hpp"

namespace tabulon::model {
struct Sheet;
struct Workbook;
}  // namespace tabulon::model

namespace tabulon::page {

/// Most pages of one sheet and of a whole job, and most bands of one axis, where pages are
/// listed to be looked at (the preview, the Page Layout view).
inline constexpr std::size_t kPageLimit = 2000;
/// The same where every page is written (an export, a print): far past any real print, it
/// bounds the page list a hostile sheet could ask for.
inline constexpr std::size_t kWrittenPageLimit = 1'000'000;

struct PrintOptions {
  std::optional<core::RangeRef> range;  ///< on the active sheet, instead of its own print range
  bool all_sheets = false;
  std::optional<bool> fit_to_page;  ///< absent: the sheet's own `fit_to`
  std::size_t page_limit = kPageLimit;
};

using Band = std::pair<std::uint32_t, std::uint32_t>;  ///< first and last line, inclusive

struct PrintLayout {
  model::PrintSettings settings;
  std::vector<Band> row_bands;
  std::vector<Band> col_bands;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;  ///< (row band, column band)
  std::size_t sheet = 0;
  std::array<float, 4> margins{};  ///< left, right, top, bottom in points
  float header = 0, footer = 0;    ///< header and footer distances in points
  core::RangeRef range;
  std::optional<Band> title_rows;
  std::optional<Band> title_cols;
  float page_width = 612, page_height = 792;  ///< points, orientation applied
  float scale = 1;
  float heading_width = 0, heading_height = 0;  ///< sheet pixels
  bool honour_breaks = true;
  std::size_t page_limit = kPageLimit;  ///< most pages and most bands of an axis listed
  bool cut = false;  ///< the sheet needs more bands or pages than the limits let it list
};

/// A print job: the sheets in order, and the sheets left out because the job was full.
struct PrintJob {
  std::vector<PrintLayout> layouts;
  std::size_t page_limit = kPageLimit;  ///< the options' limit, for the whole job
  std::vector<std::size_t> left_out;  ///< sheet indices
  std::optional<std::size_t> cut_short;  ///< the sheet whose last pages did not fit
  [[nodiscard]] std::size_t page_count() const noexcept;
};

/// The options of a print command from its `sheets`, `range` and `fitToPage` values; the
/// error is the message to show.
[[nodiscard]] std::expected<PrintOptions, std::string> parse_print_options(std::optional<std::string_view> sheets,
                                                                          std::optional<std::string_view> range,
                                                                          std::optional<bool> fit_to_page);

/// Portrait size in points of a paper name, compared ignoring ASCII case, spaces, "-" and "_".
[[nodiscard]] std::optional<std::pair<float, float>> paper_size_points(std::string_view name);

/// What the sheet prints when no range is given.
[[nodiscard]] std::optional<core::RangeRef> print_extent(const model::Sheet& sheet);

/// None only when the index is no sheet of the workbook.
[[nodiscard]] std::optional<PrintLayout> print_layout_sheet(const model::Workbook& book, std::size_t sheet,
                                                            const PrintOptions& options,
                                                            std::optional<core::RangeRef> range);

/// Row and column bands of the layout, at most `band_limit` of each. With `reach` the bands
/// run from A1 to at least that cell, the printed range keeping exactly the bands it prints
/// with (the Page Layout view's pages).
[[nodiscard]] std::pair<std::vector<Band>, std::vector<Band>> print_bands(
    const model::Sheet& sheet, const PrintLayout& layout, std::size_t band_limit,
    std::optional<core::CellRef> reach = std::nullopt);

/// Stores the flag, bands the layout again and rebuilds its pages (down, then over).
void paginate_layout(const model::Sheet& sheet, PrintLayout& layout, bool honour_breaks);

[[nodiscard]] PrintJob paginate_workbook(const model::Workbook& book, const PrintOptions& options);

}  // namespace tabulon::page
