#include "widgets/modal.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace tabulon::ui {
namespace {

// The pop-ups (a combo's list, a menu) opened from inside this window, bottom first.
ImVector<ImGuiWindow*> own_popups(const std::string& label) {
  ImVector<ImGuiWindow*> popups;
  const ImGuiWindow* window = ImGui::FindWindowByName(label.c_str());
  if (!window) return popups;
  for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
    if (popup.Window && popup.SourceWindow && popup.SourceWindow->RootWindow == window) popups.push_back(popup.Window);
  return popups;
}

}  // namespace

// A modal window: a dimmed layer over everything drawn before it, which takes the pointer
// from the panels below, and the window centred on top. The toolkit's own modal pop-ups would
// replace one another, and a message box must be able to stand over a dialog.
bool begin_modal(const char* id, const std::string& title, bool on_top, float min_width, float max_width,
                 bool* close_box, float y_offset, bool dim) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleColor(ImGuiCol_WindowBg,
                        dim ? ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg) : ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);  // the layer covers the window to its edges
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const std::string layer = std::string("##modal_layer_") + id;
  ImGui::Begin(layer.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(2);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::End();
  ImGui::PopStyleColor();

  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f + y_offset), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0.0f), ImVec2(max_width, io.DisplaySize.y * 0.8f));
  const std::string label = title + "###" + id;
  // Focusing the window would close a list opened from it, and raising it alone would cover
  // the list: its own pop-ups stay open and above it.
  const ImVector<ImGuiWindow*> popups = own_popups(label);
  if (on_top && popups.empty()) ImGui::SetNextWindowFocus();
  const bool visible = ImGui::Begin(label.c_str(), close_box,
                                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  for (ImGuiWindow* popup : popups) ImGui::BringWindowToDisplayFront(popup);
  return visible;
}

void end_modal() { ImGui::End(); }

}  // namespace tabulon::ui
