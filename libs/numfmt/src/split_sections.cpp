#include <string>
#include <string_view>
#include <vector>

#include "tabulon/numfmt/format_code.hpp"

namespace tabulon::numfmt {

// One pass: quotes, brackets and single-character escapes protect a ';' from splitting.
std::vector<std::string> split_sections(std::string_view code) {
  std::vector<std::string> sections(1);
  const std::size_t last_close = code.rfind(']');
  bool in_quotes = false;
  bool escape_next = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char ch = code[i];
    std::string& current = sections.back();
    if (escape_next) {
      current.push_back(ch);
      escape_next = false;
    } else if (ch == '"') {
      in_quotes = !in_quotes;
      current.push_back(ch);
    } else if (in_quotes) {
      current.push_back(ch);
    } else if (ch == '*' || ch == '\\' || ch == '_') {
      current.push_back(ch);
      escape_next = true;
    } else if (ch == ';') {
      if (sections.size() == kMaxSections) break;
      sections.emplace_back();
    } else if (ch == '[' && last_close != std::string_view::npos && last_close > i) {
      const std::size_t close = code.find(']', i);
      current.append(code.substr(i, close - i + 1));
      i = close;
    } else {
      current.push_back(ch);
    }
  }
  return sections;
}

}  // namespace tabulon::numfmt
