// Comparing the fixed words of criteria ("TRUE", "FALSE") with typed text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tabulon::functions {

/// Equal texts with ASCII letters compared without regard to case; other bytes must match.
[[nodiscard]] inline bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace tabulon::functions
