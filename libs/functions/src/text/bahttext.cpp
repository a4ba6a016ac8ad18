// BAHTTEXT: an amount spelled in Thai words, the whole part as baht and two decimals as
// satang. Digits are read in groups of six; each group but the last is followed by the
// word for a million.
#include <array>
#include <cmath>
#include <string_view>

#include "tabulon/functions/rounding.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {
namespace {

constexpr std::array<std::string_view, 10> kDigitWords = {
    "ศูนย์", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
constexpr std::array<std::string_view, 6> kPlaceWords = {"", "สิบ", "ร้อย", "พัน", "หมื่น", "แสน"};
constexpr std::string_view kUnitOne = "เอ็ด";     // a final one after other digits
constexpr std::string_view kTwenty = "ยี่สิบ";
constexpr std::string_view kMillion = "ล้าน";
constexpr std::string_view kMinus = "ลบ";
constexpr std::string_view kBaht = "บาท";
constexpr std::string_view kSatang = "สตางค์";
constexpr std::string_view kExact = "ถ้วน";      // no satang

constexpr std::size_t kGroup = 6;

void append_group(std::string& out, std::string_view group) {
  const std::size_t n = group.size();
  const bool others_nonzero = group.substr(0, n - 1).find_first_not_of('0') != std::string_view::npos;
  for (std::size_t i = 0; i < n; ++i) {
    const int digit = group[i] - '0';
    const std::size_t place = n - 1 - i;
    if (digit == 0) continue;
    if (digit == 1 && place == 1) {
      out += kPlaceWords[1];
    } else if (digit == 1 && place == 0 && others_nonzero) {
      out += kUnitOne;
    } else if (digit == 2 && place == 1) {
      out += kTwenty;
    } else {
      out += kDigitWords[static_cast<std::size_t>(digit)];
      out += kPlaceWords[place];
    }
  }
}

// The Thai words of a digit string (leading zeros and non-digits ignored).
void append_thai_digits(std::string& out, std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c < '0' || c > '9' || (digits.empty() && c == '0')) continue;
    digits.push_back(c);
  }
  if (digits.empty()) {
    out += kDigitWords[0];
    return;
  }
  const std::size_t first = digits.size() % kGroup == 0 ? kGroup : digits.size() % kGroup;
  const std::string_view all(digits);
  append_group(out, all.substr(0, first));
  for (std::size_t pos = first; pos < all.size(); pos += kGroup) {
    out += kMillion;  // also after a group of six zeros: a trillion is one, million, million
    append_group(out, all.substr(pos, kGroup));
  }
}

}  // namespace

Value fn_bahttext(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  const double rounded = round_decimal(number, 2);
  if (!std::isfinite(rounded)) return Value::error(CellError::Num);
  const std::string fixed = format_fixed(std::fabs(rounded), 2, false);
  const std::size_t point = fixed.find('.');
  const std::string_view whole = std::string_view(fixed).substr(0, point);
  const std::string_view satang = std::string_view(fixed).substr(point + 1);
  const bool has_baht = whole.find_first_not_of('0') != std::string_view::npos;
  const bool has_satang = satang.find_first_not_of('0') != std::string_view::npos;
  std::string out;
  if (rounded < 0.0 && (has_baht || has_satang)) out += kMinus;
  if (!has_baht && has_satang) {
    append_thai_digits(out, satang);
    out += kSatang;
    return finish_number(text_result(std::move(out)));
  }
  append_thai_digits(out, whole);
  out += kBaht;
  if (has_satang) {
    append_thai_digits(out, satang);
    out += kSatang;
  } else {
    out += kExact;
  }
  return finish_number(text_result(std::move(out)));
}

}  // namespace tabulon::functions::text
