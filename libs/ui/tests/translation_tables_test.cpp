// The ten translation tables: their sizes, the keys each one shares with the others, the texts
// that must read exactly so, and the lookups that must miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "i18n/translations.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using L = Language;
// The languages that have a table, which leaves out English. The loops below rely on that: one
// calls front() on each table, which an empty one could not answer.
constexpr L kTabled[] = {L::Spanish, L::Chinese, L::Japanese, L::Korean, L::Russian,
                         L::Portuguese, L::German, L::Czech, L::French, L::Serbian};

// Collects the keys as views into the table, not copies. A key listed twice collapses to one here,
// so comparing this set's size with the table's shows up duplicates.
std::set<std::string_view> keys_of(L language) {
  std::set<std::string_view> out;
  for (const i18n::Pair& p : translation_table(language)) out.insert(p.key);
  return out;
}

// What a holds and b does not: {x, y, z} minus {y} is {x, z}. set_difference needs both inputs in
// the same sorted order, which std::set gives.
std::set<std::string_view> minus(const std::set<std::string_view>& a, const std::set<std::string_view>& b) {
  std::set<std::string_view> out;
  std::ranges::set_difference(a, b, std::inserter(out, out.end()));
  return out;
}

// The "{...}" parts of a text, braces included: "Page {page} of {pages}" gives "{page}" and
// "{pages}". A multiset ignores order, so a translation may move its placeholders, but still
// counts repeats, so it may not drop or double one. The results are views into s, which must
// outlive them.
std::multiset<std::string_view> placeholders(std::string_view s) {
  std::multiset<std::string_view> out;
  // The search goes on one byte past the opening brace, not past the closing one, so "{a{b}"
  // yields both "{a{b}" and "{b}".
  for (std::size_t i = s.find('{'); i != std::string_view::npos; i = s.find('{', i + 1)) {
    const std::size_t close = s.find('}', i);
    // With no closing brace after this point, no later opening brace can have one either, so the
    // scan ends.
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
    // Comparing the two conditions catches both mistakes at once: a table given to English, and
    // another language left without one.
    EXPECT_EQ(translation_table(row.language).empty(), row.language == L::English);
  }
  for (const i18n::Table& table : i18n::tables()) EXPECT_TRUE(codes.contains(table.code)) << table.code;
}

// The counts are exact, so adding or removing an entry means changing its number here. They fit
// together: Portuguese's 971 entries are the 430 common ones plus the 541 of its own checked at
// the end, Spanish has 30 beyond the common set and Czech 120.
TEST(TranslationTables, SizesAndTheKeysTheyShare) {
  const struct {
    L language;
    std::size_t entries;
  } sizes[] = {{L::Spanish, 460}, {L::Chinese, 430}, {L::Japanese, 430}, {L::Korean, 430}, {L::Russian, 430},
               {L::Portuguese, 971}, {L::German, 430}, {L::Czech, 550}, {L::French, 430}, {L::Serbian, 430}};
  for (const auto& s : sizes) EXPECT_EQ(translation_table(s.language).size(), s.entries) << language_code(s.language);
  EXPECT_TRUE(translation_table(L::English).empty());

  // The Japanese list is the set every table holds.
  const std::set<std::string_view> common = keys_of(L::Japanese);
  for (L language : kTabled) {
    const std::set<std::string_view> keys = keys_of(language);
    EXPECT_TRUE(minus(common, keys).empty()) << language_code(language);
    EXPECT_EQ(keys.size(), translation_table(language).size()) << language_code(language) << ": a key twice";
    // Lengths are in bytes, not characters: "…" alone counts as three.
    for (std::string_view key : keys) EXPECT_TRUE(key.size() >= 2 && key.size() <= kMaxTranslatedKeyBytes) << key;
  }
  // These six hold the common keys and nothing more. Spanish, Czech and Portuguese have extra
  // keys, which are compared with one another below.
  for (L language : {L::Chinese, L::Korean, L::Russian, L::German, L::French, L::Serbian})
    EXPECT_EQ(keys_of(language), common) << language_code(language);

  const std::set<std::string_view> pt = minus(keys_of(L::Portuguese), common);
  const std::set<std::string_view> cs = minus(keys_of(L::Czech), common);
  const std::set<std::string_view> es = minus(keys_of(L::Spanish), common);
  EXPECT_TRUE(minus(cs, pt).empty()) << "Czech's own keys are Portuguese's too";
  // Taking away the keys Portuguese lacks leaves those it shares: 30 of Spanish's own less 27
  // gives 3, "Columns" among them. The second set is part of the first, so the unsigned
  // subtraction cannot wrap.
  EXPECT_EQ(es.size() - minus(es, pt).size(), 3u) << "Spanish shares three keys with Portuguese";
  EXPECT_EQ(pt.size(), 541u);
}

TEST(TranslationTables, ContextKeysAndOneTableKeysAreWhereTheyBelong) {
  const struct {
    std::string_view key;
    std::set<L> in;  // empty: all ten
  } rows[] = {
      {"Options|General", {}},
      {"Options|Save", {}},
      {"Page Layout|Orientation", {}},
      {"Sheet Options|View", {}},
      {"Format Cells|Fill", {L::Portuguese}},
      {"Tab|Insert", {L::Portuguese}},
      {"PivotTable Fields", {L::Spanish}},
      {"Cancel", {L::Czech, L::Portuguese}},
      {"Columns", {L::Spanish, L::Portuguese}},
      {" (password)", {L::Portuguese}},
      // The message boxes' answers, the dialogs' and the notice's words every table holds.
      {"Retry", {}},
      {"Yes", {}},
      {"No", {}},
      {"Continue?", {}},
      {"(move to end)", {}},
      {"Before sheet:", {}},
      {"Printing", {}},
      {"Close Anyway", {}},
      {"Macros\u2026", {}},
      {"Custom (%):", {}},
      {"Magnification", {}},
      {"Select a Solving Method:", {}},
  };
  // Equality checks both directions, a key found where it is listed and missed elsewhere. The
  // lookup is table_text because tr falls back to the English text, which would hide a miss.
  for (const auto& row : rows)
    for (L language : kTabled)
      EXPECT_EQ(table_text(language, row.key).has_value(), row.in.empty() || row.in.contains(language))
          << row.key << " in " << language_code(language);
}

TEST(TranslationTables, EveryTextKeepsItsPlaceholdersAndHoldsNoContext) {
  for (L language : kTabled)
    for (const i18n::Pair& p : translation_table(language)) {
      EXPECT_FALSE(p.text.empty()) << p.key;
      // The bar parts a key's context from its word, as in "Options|General". One in a text would
      // mean the context was carried into what the person reads.
      EXPECT_EQ(p.text.find('|'), std::string_view::npos) << p.key << " → " << p.text;
      // Compared without regard to order, since word order differs between languages.
      EXPECT_EQ(placeholders(p.text), placeholders(p.key)) << language_code(language) << ": " << p.key;
      // The product's name stays as it is in each language, so a text may move it within the
      // sentence but not translate it.
      if (p.key.find("Merrow Tessel") != std::string_view::npos) {
        EXPECT_NE(p.text.find("Merrow Tessel"), std::string_view::npos) << p.key;
      }
      // Checked one way only: a text with an ellipsis whose key has none is not reported.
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
      // An ASSERT, because the next line dereferences the result.
      ASSERT_TRUE(found) << language_code(language) << ": " << p.key;
      // Compares addresses, not letters, so a lookup that returned a copy of the right text would
      // fail too.
      EXPECT_EQ(found->data(), p.text.data()) << language_code(language) << ": " << p.key;
    }
}

TEST(TranslationTables, SerbianIsWrittenInLatinLetters) {
  for (const i18n::Pair& p : translation_table(L::Serbian))
    for (std::size_t i = 0; i < p.text.size(); ++i) {
      // Plain char may be signed, in which case 0xD0 would read as a negative number and the range
      // test would miss it.
      const auto b = static_cast<unsigned char>(p.text[i]);
      // In UTF-8 the lead bytes 0xD0 to 0xD3 begin the letters U+0400 to U+04FF, the Cyrillic
      // block. Continuation bytes run from 0x80 to 0xBF, so testing each byte without decoding
      // raises no false alarm; "č" is 0xC4 0x8D and passes.
      EXPECT_FALSE(b >= 0xD0 && b <= 0xD3) << "a Cyrillic letter in " << p.text;
    }
}

// Some rows come in pairs to show that context matters: in German "Options|General" reads
// "Allgemein" while plain "General" reads "Standard".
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
  // Near misses of real keys, with the empty and the overlong key at the end. The entry with the
  // zero byte passes its length, 15 letters and the zero, because a view built from the pointer
  // alone would stop before that byte.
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

  // A context key a table lacks shows its English text; the plain word is a key of its own.
  EXPECT_EQ(tr(L::German, "Format Cells|Fill"), "Fill");
  // German does translate the plain word, so the "Fill" above comes from the key's own tail and
  // not from this entry.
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
      // A view that starts halfway through a text must be found as well, so the answer depends on
      // where the bytes lie and not on matching a whole entry. The cut may fall inside a
      // multi-byte character, which does no harm here.
      ASSERT_EQ(table_holding(p.text.substr(p.text.size() / 2)), language) << p.key;
    }
    // Equal letters in the string's own buffer, outside the table's block.
    const std::string copy(translation_table(language).front().text);
    EXPECT_EQ(table_holding(copy), std::nullopt) << language_code(language);
  }
  std::string filled(tr(L::Japanese, "{n} years ago"));
  // Replaces the three bytes of "{n}". Were the placeholder absent, find would return npos and
  // replace would throw, failing the test.
  filled.replace(filled.find("{n}"), 3, "3");
  EXPECT_EQ(table_holding(filled), std::nullopt);
  // Japanese lacks this key, so tr hands back the part after the bar, a view into the literal
  // passed in.
  EXPECT_EQ(table_holding(tr(L::Japanese, "Format Cells|Fill")), std::nullopt);  // the key's own "Fill"
  EXPECT_EQ(table_holding(tr(L::English, "Options|General")), std::nullopt);
  EXPECT_TRUE(table_texts(L::English).empty());
}

}  // namespace
}  // namespace tabulon::ui
