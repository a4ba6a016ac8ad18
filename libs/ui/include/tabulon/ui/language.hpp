// The interface languages, one row each.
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

/// One interface language, the one place its facts are written: its code (what ui.json, the
/// locale and `app.language.set` name it by), its name as its speakers write it (the pick
/// lists show it) and its text direction. Its texts are the table `src/i18n/tables/CODE.txt`,
/// found by the code; English, the keys' own language, has none.
struct LanguageRow {
  Language language;
  std::string_view code;
  std::string_view native_name;
  bool right_to_left = false;
};

// clang-format off
inline constexpr LanguageRow kLanguageRows[] = {
    {Language::English, "en", "English"},
    {Language::Spanish, "es", "Espa\u00f1ol"},
    {Language::Chinese, "zh", "\u7b80\u4f53\u4e2d\u6587"},
    {Language::Japanese, "ja", "\u65e5\u672c\u8a9e"},
    {Language::Korean, "ko", "\ud55c\uad6d\uc5b4"},
    {Language::Russian, "ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
    {Language::Portuguese, "pt", "Portugu\u00eas (Brasil)"},
    {Language::German, "de", "Deutsch"},
    {Language::Czech, "cs", "\u010ce\u0161tina"},
    {Language::French, "fr", "Fran\u00e7ais"},
    {Language::Serbian, "sr", "Srpski"},
};
// clang-format on

/// The language's row.
[[nodiscard]] const LanguageRow& language_row(Language language) noexcept;

/// The language's code: "en", "es", "zh", …
[[nodiscard]] std::string_view language_code(Language language) noexcept;
/// The language's name as its speakers write it: "Deutsch".
[[nodiscard]] std::string_view native_language_name(Language language) noexcept;

/// The language of a code, also with a region after a hyphen or underscore ("pt-BR");
/// white space around it and ASCII case are ignored.
[[nodiscard]] std::optional<Language> language_from_code(std::string_view code) noexcept;

/// The user's interface language from the locale settings (LC_ALL, LC_MESSAGES, LANG, the
/// first one set), English when it is none of ours.
[[nodiscard]] Language detect_system_language();

}  // namespace tabulon::ui
