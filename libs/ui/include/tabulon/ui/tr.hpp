// Interface texts. A text is written as "context|English text"; until the interface is
// translated, `tr` returns the English text.
//
//   tr("ribbon.tab|Home");    // "Home"
//   tr("Ready");              // "Ready": a text without "|" is its own translation
#pragma once

#include <string_view>

namespace tabulon::ui {

[[nodiscard]] std::string_view tr(std::string_view text) noexcept;

}  // namespace tabulon::ui
