// The File view: the Back button, the page list, and the chosen page's body from the page
// table. A page body is one function in its own file, named in its row here.
#include <imgui.h>

#include <array>
#include <string>

#include "frame_band.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

struct FileViewPage {
  BackstagePage page;
  void (*body)(App& app);  ///< none while the page shows only its entry in the list
};

constexpr std::array<FileViewPage, 8> kPages = {{
    {BackstagePage::Home, nullptr},
    {BackstagePage::New, nullptr},
    {BackstagePage::Open, nullptr},
    {BackstagePage::Info, nullptr},
    {BackstagePage::SaveAs, nullptr},
    {BackstagePage::Print, nullptr},
    {BackstagePage::Export, nullptr},
    {BackstagePage::Options, nullptr},
}};
static_assert(kPages.size() == static_cast<std::size_t>(BackstagePage::Close), "one row per page");

}  // namespace

void backstage_panel(App& app) {
  if (begin_panel("##backstage", band_top(), band_bottom() - band_top())) {
    if (ImGui::Button(tr("backstage|Back").data())) app.backstage.reset();
    ImGui::Separator();
    const FileViewPage* shown = nullptr;
    for (const FileViewPage& row : kPages) {
      const std::string name(backstage_page_name(row.page));
      const bool active = app.backstage && app.backstage->page == row.page;
      if (active) shown = &row;
      if (ImGui::Selectable(name.c_str(), active) && app.backstage) app.backstage->page = row.page;
    }
    if (shown && shown->body && app.backstage) shown->body(app);
    // Escape goes back to the sheet, unless a field of the page has the keyboard.
    if (app.backstage && !ImGui::GetIO().WantTextInput && !app.dialog && !app.widgets.message_box &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
      app.backstage.reset();
  }
  ImGui::End();
}

}  // namespace tabulon::ui
