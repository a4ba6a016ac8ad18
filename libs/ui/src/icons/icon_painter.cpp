/*
 * Draws an icon by replaying its list of shapes into an ImGui draw list. `paint_icon` fits a
 * square into the given rectangle, derives the faint colour once, and hands each shape to
 * `paint_op`, which scales grid coordinates through `Canvas` and picks colours through `resolve`.
 * Shapes are painted in list order, so later ones cover earlier ones. A separate table maps names
 * to icon kinds for callers that hold only a text.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "icons/icon_ops.hpp"
#include "icons/icons.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {
namespace {

using icons::Ink;
using icons::IconOp;
using icons::Prim;

// Names are matched as a whole and need not equal the enumerator: "text" means `TextBox`. If a
// name stood here twice, the first row would win.
constexpr NamedIcon kNamed[] = {
    {"check", IconKind::Check},
    {"close", IconKind::Close},
    {"plus", IconKind::Plus},
    {"minus", IconKind::Minus},
    {"chart", IconKind::Chart},
    {"line chart", IconKind::LineChart},
    {"pie chart", IconKind::PieChart},
    {"scatter", IconKind::Scatter},
    {"table", IconKind::Table},
    {"sum", IconKind::Sum},
    {"filter", IconKind::Filter},
    {"lock", IconKind::Lock},
    {"comment", IconKind::Comment},
    {"note", IconKind::Note},
    {"picture", IconKind::Picture},
    {"book", IconKind::Book},
    {"folder", IconKind::Folder},
    {"search", IconKind::Search},
    {"calculator", IconKind::Calculator},
    {"link", IconKind::Link},
    {"pen", IconKind::Pen},
    {"share", IconKind::Share},
    {"settings", IconKind::Settings},
    {"home", IconKind::Home},
    {"save", IconKind::Save},
    {"theme", IconKind::Theme},
    {"shapes", IconKind::Shapes},
    {"text", IconKind::TextBox},
    {"trace", IconKind::Trace},
    {"validation", IconKind::Validation},
};

// In draw-list units, not grid units, so corners keep the same radius at every icon size.
constexpr float kCornerRadius = 1.0f;

// `c` is the caller's colour and `f` its faint form. A fixed ink is read as 0xRRGGBB: 0x2B7CD3
// gives 43, 124, 211 with alpha 255, so it ignores the caller's transparency.
ImU32 resolve(const Ink& ink, ImU32 c, ImU32 f) {
  switch (ink.kind) {
    case 1: return c;
    case 2: return f;
    case 3: return IM_COL32((ink.rgb >> 16) & 0xFF, (ink.rgb >> 8) & 0xFF, ink.rgb & 0xFF, 255);
    // Zero has no alpha, so a shape drawn with it leaves no mark.
    default: return 0;
  }
}

// Borrows the draw list for the length of one `paint_icon` call.
struct Canvas {
  ImDrawList& draw;
  IconSquare square;
  // Grid to screen: with origin (10, 20) and 1.5 units per grid step, (8, 8) lands on (22, 32).
  [[nodiscard]] ImVec2 at(float x, float y) const {
    return ImVec2(square.origin.x + x * square.unit, square.origin.y + y * square.unit);
  }
};

void paint_op(const Canvas& canvas, const IconOp& op, ImU32 c, ImU32 f) {
  ImDrawList& draw = canvas.draw;
  const float u = canvas.square.unit;
  const ImU32 a = resolve(op.a, c, f);
  // Eight points are all that the sixteen floats of `p` can hold, so a shape's `n` must not exceed
  // 8.
  std::array<ImVec2, 8> points{};
  // Shapes with `n` 0, such as boxes and dots, skip this and read `p` directly in their own case.
  // A curve needs `n` to be 4, or its missing control points stay at (0, 0).
  for (std::size_t i = 0; i < op.n && i < points.size(); ++i) points[i] = canvas.at(op.p[2 * i], op.p[2 * i + 1]);
  switch (op.prim) {
    case Prim::Box: {
      const ImVec2 lo = canvas.at(op.p[0], op.p[1]);
      // `p[2]` and `p[3]` are a width and a height, so they are added to the corner before
      // scaling.
      const ImVec2 hi = canvas.at(op.p[0] + op.p[2], op.p[1] + op.p[3]);
      // The fill goes first so that the outline stays visible on top of it.
      if (op.a.kind != 0) draw.AddRectFilled(lo, hi, a, kCornerRadius);
      // The outline lies inside the box.
      if (op.b.kind != 0)
        draw.AddRect(ImVec2(lo.x + 0.5f, lo.y + 0.5f), ImVec2(hi.x - 0.5f, hi.y - 0.5f), resolve(op.b, c, f),
                     kCornerRadius, 0, 1.0f);
      break;
    }
    case Prim::Line:
      // The line is left open; a closed outline repeats its first point as its last.
      draw.AddPolyline(points.data(), op.n, a, ImDrawFlags_None, icon_line_width(op.k, u));
      break;
    case Prim::Shape:
      draw.AddConvexPolyFilled(points.data(), op.n, a);
      break;
    case Prim::Dot:
      draw.AddCircleFilled(canvas.at(op.p[0], op.p[1]), op.p[2] * u, a);
      break;
    case Prim::Ring:
      // The 0 lets ImGui choose the number of segments from the radius.
      draw.AddCircle(canvas.at(op.p[0], op.p[1]), op.p[2] * u, a, 0, op.k > 0.0f ? icon_line_width(op.k, u) : 1.0f);
      break;
    case Prim::Curve:
      // Here `k` is the thickness itself; unlike a line's factor it does not grow with the icon.
      draw.AddBezierCubic(points[0], points[1], points[2], points[3], a, op.k);
      break;
    case Prim::Text: {
      const char* family = op.style == 1 ? "cell-bold" : op.style == 2 ? "cell-italic" : "cell";
      const float size = op.p[2] * u;
      ImFont* font = font_for_text(family, size, op.text);
      // Without a font, or in a square with no size, the text is left out and the icon's other
      // shapes are still drawn.
      if (font == nullptr || size <= 0.0f) break;
      // The huge maximum width and the zero wrap width keep the text on one line while it is
      // measured.
      const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, op.text);
      const ImVec2 centre = canvas.at(op.p[0], op.p[1]);
      // `AddText` takes the upper left corner, so half the extent is taken off to centre the text
      // on its point.
      draw.AddText(font, size, ImVec2(centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f), a, op.text);
      break;
    }
    case Prim::HalfDisc: {
      // From the top of the circle through its right-hand point to its bottom in 15° steps.
      std::array<ImVec2, 13> half{};
      // Thirteen points bound twelve steps: k = 0 is -90°, the top since y grows downwards, k = 6
      // is 0° and k = 12 is +90°.
      for (std::size_t k = 0; k < half.size(); ++k) {
        const double theta = (static_cast<double>(k) / 12.0 - 0.5) * std::numbers::pi;
        half[k] = canvas.at(op.p[0] + op.p[2] * static_cast<float>(std::cos(theta)),
                            op.p[1] + op.p[2] * static_cast<float>(std::sin(theta)));
      }
      // The polygon closes itself from the last point to the first, which makes the straight left
      // edge.
      draw.AddConvexPolyFilled(half.data(), static_cast<int>(half.size()), a);
      break;
    }
  }
}

}  // namespace

// The square is centred in the rectangle, and `unit` is a sixteenth of its side. A rectangle from
// (0, 0) to (40, 24) has side 24, so the origin is (8, 0) and the unit 1.5.
IconSquare icon_square(ImVec2 lo, ImVec2 hi) noexcept {
  const float width = hi.x - lo.x, height = hi.y - lo.y;
  const float side = std::isnan(height) ? width : std::min(width, height);
  const ImVec2 centre((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f);
  return IconSquare{ImVec2(centre.x - side / 2.0f, centre.y - side / 2.0f), side / 16.0f};
}

// The unit is held between 1 and 2, so lines neither vanish in small icons nor grow heavy in large
// ones. For k = 1.15, units of 0.5, 1.5 and 3 give 1.15, 1.725 and 2.3.
float icon_line_width(float k, float unit) noexcept { return k * std::min(2.0f, std::max(1.0f, unit)); }

// Scales all four bytes to 45%, alpha included, so the result does not depend on the order in
// which the channels are packed.
ImU32 icon_faint(ImU32 color) noexcept {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The added half rounds to nearest when the cast truncates: 255 gives 115.25 and so 115, while
    // 0 stays 0.
    const float channel = static_cast<float>((color >> shift) & 0xFF) * 0.45f + 0.5f;
    out |= static_cast<ImU32>(std::clamp(static_cast<int>(channel), 0, 255)) << shift;
  }
  return out;
}

void paint_icon(ImDrawList& draw, ImVec2 lo, ImVec2 hi, IconKind kind, ImU32 color) {
  const Canvas canvas{draw, icon_square(lo, hi)};
  const ImU32 faint = icon_faint(color);
  for (const IconOp& op : icons::icon_ops(kind)) paint_op(canvas, op, color, faint);
}

// Case is ignored for ASCII letters only, and spaces count: "Pie Chart" finds `PieChart`,
// "piechart" finds nothing.
std::optional<IconKind> icon_by_name(std::string_view name) noexcept {
  for (const NamedIcon& icon : kNamed) {
    // Skips names of another length before any letter is compared.
    if (icon.name.size() != name.size()) continue;
    if (std::ranges::equal(icon.name, name, [](char x, char y) { return core::ascii_lower(x) == core::ascii_lower(y); }))
      return icon.kind;
  }
  return std::nullopt;
}

// A view of static data in table order, valid for the whole run of the program.
std::span<const NamedIcon> named_icons() noexcept { return kNamed; }

}  // namespace tabulon::ui
