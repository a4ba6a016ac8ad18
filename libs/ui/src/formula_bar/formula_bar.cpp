// The formula bar: the name box with its list of names, Cancel, Enter and Insert Function,
// the edit box (the active cell's content, or the open edit's text box) and the expand toggle.
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/edit_box.hpp"
#include "editor/formula_text.hpp"
#include "fonts/text_order.hpp"
#include "formula_bar/formula_bar.hpp"
#include "widgets/frame_band.hpp"
#include "panes/popup_lists.hpp"
#include "sent/frame_sends.hpp"
#include "sent/grid_sends.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The edit box is 6 lower than the band, the margin above plus the one below: 24 collapsed, as
// high as the name box, and 66 expanded.
constexpr float kCollapsedHeight = 30.0f;
constexpr float kExpandedHeight = 72.0f;
constexpr float kMarginX = 8.0f;
constexpr float kMarginY = 3.0f;
constexpr float kSpacing = 4.0f;
constexpr float kNameBoxWidth = 118.0f;
constexpr float kNameBoxHeight = 24.0f;
constexpr float kTextSize = 13.0f;

// The colours are looked up at each call rather than stored, so a change of palette shows in the
// next frame drawn.
ImU32 ink() { return paint::UiPalette::current().text; }
ImU32 muted() { return paint::UiPalette::current().text_faint; }
ImU32 icon_ink() { return paint::UiPalette::current().text_muted; }
ImU32 panel_fill() { return paint::UiPalette::current().title_bar_fill; }

enum class Glyph { Cancel, Enter, Function, ChevronDown, ChevronUp };

// The strokes are fixed offsets from the centre of the rectangle, so a larger button gets more
// room around its glyph, not a larger glyph.
void paint_glyph(ImDrawList& draw, Glyph glyph, ImVec2 lo, ImVec2 hi, ImU32 colour) {
  const ImVec2 c((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f);
  switch (glyph) {
    case Glyph::Cancel:
      draw.AddLine(ImVec2(c.x - 4, c.y - 4), ImVec2(c.x + 4, c.y + 4), colour, 1.6f);
      draw.AddLine(ImVec2(c.x - 4, c.y + 4), ImVec2(c.x + 4, c.y - 4), colour, 1.6f);
      break;
    case Glyph::Enter:
      draw.AddLine(ImVec2(c.x - 5, c.y), ImVec2(c.x - 1.5f, c.y + 4), colour, 1.6f);
      draw.AddLine(ImVec2(c.x - 1.5f, c.y + 4), ImVec2(c.x + 5, c.y - 4), colour, 1.6f);
      break;
    case Glyph::Function: {
      // The text is measured first, because AddText takes the top-left corner: half the measured
      // size is taken off the centre on each axis.
      ImFont* font = font_for_text("ui", 13.0f, "fx");
      const ImVec2 size = font->CalcTextSizeA(13.0f, 1e9f, 0.0f, "fx");
      draw.AddText(font, 13.0f, ImVec2(c.x - size.x / 2, c.y - size.y / 2), colour, "fx");
      break;
    }
    case Glyph::ChevronDown:
      draw.AddLine(ImVec2(c.x - 4, c.y - 2), ImVec2(c.x, c.y + 2), colour, 1.4f);
      draw.AddLine(ImVec2(c.x, c.y + 2), ImVec2(c.x + 4, c.y - 2), colour, 1.4f);
      break;
    case Glyph::ChevronUp:
      draw.AddLine(ImVec2(c.x - 4, c.y + 2), ImVec2(c.x, c.y - 2), colour, 1.4f);
      draw.AddLine(ImVec2(c.x, c.y - 2), ImVec2(c.x + 4, c.y + 2), colour, 1.4f);
      break;
  }
}

// A square button with a glyph and its translated label as tooltip, described by that label;
// true when clicked.
bool icon_button(const char* label, Glyph glyph, ImVec2 size, ImU32 colour, bool described, bool enabled = true) {
  // The untranslated label is also the ImGui ID, so it must be unique within the window; only the
  // tooltip and the description go through tr, and a change of language leaves the ID alone.
  ImGui::InvisibleButton(label, size);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  if (described) describe_control("button", tr(label), enabled, std::nullopt, lo, hi);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) {
    draw.AddRectFilled(lo, hi, paint::UiPalette::current().header_fill, 4.0f);
    ImGui::SetTooltip("%s", std::string(tr(label)).c_str());
  }
  paint_glyph(draw, glyph, lo, hi, colour);
  // True on the press, not on the release, and whatever `enabled` says: that flag goes into the
  // description only, so the caller must test whether the action applies.
  return ImGui::IsItemClicked(ImGuiMouseButton_Left);
}

// Paints into the draw list without submitting an item, so the layout cursor stays where it was.
void framed_box(ImVec2 lo, ImVec2 hi) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(lo, hi, palette.button_fill, 4.0f);
  draw.AddRect(lo, hi, palette.button_stroke, 4.0f, 0, 1.0f);
}

// The edit a click on the bar began starts with the caret where the click fell, so a long text
// stays shown from its start. Right-to-left text is drawn reordered: its caret stays at the end.
void place_caret_at_click(Editor& editor, float click_x) {
  if (has_right_to_left(editor.text)) return;
  ImFont* font = font_for_text("ui", kTextSize, editor.text);
  // The font's own size is a divisor below; without a usable one the caret stays where the edit
  // put it.
  if (font == nullptr || !(font->FontSize > 0.0f)) return;
  std::size_t caret = 0;
  float x = 0.0f;
  for (std::size_t pos = 0; pos < editor.text.size();) {
    const char32_t c = core::decode_utf8(editor.text, pos);
    // Only the first line is measured, so a click beyond its end puts the caret just before the
    // line feed.
    if (c == U'\n') break;
    // Advances are kept for the font's own size and scaled to the drawn one: 8 in a font of size
    // 16 becomes 6.5 at 13. A character above U+FFFF is measured as U+FFFD.
    const float advance = font->GetCharAdvance(static_cast<ImWchar>(c <= 0xFFFF ? c : 0xFFFD)) * kTextSize / font->FontSize;
    // The caret goes to the nearer side of a character. With advances of 8, a click at 11 passes
    // the first middle at 4 and stops at the second at 12, so the caret is 1.
    if (x + advance / 2.0f > click_x) break;
    x += advance;
    ++caret;
  }
  // Counted in decoded characters, not in bytes of the UTF-8 text.
  editor.caret = caret;
  editor.caret_dirty = true;
}

// A typed name-box entry: a place to go to, else a new name for the selection.
void run_name_box_entry(App& app, std::string_view typed) {
  const std::string t(core::trim_white_space(typed));
  if (t.empty()) return;
  std::string_view place = t;
  // For "Sheet2!B3" only "B3" is tested as a reference. The search runs from the end, so a "!"
  // inside a quoted sheet name does not cut the text too early. The name lookup and the command
  // still get the whole entry.
  if (const std::size_t bang = place.rfind('!'); bang != std::string_view::npos) place.remove_prefix(bang + 1);
  auto doc = app.engine.active_document();
  const model::Workbook* book = doc ? (*doc)->workbook.get() : nullptr;
  // "B3" is a jump, and so is "Total" if the workbook has that name; otherwise "Total" is defined
  // as a new name. Without a document only references count as jumps.
  const bool jump = core::RangeRef::parse_a1(place).has_value() || (book && is_workbook_name(book, book->active_sheet, t));
  SentCommand command = jump ? sent::go_to(t) : sent::define_name(t);
  auto done = app.run_command(command.id, std::move(command.params));
  if (!done) app.widgets.message_box = MessageBox{kProgramTitle, error_detail(done.error())};
  app.grid_panel.reveal_request = 0;
}

// While a dialog or message box is up the bar cannot be reached, and its Cancel is not the
// dialog's: its controls are described only when a person can click them.
bool bar_reachable(const App& app) { return !app.dialog && !app.widgets.message_box; }

// While nobody types, the field buffer is refilled from the app in each frame. Once the field is
// active, `bar.name_box` holds the draft and stops the refill. When the field lets go, the draft
// is dropped, and the typed text is run only if Enter ended it.
void name_box(App& app) {
  FormulaBarState& bar = app.formula_bar;
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const ImVec2 hi(lo.x + kNameBoxWidth, lo.y + kNameBoxHeight);
  framed_box(lo, hi);
  bar.name_box_rect = Rect{lo.x, lo.y, kNameBoxWidth, kNameBoxHeight};
  const std::string shown = bar.name_box ? *bar.name_box : app.name_box_text();
  if (!ImGui::IsItemActive() && !bar.name_box) {
    // One byte is kept for the terminator, and a longer text is cut to fit the fixed buffer.
    const std::size_t n = std::min(shown.size(), bar.field.size() - 1);
    std::memcpy(bar.field.data(), shown.data(), n);
    bar.field[n] = '\0';
  }
  ImGui::SetCursorScreenPos(ImVec2(lo.x + 6.0f, lo.y + 3.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 1.0f));
  // The frame is already painted by framed_box, so the field's own background is fully
  // transparent.
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, ink());
  // Starting 6 in, the field ends at 102 of the 118, exactly where the list button begins.
  ImGui::SetNextItemWidth(96.0f);
  ImGui::InputText("##tabulon.name_box", bar.field.data(), bar.field.size(), ImGuiInputTextFlags_AutoSelectAll);
  const std::string box_name(tr("Name Box"));
  // A box with a list of names at its end, as a combo is described: by its name, with its text.
  if (bar_reachable(app)) {
    describe_control("combo box", box_name, true, std::nullopt, lo, hi);
    describe_control("combo value", shown, true, std::nullopt, lo, hi);
  }
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  // Setting the draft here blocks the refill from the next frame on, and clearing the flag keeps
  // an earlier Enter from counting for this entry.
  if (ImGui::IsItemActivated()) {
    bar.name_box = shown;
    bar.name_box_entered = false;
  }
  const bool enter_pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  if (ImGui::IsItemActive()) {
    bar.name_box = std::string(bar.field.data());
    // Remembered in case the field lets go in a later frame than the key press.
    if (enter_pressed) bar.name_box_entered = true;
  }
  if (ImGui::IsItemDeactivated()) {
    // The field lets go of the keyboard in the frame Enter is pressed, with what was typed.
    const std::string typed = std::string(bar.field.data());
    // The exchange also clears the flag for the next entry. Leaving the field without Enter, by a
    // click elsewhere for instance, discards what was typed.
    const bool entered = std::exchange(bar.name_box_entered, false) || enter_pressed;
    bar.name_box.reset();
    if (entered) run_name_box_entry(app, typed);
  }
  // The list of names at the box's right end.
  ImGui::SetCursorScreenPos(ImVec2(hi.x - 16.0f, lo.y + 4.0f));
  ImGui::InvisibleButton("##tabulon.name_boxdrop_button", ImVec2(14.0f, 16.0f));
  if (bar_reachable(app))
    describe_control("button", box_name + " menu", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  paint_glyph(*ImGui::GetWindowDrawList(), Glyph::ChevronDown, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), icon_ink());
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) ImGui::OpenPopup("##tabulon.name_boxdrop");
  // The names are gathered only while the popup is open, and EndPopup may be called only when
  // BeginPopup returned true. Without a document the list is empty.
  if (ImGui::BeginPopup("##tabulon.name_boxdrop")) {
    std::vector<std::string> names;
    if (auto doc = app.engine.active_document()) names = visible_names(*(*doc)->workbook);
    if (name_box_list(app, names)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  // The row continues from this position: with the box from 8 to 126, the cursor is left at 130,
  // and the row adds another 4 before Cancel.
  ImGui::SetCursorScreenPos(ImVec2(hi.x + kSpacing, lo.y));
}

}  // namespace

// The first source that applies wins: a picture in the cell, the cell's own formula, the formula
// whose spill area covers an empty cell, then the ordinary edit text. A missing document or an
// active sheet index out of range gives an empty text.
std::string active_cell_display_text(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return {};
  const engine::Document& document = **doc;
  const model::Workbook& book = *document.workbook;
  if (book.active_sheet >= book.sheets.size()) return {};
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  core::CellRef cell = document.selection.active;
  // Every cell of a merged range reads as its first one: with B2:C3 merged, C3 shows the content
  // of B2.
  if (auto merged = sheet.merged_range_at(cell.row, cell.col)) cell = merged->start;
  const bool spanish = app.ui.language == Language::Spanish;
  if (const auto picture = sheet.cell_pictures.find(cell); picture != sheet.cell_pictures.end()) {
    // The conditional yields a temporary string, which the reference keeps alive to the end of the
    // block; a null picture counts as one without alternative text.
    const std::string& alt = picture->second ? picture->second->alt : std::string();
    return alt.empty() ? std::string("Picture in cell") : "Picture: " + alt;
  }
  const std::optional<model::Cell> stored = sheet.cell(cell.row, cell.col);
  if (stored && stored->formula) {
    if (engine::display::formula_hidden(book, sheet, cell.row, cell.col)) return {};
    std::string text = localize_formula_text(stored->edit_text(), spanish, &book, book.active_sheet);
    // The braces are added for display after localizing: an array formula =SUM(A1:A3) is shown as
    // {=SUM(A1:A3)}.
    if (stored->formula->array) text = "{" + text + "}";
    return text;
  }
  if (!stored) {
    // A spilled cell has nothing stored of its own. If B2 spills over B2:B5, B4 shows the formula
    // of B2, unless B4's formula is hidden.
    for (const auto& [anchor, area] : sheet.spill_areas) {
      if (cell.row < area.start.row || cell.row > area.end.row || cell.col < area.start.col || cell.col > area.end.col) continue;
      const std::optional<model::Cell> source = sheet.cell(anchor.row, anchor.col);
      // An anchor without a formula ends the search, and the ordinary edit text below is used.
      if (!source || !source->formula) break;
      if (engine::display::formula_hidden(book, sheet, cell.row, cell.col)) return {};
      return localize_formula_text("=" + source->formula->text, spanish, &book, book.active_sheet);
    }
  }
  return engine::display::edit_text(book, sheet, cell.row, cell.col);
}

// Lays the controls out from left to right. The expand button is placed from the window's right
// edge, and the edit box takes the width left between it and Insert Function.
void name_box_row(App& app) {
  const float bar_height = app.ui.formula_bar_expanded ? kExpandedHeight : kCollapsedHeight;
  const float width = ImGui::GetIO().DisplaySize.x;
  const float top = ImGui::GetCursorScreenPos().y;
  ImGui::SetCursorScreenPos(ImVec2(kMarginX, top));
  name_box(app);
  const bool editing = app.editing.cell_edit.has_value();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x + kSpacing, top + 1.0f));
  const bool reachable = bar_reachable(app);
  // Without an open edit the button is muted but can still be pressed; the second test of
  // `editing` makes such a press do nothing.
  if (icon_button("Cancel", Glyph::Cancel, ImVec2(22.0f, 22.0f), editing ? ink() : muted(), reachable, editing) && editing)
    app.cancel_cell_edit();
  ImGui::SameLine(0.0f, kSpacing);
  if (icon_button("Enter", Glyph::Enter, ImVec2(22.0f, 22.0f), editing ? ink() : muted(), reachable, editing) && editing)
    (void)app.commit_editor(0, 0, false, false);
  ImGui::SameLine(0.0f, kSpacing);
  if (icon_button("Insert Function", Glyph::Function, ImVec2(26.0f, 22.0f), ink(), reachable))
    app.open_dialog("insertFunction", JsonValue::object());
  ImGui::SameLine(0.0f, kSpacing * 2);
  const float box_left = ImGui::GetCursorScreenPos().x;
  // The 24 is the expand button's 20 and a gap of 4: in a window 1000 wide the box ends at 968 and
  // the button starts at 972. The box is never narrower than 40.
  const float box_right = std::max(box_left + 40.0f, width - kMarginX - 24.0f);
  const float box_height = bar_height - 6.0f;
  const ImVec2 lo(box_left, top), hi(box_right, top + box_height);
  framed_box(lo, hi);
  app.formula_bar.edit_box_rect = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  ImFont* font = font_for_text("ui", kTextSize, editing ? app.editing.cell_edit->text : std::string_view());
  ImGui::SetCursorScreenPos(ImVec2(lo.x + 2.0f, lo.y + 1.0f));
  if (editing) {
    formula_bar_ui(app, "tabulon.formula_bar", font, kTextSize, app.ui.formula_bar_expanded, hi.x - lo.x - 12.0f,
                   box_height - 2.0f);
  } else {
    ImGui::InvisibleButton("tabulon.formula_barclick", ImVec2(hi.x - lo.x - 4.0f, box_height - 2.0f));
    // Must directly follow the invisible button, since ImGui answers for the last item submitted.
    const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    std::string text = active_cell_display_text(app);
    // Drawn as the grid and the edit box draw it: right-to-left runs reordered and joined.
    if (has_right_to_left(text)) {
      std::string shown;
      std::size_t start = 0;
      while (true) {
        const std::size_t feed = text.find('\n', start);
        // visual_line takes a single line, so each piece between line feeds is reordered alone and
        // the feeds are put back; a trailing feed is kept, followed by an empty piece.
        shown += visual_line(std::string_view(text).substr(start, feed == std::string::npos ? std::string::npos : feed - start));
        if (feed == std::string::npos) break;
        shown += '\n';
        start = feed + 1;
      }
      text = std::move(shown);
    }
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // The text is neither wrapped nor shortened, so the clip keeps long lines and further lines
    // inside the box.
    draw.PushClipRect(lo, hi, true);
    draw.AddText(font_for_text("ui", kTextSize, text), kTextSize, ImVec2(lo.x + 6.0f, lo.y + 3.0f), ink(), text.c_str());
    draw.PopClipRect();
    // The edit is touched only if begin_cell_edit returned true.
    if (clicked && app.begin_cell_edit(std::nullopt, true)) {
      app.editing.cell_edit->frame_events_used = app.frame_events().size();
      // Takes off the same 6 the text was drawn at, so the click is measured from the text's left
      // edge.
      place_caret_at_click(*app.editing.cell_edit, ImGui::GetIO().MousePos.x - (lo.x + 6.0f));
    }
  }
  ImGui::SetCursorScreenPos(ImVec2(width - kMarginX - 20.0f, top + 1.0f));
  // A toggle shows in the next frame, as this one was laid out with the height read at its start.
  const bool expanded = app.ui.formula_bar_expanded;
  if (icon_button("Expand formula bar", expanded ? Glyph::ChevronUp : Glyph::ChevronDown, ImVec2(20.0f, 22.0f), icon_ink(), bar_reachable(app)))
    app.ui.formula_bar_expanded = !expanded;
}

void formula_bar_panel(App& app) {
  const float height = app.ui.formula_bar_expanded ? kExpandedHeight : kCollapsedHeight;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, panel_fill());
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMarginX, kMarginY));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kSpacing, kSpacing));
  // The padding and colour have to be pushed before the panel begins and are popped right after,
  // so they do not reach the popups and tooltips opened inside.
  const bool shown = begin_top_panel("formula_bar", height);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  if (shown) name_box_row(app);
  // ImGui wants End for each begun window, even when its content is skipped.
  ImGui::End();
}

}  // namespace tabulon::ui
