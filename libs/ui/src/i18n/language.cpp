/*
 * Language metadata is read from `kLanguageRows` by using the enum value as an index, which is why
 * the row order is checked at compile time. Going the other way, a locale string is cut down to
 * its two-letter language part and matched against the rows' codes. System detection feeds
 * environment variables through that same parser and settles on English when it gets nothing.
 */
#include "tabulon/ui/language.hpp"

#include <cstdlib>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::ui {
namespace {

// Evaluated by the `static_assert` below, so a row out of place stops the build instead of giving
// one language another's code and name.
constexpr bool rows_in_enum_order() {
  for (std::size_t i = 0; i < std::size(kLanguageRows); ++i)
    if (static_cast<std::size_t>(kLanguageRows[i].language) != i) return false;
  return true;
}
static_assert(rows_in_enum_order(), "one row per language, in the order of `Language`");

}  // namespace

// A value past the last row yields row 0, so the reference is valid for any `Language`, even one
// cast from a bad integer. `language_code` and `native_language_name` inherit this.
const LanguageRow& language_row(Language language) noexcept {
  const auto index = static_cast<std::size_t>(language);
  return index < std::size(kLanguageRows) ? kLanguageRows[index] : kLanguageRows[0];
}

std::string_view language_code(Language language) noexcept { return language_row(language).code; }

std::string_view native_language_name(Language language) noexcept { return language_row(language).native_name; }

// The region is dropped and case ignored: "DE-at" becomes "DE" and matches the row whose code is
// "de". The rows' codes must be lower case, since only the input is lowered.
std::optional<Language> language_from_code(std::string_view code) noexcept {
  code = core::trim_white_space(code);
  const auto region = code.find_first_of("-_");
  if (region != std::string_view::npos) code = code.substr(0, region);
  // Also turns away an empty code and one that starts with a separator, and makes the two index
  // reads below valid.
  if (code.size() != 2) return std::nullopt;
  const char first = core::ascii_lower(code[0]);
  const char second = core::ascii_lower(code[1]);
  for (const LanguageRow& row : kLanguageRows)
    if (row.code[0] == first && row.code[1] == second) return row.language;
  return std::nullopt;
}

// The order is the POSIX precedence of the locale variables. With LANG=de_DE.UTF-8 alone set, the
// code is cut at "_" to "de".
Language detect_system_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides, even when its language is unknown:
    // LC_ALL=C gives English although LANG may name German.
    if (value && *value) return language_from_code(value).value_or(Language::English);
  }
  return Language::English;
}

}  // namespace tabulon::ui
