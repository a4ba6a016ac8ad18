// The page renderer: a paginated print job drawn as PDF pages. Cells, gridlines, fills,
// data bars, borders and headings are drawn here (page_render.cpp), cell text in
// cell_text.cpp, and what floats over the cells or sits in them in page_objects.cpp.
//
//   PrintJob job = page::paginate_workbook(book, options);
//   RenderedPdf pdf = render_pages_pdf(book, job.layouts, "Book1.xlsx", "/tmp/Book1.xlsx");
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/chart/scene.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/page/pagination.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::engine::print {

/// One rectangle of cells drawn on a page: edges in points, one more than the lines.
struct PageBlock {
  std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
  std::vector<float> col_edges;
  std::vector<float> row_edges;
  float pt_per_px = 0.75f;
  float scale = 1;
  const model::Sheet* sheet = nullptr;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

/// What one cell position draws, from the same appearance answers the grid paints.
struct CellRecord {
  std::uint32_t row = 0, col = 0;
  model::Style style;
  std::optional<std::uint32_t> fill;  ///< pdf colour
  bool conditional = false;
  std::optional<CfDataBar> data_bar;
  std::optional<CfIcon> icon;
  bool hide_value = false;
  bool sets_font_color = false;
  std::optional<core::RangeRef> merge;  ///< set at a merged area's top-left cell
};

/// A colour as the pdf library takes it (red in the lowest byte).
[[nodiscard]] constexpr std::uint32_t pdf_color(model::Rgb8 c) noexcept {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16);
}
/// A model colour resolved through the theme, `automatic` (0xRRGGBB) for Auto.
[[nodiscard]] std::uint32_t pdf_color_of(const model::Workbook& book, const model::Color& color,
                                         std::uint32_t automatic_rrggbb);

[[nodiscard]] Rect page_rect_of_range(const PageBlock& block, core::RangeRef range);
void draw_border_line(pdf::PdfPage& page, const model::Workbook& book, const model::BorderLine& line, float x1,
                      float y1, float x2, float y2, float base_width);

/// The pictures a render could not decode and left out, each once however many pages it
/// meets: a sheet's index with the picture's key there (an image's id, or a cell picture's
/// position with the top bit set).
using PicturesLeftOut = std::set<std::pair<std::size_t, std::uint64_t>>;

/// The document before it is written: for tests and for the writer.
[[nodiscard]] pdf::PdfDocument render_pages(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                                            std::string_view file_name, std::string_view path,
                                            PicturesLeftOut* left_out = nullptr);

struct RenderedPdf {
  std::string bytes;  ///< empty when the pages went to a sink
  std::uint64_t size = 0;
  std::size_t pages = 0;
  std::uint64_t missing_characters = 0;
  PicturesLeftOut pictures_left_out;
};
[[nodiscard]] RenderedPdf render_pages_pdf(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                                           std::string_view file_name, std::string_view path);
/// As above, the file handed to `sink` as each page is drawn, so no more than one page is held;
/// once `stopped` says so (asked before each page) no further page is drawn.
[[nodiscard]] RenderedPdf render_pages_pdf_to(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                                              std::string_view file_name, std::string_view path,
                                              const pdf::PdfStreamWriter::Sink& sink,
                                              const std::function<bool()>& stopped = {});

// --- cell text (cell_text.cpp) ---
struct CellTextContext {
  const model::Workbook* book = nullptr;
  const PageBlock* block = nullptr;
  std::span<const core::RangeRef> merges;  ///< those meeting the block
  float digit_scale = 1;                   ///< `print_digit_scale` of the book and block
};
/// Column widths count digits of the workbook's normal font, 7 sheet units each at its size.
/// Cell text is measured and drawn with its advances scaled by the factor that makes such a
/// digit that wide, as the grid does, so that what fits a column on screen fits it on paper.
[[nodiscard]] float print_digit_scale(const model::Workbook& book, const PageBlock& block);
void draw_cell_text(pdf::PdfPage& page, const CellTextContext& context, const CellRecord& record, Rect cell);
/// A conditional format's icon at the left of the cell, as the grid draws it.
void draw_cf_icon(pdf::PdfPage& page, const CfIcon& icon, Rect cell, float pt_per_px);
/// Greedy word wrap; a carriage return ends a line like a line feed (CR LF once).
[[nodiscard]] std::vector<std::string> wrap_cell_text(std::string_view text, int font_index, float size,
                                                      float max_width, float x_scale = 1);

// --- objects (page_objects.cpp) ---
struct SceneTransform {
  float x = 0, y = 0, scale = 1;
};
void draw_scene(pdf::PdfPage& page, const chart::Scene& scene, SceneTransform transform);
/// Sparklines, pictures, shapes and charts over the page's own cells, clipped to them.
void draw_page_objects(pdf::PdfPage& page, const model::Workbook& book, std::size_t sheet_index,
                       const PageBlock& main, PicturesLeftOut* left_out);
/// What became of an in-cell picture: drawn, left out as it cannot be decoded, or not tried as
/// its box is too narrow (the cell prints its text).
enum class CellPictureDrawn : std::uint8_t { Drawn, LeftOut, TooNarrow };
/// An in-cell picture in its box.
CellPictureDrawn draw_cell_picture(pdf::PdfPage& page, const model::CellPicture& picture, Rect cell, float pt_per_px);

}  // namespace tabulon::engine::print
