// The implementations of the financial family, registered by the table in financial.cpp.
// Each has the FunctionImpl shape; dates are serials of the 1900 system whatever the
// workbook's own system.
//
//   FakeContext ctx;                                        // tests call them by name:
//   call_function("PMT", {num(0), num(10), num(1000)}, ctx);          // -100
//   call_function("COUPNUM", {num(45427), num(47817), num(2)}, ctx);  // 14
#pragma once

#include <span>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::fin {

#define TABULON_FIN_IMPL(name) Value name(std::span<const FunctionArg> args, FunctionContext& ctx);

// annuity.cpp: the time value of money.
TABULON_FIN_IMPL(fn_pmt)
TABULON_FIN_IMPL(fn_ipmt)
TABULON_FIN_IMPL(fn_ppmt)
TABULON_FIN_IMPL(fn_pv)
TABULON_FIN_IMPL(fn_fv)
TABULON_FIN_IMPL(fn_nper)
TABULON_FIN_IMPL(fn_cumipmt)
TABULON_FIN_IMPL(fn_cumprinc)
TABULON_FIN_IMPL(fn_ispmt)
TABULON_FIN_IMPL(fn_pduration)
TABULON_FIN_IMPL(fn_rri)
TABULON_FIN_IMPL(fn_effect)
TABULON_FIN_IMPL(fn_nominal)
TABULON_FIN_IMPL(fn_fvschedule)
TABULON_FIN_IMPL(fn_dollarde)
TABULON_FIN_IMPL(fn_dollarfr)

// cash_flows.cpp: present values and rates of return.
TABULON_FIN_IMPL(fn_npv)
TABULON_FIN_IMPL(fn_xnpv)
TABULON_FIN_IMPL(fn_irr)
TABULON_FIN_IMPL(fn_xirr)
TABULON_FIN_IMPL(fn_mirr)
TABULON_FIN_IMPL(fn_rate)

// coupons.cpp: the coupon schedule around a settlement date.
TABULON_FIN_IMPL(fn_coupdaybs)
TABULON_FIN_IMPL(fn_coupdays)
TABULON_FIN_IMPL(fn_coupdaysnc)
TABULON_FIN_IMPL(fn_coupncd)
TABULON_FIN_IMPL(fn_couppcd)
TABULON_FIN_IMPL(fn_coupnum)

// bonds.cpp: coupon bonds, securities paying at maturity, accrued interest.
TABULON_FIN_IMPL(fn_price)
TABULON_FIN_IMPL(fn_yield)
TABULON_FIN_IMPL(fn_duration)
TABULON_FIN_IMPL(fn_mduration)
TABULON_FIN_IMPL(fn_pricemat)
TABULON_FIN_IMPL(fn_yieldmat)
TABULON_FIN_IMPL(fn_accrint)
TABULON_FIN_IMPL(fn_accrintm)

// discount.cpp: discount securities and Treasury bills.
TABULON_FIN_IMPL(fn_disc)
TABULON_FIN_IMPL(fn_pricedisc)
TABULON_FIN_IMPL(fn_yielddisc)
TABULON_FIN_IMPL(fn_intrate)
TABULON_FIN_IMPL(fn_received)
TABULON_FIN_IMPL(fn_tbillprice)
TABULON_FIN_IMPL(fn_tbillyield)
TABULON_FIN_IMPL(fn_tbilleq)

// odd_periods.cpp: bonds with an odd first or last coupon period.
TABULON_FIN_IMPL(fn_oddfprice)
TABULON_FIN_IMPL(fn_oddfyield)
TABULON_FIN_IMPL(fn_oddlprice)
TABULON_FIN_IMPL(fn_oddlyield)

// depreciation.cpp: depreciation of assets.
TABULON_FIN_IMPL(fn_sln)
TABULON_FIN_IMPL(fn_syd)
TABULON_FIN_IMPL(fn_db)
TABULON_FIN_IMPL(fn_ddb)
TABULON_FIN_IMPL(fn_vdb)
TABULON_FIN_IMPL(fn_amorlinc)
TABULON_FIN_IMPL(fn_amordegrc)

// euro.cpp: conversion at the fixed euro rates.
TABULON_FIN_IMPL(fn_euroconvert)

#undef TABULON_FIN_IMPL

}  // namespace tabulon::functions::fin
