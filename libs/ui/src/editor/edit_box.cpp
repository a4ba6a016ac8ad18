// The cell editor's text box, one widget for both hosts (the cell and the formula bar). It is
// our own rather than the toolkit's text field because the caret must be read and set from
// outside and the references coloured span by span; the caret, selection and undo come from
// the toolkit's text-edit core.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "editor/autocomplete.hpp"
#include "editor/caret_layout.hpp"
#include "editor/edit_box.hpp"
#include "editor/formula_text.hpp"
#include "editor/hint_popup.hpp"
#include "fonts/text_order.hpp"
#include "grid/collect_lists.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {
namespace {

// The box's characters as the text-edit core sees them, with the font they are laid out in.
struct BoxText {
  // One element per code point, so the core's cursor and selection count characters, not bytes of
  // editor.text.
  std::u32string chars;
  // May be null: widths then fall back to half the size, and paint_text draws no glyphs.
  ImFont* font = nullptr;
  float size = 13.0f;
};

// The font's advance is scaled from its own size to the box's: an advance of 14 in a font of size
// 26 measures 7 at size 13. Code points above U+FFFF are measured as U+FFFD, since a 16-bit
// ImWchar could not hold them.
float char_width(const BoxText& box, char32_t c) {
  if (!box.font) return box.size * 0.5f;
  return box.font->GetCharAdvance(static_cast<ImWchar>(c <= 0xFFFF ? c : 0xFFFD)) * box.size / box.font->FontSize;
}

// The box's lines as drawn, reordered where they hold right-to-left text.
CaretLayout layout_of(const BoxText& box) {
  return CaretLayout(box.chars, [&box](char32_t c) { return char_width(box, c); });
}

}  // namespace

namespace stb {

// The text-edit core, built here over our own string type.
#define STB_TEXTEDIT_STRING ::tabulon::ui::BoxText
#define STB_TEXTEDIT_CHARTYPE char32_t
#define STB_TEXTEDIT_memmove std::memmove
#define STB_TEXTEDIT_STRINGLEN(obj) static_cast<int>((obj)->chars.size())
#define STB_TEXTEDIT_GETCHAR(obj, i) static_cast<int>((obj)->chars[static_cast<std::size_t>(i)])
#define STB_TEXTEDIT_NEWLINE '\n'
// The core's Up and Down stop at this width while walking along the target row, so the caret does
// not run past the line break.
#define STB_TEXTEDIT_GETWIDTH_NEWLINE (-1.0f)
#define STB_TEXTEDIT_GETWIDTH(obj, n, i) box_char_width(obj, (n) + (i))
#define STB_TEXTEDIT_LAYOUTROW(r, obj, n) box_layout_row(r, obj, n)
// Unicode ends at 0x10FFFF, so values below 0x200000 can be characters while commands and the
// Shift bit lie above them; -1 tells the core that a key types nothing.
#define STB_TEXTEDIT_KEYTOTEXT(k) ((k) < 0x200000 ? (k) : -1)
#define STB_TEXTEDIT_DELETECHARS(obj, i, n) (obj)->chars.erase(static_cast<std::size_t>(i), static_cast<std::size_t>(n))
// The comma expression yields true because the core moves its cursor and keeps its undo record
// when the insertion reports success.
#define STB_TEXTEDIT_INSERTCHARS(obj, i, c, n) \
  ((obj)->chars.insert(static_cast<std::size_t>(i), c, static_cast<std::size_t>(n)), true)
#define STB_TEXTEDIT_IS_SPACE(ch) ((ch) == ' ' || (ch) == '\t')
#define STB_TEXTEDIT_K_LEFT 0x200000
#define STB_TEXTEDIT_K_RIGHT 0x200001
#define STB_TEXTEDIT_K_UP 0x200002
#define STB_TEXTEDIT_K_DOWN 0x200003
#define STB_TEXTEDIT_K_LINESTART 0x200004
#define STB_TEXTEDIT_K_LINEEND 0x200005
#define STB_TEXTEDIT_K_TEXTSTART 0x200006
#define STB_TEXTEDIT_K_TEXTEND 0x200007
#define STB_TEXTEDIT_K_DELETE 0x200008
#define STB_TEXTEDIT_K_BACKSPACE 0x200009
#define STB_TEXTEDIT_K_UNDO 0x20000A
#define STB_TEXTEDIT_K_REDO 0x20000B
#define STB_TEXTEDIT_K_WORDLEFT 0x20000C
#define STB_TEXTEDIT_K_WORDRIGHT 0x20000D
#define STB_TEXTEDIT_K_PGUP 0x20000E
#define STB_TEXTEDIT_K_PGDOWN 0x20000F
// A bit of its own, ORed onto a command to extend the selection: Shift with Left is 0x600000.
#define STB_TEXTEDIT_K_SHIFT 0x400000

#include <imstb_textedit.h>

// These declarations have to stand between the two inclusions: the first supplies StbTexteditRow,
// and the second compiles the core's functions, which call both helpers through the macros above.
float box_char_width(::tabulon::ui::BoxText* box, int index);
void box_layout_row(StbTexteditRow* row, ::tabulon::ui::BoxText* box, int start);

#define STB_TEXTEDIT_IMPLEMENTATION
#include <imstb_textedit.h>

float box_char_width(::tabulon::ui::BoxText* box, int index) {
  const char32_t c = box->chars[static_cast<std::size_t>(index)];
  if (c == U'\n') return STB_TEXTEDIT_GETWIDTH_NEWLINE;
  return ::tabulon::ui::char_width(*box, c);
}

// A row runs from start through its newline and is never wrapped. In "ab\ncd" the row at 0 has 3
// characters, the newline included, and the row at 3 has 2. Counting the newline makes the next
// row start after it.
void box_layout_row(StbTexteditRow* row, ::tabulon::ui::BoxText* box, int start) {
  const std::size_t from = static_cast<std::size_t>(start);
  std::size_t end = box->chars.find(U'\n', from);
  end = end == std::u32string::npos ? box->chars.size() : end + 1;
  float width = 0.0f;
  for (std::size_t i = from; i < end; ++i)
    if (box->chars[i] != U'\n') width += ::tabulon::ui::char_width(*box, box->chars[i]);
  row->x0 = 0.0f;
  row->x1 = width;
  // The same 1.25 line height is used in paint_text, visual_hit and formula_bar_ui; if one
  // differed, clicks would land on another line than the one drawn.
  row->baseline_y_delta = box->size * 1.25f;
  row->ymin = 0.0f;
  row->ymax = box->size * 1.25f;
  row->num_chars = static_cast<int>(end - from);
}

}  // namespace stb

// What outlives a frame: the core's cursor, selection and undo, the scroll and the drag. The
// characters are not kept here; formula_bar_ui rebuilds them from editor.text at every draw.
struct EditBoxState {
  // The 1 starts the core in single-line mode; formula_bar_ui sets the mode again before it feeds
  // keys.
  EditBoxState() { stb::stb_textedit_initialize_state(&core, 1); }
  stb::STB_TexteditState core{};
  float scroll_x = 0.0f;
  // Set by a press inside the box, so a drag that began elsewhere does not select text here.
  bool dragging = false;
};

namespace {

// The id that marks the formula bar; a box drawn under another id is treated as the in-cell one.
constexpr std::string_view kFormulaBarId = "tabulon.formula_bar";
constexpr float kMarginX = 4.0f;
constexpr float kMarginY = 2.0f;

std::u32string to_u32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  // decode_utf8 advances pos itself, which is why the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) out.push_back(core::decode_utf8(text, pos));
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) core::append_utf8(out, c);
  return out;
}

ImU32 text_colour() { return paint::UiPalette::current().text; }
ImU32 completion_fill() { return paint::UiPalette::current().completion_fill; }
// The index wraps round the palette, so a formula with more references than colours reuses them
// from the start.
ImU32 reference_colour(std::uint8_t index) {
  const auto& c = kReferencePalette[index % kReferencePalette.size()];
  return IM_COL32(c[0], c[1], c[2], 255);
}

// Translates a key press to a core command, or 0 for a key the core has no part in. Ctrl and
// Command both mean "by word" or "whole text": Ctrl+Shift+Left becomes 0x20000C with the Shift
// bit, 0x60000C.
int stb_key_of(const KeyEvent& key) {
  const Modifiers& m = key.modifiers;
  const bool word = m.ctrl || m.command;
  int k = 0;
  switch (key.key) {
    case Key::Left: k = word ? STB_TEXTEDIT_K_WORDLEFT : STB_TEXTEDIT_K_LEFT; break;
    case Key::Right: k = word ? STB_TEXTEDIT_K_WORDRIGHT : STB_TEXTEDIT_K_RIGHT; break;
    case Key::Up: k = STB_TEXTEDIT_K_UP; break;
    case Key::Down: k = STB_TEXTEDIT_K_DOWN; break;
    case Key::Home: k = word ? STB_TEXTEDIT_K_TEXTSTART : STB_TEXTEDIT_K_LINESTART; break;
    case Key::End: k = word ? STB_TEXTEDIT_K_TEXTEND : STB_TEXTEDIT_K_LINEEND; break;
    case Key::Delete: k = STB_TEXTEDIT_K_DELETE; break;
    case Key::Backspace: k = STB_TEXTEDIT_K_BACKSPACE; break;
    // Z and Y return before the Shift bit is added, because Shift here chooses redo over undo;
    // with the bit added, the value would match no undo or redo command. Without Ctrl or Command
    // they give 0, as typed letters arrive as text events.
    case Key::Z: k = word ? (m.shift ? STB_TEXTEDIT_K_REDO : STB_TEXTEDIT_K_UNDO) : 0; return k;
    case Key::Y: return word ? STB_TEXTEDIT_K_REDO : 0;
    default: return 0;
  }
  return m.shift ? k | STB_TEXTEDIT_K_SHIFT : k;
}

bool is_arrow(Key k) { return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down; }

// What the frame's keys asked for at the end of the box's steps.
struct Outcome {
  bool commit = false;
  bool cancel = false;
  // The step handed to commit_editor: Enter gives rows 1, Shift+Tab gives cols -1, and array and
  // fill commits leave both at 0.
  std::int64_t rows = 0, cols = 0;
  bool array = false, fill = false;
};

// One draw's handling of events. Text and caret exist twice, in box with the core and in editor,
// so a step that changes one side has to call pull_from_core or push_to_core before the next event
// reads the other.
struct BoxRun {
  App& app;
  Editor& editor;
  EditBoxState& state;
  BoxText& box;
  Outcome outcome;
  // Set by typing, pasting, deleting, undoing and accepting a suggestion, but not by pointing at
  // cells or by F4, which set the entry mode themselves. It makes formula_bar_ui call
  // after_user_change.
  bool user_changed = false;

  void pull_from_core() {
    editor.text = to_utf8(box.chars);
    editor.caret = static_cast<std::size_t>(std::clamp(state.core.cursor, 0, static_cast<int>(box.chars.size())));
  }
  // The editor changed its text or caret itself: the core follows.
  void push_to_core() {
    // The selection collapses to the caret, since its old ends may not fit the new text. A caret
    // past the end is cut back to the text's length.
    box.chars = to_u32(editor.text);
    const int caret = static_cast<int>(std::min(editor.caret, box.chars.size()));
    state.core.cursor = state.core.select_start = state.core.select_end = caret;
  }
  void core_key(int key) {
    // The text is compared because caret moves, and an undo with nothing to undo, also come
    // through here; they must not count as edits and rebuild the suggestions.
    const std::u32string before = box.chars;
    stb::stb_textedit_key(&box, &state.core, key);
    pull_from_core();
    if (box.chars != before) user_changed = true;
  }
  void insert_text(std::string_view text) {
    std::u32string wide = to_u32(text);
    // Control characters are dropped, line ends and tabs among them, so "a\tb\n" goes in as "ab".
    // If nothing remains, the selection is left as it was; otherwise the core's paste replaces it.
    std::erase_if(wide, [](char32_t c) { return c < 0x20 || c == 0x7F; });
    if (wide.empty()) return;
    stb::stb_textedit_paste(&box, &state.core, wide.data(), static_cast<int>(wide.size()));
    pull_from_core();
    user_changed = true;
  }
  std::string selected_text() const {
    // A selection made backwards has its start after its end, so the two are put in order first.
    const int a = std::min(state.core.select_start, state.core.select_end);
    const int b = std::max(state.core.select_start, state.core.select_end);
    if (a == b) return {};
    return to_utf8(std::u32string_view(box.chars).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
  }

  // "Name!" while the active sheet is not the edit's own.
  std::string pointed_sheet_prefix() const {
    auto doc = app.engine.active_document();
    if (!doc) return {};
    const model::Workbook& book = *(*doc)->workbook;
    // No prefix is needed on the edit's own sheet, and an index past the sheets yields none rather
    // than reading out of range.
    if (book.active_sheet == editor.sheet || book.active_sheet >= book.sheets.size()) return {};
    return formula::quote_sheet_name(book.sheets[book.active_sheet]->name) + "!";
  }

  // Left and Right in a text holding right-to-left characters move the caret to the next
  // position drawn on that side, so it crosses the text as it is seen; Shift extends the
  // selection so. Other keys and plain left-to-right text keep the core's stored order.
  bool visual_step(const KeyEvent& key) {
    // False means the key was not taken and the caller passes it to the core; true means it is
    // used up, even when the caret had nowhere to go.
    if ((key.key != Key::Left && key.key != Key::Right) || key.modifiers.ctrl || key.modifiers.command ||
        !has_right_to_left(editor.text))
      return false;
    const CaretLayout layout = layout_of(box);
    const int size = static_cast<int>(box.chars.size());
    const bool left = key.key == Key::Left;
    const bool selecting = state.core.select_start != state.core.select_end;
    const int from = std::clamp(state.core.cursor, 0, size);
    const CaretLayout::Point at = layout.caret_at(static_cast<std::size_t>(from));
    if (selecting && !key.modifiers.shift) {
      // A selection collapses to its edge on the arrow's side, as drawn.
      const int a = std::clamp(state.core.select_start, 0, size), b = std::clamp(state.core.select_end, 0, size);
      const float xa = layout.caret_at(static_cast<std::size_t>(a)).x, xb = layout.caret_at(static_cast<std::size_t>(b)).x;
      // With a drawn at 10 and b at 40, Right gives true == false and picks b, the right edge. In
      // right-to-left text with a at 40 and b at 10, Right gives false == false and picks a, again
      // the right edge.
      const int to = (xa < xb) == left ? a : b;
      state.core.cursor = state.core.select_start = state.core.select_end = to;
      pull_from_core();
      return true;
    }
    // Of the positions on the caret's line that lie beyond it on the arrow's side, the nearest
    // drawn one wins: going left from 20 with candidates 0 and 10 takes 10. The 0.01 margin passes
    // over positions drawn at the caret's own place, and of equal ones the first index stays.
    std::optional<int> best;
    float best_x = 0.0f;
    for (int i = 0; i <= size; ++i) {
      const CaretLayout::Point p = layout.caret_at(static_cast<std::size_t>(i));
      if (p.line != at.line) continue;
      const bool beyond = left ? p.x < at.x - 0.01f : p.x > at.x + 0.01f;
      if (!beyond || (best && (left ? p.x <= best_x : p.x >= best_x))) continue;
      best = i;
      best_x = p.x;
    }
    if (best) {
      if (key.modifiers.shift) {
        // The first shifted step anchors the selection where the caret stood; later steps move
        // just its other end.
        if (!selecting) state.core.select_start = from;
        state.core.cursor = state.core.select_end = *best;
      } else {
        state.core.cursor = state.core.select_start = state.core.select_end = *best;
      }
    }
    pull_from_core();
    return true;
  }

  // An arrow serves, in this order, the open suggestion list (Up and Down), the caret within the
  // text, pointing at a cell for a formula, and last a commit that moves the selection.
  void arrow(const KeyEvent& key, bool right_to_left) {
    if (!editor.suggestions.empty() && (key.key == Key::Up || key.key == Key::Down)) {
      const std::size_t n = editor.suggestions.size();
      // The index is unsigned, so Up adds n - 1 instead of subtracting 1: from 0 in a list of 5 it
      // goes to (0 + 4) % 5 = 4.
      editor.selected_suggestion = key.key == Key::Down ? (editor.selected_suggestion + 1) % n
                                                         : (editor.selected_suggestion + n - 1) % n;
      return;
    }
    if (!editor.keys_move_selection || editor.in_formula_bar) {
      if (!visual_step(key)) core_key(stb_key_of(key));
      return;
    }
    std::int64_t rows = 0, cols = 0;
    switch (key.key) {
      case Key::Up: rows = -1; break;
      case Key::Down: rows = 1; break;
      // Columns run leftwards on a right-to-left sheet, so Left goes to the next higher column
      // there.
      case Key::Left: cols = right_to_left ? 1 : -1; break;
      default: cols = right_to_left ? -1 : 1; break;
    }
    if (editor.can_point()) {
      // The editor writes the reference into its own text, so the core has to be given the new
      // text and caret before another key reaches it.
      editor.point_move(rows, cols, key.modifiers.shift, pointed_sheet_prefix());
      push_to_core();
      app.grid_panel.reveal_request = 0;
      app.editing.entry_mode = EntryMode::Point;
      return;
    }
    outcome = Outcome{.commit = true, .rows = rows, .cols = cols};
  }

  // Each key press goes to the first of the editor's own tests that takes it, else to the core.
  void key(const KeyEvent& key, bool right_to_left) {
    const Modifiers& m = key.modifiers;
    const bool enter = key.key == Key::Enter || key.key == Key::KeypadEnter;
    // Alt is tested first, so Alt+Enter breaks the line whatever other modifiers are held. The
    // newline goes straight to the core because insert_text would strip it.
    if (enter && m.alt) {
      stb::stb_textedit_paste(&box, &state.core, U"\n", 1);
      pull_from_core();
      user_changed = true;
    } else if (enter && m.ctrl && m.shift) {
      outcome = Outcome{.commit = true, .array = true};
    } else if (enter && m.ctrl) {
      outcome = Outcome{.commit = true, .fill = true};
    } else if (enter) {
      outcome = Outcome{.commit = true, .rows = m.shift ? -1 : 1};
    } else if (key.key == Key::Tab) {
      if (!editor.suggestions.empty()) {
        // Counted as a user change, so the suggestions are worked out again for the completed
        // text.
        editor.accept_suggestion();
        push_to_core();
        user_changed = true;
      } else {
        outcome = Outcome{.commit = true, .cols = m.shift ? -1 : 1};
      }
    } else if (key.key == Key::Escape) {
      // Escape undoes one layer at a press: the suggestion list, then the completion, and the edit
      // itself when neither is showing.
      if (!editor.suggestions.empty())
        editor.suggestions.clear(), editor.selected_suggestion = 0;
      else if (editor.completion)
        editor.completion.reset();
      else
        outcome = Outcome{.cancel = true};
    } else if (key.key == Key::Backspace && editor.completion) {
      // The first Backspace removes just the offered completion and leaves the typed text whole.
      // As this is no user change, the completion is not offered again at once.
      editor.completion.reset();
    } else if (key.key == Key::F4 && !m.ctrl && !m.shift && !m.alt && !m.command) {
      if (editor.cycle_reference_at_caret()) {
        push_to_core();
        app.editing.entry_mode = editor.can_point() ? EntryMode::Point
                                 : editor.keys_move_selection ? EntryMode::Enter
                                                              : EntryMode::Edit;
      }
    } else if (is_arrow(key.key)) {
      arrow(key, right_to_left);
    } else if (key.key == Key::A && (m.ctrl || m.command)) {
      state.core.select_start = 0;
      state.core.select_end = state.core.cursor = static_cast<int>(box.chars.size());
    } else if (const int k = stb_key_of(key); k != 0) {
      core_key(k);
    }
  }

  void events(std::span<const RawEvent> list, bool right_to_left) {
    for (const RawEvent& event : list) {
      // After a commit or cancel the edit is over, so events later in the list are not typed into
      // it.
      if (outcome.commit || outcome.cancel) return;
      if (const auto* text = std::get_if<TextEvent>(&event)) {
        insert_text(text->text);
      } else if (const auto* paste = std::get_if<PasteEvent>(&event)) {
        // A paste event without text falls back to reading the clipboard; if that gives nothing,
        // the text and selection stay as they are.
        if (!paste->text.empty()) {
          insert_text(paste->text);
        } else if (auto clip = app.read_clipboard_text()) {
          insert_text(*clip);
        }
      } else if (std::holds_alternative<CopyEvent>(event) || std::holds_alternative<CutEvent>(event)) {
        // Taken before the cut deletes it. An empty selection leaves the clipboard alone, and the
        // test before Delete keeps a cut from removing the character after the caret.
        const std::string selected = selected_text();
        if (!selected.empty()) ImGui::SetClipboardText(selected.c_str());
        if (std::holds_alternative<CutEvent>(event) && !selected.empty()) core_key(STB_TEXTEDIT_K_DELETE);
      } else if (const auto* k = std::get_if<KeyEvent>(&event); k && k->pressed) {
        key(*k, right_to_left);
      }
    }
  }
};

}  // namespace

// Brings the editor's aids into line with changed text. The entry mode is chosen last, once the
// pointed reference is cleared and the suggestions are refreshed.
void after_user_change(App& app, Editor& editor) {
  editor.completion.reset();
  auto doc = app.engine.active_document();
  const model::Workbook* book = doc ? (*doc)->workbook.get() : nullptr;
  // A completion is offered just when the caret stands at the end, because paint_text draws its
  // remaining characters directly after the text.
  if (app.ui.autocomplete && !editor.is_formula_text() && editor.caret == character_count(editor.text) && book &&
      editor.sheet < book->sheets.size())
    editor.completion = autocomplete_from_column(*book->sheets[editor.sheet], editor.cell.row, editor.cell.col, editor.text);
  editor.pointed.reset();
  editor.refresh_suggestions(candidate_function_names(book, editor.sheet, editor.semicolons));
  app.editing.entry_mode = editor.can_point()            ? EntryMode::Point
                           : editor.keys_move_selection ? EntryMode::Enter
                                                        : EntryMode::Edit;
}

namespace {

// The text in its colours, the completion's remaining characters, the selection and the caret;
// where the caret and selection were drawn, when they were.
std::optional<EditingState::DrawnCaret> paint_text(ImDrawList& draw, const BoxText& box, const Editor& editor,
                                                   const EditBoxState& state, ImVec2 origin, ImU32 plain,
                                                   bool show_caret) {
  const float line = box.size * 1.25f;
  const std::vector<HighlightRef> refs = highlight_references(editor.text);
  const std::vector<ReferenceSpan> spans = collect_reference_spans(refs, editor.text.size());
  // Colour of each byte's run: the references by start, overlapping ones skipped.
  std::vector<std::pair<std::size_t, ImU32>> marks;  // (byte where a colour begins, colour)
  std::size_t covered = 0;
  for (const ReferenceSpan& span : spans) {
    if (span.start < covered) continue;
    marks.emplace_back(span.start, reference_colour(span.color));
    // A span sets its colour at its start and plain at its end. For spans 1-3 and 3-5, byte 3 gets
    // plain and then the second colour; both are applied in turn, so the second colour holds.
    marks.emplace_back(span.end, plain);
    covered = span.end;
  }
  float x = origin.x, y = origin.y;
  std::size_t mark = 0;
  ImU32 colour = plain;
  const std::string& text = editor.text;
  std::size_t run_start = 0;
  // Right-to-left text is drawn as the grid draws it, each line reordered and joined; its
  // references are not coloured, their bytes being no longer where they are drawn.
  const bool reordered = has_right_to_left(text);
  // Without marks a line is drawn as one run, which visual_line needs in order to reorder it
  // whole.
  if (reordered) marks.clear();
  // Draws the bytes from run_start to end in the current colour and moves x past them. It has to
  // run before the colour or the line changes, or the pending characters would take the new one.
  const auto flush = [&](std::size_t end) {
    if (end > run_start && box.font) {
      std::string shown(text.data() + run_start, text.data() + end);
      if (reordered) shown = visual_line(shown);
      draw.AddText(box.font, box.size, ImVec2(x, y), colour, shown.c_str());
      x += box.font->CalcTextSizeA(box.size, 1e9f, 0.0f, shown.c_str()).x;
    }
    run_start = end;
  };
  // The loop goes one past the last byte so that marks at the very end apply and the last run is
  // drawn. Testing bytes for '\n' is sound in UTF-8, where bytes of longer characters are 0x80 or
  // above.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    while (mark < marks.size() && marks[mark].first == i) {
      flush(i);
      colour = marks[mark++].second;
    }
    if (i == text.size()) {
      flush(i);
      break;
    }
    if (text[i] == '\n') {
      flush(i);
      run_start = i + 1;
      x = origin.x;
      y += line;
    }
  }
  if (editor.completion) {
    // x and y still stand where the text ended, which is where the completion continues.
    if (auto suffix = completion_suffix(*editor.completion, editor.text); suffix && box.font) {
      const ImVec2 size = box.font->CalcTextSizeA(box.size, 1e9f, 0.0f, suffix->c_str());
      draw.AddRectFilled(ImVec2(x, y), ImVec2(x + size.x, y + size.y), completion_fill());
      draw.AddText(box.font, box.size, ImVec2(x, y), text_colour(), suffix->c_str());
    }
  }
  // The caret and the selection where their characters are drawn, which in a right-to-left
  // run is not where their stored order puts them.
  if (!show_caret) return std::nullopt;
  const CaretLayout layout = layout_of(box);
  EditingState::DrawnCaret drawn;
  if (state.core.select_start != state.core.select_end) {
    const auto a = static_cast<std::size_t>(std::min(state.core.select_start, state.core.select_end));
    const auto b = static_cast<std::size_t>(std::max(state.core.select_start, state.core.select_end));
    // One stored range can be drawn as several pieces when it crosses a change of direction. The
    // fill is translucent because it is painted over the text.
    for (const CaretLayout::Segment& piece : layout.selection(a, b)) {
      const float top = origin.y + static_cast<float>(piece.line) * line;
      draw.AddRectFilled(ImVec2(origin.x + piece.left, top), ImVec2(origin.x + piece.right, top + line),
                         IM_COL32(0, 124, 111, 70));
      drawn.selection.push_back({origin.x + piece.left, origin.x + piece.right});
    }
  }
  const CaretLayout::Point caret = layout.caret_at(static_cast<std::size_t>(std::max(state.core.cursor, 0)));
  drawn.x = origin.x + caret.x;
  drawn.y = origin.y + static_cast<float>(caret.line) * line;
  draw.AddLine(ImVec2(drawn.x, drawn.y), ImVec2(drawn.x, drawn.y + box.size * 1.15f), plain, 1.0f);
  return drawn;
}

// The caret position a point in the box names, by where the characters are drawn.
int visual_hit(const BoxText& box, float x, float y) {
  const float line = box.size * 1.25f;
  // A point above the text counts as the first line. At size 13 a line is 16.25 high, so y = 20
  // gives row 1.
  const auto row = static_cast<std::size_t>(std::max(y, 0.0f) / line);
  return static_cast<int>(layout_of(box).index_at(x, row));
}

bool right_to_left_sheet(const App& app, std::size_t sheet) {
  auto doc = app.engine.active_document();
  if (!doc) return false;
  const model::Workbook& book = *(*doc)->workbook;
  return sheet < book.sheets.size() && book.sheets[sheet]->right_to_left;
}

}  // namespace

// Runs one box for one frame: mouse first, then the caret's sync with the core, then keys,
// painting, and the commit or cancel. The cell and the bar share one Editor and one EditBoxState,
// and in_formula_bar says which of them takes the keys.
void formula_bar_ui(App& app, std::string_view box_id, ImFont* font, float font_size, bool multiline, float width,
                    float min_height) {
  if (!app.editing.cell_edit) return;
  Editor& editor = *app.editing.cell_edit;
  const bool bar = box_id == kFormulaBarId;
  const bool active = editor.in_formula_bar == bar;
  if (!app.editing.box) app.editing.box = std::make_shared<EditBoxState>();
  EditBoxState& state = *app.editing.box;
  // Events already spent on this edit are skipped below; the count is zeroed as it is read so that
  // it is not applied again at a later draw.
  const std::size_t skip = std::exchange(editor.frame_events_used, 0);

  BoxText box{to_u32(editor.text), font, font_size};
  const float line = font_size * 1.25f;
  const bool one_line = !multiline && editor.text.find('\n') == std::string::npos;
  const float rows = one_line ? 1.0f : 4.0f;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  float text_width = 0.0f;
  // Adds up all lines, which is never less than the longest one, so the in-cell box is wide enough
  // for text with line breaks too.
  for (char32_t c : box.chars) text_width += c == U'\n' ? 0.0f : char_width(box, c);
  // The in-cell box grows with its text; the bar's box scrolls.
  const float box_width = bar ? width : std::max(width, text_width + kMarginX * 2 + font_size);
  // At size 13 one line needs 16.25 + 4 = 20.25; min_height counts when it is larger.
  const ImVec2 size(box_width, std::max(min_height, rows * line + kMarginY * 2));
  ImGui::Dummy(size);
  const ImVec2 lo = origin, hi(origin.x + size.x, origin.y + size.y);
  if (!bar) app.editing.cell_box_rect = std::array<float, 4>{lo.x, lo.y, hi.x, hi.y};

  const ImGuiIO& io = ImGui::GetIO();
  const bool inside = io.MousePos.x >= lo.x && io.MousePos.x < hi.x && io.MousePos.y >= lo.y && io.MousePos.y < hi.y;
  const bool blocked = app.dialog || app.widgets.message_box;
  // A click on the active box is ignored while a focus or caret request is pending, since
  // push_to_core below would replace the clicked position with the editor's caret.
  if (!blocked && inside && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !(active && (editor.focus_request || editor.caret_dirty))) {
    // A click moves the edit into this box and into Edit mode, the caret where it fell.
    editor.in_formula_bar = bar;
    editor.keys_move_selection = false;
    app.editing.entry_mode = EntryMode::Edit;
    state.scroll_x = 0.0f;
    const float x = io.MousePos.x - lo.x - kMarginX + state.scroll_x, y = io.MousePos.y - lo.y - kMarginY;
    stb::stb_textedit_click(&box, &state.core, x, y);
    // The core places a click by stored order, which is wrong where characters are drawn
    // reordered, so the drawn position overrides it.
    if (has_right_to_left(editor.text))
      state.core.cursor = state.core.select_start = state.core.select_end = visual_hit(box, x, y);
    editor.caret = static_cast<std::size_t>(state.core.cursor);
    state.dragging = true;
  } else if (active && state.dragging && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    const float x = io.MousePos.x - lo.x - kMarginX + state.scroll_x, y = io.MousePos.y - lo.y - kMarginY;
    stb::stb_textedit_drag(&box, &state.core, x, y);
    if (has_right_to_left(editor.text)) state.core.cursor = state.core.select_end = visual_hit(box, x, y);
    // The editor's caret has to follow the core's; otherwise the comparison below would find them
    // apart and push_to_core would collapse the selection being dragged.
    editor.caret = static_cast<std::size_t>(state.core.cursor);
  } else if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    state.dragging = false;
  }
  // Worked out again because a click may just have moved the edit into this box, which then takes
  // this frame's keys.
  const bool now_active = editor.in_formula_bar == bar;

  BoxRun run{app, editor, state, box, {}, false};
  if (now_active) {
    // The editor's caret wins whenever it was set from outside or the two disagree. The length
    // test catches text that was shortened while the core kept its old cursor.
    if (editor.focus_request || editor.caret_dirty || state.core.cursor > static_cast<int>(box.chars.size()) ||
        static_cast<std::size_t>(state.core.cursor) != editor.caret) {
      run.push_to_core();
      editor.focus_request = false;
      editor.caret_dirty = false;
    }
    // In single-line mode the core treats Up and Down as Left and Right.
    state.core.single_line = one_line ? 1 : 0;
    // Keys are left alone while another field (the name box, a dialog's) has the keyboard.
    if (!blocked && !io.WantTextInput) {
      const std::vector<RawEvent>& events = app.frame_events();
      run.events(std::span(events).subspan(std::min(skip, events.size())), right_to_left_sheet(app, editor.sheet));
      app.editing.keys_used_in_frame = ImGui::GetFrameCount();
      // Once for the whole frame, after its last event, so several keystrokes cost one refresh.
      if (run.user_changed) after_user_change(app, editor);
    }
  }

  // Paint: the in-cell box has its own fill and outline; the bar draws its box around this.
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (!bar) {
    draw.AddRectFilled(lo, hi, IM_COL32(255, 255, 255, 255));
    draw.AddRect(lo, hi, paint::UiPalette::current().edit_outline, 0.0f, 0, 2.0f);
  }
  // The in-cell box is filled white under every palette, so its text is black and not the
  // palette's colour.
  const ImU32 plain = bar ? text_colour() : IM_COL32(0, 0, 0, 255);
  if (bar && now_active) {
    // Keep the caret in view.
    const float caret_x = layout_of(box).caret_at(editor.caret).x;
    const float visible = size.x - kMarginX * 2;
    // With 200 visible and the caret at 260, the scroll becomes 68 and the caret shows at 192, 8
    // short of the right edge. Going back to 50 sets it to 42, again 8 inside, and it never falls
    // below 0.
    if (caret_x - state.scroll_x > visible) state.scroll_x = caret_x - visible + 8.0f;
    if (caret_x < state.scroll_x) state.scroll_x = std::max(0.0f, caret_x - 8.0f);
  }
  draw.PushClipRect(lo, hi, true);
  auto drawn = paint_text(draw, box, editor, state,
                          ImVec2(lo.x + kMarginX - (bar && now_active ? state.scroll_x : 0.0f), lo.y + kMarginY), plain,
                          now_active);
  // Just the active box stores the result; the other one's empty result would wipe out the caret
  // drawn by the first.
  if (now_active) app.editing.drawn_caret = std::move(drawn);
  draw.PopClipRect();

  if (now_active && ImGui::GetCurrentContext()) hint_popup(app, editor, box_id, lo, hi, !bar);

  // Left to the end because ending the edit may destroy the Editor that painting and the hint
  // popup still read through the reference taken above.
  if (run.outcome.cancel) {
    app.cancel_cell_edit();
  } else if (run.outcome.commit) {
    (void)app.commit_editor(run.outcome.rows, run.outcome.cols, run.outcome.array, run.outcome.fill);
  }
}

}  // namespace tabulon::ui
