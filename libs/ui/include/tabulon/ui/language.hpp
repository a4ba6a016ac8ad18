// The interface languages and their codes.
//
//   Language::from_code("pt-BR");   // Language::Portuguese
//   language_code(Language::Czech); // "cs"
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon::ui {

enum class Language : std::uint8_t {
  English, Spanish, Chinese, Japanese, Korean, Russian, Portuguese, German, Czech, French, Serbian,
};

/// "en", "es", "zh", "ja", "ko", "ru", "pt", "de", "cs", "fr", "sr".
[[nodiscard]] std::string_view language_code(Language language) noexcept;

/// The language of a code, also with a region after a hyphen or underscore ("pt-BR");
/// white space around it and ASCII case are ignored.
[[nodiscard]] std::optional<Language> language_from_code(std::string_view code) noexcept;

/// The user's interface language from the locale settings (LC_ALL, LC_MESSAGES, LANG, the
/// first one set), English when it is none of ours.
[[nodiscard]] Language detect_system_language();

}  // namespace tabulon::ui
