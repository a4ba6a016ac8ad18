// Roman numerals (ROMAN, ARABIC) and radix conversion (BASE, DECIMAL).
//
// ROMAN's five forms come from one rule with two limits per form: a subtractive pair
// "smaller letter, larger letter" is allowed when the larger is at most `limit` times the
// smaller, where the limit is the form's first one for I, X, C and its second for V, L, D:
//
//   form    0      1      2      3      4
//   I,X,C   10     10     100    100    1000
//   V,L,D   0      20     20     200    200
//
// The numeral is then written greedily from the largest symbol down.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "math_functions.hpp"
#include "radix_digits.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions::math {
namespace {

constexpr std::size_t kMaxTextArg = 255;  // characters of a numeral or digit text

struct Letter {
  char symbol;
  int value;
};
constexpr std::array<Letter, 7> kLetters = {
    {{'I', 1}, {'V', 5}, {'X', 10}, {'L', 50}, {'C', 100}, {'D', 500}, {'M', 1000}}};

struct FormLimits {
  int unit_limit;  // smaller letter I, X or C
  int five_limit;  // smaller letter V, L or D
};
constexpr std::array<FormLimits, 5> kFormLimits = {
    {{10, 0}, {10, 20}, {100, 20}, {100, 200}, {1000, 200}}};

struct RomanSymbol {
  std::string_view text;  // points into kLetterTexts / kPairTexts
  int value;
};

constexpr std::string_view kLetterTexts = "IVXLCDM";

bool is_letter_value(int value) noexcept {
  return std::any_of(kLetters.begin(), kLetters.end(),
                     [value](const Letter& letter) { return letter.value == value; });
}

// At most 7 letters and 21 pairs; the pair texts live in `storage`.
struct RomanSymbols {
  std::array<std::array<char, 2>, 21> storage{};
  std::array<RomanSymbol, 28> symbols{};
  std::size_t count = 0;
};

void build_symbols(int form, RomanSymbols& out) {
  const FormLimits limits = kFormLimits[static_cast<std::size_t>(form)];
  for (std::size_t idx = 0; idx < kLetters.size(); ++idx) {
    out.symbols[out.count++] = {kLetterTexts.substr(idx, 1), kLetters[idx].value};
  }
  std::size_t pairs = 0;
  for (std::size_t s = 0; s + 1 < kLetters.size(); ++s) {
    const int limit = s % 2 == 0 ? limits.unit_limit : limits.five_limit;
    for (std::size_t l = s + 1; l < kLetters.size(); ++l) {
      const int value = kLetters[l].value - kLetters[s].value;
      if (limit < kLetters[l].value / kLetters[s].value || is_letter_value(value)) continue;
      auto& text = out.storage[pairs++];
      text = {kLetters[s].symbol, kLetters[l].symbol};
      out.symbols[out.count++] = {std::string_view(text.data(), 2), value};
    }
  }
  std::stable_sort(out.symbols.begin(),
                   out.symbols.begin() + static_cast<std::ptrdiff_t>(out.count),
                   [](const RomanSymbol& a, const RomanSymbol& b) {
                     if (a.value != b.value) return a.value > b.value;
                     return a.text.size() < b.text.size();
                   });
}

int roman_letter_value(char32_t c) noexcept {
  const char32_t upper = (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c;
  for (const Letter& letter : kLetters) {
    if (upper == static_cast<char32_t>(letter.symbol)) return letter.value;
  }
  return 0;
}

}  // namespace

Value fn_roman(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  double form = 0.0;
  if (args.size() > 1) {
    if (args[1].value.is_bool()) {
      form = args[1].value.as_bool() ? 0.0 : 4.0;
    } else {
      TB_FN_TRY(const double read, arg_number(args, 1));
      form = std::trunc(read);
    }
  }
  double n = std::trunc(number);
  if (!(n >= 0.0 && n <= 3999.0) || !(form >= 0.0 && form <= 4.0)) {
    return Value::error(CellError::Value);
  }
  RomanSymbols table;
  build_symbols(static_cast<int>(form), table);
  std::string numeral;
  for (std::size_t idx = 0; idx < table.count && n > 0.0;) {
    const RomanSymbol& symbol = table.symbols[idx];
    if (symbol.value > n) {
      ++idx;
      continue;
    }
    numeral += symbol.text;
    n -= symbol.value;
  }
  return finish_number(Value::text_from_string(std::move(numeral)));
}

Value fn_arabic(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string raw, arg_text(args, 0));
  std::string_view text = core::trim_white_space(raw);
  if (core::utf8_length(text) > kMaxTextArg) return Value::error(CellError::Value);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  for (const char c : text) {
    if (roman_letter_value(static_cast<unsigned char>(c)) == 0) {
      return Value::error(CellError::Value);
    }
  }
  // At most 255 letters of at most 1000 each: the total stays far inside an int.
  int total = 0;
  for (std::size_t idx = 0; idx < text.size(); ++idx) {
    const int value = roman_letter_value(static_cast<unsigned char>(text[idx]));
    const bool subtract = idx + 1 < text.size() &&
                          roman_letter_value(static_cast<unsigned char>(text[idx + 1])) > value;
    total += subtract ? -value : value;
  }
  return finish_number(static_cast<double>(negative ? -total : total));
}

Value fn_base(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  TB_FN_TRY(const double radix, arg_number(args, 1));
  TB_FN_TRY(const double min_length, arg_number_or(args, 2, 0.0));
  const double n = std::trunc(number);
  const double r = std::trunc(radix);
  const double length = std::trunc(min_length);
  if (!(n >= 0.0 && n < kTwoPow53) || !(r >= 2.0 && r <= 36.0) ||
      !(length >= 0.0 && length <= 255.0)) {
    return Value::error(CellError::Num);
  }
  std::string digits =
      radix_digits(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(r));
  const auto wanted = static_cast<std::size_t>(length);
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
  return finish_number(Value::text_from_string(std::move(digits)));
}

Value fn_decimal(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string raw, arg_text(args, 0));
  TB_FN_TRY(const double radix, arg_number(args, 1));
  const double r = std::trunc(radix);
  if (!(r >= 2.0 && r <= 36.0)) return Value::error(CellError::Num);
  if (core::utf8_length(raw) > kMaxTextArg) return Value::error(CellError::Num);
  const std::string_view text = core::trim_white_space(raw);
  double v = 0.0;
  for (const char c : text) {
    const int digit = digit_value(c);
    if (digit < 0 || digit >= static_cast<int>(r)) return Value::error(CellError::Num);
    v = v * r + digit;
  }
  if (v >= kTwoPow53) return Value::error(CellError::Num);
  return finish_number(v);
}

}  // namespace tabulon::functions::math
