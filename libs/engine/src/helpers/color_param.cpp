/*
 * Turns a colour given as JSON into a model colour, or into nothing where it can't be read. The
 * codec runs first and checks only the kind of value, a string or an object. parse_color_param
 * then sends an object to the theme reader, and a string to the colour words and, failing these,
 * to the hex reader. So a number is a read error, while a string such as "blue" passes the codec
 * and gives nothing later.
 */
#include "helpers/color_param.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {
namespace {

constexpr std::uint8_t kLastThemeIndex = 11;

bool is_hex_digit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<model::Color> hex_color(std::string_view text) {
  // Exactly six hex digits after the alpha pair: a sign or a short form is no colour.
  std::string_view digits = core::trim_white_space(text);
  while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  // Shortens only the view being checked: "#80C00000" leaves "C00000" to test, while
  // parse_hex_color gets the whole text.
  if (digits.size() == 8) digits.remove_prefix(2);
  if (digits.size() != 6 || !std::ranges::all_of(digits, is_hex_digit)) return std::nullopt;
  return model::parse_hex_color(text);
}

std::optional<model::Color> theme_color(const JsonValue& value) {
  const auto index = value.find("theme");
  if (index == value.end()) return std::nullopt;
  std::uint64_t slot = 0;
  if (index->is_number_unsigned()) {
    slot = index->get<std::uint64_t>();
  } else if (index->is_number_integer() && index->get<std::int64_t>() >= 0) {
    slot = static_cast<std::uint64_t>(index->get<std::int64_t>());
  } else {
    return std::nullopt;  // negative, written with a fraction or exponent, or not a number
  }
  double tint = 0.0;
  // A tint that is absent or not a number counts as 0; only a bad theme index rejects the colour.
  if (const auto given = value.find("tint"); given != value.end() && given->is_number()) tint = given->get<double>();
  // std::clamp hands NaN back unchanged, and converting NaN to an integer is undefined behaviour.
  if (std::isnan(tint)) tint = 0.0;
  const double thousandths = std::trunc(std::clamp(tint, -1.0, 1.0) * 1000.0);
  // The minimum is taken in 64 bits before narrowing: narrowed first, 256 would wrap to slot 0.
  return model::Color::theme(static_cast<std::uint8_t>(std::min<std::uint64_t>(slot, kLastThemeIndex)),
                             static_cast<std::int16_t>(thousandths));
}

}  // namespace

std::optional<model::Color> parse_color_param(const JsonValue& value) {
  if (value.is_object()) return theme_color(value);
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  for (std::string_view word : {"none", "auto", "automatic"}) {
    if (core::eq_ignore_ascii_case(text, word)) return model::Color::automatic();
  }
  return hex_color(text);
}

std::optional<model::Color> parse_color_param(const std::optional<ColorParam>& given) {
  return given ? parse_color_param(given->value) : std::nullopt;
}

}  // namespace tabulon::engine

namespace tabulon::jsonbook {

ReadStatus Codec<engine::ColorParam>::read(Reader& reader, engine::ColorParam& out) {
  const int c = reader.peek_ws();
  if (c == '"' || c == '{') return Codec<JsonValue>::read(reader, out.value);
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  return std::unexpected(reader.invalid_type("a string or map"));
}

}  // namespace tabulon::jsonbook
