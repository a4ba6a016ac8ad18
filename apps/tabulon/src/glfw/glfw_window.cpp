#include "glfw/glfw_window.hpp"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_opengl3.h>
#include <signal.h>
#include <time.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/log.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::shell {
namespace {

constexpr std::string_view kNoDisplay = "no display: set DISPLAY, or run under xvfb-run";

// Set from the signal thread; the loop closes the window when it sees it.
std::atomic<bool> g_close_signalled{false};
// Whether GLFW is initialised, so the signal thread wakes the loop only while it can.
std::mutex g_glfw_mutex;
bool g_glfw_alive = false;

// GLFW reports its failures through one callback; the last one explains a failed call.
std::mutex g_error_mutex;
std::string g_last_error;

void on_glfw_error(int code, const char* description) {
  std::lock_guard lock(g_error_mutex);
  g_last_error = std::string(description ? description : "unknown failure") + " (GLFW error " +
                 std::to_string(code) + ")";
}

// The interface thread's CPU time in ms: what our code costs a frame, apart from waiting.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string last_glfw_error(std::string_view fallback) {
  std::lock_guard lock(g_error_mutex);
  return g_last_error.empty() ? std::string(fallback) : g_last_error;
}

ui::Key key_from_glfw(int key) {
  using ui::Key;
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + key - GLFW_KEY_A);
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_0);
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + key - GLFW_KEY_F1);
  switch (key) {
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_ENTER: return Key::Enter;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_KP_ENTER: return Key::KeypadEnter;
    case GLFW_KEY_MINUS: return Key::Minus;
    case GLFW_KEY_EQUAL: return Key::Equals;
    case GLFW_KEY_COMMA: return Key::Comma;
    case GLFW_KEY_PERIOD: return Key::Period;
    case GLFW_KEY_SLASH: return Key::Slash;
    case GLFW_KEY_SEMICOLON: return Key::Semicolon;
    case GLFW_KEY_APOSTROPHE: return Key::Apostrophe;
    case GLFW_KEY_LEFT_BRACKET: return Key::LeftBracket;
    case GLFW_KEY_RIGHT_BRACKET: return Key::RightBracket;
    case GLFW_KEY_BACKSLASH: return Key::Backslash;
    case GLFW_KEY_GRAVE_ACCENT: return Key::GraveAccent;
    case GLFW_KEY_LEFT_SHIFT: return Key::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT: return Key::RightShift;
    case GLFW_KEY_LEFT_CONTROL: return Key::LeftCtrl;
    case GLFW_KEY_RIGHT_CONTROL: return Key::RightCtrl;
    case GLFW_KEY_LEFT_ALT: return Key::LeftAlt;
    case GLFW_KEY_RIGHT_ALT: return Key::RightAlt;
    case GLFW_KEY_LEFT_SUPER: return Key::LeftSuper;
    case GLFW_KEY_RIGHT_SUPER: return Key::RightSuper;
    case GLFW_KEY_MENU: return Key::Menu;
    default: return Key::None;
  }
}

ui::Modifiers modifiers_from_glfw(int mods) {
  return ui::Modifiers{(mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_SHIFT) != 0, (mods & GLFW_MOD_ALT) != 0,
                       (mods & GLFW_MOD_SUPER) != 0, (mods & GLFW_MOD_CONTROL) != 0};
}

// The modifiers as the keys are held at this event: X11 reports a modifier key's own press
// without its modifier and its release with it.
ui::Modifiers modifiers_at_key(GLFWwindow* window) {
  const auto down = [window](int a, int b) {
    return glfwGetKey(window, a) == GLFW_PRESS || glfwGetKey(window, b) == GLFW_PRESS;
  };
  const bool ctrl = down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
  return ui::Modifiers{ctrl, down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT), down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT),
                       down(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER), ctrl};
}

// The key the layout prints at the position: GLFW's key code names the position on a US
// layout, its key name the layout's own character.
ui::Key logical_key(int key, int scancode) {
  const ui::Key position = key_from_glfw(key);
  const char* name = glfwGetKeyName(key, scancode);
  if (!name || name[0] == '\0' || name[1] != '\0') return position;
  const char c = name[0];
  if (c >= 'a' && c <= 'z') return static_cast<ui::Key>(static_cast<int>(ui::Key::A) + (c - 'a'));
  if (c >= '0' && c <= '9') return static_cast<ui::Key>(static_cast<int>(ui::Key::Num0) + (c - '0'));
  switch (c) {
    case '-': return ui::Key::Minus;
    case '=': return ui::Key::Equals;
    case ',': return ui::Key::Comma;
    case '.': return ui::Key::Period;
    case '/': return ui::Key::Slash;
    case ';': return ui::Key::Semicolon;
    case '\'': return ui::Key::Apostrophe;
    case '[': return ui::Key::LeftBracket;
    case ']': return ui::Key::RightBracket;
    case '\\': return ui::Key::Backslash;
    case '`': return ui::Key::GraveAccent;
    default: return position;
  }
}

std::string utf8_of(unsigned int code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

#if defined(__SANITIZE_ADDRESS__)
// The GL driver is unloaded when the display closes, before the leak check at exit, which then
// cannot name the driver's own leaks to suppress them. Keep every loaded library to the end.
void keep_libraries_loaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void keep_libraries_loaded() {}
#endif

// The OpenGL version the context runs, as (major, minor), from its version text.
std::pair<int, int> context_version() {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (text) std::sscanf(text, "%d.%d", &major, &minor);
  return {major, minor};
}

}  // namespace

// One run of the window: owns GLFW, the context, the toolkit context and the App.
class GlfwLoop {
 public:
  GlfwLoop(const WindowOptions& options, AppSlot& slot, const FrameHook& after_frame)
      : options_(options), slot_(slot), after_frame_(after_frame) {}
  ~GlfwLoop() { shut_down(); }

  ToolkitResult run() {
    if (auto started = start(); !started) return started;
    loop();
    if (slot_.set_host_dialog_tick) slot_.set_host_dialog_tick(nullptr);
    if (slot_.waker) slot_.waker->set(nullptr);  // the window goes; control threads stop waking it
    if (slot_.token_file) {
      std::error_code ignored;
      std::filesystem::remove(*slot_.token_file, ignored);
    }
    app_->on_exit();
    if (slot_.on_exit) slot_.on_exit(*app_);
    return {};
  }

 private:
  ToolkitResult start();
  ToolkitResult start_renderer();
  void loop();
  /// Returns whether input was held back for later frames.
  bool frame(std::vector<ui::RawEvent> events);
  void wait_for_events(bool busy, bool pump_soon, std::optional<double> until);
  void read_back_screenshots();
  void slow_down_frame() const;
  void shut_down();
  void install_callbacks();
  void share_clipboard_with_host();
  bool serve_during_host_dialog(std::string_view dialog);

  static GlfwLoop& of(GLFWwindow* window) { return *static_cast<GlfwLoop*>(glfwGetWindowUserPointer(window)); }

  const WindowOptions& options_;
  AppSlot& slot_;
  const FrameHook& after_frame_;
  bool glfw_ = false;
  GLFWwindow* window_ = nullptr;
  ImGuiContext* context_ = nullptr;
  bool renderer_ = false;
  std::unique_ptr<GlfwPlatform> platform_;
  std::unique_ptr<ui::App> app_;
  std::vector<ui::RawEvent> events_;
  double last_frame_s_ = 0.0;
  // Requests answered between frames hold the window as a frame does: their time joins the
  // next frame's in the frame history.
  double between_wall_ms_ = 0.0;
  double between_cpu_ms_ = 0.0;
  bool window_owns_clipboard_ = false;  // the window's connection put the clipboard's text last
  std::string pasted_;                  // the toolkit's last clipboard read, kept for its pointer
};

ToolkitResult GlfwLoop::start() {
  glfwSetErrorCallback(on_glfw_error);
  {
    std::lock_guard lock(g_glfw_mutex);
    glfw_ = glfwInit() == GLFW_TRUE;
    g_glfw_alive = glfw_;
  }
  if (!glfw_) {
    // Said as the user can mend it; the toolkit's own words go to the log.
    const std::string why = last_glfw_error("no display");
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || core::ascii_lower(why).find("display") != std::string::npos) {
      log(LogLevel::Debug, "tabulon::graphics", why);
      return std::unexpected(ToolkitError{ToolkitError::Kind::Other, std::string(kNoDisplay)});
    }
    return std::unexpected(ToolkitError{ToolkitError::Kind::Other, why});
  }
  {
    std::lock_guard lock(g_error_mutex);
    g_last_error.clear();
  }
  glfwDefaultWindowHints();
  if (options_.backend == Backend::Gl3) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  }
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options_.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options_.app_id.c_str());
  window_ = glfwCreateWindow(options_.width, options_.height, options_.title.c_str(), nullptr, nullptr);
  keep_libraries_loaded();  // a failed context loads the driver too, and it can leak before falling back
  if (!window_)
    return std::unexpected(
        ToolkitError{ToolkitError::Kind::Renderer, last_glfw_error("the OpenGL context could not be made")});
  glfwSetWindowSizeLimits(window_, options_.min_width, options_.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (options_.icon) {
    GLFWimage icon{options_.icon->width, options_.icon->height,
                   const_cast<unsigned char*>(options_.icon->rgba.data())};
    glfwSetWindowIcon(window_, 1, &icon);
  }
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(1);
  keep_libraries_loaded();
  if (auto renderer = start_renderer(); !renderer) return renderer;

  platform_ = std::make_unique<GlfwPlatform>(window_);
  platform_->min_size_ = ui::Size{static_cast<float>(options_.min_width), static_cast<float>(options_.min_height)};
  glfwSetWindowUserPointer(window_, this);
  install_callbacks();
  auto app = create_app(slot_, platform_.get());
  if (!app) return std::unexpected(ToolkitError{ToolkitError::Kind::Other, app.error()});
  app_ = std::move(*app);
  share_clipboard_with_host();
  if (slot_.set_host_dialog_tick)
    slot_.set_host_dialog_tick([this](std::string_view dialog) { return serve_during_host_dialog(dialog); });
  return {};
}

// A host dialog runs its own loop inside a frame. Meanwhile the control channel is answered (and
// may cancel the dialog), a request to close closes the dialog (the loop then takes the close
// path, a forced quit at the end of this frame), and what is pressed
// on the window is dropped: replayed after the dialog it would land in the grid. Releases stay,
// or a key held as the dialog opened (Ctrl of Ctrl+S) would stay down.
bool GlfwLoop::serve_during_host_dialog(std::string_view dialog) {
  const std::size_t before = events_.size();
  glfwPollEvents();
  const auto pressed = [](const ui::RawEvent& event) {
    if (const auto* key = std::get_if<ui::KeyEvent>(&event)) return key->pressed;
    if (const auto* button = std::get_if<ui::PointerButton>(&event)) return button->pressed;
    return !std::holds_alternative<ui::FocusChanged>(event) && !std::holds_alternative<ui::PointerMoved>(event) &&
           !std::holds_alternative<ui::PointerLeft>(event);
  };
  events_.erase(std::remove_if(events_.begin() + static_cast<std::ptrdiff_t>(before), events_.end(), pressed),
                events_.end());
  const bool keep = app_->control_answer_during_host_dialog(*platform_, dialog);
  return keep && !g_close_signalled.load() && !glfwWindowShouldClose(window_) && !platform_->close_pending_;
}

// The window's own clipboard and the host's are two connections in one thread: one asking the
// other would wait for an answer that never comes. A read goes to whichever put its text on
// the clipboard last; another program's text is read by either.
void GlfwLoop::share_clipboard_with_host() {
  ui::HostCallbacks& host = app_->host;
  if (host.set_clipboard) {
    host.set_clipboard = [this, put = std::move(host.set_clipboard)](const std::string& html, const std::string& text) {
      std::optional<std::string> fault = put(html, text);
      if (!fault) window_owns_clipboard_ = false;
      return fault;
    };
  }
  if (host.get_clipboard_text) {
    host.get_clipboard_text = [this, get = std::move(host.get_clipboard_text)]() -> std::optional<std::string> {
      if (!window_owns_clipboard_) return get();
      const char* text = glfwGetClipboardString(window_);
      return text ? std::optional<std::string>(text) : std::nullopt;
    };
  }
  if (host.get_clipboard_html) {
    host.get_clipboard_html = [this, get = std::move(host.get_clipboard_html)]() -> std::optional<std::string> {
      return window_owns_clipboard_ ? std::nullopt : get();
    };
  }
}

ToolkitResult GlfwLoop::start_renderer() {
  const auto [major, minor] = context_version();
  const bool gl3 = options_.backend == Backend::Gl3;
  if (gl3 ? major * 10 + minor < 33 : major * 10 + minor < 21)
    return std::unexpected(ToolkitError{ToolkitError::Kind::Renderer,
                                        "the context runs OpenGL " + std::to_string(major) + "." +
                                            std::to_string(minor)});
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the toolkit's own survives a run
  io.LogFilename = nullptr;
  ui::InputApplier::configure(io);
  // Text the toolkit copies goes to the system clipboard.
  io.ClipboardUserData = this;
  io.SetClipboardTextFn = [](void* loop, const char* text) {
    auto* self = static_cast<GlfwLoop*>(loop);
    glfwSetClipboardString(self->window_, text);
    self->window_owns_clipboard_ = true;
  };
  io.GetClipboardTextFn = [](void* loop) -> const char* {
    auto* self = static_cast<GlfwLoop*>(loop);
    if (!self->app_ || !self->app_->host.get_clipboard_text) return glfwGetClipboardString(self->window_);
    self->pasted_ = self->app_->host.get_clipboard_text().value_or("");
    return self->pasted_.c_str();
  };
  renderer_ = gl3 ? ImGui_ImplOpenGL3_Init("#version 330 core") : ImGui_ImplOpenGL2_Init();
  if (!renderer_) return std::unexpected(ToolkitError{ToolkitError::Kind::Renderer, "the renderer did not start"});
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  log(LogLevel::Info, "tabulon::graphics",
      std::string("graphics: running on OpenGL ") + (version ? version : "?") + " (" + (renderer ? renderer : "?") +
          ")");
  return {};
}

void GlfwLoop::install_callbacks() {
  glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
    GlfwLoop& self = of(w);
    const float zoom = self.platform_->zoom();
    self.events_.emplace_back(ui::PointerMoved{static_cast<float>(x) / zoom, static_cast<float>(y) / zoom});
  });
  glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
    if (!entered) of(w).events_.emplace_back(ui::PointerLeft{});
  });
  glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int) {
    of(w).events_.emplace_back(ui::PointerButton{button, action == GLFW_PRESS, modifiers_at_key(w)});
  });
  glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
    of(w).events_.emplace_back(ui::Scroll{static_cast<float>(dx), static_cast<float>(dy)});
  });
  glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
    GlfwLoop& self = of(w);
    // GLFW has recorded this key's new state before calling: the held keys are the truth.
    const ui::Modifiers modifiers = key == GLFW_KEY_UNKNOWN ? modifiers_from_glfw(mods) : modifiers_at_key(w);
    self.events_.emplace_back(ui::KeyEvent{logical_key(key, scancode), scancode, action != GLFW_RELEASE, modifiers,
                                           action == GLFW_REPEAT, key_from_glfw(key)});
    if (action == GLFW_RELEASE || !modifiers.ctrl || modifiers.alt) return;
    if (key == GLFW_KEY_C) self.events_.emplace_back(ui::CopyEvent{});
    if (key == GLFW_KEY_X) self.events_.emplace_back(ui::CutEvent{});
    if (key == GLFW_KEY_V) {
      // With a host reader the App reads the clipboard itself (an empty paste event).
      const char* text = self.app_ && self.app_->host.get_clipboard_text ? nullptr : glfwGetClipboardString(w);
      self.events_.emplace_back(ui::PasteEvent{text ? text : ""});
    }
  });
  glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int code) {
    of(w).events_.emplace_back(ui::TextEvent{utf8_of(code)});
  });
  glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
    of(w).events_.emplace_back(ui::FocusChanged{focused != 0});
  });
  glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { of(w).platform_->repaint_ = true; });
  glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) { of(w).platform_->repaint_ = true; });
  if (options_.drag_and_drop) {
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
      ui::DroppedFiles dropped;
      for (int i = 0; i < count; ++i) dropped.paths.emplace_back(paths[i] ? paths[i] : "");
      of(w).events_.emplace_back(std::move(dropped));
    });
  }
}

void GlfwLoop::loop() {
  // After input the toolkit needs a few frames to settle (hover, pop-ups opening).
  constexpr int kSettleFrames = 3;
  // Control requests are answered between frames; the repaint they ask for waits while
  // requests keep coming, so a client's next call is not stuck behind a frame, but never
  // longer than about two frames.
  constexpr double kControlQuietMs = 4.0;
  constexpr double kControlHoldMaxMs = 33.0;
  int settle = 0;
  bool held_back = false;
  bool drawn = false;  // before the first frame there are no fonts, nor a workbook
  bool holding = false;  // answering requests while the repaint waits, since `hold_since`
  double hold_since = 0.0;
  double last_answer = 0.0;
  while (true) {
    const bool busy = platform_->repaint_.load() || settle > 0 || held_back;
    const bool pump_soon = slot_.pump_host && slot_.pump_host();
    std::optional<double> hold_until;
    if (holding) hold_until = std::min(last_answer + kControlQuietMs, hold_since + kControlHoldMaxMs);
    wait_for_events(busy && !hold_until, pump_soon, hold_until);
    std::vector<ui::RawEvent> events;
    events.swap(events_);
    if (drawn && events.empty() && settle == 0 && !held_back) {
      const double wall_before = platform_->now_ms(), cpu_before = thread_cpu_ms();
      if (app_->control_answer_between_frames(*platform_)) {
        last_answer = platform_->now_ms();
        if (!holding) {
          holding = true;
          hold_since = last_answer;
        }
        between_wall_ms_ += last_answer - wall_before;
        between_cpu_ms_ += thread_cpu_ms() - cpu_before;
      }
    }
    bool due = false;
    {
      std::lock_guard lock(platform_->deadline_mutex_);
      if (platform_->deadline_ms_ && *platform_->deadline_ms_ <= platform_->now_ms()) {
        platform_->deadline_ms_.reset();
        due = true;
      }
    }
    if (g_close_signalled.exchange(false)) glfwSetWindowShouldClose(window_, GLFW_TRUE);
    if (glfwWindowShouldClose(window_)) platform_->close_pending_ = true;
    if (holding && events.empty() && !due && !platform_->close_pending_) {
      const double now = platform_->now_ms();
      if (now < last_answer + kControlQuietMs && now < hold_since + kControlHoldMaxMs) continue;
    }
    holding = false;
    due = platform_->repaint_.exchange(false) || settle > 0 || held_back || due;
    if (events.empty() && !due && !platform_->close_pending_) continue;
    settle = events.empty() ? std::max(0, settle - 1) : kSettleFrames;
    held_back = frame(std::move(events));
    drawn = true;
    if (platform_->close_pending_) break;
  }
}

void GlfwLoop::wait_for_events(bool busy, bool pump_soon, std::optional<double> until) {
  if (busy) {
    glfwPollEvents();
    return;
  }
  std::optional<double> deadline;
  {
    std::lock_guard lock(platform_->deadline_mutex_);
    deadline = platform_->deadline_ms_;
  }
  if (until) deadline = std::min(deadline.value_or(INFINITY), *until);
  // The host's events (another program reading our clipboard) need the loop to come round.
  if (pump_soon) deadline = std::min(deadline.value_or(INFINITY), platform_->now_ms() + slot_.pump_interval_ms);
  if (deadline)
    glfwWaitEventsTimeout(std::max(0.0, *deadline - platform_->now_ms()) / 1000.0);
  else
    glfwWaitEvents();
}

bool GlfwLoop::frame(std::vector<ui::RawEvent> events) {
  ui::App& app = *app_;
  ImGuiIO& io = ImGui::GetIO();
  const double wall_start = platform_->now_ms(), cpu_start = thread_cpu_ms();
  const bool held_back = app.raw_input(*platform_, std::move(events));
  app.logic(*platform_);
  // Printing will cancel a close here while a job is being submitted.
  if (!platform_->close_pending_) glfwSetWindowShouldClose(window_, GLFW_FALSE);
  slow_down_frame();

  const bool gl3 = options_.backend == Backend::Gl3;
  if (!io.Fonts->IsBuilt() && io.Fonts->TexID != ImTextureID{}) {
    if (gl3) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    } else {
      ImGui_ImplOpenGL2_DestroyFontsTexture();
      ImGui_ImplOpenGL2_CreateFontsTexture();
    }
  }
  if (gl3)
    ImGui_ImplOpenGL3_NewFrame();
  else
    ImGui_ImplOpenGL2_NewFrame();

  int width = 0, height = 0, fb_width = 0, fb_height = 0;
  glfwGetWindowSize(window_, &width, &height);
  glfwGetFramebufferSize(window_, &fb_width, &fb_height);
  const float zoom = platform_->zoom();
  io.DisplaySize = ImVec2(static_cast<float>(width) / zoom, static_cast<float>(height) / zoom);
  if (width > 0 && height > 0)
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(fb_width) / io.DisplaySize.x,
                                        static_cast<float>(fb_height) / io.DisplaySize.y);
  const double now_s = glfwGetTime();
  io.DeltaTime = last_frame_s_ > 0.0 ? std::max(1e-4f, static_cast<float>(now_s - last_frame_s_)) : 1.0f / 60.0f;
  last_frame_s_ = now_s;

  ImGui::NewFrame();
  app.update(*platform_);
  slow_down_frame();
  const double cpu_ms = thread_cpu_ms() - cpu_start;
  ImGui::Render();
  glViewport(0, 0, fb_width, fb_height);
  const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  glClearColor(background.x, background.y, background.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (gl3)
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  else
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  read_back_screenshots();
  glfwSwapBuffers(window_);
  app.timing.history.record(platform_->now_ms() - wall_start + between_wall_ms_, cpu_ms + between_cpu_ms_);
  between_wall_ms_ = between_cpu_ms_ = 0.0;
  if (after_frame_) after_frame_(app, *platform_);
  return held_back;
}

void GlfwLoop::slow_down_frame() const {
  if (options_.slow_frame_ms > 0.0)
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(options_.slow_frame_ms / 2.0));
}

// Reads the frame just drawn from the back buffer, before the swap leaves it undefined.
void GlfwLoop::read_back_screenshots() {
  if (platform_->screenshot_tags_.empty()) return;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  ui::Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // OpenGL's rows run bottom to top. The window is opaque: its alpha channel holds only
  // what blending left there.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height / 2; ++row)
    std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(row * row_bytes),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((row + 1) * row_bytes),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * row_bytes));
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;
  for (std::uint64_t tag : platform_->screenshot_tags_) events_.emplace_back(ui::ScreenshotEvent{tag, image});
  platform_->screenshot_tags_.clear();
  platform_->repaint_ = true;  // the picture reaches the App in the next frame
}

void GlfwLoop::shut_down() {
  app_.reset();
  if (context_) {
    if (renderer_) {
      if (options_.backend == Backend::Gl3)
        ImGui_ImplOpenGL3_Shutdown();
      else
        ImGui_ImplOpenGL2_Shutdown();
    }
    ImGui::DestroyContext(context_);
    context_ = nullptr;
  }
  if (window_) glfwDestroyWindow(window_);
  window_ = nullptr;
  if (glfw_) {
    std::lock_guard lock(g_glfw_mutex);
    g_glfw_alive = false;
    glfwTerminate();
  }
  glfw_ = false;
}

void* GlfwPlatform::create_texture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
  if (rgba == nullptr || width == 0 || height == 0 || width > 16'384 || height > 16'384) return nullptr;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture));
}

void GlfwPlatform::destroy_texture(void* texture) {
  const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
  if (name != 0) glDeleteTextures(1, &name);
}

void GlfwPlatform::set_title(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

void GlfwPlatform::cancel_close() {
  close_pending_ = false;
  glfwSetWindowShouldClose(window_, GLFW_FALSE);
}

void GlfwPlatform::focus() { glfwFocusWindow(window_); }

ui::Size GlfwPlatform::inner_size() const {
  int width = 0, height = 0;
  glfwGetWindowSize(window_, &width, &height);
  return ui::Size{static_cast<float>(width) / zoom_, static_cast<float>(height) / zoom_};
}

void GlfwPlatform::set_inner_size(ui::Size size) {
  // Without a window manager nothing enforces the size limits: the window keeps them itself.
  size.width = std::max(size.width * zoom_, min_size_.width) / zoom_;
  size.height = std::max(size.height * zoom_, min_size_.height) / zoom_;
  glfwSetWindowSize(window_, static_cast<int>(std::lround(size.width * zoom_)),
                    static_cast<int>(std::lround(size.height * zoom_)));
}

void GlfwPlatform::move_window_by(float dx, float dy) {
  int x = 0, y = 0;
  glfwGetWindowPos(window_, &x, &y);
  glfwSetWindowPos(window_, x + static_cast<int>(std::lround(dx * zoom_)), y + static_cast<int>(std::lround(dy * zoom_)));
}

bool GlfwPlatform::maximized() const { return glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE; }

void GlfwPlatform::set_maximized(bool maximized) {
  if (maximized)
    glfwMaximizeWindow(window_);
  else
    glfwRestoreWindow(window_);
}

void GlfwPlatform::request_repaint() {
  repaint_ = true;
  glfwPostEmptyEvent();
}

void GlfwPlatform::wake() { glfwPostEmptyEvent(); }

void GlfwPlatform::request_screenshot(std::uint64_t tag) {
  screenshot_tags_.push_back(tag);
  request_repaint();  // the picture is of the next frame, so there must be one
}

void GlfwPlatform::request_repaint_after(double delay_ms) {
  {
    std::lock_guard lock(deadline_mutex_);
    const double at = now_ms() + std::max(0.0, delay_ms);
    if (!deadline_ms_ || at < *deadline_ms_) deadline_ms_ = at;
  }
  glfwPostEmptyEvent();
}

ToolkitResult run_glfw_event_loop(const WindowOptions& options, AppSlot& slot, const FrameHook& after_frame) {
  GlfwLoop loop(options, slot, after_frame);
  return loop.run();
}

void install_close_on_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);  // the terminal went away: close as asked, token file and all
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    set_log_thread_name("signals");
    while (true) {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0) continue;
      g_close_signalled = true;
      std::lock_guard lock(g_glfw_mutex);
      if (g_glfw_alive) glfwPostEmptyEvent();
    }
  }).detach();
}

}  // namespace tabulon::shell
