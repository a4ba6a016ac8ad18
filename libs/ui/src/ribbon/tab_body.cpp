// The shared drawing of the View, Review, Formulas and Automate tabs; see tab_body.hpp.
#include "ribbon/tab_body.hpp"

#include <imgui.h>

#include "ribbon/keytip_badges.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

namespace {

// A hint in parentheses that ends a tip and names keys: "(\u2318B)", "(\u21e7F9)", "(F7)".
bool ends_with_chord_hint(std::string_view tip) {
  if (!tip.ends_with(')')) return false;
  const std::size_t open = tip.rfind(" (");
  if (open == std::string_view::npos) return false;
  // The 3 covers " (" and ")": in "Recalculate (F9)", 16 long with the gap at 11, two characters
  // remain, "F9". The closing parenthesis checked above keeps the length from going below zero.
  const std::string_view hint = tip.substr(open + 2, tip.size() - open - 3);
  for (const std::string_view key : {"\u2318", "\u21e7", "\u2303", "\u2325", "Alt+"})
    if (hint.find(key) != std::string_view::npos) return true;
  // "F7" and "F12" pass; a lone "F" or a word such as "First" does not.
  return hint.size() >= 2 && hint[0] == 'F' && hint.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

}  // namespace

std::string control_tooltip(const RibbonControl& control) {
  const std::string tip = control.tooltip.empty() ? one_line_label(control.label) : std::string(control.tooltip);
  // A tip that names keys names its command's chord: the row's own command unless it says which.
  const std::string_view chord = !control.tooltip_chord.empty() ? control.tooltip_chord
                                 : ends_with_chord_hint(tip)    ? control.command.id
                                                                : std::string_view();
  return chord.empty() ? tip : tip_with_chord(tip, chord);
}

// Draws only; the caller must act on the returned response, as tab_button does.
Response tab_large_button(App& app, const RibbonControl& control, bool chevron) {
  const Response r = ribbon_large_button(control.icon, control.label, control_tooltip(control),
                                         chevron || control.menu != nullptr);
  draw_control_keytip(app, control, r.min, r.max);
  ImGui::SameLine();
  return r;
}

Response tab_small_button(App& app, const RibbonControl& control) {
  const Response r = ribbon_small_button(control.icon, control.label, control_tooltip(control), control.menu != nullptr);
  draw_control_keytip(app, control, r.min, r.max);
  return r;
}

// The row's own action wins over its dialog, and that over its command. For a dialog, the command
// id serves as the dialog's name. A remembered `last` choice is not read here; control_command is
// what adds it.
void run_tab_control(App& app, const RibbonControl& control) {
  if (control.on_click)
    control.on_click(app, control);
  else if (control.opens_dialog)
    app.open_dialog(std::string(control.command.id), control.command.make_params());
  else
    app.dispatch(control.command);
}

void tab_button(App& app, const RibbonControl& control) {
  const Response r = tab_large_button(app, control);
  // Called every frame, not just on a click, because an open pop-up has to be drawn each frame. A
  // row with a menu therefore never runs its command from here.
  if (control.menu)
    control_menu(app, control, r);
  else if (r.clicked)
    run_tab_control(app, control);
}

void tab_small_control(App& app, const RibbonControl& control) {
  const Response r = tab_small_button(app, control);
  if (control.menu)
    control_menu(app, control, r);
  else if (r.clicked)
    run_tab_control(app, control);
}

void begin_tab_column() {
  // The group turns the column into one item, so SameLine in end_tab_column continues beside the
  // whole stack, not beside its last button. Each begin needs its end.
  ImGui::BeginGroup();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f);
}

void end_tab_column() {
  ImGui::EndGroup();
  ImGui::SameLine();
}

void tab_separator() {
  ribbon_group_separator();
  ImGui::SameLine();
}

}  // namespace tabulon::ui
