// Synthetic input of control clients, one batch per frame, and the screenshots they ask for.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tabulon/core/ascii.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/png.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Turns the requests of control clients into batches of raw input events, and answers their
// requests for screenshots. queue_click and queue_drag append batches to control.synthetic_input,
// where one entry is the input of one frame. control_frame_tick holds a capture back until that
// queue has stayed empty for enough frames, then asks the platform for a picture under a tagged
// number. control_finish_replies matches the picture that comes back to the pending request of
// that number and sends what screenshot_reply makes of it; a request still without a picture at
// its deadline gets an error instead.
struct KeyName {
  std::string_view name;
  Key key;
};

// The toolkit's own key names, matched exactly.
constexpr auto kKeyNames = std::to_array<KeyName>({
    {"Tab", Key::Tab},         {"ArrowLeft", Key::Left},     {"ArrowRight", Key::Right},
    {"ArrowUp", Key::Up},      {"ArrowDown", Key::Down},     {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown}, {"Home", Key::Home},        {"End", Key::End},
    {"Insert", Key::Insert},   {"Delete", Key::Delete},      {"Backspace", Key::Backspace},
    {"Space", Key::Space},     {"Enter", Key::Enter},        {"Escape", Key::Escape},
    {"A", Key::A}, {"B", Key::B}, {"C", Key::C}, {"D", Key::D}, {"E", Key::E}, {"F", Key::F}, {"G", Key::G},
    {"H", Key::H}, {"I", Key::I}, {"J", Key::J}, {"K", Key::K}, {"L", Key::L}, {"M", Key::M}, {"N", Key::N},
    {"O", Key::O}, {"P", Key::P}, {"Q", Key::Q}, {"R", Key::R}, {"S", Key::S}, {"T", Key::T}, {"U", Key::U},
    {"V", Key::V}, {"W", Key::W}, {"X", Key::X}, {"Y", Key::Y}, {"Z", Key::Z},
    {"0", Key::Num0}, {"1", Key::Num1}, {"2", Key::Num2}, {"3", Key::Num3}, {"4", Key::Num4},
    {"5", Key::Num5}, {"6", Key::Num6}, {"7", Key::Num7}, {"8", Key::Num8}, {"9", Key::Num9},
    {"F1", Key::F1}, {"F2", Key::F2}, {"F3", Key::F3}, {"F4", Key::F4}, {"F5", Key::F5}, {"F6", Key::F6},
    {"F7", Key::F7}, {"F8", Key::F8}, {"F9", Key::F9}, {"F10", Key::F10}, {"F11", Key::F11}, {"F12", Key::F12},
    {"Minus", Key::Minus},     {"Equals", Key::Equals},      {"Comma", Key::Comma},
    {"Period", Key::Period},   {"Slash", Key::Slash},        {"Semicolon", Key::Semicolon},
    {"Quote", Key::Apostrophe}, {"OpenBracket", Key::LeftBracket}, {"CloseBracket", Key::RightBracket},
    {"Backslash", Key::Backslash}, {"Backtick", Key::GraveAccent},
    {"Alt", Key::LeftAlt},       {"Menu", Key::Menu},
});

// Aliases, matched after ASCII lower-casing.
constexpr auto kAliases = std::to_array<KeyName>({
    {"up", Key::Up},         {"down", Key::Down},       {"left", Key::Left},     {"right", Key::Right},
    {"enter", Key::Enter},   {"return", Key::Enter},    {"esc", Key::Escape},    {"escape", Key::Escape},
    {"tab", Key::Tab},       {"space", Key::Space},     {"backspace", Key::Backspace},
    {"del", Key::Delete},    {"delete", Key::Delete},   {"home", Key::Home},     {"end", Key::End},
    {"pageup", Key::PageUp}, {"pagedown", Key::PageDown}, {"f2", Key::F2},       {"f4", Key::F4},
    {"f9", Key::F9},         {"alt", Key::LeftAlt},
});

PointerButton button_event(int button, bool pressed, Modifiers modifiers) {
  return PointerButton{button, pressed, modifiers};
}

}  // namespace

// Exact names win, then single letters, then aliases. "PageUp" is found in the first table and
// "PAGEUP" through the alias "pageup", while "f5" or "insert" gives nullopt because the aliases
// cover only some of the keys.
std::optional<Key> parse_key_name(std::string_view text) {
  for (const KeyName& entry : kKeyNames)
    if (entry.name == text) return entry.key;
  // From here on case no longer counts. The letter step is plain arithmetic, "c" giving Key::A +
  // 2, so Key must keep A to Z consecutive and in order.
  const std::string lower = core::ascii_lower(text);
  // A letter names its key in either case, as clients write shortcuts ("a" with ctrl).
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z')
    return static_cast<Key>(static_cast<int>(Key::A) + (lower[0] - 'a'));
  for (const KeyName& entry : kAliases)
    if (entry.name == lower) return entry.key;
  return std::nullopt;
}

// The move has a batch of its own, so the pointer is over the target a frame before the button
// goes down. The presses share the next batch: a count of 2 gives press, release, press, release
// within one frame. A count of 0 clicks once.
void App::queue_click(float x, float y, int button, std::uint32_t count, Modifiers modifiers) {
  control.synthetic_input.push_back({PointerMoved{x, y}});
  std::vector<RawEvent> clicks;
  for (std::uint32_t i = 0; i < std::max<std::uint32_t>(count, 1); ++i) {
    clicks.emplace_back(button_event(button, true, modifiers));
    clicks.emplace_back(button_event(button, false, modifiers));
  }
  control.synthetic_input.push_back(std::move(clicks));
}

// One event batch per stage, so the drag is seen as movement over several frames. From x 0 to 100
// in 4 steps it queues the move to 0, the press, moves to 25, 50, 75 and 100, and the release: 7
// batches. It uses button 0, and 0 steps count as 1.
void App::queue_drag(float x, float y, float to_x, float to_y, std::uint32_t steps, Modifiers modifiers) {
  control.synthetic_input.push_back({PointerMoved{x, y}});
  control.synthetic_input.push_back({button_event(0, true, modifiers)});
  const std::uint32_t s = std::max<std::uint32_t>(steps, 1);
  for (std::uint32_t i = 1; i <= s; ++i) {
    // Starts at 1/s, not 0, because the pointer is already at the start point, and reaches 1 on
    // the last step.
    const float t = static_cast<float>(i) / static_cast<float>(s);
    control.synthetic_input.push_back({PointerMoved{x + (to_x - x) * t, y + (to_y - y) * t}});
  }
  // The release lands exactly where the drag ends, whatever the rounding of the last step.
  control.synthetic_input.push_back({PointerMoved{to_x, to_y}, button_event(0, false, modifiers)});
}

// Gives nullopt when there is no active document, when its sheet index points at no sheet, or when
// the grid has no rectangle for the cell. Callers must handle that case before they queue any
// input at the point.
std::optional<std::pair<float, float>> App::cell_screen_center(std::uint32_t row, std::uint32_t col) const {
  auto doc = engine.active_document();
  if (!doc) return std::nullopt;
  // The index is checked before the grid is asked, so the lookup starts from a sheet that exists.
  if ((*doc)->workbook->active_sheet >= (*doc)->workbook->sheets.size()) return std::nullopt;
  const std::optional<Rect> rect = grid_cell_rect(*this, row, col);
  if (!rect) return std::nullopt;
  return std::pair{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
}

// Meant to run once a frame, since captures are timed by counting its calls.
void App::control_frame_tick(Platform& platform) {
  const double now = platform.now_ms();
  // A picture shows what the input sent before it did: its frames are counted once the queue
  // of that input has been taken, one batch a frame, however long the queue.
  const bool input_queued = !control.synthetic_input.empty();
  // The predicate also does the work: it advances the count of each capture, and returns true,
  // which removes the capture, only after the picture has been requested.
  std::erase_if(control.pending_captures, [&](PendingCapture& capture) {
    // After a reset to 0, ticks with an empty queue count 1, 2, 3 and the third may send the
    // request. New input sets the count back to 0, and due_ms can hold the capture longer still.
    capture.frames = input_queued ? 0 : capture.frames + 1;
    if (capture.frames < 3 || now < capture.due_ms) return false;
    // The tag marks the picture as one for a control client. Request numbers must stay clear of
    // the tag's bits, or masking the tag off later would give another number.
    platform.request_screenshot(kControlScreenshotTag | capture.request);
    return true;
  });
  // Waiting captures need more ticks and waiting replies need their deadlines checked, so another
  // frame is asked for in about 16 ms even if nothing on screen changes.
  if (!control.pending_captures.empty() || !control.pending_screenshots.empty()) platform.request_repaint_after(16.0);
}

// Pictures are handled before deadlines, so one that arrives in the same pass as its deadline is
// still delivered.
void App::control_finish_replies(Platform& platform) {
  if (control.pending_screenshots.empty() && control.screenshots.empty()) return;
  // Pictures for control requests: each answers its own request; one whose request has gone
  // (its reply timed out) is dropped without encoding.
  std::erase_if(control.screenshots, [&](ScreenshotEvent& shot) {
    // A picture without the tag belongs to someone else and stays in the list.
    if ((shot.tag & kControlScreenshotTag) == 0) return false;
    const std::uint64_t n = shot.tag & ~kControlScreenshotTag;
    const auto waiting = std::ranges::find_if(control.pending_screenshots, [&](const PendingScreenshot& p) { return p.request == n; });
    if (waiting != control.pending_screenshots.end()) {
      (void)waiting->reply.send(screenshot_reply(shot.image, waiting->path));
      // Removing the entry once it is answered keeps the deadline pass below from sending a second
      // reply.
      control.pending_screenshots.erase(waiting);
    }
    return true;
  });
  const double now = platform.now_ms();
  std::erase_if(control.pending_screenshots, [&](PendingScreenshot& pending) {
    // A deadline equal to the current time has already expired.
    if (pending.deadline_ms > now) return false;
    (void)pending.reply.send(control::error_reply(
        "no frame was presented before the screenshot timeout; make the window visible, use `ui.focus`, then retry "
        "`ui.screenshot`"));
    return true;
  });
}

// With a path the PNG is written to that file and the reply names it; without one the reply
// carries the PNG as base64. Failures of the checks, the encoder or the file calls come back as
// error replies.
JsonValue screenshot_reply(const Image& image, const std::optional<std::string>& path) {
  // Four bytes a pixel: 1920 by 1080 needs 8,294,400. Negative sizes become 0 before the cast,
  // which would otherwise wrap them to huge values, and the product is taken in size_t rather than
  // int.
  const std::size_t needed = static_cast<std::size_t>(std::max(image.width, 0)) *
                             static_cast<std::size_t>(std::max(image.height, 0)) * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < needed) return control::error_reply("bad image");
  // The buffer may be longer than the picture needs. The caller's image is const, so a copy is cut
  // to the exact length for the encoder.
  Image exact = image;
  exact.rgba.resize(needed);
  const std::vector<std::uint8_t> png = encode_png(exact);
  if (png.empty()) return control::error_reply("the PNG encoder failed");
  JsonValue result = JsonValue::object();
  result["width"] = image.width;
  result["height"] = image.height;
  if (!path) {
    result["base64"] = model::base64_encode(png);
    return control::result_reply(std::move(result));
  }
  // An existing file is emptied and overwritten. O_CLOEXEC keeps the descriptor from programs
  // started meanwhile.
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return control::error_reply(std::strerror(errno));
  std::size_t written = 0;
  // write may take only part of the data, so the loop goes on from what has been written; a call
  // interrupted by a signal is simply repeated.
  while (written < png.size()) {
    const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept before close, which may change errno.
      const int error = errno;
      ::close(fd);
      return control::error_reply(std::strerror(error));
    }
    written += static_cast<std::size_t>(n);
  }
  // Some write errors are reported only by close, so success is not claimed before it returns 0.
  if (::close(fd) != 0) return control::error_reply(std::strerror(errno));
  result["path"] = *path;
  return control::result_reply(std::move(result));
}

}  // namespace tabulon::ui
