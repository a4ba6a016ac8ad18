// A translated text with a placeholder filled in after the lookup, so each language keeps the
// placeholder where its sentence puts it.
//
//   filled(tr("{count} cell(s) found"), "{count}", "3");   // "3 cell(s) found"
#pragma once

#include <string>
#include <string_view>

namespace tabulon::ui {

/// `text` with its first `placeholder` ("{count}") replaced by `value`; unchanged without one.
[[nodiscard]] inline std::string filled(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out(text);
  if (const std::size_t at = out.find(placeholder); at != std::string::npos) out.replace(at, placeholder.size(), value);
  return out;
}

}  // namespace tabulon::ui
