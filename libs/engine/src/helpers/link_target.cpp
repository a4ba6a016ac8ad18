/*
 * Sorts the text of a link into web, local or refused. check_link_target trims it and applies its
 * tests in a fixed order, the first that matches deciding; text without a well-formed scheme in
 * front counts as local.
 */
#include "tabulon/engine/link_target.hpp"

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {
namespace {

bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Tests decoded characters, not bytes: the second UTF-8 byte of "À" is 0x80 and would
    // otherwise count as a control character.
    const char32_t c = core::decode_utf8(text, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

bool is_scheme_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool contains_non_scheme_char(std::string_view text) noexcept {
  for (const char c : text) {
    const bool scheme_char =
        is_scheme_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!scheme_char) return true;
  }
  return false;
}

LinkTarget check_link_target(std::string_view text) {
  using Kind = LinkTarget::Kind;
  const std::string_view target = core::trim_white_space(text);
  if (has_control_character(target))
    return {Kind::Refused, "The link contains control characters."};
  if (target.starts_with("\\\\") || target.starts_with("//"))
    return {Kind::Refused, "Links to network locations aren't opened."};
  // Has to come before the scheme test, which would read A1:B2 as a link of type a1.
  if (core::RangeRef::parse_a1(target)) return {Kind::Local, std::string(target)};
  const auto colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_scheme_letter(target[0]) ||
      contains_non_scheme_char(target.substr(0, colon)))
    return {Kind::Local, std::string(target)};
  const std::string scheme = core::ascii_lower(target.substr(0, colon));
  const bool web_scheme = scheme == "http" || scheme == "https" || scheme == "mailto";
  // A web scheme with only white space after its colon is refused as well.
  if (web_scheme && !core::trim_white_space(target.substr(colon + 1)).empty())
    return {Kind::Web, std::string(target)};
  return {Kind::Refused, "Links of type \"" + scheme +
                             ":\" aren't opened. Only http, https and mailto links are allowed."};
}

}  // namespace tabulon::engine
