// The font-size box's typed size: a plain decimal number, no spaces or decimal comma; the
// command itself says when the size is out of its range.
#include <charconv>
#include <cmath>
#include <limits>

#include "ribbon/ribbon_tabs.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

bool is_word(std::string_view text) {
  for (std::string_view word : {"inf", "infinity", "nan"}) {
    if (text.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size(); ++i) same = same && core::ascii_lower(text[i]) == word[i];
    if (same) return true;
  }
  return false;
}

// Digits with an optional fraction (at least one digit in all), then an optional exponent.
bool is_decimal(std::string_view text) {
  std::size_t i = 0, digits = 0;
  const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  while (digit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == text.size();
}

}  // namespace

std::optional<float> parse_font_size_text(std::string_view text) {
  std::string_view body = text;
  const bool negative = !body.empty() && body.front() == '-';
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (!is_decimal(body) && !is_word(body)) return std::nullopt;
  double wide = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), wide);
  if (end != body.data() + body.size()) return std::nullopt;
  // Beyond the range of a 64-bit number: too large reads as infinity, too small as zero.
  if (error == std::errc::result_out_of_range) {
    const bool tiny = body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos;
    wide = tiny ? 0.0 : HUGE_VAL;
  }
  const float value = std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()
                          ? std::numeric_limits<float>::infinity()
                          : static_cast<float>(wide);
  return negative ? -value : value;
}

void apply_font_size_text(App& app, std::string_view text) {
  const std::optional<float> size = parse_font_size_text(text);
  if (!size) return;
  sent::send(app, sent::font_size(*size));
}

}  // namespace tabulon::ui
