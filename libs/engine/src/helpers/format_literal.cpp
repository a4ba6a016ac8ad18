/*
 * Builds the quoted literal in one pass, skipping inner quotes because one would end it early.
 */
#include "helpers/format_literal.hpp"

namespace tabulon::engine {

std::string number_format_literal(std::string_view text) {
  if (text.empty()) return {};
  std::string out = "\"";
  for (char c : text) {
    if (c != '"') out += c;
  }
  out += '"';
  return out;
}

}  // namespace tabulon::engine
