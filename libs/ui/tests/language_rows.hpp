// The languages with a translation table, read from the language rows: a language added there
// is walked and checked by every test that uses this.
#pragma once

#include <vector>

#include "tabulon/ui/language.hpp"

namespace tabulon::ui {

inline std::vector<Language> translated_languages() {
  std::vector<Language> out;
  for (const LanguageRow& row : kLanguageRows)
    if (row.language != Language::English) out.push_back(row.language);
  return out;
}

}  // namespace tabulon::ui
