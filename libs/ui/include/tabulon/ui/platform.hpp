// What the application may ask of its window, and the clock it reads. The desktop program
// implements it over its window system; tests use `HeadlessPlatform`.
//
//   platform.set_title("Book1 — Edited");
//   platform.request_repaint_after(500);      // wake for a blinking caret
//   platform.request_screenshot(7);           // a ScreenshotEvent tagged 7 arrives later
#pragma once

#include <cstdint>
#include <string>

namespace tabulon::ui {

/// Width and height in points (logical pixels, before the zoom factor).
struct Size {
  float width = 0.0f;
  float height = 0.0f;
};

class Platform {
 public:
  virtual ~Platform() = default;

  /// Wall-clock milliseconds since 1970; see `unix_time_ms`.
  [[nodiscard]] virtual double now_ms() const = 0;

  /// Sets the window title.
  virtual void set_title(const std::string& title) = 0;
  /// Asks the window to close once this frame is over. The App withdraws the request while it
  /// asks about modified workbooks (`App::quit_discarding_changes` closes without asking).
  virtual void close() = 0;
  /// Withdraws a close request of this frame (the user's or `close`).
  virtual void cancel_close() = 0;
  /// Whether a close was requested in this frame and not withdrawn.
  [[nodiscard]] virtual bool close_requested() const = 0;
  /// Raises the window and gives it the keyboard.
  virtual void focus() = 0;
  /// The inner size of the window in points.
  [[nodiscard]] virtual Size inner_size() const = 0;
  /// Resizes the inner area of the window to `size` points.
  virtual void set_inner_size(Size size) = 0;

  /// Draws another frame soon. Safe from any thread.
  virtual void request_repaint() = 0;
  /// Draws another frame within `delay_ms`. Safe from any thread.
  virtual void request_repaint_after(double delay_ms) = 0;
  /// Brings the event loop round without asking for a frame: a control request has come, and
  /// its answer asks for one only if it changes something. Safe from any thread.
  virtual void wake() { request_repaint(); }

  /// Reads the next drawn frame back; its pixels arrive as a `ScreenshotEvent` with `tag`.
  virtual void request_screenshot(std::uint64_t tag) = 0;

  /// Moves the window by (dx, dy) points, as a drag of the title bar does.
  virtual void move_window_by(float dx, float dy) = 0;
  /// Whether the window fills the screen as the window system's maximised state.
  [[nodiscard]] virtual bool maximized() const = 0;
  /// Maximises the window, or restores its size from before.
  virtual void set_maximized(bool maximized) = 0;

  /// Points to physical pixels, on top of the screen's own scale (1.0 = 100 %).
  [[nodiscard]] virtual float zoom() const = 0;
  virtual void set_zoom(float zoom) = 0;

  /// A texture made of `width` x `height` RGBA pixels (row by row from the top) that the
  /// toolkit can draw; null when the window cannot make one.
  [[nodiscard]] virtual void* create_texture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    (void)rgba, (void)width, (void)height;
    return nullptr;
  }
  /// Releases a texture `create_texture` made.
  virtual void destroy_texture(void* texture) { (void)texture; }
};

}  // namespace tabulon::ui
