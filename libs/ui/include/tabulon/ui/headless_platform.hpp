// A window without a window: a fake clock, recorded window commands and injected events.
// It drives an `App` frame by frame in tests, with its own toolkit context and no X or GL.
//
//   HeadlessPlatform platform;                  // 1440 × 900, clock at 1,000,000 ms
//   platform.inject(KeyEvent{Key::A, 38, true});
//   platform.run_frame(app);                    // raw input, logic, update; clock + frame_step_ms
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tabulon/ui/platform.hpp"
#include "tabulon/ui/raw_input.hpp"

struct ImGuiContext;

namespace tabulon::ui {

class App;

class HeadlessPlatform final : public Platform {
 public:
  HeadlessPlatform();
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  double now_ms() const override { return clock_ms; }
  void set_title(const std::string& title) override { titles.push_back(title); }
  void close() override { close_pending_ = true; }
  void cancel_close() override { close_pending_ = false; }
  bool close_requested() const override { return close_pending_; }
  void focus() override { ++focus_count; }
  Size inner_size() const override { return size; }
  void set_inner_size(Size new_size) override { size = new_size; }
  void request_repaint() override { ++repaints; }
  void request_repaint_after(double delay_ms) override { repaint_delays.push_back(delay_ms); }
  void request_screenshot(std::uint64_t tag) override { screenshot_tags_.push_back(tag); }
  void move_window_by(float dx, float dy) override {
    window_x += dx;
    window_y += dy;
  }
  bool maximized() const override { return maximized_; }
  void set_maximized(bool maximized) override { maximized_ = maximized; }
  float zoom() const override { return zoom_; }
  void set_zoom(float zoom) override { zoom_ = zoom; }
  /// A made-up texture id, counted: nothing is drawn without a window.
  void* create_texture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) override {
    (void)rgba, (void)width, (void)height;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + ++textures_made));
  }
  void destroy_texture(void* texture) override {
    if (texture != nullptr) ++textures_released;
  }

  /// Queues an event for the next frame.
  void inject(RawEvent event) { events_.push_back(std::move(event)); }
  /// Asks to close as the user's window button would.
  void user_close() { close_pending_ = true; }
  /// One frame: hooks in the toolkit's order, then the clock moves on by `frame_step_ms`.
  /// Returns whether the window would close after it.
  bool run_frame(App& app);

  double clock_ms = 1'000'000.0;
  double frame_step_ms = 16.0;
  Size size{1440.0f, 900.0f};
  /// False: screenshots asked for are never delivered, as from a window that presents nothing.
  bool presents = true;
  std::vector<std::string> titles;
  int focus_count = 0;
  int repaints = 0;
  std::vector<double> repaint_delays;
  float window_x = 0.0f;  ///< where title-bar drags moved the window
  float window_y = 0.0f;
  int textures_made = 0;
  int textures_released = 0;

 private:
  ImGuiContext* context_ = nullptr;
  std::vector<RawEvent> events_;
  std::vector<std::uint64_t> screenshot_tags_;
  bool close_pending_ = false;
  float zoom_ = 1.0f;
  bool maximized_ = false;
};

}  // namespace tabulon::ui
