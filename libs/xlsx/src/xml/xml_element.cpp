// Accessors of the element tree. Every reader reaches attribute values through these, so a
// malformed value reads as missing and never fails a whole part.

#include <charconv>
#include <cstdlib>

#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Decimal floating-point grammar: sign, digits with an optional point (at least one digit on
// some side), optional exponent with its own sign and digits. Rules out the words for
// infinity and not-a-number that the number parser would accept.
bool is_decimal_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!all_digits(text.substr(i))) return false;
    return true;
  }
  return i == text.size();
}

}  // namespace

std::optional<std::string_view> XmlElement::attr_raw(std::string_view key) const noexcept {
  for (const auto& [k, v] : attributes)
    if (k == key) return std::string_view(v);
  return std::nullopt;
}

std::optional<std::uint32_t> XmlElement::attr_u32(std::string_view key) const noexcept {
  auto raw = attr_raw(key);
  if (!raw) return std::nullopt;
  std::string_view trimmed = core::trim_white_space(*raw);
  if (!trimmed.empty() && trimmed[0] == '+') trimmed.remove_prefix(1);
  if (!all_digits(trimmed)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (ec != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> XmlElement::attr_i64(std::string_view key) const noexcept {
  auto raw = attr_raw(key);
  if (!raw) return std::nullopt;
  std::string_view trimmed = core::trim_white_space(*raw);
  bool negative = false;
  if (!trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-')) {
    negative = trimmed[0] == '-';
    trimmed.remove_prefix(1);
  }
  if (!all_digits(trimmed)) return std::nullopt;
  // Parsed with its sign so that the most negative value reads without overflow.
  std::string signed_text = (negative ? "-" : "") + std::string(trimmed);
  std::int64_t value = 0;
  auto [end, ec] =
      std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

std::optional<double> XmlElement::attr_f64(std::string_view key) const noexcept {
  auto raw = attr_raw(key);
  if (!raw) return std::nullopt;
  std::string_view trimmed = core::trim_white_space(*raw);
  if (!is_decimal_number(trimmed)) return std::nullopt;
  if (trimmed[0] == '+') trimmed.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is not a finite number.
    std::size_t e = trimmed.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < trimmed.size() && trimmed[e + 1] == '-')
      return trimmed[0] == '-' ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
  return value;
}

std::optional<bool> XmlElement::attr_bool(std::string_view key) const noexcept {
  auto raw = attr_raw(key);
  if (!raw) return std::nullopt;
  std::string_view trimmed = core::trim_white_space(*raw);
  if (trimmed == "1" || trimmed == "t" || trimmed == "on" || trimmed == "true") return true;
  if (trimmed == "0" || trimmed == "f" || trimmed == "off" || trimmed == "false") return false;
  return std::nullopt;
}

bool XmlElement::attr_bool_or(std::string_view key, bool fallback) const noexcept {
  return attr_bool(key).value_or(fallback);
}

const XmlElement* XmlElement::child(std::string_view child_name) const noexcept {
  for (const auto& c : children)
    if (c.name == child_name) return &c;
  return nullptr;
}

const XmlElement* XmlElement::child_path(std::span<const std::string_view> names) const noexcept {
  const XmlElement* at = this;
  for (std::string_view step : names) {
    at = at->child(step);
    if (!at) return nullptr;
  }
  return at;
}

std::vector<const XmlElement*> XmlElement::children_named(std::string_view child_name) const {
  std::vector<const XmlElement*> out;
  for (const auto& c : children)
    if (c.name == child_name) out.push_back(&c);
  return out;
}

std::vector<XmlElement> XmlElement::children_named_cloned(std::string_view child_name) const {
  std::vector<XmlElement> out;
  for (const auto& c : children)
    if (c.name == child_name) out.push_back(c);
  return out;
}

std::optional<std::string_view> XmlElement::child_val(std::string_view child_name) const noexcept {
  const XmlElement* c = child(child_name);
  return c ? c->attr_raw("val") : std::nullopt;
}

}  // namespace tabulon::xlsx
