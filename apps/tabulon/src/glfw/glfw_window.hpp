// The window over GLFW and OpenGL: the desktop program's toolkit. It opens the window, makes
// the raw events, runs the App's hooks frame by frame and draws with the OpenGL 3 or 2 renderer.
//
//   install_close_on_signals();                           // in main, before any thread starts
//   ToolkitResult result = run_glfw_event_loop(options, slot);
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "shell/window.hpp"
#include "tabulon/ui/platform.hpp"

struct GLFWwindow;

namespace tabulon::shell {

class GlfwPlatform final : public ui::Platform {
 public:
  explicit GlfwPlatform(GLFWwindow* window) : window_(window) {}

  double now_ms() const override { return ui::unix_time_ms(); }
  void set_title(const std::string& title) override;
  void close() override { close_pending_ = true; }
  void cancel_close() override;
  bool close_requested() const override { return close_pending_; }
  void focus() override;
  ui::Size inner_size() const override;
  void set_inner_size(ui::Size size) override;
  void request_repaint() override;
  void request_repaint_after(double delay_ms) override;
  void wake() override;
  void request_screenshot(std::uint64_t tag) override;
  void move_window_by(float dx, float dy) override;
  bool maximized() const override;
  void set_maximized(bool maximized) override;
  float zoom() const override { return zoom_; }
  void set_zoom(float zoom) override { zoom_ = zoom; }
  void* create_texture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) override;
  void destroy_texture(void* texture) override;

  [[nodiscard]] GLFWwindow* window() const noexcept { return window_; }

 private:
  friend class GlfwLoop;

  GLFWwindow* window_;
  bool close_pending_ = false;
  float zoom_ = 1.0f;
  ui::Size min_size_;  ///< in window pixels
  std::vector<std::uint64_t> screenshot_tags_;
  std::atomic<bool> repaint_{true};
  std::mutex deadline_mutex_;
  std::optional<double> deadline_ms_;
};

/// Called after every frame with the App and the window; tests and benchmarks watch through it.
using FrameHook = std::function<void(ui::App&, GlfwPlatform&)>;

/// The event loop of `EventLoop`: fails with `Renderer` when the OpenGL context or the
/// renderer cannot be set up, and with `Other` when there is no display.
[[nodiscard]] ToolkitResult run_glfw_event_loop(const WindowOptions& options, AppSlot& slot,
                                                const FrameHook& after_frame = {});

/// SIGTERM, SIGINT and SIGHUP ask the window to close, so the normal exit runs. Call in main before
/// any other thread starts: the signals are handled on a thread of their own.
void install_close_on_signals();

}  // namespace tabulon::shell
