#include "tabulon/ui/raw_input.hpp"

#include <imgui.h>

#include <bitset>
#include <cfloat>
#include <type_traits>

namespace tabulon::ui {
namespace {

static_assert(static_cast<int>(Key::Count) <= 512, "key codes index ImGuiIO::KeysDown");

int key_index(Key key) { return static_cast<int>(key); }

void set_modifiers(ImGuiIO& io, const Modifiers& mods) {
  io.KeyCtrl = mods.ctrl;
  io.KeyShift = mods.shift;
  io.KeyAlt = mods.alt;
  io.KeySuper = mods.super;
}

// A modifier key's own event says whether it is held after it, whatever modifiers the window
// system put on it (X11 sends a Ctrl press without Ctrl and its release with Ctrl).
void correct_modifier_key(const ImGuiIO& io, KeyEvent& e) {
  const auto held = [&](Key a, Key b) {
    const Key other = e.key == a ? b : a;
    return e.pressed || io.KeysDown[key_index(other)];
  };
  switch (e.key) {
    case Key::LeftCtrl: case Key::RightCtrl:
      e.modifiers.ctrl = e.modifiers.command = held(Key::LeftCtrl, Key::RightCtrl);
      break;
    case Key::LeftShift: case Key::RightShift: e.modifiers.shift = held(Key::LeftShift, Key::RightShift); break;
    case Key::LeftAlt: case Key::RightAlt: e.modifiers.alt = held(Key::LeftAlt, Key::RightAlt); break;
    case Key::LeftSuper: case Key::RightSuper: e.modifiers.super = held(Key::LeftSuper, Key::RightSuper); break;
    default: break;
  }
}

// The toolkit's own double-click time.
constexpr float kDoubleClickS = 0.30f;

// What one frame has changed so far.
struct FrameChanges {
  std::bitset<512> keys;
  std::bitset<5> buttons;
  bool any_button = false;
};

// Whether `event` must wait for the next frame, given what this one already changed.
bool must_wait(const RawEvent& event, const FrameChanges& changes) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) return changes.keys.test(key_index(key->key));
  if (const auto* button = std::get_if<PointerButton>(&event))
    return button->button >= 0 && button->button < 5 && changes.buttons.test(button->button);
  // A move after a press or release would put the click where the pointer ended up.
  if (std::holds_alternative<PointerMoved>(event) || std::holds_alternative<PointerLeft>(event))
    return changes.any_button;
  return false;
}

void apply_one(ImGuiIO& io, RawEvent& event, FrameChanges& changes) {
  if (auto* key = std::get_if<KeyEvent>(&event)) correct_modifier_key(io, *key);
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, PointerMoved>) {
          io.MousePos = ImVec2(e.x, e.y);
        } else if constexpr (std::is_same_v<E, PointerLeft>) {
          io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        } else if constexpr (std::is_same_v<E, PointerButton>) {
          if (e.button < 0 || e.button >= 5) return;
          io.MouseDown[e.button] = e.pressed;
          set_modifiers(io, e.modifiers);
          changes.buttons.set(e.button);
          changes.any_button = true;
        } else if constexpr (std::is_same_v<E, Scroll>) {
          io.MouseWheel += e.dy;
          io.MouseWheelH += e.dx;
        } else if constexpr (std::is_same_v<E, KeyEvent>) {
          set_modifiers(io, e.modifiers);
          if (e.key == Key::None || e.key >= Key::Count) return;
          io.KeysDown[key_index(e.key)] = e.pressed;
          changes.keys.set(key_index(e.key));
        } else if constexpr (std::is_same_v<E, TextEvent>) {
          io.AddInputCharactersUTF8(e.text.c_str());
        } else if constexpr (std::is_same_v<E, FocusChanged>) {
          io.AddFocusEvent(e.focused);
        }
        // Copy, cut, paste, dropped files and screenshots are the application's, not the toolkit's.
      },
      event);
}

}  // namespace

void InputApplier::configure(ImGuiIO& io) {
  struct Pair {
    ImGuiKey toolkit;
    Key ours;
  };
  constexpr Pair kMap[] = {
      {ImGuiKey_Tab, Key::Tab},           {ImGuiKey_LeftArrow, Key::Left},
      {ImGuiKey_RightArrow, Key::Right},  {ImGuiKey_UpArrow, Key::Up},
      {ImGuiKey_DownArrow, Key::Down},    {ImGuiKey_PageUp, Key::PageUp},
      {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Home, Key::Home},
      {ImGuiKey_End, Key::End},           {ImGuiKey_Insert, Key::Insert},
      {ImGuiKey_Delete, Key::Delete},     {ImGuiKey_Backspace, Key::Backspace},
      {ImGuiKey_Space, Key::Space},       {ImGuiKey_Enter, Key::Enter},
      {ImGuiKey_Escape, Key::Escape},     {ImGuiKey_KeyPadEnter, Key::KeypadEnter},
      {ImGuiKey_A, Key::A},               {ImGuiKey_C, Key::C},
      {ImGuiKey_V, Key::V},               {ImGuiKey_X, Key::X},
      {ImGuiKey_Y, Key::Y},               {ImGuiKey_Z, Key::Z},
  };
  for (const Pair& pair : kMap) io.KeyMap[pair.toolkit] = key_index(pair.ours);
}

bool InputApplier::apply(ImGuiIO& io, std::vector<RawEvent> events) {
  // Events held back reach the toolkit a frame later each, and it tells a double click by
  // the frames' time: on slow frames a double click's second press, held back behind the
  // first press and release, came past the double-click time and counted as a click of its
  // own. The frames spent handing on held-back events (and one more, as the toolkit reads the
  // time a frame after the event is applied) are not counted against it.
  holding_s_ = pending_.empty() ? 0.0f : holding_s_ + io.DeltaTime;
  io.MouseDoubleClickTime = kDoubleClickS + (holding_s_ > 0.0f ? holding_s_ + io.DeltaTime : 0.0f);
  for (RawEvent& event : events) pending_.push_back(std::move(event));
  FrameChanges changes;
  applied_.clear();
  while (!pending_.empty() && !must_wait(pending_.front(), changes)) {
    apply_one(io, pending_.front(), changes);
    applied_.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
  return !pending_.empty();
}

}  // namespace tabulon::ui
