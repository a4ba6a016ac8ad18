/*
 * Compares and converts text by folding only the letters A-Z and a-z, one char at a time and
 * without regard to locale, so the bytes of multi-byte UTF-8 characters pass through unchanged.
 */
#include "tabulon/model/ascii.hpp"

namespace tabulon::model {
namespace {

constexpr char fold_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char fold_upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  // Folding never changes the length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_lower(a[i]) != fold_lower(b[i])) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_lower(c);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_upper(c);
  return out;
}

}  // namespace tabulon::model
