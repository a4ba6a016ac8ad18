// The implementations of the date and time family, registered by the table in date.cpp.
// Each has the FunctionImpl shape; the calendar rules they share are in date_calendar.hpp.
//
//   FakeContext ctx;                                          // tests call them by name:
//   call_function("EDATE", {num(45322), num(1)}, ctx);        // 29 February 2024
//   call_function("NETWORKDAYS", {num(45292), num(45296)}, ctx);  // 5
#pragma once

#include <span>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::date_detail {

#define TABULON_DATE_IMPL(name) Value name(std::span<const FunctionArg> args, FunctionContext& ctx);

// date_parts.cpp: building dates and times and taking them apart.
TABULON_DATE_IMPL(fn_date)
TABULON_DATE_IMPL(fn_time)
TABULON_DATE_IMPL(fn_year)
TABULON_DATE_IMPL(fn_month)
TABULON_DATE_IMPL(fn_day)
TABULON_DATE_IMPL(fn_hour)
TABULON_DATE_IMPL(fn_minute)
TABULON_DATE_IMPL(fn_second)
TABULON_DATE_IMPL(fn_now)
TABULON_DATE_IMPL(fn_today)
TABULON_DATE_IMPL(fn_datevalue)
TABULON_DATE_IMPL(fn_timevalue)

// date_weeks.cpp: weekdays and week numbers.
TABULON_DATE_IMPL(fn_weekday)
TABULON_DATE_IMPL(fn_weeknum)
TABULON_DATE_IMPL(fn_isoweeknum)

// date_spans.cpp: month arithmetic and differences between dates.
TABULON_DATE_IMPL(fn_edate)
TABULON_DATE_IMPL(fn_eomonth)
TABULON_DATE_IMPL(fn_datedif)
TABULON_DATE_IMPL(fn_days)
TABULON_DATE_IMPL(fn_days360)

// date_workdays.cpp: working days with weekends and holidays.
TABULON_DATE_IMPL(fn_networkdays)
TABULON_DATE_IMPL(fn_networkdays_intl)
TABULON_DATE_IMPL(fn_workday)
TABULON_DATE_IMPL(fn_workday_intl)

// date_yearfrac.cpp: year fractions under the five day-count bases.
TABULON_DATE_IMPL(fn_yearfrac)

#undef TABULON_DATE_IMPL

}  // namespace tabulon::functions::date_detail
