#include "tabulon/engine/shortcut_text.hpp"

#include <array>

namespace tabulon::engine {
namespace {

// The key symbols a label may carry, as UTF-8, and the modifier each stands for away from
// the Mac: Command and Control are both Ctrl there.
enum Modifier : unsigned { kCtrl = 1, kAlt = 2, kShift = 4 };
struct KeySymbol {
  std::string_view utf8;
  Modifier modifier;
};
constexpr std::array<KeySymbol, 4> kKeySymbols = {{
    {"\u2318", kCtrl},   // Command
    {"\u2303", kCtrl},   // Control
    {"\u2325", kAlt},    // Option
    {"\u21e7", kShift},  // Shift
}};

// The modifier of the symbol at the start of `rest`, or 0.
unsigned symbol_at(std::string_view rest, std::size_t& length) {
  for (const KeySymbol& symbol : kKeySymbols) {
    if (rest.starts_with(symbol.utf8)) {
      length = symbol.utf8.size();
      return symbol.modifier;
    }
  }
  return 0;
}

}  // namespace

std::string shortcut_text_for(std::string_view text, bool mac) {
  if (mac) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("Cmd+")) {
      out += "Ctrl+";
      at += 4;
      continue;
    }
    unsigned run = 0;
    std::size_t length = 0;
    while (const unsigned modifier = symbol_at(text.substr(at), length)) {
      run |= modifier;
      at += length;
    }
    if (run == 0) {
      out += text[at++];
      continue;
    }
    if (run & kCtrl) out += "Ctrl+";
    if (run & kAlt) out += "Alt+";
    if (run & kShift) out += "Shift+";
  }
  return out;
}

std::string this_platforms_keys(std::string_view text) {
#ifdef __APPLE__
  return shortcut_text_for(text, true);
#else
  return shortcut_text_for(text, false);
#endif
}

}  // namespace tabulon::engine
