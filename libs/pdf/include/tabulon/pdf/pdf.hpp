// The PDF library: a document of drawn pages, the operations that draw on a page, text widths
// and the writer that turns the document into the bytes of one PDF 1.7 file. It knows no
// workbook. Page geometry is in points with the origin at the page's top-left corner.
//
//   pdf::PdfDocument doc;
//   pdf::draw_text(pdf::add_page(doc, 612, 792), 72, 72, 11, 0, 0x000000, "Total");
//   std::string bytes = pdf::write_document(std::move(doc));
//
// A page's `missing_characters` counts what no installed face could show; read it before the
// document is handed to the writer, which consumes it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::pdf {

/// Base font and resource index: 4 × family + bold + 2 × italic over Helvetica, Times, Courier.
inline constexpr std::array<std::string_view, 12> PDF_BASE_FONTS = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique"};

enum class FontFamily : std::uint8_t { Helvetica = 0, Times = 1, Courier = 2 };

struct PdfImage {
  std::vector<std::uint8_t> rgb;                   // 3 bytes a pixel, rows top to bottom
  std::optional<std::vector<std::uint8_t>> alpha;  // absent when every pixel is opaque
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PdfPage {
  std::string content;  // one operator group a line, each ending in a line feed
  std::vector<PdfImage> images;
  std::array<bool, 12> fonts_used{};
  float width = 612;
  float height = 792;
  std::uint32_t open_states = 0;
  // Text the standard fonts cannot show is drawn in embedded faces: for each face drawn in
  // (the face's number), the glyph ids used and the character each stands for.
  std::map<int, std::map<std::uint16_t, char32_t>> embedded_glyphs;
  // Characters no installed face holds, drawn as "?".
  std::uint64_t missing_characters = 0;
};

struct PdfDocument {
  std::vector<PdfPage> pages;
  std::string title;
  std::string author;
  std::string creator;  // empty: "Merrow Tessel"
};

// --- text encodings and the writer ---
std::string number_text(float v);
std::uint8_t winansi_byte(char32_t c);
std::string literal_string(std::string_view utf8);
std::string info_string(std::string_view utf8);
std::vector<std::uint8_t> run_length_encode(std::span<const std::uint8_t> bytes);
/// The whole document as one file's bytes.
std::string write_document(PdfDocument document);

/// A PDF written page by page into `sink` as the pages are added, so what it holds is one page
/// and a few bytes a page, however many there are; `finish` writes the fonts, the page tree
/// and the cross-reference table and gives the file's size. No page (none added) is one blank
/// Letter page.
class PdfStreamWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit PdfStreamWriter(Sink sink);
  ~PdfStreamWriter();
  PdfStreamWriter(const PdfStreamWriter&) = delete;
  PdfStreamWriter& operator=(const PdfStreamWriter&) = delete;
  void add_page(PdfPage page);
  [[nodiscard]] std::size_t pages() const noexcept;
  std::uint64_t finish(std::string_view title, std::string_view author, std::string_view creator = {});

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// --- drawing ---
/// Colours are RGB with red in the lowest byte.
std::string color_text(std::uint32_t rgb, bool stroke);
std::string dash_text(std::span<const float> dashes);

struct Point {
  float x = 0;
  float y = 0;
};
struct Stroke {
  std::uint32_t color = 0;
  float width = 1;
};

PdfPage& add_page(PdfDocument& doc, float width, float height);
void save_state(PdfPage& page);
void restore_state(PdfPage& page);
void clip_rect(PdfPage& page, float x, float y, float w, float h);
void fill_rect(PdfPage& page, float x, float y, float w, float h, std::uint32_t color);
void stroke_rect(PdfPage& page, float x, float y, float w, float h, float line_width, std::uint32_t color);
void dashed_line(PdfPage& page, float x1, float y1, float x2, float y2, float line_width, std::uint32_t color,
                 std::span<const float> dashes);
void line(PdfPage& page, float x1, float y1, float x2, float y2, float line_width, std::uint32_t color);
void dashed_polyline(PdfPage& page, std::span<const Point> points, float line_width, std::uint32_t color,
                     std::span<const float> dashes);
void polygon(PdfPage& page, std::span<const Point> points, std::optional<std::uint32_t> fill,
             std::optional<Stroke> stroke);
void circle(PdfPage& page, float cx, float cy, float r, std::optional<std::uint32_t> fill,
            std::optional<Stroke> stroke);
/// Appends the points of an arc, one per step i from `first` to `last` (none when first >
/// last), at angle a0 + (a1 - a0) * i / n radians: angle 0 lies straight above the centre
/// (y grows downward) and growing angles turn towards positive x. Pie and doughnut slices
/// are drawn as polygons through them.
void arc_points(float cx, float cy, float r, float a0, float a1, std::uint32_t n, std::uint32_t first,
                std::uint32_t last, std::vector<Point>& out);
/// y is the baseline; the angle is in radians. Text outside the standard fonts' character set
/// is drawn in an embedded face (see `page.embedded_glyphs`). `stretch` widens (above 1) or
/// narrows the run along its line: it is then `stretch` times `text_width` long.
void draw_text(PdfPage& page, float x, float y, float size, int font_index, std::uint32_t color,
               std::string_view utf8, float angle = 0, float stretch = 1);
void draw_image(PdfPage& page, float x, float y, float w, float h, std::span<const std::uint8_t> rgba,
                std::uint32_t pixel_width, std::uint32_t pixel_height);

// --- fonts ---
FontFamily map_font_family(std::string_view name);
constexpr int font_index(FontFamily family, bool bold, bool italic) {
  return 4 * static_cast<int>(family) + (bold ? 1 : 0) + (italic ? 2 : 0);
}
std::optional<char> width_proxy(char32_t c);
/// The width of the text as `draw_text` shows it.
float text_width(int font_index, float size, std::string_view utf8);

/// The folder under which the embedded faces are looked for ("/" unless set); faces already
/// loaded are dropped. For tests and for callers with their own font root.
void set_font_root(const std::filesystem::path& root);

}  // namespace tabulon::pdf
