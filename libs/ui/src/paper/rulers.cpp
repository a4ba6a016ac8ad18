// The margin rulers above and beside the pages: each page's extent, its margins and a scale
// in inches or centimetres; a margin line dragged re-lays the pages out live and, released,
// stores the margin with one "pageLayout.pageSetup".
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "paper/paper_draw.hpp"
#include "sent/paper_sends.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// Bounds the walk over pages in one direction. The loops include their last page, so they stop at
// first + 201 - 1.
constexpr std::size_t kMostRulerPages = 201;
// In screen pixels, compared after the line has been turned into screen coordinates, so the reach
// is the same at any zoom.
constexpr float kGrabReach = 4.0f;
// Margins closer than this, in inches, count as equal. Dragged values are rounded to hundredths,
// so a real step is far larger.
constexpr float kUnchanged = 1.1920929e-07f;

// Indexed by MarginKind, so the order must follow the enum.
constexpr std::string_view kMarginLabels[] = {"Left Margin",   "Right Margin",  "Top Margin",
                                              "Bottom Margin", "Header Margin", "Footer Margin"};

// Centimetres in every language but English.
bool metric(const App&) { return current_language_or_english() != Language::English; }

struct Bands {
  paint::RectF horizontal, vertical;
};

std::optional<Bands> ruler_bands(const App& app, const grid::GridGeometry& g) {
  // Without bands nothing is drawn and the input code drops a running drag, so hiding the ruler
  // also ends one.
  if (app.engine.windows.ruler_hidden || g.cells.top - g.area.top < 17.5f) return std::nullopt;
  // Both bands start in the panel's corner and overlap there. Drawing of the scales and hit tests
  // are limited to the extent of the cells, so neither ruler answers in the corner.
  return Bands{{g.area.left, g.area.top, g.area.right, g.area.top + kRulerBand},
               {g.area.left, g.area.top, g.area.left + kRulerBand, g.area.bottom}};
}

// Each page has a gap before it: with a gap of 20 and pages 800 wide, page 0 starts at 20 and page
// 1 at 840.
double page_origin(const page::PaperLayout& p, std::size_t index, bool horizontal) {
  return p.gap + static_cast<double>(index) * ((horizontal ? p.page_width : p.page_height) + p.gap);
}

// A margin line's layout position on its page.
double margin_line(const page::PaperLayout& p, MarginKind kind, std::size_t index) {
  // Header and footer lines, like top and bottom, are measured down the page.
  const bool h = kind == MarginKind::Left || kind == MarginKind::Right;
  const double o = page_origin(p, index, h);
  switch (kind) {
    case MarginKind::Left: return o + p.margin_left;
    case MarginKind::Right: return o + p.page_width - p.margin_right;
    case MarginKind::Top: return o + p.margin_top;
    case MarginKind::Bottom: return o + p.page_height - p.margin_bottom;
    case MarginKind::Header: return o + p.margin_header;
    // Footer leaves the switch for the return after it, so that each path returns a value.
    case MarginKind::Footer: break;
  }
  return o + p.page_height - p.margin_footer;
}

// `page` is a page column for the left and right margins and a page row for the other four.
struct Candidate {
  MarginKind kind;
  std::size_t page;
};

// Finds the margin line nearest to the pointer among the pages in view, or none beyond kGrabReach.
// `pointer` is a screen coordinate along the ruler, already mirrored.
std::optional<Candidate> candidate_at(const grid::GridGeometry& g, bool horizontal, float pointer) {
  const page::PaperLayout& p = *g.paper;
  const page::PageSpan span = p.pages_in_rect(g.scroll_x, g.scroll_y, g.paper_x(g.cells.right), g.paper_y(g.cells.bottom));
  std::optional<Candidate> best;
  float nearest = kGrabReach;
  const std::size_t first = horizontal ? span.first_col : span.first_row;
  const std::size_t last = std::min(horizontal ? span.last_col : span.last_row, first + kMostRulerPages - 1);
  static constexpr MarginKind kAcross[] = {MarginKind::Left, MarginKind::Right};
  static constexpr MarginKind kDown[] = {MarginKind::Top, MarginKind::Bottom, MarginKind::Header, MarginKind::Footer};
  for (std::size_t i = first; i <= last; ++i) {
    // The two arrays differ in length and so in type; the spans give both branches of the
    // condition one type.
    for (MarginKind kind : horizontal ? std::span<const MarginKind>(kAcross) : std::span<const MarginKind>(kDown)) {
      const double at = margin_line(p, kind, i);
      const float screen = horizontal ? g.screen_x(at) : g.screen_y(at);
      const float distance = std::fabs(screen - pointer);
      // A line exactly 4 pixels away still counts, but a later one must be strictly nearer to
      // replace it. Where top and header lines coincide, the top line, tried first, is the one
      // grabbed.
      if (distance <= nearest && (!best || distance < nearest)) {
        best = Candidate{kind, i};
        nearest = distance;
      }
    }
  }
  return best;
}

// A drag just ended where the pointer still rests: its tip is not drawn again until it moves.
bool tip_waits(App& app, ImVec2 pointer) {
  // Exact comparison is meant: a resting pointer reports the same position. The first move clears
  // the record, so coming back to the spot shows the tip again.
  std::optional<std::pair<float, float>>& quiet = app.paper_view.tip_quiet_at;
  if (quiet && quiet->first == pointer.x && quiet->second == pointer.y) return true;
  quiet.reset();
  return false;
}

void show_tip(const App& app, MarginKind kind, float inches) {
  // The text goes to the tooltip through "%s", so that a percent sign in a translated label is not
  // read as a format.
  const std::string text = margin_tip_text(metric(app), tr(kMarginLabels[static_cast<int>(kind)]), inches);
  ImGui::SetTooltip("%s", text.c_str());
}

// Draws one page's strip on a ruler. The scale counts from margin_start, not from the page's edge,
// so its zero lies on the left or top margin line.
void segment(paint::Painter& painter, const PaperColors& colors, float pixels_per_unit, int ticks, bool horizontal,
             paint::RectF band, float page_start, float page_end, float margin_start, float margin_end, bool inches) {
  // Turns a stretch along the ruler into a rectangle in either direction, two pixels in from the
  // sides of the band.
  const auto across = [&](float a, float b) {
    return horizontal ? paint::RectF{a, band.top + 2, b, band.bottom - 2} : paint::RectF{band.left + 2, a, band.right - 2, b};
  };
  // The whole page is filled first and the printable part over it; what stays visible of the first
  // colour is the margins.
  painter.fill_rect(across(page_start, page_end), colors.ruler_margin);
  painter.fill_rect(across(margin_start, margin_end), colors.ruler_printable);
  if (pixels_per_unit < 2.0f) return;
  const float step = pixels_per_unit / static_cast<float>(ticks);
  // Labels keep at least 22 pixels apart: at 10 pixels per unit the step is 3, so 3, 6 and 9 are
  // labelled; at 96 it is 1.
  const int label_step = std::max(static_cast<int>(std::ceil(22.0f / pixels_per_unit)), 1);
  // Limited while still a float, so that a huge ratio cannot overflow the int. At 96 pixels per
  // unit and 4 ticks, 624 printable pixels give 26 steps of 24.
  const int n = static_cast<int>(std::min(std::ceil((margin_end - margin_start) / pixels_per_unit * static_cast<float>(ticks)), 4000.0f));
  const ImU32 tick_color = faded(colors.ruler_text, 0.6f);
  const float inner = horizontal ? band.bottom - 2 : band.right - 2;
  for (int i = 0; i <= n; ++i) {
    const float at = margin_start + static_cast<float>(i) * step;
    // Rounding up can put the last tick beyond the margin, where it is dropped; half a pixel of
    // slack keeps one that falls on the line but for rounding.
    if (at > margin_end + 0.5f) break;
    const bool whole = i % ticks == 0;
    // When ticks would crowd closer than 3.5 pixels, just the whole units remain.
    if (!whole && step < 3.5f) continue;
    // With four ticks to the inch, even ones are halves and drawn longer than quarters; the half
    // centimetres get the short length.
    const float length = whole ? 6.0f : inches && i % 2 == 0 ? 4.0f : 2.5f;
    if (horizontal)
      painter.line(ImVec2(at, inner), ImVec2(at, inner - length), tick_color, 1.0f);
    else
      painter.line(ImVec2(inner, at), ImVec2(inner - length, at), tick_color, 1.0f);
    const int unit = i / ticks;
    // Zero gets a tick but no number.
    if (whole && unit >= 1 && unit % label_step == 0) {
      const ImVec2 centre = horizontal ? ImVec2(at, (band.top + band.bottom) / 2) : ImVec2((band.left + band.right) / 2, at);
      painter.text_centered(centre, std::to_string(unit), "ui", 9.5f, colors.ruler_text);
    }
  }
}

}  // namespace

// This table, kMarginLabels and a sheet's print.margins are indexed by the same cast of
// MarginKind; reordering the enum means reordering all of them.
std::string_view margin_json_key(MarginKind kind) noexcept {
  static constexpr std::string_view kKeys[] = {"left", "right", "top", "bottom", "header", "footer"};
  return kKeys[static_cast<int>(kind)];
}

// Turns a position in points, measured from the page's left or top edge, into a margin in inches.
// On paper 612 points wide with a left margin of 0.7, position 540 gives a right margin of 72
// points, or 1.00. Unusable input gives nothing, and the caller keeps its last value.
std::optional<float> margin_value_at(MarginKind kind, float position, float paper_width, float paper_height,
                                     const std::array<float, 6>& margins) noexcept {
  const bool across = kind == MarginKind::Left || kind == MarginKind::Right;
  const float extent = across ? paper_width : paper_height;
  // Flipping the lowest bit pairs left with right, top with bottom and header with footer, which
  // relies on their order in the enum.
  const float opposite_margin = margins[static_cast<int>(kind) ^ 1];
  // Written as a negation so that a NaN extent fails as well.
  if (!(extent > 0) || !std::isfinite(extent) || !std::isfinite(position) || !std::isfinite(opposite_margin))
    return std::nullopt;
  const float opposite = std::max(opposite_margin, 0.0f) * 72.0f;
  // These three are measured from the far edge.
  if (kind == MarginKind::Right || kind == MarginKind::Bottom || kind == MarginKind::Footer) position = extent - position;
  const auto points = [](float inches) { return std::isfinite(inches) ? std::max(inches, 0.0f) * 72.0f : 0.0f; };
  // Keeps at least 36 points between a margin and its opposite: on 792 points with 1 inch
  // opposite, the limit is 792 - 72 - 36 = 684. On paper too small for that it is 0.
  float upper = std::max(extent - opposite - 36.0f, 0.0f);
  // The header margin may not pass the top margin nor the footer margin the bottom one; `lower`
  // below holds the same rule from the other side.
  if (kind == MarginKind::Header) upper = std::min(upper, points(margins[2]));
  if (kind == MarginKind::Footer) upper = std::min(upper, points(margins[3]));
  float lower = kind == MarginKind::Top ? points(margins[4]) : kind == MarginKind::Bottom ? points(margins[5]) : 0.0f;
  // std::clamp is undefined when its lower bound exceeds the upper, which a large header margin on
  // small paper could cause.
  lower = std::min(lower, upper);
  const float value = std::clamp(position, lower, upper);
  // Rounded to hundredths of an inch: 50 points are 0.694 and become 0.69.
  return std::round(value / 72.0f * 100.0f) / 100.0f;
}

// The value comes in as inches and is converted for display alone: 1 inch reads "2.54 cm" in
// metric units.
std::string margin_tip_text(bool metric_units, std::string_view label, float inches) {
  char value[48];
  std::snprintf(value, sizeof value, metric_units ? "%.2f cm" : "%.2f in",
                metric_units ? static_cast<double>(inches) * 2.54 : static_cast<double>(inches));
  return std::string(label) + ": " + value;
}

// Gives back `current` unless a drag runs on this very sheet; then it builds a layout with the
// dragged margin and keeps it in the drag, so it goes away with it.
std::shared_ptr<const page::PaperLayout> paper_layout_margin_preview(App& app, const model::Workbook& book,
                                                                     std::size_t sheet,
                                                                     std::shared_ptr<const page::PaperLayout> current) {
  std::optional<MarginDrag>& drag = app.paper_view.drag;
  if (!drag || drag->sheet != sheet || sheet >= book.sheets.size() || !current) return current;
  // Called again with the margin unmoved, it reuses the last layout instead of copying the
  // workbook and laying out anew.
  if (drag->preview && std::fabs(drag->preview_value - drag->current) < kUnchanged) return drag->preview;
  // The margin is changed in a copy, so the book keeps the stored value until the drag is
  // released, and a cancelled drag has nothing to undo.
  model::Workbook copy = book;
  copy.sheets[sheet].make_mut().print.margins[static_cast<int>(drag->kind)] = drag->current;
  // The preview is built up to the end of the current layout's last page in each direction, or 0
  // where there are no pages.
  const std::uint32_t rows = current->row_pages.empty() ? 0 : current->row_pages.back().second;
  const std::uint32_t cols = current->col_pages.empty() ? 0 : current->col_pages.back().second;
  std::optional<page::PaperLayout> built = page::PaperLayout::build(copy, sheet, rows, cols);
  // On failure the old layout stays on screen, and as preview_value is not updated, the next call
  // tries again.
  if (!built) return current;
  drag->preview = std::make_shared<const page::PaperLayout>(std::move(*built));
  drag->preview_value = drag->current;
  return drag->preview;
}

void paper_view_rulers(App& app, paint::Painter& painter, const grid::GridGeometry& g) {
  const std::optional<Bands> bands = ruler_bands(app, g);
  if (!bands || !g.paper) return;
  const page::PaperLayout& p = *g.paper;
  const PaperColors& colors = PaperColors::current();
  painter.fill_rect(bands->horizontal, colors.ruler_background);
  painter.fill_rect(bands->vertical, colors.ruler_background);
  const bool cm = metric(app);
  const float scale_used = std::clamp(p.scale, 0.1f, 4.0f);
  // Screen pixels per inch or centimetre of paper. At zoom 1 and p.scale 1 an inch is 96 pixels
  // and a centimetre 37.8; at p.scale 0.5 an inch takes 192, since the page then spans twice as
  // much of the sheet. The clamp also keeps the divisor from being 0.
  const float pixels = 96.0f / scale_used * g.scale / (cm ? 2.54f : 1.0f);
  const int ticks = cm ? 2 : 4;
  const page::PageSpan span = p.pages_in_rect(g.scroll_x, g.scroll_y, g.paper_x(g.cells.right), g.paper_y(g.cells.bottom));
  if (!p.col_pages.empty()) {
    // Clipped to the width of the cells, so that pages scrolled partly out do not paint over the
    // corner.
    paint::Painter h = painter.clipped(paint::RectF{g.cells.left, bands->horizontal.top, g.cells.right, bands->horizontal.bottom});
    for (std::size_t c = span.first_col; c <= std::min(span.last_col, span.first_col + kMostRulerPages - 1); ++c) {
      const double o = page_origin(p, c, true);
      segment(h, colors, pixels, ticks, true, bands->horizontal, g.screen_x(o), g.screen_x(o + p.page_width),
              g.screen_x(o + p.margin_left), g.screen_x(o + p.page_width - p.margin_right), !cm);
    }
  }
  if (!p.row_pages.empty()) {
    paint::Painter v = painter.clipped(paint::RectF{bands->vertical.left, g.cells.top, bands->vertical.right, g.cells.bottom});
    for (std::size_t r = span.first_row; r <= std::min(span.last_row, span.first_row + kMostRulerPages - 1); ++r) {
      const double o = page_origin(p, r, false);
      segment(v, colors, pixels, ticks, false, bands->vertical, g.screen_y(o), g.screen_y(o + p.page_height),
              g.screen_y(o + p.margin_top), g.screen_y(o + p.page_height - p.margin_bottom), !cm);
      const float e = bands->vertical.left + 2;
      // The strip's colours change just at the top and bottom margins, so header and footer
      // margins are marked with small triangles.
      for (const double at : {o + p.margin_header, o + p.page_height - p.margin_footer}) {
        const float y = g.screen_y(at);
        v.fill_triangle(ImVec2(e, y - 3.5f), ImVec2(e, y + 3.5f), ImVec2(e + 6, y), colors.ruler_text);
      }
    }
  }
  // Half a pixel in from the edge puts the line in the middle of the band's last pixel row. Both
  // lines come after the strips, which would otherwise cover them.
  const float hx = bands->horizontal.top + kRulerBand - 0.5f, vx = bands->vertical.left + kRulerBand - 0.5f;
  painter.line(ImVec2(bands->horizontal.left, hx), ImVec2(bands->horizontal.right, hx), colors.ruler_line, 1.0f);
  painter.line(ImVec2(vx, bands->vertical.top), ImVec2(vx, bands->vertical.bottom), colors.ruler_line, 1.0f);
}

// Without a drag this looks for a margin line under the pointer and starts one on a press; with a
// drag it follows the pointer until Escape drops it or the button's release stores it.
void paper_view_rulers_input(App& app, Platform& platform, const grid::GridGeometry& g, std::size_t sheet_index,
                             const model::Sheet& sheet, bool hovered) {
  std::optional<MarginDrag>& drag = app.paper_view.drag;
  const std::optional<Bands> bands = ruler_bands(app, g);
  // A drag from another sheet is dropped and the call goes on as if there had been none; without
  // rulers or a layout there is nothing left to do.
  if (!bands || !g.paper || (drag && drag->sheet != sheet_index)) {
    drag.reset();
    if (!bands || !g.paper) return;
  }
  const page::PaperLayout& p = *g.paper;
  const ImGuiIO& io = ImGui::GetIO();
  const auto in_band = [&](ImVec2 at, bool horizontal) {
    const paint::RectF& b = horizontal ? bands->horizontal : bands->vertical;
    // Limited to the cells along the ruler and to the band across it, so a point lies in at most
    // one of the two rulers.
    const bool along = horizontal ? at.x >= g.cells.left && at.x < g.cells.right : at.y >= g.cells.top && at.y < g.cells.bottom;
    return along && at.x >= b.left && at.x < b.right && at.y >= b.top && at.y < b.bottom;
  };
  if (!drag) {
    if (!hovered) return;  // a menu over the ruler takes its own clicks
    const bool pressed = io.MouseClicked[0];
    // The place of the press counts, as the pointer may have moved on within the same frame.
    ImVec2 at = pressed ? io.MouseClickedPos[0] : io.MousePos;
    if (g.right_to_left) at.x = g.mirror_x(at.x);  // the rulers are drawn left to right, then mirrored
    for (const bool horizontal : {true, false}) {
      if (!in_band(at, horizontal)) continue;
      const std::optional<Candidate> hit = candidate_at(g, horizontal, horizontal ? at.x : at.y);
      if (!hit) continue;
      const float stored = sheet.print.margins[static_cast<int>(hit->kind)];
      ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
      if (pressed) {
        // The line keeps its distance to the pointer, so that grabbing it a pixel off moves nothing.
        const double line = margin_line(p, hit->kind, hit->page);
        const double grab = line - (horizontal ? g.paper_x(at.x) : g.paper_y(at.y));
        // Start and current value both begin as the stored margin, so a release without movement
        // changes nothing.
        drag = MarginDrag{sheet_index, hit->page, stored, stored, hit->kind, 0.0f, nullptr, grab};
      }
      else if (!tip_waits(app, io.MousePos))
        show_tip(app, hit->kind, stored);
      break;
    }
    return;
  }
  if (std::ranges::any_of(app.frame_events(), [](const RawEvent& e) {
        const auto* key = std::get_if<KeyEvent>(&e);
        return key && key->pressed && key->key == Key::Escape;
      })) {
    // Drops the preview with the drag and sends nothing, so the stored margins show again.
    drag.reset();
    app.editing.keys_used_in_frame = ImGui::GetFrameCount();
    return;
  }
  const bool horizontal = drag->kind == MarginKind::Left || drag->kind == MarginKind::Right;
  ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
  if (io.MouseDown[0]) {
    // Nothing is computed until the pointer leaves the place of the press. A mere click would
    // otherwise round a stored 0.787 to 0.79 and send it as a change.
    const bool moved = io.MousePos.x != io.MouseClickedPos[0].x || io.MousePos.y != io.MouseClickedPos[0].y;
    if (moved && ImGui::IsMousePosValid(&io.MousePos)) {
      const float x = g.right_to_left ? g.mirror_x(io.MousePos.x) : io.MousePos.x;
      // `grab` restores the distance kept at the press: with the line at 100 and the pointer at 98
      // it is 2, so a pointer at 148 puts the line at 150.
      const double at = (horizontal ? g.paper_x(x) : g.paper_y(io.MousePos.y)) + drag->grab;
      const double extent = horizontal ? p.page_width : p.page_height;
      // Layout units to points of paper: a page 816 units wide on 612 points gives 0.75, so 96
      // units from the page's edge are 72 points. The limits then come from the sheet's stored
      // margins, among which the dragged one is not read.
      const double points_per_unit = (horizontal ? p.paper_width_points : p.paper_height_points) / extent;
      const auto position = static_cast<float>((at - page_origin(p, drag->page, horizontal)) * points_per_unit);
      if (const std::optional<float> value =
              margin_value_at(drag->kind, position, p.paper_width_points, p.paper_height_points, sheet.print.margins))
        drag->current = *value;
    }
    show_tip(app, drag->kind, drag->current);
    platform.request_repaint();
    return;
  }
  // Copied first, because `drag` refers to the app's own state and the reset empties it.
  const MarginDrag done = *drag;
  drag.reset();
  // Kept unmirrored, as tip_waits is given the unmirrored pointer to compare with.
  app.paper_view.tip_quiet_at = std::pair{io.MousePos.x, io.MousePos.y};
  // One message for the whole drag, with the margin in inches; a line brought back to where it
  // started sends none.
  if (std::fabs(done.current - done.start) > kUnchanged) {
    sent::send(app, sent::page_margin(done.sheet, margin_json_key(done.kind), static_cast<double>(done.current)));
  }
}

}  // namespace tabulon::ui
