#include "tabulon/ui/language.hpp"

#include <array>
#include <cstdlib>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::ui {
namespace {

constexpr std::array<std::string_view, 11> kCodes = {"en", "es", "zh", "ja", "ko", "ru",
                                                     "pt", "de", "cs", "fr", "sr"};

}  // namespace

std::string_view language_code(Language language) noexcept {
  return kCodes[static_cast<std::size_t>(language)];
}

std::optional<Language> language_from_code(std::string_view code) noexcept {
  code = core::trim_white_space(code);
  const auto region = code.find_first_of("-_");
  if (region != std::string_view::npos) code = code.substr(0, region);
  if (code.size() != 2) return std::nullopt;
  const char first = core::ascii_lower(code[0]);
  const char second = core::ascii_lower(code[1]);
  for (std::size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i][0] == first && kCodes[i][1] == second) return static_cast<Language>(i);
  return std::nullopt;
}

Language detect_system_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return language_from_code(value).value_or(Language::English);
  }
  return Language::English;
}

}  // namespace tabulon::ui
