// What `tr` reads: for a language, the text its table gives a whole key, context included; and,
// for tests and the coverage report, the table's entries and a recorder of the keys asked for.
//
//   table_text(Language::German, "Options|General");   // "Allgemein"
//   set_key_recorder(+[](std::string_view key) { … });  // every key `tr` is asked for, any language
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "i18n/table_data.hpp"
#include "tabulon/ui/language.hpp"

namespace tabulon::ui {

/// The language's table entry for the whole key; none for English and for a key it lacks.
[[nodiscard]] std::optional<std::string_view> table_text(Language language, std::string_view key) noexcept;

/// A language's entries: sorted by length then bytes, Japanese in its list order; empty for English.
[[nodiscard]] std::span<const i18n::Pair> translation_table(Language language) noexcept;

/// Every text of a language's table, one after another, in one block; empty for English.
[[nodiscard]] std::string_view table_texts(Language language) noexcept;
/// The language whose table's texts hold these bytes, so the text came straight from a table
/// (a text filled in or copied is elsewhere); none for any other text.
[[nodiscard]] std::optional<Language> table_holding(std::string_view text) noexcept;

/// Called with every key `tr` looks up while set; nullptr stops it. For the coverage walk only.
using KeyRecorder = void (*)(std::string_view key);
void set_key_recorder(KeyRecorder recorder) noexcept;

}  // namespace tabulon::ui
