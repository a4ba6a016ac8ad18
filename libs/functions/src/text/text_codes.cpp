// Character codes: CHAR and CODE over the Windows-1252 code page, UNICHAR and UNICODE over
// Unicode scalar values.
#include <algorithm>
#include <array>
#include <cmath>

#include "tabulon/core/unicode.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {
namespace {

// Codes 128 to 159; the five the code page leaves undefined are the C1 controls of the
// same number, so CODE(CHAR(n)) is n for every code.
constexpr std::array<char32_t, 32> kHighCodes = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128-135
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 136-143
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144-151
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 152-159
};
constexpr int kQuestionMark = 63;
constexpr double kMaxCodePoint = 0x10FFFF;

char32_t code_page_char(int code) noexcept {
  return code >= 0x80 && code < 0xA0 ? kHighCodes[static_cast<std::size_t>(code - 0x80)]
                                     : static_cast<char32_t>(code);
}

int code_page_code(char32_t cp) noexcept {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  const auto* hit = std::find(kHighCodes.begin(), kHighCodes.end(), cp);
  if (hit == kHighCodes.end()) return kQuestionMark;
  return 0x80 + static_cast<int>(hit - kHighCodes.begin());
}

Value one_char(char32_t cp) {
  std::string out;
  core::append_utf8(out, cp);
  return Value::text_from_string(std::move(out));
}

// The first character of a text argument; #VALUE! for the empty text.
ArgResult<char32_t> first_char(std::span<const FunctionArg> args) {
  TB_TRY(const std::string value, arg_text(args, 0));
  if (value.empty()) return std::unexpected(CellError::Value);
  std::size_t pos = 0;
  return core::decode_utf8(value, pos);
}

}  // namespace

Value fn_char(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  const double code = std::trunc(number);
  if (code < 1.0 || code > 255.0) return Value::error(CellError::Value);
  return one_char(code_page_char(static_cast<int>(code)));
}

Value fn_code(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const char32_t cp, first_char(args));
  return Value::number(code_page_code(cp));
}

Value fn_unichar(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  const double code = std::trunc(number);
  if (code < 1.0 || code > kMaxCodePoint) return Value::error(CellError::Value);
  const auto cp = static_cast<char32_t>(code);
  if (cp >= 0xD800 && cp <= 0xDFFF) return Value::error(CellError::NA);
  return one_char(cp);
}

Value fn_unicode(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const char32_t cp, first_char(args));
  return Value::number(static_cast<double>(cp));
}

}  // namespace tabulon::functions::text
