// The File view: the navigation column on the left and the chosen page on the right, from the
// page table. A page body is one function in its own file, named in its row here.
//
// The state is taken out of the App while the view draws, so a page sees the view as closed;
// a command that opens the view again during the frame makes a new state, which then wins.
#include <imgui.h>

#include <array>
#include <string>
#include <utility>

#include "fileview/fileview_pages.hpp"
#include "fileview/recent_files.hpp"
#include "widgets/frame_band.hpp"
#include "sent/dialogs_sends.hpp"
#include "sent/frame_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/platform.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

constexpr std::array<FileViewPage, 8> kPages = {{
    {BackstagePage::Home, "Home", home_page},
    {BackstagePage::New, "New", new_page},
    {BackstagePage::Open, "Open", open_page},
    {BackstagePage::Info, "Info", info_page},
    {BackstagePage::SaveAs, "Save As", save_as_page},
    {BackstagePage::Print, "Print", print_page},
    {BackstagePage::Export, "Export", export_page},
    {BackstagePage::Options, "Options", options_page},
}};
static_assert(kPages.size() == static_cast<std::size_t>(BackstagePage::Close), "one row per page");

constexpr float kNavMargin = 10.0f;
constexpr float kNavEntryHeight = 38.0f;
constexpr float kSeparatorHeight = 17.0f;

// Save: a workbook with a file is saved and the view closes; one without asks for a name.
void save_entry(App& app, FileViewFrame& frame) {
  if (!app.commit_editor()) return;
  auto doc = app.engine.active_document();
  if (doc && (*doc)->path) {
    SentCommand save = sent::save_book();
    app.dispatch(std::move(save));
    frame.close = true;
  } else {
    frame.chosen = BackstagePage::SaveAs;
  }
}

void close_entry(App& app, FileViewFrame& frame) {
  if (!app.commit_editor()) return;
  SentCommand close = sent::close_book(false);
  app.dispatch(std::move(close));
  frame.close = true;
}

void nav_separator(ImU32 text) {
  ImGui::Dummy(ImVec2(kFileViewNavWidth, kSeparatorHeight));
  const ImVec2 lo = ImGui::GetItemRectMin();
  const float y = lo.y + kSeparatorHeight / 2.0f;
  const auto scale = [&](int shift) {
    return static_cast<ImU32>(static_cast<float>((text >> shift) & 0xFF) * 0.35f + 0.5f) << shift;
  };
  const ImU32 line = scale(IM_COL32_R_SHIFT) | scale(IM_COL32_G_SHIFT) | scale(IM_COL32_B_SHIFT) | IM_COL32_A_MASK;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x + 20.0f, y), ImVec2(lo.x + kFileViewNavWidth - 20.0f, y), line, 1.0f);
}

void navigation_column(App& app, FileViewFrame& frame, const FileViewColors& colors) {
  const BackstagePage page = frame.view.page;
  const auto entry = [&](IconKind icon, std::string_view label, bool selected) {
    return backstage_nav_button(icon, label, selected, colors.nav_text, colors.nav_highlight).clicked;
  };
  const auto page_entry = [&](IconKind icon, BackstagePage target) {
    if (entry(icon, kPages[static_cast<std::size_t>(target)].title, page == target)) frame.chosen = target;
  };
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  ImGui::Dummy(ImVec2(0.0f, kNavMargin));
  if (entry(IconKind::Back, "Back", false)) frame.close = true;
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  page_entry(IconKind::Home, BackstagePage::Home);
  page_entry(IconKind::New, BackstagePage::New);
  page_entry(IconKind::Open, BackstagePage::Open);
  nav_separator(colors.nav_text);
  page_entry(IconKind::Info, BackstagePage::Info);
  if (entry(IconKind::Save, "Save", false)) save_entry(app, frame);
  page_entry(IconKind::Save, BackstagePage::SaveAs);
  page_entry(IconKind::Print, BackstagePage::Print);
  page_entry(IconKind::Share, BackstagePage::Export);
  if (entry(IconKind::Close, "Close", false)) close_entry(app, frame);
  // Options is laid out from the bottom up: it keeps to the bottom however short the window,
  // over the entries above when they do not fit.
  ImGui::SetCursorPosY(ImGui::GetWindowHeight() - kNavMargin - kNavEntryHeight);
  page_entry(IconKind::Settings, BackstagePage::Options);
  ImGui::PopStyleVar();
}

void backstage_ui(App& app, FileViewFrame& frame, const FileViewColors& colors) {
  const FileViewPage& row = kPages[static_cast<std::size_t>(frame.view.page)];
  ImGui::PushItemWidth(kFileViewContentWidth);
  const float width = std::min(ImGui::GetContentRegionAvail().x, kFileViewContentWidth);
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(width, 0.0f));
  const std::string_view title = tr(row.title);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(file_view_text_width("ui", 28.0f, title), 28.0f * 1.25f));
  file_view_text(*ImGui::GetWindowDrawList(), at, "ui", 28.0f, colors.text, title);
  describe_control("heading", title, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::Dummy(ImVec2(0.0f, 18.0f));
  if (row.body) row.body(app, frame);
  ImGui::EndGroup();
  ImGui::PopItemWidth();
}

bool escape_pressed_alone() {
  const ImGuiIO& io = ImGui::GetIO();
  return !io.KeyCtrl && !io.KeyShift && !io.KeyAlt && !io.KeySuper &&
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

}  // namespace

std::span<const FileViewPage> file_view_pages() noexcept { return kPages; }

void backstage_panel(App& app, Platform& platform) {
  std::optional<Backstage> taken = std::exchange(app.backstage, std::nullopt);
  if (!taken) return;
  const bool had_focus = ImGui::GetIO().WantTextInput;
  FileViewFrame frame{*taken};
  const FileViewColors colors = file_view_colors();
  const float top = band_top(), height = band_bottom() - band_top();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  const bool shown = begin_panel("##backstage", top, height);
  ImGui::PopStyleVar();
  if (shown) {
    // Colours and padding are read as each column begins.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, colors.nav_fill);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const bool nav = ImGui::BeginChild("backstage_nav", ImVec2(kFileViewNavWidth, height), false,
                                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (nav) navigation_column(app, frame, colors);
    ImGui::EndChild();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, colors.page_background);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(36.0f, 28.0f));
    const bool page = ImGui::BeginChild("backstage_page", ImVec2(0.0f, height), false,
                                        ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (page) backstage_ui(app, frame, colors);
    ImGui::EndChild();
  }
  ImGui::End();

  const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  if (!had_focus && !app.dialog && !app.widgets.message_box && !popup_open && escape_pressed_alone())
    frame.close = true;
  if (frame.chosen) taken->page = *frame.chosen;
  // The file times arrive from the worker: draw again until it is done.
  if (recent_files_worker_busy()) platform.request_repaint_after(50.0);
  if (frame.close) {
    app.backstage.reset();
  } else if (!app.backstage) {
    app.backstage = std::move(taken);
  }
}

}  // namespace tabulon::ui
