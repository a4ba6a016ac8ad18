#include <chrono>
#include <cmath>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

std::string error_detail(std::string_view error) {
  constexpr std::string_view kMark = "`: ";
  const auto at = error.find(kMark);
  return std::string(at == std::string_view::npos ? error : error.substr(at + kMark.size()));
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
