// The chord table, one row per chord, the rows tried after the plain keys next and those
// carried out elsewhere last, and the texts the listing and the tooltips name chords by.
#include "tabulon/engine/chords.hpp"

#include <array>

namespace tabulon::engine {
namespace {

}  // namespace

std::span<const Chord> chord_rows() noexcept {
  using A = ChordAction;
  using namespace chord_mods;
  static constexpr auto kChords = std::to_array<Chord>({
    {Key::Left, kAlt | kShift, Mac::Absent, A::Command, {"data.ungroup"}},
    {Key::Right, kAlt | kShift, Mac::Absent, A::Command, {"data.group"}},
    {Key::Down, kAlt, Mac::Same, A::DropDown},
    {Key::PageUp, kAlt | kAnyShift, Mac::Same, A::PageLeft},
    {Key::PageDown, kAlt | kAnyShift, Mac::Same, A::PageRight},
    {Key::Space, kShift, Mac::Same, A::Command, {"selection.row"}},
    {Key::Space, kCtrl, Mac::Ctrl, A::Command, {"selection.column"}},
    {Key::Space, kCtrl | kShift, Mac::Cmd, A::Command, {"edit.selectAll"}},
    {Key::Home, kCtrl | kShift, Mac::Cmd, A::ExtendToSheetStart},
    {Key::Home, kShift, Mac::Same, A::ExtendToRowStart},
    {Key::End, kCtrl | kShift, Mac::Cmd, A::ExtendToLastCell},
    {Key::Comma, kCtrl | kShift, Mac::Cmd, A::Command, {"home.decreaseFontSize"}},
    {Key::Period, kCtrl | kShift, Mac::Cmd, A::Command, {"home.increaseFontSize"}},
    {Key::GraveAccent, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"format", "General"}}; }}},
    {Key::Num1, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "#,##0.00"}}; }}},
    {Key::Num2, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "h:mm AM/PM"}}; }}},
    {Key::Num3, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "d-mmm-yy"}}; }}},
    {Key::Num4, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "$#,##0.00_);($#,##0.00)"}}; }}},
    {Key::Num5, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "0%"}}; }}, 0, "home.percent"},
    {Key::Num6, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "0.00E+00"}}; }}},
    {Key::Num7, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}},
    {Key::Minus, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.borders", [] { return JsonValue{{"preset", "none"}}; }}},
    {Key::Num8, kCtrl | kShift, Mac::Ctrl, A::Command, {"selection.currentRegion"}},
    {Key::Num2, kCtrl, Mac::Absent, A::Command, {"home.bold"}},
    {Key::Num3, kCtrl, Mac::Absent, A::Command, {"home.italic"}},
    {Key::Num4, kCtrl, Mac::Absent, A::Command, {"home.underline"}},
    {Key::Num5, kCtrl, Mac::Absent, A::Command, {"home.strikethrough"}},
    {Key::Equals, kCtrl | kAlt | kAnyShift, Mac::Any, A::Zoom, {}, +10},
    {Key::Minus, kCtrl | kAlt | kAnyShift, Mac::Absent, A::Zoom, {}, -10},
    {Key::Equals, kAlt, Mac::Absent, A::Command, {"formulas.autoSum"}},
    {Key::Semicolon, kCtrl | kShift, Mac::Ctrl, A::InsertTime},
    {Key::Apostrophe, kCtrl, Mac::Ctrl, A::CopyFormulaAbove},
    {Key::Apostrophe, kCtrl | kShift, Mac::Ctrl, A::CopyValueAbove},
    {Key::F, kCtrl | kShift, Mac::Absent, A::Dialog, {"formatCells", [] { return JsonValue{{"tab", "Font"}}; }}},
    {Key::G, kCtrl | kShift, Mac::Absent, A::Dialog, {"statistics"}},
    {Key::L, kCtrl, Mac::Absent, A::Command, {"insert.table"}},
    {Key::L, kCtrl | kShift, Mac::Cmd, A::Command, {"data.filter"}},
    {Key::P, kCtrl, Mac::Cmd, A::Command, {"file.print"}},
    {Key::V, kCtrl | kAlt, Mac::Any, A::Dialog, {"pasteSpecial"}, 0, "edit.pasteSpecial"},
    {Key::F1, kAlt, Mac::Same, A::Command, {"insert.chart"}},
    {Key::F1, kAlt | kShift, Mac::Same, A::Command, {"home.insertSheet"}},
    {Key::F1, kCtrl, Mac::Cmd, A::Command, {"view.collapseRibbon"}},
    {Key::F2, kShift, Mac::Same, A::Dialog, {"comment", [] { return JsonValue{{"threaded", false}}; }}, 0, "review.newNote"},
    {Key::F2, kCtrl | kShift, Mac::Any, A::Dialog, {"comment", [] { return JsonValue{{"threaded", true}}; }}, 0, "review.newComment"},
    {Key::F3, kShift, Mac::Same, A::Dialog, {"insertFunction"}, 0, "formulas.insertFunction"},
    {Key::F3, kCtrl, Mac::Absent, A::Dialog, {"nameManager"}, 0, "formulas.nameManager"},
    {Key::F3, kCtrl | kShift, Mac::Cmd, A::Command, {"formulas.createFromSelection"}},
    {Key::F4, kCtrl, Mac::Cmd, A::Command, {"file.close"}},
    {Key::F5, kNone, Mac::Same, A::Dialog, {"goTo"}},
    {Key::F5, kShift, Mac::Same, A::Dialog, {"find"}},
    {Key::F7, kNone, Mac::Same, A::Dialog, {"spelling"}, 0, "review.spelling"},
    {Key::F9, kCtrl | kAlt, Mac::Any, A::Command, {"formulas.calculateNow"}},
    {Key::F9, kShift, Mac::Same, A::Command, {"formulas.calculateSheet"}},
    {Key::F10, kAlt | kShift, Mac::Same, A::Dialog, {"errorChecking"}},
    {Key::F10, kShift, Mac::Same, A::ContextMenu},
    {Key::Menu, kNone, Mac::Same, A::ContextMenu},
    {Key::F11, kShift, Mac::Same, A::Command, {"home.insertSheet"}, 0, {}, true},
    {Key::F12, kNone, Mac::Same, A::Command, {"file.saveAs"}},
    // Tried after the plain keys.
    {Key::Semicolon, kCtrl | kAfterPlainKeys, Mac::Absent, A::InsertDate},
    {Key::P, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"file.print"}},
    {Key::GraveAccent, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"formulas.showFormulas"}},
    {Key::Minus, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"deleteCells"}, 0, "home.deleteRows"},
    {Key::Equals, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Dialog, {"insertCells"}, 0, "home.insertRows"},
    {Key::Num0, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.hideColumns"}},
    {Key::Num0, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"home.unhideColumns"}},
    {Key::Num9, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.hideRows"}},
    {Key::Num9, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"home.unhideRows"}},
    {Key::Num1, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"formatCells"}, 0, "home.formatCells"},
    {Key::A, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.selectAll"}, 0, {}, true},
    {Key::B, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.bold"}, 0, {}, true},
    {Key::D, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.fillDown"}},
    {Key::E, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.flashFill"}},
    {Key::F, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"find"}, 0, "edit.find"},
    {Key::G, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"goTo"}, 0, "edit.goTo"},
    {Key::H, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"find", [] { return JsonValue{{"replace", true}}; }}, 0, "edit.replace"},
    {Key::I, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.italic"}, 0, {}, true},
    {Key::K, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"insertLink"}, 0, "insert.link"},
    {Key::N, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.new"}},
    {Key::O, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.open"}},
    {Key::R, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.fillRight"}},
    {Key::S, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.save"}},
    {Key::S, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"file.saveAs"}, 0, {}, true},
    {Key::T, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"insert.table"}, 0, {}, true},
    {Key::T, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"formulas.autoSum"}, 0, {}, true},
    {Key::U, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.underline"}, 0, {}, true},
    {Key::W, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.close"}, 0, {}, true},
    {Key::Y, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.redo"}},
    {Key::Z, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.undo"}},
    {Key::Z, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.redo"}},
    // Carried out elsewhere: the plain keys, the editor, the system's clipboard events.
    {Key::F2, kNone, Mac::Same, A::Elsewhere, {"edit.beginEdit"}},
    {Key::Escape, kNone, Mac::Same, A::Elsewhere, {"edit.clearClipboard"}},
    {Key::Delete, kNone, Mac::Same, A::Elsewhere, {"edit.clearContents"}},
    {Key::Space, kNone, Mac::Same, A::Elsewhere, {"cell.toggleCheckbox"}},
    {Key::F9, kNone, Mac::Same, A::Elsewhere, {"formulas.calculateNow"}, 0, {}, true},
    {Key::PageDown, kCtrl, Mac::Ctrl, A::Elsewhere, {"sheet.next"}},
    {Key::PageUp, kCtrl, Mac::Ctrl, A::Elsewhere, {"sheet.previous"}},
    {Key::Enter, kCtrl, Mac::Ctrl, A::Elsewhere, {"range.fill"}},
    {Key::C, kCtrl, Mac::Cmd, A::Elsewhere, {"edit.copy"}},
    {Key::X, kCtrl, Mac::Cmd, A::Elsewhere, {"edit.cut"}},
    {Key::V, kCtrl, Mac::Cmd, A::Elsewhere, {"edit.paste"}},
  });
  return kChords;
}

namespace {

constexpr std::string_view kKeyLabels[] = {
    "", "Tab", "Left", "Right", "Up", "Down", "PageUp", "PageDown", "Home", "End", "Insert", "Delete", "Backspace",
    "Space", "Enter", "Escape", "Enter",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "-", "=", ",", ".", "/", ";", "'", "[", "]", "\\", "`"};
static_assert(std::size(kKeyLabels) == static_cast<std::size_t>(Key::GraveAccent) + 1);

}  // namespace

std::string_view key_label(Key key) noexcept {
  const auto index = static_cast<std::size_t>(key);
  return index < std::size(kKeyLabels) ? kKeyLabels[index] : std::string_view();
}

std::string_view listed_command(const Chord& row) noexcept {
  if (!row.lists.empty()) return row.lists;
  const bool runs = row.action == ChordAction::Command || row.action == ChordAction::Elsewhere;
  return runs && row.target.params == nullptr ? row.target.id : std::string_view();
}

const Chord* listed_chord(std::string_view command) noexcept {
  const Chord* first = nullptr;
  for (const Chord& row : chord_rows()) {
    if (listed_command(row) != command) continue;
    if (row.named) return &row;
    if (first == nullptr) first = &row;
  }
  return first;
}

std::optional<std::string> chord_text(const Chord& row, bool mac) {
  std::string text;
  if ((row.mods & chord_mods::kCtrl) != 0) {
    if (!mac) text += "Ctrl+";
    else if (row.mac == Mac::Absent) return std::nullopt;
    else text += row.mac == Mac::Ctrl ? "Ctrl+" : "Cmd+";
  } else if (mac && row.mac == Mac::Absent) {
    return std::nullopt;
  }
  if ((row.mods & chord_mods::kAlt) != 0) text += "Alt+";
  if ((row.mods & chord_mods::kShift) != 0) text += "Shift+";
  text += key_label(row.key);
  return text;
}

std::optional<std::string> command_chord_text(std::string_view command) {
  const Chord* row = listed_chord(command);
  if (row == nullptr) return std::nullopt;
#ifdef __APPLE__
  return chord_text(*row, true);
#else
  return chord_text(*row, false);
#endif
}

}  // namespace tabulon::engine
