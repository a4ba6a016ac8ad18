#include "tabulon/ui/tr.hpp"

#include "i18n/translations.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

// A language's table entry for the whole key, context included.
std::optional<std::string_view> table_lookup(Language language, std::string_view key) noexcept {
  if (language == Language::English || key.size() > kMaxTranslatedKeyBytes) return std::nullopt;
  for (const Translation& row : translation_table(language))
    if (row.key == key) return row.text;
  return std::nullopt;
}

}  // namespace

std::string_view tr(Language language, std::string_view key) noexcept {
  if (const std::optional<std::string_view> found = table_lookup(language, key)) return *found;
  const auto bar = key.rfind('|');
  return bar == std::string_view::npos ? key : key.substr(bar + 1);
}

std::string_view tr(std::string_view key) noexcept { return tr(current_language_or_english(), key); }

}  // namespace tabulon::ui
