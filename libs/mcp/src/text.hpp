// Filling "{}" placeholders of the fixed message texts, in order.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tabulon::mcp {

/// The pattern with each "{}" replaced by the next text; placeholders past the texts stay.
template <class... Texts>
[[nodiscard]] std::string format_text(std::string_view pattern, const Texts&... texts) {
  const std::array<std::string_view, sizeof...(Texts)> parts = {std::string_view(texts)...};
  std::string out;
  out.reserve(pattern.size() + 32);
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
        next < parts.size()) {
      out += parts[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace tabulon::mcp
