#include "i18n/translations.hpp"

#include <array>
#include <cstdint>

namespace tabulon::ui {
namespace {

constexpr std::size_t kLanguageCount = static_cast<std::size_t>(Language::Serbian) + 1;

}  // namespace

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

std::string_view table_texts(Language language) noexcept {
  switch (language) {
    case Language::English: return {};
    case Language::Spanish: return i18n::es_texts();
    case Language::Chinese: return i18n::zh_texts();
    case Language::Japanese: return i18n::ja_texts();
    case Language::Korean: return i18n::ko_texts();
    case Language::Russian: return i18n::ru_texts();
    case Language::Portuguese: return i18n::pt_texts();
    case Language::German: return i18n::de_texts();
    case Language::Czech: return i18n::cs_texts();
    case Language::French: return i18n::fr_texts();
    case Language::Serbian: return i18n::sr_texts();
  }
  return {};
}

std::optional<Language> table_holding(std::string_view text) noexcept {
  // Asked for every text drawn, so the blocks' bounds are gathered once; addresses compare as
  // integers, the blocks being separate objects.
  struct Bounds {
    std::uintptr_t begin = 0, end = 0;
  };
  static const std::array<Bounds, kLanguageCount> bounds = [] {
    std::array<Bounds, kLanguageCount> out{};
    for (std::size_t index = 0; index < kLanguageCount; ++index) {
      const std::string_view block = table_texts(static_cast<Language>(index));
      out[index].begin = reinterpret_cast<std::uintptr_t>(block.data());
      out[index].end = out[index].begin + block.size();
    }
    return out;
  }();
  const auto first = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t last = first + text.size();
  for (std::size_t index = 1; index < kLanguageCount; ++index)
    if (first >= bounds[index].begin && last <= bounds[index].end) return static_cast<Language>(index);
  return std::nullopt;
}

}  // namespace tabulon::ui
