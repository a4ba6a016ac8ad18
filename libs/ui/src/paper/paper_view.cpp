// The Page Layout view's interaction: the header and footer bands drawn on every page in
// view, the clicks that open them, the open editor's boxes and text field, and Escape.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "paper/paper_draw.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/page/header_footer.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

constexpr ImU32 kHoverOutline = paint::rgb(185, 185, 185);
constexpr ImU32 kOtherSection = paint::rgb(160, 160, 160);
constexpr ImU32 kPlaceholder = paint::rgb(120, 120, 120);

// Measured on one line: a wrap width of 0 turns wrapping off and the huge maximum width cuts
// nothing. Without a font the width is 0, so centred text starts at the middle of its box and
// right-aligned text at its right edge.
float text_width(std::string_view family, float size, const std::string& text) {
  ImFont* font = font_for_text(family, size, text);
  return font ? font->CalcTextSizeA(size, 1e9f, 0.0f, text.c_str()).x : 0.0f;
}

// Which page and band the point is over, by the page grid alone.
std::optional<page::BandHit> hovered_band(const grid::GridGeometry& g) {
  ImVec2 m = ImGui::GetIO().MousePos;
  if (g.right_to_left) m.x = g.mirror_x(m.x);  // the pages are laid out left to right, then mirrored
  // Left and top edges belong to the cells, right and bottom do not. ImGui reports a far negative
  // position when there is no mouse, and this test turns it away before it reaches the page grid.
  if (!(m.x >= g.cells.left && m.x < g.cells.right && m.y >= g.cells.top && m.y < g.cells.bottom)) return std::nullopt;
  return g.paper->band_at(g.paper_x(m.x), g.paper_y(m.y));
}

// Looks through the frame's raw events for a press; a release of the key does not count.
bool escape_pressed(const App& app) {
  return std::ranges::any_of(app.frame_events(), [](const RawEvent& e) {
    const auto* key = std::get_if<KeyEvent>(&e);
    return key && key->pressed && key->key == Key::Escape;
  });
}

// The section's lines drawn in its box: left-aligned, centred or ending at the right edge; in
// the header from the header margin down, in the footer up to the footer margin.
void draw_section(paint::Painter& painter, const page::HeaderFooterSection& s, std::size_t index, paint::RectF box,
                  float first_top, float last_bottom, bool footer, float zoom) {
  // 96/72 turns points into pixels: a draw size of 10 at zoom 1.5 gives 20 pixels. At zoom 0.25 it
  // would give 3.3, which is raised to 4.
  const float size = std::clamp(page::hf_draw_size(s) * 96.0f / 72.0f * zoom, 4.0f, 120.0f);
  const std::string_view family = s.bold ? "ui-bold" : "ui";
  const std::vector<std::string_view> lines = page::hf_section_lines(s.text);
  const float line_height = size * 1.2f;
  float y = footer ? last_bottom - line_height * static_cast<float>(lines.size()) : first_top;
  for (std::string_view line : lines) {
    // The view need not end in a null, and text_width measures through c_str(), so each line is
    // copied.
    const std::string text(line);
    const float w = text_width(family, size, text);
    const float x = index == 0 ? box.left : index == 1 ? (box.left + box.right - w) / 2 : box.right - w;
    painter.text_at(paint::RectF{x, y, x + w, y + line_height}, text, family, size, paint::rgb(0, 0, 0));
    y += line_height;
  }
}

// ImGui calls this with two events: a resize, when the text outgrows or changes its string, and
// "always", on each frame the box is active. UserData must be the HeaderFooterEdit whose `section`
// names the string being edited.
int edit_callback(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<HeaderFooterEdit*>(data->UserData);
  std::string& text = edit->sections[edit->section];
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    // Resizing may move the string's storage, so Buf is pointed at it again; ImGui would otherwise
    // go on writing into the old block.
    text.resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text.data();
    return 0;
  }
  if (edit->pending_cursor) {
    // The box began afresh on the section's text (see `generation`), so its buffer holds it.
    const std::string_view shown(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    // The cursor is kept in characters but ImGui wants bytes, so each step takes one lead byte and
    // its UTF-8 continuation bytes. In "aéb" a pending cursor of 2 stops at byte 3. A cursor past
    // the end stops at the end.
    std::size_t byte = 0, seen = 0;
    while (byte < shown.size() && seen < *edit->pending_cursor) {
      ++byte;
      while (byte < shown.size() && (static_cast<unsigned char>(shown[byte]) & 0xC0) == 0x80) ++byte;
      ++seen;
    }
    // Both selection ends go to the cursor too: a selection left from gaining the keyboard would
    // be replaced by the first character typed.
    data->CursorPos = data->SelectionStart = data->SelectionEnd = static_cast<int>(byte);
    // Asked for once; left set, it would pull the cursor back on each later call.
    edit->pending_cursor.reset();
    return 0;
  }
  // The way back, from bytes to characters: in "aéb" CursorPos 3 counts the lead bytes of "a" and
  // "é" and gives 2.
  std::size_t chars = 0;
  for (int i = 0; i < data->CursorPos && i < data->BufTextLen; ++i)
    if ((static_cast<unsigned char>(data->Buf[i]) & 0xC0) != 0x80) ++chars;
  edit->cursor = chars;
  return 0;
}

}  // namespace

// Boxes come in the order left, centre, right, in screen coordinates before any right-to-left
// mirroring, so callers mirror either the pointer or the box. Drawing, clicks and the text field
// all take their place from here and so agree.
std::array<paint::RectF, 3> header_footer_section_rects(const grid::GridGeometry& g, const page::PaperLayout& p,
                                                        std::size_t page_row, std::size_t page_col, bool footer) {
  // A gap stands before each page, the first included: with a gap of 20 and pages 800 wide, column
  // 2 starts at 20 + 2 * 820 = 1660.
  const double left = p.gap + static_cast<double>(page_col) * (p.page_width + p.gap);
  const double top = p.gap + static_cast<double>(page_row) * (p.page_height + p.gap);
  const double band_top = footer ? top + p.page_height - p.margin_bottom : top;
  const double band_bottom = footer ? top + p.page_height : top + p.margin_top;
  // Divided by the scale, the inset stays three pixels on screen at any zoom.
  const double inset = 3.0 / g.scale;
  double y0 = band_top + inset, y1 = band_bottom - inset;
  // A margin thinner than both insets would turn the box upside down: 4 units at scale 1 give 3 to
  // 1, which becomes 3 to 4.
  if (y1 - y0 < 1.0) y1 = y0 + 1.0;
  // Margins that use up the page's whole width still leave each box one unit wide.
  const double w = std::max(p.page_width - p.margin_left - p.margin_right, 3.0) / 3.0;
  std::array<paint::RectF, 3> boxes;
  for (std::size_t i = 0; i < 3; ++i) {
    const double x0 = left + p.margin_left + static_cast<double>(i) * w;
    boxes[i] = paint::RectF{g.screen_x(x0), g.screen_y(y0), g.screen_x(x0 + w), g.screen_y(y1)};
  }
  return boxes;
}

// Needs g.paper set. The band open in the editor is left out here, since paper_view_editor draws
// it.
void paper_view_header_footer_band(App& app, paint::Painter& painter, const grid::GridGeometry& g,
                                   const engine::Document& doc, std::size_t sheet_index, const model::Sheet& sheet) {
  const page::PaperLayout& p = *g.paper;
  if (p.row_pages.empty() || p.col_pages.empty()) return;
  const std::optional<page::BandHit> hover = hovered_band(g);
  const model::PrintSettings& print = sheet.print;
  const bool any_text = !print.header.empty() || !print.footer.empty() || !print.first_header.empty() ||
                        !print.first_footer.empty() || !print.even_header.empty() || !print.even_footer.empty();
  page::HeaderFooterContext context;
  context.sheet_name = sheet.name;
  context.file_name = doc.display_name();
  context.path = doc.path.value_or("");
  // The date and time are worked out only if one of the sheet's six texts could show them.
  if (any_text) {
    page::HeaderFooterTimes times = page::hf_date_time_text(*doc.workbook);
    context.date_text = std::move(times.date_text);
    context.time_text = std::move(times.time_text);
  }
  const float zoom = g.scale;
  const page::PageSpan span = p.pages_in_rect(g.scroll_x, g.scroll_y, g.paper_x(g.cells.right), g.paper_y(g.cells.bottom));
  const std::optional<HeaderFooterEdit>& edit = app.paper_view.edit;
  paint::Painter clipped = painter.clipped(g.cells);
  // Counted in the loop header, so pages skipped by `continue` count as well: the limit is on
  // pages looked at, not on pages drawn.
  std::size_t visited = 0;
  for (std::size_t c = span.first_col; c <= span.last_col && visited < kMostPagesVisited; ++c) {
    for (std::size_t r = span.first_row; r <= span.last_row && visited < kMostPagesVisited; ++r, ++visited) {
      const double left = p.gap + static_cast<double>(c) * (p.page_width + p.gap);
      const double top = p.gap + static_cast<double>(r) * (p.page_height + p.gap);
      if (g.screen_x(left + p.page_width) <= g.cells.left || g.screen_x(left) >= g.cells.right ||
          g.screen_y(top + p.page_height) <= g.cells.top || g.screen_y(top) >= g.cells.bottom)
        continue;
      // A page without a number is treated as page 1 of 1 when its kind is chosen, but its text is
      // not drawn below. It can still show the hover outline and, if its text is empty, the
      // placeholder.
      const std::optional<page::PageNumber> number = p.page_number(r, c);
      const HeaderFooterPageKind kind = header_footer_page_kind(sheet, number ? number->number : 1);
      context.page = static_cast<std::int64_t>(number ? number->number : 1);
      context.pages = number ? number->count : 1;
      for (const bool footer : {false, true}) {
        if (edit && edit->sheet == sheet_index && edit->page_row == r && edit->page_col == c && edit->footer == footer)
          continue;
        const std::array<paint::RectF, 3> boxes = header_footer_section_rects(g, p, r, c, footer);
        const bool hovered = hover && hover->page_row == r && hover->page_col == c && hover->footer == footer;
        if (hovered)
          for (const paint::RectF& box : boxes) clipped.stroke_rect(box, kHoverOutline, 1.0f);
        // The last branch takes any key not named before it, so a new key from header_footer_key
        // needs its own branch here.
        const std::string_view key = header_footer_key(kind, footer);
        const std::string& text = key == "header"        ? print.header
                                  : key == "footer"      ? print.footer
                                  : key == "evenHeader"  ? print.even_header
                                  : key == "evenFooter"  ? print.even_footer
                                  : key == "firstHeader" ? print.first_header
                                                         : print.first_footer;
        if (number && !text.empty()) {
          // The lines hang from margin_header or rest on margin_footer, not on the edges of the
          // boxes, so long text can run out of its box; the clip is to the cells.
          const std::array<page::HeaderFooterSection, 3> runs = page::hf_render_runs(text, context);
          for (std::size_t i = 0; i < 3; ++i)
            if (!runs[i].text.empty())
              draw_section(clipped, runs[i], i, boxes[i], g.screen_y(top + p.margin_header),
                           g.screen_y(top + p.page_height - p.margin_footer), footer, zoom);
        } else if (hovered && text.empty()) {
          // The hover outline covers three boxes, but the placeholder stands once, in the centre
          // one.
          const paint::RectF& box = boxes[1];
          clipped.text_centered(ImVec2((box.left + box.right) / 2, (box.top + box.bottom) / 2),
                                std::string(tr(footer ? "Add footer" : "Add header")), "ui",
                                std::clamp(13.333333f * zoom, 4.0f, 120.0f), kPlaceholder);
        }
      }
    }
  }
}

namespace {

// A click on the open band's own boxes stays with the editor.
bool over_editor(const App& app, const grid::GridGeometry& g, ImVec2 at) {
  // The caller must have checked that an edit is open, and `at` must already be mirrored. The
  // boxes adjoin, so the first one's left and the last one's right bound the whole band.
  const HeaderFooterEdit& e = *app.paper_view.edit;
  const std::array<paint::RectF, 3> boxes = header_footer_section_rects(g, *g.paper, e.page_row, e.page_col, e.footer);
  return at.x >= boxes[0].left && at.x < boxes[2].right && at.y >= boxes[0].top && at.y < boxes[0].bottom;
}

}  // namespace

void paper_view_leave(App& app) {
  auto doc = app.engine.active_document();
  // With no active document the book is null and in_view false, so both a drag and an open edit
  // end.
  const model::Workbook* book = doc ? (*doc)->workbook.get() : nullptr;
  const bool in_view = book && book->active_sheet < book->sheets.size() &&
                       book->sheets[book->active_sheet]->view == model::ViewMode::PageLayout;
  // A drag left behind by the view would be released, and stored, on its return.
  if (!in_view) {
    app.paper_view.drag.reset();
    app.paper_view.placed.reset();
  }
  // Page Layout on another sheet ends the edit too, as it belongs to one sheet. in_view is tested
  // first, which guarantees that book is not null when it is read.
  if (app.paper_view.edit && !(in_view && book->active_sheet == app.paper_view.edit->sheet)) header_footer_command(app);
}

void paper_view_show(App& app, Platform& platform, const grid::GridGeometry& g, const model::Workbook& book,
                     std::size_t sheet_index, const model::Sheet& sheet, bool hovered) {
  (void)book;
  // Must come first: a press on a margin line sets `drag` here, and the click test below then
  // leaves that press alone. The other way round, the same press would end an open edit.
  paper_view_rulers_input(app, platform, g, sheet_index, sheet, hovered);
  const page::PaperLayout& p = *g.paper;
  if (app.paper_view.edit_requested) {
    // Cleared before use, so one request opens one edit: the centre section of the header on the
    // first page in view.
    app.paper_view.edit_requested = false;
    begin_header_footer_edit(app, sheet_index, sheet, static_cast<std::size_t>(p.first_row_page),
                             static_cast<std::size_t>(p.first_col_page), 1, false);
  }
  const ImGuiIO& io = ImGui::GetIO();
  // A press on a menu item over the pages belongs to the menu: ending the editing here would
  // close the Header & Footer tab, and the menu with it, before the item takes the click.
  if (io.MouseClicked[0] && hovered && !app.paper_view.drag) {
    ImVec2 at = io.MouseClickedPos[0];
    if (g.right_to_left) at.x = g.mirror_x(at.x);
    const paint::RectF& panel = g.area;
    if (at.x >= panel.left && at.x < panel.right && at.y >= panel.top && at.y < panel.bottom) {
      // The panel also holds the rulers. A press there that grabs no margin line has no band and
      // so ends an open edit, like one on the cells.
      const bool in_cells = at.x >= g.cells.left && at.x < g.cells.right && at.y >= g.cells.top && at.y < g.cells.bottom;
      const std::optional<page::BandHit> band = in_cells ? p.band_at(g.paper_x(at.x), g.paper_y(at.y)) : std::nullopt;
      // A band hit comes first, even on the band already open, where it picks the section;
      // over_editor is asked only when band_at finds nothing.
      if (band)
        begin_header_footer_edit(app, sheet_index, sheet, band->page_row, band->page_col, band->section, band->footer);
      else if (app.paper_view.edit && !over_editor(app, g, at))
        header_footer_command(app);
    }
  }
  if (app.paper_view.edit && escape_pressed(app)) {
    close_header_footer_edit(app);
    // Marks this frame's keys as used, so that the same Escape is not taken again elsewhere.
    app.editing.keys_used_in_frame = ImGui::GetFrameCount();
  }
}

void paper_view_editor(App& app, paint::Painter& painter, const grid::GridGeometry& g) {
  std::optional<HeaderFooterEdit>& edit = app.paper_view.edit;
  if (!edit || !g.paper) return;
  const std::array<paint::RectF, 3> boxes = header_footer_section_rects(g, *g.paper, edit->page_row, edit->page_col, edit->footer);
  // The same formula as in paper_view_editor_field, so that a section's text keeps its size when
  // it turns from drawn to edited; change both together.
  const float size = std::clamp(13.333333f * g.scale, 4.0f, 120.0f);
  paint::Painter clipped = painter.clipped(g.cells);
  const PaperColors& colors = PaperColors::current();
  for (std::size_t i = 0; i < 3; ++i) {
    const paint::RectF& box = boxes[i];
    // The open section gets just its outline, because the input field shows its text; drawing it
    // here as well would double it.
    if (i == edit->section) {
      clipped.stroke_rect(box, colors.accent, 1.5f);
      continue;
    }
    clipped.stroke_rect(box, kOtherSection, 1.0f);
    const std::string& text = edit->sections[i];
    const float w = text_width("ui", size, text);
    // In a box from 100 to 200, text 40 wide starts at 103, 130 or 157.
    const float x = i == 0 ? box.left + 3 : i == 1 ? (box.left + box.right - w) / 2 : box.right - 3 - w;
    if (!text.empty())
      clipped.text_at(paint::RectF{x, (box.top + box.bottom - size) / 2, x + w, (box.top + box.bottom + size) / 2}, text,
                      "ui", size, paint::rgb(0, 0, 0));
  }
}

void paper_view_editor_field(App& app, Platform& platform, const grid::GridGeometry& g) {
  std::optional<HeaderFooterEdit>& edit = app.paper_view.edit;
  if (!edit || !g.paper) return;
  const std::array<paint::RectF, 3> boxes = header_footer_section_rects(g, *g.paper, edit->page_row, edit->page_col, edit->footer);
  const float size = std::clamp(13.333333f * g.scale, 4.0f, 120.0f);
  for (std::size_t i = 0; i < 3; ++i) {
    const paint::RectF& box = boxes[i];
    const bool meets = box.right > g.cells.left && box.left < g.cells.right && box.bottom > g.cells.top && box.top < g.cells.bottom;
    if (i == edit->section || !meets) continue;
    // ImGui places an item by its left edge, and after mirroring that is the box's right edge.
    ImGui::SetCursorScreenPos(ImVec2(g.right_to_left ? g.mirror_x(box.right) : box.left, box.top));
    const std::string id = "hf_section" + std::to_string(i);
    // ImGui asserts on an invisible button of zero size, hence at least one pixel each way.
    if (ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(box.width(), 1.0f), std::max(box.height(), 1.0f)))) {
      // The field further down reads `section` again, so it moves to the clicked box within this
      // frame.
      edit->section = i;
      // Counting all lead bytes puts the cursor after the last character; edit_callback places it
      // there once the new box is active.
      edit->cursor = std::ranges::count_if(edit->sections[i], [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
      edit->pending_cursor = edit->cursor;
      edit->focus = true;
      edit->generation = ++app.paper_view.editor_generation;
    }
  }
  const paint::RectF& box = boxes[edit->section];
  const bool inside = box.left >= g.cells.left && box.right <= g.cells.right && box.top >= g.cells.top && box.bottom <= g.cells.bottom;
  // A box partly scrolled out gets no field, which would otherwise stick out over the rulers. The
  // edit stays open and keeps its text, and a focus request waits until the box is wholly in view.
  if (!inside) return;
  const paint::RectF field{box.left + 3, box.top + 2, box.right - 3, box.bottom - 2};
  ImGui::SetCursorScreenPos(ImVec2(g.right_to_left ? g.mirror_x(field.right) : field.left, field.top));
  ImGui::PushFont(font_for_text("ui", size, edit->sections[edit->section]));
  // Centres the line in the field: a height of 30 and a size of 14 pad 8 above and below.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, std::max(0.0f, (field.height() - size) / 2)));
  ImGui::SetNextItemWidth(std::max(box.width() - 6, 1.0f));
  if (edit->focus) {
    // Applies to the next item submitted, so nothing may come between this and the input box.
    ImGui::SetKeyboardFocusHere();
    edit->focus = false;
  }
  // Taken after the buttons, which may have changed the section. The size passed below is the
  // capacity plus the terminating null; longer text goes through the resize event in
  // edit_callback.
  std::string& text = edit->sections[edit->section];
  // A text box takes its buffer's size when it gets the keyboard and never looks again; text
  // changed outside it is given to a new box, which reads it and its size afresh.
  ImGui::PushID(static_cast<int>(edit->generation));
  (void)ImGui::InputText("##tabulon.header_footer_editor", text.data(), text.capacity() + 1,
                         ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways, edit_callback, &*edit);
  // Refers to the last item submitted, so it must be read right after the input box. The callback
  // that clears pending_cursor runs only while the box is active, so either sign ends the wait
  // below.
  edit->active = ImGui::IsItemActive();
  ImGui::PopID();
  // The keyboard reaches a new box some frames after it asked: draw them, though no event
  // comes, or what is typed next lands before the box has it.
  if (edit->active || !edit->pending_cursor)
    edit->waited_frames = 0;
  else if (++edit->waited_frames <= 10)
    platform.request_repaint();
  ImGui::PopStyleVar();
  ImGui::PopFont();
}

}  // namespace tabulon::ui
