#include <chrono>
#include <cmath>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

std::string without_parameter_hint(std::string_view reason) {
  // The hint a control client reads, ", or pass `source`" or " (or pass `pivot`)", names a
  // parameter no person types; what is left says what to do in the window.
  constexpr std::string_view kHint = "or pass `";
  const auto at = reason.find(kHint);
  if (at == std::string_view::npos) return std::string(reason);
  const auto closing = reason.find('`', at + kHint.size());
  if (closing == std::string_view::npos) return std::string(reason);
  std::size_t begin = at, end = closing + 1;
  const std::string_view before = reason.substr(0, at);
  if (before.ends_with(" (") && reason.substr(end).starts_with(")")) {
    begin = at - 2;
    end += 1;
  } else if (before.ends_with(", ")) {
    begin = at - 2;
  } else if (before.ends_with(" ")) {
    begin = at - 1;
  }
  return std::string(reason.substr(0, begin)) + std::string(reason.substr(end));
}

std::string error_detail(std::string_view error) {
  constexpr std::string_view kMark = "`: ";
  const auto at = error.find(kMark);
  return without_parameter_hint(at == std::string_view::npos ? error : error.substr(at + kMark.size()));
}

std::string window_title(const engine::Document& doc) {
  std::string shown = doc.display_name();
  return doc.name == shown + ":2" ? doc.name : shown;
}

std::string display_name_or_book1(const engine::Engine& engine) {
  auto doc = engine.active_document();
  return doc ? (*doc)->display_name() : std::string("Book1");
}

double unix_time_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const double ms = std::chrono::duration<double, std::milli>(since_epoch).count();
  return ms > 0.0 ? ms : 0.0;
}

std::optional<std::uint16_t> scale_from_number(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  const double rounded = std::round(x);  // half away from zero
  return static_cast<std::uint16_t>(rounded < 75.0 ? 75.0 : rounded > 200.0 ? 200.0 : rounded);
}

namespace {
Language g_frame_language = Language::English;  // interface thread only
}  // namespace

void set_frame_language(Language language) { g_frame_language = language; }

Language current_language_or_english() { return g_frame_language; }

}  // namespace tabulon::ui
