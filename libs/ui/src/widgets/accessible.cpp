// The frame's control descriptions. The toolkit keeps no accessibility tree, so the widgets
// describe themselves here and the App keeps the last drawn frame's list for `ui.controls`.
#include <imgui_internal.h>

#include <utility>

#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

std::vector<ControlDescription> g_controls;  // the frame being drawn; interface thread only
constexpr float kPixelRounding = 2.0f;

// Adds the part of the control inside `clip` when some of it is inside `visible`.
void describe_within(std::string_view role, std::string_view label, bool enabled, std::optional<bool> checked,
                     ImRect shown, const ImRect& visible, const ImRect& clip) {
  // An empty text has no width: it is shown where its point lies inside, edges included.
  const auto apart = [](float lo, float hi, float clip_lo, float clip_hi) {
    return hi > lo ? lo >= clip_hi || hi <= clip_lo : lo > clip_hi || hi < clip_lo;
  };
  if (apart(shown.Min.x, shown.Max.x, visible.Min.x, visible.Max.x) ||
      apart(shown.Min.y, shown.Max.y, visible.Min.y, visible.Max.y))
    return;
  shown.ClipWith(clip);
  g_controls.push_back(ControlDescription{std::string(role), std::string(control_name(label)), enabled, checked,
                                          Rect{shown.Min.x, shown.Min.y, shown.GetWidth(), shown.GetHeight()}});
}

ImRect display_rect() { return ImRect(ImVec2(0.0f, 0.0f), ImGui::GetIO().DisplaySize); }

}  // namespace

void describe_control(std::string_view role, std::string_view label, bool enabled, std::optional<bool> checked,
                      ImVec2 min, ImVec2 max) {
  // A window the toolkit hides while it measures its first frame is not where it will be
  // drawn; a control in it can be neither seen nor clicked yet.
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  if (window && window->Hidden) return;
  // Only what is drawn, where it is drawn: an entry scrolled out of its list, or a ribbon
  // control past the card's edge, cannot be seen, and a click at its place lands on something
  // else. The clip rectangle is the part of the window (list, column) the control is drawn in.
  const ImRect shown(min, max);
  if (!window || window->IsFallbackWindow)
    return describe_within(role, label, enabled, checked, shown, display_rect(), display_rect());
  // A window describing itself (a dialog, a message box) is all drawn, its frame included.
  if (shown.Contains(window->Rect()))
    return describe_within(role, label, enabled, checked, shown, window->OuterRectClipped, window->OuterRectClipped);
  // The toolkit rounds its clip rectangles inwards to whole pixels, a window's inside its
  // parent's: a control shown is described to a pixel or two past them, as it is laid out.
  ImRect clip = window->ClipRect;
  clip.Expand(kPixelRounding);
  clip.ClipWith(display_rect());
  describe_within(role, label, enabled, checked, shown, window->ClipRect, clip);
}

void describe_foreground_control(std::string_view role, std::string_view label, ImVec2 min, ImVec2 max) {
  describe_within(role, label, true, std::nullopt, ImRect(min, max), display_rect(), display_rect());
}

void show_described_tooltip(std::string_view text) {
  ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  describe_foreground_control("tooltip", text, mouse, mouse);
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
