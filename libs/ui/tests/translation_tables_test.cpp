// The ten translation tables: each holds every row, the texts that must read exactly so, and the
// lookups that must miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "i18n/translations.hpp"
#include "language_rows.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using L = Language;
const std::vector<L> kTabled = translated_languages();

std::set<std::string_view> keys_of(L language) {
  std::set<std::string_view> out;
  for (const i18n::Pair& p : translation_table(language)) out.insert(p.key);
  return out;
}

std::set<std::string_view> minus(const std::set<std::string_view>& a, const std::set<std::string_view>& b) {
  std::set<std::string_view> out;
  std::ranges::set_difference(a, b, std::inserter(out, out.end()));
  return out;
}

std::multiset<std::string_view> placeholders(std::string_view s) {
  std::multiset<std::string_view> out;
  for (std::size_t i = s.find('{'); i != std::string_view::npos; i = s.find('{', i + 1)) {
    const std::size_t close = s.find('}', i);
    if (close == std::string_view::npos) break;
    out.insert(s.substr(i, close - i + 1));
  }
  return out;
}

// A language is its row: every row but English's finds a table by its code, no table is
// without a row, and a row's code reads back as its language.
TEST(TranslationTables, EachLanguageRowHasItsTableAndNoTableIsWithoutARow) {
  std::set<std::string_view> codes;
  for (const LanguageRow& row : kLanguageRows) {
    SCOPED_TRACE(row.code);
    EXPECT_TRUE(codes.insert(row.code).second) << "two rows share the code";
    EXPECT_EQ(language_from_code(row.code), row.language);
    EXPECT_FALSE(row.native_name.empty());
    EXPECT_EQ(translation_table(row.language).empty(), row.language == L::English);
  }
  for (const i18n::Table& table : i18n::tables()) EXPECT_TRUE(codes.contains(table.code)) << table.code;
}

// Every table holds every row: a text given its own word in one language has it in all ten, so
// none shows in English beside its translated neighbours.
TEST(TranslationTables, EveryTableHoldsEveryRow) {
  EXPECT_TRUE(translation_table(L::English).empty());
  std::set<std::string_view> all;
  for (L language : kTabled)
    for (const i18n::Pair& p : translation_table(language)) all.insert(p.key);
  for (L language : kTabled) {
    const std::set<std::string_view> keys = keys_of(language);
    EXPECT_EQ(keys.size(), translation_table(language).size()) << language_code(language) << ": a key twice";
    for (std::string_view key : minus(all, keys)) ADD_FAILURE() << language_code(language) << " has no row for " << key;
    for (std::string_view key : keys) EXPECT_TRUE(key.size() >= 2 && key.size() <= kMaxTranslatedKeyBytes) << key;
  }
}

// The context keys, the message boxes' answers and the dialogs' words, in every table.
TEST(TranslationTables, ContextKeysAndTheDialogsWordsAreInEveryTable) {
  constexpr std::string_view kKeys[] = {
      "Options|General", "Options|Save", "Page Layout|Orientation", "Sheet Options|View", "Format Cells|Fill",
      "Tab|Insert", "PivotTable Fields", "Cancel", "Columns", " (password)", "Retry", "Yes", "No", "Continue?",
      "(move to end)", "Before sheet:", "Printing", "Close Anyway", "Macros\u2026", "Custom (%):", "Magnification",
      "Select a Solving Method:", "Printer", "Two-sided printing", "Grayscale", "Find what:", "AutoSave"};
  for (std::string_view key : kKeys)
    for (L language : kTabled) EXPECT_TRUE(table_text(language, key)) << key << " in " << language_code(language);
}

TEST(TranslationTables, EveryTextKeepsItsPlaceholdersAndHoldsNoContext) {
  for (L language : kTabled)
    for (const i18n::Pair& p : translation_table(language)) {
      EXPECT_FALSE(p.text.empty()) << p.key;
      EXPECT_EQ(p.text.find('|'), std::string_view::npos) << p.key << " → " << p.text;
      EXPECT_EQ(placeholders(p.text), placeholders(p.key)) << language_code(language) << ": " << p.key;
      if (p.key.find("Merrow Tessel") != std::string_view::npos) {
        EXPECT_NE(p.text.find("Merrow Tessel"), std::string_view::npos) << p.key;
      }
      if (p.key.find("\u2026") != std::string_view::npos) {
        EXPECT_NE(p.text.find("\u2026"), std::string_view::npos) << language_code(language) << ": " << p.key;
      }
    }
}

// Each lookup finds every entry of its table, the Japanese list's through its sorted index.
TEST(TranslationTables, EveryKeyGivesItsOwnText) {
  for (L language : kTabled)
    for (const i18n::Pair& p : translation_table(language)) {
      const std::optional<std::string_view> found = table_text(language, p.key);
      ASSERT_TRUE(found) << language_code(language) << ": " << p.key;
      EXPECT_EQ(found->data(), p.text.data()) << language_code(language) << ": " << p.key;
    }
}

TEST(TranslationTables, SerbianIsWrittenInLatinLetters) {
  for (const i18n::Pair& p : translation_table(L::Serbian))
    for (std::size_t i = 0; i < p.text.size(); ++i) {
      const auto b = static_cast<unsigned char>(p.text[i]);
      EXPECT_FALSE(b >= 0xD0 && b <= 0xD3) << "a Cyrillic letter in " << p.text;
    }
}

TEST(TranslationTables, TheTextsThatMustReadSo) {
  const struct {
    L language;
    std::string_view key, text;
  } rows[] = {
      {L::Spanish, "Options|General", "General"},
      {L::German, "Options|General", "Allgemein"},
      {L::Japanese, "Options|General", "全般"},
      {L::German, "General", "Standard"},
      {L::Spanish, "Sheet Options|View", "Ver"},
      {L::German, "Sheet Options|View", "Anzeige"},
      {L::Japanese, "Sheet Options|View", "画面"},
      {L::Spanish, "Page Layout|Orientation", "Orientación"},
      {L::German, "Page Layout|Orientation", "Seitenausrichtung"},
      {L::Japanese, "Page Layout|Orientation", "印刷の向き"},
      {L::Portuguese, "Format Cells|Fill", "Preenchimento"},
      {L::Spanish, "Page {page} of {pages}", "Página {page} de {pages}"},
      {L::German, "Page {page} of {pages}", "Seite {page} von {pages}"},
      {L::Japanese, "Page {page} of {pages}", "{page} / {pages} ページ"},
      {L::Spanish, "{n} days ago", "hace {n} días"},
      {L::German, "{n} days ago", "vor {n} Tagen"},
      {L::Japanese, "{n} days ago", "{n} 日前"},
      {L::Spanish, "Add Chart\nElement", "Agregar elemento\nde gráfico"},
      {L::German, "Add Chart\nElement", "Diagrammelement\nhinzufügen"},
      {L::Japanese, "Add Chart\nElement", "グラフ要素を追加"},
      {L::Spanish, "About\nMerrow Tessel", "Acerca de\nMerrow Tessel"},
      {L::German, "About\nMerrow Tessel", "Über\nMerrow Tessel"},
      {L::Japanese, "About\nMerrow Tessel", "Merrow Tessel について"},
      {L::Spanish, "Bold (⌘B)", "Negrita (⌘B)"},
      {L::German, "Bold (⌘B)", "Fett (⌘B)"},
      {L::Japanese, "Bold (⌘B)", "太字 (⌘B)"},
      {L::Spanish, "Browse…", "Examinar…"},
      {L::German, "Browse…", "Durchsuchen…"},
      {L::Japanese, "Browse…", "参照…"},
      {L::Spanish, "100%", "100%"},
      {L::German, "100%", "100%"},
      {L::Japanese, "100%", "100%"},
      {L::Czech, "100%", "100 %"},
      {L::French, "100%", "100 %"},
      {L::Spanish, "PivotTable Fields", "Campos de tabla dinámica"},
      {L::German, "Allow Edit\nRanges", "Bearbeiten von\nBereichen zulassen"},
      {L::German, "Allow Edit Ranges", "Bearbeiten von Bereichen zulassen"},
  };
  for (const auto& row : rows) EXPECT_EQ(tr(row.language, row.key), row.text) << language_code(row.language) << ": " << row.key;
}

TEST(TranslationTables, OnlyTheWholeKeyByteForByteIsFound) {
  const std::string long_key(78, 'a');
  const std::string_view misses[] = {
      "Bold (⌘B) ",            // a space added
      "bold (⌘B)",             // another case
      "Browse...",             // three full stops for "…"
      "(password)",            // Portuguese holds it with its leading space
      "Options|general",
      std::string_view("Options|General\0", 16),  // a byte past the key
      "",
      long_key,
  };
  for (std::string_view key : misses)
    for (L language : kTabled) EXPECT_FALSE(table_text(language, key)) << "\"" << key << "\" in " << language_code(language);

  // A context key no table holds shows its English text; the plain word is a key of its own.
  EXPECT_EQ(tr(L::German, "Format Cells|Stroke"), "Stroke");
  EXPECT_NE(tr(L::German, "Fill"), "Fill");
  EXPECT_EQ(tr(L::English, "Format Cells|Fill"), "Fill");
  // The result is the table's own text, never a copy.
  EXPECT_EQ(tr(L::Japanese, "Options|General").data(), table_text(L::Japanese, "Options|General")->data());
}

// The atlas skips noting a text that lies in a table's block, so only the table's own texts may
// be found there: a copy, a text with its placeholders filled, or a key's English part is not.
TEST(TranslationTables, OnlyATableTextLiesInItsTable) {
  for (L language : kTabled) {
    for (const i18n::Pair& p : translation_table(language)) {
      ASSERT_EQ(table_holding(p.text), language) << language_code(language) << ": " << p.key;
      ASSERT_EQ(table_holding(p.text.substr(p.text.size() / 2)), language) << p.key;
    }
    const std::string copy(translation_table(language).front().text);
    EXPECT_EQ(table_holding(copy), std::nullopt) << language_code(language);
  }
  std::string filled(tr(L::Japanese, "{n} years ago"));
  filled.replace(filled.find("{n}"), 3, "3");
  EXPECT_EQ(table_holding(filled), std::nullopt);
  EXPECT_EQ(table_holding(tr(L::Japanese, "Format Cells|Stroke")), std::nullopt);  // the key's own "Stroke"
  EXPECT_EQ(table_holding(tr(L::English, "Options|General")), std::nullopt);
  EXPECT_TRUE(table_texts(L::English).empty());
}

}  // namespace
}  // namespace tabulon::ui
