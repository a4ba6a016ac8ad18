/*
 * Draws what lies over the cells: trace arrows, the page-break preview, rings round given cells,
 * note connectors and the tips. Shapes go through the Painter, while tips are ImGui windows opened
 * by begin_popup_area or BeginTooltip. shown_notes chooses cells in the form that both
 * paint_note_connectors and show_sheet_tips take, so a note and its connector can come from one
 * list. GridState carries two things between calls: the tips drawn, which show_sheet_tips clears
 * and refills, and the page areas, which page_areas rebuilds when the document, its version or the
 * sheet changes.
 */
#include "grid/sheet_overlays.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "grid/popup_area.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::grid {
namespace {

using engine::JsonValue;

constexpr float kTraceWidth = 1.5f;
// One dash cycle is 9 long, 6 drawn and 3 blank.
constexpr float kDash = 6.0f;
constexpr float kGap = 3.0f;

ImVec2 centre_of(const RectF& r) { return ImVec2((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

void arrow(paint::Painter& painter, ImVec2 from, ImVec2 to) {
  painter.fill_circle(from, 3.0f, kTraceBlue);
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::hypot(dx, dy);
  if (!(length > 0.0f)) return;  // a cell tracing itself: the dot alone
  painter.line(from, to, kTraceBlue, kTraceWidth);
  const float ux = dx / length, uy = dy / length;
  // The head's base lies 9 behind the tip and reaches 4 to each side along the perpendicular (-uy,
  // ux). An arrow from (0, 0) to (100, 0) has its base at (91, 0) and corners at (91, 4) and (91,
  // -4).
  const ImVec2 base(to.x - ux * 9.0f, to.y - uy * 9.0f);
  painter.fill_triangle(to, ImVec2(base.x - uy * 4.0f, base.y + ux * 4.0f), ImVec2(base.x + uy * 4.0f, base.y - ux * 4.0f),
                        kTraceBlue);
}

// Draws one side of a dashed outline. The phase is how far into the dash cycle the side starts,
// and it is handed on so that the pattern runs unbroken round the corners.
void dashed_line(paint::Painter& painter, ImVec2 a, ImVec2 b, float& phase) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::hypot(dx, dy);
  if (!(length > 0.0f)) return;
  float at = 0.0f;
  // Bounded: a rectangle on screen is never more than a few thousand dashes round.
  for (int n = 0; at < length && n < 100'000; ++n) {
    const float in_cycle = std::fmod(phase + at, kDash + kGap);
    // What remains of the current dash or gap: starting at phase 4, the first dash is only 2 long
    // and a full gap of 3 follows.
    const float left = in_cycle < kDash ? kDash - in_cycle : (kDash + kGap) - in_cycle;
    const float end = std::min(length, at + left);
    if (in_cycle < kDash)
      painter.line(ImVec2(a.x + dx * at / length, a.y + dy * at / length),
                   ImVec2(a.x + dx * end / length, a.y + dy * end / length), kPageBreakBlue, 2.0f);
    at = end;
  }
  // A side of 20 started at phase 0 ends at 2, so the next side opens with the 4 left of that
  // dash.
  phase = std::fmod(phase + length, kDash + kGap);
}

// Edges count, so rectangles that merely share a border touch.
bool touches(const RectF& a, const RectF& b) {
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// The place of a tip's top-left corner, mirrored about the grid area on a right-to-left sheet.
ImVec2 tip_place(const GridGeometry& g, float x, float y) { return ImVec2(g.right_to_left ? g.mirror_x(x) : x, y); }

void strong_text(std::string_view text) {
  // Without a bold font the current one is pushed instead, so the PopFont below has a push to
  // match either way.
  if (ImFont* bold = font_for_text("ui-bold", ImGui::GetFontSize(), text)) ImGui::PushFont(bold);
  else ImGui::PushFont(ImGui::GetFont());
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopFont();
}

void wrapped_text(std::string_view text, float width) {
  // ImGui takes the wrap position from the window's left side, not as a width, so the cursor's x
  // is added.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

// The first rule covering the cell wins. The pointer goes into the sheet's own list, so it holds
// only while that list is unchanged.
const model::Validation* validation_at(const model::Sheet& sheet, core::CellRef cell) {
  for (const model::Validation& rule : sheet.validations)
    if (std::ranges::any_of(rule.ranges, [&](const core::RangeRef& r) { return r.contains(cell); })) return &rule;
  return nullptr;
}

void input_message_tip(App& app, GridState& state, const GridGeometry& g, const engine::Document& doc,
                       const model::Sheet& sheet) {
  const core::CellRef active = doc.selection.active;
  // The cell's open drop-down list takes the place of its input message.
  if (app.grid_panel.popups.list_dropdown == std::pair{active.row, active.col}) return;
  const model::Validation* rule = validation_at(sheet, active);
  if (!rule || !rule->show_input || (rule->input_title.empty() && rule->input_message.empty())) return;
  if (hidden_under_frozen(g, active.row, active.col)) return;
  const RectF cell = g.cell_rect(active.row, active.col);
  const ImVec2 at = tip_place(g, cell.left + 8.0f, cell.bottom + 6.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(paint::UiPalette::current().text));
  begin_popup_area("dv_input", at, false, true);
  // An item of no height holds the auto-sized window at least 220 wide, so a short message does
  // not shrink it.
  ImGui::Dummy(ImVec2(220.0f, 0.0f));
  if (!rule->input_title.empty()) strong_text(rule->input_title);
  if (!rule->input_message.empty()) wrapped_text(rule->input_message, 220.0f);
  (void)end_popup_area();
  ImGui::PopStyleColor();
  state.tips.push_back(ShownTip{"dv_input", at});
}

void note_tip(GridState& state, const GridGeometry& g, core::CellRef cell, const model::Comment& note) {
  const RectF r = g.cell_rect(cell.row, cell.col);
  const ImVec2 at = tip_place(g, r.right + 10.0f, r.top);
  // Several notes can show at once, and ImGui would merge windows of one name, so each cell gets
  // its own: row 4, column 2 gives "note_4_2".
  const std::string id = "note_" + std::to_string(cell.row) + "_" + std::to_string(cell.col);
  // A note's tip is the pale yellow of a paper note in the light look.
  const paint::UiPalette& palette = paint::UiPalette::current();
  // The palette is recognised by its address, not by comparing colours.
  const bool light = &palette == &paint::UiPalette::light();
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.text));
  // begin_popup_area copies PopupBg into the window's background, so this colour has to be pushed
  // before it and can go right after. The text colour stays until the content is submitted.
  ImGui::PushStyleColor(ImGuiCol_PopupBg, light ? ImVec4(1.0f, 1.0f, 225.0f / 255.0f, 1.0f)
                                                : ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  begin_popup_area(id.c_str(), at, false, true);
  ImGui::PopStyleColor();
  ImGui::Dummy(ImVec2(240.0f, 0.0f));
  if (!note.author.empty()) strong_text(note.author + ":");
  wrapped_text(note.text, 240.0f);
  for (const auto& [author, text] : note.replies) {
    ImGui::Separator();
    wrapped_text(author + ": " + text, 240.0f);
  }
  (void)end_popup_area();
  ImGui::PopStyleColor();
  state.tips.push_back(ShownTip{id, at});
}

void link_tip(App& app, GridState& state, const model::Sheet& sheet) {
  if (!app.grid_panel.hovered_cell || app.editing.cell_edit) return;
  const auto [row, col] = *app.grid_panel.hovered_cell;
  const auto link = sheet.hyperlinks.find(core::CellRef{row, col});
  if (link == sheet.hyperlinks.end()) return;
  // An empty tooltip counts as none and falls back to the target with the hint.
  const std::string text = link->second.tooltip && !link->second.tooltip->empty()
                               ? *link->second.tooltip
                               : link->second.target + "\nClick once to follow. Click and hold to select this cell.";
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.c_str());
  ImGui::EndTooltip();
  state.tips.push_back(ShownTip{"link_tip", ImGui::GetIO().MousePos});
}

}  // namespace

bool hidden_under_frozen(const GridGeometry& g, std::uint32_t row, std::uint32_t col) noexcept {
  const RectF r = g.cell_rect(row, col);
  // Only a cell outside the frozen columns can slide beneath them, and only a wholly covered one
  // counts: with the frozen edge at 200, a right edge of 200 is hidden and 201 is not. Rows follow
  // the same rule.
  if (col >= g.frozen_cols && g.frozen_cols > 0 && r.right <= g.cells.left + g.frozen_width) return true;
  return row >= g.frozen_rows && g.frozen_rows > 0 && r.bottom <= g.cells.top + g.frozen_height;
}

std::vector<DrawnArrow> paint_trace_arrows(paint::Painter& painter, const GridGeometry& g, std::uint64_t shown_sheet,
                                           const TraceArrows& trace) {
  std::vector<DrawnArrow> drawn;
  const JsonValue& arrows = trace.arrows;
  // Arrows belong to the sheet they were traced on, so another sheet, or a result that is not a
  // list, draws nothing.
  if (!arrows.is_array() || trace.sheet != shown_sheet) return drawn;
  // The result names sheets as they were named when traced.
  const std::string_view sheet_name = trace.sheet_name;
  const core::CellRef traced = trace.cell;
  const ImVec2 from_active = centre_of(g.cell_rect(traced.row, traced.col));
  for (const JsonValue& element : arrows) {
    if (!element.is_object()) continue;
    // An element without a sheet is taken to be on this one; one that names another sheet is
    // skipped.
    if (const auto sheet = element.find("sheet"); sheet != element.end())
      if (!sheet->is_string() || !core::eq_ignore_ascii_case(sheet->get<std::string>(), sheet_name)) continue;
    auto text = element.find("range");
    // An element with "range" feeds the traced cell and its arrow points in; one with "cell"
    // depends on it and the arrow points out.
    const bool precedent = text != element.end();
    if (!precedent) text = element.find("cell");
    if (text == element.end() || !text->is_string()) continue;
    const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(text->get<std::string>());
    if (!range) continue;
    const RectF r = g.range_rect(*range);
    // A range of several cells is also outlined, once per pane and clipped to it, so a frozen
    // split does not let the outline run into the neighbouring pane.
    if (!(range->start == range->end))
      for (const RectF& pane : g.pane_clip_rects(*range)) painter.clipped(pane).stroke_rect(r, kTraceBlue, kTraceWidth);
    const ImVec2 centre = centre_of(r);
    if (precedent) arrow(painter, centre, from_active);
    else arrow(painter, from_active, centre);
    // The record holds the range's first cell although the line meets its centre: A1:A3 is noted
    // as A1 and drawn at A2.
    drawn.push_back(precedent ? DrawnArrow{range->start, traced} : DrawnArrow{traced, range->start});
  }
  return drawn;
}

const std::vector<PageArea>& page_areas(App& app, GridState& state, const engine::Document& doc, std::size_t sheet) {
  const std::optional<PageAreaCache>& cache = state.page_areas;
  // The returned reference points into the cache, so it holds only until a later call replaces the
  // entry.
  if (cache && cache->document == doc.id && cache->version == doc.version && cache->sheet == sheet) return cache->areas;
  // Copied before the command runs, so the entry is filed under the version the areas were
  // requested for.
  const std::uint64_t id = doc.id, version = doc.version;
  std::vector<PageArea> areas;
  const std::string name = sheet < doc.workbook->sheets.size() ? doc.workbook->sheets[sheet]->name : std::string();
  // A failed or malformed preview leaves the list empty, and that is cached too, so the command is
  // not run again every frame.
  if (auto preview = app.engine.run("file.printPreview", JsonValue::object()); preview && preview->is_object())
    if (const auto list = preview->find("pageList"); list != preview->end() && list->is_array())
      areas = collect_page_areas(*list, name);
  state.page_areas = PageAreaCache{id, version, sheet, std::move(areas)};
  return state.page_areas->areas;
}

void paint_page_break_preview(paint::Painter& painter, const GridGeometry& g, std::span<const PageArea> areas) {
  if (areas.empty()) return;
  // Grows to the smallest range holding all the pages; the early return above is what makes
  // front() valid.
  core::RangeRef u = areas.front().range;
  for (const PageArea& area : areas) {
    u.start.row = std::min(u.start.row, area.range.start.row);
    u.start.col = std::min(u.start.col, area.range.start.col);
    u.end.row = std::max(u.end.row, area.range.end.row);
    u.end.col = std::max(u.end.col, area.range.end.col);
  }
  const RectF p = g.range_rect(u);
  const RectF& c = g.cells;
  // The shade outside the pages is split into four bands: above and below at full width, and the
  // sides only between them, so no spot is shaded twice.
  const RectF bands[] = {{c.left, c.top, c.right, p.top},
                         {c.left, p.bottom, c.right, c.bottom},
                         {c.left, p.top, p.left, p.bottom},
                         {p.right, p.top, c.right, p.bottom}};
  // A band turns inside out when the pages reach past that side of the view, and is then skipped.
  for (const RectF& band : bands)
    if (band.right > band.left && band.bottom > band.top) painter.fill_rect(band, kPageShade);
  for (const PageArea& area : areas) {
    const RectF r = g.range_rect(area.range);
    if (!touches(r, c)) continue;
    // Each page starts its own pattern, and its four sides share the phase.
    float phase = 0.0f;
    const ImVec2 corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int i = 0; i < 4; ++i) dashed_line(painter, corners[i], corners[(i + 1) % 4], phase);
    // A sixth of the page's shorter side, held between 14 and 72: 300 gives 50, 60 gives 14 and
    // 900 gives 72.
    const float size = std::min(72.0f, std::max(14.0f, std::min(r.width(), r.height()) / 6.0f));
    painter.text_centered(centre_of(r), "Page " + std::to_string(area.page), "ui-bold", size, kPageLabel);
  }
  painter.stroke_rect(p, kPageBreakBlue, 3.0f);
}

void paint_validation_circles(paint::Painter& painter, const GridGeometry& g, const model::Sheet& sheet,
                              std::span<const core::CellRef> cells) {
  constexpr int kSteps = 40;
  for (const core::CellRef cell : cells) {
    if (hidden_under_frozen(g, cell.row, cell.col)) continue;
    // A cell inside a merge is ringed round the whole merged area, though the hidden test above
    // looks at the cell alone.
    core::RangeRef area = core::RangeRef::single(cell);
    for (const core::RangeRef& m : sheet.merges)
      if (m.normalized().contains(cell)) area = m.normalized();
    const RectF r = g.range_rect(area);
    if (!touches(r, g.cells)) continue;
    // Wider than the cell so the ring does not hide its text.
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A 64 by 20 cell gets radii of 36 and 13.
    const float rx = r.width() / 2 + 4.0f, ry = r.height() / 2 + 3.0f;
    std::vector<ImVec2> ring;
    ring.reserve(kSteps);
    for (int k = 0; k < kSteps; ++k) {
      const float t = 2.0f * 3.14159265f * static_cast<float>(k) / kSteps;
      ring.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
    }
    // The last of the 40 points stops a step short of the first; the final argument closes the
    // ring.
    painter.path(std::move(ring), kInvalidCircle, 1.5f, true);
  }
}

std::vector<core::CellRef> shown_notes(const App& app, const GridGeometry& g, const model::Sheet& sheet) {
  std::vector<core::CellRef> out;
  // No notes are offered while a drag is under way, so their tips do not cover its path.
  if (app.grid_panel.drag.kind != DragKind::None || sheet.comments.empty()) return out;
  const bool all_notes = app.engine.review_display.all_notes;
  const auto& hovered = app.grid_panel.hovered_cell;
  // Only the rows in view are visited: the frozen ones, then those of the scrolled part.
  const auto visit_rows = [&](std::uint32_t first, std::uint32_t last) {
    // The two bounds pick out whole rows because the comments are ordered by row and then column.
    const auto end = sheet.comments.upper_bound(core::CellRef{last, core::kLastCol});
    for (auto it = sheet.comments.lower_bound(core::CellRef{first, 0}); it != end; ++it) {
      const auto& [cell, note] = *it;
      const bool under_pointer = hovered && hovered->first == cell.row && hovered->second == cell.col;
      // A note shows for any of three reasons: its own flag, the show-all setting, which leaves
      // threaded notes out, or the pointer being on its cell.
      if (!note.visible && !(all_notes && !note.threaded) && !under_pointer) continue;
      const RectF r = g.cell_rect(cell.row, cell.col);
      if (r.right < g.cells.left || r.left > g.cells.right || r.bottom < g.cells.top || r.top > g.cells.bottom) continue;
      if (hidden_under_frozen(g, cell.row, cell.col)) continue;
      out.push_back(cell);
    }
  };
  // Without the guard, no frozen rows would make the unsigned 0 - 1 wrap to the largest row.
  if (g.frozen_rows > 0) visit_rows(0, g.frozen_rows - 1);
  // Starting no earlier than the first unfrozen row keeps a frozen row's note from being listed
  // twice.
  const std::uint32_t first = std::max(g.frozen_rows, g.row_at_y(g.cells.top + g.frozen_height));
  const std::uint32_t last = g.row_at_y(g.cells.bottom);
  if (first <= last) visit_rows(first, last);
  return out;
}

void paint_note_connectors(paint::Painter& painter, const GridGeometry& g, std::span<const core::CellRef> notes,
                           ImU32 color) {
  for (const core::CellRef& cell : notes) {
    const RectF r = g.cell_rect(cell.row, cell.col);
    // Ends 10 right of the cell, the same distance at which note_tip places the note's left edge.
    painter.line(ImVec2(r.right, r.top), ImVec2(r.right + 10.0f, r.top + 6.0f), color, 1.0f);
  }
}

void describe_filter_buttons(const GridGeometry& g, const model::Sheet& sheet, std::span<const Pane> panes) {
  std::vector<core::RangeRef> headers;
  if (sheet.autofilter) headers.push_back(sheet.autofilter->range);
  // A table contributes its first row only when it has both a header row and filter buttons.
  for (const model::Table& table : sheet.tables)
    if (table.header_row && table.filter_button) headers.push_back(table.range);
  for (const core::RangeRef& range : headers) {
    const std::uint32_t row = range.start.row;
    for (const Pane& pane : panes) {
      if (row < pane.first_row || row > pane.last_row) continue;
      // Clips the header's columns to the pane's; with no overlap from exceeds to and the loop
      // does not run.
      const std::uint32_t from = std::max(range.start.col, pane.first_col), to = std::min(range.end.col, pane.last_col);
      // The second test ends the loop if col wraps past the largest value.
      for (std::uint32_t col = from; col <= to && col >= from; ++col) {
        RectF r = filter_button_rect(g, sheet, row, col);
        if (r.width() <= 0.0f || r.right <= pane.clip.left || r.left >= pane.clip.right) continue;
        // Mirroring swaps the sides, so the old right edge becomes the new left and the rectangle
        // keeps a positive width.
        if (g.right_to_left) r = RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom};
        describe_control("filter button", core::CellRef{row, col}.to_a1(), true, std::nullopt, ImVec2(r.left, r.top),
                         ImVec2(r.right, r.bottom));
      }
    }
  }
}

void show_sheet_tips(App& app, GridState& state, const GridGeometry& g, const engine::Document& doc,
                     const model::Sheet& sheet, std::span<const core::CellRef> notes) {
  // The list describes this frame's tips only, so it is emptied before the helpers add to it.
  state.tips.clear();
  input_message_tip(app, state, g, doc, sheet);
  // A listed cell that has no comment in the sheet is passed over.
  for (const core::CellRef& cell : notes)
    if (const auto note = sheet.comments.find(cell); note != sheet.comments.end()) note_tip(state, g, cell, note->second);
  link_tip(app, state, sheet);
}

}  // namespace tabulon::ui::grid
