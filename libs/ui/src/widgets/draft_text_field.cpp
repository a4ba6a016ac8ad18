// A text field that commits when it is left: chart titles and comment replies.
#include <imgui.h>

#include <array>
#include <cstring>
#include <map>

#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

constexpr std::size_t kMaxDraftBytes = 4096;
// The texts being typed, by field; a field keeps its entry only while it has the keyboard.
std::map<ImGuiID, std::string> g_pending;

}  // namespace

std::optional<std::string> draft_text_field(std::string_view id, const std::string& value, std::optional<float> width) {
  const std::string label = "##" + std::string(id);
  const ImGuiID key = ImGui::GetID((std::string(id) + "draft").c_str());
  const auto found = g_pending.find(key);
  std::array<char, kMaxDraftBytes> buffer{};
  const std::string& start = found != g_pending.end() ? found->second : value;
  std::memcpy(buffer.data(), start.data(), std::min(start.size(), buffer.size() - 1));
  ImGui::SetNextItemWidth(width.value_or(-1.0f));
  ImGui::InputText(label.c_str(), buffer.data(), buffer.size());
  const bool escaped = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (ImGui::IsItemActive()) {
    g_pending[key] = buffer.data();
    return std::nullopt;
  }
  const bool left = ImGui::IsItemDeactivated();
  std::optional<std::string> committed;
  if (left && !escaped && found != g_pending.end()) committed = std::move(found->second);
  if (found != g_pending.end()) g_pending.erase(key);
  return committed;
}

}  // namespace tabulon::ui
