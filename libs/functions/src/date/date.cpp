// The date and time family's registry rows. Dates are serials of the workbook's date
// system (ctx.date1904()); the implementations live in the date_*.cpp files.
#include <span>

#include "date_family.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
namespace {

using namespace date_detail;

// The holidays of the working-day functions arrive whole; everything before them is lifted.
constexpr ParamKind kTwoScalarsThenArray[] = {ParamKind::Scalar, ParamKind::Scalar,
                                              ParamKind::Array};
constexpr ParamKind kThreeScalarsThenArray[] = {ParamKind::Scalar, ParamKind::Scalar,
                                                ParamKind::Scalar, ParamKind::Array};

constexpr auto kDateTime = FunctionCategory::DateTime;

// name, param_kinds, signature, description, min_args, max_args, func, category, is_volatile,
// eval
constexpr FunctionSpec kDateFunctions[] = {
    {"DATE", kScalarKinds, "DATE(year, month, day)",
     "Builds a date serial number from a year, month and day.", 3, 3, fn_date, kDateTime,
     false, {.implied_format = core::implied_format::kMonthDayYear}},
    {"TIME", kScalarKinds, "TIME(hour, minute, second)",
     "Builds a time (a fraction of a day) from hours, minutes and seconds.", 3, 3, fn_time,
     kDateTime, false, {.implied_format = core::implied_format::kTimeHmAmPm}},
    {"YEAR", kScalarKinds, "YEAR(serial_number)", "Returns the year of a date.", 1, 1, fn_year,
     kDateTime},
    {"MONTH", kScalarKinds, "MONTH(serial_number)", "Returns the month (1-12) of a date.", 1, 1,
     fn_month, kDateTime},
    {"DAY", kScalarKinds, "DAY(serial_number)", "Returns the day of the month of a date.", 1, 1,
     fn_day, kDateTime},
    {"HOUR", kScalarKinds, "HOUR(serial_number)", "Returns the hour (0-23) of a time.", 1, 1,
     fn_hour, kDateTime},
    {"MINUTE", kScalarKinds, "MINUTE(serial_number)", "Returns the minute (0-59) of a time.", 1, 1,
     fn_minute, kDateTime},
    {"SECOND", kScalarKinds, "SECOND(serial_number)", "Returns the second (0-59) of a time.", 1, 1,
     fn_second, kDateTime},
    {"NOW", {}, "NOW()", "Returns the current date and time.", 0, 0, fn_now, kDateTime,
     true, {.implied_format = core::implied_format::kDateTime}},
    {"TODAY", {}, "TODAY()", "Returns the current date.", 0, 0, fn_today, kDateTime,
     true, {.implied_format = core::implied_format::kMonthDayYear}},
    {"WEEKDAY", kScalarKinds, "WEEKDAY(serial_number, [return_type])",
     "Returns the day of the week of a date as a number.", 1, 2, fn_weekday, kDateTime},
    {"WEEKNUM", kScalarKinds, "WEEKNUM(serial_number, [return_type])",
     "Returns the week number of a date within its year.", 1, 2, fn_weeknum, kDateTime, false, {.refuses_logicals = true}},
    {"ISOWEEKNUM", kScalarKinds, "ISOWEEKNUM(date)", "Returns the ISO 8601 week number of a date.",
     1, 1, fn_isoweeknum, kDateTime, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"EDATE", kScalarKinds, "EDATE(start_date, months)",
     "Returns the date a number of months before or after a date.", 2, 2, fn_edate, kDateTime,
     false, {.implied_format = core::implied_format::kMonthDayYear, .refuses_logicals = true}},
    {"EOMONTH", kScalarKinds, "EOMONTH(start_date, months)",
     "Returns the last day of the month a number of months away.", 2, 2, fn_eomonth, kDateTime,
     false, {.implied_format = core::implied_format::kMonthDayYear, .refuses_logicals = true}},
    {"DATEDIF", kScalarKinds, "DATEDIF(start_date, end_date, unit)",
     "Counts whole years, months or days between two dates. unit: Y, M, D, MD, YM or YD.", 3, 3,
     fn_datedif, kDateTime},
    {"DATEVALUE", kScalarKinds, "DATEVALUE(date_text)",
     "Converts a date written as text into a date serial number.", 1, 1, fn_datevalue, kDateTime},
    {"TIMEVALUE", kScalarKinds, "TIMEVALUE(time_text)",
     "Converts a time written as text into a fraction of a day.", 1, 1, fn_timevalue, kDateTime},
    {"DAYS", kScalarKinds, "DAYS(end_date, start_date)",
     "Returns the number of days between two dates.", 2, 2, fn_days, kDateTime,
     false, {}, {.prefix = FilePrefix::Xlfn}},
    {"DAYS360", kScalarKinds, "DAYS360(start_date, end_date, [method])",
     "Counts days between two dates on a 360-day year (US or European method).", 2, 3, fn_days360,
     kDateTime},
    {"NETWORKDAYS", kTwoScalarsThenArray, "NETWORKDAYS(start_date, end_date, [holidays])",
     "Counts working days (Monday to Friday) between two dates, excluding holidays.", 2, 3,
     fn_networkdays, kDateTime, false, {.refuses_logicals = true}},
    {"NETWORKDAYS.INTL", kThreeScalarsThenArray,
     "NETWORKDAYS.INTL(start_date, end_date, [weekend], [holidays])",
     "Counts working days between two dates with a custom weekend, excluding holidays.", 2, 4,
     fn_networkdays_intl, kDateTime, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"WORKDAY", kTwoScalarsThenArray, "WORKDAY(start_date, days, [holidays])",
     "Returns the date a number of working days before or after a date.", 2, 3, fn_workday,
     kDateTime, false, {.implied_format = core::implied_format::kMonthDayYear, .refuses_logicals = true}},
    {"WORKDAY.INTL", kThreeScalarsThenArray,
     "WORKDAY.INTL(start_date, days, [weekend], [holidays])",
     "Returns the date a number of working days away with a custom weekend.", 2, 4, fn_workday_intl,
     kDateTime, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"YEARFRAC", kScalarKinds, "YEARFRAC(start_date, end_date, [basis])",
     "Returns the fraction of a year between two dates under a day-count basis.", 2, 3, fn_yearfrac,
     kDateTime, false, {.refuses_logicals = true}},
};

}  // namespace

std::span<const FunctionSpec> date_functions() { return kDateFunctions; }

}  // namespace tabulon::functions
