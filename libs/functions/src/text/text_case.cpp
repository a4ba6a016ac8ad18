// Letter case and cleaning: LOWER, UPPER (full Unicode mappings, final sigma in LOWER),
// PROPER, TRIM (spaces only) and CLEAN (controls below U+0020 only).
#include <algorithm>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {
namespace {

void append_mapped(std::string& out, char32_t cp, bool upper) {
  if (cp < 0x80) {
    const auto byte = static_cast<char>(cp);
    out.push_back(upper ? core::ascii_upper(byte) : core::ascii_lower(byte));
    return;
  }
  std::string one;
  core::append_utf8(one, cp);
  // One character alone: no context, so a sigma inside a word stays the ordinary small one.
  out += upper ? core::to_upper(one) : core::lower_for_ordering(one);
}

}  // namespace

Value fn_lower(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  return finish_number(text_result(core::to_lower(value)));
}

Value fn_upper(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  return finish_number(text_result(core::to_upper(value)));
}

Value fn_proper(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  std::string out;
  out.reserve(value.size());
  bool in_word = false;
  for (std::size_t pos = 0; pos < value.size();) {
    const std::size_t begin = pos;
    const char32_t cp = core::decode_utf8(value, pos);
    if (!core::is_alphabetic(cp)) {
      // Digits, apostrophes and punctuation end a word: "o'neil" -> "O'Neil", "2nd" -> "2Nd".
      out.append(value, begin, pos - begin);
      in_word = false;
      continue;
    }
    append_mapped(out, cp, !in_word);
    in_word = true;
  }
  return finish_number(text_result(std::move(out)));
}

Value fn_trim(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  std::string out;
  out.reserve(value.size());
  bool pending_space = false;
  for (const char c : value) {
    if (c == ' ') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(c);
  }
  return finish_number(text_result(std::move(out)));
}

Value fn_clean(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(std::string value, arg_text(args, 0));
  // Bytes below 0x20 occur in UTF-8 only as those characters themselves.
  std::erase_if(value, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return finish_number(text_result(std::move(value)));
}

}  // namespace tabulon::functions::text
