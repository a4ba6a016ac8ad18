#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {

std::string_view tr(std::string_view text) noexcept {
  const auto bar = text.find('|');
  return bar == std::string_view::npos ? text : text.substr(bar + 1);
}

}  // namespace tabulon::ui
