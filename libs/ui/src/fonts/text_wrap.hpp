// Breaking a text into lines of at most a width, at blanks, for cell text and shape text
// alike; the caller says how wide a piece is.
//
//   auto lines = wrap_at_blanks(text, 120.0f, [&](std::string_view s) { return text_width("ui", 14, s); });
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::ui {

/// Lines of at most `width` as `measure` gives it, broken after blanks (which stay at the ends
/// of their lines); line feeds start new lines and a carriage return before one is dropped. A
/// word wider than the width keeps a line of its own.
template <class Measure>
[[nodiscard]] std::vector<std::string> wrap_at_blanks(std::string_view text, float width, Measure&& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(start, end - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    std::string line;
    std::size_t pos = 0;
    while (pos < para.size()) {
      std::size_t next = para.find(' ', pos);
      next = next == std::string_view::npos ? para.size() : next + 1;
      const std::string_view word = para.substr(pos, next - pos);
      std::string candidate = line + std::string(word);
      if (!line.empty() && measure(std::string_view(candidate)) > width) {
        lines.push_back(std::move(line));
        line = std::string(word);
      } else {
        line = std::move(candidate);
      }
      pos = next;
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace tabulon::ui
