/*
 * Opens undecorated, auto-sized ImGui windows for the grid's menus and tips, and tests the frame's
 * input against them. A begin function places and opens the window, the caller submits its
 * widgets, and end_popup_area closes it and returns the rectangle and hover state that the two
 * outside tests take. Fitting a menu to the screen uses the size ImGui holds under the window's
 * name, so the name must stay the same between frames. One key helper reads the app's raw events
 * and the other edits ImGui's key arrays, so consuming a key in the toolkit does not hide it from
 * frame_key_pressed.
 */
#include "grid/popup_area.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {

void begin_popup_area(const char* id, ImVec2 at, bool take_focus, bool tooltip, bool keep_on_screen) {
  // A menu near the window's edge stays whole on the screen, at its size of the last frame.
  if (keep_on_screen) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // On a menu's first frame no window has this name yet, so only the clamp to zero below
    // applies.
    if (const ImGuiWindow* shown = ImGui::FindWindowByName(id)) {
      at.x = std::min(at.x, display.x - shown->Size.x);
      at.y = std::min(at.y, display.y - shown->Size.y);
    }
    // This clamp comes last so that a menu larger than the display keeps its top-left corner: 900
    // wide on 800 gives -100, then 0.
    at.x = std::max(at.x, 0.0f);
    at.y = std::max(at.y, 0.0f);
  }
  ImGui::SetNextWindowPos(at, ImGuiCond_Always);
  if (take_focus) ImGui::SetNextWindowFocus();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav;
  if (tooltip) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing;
  else if (!take_focus) flags |= ImGuiWindowFlags_NoFocusOnAppearing;
  // Begin fills a window with WindowBg, so the pop-up colour is put there. A caller can tint one
  // pop-up by pushing PopupBg around this call.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  // A tip's text keeps clear of its box on every side.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, tooltip ? ImVec2(8.0f, 6.0f) : ImGui::GetStyle().WindowPadding);
  ImGui::Begin(id, nullptr, flags);
  // Begin has already taken these values, so the widgets inside see the ordinary style.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  // Raises the window without focusing it, so a pop-up that leaves the keyboard alone is still
  // drawn on top.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

void begin_menu_area(const char* id, ImVec2 anchor) {
  // A menu that does not fit below or right of the pointer opens above or left of it.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (const ImGuiWindow* shown = ImGui::FindWindowByName(id)) {
    // On an 800 wide display a 200 wide menu at 700 would end at 900, so it opens at 500. Where
    // flipping would pass zero the anchor stays, and begin_popup_area shifts the menu in instead.
    if (anchor.x + shown->Size.x > display.x && anchor.x - shown->Size.x >= 0.0f) anchor.x -= shown->Size.x;
    if (anchor.y + shown->Size.y > display.y && anchor.y - shown->Size.y >= 0.0f) anchor.y -= shown->Size.y;
  }
  begin_popup_area(id, anchor, false, false, true);
}

PopupArea end_popup_area() {
  // Position, size and hover belong to the current window, so they are read before End.
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  PopupArea area{RectF{pos.x, pos.y, pos.x + size.x, pos.y + size.y},
                 ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)};
  ImGui::End();
  return area;
}

namespace {

bool within(const RectF& r, ImVec2 p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

bool clicked_outside(const PopupArea& area, double opened_at) {
  const ImGuiIO& io = ImGui::GetIO();
  // Squared because ImGui keeps the drag distance squared: a threshold of 6 compares as 36.
  const float reach = io.MouseDragThreshold * io.MouseDragThreshold;
  for (int button = 0; button < 3; ++button) {
    // The release of the click that opened the pop-up has a press time no later than opened_at, so
    // it does not close it.
    if (!io.MouseReleased[button] || io.MouseClickedTime[button] <= opened_at) continue;
    if (io.MouseDragMaxDistanceSqr[button] >= reach) continue;
    if (!area.hovered && (!within(area.rect, io.MouseClickedPos[button]) || !within(area.rect, io.MousePos))) return true;
  }
  return false;
}

bool pressed_outside(const PopupArea& area) {
  const ImGuiIO& io = ImGui::GetIO();
  for (int button = 0; button < 3; ++button)
    if (io.MouseClicked[button] && !area.hovered && !within(area.rect, io.MouseClickedPos[button])) return true;
  return false;
}

bool frame_key_pressed(const App& app, Key key, bool* shift, bool* ctrl) {
  // The first matching press decides; without one, shift and ctrl are left as the caller set them.
  for (const RawEvent& event : app.frame_events()) {
    const auto* k = std::get_if<KeyEvent>(&event);
    if (!k || !k->pressed || k->key != key) continue;
    if (shift) *shift = k->modifiers.shift;
    if (ctrl) *ctrl = k->modifiers.ctrl || k->modifiers.command;
    return true;
  }
  return false;
}

void consume_toolkit_key(Key key) {
  ImGuiIO& io = ImGui::GetIO();
  const int index = static_cast<int>(key);
  if (index <= 0 || index >= static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) return;
  io.KeysDown[index] = false;
  // ImGui's key-press test reads the duration, where -1 means not held, so clearing KeysDown alone
  // would leave the press visible this frame.
  io.KeysDownDuration[index] = -1.0f;
}

bool plain_text_button(int id, std::string_view text, ImVec2 size, bool highlighted) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Passing the end pointer keeps "##" in the text and needs no terminating null; the button's own
  // label is fixed and id tells buttons apart.
  const ImVec2 text_size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  size.x = std::max(size.x, text_size.x + 2.0f * style.FramePadding.x);
  size.y = std::max(size.y, text_size.y + 2.0f * style.FramePadding.y);
  ImGui::PushID(id);
  const bool clicked = ImGui::InvisibleButton("plain", size);
  ImGui::PopID();
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) draw.AddRectFilled(lo, hi, palette.hover_fill, 2.0f);
  if (highlighted) draw.AddRect(lo, hi, palette.accent, 2.0f, 0, 1.5f);
  draw.AddText(ImVec2(lo.x + style.FramePadding.x, lo.y + (hi.y - lo.y - text_size.y) / 2), palette.text, text.data(),
               text.data() + text.size());
  return clicked;
}

}  // namespace tabulon::ui::grid
