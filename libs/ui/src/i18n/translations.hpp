// The translation tables `tr` reads: for a language, its (key, text) rows. Keys are the full
// `tr` keys, context included.
//
//   for (const Translation& row : translation_table(Language::Spanish)) …
#pragma once

#include <span>
#include <string_view>

#include "tabulon/ui/language.hpp"

namespace tabulon::ui {

struct Translation {
  std::string_view key;
  std::string_view text;
};

/// The rows of a language's table; empty for English and the languages without one yet.
[[nodiscard]] std::span<const Translation> translation_table(Language language) noexcept;

}  // namespace tabulon::ui
