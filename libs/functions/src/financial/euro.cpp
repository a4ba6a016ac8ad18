// EUROCONVERT: amounts between the euro and the national currencies it replaced, at the
// fixed conversion rates, rounded to the target currency's decimals.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "financial_impls.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/rounding.hpp"

namespace tabulon::functions::fin {
namespace {

using Args = std::span<const FunctionArg>;

struct Currency {
  std::string_view code;
  double per_euro;  // currency units per euro
  int decimals;     // rounding of amounts in the currency
};

// Searched in this order.
// clang-format off
constexpr Currency kCurrencies[] = {
    {"BEF", 40.3399, 0},
    {"LUF", 40.3399, 0},
    {"DEM", 1.95583, 2},
    {"ESP", 166.386, 0},
    {"FRF", 6.55957, 2},
    {"IEP", 0.787564, 2},
    {"ITL", 1936.27, 0},
    {"NLG", 2.20371, 2},
    {"ATS", 13.7603, 2},
    {"PTE", 200.482, 0},
    {"FIM", 5.94573, 2},
    {"GRD", 340.75, 0},
    {"SIT", 239.64, 2},
    {"EUR", 1, 2},
};
// clang-format on

ArgResult<const Currency*> lookup_currency(Args args, std::size_t i) {
  TB_TRY(const std::string code, arg_text(args, i));
  const std::string_view trimmed = core::trim_white_space(code);
  for (const Currency& currency : kCurrencies) {
    if (core::eq_ignore_ascii_case(trimmed, currency.code)) return &currency;
  }
  return std::unexpected(CellError::Value);
}

}  // namespace

Value fn_euroconvert(Args args, FunctionContext&) {
  TB_FN_TRY(const double number, arg_number(args, 0));
  TB_FN_TRY(const Currency* source, lookup_currency(args, 1));
  TB_FN_TRY(const Currency* target, lookup_currency(args, 2));
  TB_FN_TRY(const bool full_precision, arg_bool_or(args, 3, false));
  std::uint32_t digits = 0;  // significant digits of the euro amount; 0: not rounded
  if (args.size() >= 5 && arg_supplied(args, 4)) {
    TB_FN_TRY(const double precision, arg_number(args, 4));
    const double p = std::trunc(precision);
    if (p < 3) return Value::error(CellError::Value);
    digits = static_cast<std::uint32_t>(std::min(p, 17.0));
  }
  if (source == target) return finish_number(number);
  double euros = number / source->per_euro;
  if (digits != 0 && source->code != "EUR") euros = round_significant(euros, digits);
  double amount = euros * target->per_euro;
  if (!full_precision) amount = round_decimal(amount, target->decimals);
  return finish_number(amount);
}

}  // namespace tabulon::functions::fin
