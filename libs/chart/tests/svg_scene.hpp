// A scene written as SVG, one element per item, for looking at layouts as pictures: a wedge
// is a path of arcs of at most a quarter turn, text is DejaVu Sans at its anchor and angle.
//
//   std::string svg = scene_svg(scene, 400, 300);   // then: rsvg-convert -o chart.png chart.svg
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <variant>

#include "tabulon/chart/scene.hpp"

namespace tabulon::chart::testing {

inline std::string svg_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

inline std::string svg_color(Rgba c) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "rgb(%d,%d,%d)", c.r, c.g, c.b);
  std::string out = buffer;
  if (c.a != 255) out += "\" fill-opacity=\"" + svg_number(c.a / 255.0);
  return out;
}

inline std::string svg_escape(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

inline std::string svg_stroke(const std::optional<Stroke>& stroke) {
  if (!stroke) return " stroke=\"none\"";
  return " stroke=\"" + svg_color(stroke->color) + "\" stroke-width=\"" + svg_number(stroke->width) + "\"";
}

inline std::string svg_points(const std::vector<Point>& points) {
  std::string out;
  for (const Point& p : points) out += svg_number(p.x) + "," + svg_number(p.y) + " ";
  return out;
}

// The arc of radius r from angle a to b (clockwise from twelve o'clock) as path commands
// continuing from the point at angle a; `forward` false walks it back from b to a.
inline std::string svg_arc(float cx, float cy, float r, float a, float b, bool forward) {
  const int pieces = std::max(1, static_cast<int>(std::ceil((b - a) / (std::numbers::pi / 2))));
  std::string out;
  for (int k = 1; k <= pieces; ++k) {
    const float t = forward ? a + (b - a) * k / pieces : b - (b - a) * k / pieces;
    out += " A " + svg_number(r) + " " + svg_number(r) + " 0 0 " + (forward ? "1 " : "0 ") +
           svg_number(cx + r * std::sin(t)) + " " + svg_number(cy - r * std::cos(t));
  }
  return out;
}

struct SvgItem {
  std::string operator()(const Rect& r) const {
    return "<rect x=\"" + svg_number(r.x) + "\" y=\"" + svg_number(r.y) + "\" width=\"" + svg_number(r.width) +
           "\" height=\"" + svg_number(r.height) + "\" rx=\"" + svg_number(r.corner_radius) + "\" fill=\"" +
           (r.fill ? svg_color(*r.fill) : "none") + "\"" + svg_stroke(r.stroke) + "/>";
  }
  std::string operator()(const Polyline& p) const {
    return "<polyline points=\"" + svg_points(p.points) + "\" fill=\"none\" stroke=\"" + svg_color(p.color) +
           "\" stroke-width=\"" + svg_number(p.width) + "\"" + (p.dashed ? " stroke-dasharray=\"4 3\"" : "") + "/>";
  }
  std::string operator()(const Polygon& p) const {
    return "<polygon points=\"" + svg_points(p.points) + "\" fill=\"" + svg_color(p.fill) + "\"" +
           svg_stroke(p.stroke) + "/>";
  }
  std::string operator()(const Wedge& w) const {
    const auto at = [&](float r, float t) {
      return svg_number(w.cx + r * std::sin(t)) + " " + svg_number(w.cy - r * std::cos(t));
    };
    std::string d = "M " + at(w.outer_radius, w.start_angle) +
                    svg_arc(w.cx, w.cy, w.outer_radius, w.start_angle, w.end_angle, true);
    if (w.inner_radius > 0) {
      d += " L " + at(w.inner_radius, w.end_angle) +
           svg_arc(w.cx, w.cy, w.inner_radius, w.start_angle, w.end_angle, false);
    } else {
      d += " L " + svg_number(w.cx) + " " + svg_number(w.cy);
    }
    return "<path d=\"" + d + " Z\" fill=\"" + svg_color(w.fill) + "\"" + svg_stroke(w.stroke) + "/>";
  }
  std::string operator()(const Circle& c) const {
    return "<circle cx=\"" + svg_number(c.cx) + "\" cy=\"" + svg_number(c.cy) + "\" r=\"" + svg_number(c.radius) +
           "\" fill=\"" + (c.fill ? svg_color(*c.fill) : "none") + "\"" + svg_stroke(c.stroke) + "/>";
  }
  std::string operator()(const Text& t) const {
    const char* anchor = t.halign == HAlign::Left ? "start" : t.halign == HAlign::Center ? "middle" : "end";
    // Baselines are placed by hand from DejaVu Sans' ascent and descent, as not every
    // renderer honours dominant-baseline.
    const float shift = t.valign == VAlign::Top ? 0.76F : t.valign == VAlign::Middle ? 0.35F : -0.24F;
    return "<text x=\"" + svg_number(t.x) + "\" y=\"" + svg_number(t.y) +
           "\" font-family=\"DejaVu Sans\" font-size=\"" + svg_number(t.size) + "\"" +
           (t.bold ? " font-weight=\"bold\"" : "") + " fill=\"" + svg_color(t.color) + "\" text-anchor=\"" + anchor +
           "\" dy=\"" + svg_number(shift * t.size) + "\" transform=\"rotate(" +
           svg_number(t.angle * 180 / std::numbers::pi) + " " + svg_number(t.x) + " " + svg_number(t.y) + ")\">" +
           svg_escape(t.text) + "</text>";
  }
};

inline std::string scene_svg(const Scene& scene, float width, float height) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svg_number(width) + "\" height=\"" +
                    svg_number(height) + "\" viewBox=\"0 0 " + svg_number(width) + " " + svg_number(height) + "\">\n";
  for (const ChartItem& item : scene) out += std::visit(SvgItem{}, item) + "\n";
  return out + "</svg>\n";
}

}  // namespace tabulon::chart::testing
