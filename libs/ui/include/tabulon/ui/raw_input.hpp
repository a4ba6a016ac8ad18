// The window's input as an ordered list of raw events, and the applier that feeds them to
// the toolkit's state-based input, one change of a key or button per frame.
//
//   std::vector<RawEvent> events{KeyEvent{Key::A, 38, true}, KeyEvent{Key::A, 38, false}};
//   InputApplier applier;
//   applier.apply(ImGui::GetIO(), events);   // A down in this frame, up in the next
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "tabulon/engine/chords.hpp"

struct ImGuiIO;

namespace tabulon::ui {

/// Logical keys: what the key means in the current keyboard layout (the chord table's keys).
using engine::Key;

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  /// The platform's command modifier: Ctrl here.
  bool command = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

/// The pointer moved to (x, y) points from the inner area's top-left corner.
struct PointerMoved {
  float x = 0.0f;
  float y = 0.0f;
};
/// The pointer left the window.
struct PointerLeft {};
/// A pointer button: 0 primary, 1 secondary, 2 middle, 3 and 4 extra.
struct PointerButton {
  int button = 0;
  bool pressed = false;
  Modifiers modifiers;
};
/// Wheel or touchpad scroll in lines (positive: up, left).
struct Scroll {
  float dx = 0.0f;
  float dy = 0.0f;
};
/// A pinch on a touchpad: the factor by which the fingers' distance changed since the last one.
struct Pinch {
  float factor = 1.0f;
};
/// A key: `key` is the logical key (what the layout prints on it), `physical` the platform's
/// code of the key's position. `position` is the key at that position on a US layout, when
/// known: chords are read by position, navigation by the logical key.
struct KeyEvent {
  Key key = Key::None;
  int physical = 0;
  bool pressed = false;
  Modifiers modifiers;
  bool repeat = false;
  Key position = Key::None;
};
/// Text typed, UTF-8.
struct TextEvent {
  std::string text;
};
struct CopyEvent {};
struct CutEvent {};
struct PasteEvent {
  std::string text;
};
/// Files dropped on the window, in drop order; paths as the system gave them.
struct DroppedFiles {
  std::vector<std::string> paths;
};
/// The window gained or lost the keyboard.
struct FocusChanged {
  bool focused = false;
};
/// An RGBA picture, rows top to bottom, 8 bits per channel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};
/// The frame read back for `Platform::request_screenshot(tag)`.
struct ScreenshotEvent {
  std::uint64_t tag = 0;
  Image image;
};

using RawEvent = std::variant<PointerMoved, PointerLeft, PointerButton, Scroll, Pinch, KeyEvent, TextEvent,
                              CopyEvent, CutEvent, PasteEvent, DroppedFiles, FocusChanged,
                              ScreenshotEvent>;

/// Whether the window has the keyboard after `events`, given whether it had it before: a focus
/// event says so, and so does a button or key pressed in the window, since a desktop without
/// a window manager sends no focus event when its window is clicked after a system dialog.
[[nodiscard]] inline bool focused_after(const std::vector<RawEvent>& events, bool before) noexcept {
  for (const RawEvent& event : events) {
    if (const auto* focus = std::get_if<FocusChanged>(&event))
      before = focus->focused;
    else if (const auto* button = std::get_if<PointerButton>(&event); button && button->pressed)
      before = true;
    else if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed)
      before = true;
  }
  return before;
}

/// Feeds raw events to the toolkit's input state. The toolkit samples that state once per
/// frame, so a press and release of one key or button in the same frame would be lost: the
/// applier stops at an event that changes a key or button already changed in this frame (or
/// moves the pointer after a button changed) and keeps the rest for the next frames.
class InputApplier {
 public:
  /// Points the toolkit's navigation keys at our key codes; once per context.
  static void configure(ImGuiIO& io);

  /// Queues `events` behind those held back, applies what this frame can take and returns
  /// whether events are still held back (the caller should draw another frame).
  bool apply(ImGuiIO& io, std::vector<RawEvent> events);
  /// The events the last `apply` gave the toolkit, in order, modifiers as the keys held them.
  [[nodiscard]] const std::vector<RawEvent>& frame_events() const noexcept { return applied_; }
  /// The events held back for later frames; each frame hands on at least the first.
  [[nodiscard]] std::size_t held() const noexcept { return pending_.size(); }

 private:
  std::deque<RawEvent> pending_;
  std::vector<RawEvent> applied_;
  /// The time of the frames spent handing on events held back, up to now.
  float holding_s_ = 0.0f;
};

}  // namespace tabulon::ui
