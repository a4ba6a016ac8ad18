/*
 * Translates function names and boolean words between English and Spanish with one table, searched
 * from the top and ignoring case. Each direction compares one column and returns the other. A word
 * with no match, or any word when `spanish` is false, comes back as it was written.
 */
#include "tabulon/formula/localized_names.hpp"

#include <array>

#include "char_class.hpp"

namespace tabulon::formula {
namespace {

struct WordPair {
  std::string_view english;
  std::string_view spanish;
};

// The first match wins, so a spelling must be unique within its column.
constexpr std::array<WordPair, 10> kWords = {{
    {"SUM", "SUMA"},
    {"AVERAGE", "PROMEDIO"},
    {"IF", "SI"},
    {"COUNT", "CONTAR"},
    {"SUMIF", "SUMAR.SI"},
    {"COUNTIF", "CONTAR.SI"},
    {"VLOOKUP", "BUSCARV"},
    {"TODAY", "HOY"},
    {"TRUE", "VERDADERO"},
    {"FALSE", "FALSO"},
}};

}  // namespace

std::string localize_function_name(bool spanish, std::string_view word) {
  if (spanish) {
    for (const auto& pair : kWords) {
      if (eq_ignore_ascii_case(word, pair.english)) return std::string(pair.spanish);
    }
  }
  return std::string(word);
}

std::string delocalize_function_name(bool spanish, std::string_view word) {
  if (spanish) {
    for (const auto& pair : kWords) {
      if (eq_ignore_ascii_case(word, pair.spanish)) return std::string(pair.english);
    }
  }
  return std::string(word);
}

// These words are repeated from kWords, so a change there is needed here too.
std::optional<bool> parse_localized_bool(std::string_view word) noexcept {
  if (eq_ignore_ascii_case(word, "VERDADERO")) return true;
  if (eq_ignore_ascii_case(word, "FALSO")) return false;
  return std::nullopt;
}

}  // namespace tabulon::formula
