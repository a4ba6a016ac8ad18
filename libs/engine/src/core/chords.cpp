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
    {.key = Key::Left, .mods = kAlt | kShift, .mac = Mac::Absent, .action = A::Command, .target = {"data.ungroup"}},
    {.key = Key::Right, .mods = kAlt | kShift, .mac = Mac::Absent, .action = A::Command, .target = {"data.group"}},
    {.key = Key::Down, .mods = kAlt, .mac = Mac::Same, .action = A::DropDown},
    {.key = Key::PageUp, .mods = kAlt | kAnyShift, .mac = Mac::Same, .action = A::PageLeft},
    {.key = Key::PageDown, .mods = kAlt | kAnyShift, .mac = Mac::Same, .action = A::PageRight},
    {.key = Key::Space, .mods = kShift, .mac = Mac::Same, .action = A::Command, .target = {"selection.row"}},
    {.key = Key::Space, .mods = kCtrl, .mac = Mac::Ctrl, .action = A::Command, .target = {"selection.column"}},
    {.key = Key::Space, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::Command, .target = {"edit.selectAll"}},
    {.key = Key::Home, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::ExtendToSheetStart},
    {.key = Key::Home, .mods = kShift, .mac = Mac::Same, .action = A::ExtendToRowStart},
    {.key = Key::End, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::ExtendToLastCell},
    {.key = Key::Comma, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::Command,
      .target = {"home.decreaseFontSize"}},
    {.key = Key::Period, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::Command,
      .target = {"home.increaseFontSize"}},
    {.key = Key::GraveAccent, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"format", "General"}}; }}},
    {.key = Key::Num1, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"code", "#,##0.00"}}; }}},
    {.key = Key::Num2, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"code", "h:mm AM/PM"}}; }}},
    {.key = Key::Num3, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"code", "d-mmm-yy"}}; }}},
    {.key = Key::Num4, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"code", "$#,##0.00_);($#,##0.00)"}}; }}},
    {.key = Key::Num5, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"code", "0%"}}; }}, .lists = "home.percent"},
    {.key = Key::Num6, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.numberFormat", [] { return JsonValue{{"code", "0.00E+00"}}; }}},
    {.key = Key::Num7, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}},
    {.key = Key::Minus, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"home.borders", [] { return JsonValue{{"preset", "none"}}; }}},
    {.key = Key::Num8, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::Command,
      .target = {"selection.currentRegion"}},
    {.key = Key::Num2, .mods = kCtrl, .mac = Mac::Absent, .action = A::Command, .target = {"home.bold"}},
    {.key = Key::Num3, .mods = kCtrl, .mac = Mac::Absent, .action = A::Command, .target = {"home.italic"}},
    {.key = Key::Num4, .mods = kCtrl, .mac = Mac::Absent, .action = A::Command, .target = {"home.underline"}},
    {.key = Key::Num5, .mods = kCtrl, .mac = Mac::Absent, .action = A::Command, .target = {"home.strikethrough"}},
    {.key = Key::Equals, .mods = kCtrl | kAlt | kAnyShift, .mac = Mac::Any, .action = A::Zoom, .zoom = +10},
    {.key = Key::Minus, .mods = kCtrl | kAlt | kAnyShift, .mac = Mac::Absent, .action = A::Zoom, .zoom = -10},
    {.key = Key::Equals, .mods = kAlt, .mac = Mac::Absent, .action = A::Command, .target = {"formulas.autoSum"}},
    {.key = Key::Semicolon, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::InsertTime},
    {.key = Key::Apostrophe, .mods = kCtrl, .mac = Mac::Ctrl, .action = A::CopyFormulaAbove},
    {.key = Key::Apostrophe, .mods = kCtrl | kShift, .mac = Mac::Ctrl, .action = A::CopyValueAbove},
    {.key = Key::F, .mods = kCtrl | kShift, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"formatCells", [] { return JsonValue{{"tab", "Font"}}; }}},
    {.key = Key::G, .mods = kCtrl | kShift, .mac = Mac::Absent, .action = A::Dialog, .target = {"statistics"}},
    {.key = Key::L, .mods = kCtrl, .mac = Mac::Absent, .action = A::Command, .target = {"insert.table"}},
    {.key = Key::L, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::Command, .target = {"data.filter"}},
    {.key = Key::P, .mods = kCtrl, .mac = Mac::Cmd, .action = A::Command, .target = {"file.print"}},
    {.key = Key::V, .mods = kCtrl | kAlt, .mac = Mac::Any, .action = A::Dialog,
      .target = {"pasteSpecial"}, .lists = "edit.pasteSpecial"},
    {.key = Key::F1, .mods = kAlt, .mac = Mac::Same, .action = A::Command, .target = {"insert.chart"}},
    {.key = Key::F1, .mods = kAlt | kShift, .mac = Mac::Same, .action = A::Command, .target = {"home.insertSheet"}},
    {.key = Key::F1, .mods = kCtrl, .mac = Mac::Cmd, .action = A::Command, .target = {"view.collapseRibbon"}},
    {.key = Key::F2, .mods = kShift, .mac = Mac::Same, .action = A::Dialog,
      .target = {"comment", [] { return JsonValue{{"threaded", false}}; }}, .lists = "review.newNote"},
    {.key = Key::F2, .mods = kCtrl | kShift, .mac = Mac::Any, .action = A::Dialog,
      .target = {"comment", [] { return JsonValue{{"threaded", true}}; }}, .lists = "review.newComment"},
    {.key = Key::F3, .mods = kShift, .mac = Mac::Same, .action = A::Dialog,
      .target = {"insertFunction"}, .lists = "formulas.insertFunction"},
    {.key = Key::F3, .mods = kCtrl, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"nameManager"}, .lists = "formulas.nameManager"},
    {.key = Key::F3, .mods = kCtrl | kShift, .mac = Mac::Cmd, .action = A::Command,
      .target = {"formulas.createFromSelection"}},
    {.key = Key::F4, .mods = kCtrl, .mac = Mac::Cmd, .action = A::Command, .target = {"file.close"}},
    {.key = Key::F5, .mods = kNone, .mac = Mac::Same, .action = A::Dialog, .target = {"goTo"}},
    {.key = Key::F5, .mods = kShift, .mac = Mac::Same, .action = A::Dialog, .target = {"find"}},
    {.key = Key::F7, .mods = kNone, .mac = Mac::Same, .action = A::Dialog,
      .target = {"spelling"}, .lists = "review.spelling"},
    {.key = Key::F9, .mods = kCtrl | kAlt, .mac = Mac::Any, .action = A::Command, .target = {"formulas.calculateNow"}},
    {.key = Key::F9, .mods = kShift, .mac = Mac::Same, .action = A::Command, .target = {"formulas.calculateSheet"}},
    {.key = Key::F10, .mods = kAlt | kShift, .mac = Mac::Same, .action = A::Dialog, .target = {"errorChecking"}},
    {.key = Key::F10, .mods = kShift, .mac = Mac::Same, .action = A::ContextMenu},
    {.key = Key::Menu, .mods = kNone, .mac = Mac::Same, .action = A::ContextMenu},
    {.key = Key::F11, .mods = kShift, .mac = Mac::Same, .action = A::Command,
      .target = {"home.insertSheet"}, .named = true},
    {.key = Key::F12, .mods = kNone, .mac = Mac::Same, .action = A::Command, .target = {"file.saveAs"}},
    // Tried after the plain keys.
    {.key = Key::Semicolon, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::InsertDate},
    {.key = Key::P, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"file.print"}},
    {.key = Key::GraveAccent, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"formulas.showFormulas"}},
    {.key = Key::Minus, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"deleteCells"}, .lists = "home.deleteRows"},
    {.key = Key::Equals, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"insertCells"}, .lists = "home.insertRows"},
    {.key = Key::Num0, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.hideColumns"}},
    {.key = Key::Num0, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.unhideColumns"}},
    {.key = Key::Num9, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.hideRows"}},
    {.key = Key::Num9, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.unhideRows"}},
    {.key = Key::Num1, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"formatCells"}, .lists = "home.formatCells"},
    {.key = Key::A, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"edit.selectAll"}, .named = true},
    {.key = Key::B, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.bold"}, .named = true},
    {.key = Key::D, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"edit.fillDown"}},
    {.key = Key::E, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"edit.flashFill"}},
    {.key = Key::F, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"find"}, .lists = "edit.find"},
    {.key = Key::G, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"goTo"}, .lists = "edit.goTo"},
    {.key = Key::H, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"find", [] { return JsonValue{{"replace", true}}; }}, .lists = "edit.replace"},
    {.key = Key::I, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.italic"}, .named = true},
    {.key = Key::K, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Dialog,
      .target = {"insertLink"}, .lists = "insert.link"},
    {.key = Key::N, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command, .target = {"file.new"}},
    {.key = Key::O, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command, .target = {"file.open"}},
    {.key = Key::R, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"edit.fillRight"}},
    {.key = Key::S, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command, .target = {"file.save"}},
    {.key = Key::S, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"file.saveAs"}, .named = true},
    {.key = Key::T, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"insert.table"}, .named = true},
    {.key = Key::T, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"formulas.autoSum"}, .named = true},
    {.key = Key::U, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"home.underline"}, .named = true},
    {.key = Key::W, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"file.close"}, .named = true},
    {.key = Key::Y, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command, .target = {"edit.redo"}},
    {.key = Key::Z, .mods = kCtrl | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command, .target = {"edit.undo"}},
    {.key = Key::Z, .mods = kCtrl | kShift | kAfterPlainKeys, .mac = Mac::Absent, .action = A::Command,
      .target = {"edit.redo"}},
    // Carried out elsewhere: the plain keys, the editor, the system's clipboard events.
    {.key = Key::F2, .mods = kNone, .mac = Mac::Same, .action = A::Elsewhere, .target = {"edit.beginEdit"}},
    {.key = Key::Escape, .mods = kNone, .mac = Mac::Same, .action = A::Elsewhere, .target = {"edit.clearClipboard"}},
    {.key = Key::Delete, .mods = kNone, .mac = Mac::Same, .action = A::Elsewhere, .target = {"edit.clearContents"}},
    {.key = Key::Space, .mods = kNone, .mac = Mac::Same, .action = A::Elsewhere, .target = {"cell.toggleCheckbox"}},
    {.key = Key::F9, .mods = kNone, .mac = Mac::Same, .action = A::Elsewhere,
      .target = {"formulas.calculateNow"}, .named = true},
    {.key = Key::PageDown, .mods = kCtrl, .mac = Mac::Ctrl, .action = A::Elsewhere, .target = {"sheet.next"}},
    {.key = Key::PageUp, .mods = kCtrl, .mac = Mac::Ctrl, .action = A::Elsewhere, .target = {"sheet.previous"}},
    {.key = Key::Enter, .mods = kCtrl, .mac = Mac::Ctrl, .action = A::Elsewhere, .target = {"range.fill"}},
    {.key = Key::C, .mods = kCtrl, .mac = Mac::Cmd, .action = A::Elsewhere, .target = {"edit.copy"}},
    {.key = Key::X, .mods = kCtrl, .mac = Mac::Cmd, .action = A::Elsewhere, .target = {"edit.cut"}},
    {.key = Key::V, .mods = kCtrl, .mac = Mac::Cmd, .action = A::Elsewhere, .target = {"edit.paste"}},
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
