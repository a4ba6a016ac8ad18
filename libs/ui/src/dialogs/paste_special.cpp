// Paste Special: how the dialog opens, its letter keys, and its row.
#include <imgui.h>

#include <variant>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// Opens Paste Special when the program's own clipboard holds something and refuses with a message
// otherwise. While the dialog is up, the key handler reads the frame's raw events, turns plain
// letter presses into changes of the same fields that the rows use, and then deletes the matching
// typed characters from ImGui's queue.
OpenedDialog paste_special(DialogOpening& o) {
  // It pastes only what was copied in the program: without that, said before any choice.
  if (!o.app.engine.clipboard)
    return refuse(o, std::string(tr("Paste Special")),
                  std::string(tr("Nothing has been copied. Copy or cut cells first, then choose Paste Special.")));
  return DialogState::with_command(
      o.id, "Paste Special", "edit.pasteSpecial",
      {choice_row("what", "Paste",
                  {{"all", "All"},
                   {"formulas", "Formulas (F)"},
                   {"values", "Values (V)"},
                   {"formats", "Formats (T)"},
                   {"comments", "Comments and notes (C)"},
                   {"validation", "Validation"},
                   {"allExceptBorders", "All except borders"},
                   {"columnWidths", "Column widths"},
                   {"formulasAndNumberFormats", "Formulas and number formats"},
                   {"valuesAndNumberFormats", "Values and number formats"}}),
       choice_row("operation", "Operation",
                  {{"none", "None"},
                   {"add", "Add"},
                   {"subtract", "Subtract"},
                   {"multiply", "Multiply"},
                   {"divide", "Divide"}}),
       checkbox_row("skipBlanks", "Skip blanks"),
       checkbox_row("transpose", "Transpose (E)"),
       checkbox_row("link", "Paste Link")},
      {{"what", "all"}, {"operation", "none"}});
}

// Paste Special's letter keys choose what to paste while no text field has the keyboard. The
// letters are taken out of this frame's input so that nothing else reads them.
void paste_special_keys(App& app, DialogState& dialog) {
  // With a control active or text being entered the letters belong to that control, so neither the
  // fields nor the input queue is touched.
  if (ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput) return;
  const std::vector<RawEvent>& events = app.frame_events();
  // The whole frame is scanned first, so a RightAlt event counts even when it stands after the
  // letter in the list.
  bool altgr = false;
  for (const RawEvent& event : events)
    if (const auto* key = std::get_if<KeyEvent>(&event); key && key->key == Key::RightAlt)
      altgr = true;
  std::string removed;
  for (const RawEvent& event : events) {
    const auto* key = std::get_if<KeyEvent>(&event);
    // Chords with these modifiers, such as Ctrl+V, are left for other handlers.
    if (!key || key->modifiers.ctrl || key->modifiers.command || key->modifiers.super) continue;
    // Alt with a letter still chooses, unless RightAlt was seen: as AltGr it is used to type
    // characters.
    if (key->modifiers.alt && altgr) continue;
    char letter = 0;
    switch (key->key) {
      case Key::C:
        letter = 'c';
        break;
      case Key::E:
        letter = 'e';
        break;
      case Key::F:
        letter = 'f';
        break;
      case Key::T:
        letter = 't';
        break;
      case Key::V:
        letter = 'v';
        break;
      default:
        continue;
    }
    // Releases are skipped; only a press has a typed character to take out.
    if (!key->pressed) continue;
    removed.push_back(letter);
    // This comes after the letter is recorded: a held key goes on producing characters, which must
    // still be removed, but holding E must not flip Transpose back and forth.
    if (key->repeat) continue;
    switch (letter) {
      case 'c':
        dialog.set_field("what", "comments");
        break;
      case 'f':
        dialog.set_field("what", "formulas");
        break;
      case 't':
        dialog.set_field("what", "formats");
        break;
      case 'v':
        dialog.set_field("what", "values");
        break;
      case 'e': {
        const auto found = dialog.fields.find("transpose");
        // A missing or non-boolean value counts as off, so the first E turns Transpose on.
        dialog.set_field("transpose", found != dialog.fields.end() && found->is_boolean()
                                          ? !found->get<bool>()
                                          : true);
        break;
      }
    }
  }
  // One typed letter per counted press, in either case.
  ImVector<ImWchar>& typed = ImGui::GetIO().InputQueueCharacters;
  // Each recorded press removes at most one character: with F pressed once and "Ff" in the queue,
  // only "F" goes. Leaving the inner loop after the erase keeps that pairing.
  for (const char letter : removed) {
    for (int i = 0; i < typed.Size; ++i) {
      if (typed[i] == static_cast<ImWchar>(letter) ||
          typed[i] == static_cast<ImWchar>(letter - 'a' + 'A')) {
        typed.erase(typed.Data + i);
        break;
      }
    }
  }
}

}  // namespace

extern const DialogRow kPasteSpecialDialog = {
    .id = "pasteSpecial",
    .open = paste_special,
    .keys = paste_special_keys,
};

}  // namespace tabulon::ui
