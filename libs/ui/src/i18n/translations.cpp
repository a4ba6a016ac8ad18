#include "i18n/translations.hpp"

namespace tabulon::ui {

std::optional<std::string_view> table_text(Language language, std::string_view key) noexcept {
  switch (language) {
    case Language::English: return std::nullopt;
    case Language::Spanish: return i18n::tr_es(key);
    case Language::Chinese: return i18n::tr_zh(key);
    case Language::Japanese: return i18n::tr_ja(key);
    case Language::Korean: return i18n::tr_ko(key);
    case Language::Russian: return i18n::tr_ru(key);
    case Language::Portuguese: return i18n::tr_pt(key);
    case Language::German: return i18n::tr_de(key);
    case Language::Czech: return i18n::tr_cs(key);
    case Language::French: return i18n::tr_fr(key);
    case Language::Serbian: return i18n::tr_sr(key);
  }
  return std::nullopt;
}

std::span<const i18n::Pair> translation_table(Language language) noexcept {
  switch (language) {
    case Language::English: return {};
    case Language::Spanish: return i18n::es_entries();
    case Language::Chinese: return i18n::zh_entries();
    case Language::Japanese: return i18n::ja_pairs();
    case Language::Korean: return i18n::ko_entries();
    case Language::Russian: return i18n::ru_entries();
    case Language::Portuguese: return i18n::pt_entries();
    case Language::German: return i18n::de_entries();
    case Language::Czech: return i18n::cs_entries();
    case Language::French: return i18n::fr_entries();
    case Language::Serbian: return i18n::sr_entries();
  }
  return {};
}

}  // namespace tabulon::ui
