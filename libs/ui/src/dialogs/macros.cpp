// Macros: the automation the workbook carries. Its own scripts run; a file's VBA project is
// kept but never run.
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog macros(DialogOpening& o) { return with_payload(o, "Macros", "view.macros"); }

// Draws one script on one line; a missing name shows as "(unnamed)", and the weak detail comes
// from macro_detail.
void macro_row(const JsonValue& script) {
  body_text(text_field_or(script, "name", "(unnamed)"), TextLook::Strong);
  ImGui::SameLine();
  body_text(macro_detail(script), TextLook::Weak);
}

void macros_notice(App&, DialogState& dialog, DialogFrame&) {
  // Zero wraps at the window's right edge. It is popped before the list, so it covers the notice
  // alone.
  ImGui::PushTextWrapPos(0.0f);
  body_text("Automation in this workbook. Merrow Tessel runs its own scripts; a file's VBA project is preserved "
            "but not executed.");
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  // No payload, one that is not an array and an empty array all read as "no scripts", so the code
  // below can rely on at least one element.
  if (!dialog.payload || !dialog.payload->is_array() || dialog.payload->empty()) {
    body_text(tr("This workbook has no scripts or macros."), TextLook::Weak);
    return;
  }
  const JsonValue& scripts = *dialog.payload;
  if (begin_scroll_area("macros", ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(scripts.size()), 300.0f))
    for (const JsonValue& script : scripts) macro_row(script);
  // Outside the if, since the child must be ended even when its content is skipped.
  ImGui::EndChild();
}

}  // namespace

// Anything that is not a usable step count becomes 0: a missing "steps", a text, -1 or 2.5. A
// float with a whole value counts, so 3.0 gives "3 steps". A VBA project returns early, without a
// count.
std::string macro_detail(const JsonValue& script) {
  if (script.is_object() && text_field_or(script, "kind", "") == "vba") return "\u2014 VBA project (preserved, not run)";
  std::uint64_t steps = 0;
  if (const auto found = script.is_object() ? script.find("steps") : script.end();
      script.is_object() && found != script.end()) {
    // Unsigned is tested first because the integer test holds for it too, and a very large one
    // read as signed could turn negative. The 1e15 limit keeps the cast from double in range and
    // within the whole numbers a double holds exactly.
    if (found->is_number_unsigned()) steps = found->get<std::uint64_t>();
    else if (found->is_number_integer() && found->get<std::int64_t>() >= 0) steps = found->get<std::uint64_t>();
    else if (found->is_number_float() && found->get<double>() >= 0.0 && found->get<double>() < 1e15 &&
             std::floor(found->get<double>()) == found->get<double>())
      steps = static_cast<std::uint64_t>(found->get<double>());
  }
  // The singular is a text of its own, so it can be translated apart from the plural.
  if (steps == 1) return std::string(tr("\u2014 1 step"));
  return filled(tr("\u2014 {steps} steps"), "{steps}", std::to_string(steps));
}

extern const DialogRow kMacrosDialog = {.id = "macros", .open = macros, .body = macros_notice, .width = 520.0f};

}  // namespace tabulon::ui
