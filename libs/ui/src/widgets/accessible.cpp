// The frame's control descriptions. The toolkit keeps no accessibility tree, so the widgets
// describe themselves here and the App keeps the last drawn frame's list for `ui.controls`.
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

std::vector<ControlDescription> g_controls;  // the frame being drawn; interface thread only
int g_visible_only = 0;                       // open `DescribeVisibleOnly` scopes

}  // namespace

DescribeVisibleOnly::DescribeVisibleOnly() noexcept { ++g_visible_only; }
DescribeVisibleOnly::~DescribeVisibleOnly() { --g_visible_only; }

void describe_control(std::string_view role, std::string_view label, bool enabled, std::optional<bool> checked,
                      ImVec2 min, ImVec2 max) {
  // A window the toolkit hides while it measures its first frame is not where it will be
  // drawn; a control in it can be neither seen nor clicked yet.
  if (const ImGuiWindow* window = ImGui::GetCurrentWindowRead(); window && window->Hidden) return;
  // In a scrolled area only what shows is described, and only where it shows.
  if (const ImGuiWindow* window = ImGui::GetCurrentWindowRead(); window && g_visible_only > 0) {
    const ImRect clip = window->ClipRect;
    min = ImVec2(std::max(min.x, clip.Min.x), std::max(min.y, clip.Min.y));
    max = ImVec2(std::min(max.x, clip.Max.x), std::min(max.y, clip.Max.y));
    if (max.x <= min.x || max.y <= min.y) return;
  }
  g_controls.push_back(ControlDescription{std::string(role), std::string(control_name(label)), enabled, checked,
                                          Rect{min.x, min.y, max.x - min.x, max.y - min.y}});
}

std::string_view control_name(std::string_view label) {
  // Spaces that widen a button are no part of its name.
  const auto first = label.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

void begin_control_descriptions() { g_controls.clear(); }

std::vector<ControlDescription> take_frame_controls() { return std::exchange(g_controls, {}); }

std::string one_line_label(std::string_view label) {
  std::string out(label);
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

}  // namespace tabulon::ui
