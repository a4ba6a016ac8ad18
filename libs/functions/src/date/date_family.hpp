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

// date_parts.cpp: building dates and times and taking them apart.
TB_FUNCTION_IMPL(fn_date);
TB_FUNCTION_IMPL(fn_time);
TB_FUNCTION_IMPL(fn_year);
TB_FUNCTION_IMPL(fn_month);
TB_FUNCTION_IMPL(fn_day);
TB_FUNCTION_IMPL(fn_hour);
TB_FUNCTION_IMPL(fn_minute);
TB_FUNCTION_IMPL(fn_second);
TB_FUNCTION_IMPL(fn_now);
TB_FUNCTION_IMPL(fn_today);
TB_FUNCTION_IMPL(fn_datevalue);
TB_FUNCTION_IMPL(fn_timevalue);

// date_weeks.cpp: weekdays and week numbers.
TB_FUNCTION_IMPL(fn_weekday);
TB_FUNCTION_IMPL(fn_weeknum);
TB_FUNCTION_IMPL(fn_isoweeknum);

// date_spans.cpp: month arithmetic and differences between dates.
TB_FUNCTION_IMPL(fn_edate);
TB_FUNCTION_IMPL(fn_eomonth);
TB_FUNCTION_IMPL(fn_datedif);
TB_FUNCTION_IMPL(fn_days);
TB_FUNCTION_IMPL(fn_days360);

// date_workdays.cpp: working days with weekends and holidays.
TB_FUNCTION_IMPL(fn_networkdays);
TB_FUNCTION_IMPL(fn_networkdays_intl);
TB_FUNCTION_IMPL(fn_workday);
TB_FUNCTION_IMPL(fn_workday_intl);

// date_yearfrac.cpp: year fractions under the five day-count bases.
TB_FUNCTION_IMPL(fn_yearfrac);

}  // namespace tabulon::functions::date_detail
