// Interface texts. The English text is the key; a key may carry a context before a "|"
// ("Options|General") to tell apart uses of one English word that other languages translate
// differently. A language without a table entry for the key shows the part after the last "|".
//
//   tr(Language::English, "Options|General");   // "General"
//   tr("Ready");                                // in the language of the frame being drawn
#pragma once

#include <cstddef>
#include <string_view>

#include "tabulon/ui/language.hpp"

namespace tabulon::ui {

/// The longest key a translation table holds, in bytes; a longer key is never looked up.
inline constexpr std::size_t kMaxTranslatedKeyBytes = 200;

/// The text to show for `key` in `language`: a view of the table's constant text or of `key`.
[[nodiscard]] std::string_view tr(Language language, std::string_view key) noexcept;
/// `tr` in the language of the frame being drawn (English before any frame).
[[nodiscard]] std::string_view tr(std::string_view key) noexcept;

}  // namespace tabulon::ui
