// About: the product, and the pages crediting its contributors and the models that took part.
#include <imgui.h>

#include <array>
#include <string>

#include "dialogs/credits.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog about(DialogOpening& o) {
  DialogState d =
      DialogState::make(o.id, "About Merrow Tessel", JsonValue::object());
  const std::optional<std::string> tab = o.param_text("tab");
  // A missing parameter equals neither name, so the optional is read only when it holds a value.
  d.tab = tab == "Models" || tab == "Contributors" ? *tab : "About";
  return d;
}

void about_page() {
  body_text(kProgramTitle, TextLook::Heading);
  body_text(filled(tr("Version {version}"), "{version}", "0.8.0"));
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  body_text("Merrow Innovation");
  ImGui::PushTextWrapPos(0.0f);
  body_text("Merrow Tessel is a powerful cross-platform spreadsheet application for organizing, analyzing, and "
            "managing data with advanced calculation, formatting, and visualization capabilities.");
  ImGui::PopTextWrapPos();
}

void about_body(App& app, DialogState& dialog, DialogFrame&) {
  constexpr std::array<const char*, 3> kTabs = {"About", "Contributors", "Models"};
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const bool selected = dialog.tab == kTabs[i];
    const std::string shown(tr(kTabs[i]));
    // The text after "##" is not drawn but keeps the widget's id distinct even if two translations
    // match. The explicit size stops the first tab from filling the whole line.
    if (ImGui::Selectable((shown + "##" + kTabs[i]).c_str(), selected, 0, ImGui::CalcTextSize(shown.c_str())))
      dialog.tab = kTabs[i];
    describe_control("dialog tab", shown, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
  ImGui::Separator();
  if (dialog.tab == "Contributors") credits_view(app);
  else if (dialog.tab == "Models") credits_models_section();
  else about_page();
}

}  // namespace

// A const at namespace scope is local to its source file unless declared extern.
extern const DialogRow kAboutDialog = {.id = "about", .open = about, .body = about_body, .width = 660.0f};

}  // namespace tabulon::ui
