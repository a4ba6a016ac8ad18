/*
 * Connects the `Language` enum to the generated tables. `table_of` resolves a language to its
 * table through an array built on first use, and the other functions return a part of that table
 * or an empty result when there is none. `table_holding` works backwards, from a text's address to
 * the language whose block contains it. The cached pointers and bounds are never refreshed, which
 * works because the tables are constant data.
 */
#include "i18n/translations.hpp"

#include <array>
#include <cstdint>

namespace tabulon::ui {
namespace {

constexpr std::size_t kLanguageCount = std::size(kLanguageRows);

// Each language's table, found once by its row's code; none for English.
const i18n::Table* table_of(Language language) noexcept {
  // Built on the first call, with initialisation that is thread-safe by the language's rules;
  // later calls only index the array.
  static const std::array<const i18n::Table*, kLanguageCount> by_language = [] {
    // Value-initialised, so a language that no table's code matches keeps a null pointer.
    std::array<const i18n::Table*, kLanguageCount> out{};
    for (const LanguageRow& row : kLanguageRows)
      for (const i18n::Table& table : i18n::tables())
        if (table.code == row.code) out[static_cast<std::size_t>(row.language)] = &table;
    return out;
  }();
  const auto index = static_cast<std::size_t>(language);
  // A value outside the rows is treated like a language without a table.
  return index < kLanguageCount ? by_language[index] : nullptr;
}

}  // namespace

// The key is matched whole: "Options|General" and "General" are separate entries, and dropping the
// context is left to `tr`.
std::optional<std::string_view> table_text(Language language, std::string_view key) noexcept {
  const i18n::Table* table = table_of(language);
  return table ? i18n::find_hashed(table->entries, table->slots, key) : std::nullopt;
}

std::span<const i18n::Pair> translation_table(Language language) noexcept {
  const i18n::Table* table = table_of(language);
  return table ? table->entries : std::span<const i18n::Pair>();
}

std::string_view table_texts(Language language) noexcept {
  const i18n::Table* table = table_of(language);
  return table ? table->texts : std::string_view();
}

// Compares addresses, not characters: a copy with the same letters is not recognised, while a
// piece cut out of a table text is.
std::optional<Language> table_holding(std::string_view text) noexcept {
  // Asked for every text drawn, so the blocks' bounds are gathered once; addresses compare as
  // integers, the blocks being separate objects.
  struct Bounds {
    // Half open: `end` is one past the block's last byte.
    std::uintptr_t begin = 0, end = 0;
  };
  static const std::array<Bounds, kLanguageCount> bounds = [] {
    std::array<Bounds, kLanguageCount> out{};
    for (std::size_t index = 0; index < kLanguageCount; ++index) {
      // Goes through `table_of`, whose own static array is therefore built before these bounds
      // are.
      const std::string_view block = table_texts(static_cast<Language>(index));
      out[index].begin = reinterpret_cast<std::uintptr_t>(block.data());
      out[index].end = out[index].begin + block.size();
    }
    return out;
  }();
  const auto first = reinterpret_cast<std::uintptr_t>(text.data());
  // Both ends must lie in the same block. For a block at 1000..1500, ten bytes at 1200 give 1200
  // >= 1000 and 1210 <= 1500, a match.
  const std::uintptr_t last = first + text.size();
  // Starts at 1, so the language with value 0 is never reported.
  for (std::size_t index = 1; index < kLanguageCount; ++index)
    if (first >= bounds[index].begin && last <= bounds[index].end) return static_cast<Language>(index);
  return std::nullopt;
}

}  // namespace tabulon::ui
