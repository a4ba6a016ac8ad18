// SLN, SYD, DB, DDB, VDB, AMORLINC and AMORDEGRC: the depreciation of an asset per period,
// straight line, by the sum of years' digits, by declining balance, and the French forms
// with a prorated first period.
#include <algorithm>
#include <cmath>

#include "day_count.hpp"
#include "financial_impls.hpp"
#include "tabulon/functions/rounding.hpp"

namespace tabulon::functions::fin {
namespace {

using Args = std::span<const FunctionArg>;

// The period loops of DB and VDB, and AMORDEGRC's, stop here.
constexpr double kMaxPeriods = 1e7;
constexpr double kMaxAmorPeriods = 1e6;

// Declining balance at factor / life per period; unless `no_switch`, straight line over the
// remaining life from the first period where that depreciates more. Hands each period's
// amount to `visit(period, amount)` instead of keeping a list of up to 10^7 entries.
template <class Visit>
void vdb_schedule(double cost, double salvage, double life, double factor, bool no_switch,
                  std::size_t n, const Visit& visit) {
  double book = cost;
  bool switched = false;
  double straight = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const double rest = std::max(book - salvage, 0.0);
    double amount = 0;
    if (switched) {
      amount = std::min(straight, rest);
    } else {
      amount = std::min(book * factor / life, rest);
      if (!no_switch) {
        const double left = life - static_cast<double>(j);
        const double line = left > 0 ? (book - salvage) / std::max(left, 1.0) : 0;
        if (line > amount) {
          switched = true;
          straight = line;
          amount = std::min(line, rest);
        }
      }
    }
    visit(j, amount);
    book -= amount;
  }
}

struct AmorArgs {
  double cost, first_years, salvage, period, rate;
};

// AMORLINC and AMORDEGRC: the arguments, the shared checks, and the purchase-to-first-period
// year fraction.
ArgResult<AmorArgs> read_amor_args(Args args, bool degressive) {
  AmorArgs a{};
  TB_TRY(a.cost, arg_number(args, 0));
  TB_TRY(const double purchased, arg_date(args, 1));
  TB_TRY(const double first_period, arg_date(args, 2));
  TB_TRY(a.salvage, arg_number(args, 3));
  TB_TRY(const double period, arg_number(args, 4));
  a.period = std::trunc(period);
  TB_TRY(a.rate, arg_number(args, 5));
  TB_TRY(const Basis basis, arg_basis(args, 6));
  if ((degressive && a.period > kMaxAmorPeriods) || purchased > first_period ||
      a.salvage > a.cost || a.cost < 0 || a.salvage < 0 || a.period < 0 || a.rate <= 0) {
    return std::unexpected(CellError::Num);
  }
  TB_TRY(a.first_years, year_fraction(purchased, first_period, basis));
  return a;
}

// AMORDEGRC's multiplier of the rate, by the asset's life 1 / rate.
double degressive_coefficient(double rate) {
  const double life = 1 / rate;
  if (life < 3) return 1;
  if (life < 5) return 1.5;
  if (life <= 6) return 2;
  return 2.5;
}

}  // namespace

Value fn_sln(Args args, FunctionContext&) {
  TB_FN_TRY(const double cost, arg_number(args, 0));
  TB_FN_TRY(const double salvage, arg_number(args, 1));
  TB_FN_TRY(const double life, arg_number(args, 2));
  if (life == 0) return Value::error(CellError::Div0);
  return finish_number((cost - salvage) / life);
}

Value fn_syd(Args args, FunctionContext&) {
  TB_FN_TRY(const double cost, arg_number(args, 0));
  TB_FN_TRY(const double salvage, arg_number(args, 1));
  TB_FN_TRY(const double life, arg_number(args, 2));
  TB_FN_TRY(const double per, arg_number(args, 3));
  if (salvage < 0 || per > life || life <= 0 || per <= 0) return Value::error(CellError::Num);
  return finish_number((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

Value fn_db(Args args, FunctionContext&) {
  TB_FN_TRY(const double cost, arg_number(args, 0));
  TB_FN_TRY(const double salvage, arg_number(args, 1));
  TB_FN_TRY(const double life, arg_number(args, 2));
  TB_FN_TRY(const double period_arg, arg_number(args, 3));
  TB_FN_TRY(const double month_arg, arg_number_or(args, 4, 12));
  const double period = std::trunc(period_arg);
  const double month = std::trunc(month_arg);
  const double whole_life = std::trunc(life);
  // A first year of fewer than 12 months leaves a short year after the last whole one.
  const double last_period = std::max(month == 12 ? whole_life : whole_life + 1, 1.0);
  if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || month < 1 || month > 12 ||
      period > kMaxPeriods || period > last_period) {
    return Value::error(CellError::Num);
  }
  if (cost == 0) return Value::number(0);
  const double rate = round_decimal(1 - std::pow(salvage / cost, 1 / life), 3);
  double taken = 0;
  double amount = 0;
  for (double p = 1; p <= period; ++p) {
    if (p == 1) {
      amount = cost * rate * month / 12;
    } else if (p == whole_life + 1) {
      amount = (cost - taken) * rate * (12 - month) / 12;
    } else {
      amount = (cost - taken) * rate;
    }
    taken += amount;
  }
  return finish_number(amount);
}

Value fn_ddb(Args args, FunctionContext&) {
  TB_FN_TRY(const double cost, arg_number(args, 0));
  TB_FN_TRY(const double salvage, arg_number(args, 1));
  TB_FN_TRY(const double life, arg_number(args, 2));
  TB_FN_TRY(const double period, arg_number(args, 3));
  TB_FN_TRY(const double factor, arg_number_or(args, 4, 2));
  if (period > life || cost < 0 || salvage < 0 || life <= 0 || period <= 0 || factor <= 0) {
    return Value::error(CellError::Num);
  }
  double rate = factor / life;
  double before = 0;
  if (rate >= 1) {
    rate = 1;
    before = period == 1 ? cost : 0;
  } else {
    before = cost * std::pow(1 - rate, period - 1);
  }
  const double after = cost * std::pow(1 - rate, period);
  const double amount = before - std::max(salvage, after);
  return finish_number(amount > 0 ? amount : 0.0);  // a NaN difference gives 0
}

Value fn_vdb(Args args, FunctionContext&) {
  TB_FN_TRY(const double cost, arg_number(args, 0));
  TB_FN_TRY(const double salvage, arg_number(args, 1));
  TB_FN_TRY(const double life, arg_number(args, 2));
  TB_FN_TRY(const double start, arg_number(args, 3));
  TB_FN_TRY(const double end, arg_number(args, 4));
  TB_FN_TRY(const double factor, arg_number_or(args, 5, 2));
  TB_FN_TRY(const bool no_switch, arg_bool_or(args, 6, false));
  if (end > life || cost < 0 || salvage < 0 || life <= 0 || start < 0 || start > end ||
      factor <= 0) {
    return Value::error(CellError::Num);
  }
  const double n = std::ceil(end);
  if (n > kMaxPeriods) return Value::error(CellError::Num);
  // Each period weighted by the part of it that lies between start and end.
  double total = 0;
  vdb_schedule(cost, salvage, life, factor, no_switch, static_cast<std::size_t>(n),
               [&](std::size_t period, double amount) {
                 const auto from = static_cast<double>(period);
                 total += amount * std::max(std::min(from + 1, end) - std::max(from, start), 0.0);
               });
  return finish_number(total);
}

Value fn_amorlinc(Args args, FunctionContext&) {
  TB_FN_TRY(const AmorArgs a, read_amor_args(args, false));
  const double yearly = a.cost * a.rate;
  const double first = std::min(a.first_years * yearly, a.cost - a.salvage);
  if (a.period == 0) return finish_number(first);
  return finish_number(
      std::min(yearly, std::max(a.cost - a.salvage - first - (a.period - 1) * yearly, 0.0)));
}

Value fn_amordegrc(Args args, FunctionContext&) {
  TB_FN_TRY(const AmorArgs a, read_amor_args(args, true));
  const double r = a.rate * degressive_coefficient(a.rate);
  const double first = std::round(a.first_years * r * a.cost);
  if (a.period == 0) return finish_number(first);
  double book = a.cost - first;
  double left = book - a.salvage;
  double amount = 0;
  for (double k = 1; k <= a.period; ++k) {
    amount = std::round(r * book);
    left -= amount;
    // Once the amounts would pass the salvage, the last two periods share what remains.
    if (left < 0) return finish_number(a.period - k <= 1 ? std::round(book / 2) : 0.0);
    book -= amount;
  }
  return finish_number(amount);
}

}  // namespace tabulon::functions::fin
