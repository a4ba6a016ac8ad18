// Page drawing: each operation checks its numbers and appends one group of content operators,
// in PDF's bottom-up space, as one line.
#include <cmath>
#include <limits>

#include "embedded_fonts.hpp"
#include "text_out.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {
namespace {

// The limit is tested before an operation appends, not after, so content can pass it by the length
// of one operation, and no operation is ever cut in half.
constexpr std::size_t kContentCap = 67'108'864;

bool finite(float v) { return std::isfinite(v); }
bool room(const PdfPage& page) { return page.content.size() <= kContentCap; }
// NaN, infinite and negative widths become 0, which PDF draws as the thinnest line the device can
// show.
float width_or_zero(float w) { return finite(w) && w > 0 ? w : 0; }

void append_line(PdfPage& page, std::string_view text) {
  page.content += text;
  page.content += '\n';
}

// Numbers joined by single spaces.
void append_nums(std::string& out, std::initializer_list<float> values) {
  bool first = true;
  for (float v : values) {
    if (!first) out += ' ';
    first = false;
    append_number(out, v);
  }
}

std::string nums(std::initializer_list<float> values) {
  std::string out;
  append_nums(out, values);
  return out;
}

// Only the low 24 bits count. Red is the lowest byte, so 0x0000FF gives red 1, green 0 and blue 0.
// The operator is added after the kept text, so fills and strokes share it.
void append_color(std::string& out, std::uint32_t rgb, bool stroke) {
  // Pages repeat a few colours: the last one's text is kept per thread.
  thread_local std::uint32_t last_rgb = 0;
  // This text must be that of last_rgb's starting value: a first call with black finds the colours
  // equal and uses it as it stands.
  thread_local std::string last_text = "0 0 0";
  if ((rgb & 0xFFFFFF) != last_rgb) {
    last_rgb = rgb & 0xFFFFFF;
    last_text.clear();
    append_nums(last_text, {static_cast<float>(rgb & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                            static_cast<float>((rgb >> 16) & 0xFF) / 255.0f});
  }
  out += last_text;
  out += stroke ? " RG" : " rg";
}

// Turns y over by taking it from the page height. The first point opens the path and the others
// add lines; callers have already refused lists of fewer than two points.
std::string path_points(const PdfPage& page, std::span<const Point> points, bool closed) {
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i)
    out += nums({points[i].x, page.height - points[i].y}) + (i == 0 ? " m " : " l ");
  if (closed) out += "h";
  return out;
}

// One bad coordinate makes the callers drop the whole path, since leaving out a single point would
// draw a different shape.
bool all_finite(std::span<const Point> points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return finite(p.x) && finite(p.y); });
}

// With neither flag set this would still stroke, so polygon and circle return early in that case.
std::string paint_operator(bool fill, bool stroke) { return fill && stroke ? " B" : fill ? " f" : " S"; }

}  // namespace

std::string color_text(std::uint32_t rgb, bool stroke) {
  std::string out;
  append_color(out, rgb, stroke);
  return out;
}

// Reads at most eight lengths and turns negative ones into 0. An empty result means a solid line,
// as callers put the text between the brackets of the dash operator.
std::string dash_text(std::span<const float> dashes) {
  const auto counted = dashes.first(std::min<std::size_t>(dashes.size(), 8));
  bool any_on = false;
  std::string out;
  for (float d : counted) {
    if (!finite(d)) return {};
    d = std::max(d, 0.0f);
    // PDF does not allow a dash array of zeros only, so a length counts only if it is still above
    // 0 at three decimals: 0.0004 * 1000 = 0.4 rounds to 0, and {0.0004, 0} gives a solid line.
    if (std::round(std::min(d, 10'000'000.0f) * 1000.0f) / 1000.0f > 0) any_on = true;
    if (!out.empty()) out += ' ';
    out += number_text(d);
  }
  return any_on ? out : std::string();
}

// The reference points into doc.pages, so it is valid only until the next page is added, which may
// move the vector's storage.
PdfPage& add_page(PdfDocument& doc, float width, float height) {
  // The pages of one sheet are much alike: the next starts with room for a little more than
  // the one before, so its content seldom grows by copying. The page before gives back what
  // it holds unused only when that is more than that little (a page grown by doubling holds
  // near half again), so a long document holds at most a thirty-second more than it needs.
  std::size_t room_for = 0;
  if (!doc.pages.empty()) {
    std::string& before = doc.pages.back().content;
    // With 3200 bytes of content, more than 100 unused bytes are given back, and the next page
    // reserves 3200 + 50. Those 50 spare bytes stay under the limit, so a next page of like size
    // is not copied again.
    if (before.capacity() - before.size() > before.size() / 32) before.shrink_to_fit();
    room_for = before.size() + before.size() / 64;
  }
  PdfPage& page = doc.pages.emplace_back();
  page.content.reserve(room_for);
  // Finiteness is tested first because clamp would let NaN through. A size that is not finite
  // becomes the Letter one.
  page.width = finite(width) ? std::clamp(width, 3.0f, 14'400.0f) : 612.0f;
  page.height = finite(height) ? std::clamp(height, 3.0f, 14'400.0f) : 792.0f;
  return page;
}

// Does not ask for room, and neither does restore_state: on a full page, drawing stops but saves
// and restores must still pair up.
void save_state(PdfPage& page) {
  append_line(page, "q");
  if (page.open_states < std::numeric_limits<std::uint32_t>::max()) ++page.open_states;
}

void restore_state(PdfPage& page) {
  // A restore without an open save is dropped, as an unmatched Q is an error in a content stream.
  if (page.open_states == 0) return;
  append_line(page, "Q");
  --page.open_states;
}

// A PDF clip can only shrink, so call this between save_state and restore_state to get the old
// clip back. Negative sizes become 0; left negative, the rectangle would reach the other way from
// its corner.
void clip_rect(PdfPage& page, float x, float y, float w, float h) {
  if (!room(page)) return;
  append_nums(page.content, {x, page.height - (y + h), std::max(w, 0.0f), std::max(h, 0.0f)});
  page.content += " re W n\n";
}

void fill_rect(PdfPage& page, float x, float y, float w, float h, std::uint32_t color) {
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h) || w <= 0 || h <= 0 || !room(page)) return;
  std::string& out = page.content;
  append_color(out, color, false);
  out += '\n';
  // PDF wants the lower-left corner: on a page 792 high, a box at y 72 and 20 high starts at 792 -
  // 92 = 700.
  append_nums(out, {x, page.height - (y + h), w, h});
  out += " re f\n";
}

// Unlike fill_rect this takes a zero width or height, which draws as a line. The empty dash array
// clears a pattern that an earlier dashed line left in the graphics state.
void stroke_rect(PdfPage& page, float x, float y, float w, float h, float line_width, std::uint32_t color) {
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h) || !room(page)) return;
  std::string& out = page.content;
  append_color(out, color, true);
  out += '\n';
  append_number(out, width_or_zero(line_width));
  out += " w [] 0 d\n";
  append_nums(out, {x, page.height - (y + h), w, h});
  out += " re S\n";
}

void dashed_line(PdfPage& page, float x1, float y1, float x2, float y2, float line_width, std::uint32_t color,
                 std::span<const float> dashes) {
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2) || !room(page)) return;
  // Cell borders and gridlines draw millions of these: written straight into the content.
  std::string& out = page.content;
  append_color(out, color, true);
  out += '\n';
  append_number(out, width_or_zero(line_width));
  out += " w [";
  if (!dashes.empty()) out += dash_text(dashes);
  out += "] 0 d\n";
  append_nums(out, {x1, page.height - y1});
  out += " m ";
  append_nums(out, {x2, page.height - y2});
  out += " l S\n";
}

// Empty dashes still write the dash operator, so a solid line after a dashed one comes out solid.
void line(PdfPage& page, float x1, float y1, float x2, float y2, float line_width, std::uint32_t color) {
  dashed_line(page, x1, y1, x2, y2, line_width, color, {});
}

// Written as one open path, so that the dash pattern runs on through the corners and the joins are
// round, which separate lines would not give.
void dashed_polyline(PdfPage& page, std::span<const Point> points, float line_width, std::uint32_t color,
                     std::span<const float> dashes) {
  if (points.size() < 2 || !all_finite(points) || !room(page)) return;
  append_line(page, color_text(color, true) + "\n" + number_text(width_or_zero(line_width)) + " w [" +
                        dash_text(dashes) + "] 0 d 1 j\n" + path_points(page, points, false) + " S");
}

void polygon(PdfPage& page, std::span<const Point> points, std::optional<std::uint32_t> fill,
             std::optional<Stroke> stroke) {
  if (points.size() < 2 || !all_finite(points) || (!fill && !stroke) || !room(page)) return;
  // Colours and line style go before the path, because PDF allows no state operators between
  // building a path and painting it.
  std::string text;
  if (fill) text += color_text(*fill, false) + "\n";
  if (stroke) text += color_text(stroke->color, true) + "\n" + number_text(width_or_zero(stroke->width)) + " w [] 0 d 1 j\n";
  append_line(page, text + path_points(page, points, true) + paint_operator(fill.has_value(), stroke.has_value()));
}

void circle(PdfPage& page, float cx, float cy, float r, std::optional<std::uint32_t> fill,
            std::optional<Stroke> stroke) {
  if (!finite(cx) || !finite(cy) || !finite(r) || r <= 0 || (!fill && !stroke) || !room(page)) return;
  std::string text;
  if (fill) text += color_text(*fill, false) + "\n";
  if (stroke) text += color_text(stroke->color, true) + "\n" + number_text(width_or_zero(stroke->width)) + " w [] 0 d\n";
  const float y = page.height - cy;
  // Four Bézier curves, one a quarter, stand for the circle. This factor sets how far the control
  // points lie along the tangents: about 5.52 for a radius of 10.
  const float k = 0.5522847f * r;
  text += nums({cx + r, y}) + " m ";
  text += nums({cx + r, y + k, cx + k, y + r, cx, y + r}) + " c ";
  text += nums({cx - k, y + r, cx - r, y + k, cx - r, y}) + " c ";
  text += nums({cx - r, y - k, cx - k, y - r, cx, y - r}) + " c ";
  text += nums({cx + k, y - r, cx + r, y - k, cx + r, y}) + " c h";
  append_line(page, text + paint_operator(fill.has_value(), stroke.has_value()));
}

void arc_points(float cx, float cy, float r, float a0, float a1, std::uint32_t n, std::uint32_t first,
                std::uint32_t last, std::vector<Point>& out) {
  // Single precision throughout, in this order, so every page draws the same points.
  const float steps = static_cast<float>(n);
  // The 64-bit counter lets the loop end even when last is the largest 32-bit value. With a0 = 0,
  // a1 = 2π and n = 4, step 1 is a quarter turn and gives the point (cx + r, cy). n is the
  // divisor, so it must not be 0.
  for (std::uint64_t i = first; i <= last; ++i) {
    const float angle = a0 + ((a1 - a0) * static_cast<float>(i)) / steps;
    out.push_back({cx + r * std::sin(angle), cy - r * std::cos(angle)});
  }
}

void draw_text(PdfPage& page, float x, float y, float size, int font_index, std::uint32_t color,
               std::string_view utf8, float angle, float stretch_by) {
  if (utf8.empty() || !finite(x) || !finite(y) || !finite(size) || size <= 0 || !room(page)) return;
  if (font_index < 0 || font_index > 11) font_index = 0;
  float s = 0, c = 1;
  // An angle that is not finite leaves s at 0 and c at 1, so the text is drawn level.
  if (finite(angle)) {
    s = std::sin(angle);
    c = std::cos(angle);
  }
  size = std::min(size, 10'000.0f);
  std::optional<std::string> embedded;
  // Text that fits WinAnsi stays in the standard font. Other text tries the embedded faces; an
  // empty result there means none is installed, and the standard font is used after all.
  if (!fits_winansi(utf8)) embedded = embedded_text_operators(page, font_index, size, utf8);
  std::string& out = page.content;
  if (!embedded) page.fonts_used[static_cast<std::size_t>(font_index)] = true;
  out += "BT\n";
  append_color(out, color, false);
  // The standard face stretched to the width the text was measured with (see text_width).
  float stretch = 100.0f * (finite(stretch_by) && stretch_by > 0 ? std::min(stretch_by, 10.0f) : 1.0f);
  if (!embedded) {
    static constexpr std::string_view kNames[] = {"\n/F1 ", "\n/F2 ", "\n/F3 ", "\n/F4 ",  "\n/F5 ",  "\n/F6 ",
                                                  "\n/F7 ", "\n/F8 ", "\n/F9 ", "\n/F10 ", "\n/F11 ", "\n/F12 "};
    out += kNames[font_index];
    append_number(out, size);
    out += " Tf";
    // The ratio makes the drawn run as long as the measured one: measured 55 against a standard 50
    // turns 100 into 110 percent. When either width is missing or 0, the run keeps its stretch.
    if (const std::optional<float> measured = sheet_text_width(font_index, size, utf8)) {
      const float standard = standard_text_width(font_index, size, utf8);
      if (standard > 0 && *measured > 0) stretch *= *measured / standard;
    }
  }
  if (std::fabs(stretch - 100.0f) >= 0.05f) {
    out += ' ';
    append_number(out, stretch);
    out += " Tz";
  }
  out += '\n';
  // A positive angle turns the text clockwise on the page: at π/2 the matrix is 0 -1 1 0, and the
  // line runs straight down.
  append_nums(out, {c, -s, s, c, x, page.height - y});
  out += " Tm\n";
  // The embedded operators select their own fonts, which is why no font was set for them above;
  // the colour, stretch and matrix already written apply to them too.
  if (embedded) {
    out += *embedded;
  } else {
    append_literal_string(out, utf8);
    out += " Tj";
  }
  // The scaling is text state, which outlives the text object.
  if (std::fabs(stretch - 100.0f) >= 0.05f) out += "\n100 Tz";
  out += "\nET\n";
}

void draw_image(PdfPage& page, float x, float y, float w, float h, std::span<const std::uint8_t> rgba,
                std::uint32_t pixel_width, std::uint32_t pixel_height) {
  const std::uint64_t pixels = std::uint64_t{pixel_width} * pixel_height;
  // The product is taken in 64 bits so it cannot wrap, and the buffer must hold four bytes for
  // each pixel before the loop reads it.
  if (pixels == 0 || pixels > 40'000'000 || rgba.size() < 4 * pixels) return;
  if (!finite(w) || !finite(h) || w <= 0 || h <= 0 || !finite(x) || !finite(y)) return;
  PdfImage image;
  image.width = pixel_width;
  image.height = pixel_height;
  image.rgb.resize(3 * pixels);
  std::vector<std::uint8_t> alpha(pixels);
  bool opaque = true;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    image.rgb[3 * i] = rgba[4 * i];
    image.rgb[3 * i + 1] = rgba[4 * i + 1];
    image.rgb[3 * i + 2] = rgba[4 * i + 2];
    alpha[i] = rgba[4 * i + 3];
    opaque = opaque && alpha[i] == 255;
  }
  if (!opaque) image.alpha = std::move(alpha);
  page.images.push_back(std::move(image));
  if (!room(page)) return;
  // PDF draws an image in a unit square, so the matrix scales it to w by h and puts its lower-left
  // corner in place. The image is already in the list, so the first one is /Im1.
  append_line(page, "q " + nums({w}) + " 0 0 " + nums({h, x, page.height - (y + h)}) + " cm /Im" +
                        std::to_string(page.images.size()) + " Do Q");
}

}  // namespace tabulon::pdf
