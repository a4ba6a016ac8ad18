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

// annuity.cpp: the time value of money.
TB_FUNCTION_IMPL(fn_pmt);
TB_FUNCTION_IMPL(fn_ipmt);
TB_FUNCTION_IMPL(fn_ppmt);
TB_FUNCTION_IMPL(fn_pv);
TB_FUNCTION_IMPL(fn_fv);
TB_FUNCTION_IMPL(fn_nper);
TB_FUNCTION_IMPL(fn_cumipmt);
TB_FUNCTION_IMPL(fn_cumprinc);
TB_FUNCTION_IMPL(fn_ispmt);
TB_FUNCTION_IMPL(fn_pduration);
TB_FUNCTION_IMPL(fn_rri);
TB_FUNCTION_IMPL(fn_effect);
TB_FUNCTION_IMPL(fn_nominal);
TB_FUNCTION_IMPL(fn_fvschedule);
TB_FUNCTION_IMPL(fn_dollarde);
TB_FUNCTION_IMPL(fn_dollarfr);

// cash_flows.cpp: present values and rates of return.
TB_FUNCTION_IMPL(fn_npv);
TB_FUNCTION_IMPL(fn_xnpv);
TB_FUNCTION_IMPL(fn_irr);
TB_FUNCTION_IMPL(fn_xirr);
TB_FUNCTION_IMPL(fn_mirr);
TB_FUNCTION_IMPL(fn_rate);

// coupons.cpp: the coupon schedule around a settlement date.
TB_FUNCTION_IMPL(fn_coupdaybs);
TB_FUNCTION_IMPL(fn_coupdays);
TB_FUNCTION_IMPL(fn_coupdaysnc);
TB_FUNCTION_IMPL(fn_coupncd);
TB_FUNCTION_IMPL(fn_couppcd);
TB_FUNCTION_IMPL(fn_coupnum);

// bonds.cpp: coupon bonds, securities paying at maturity, accrued interest.
TB_FUNCTION_IMPL(fn_price);
TB_FUNCTION_IMPL(fn_yield);
TB_FUNCTION_IMPL(fn_duration);
TB_FUNCTION_IMPL(fn_mduration);
TB_FUNCTION_IMPL(fn_pricemat);
TB_FUNCTION_IMPL(fn_yieldmat);
TB_FUNCTION_IMPL(fn_accrint);
TB_FUNCTION_IMPL(fn_accrintm);

// discount.cpp: discount securities and Treasury bills.
TB_FUNCTION_IMPL(fn_disc);
TB_FUNCTION_IMPL(fn_pricedisc);
TB_FUNCTION_IMPL(fn_yielddisc);
TB_FUNCTION_IMPL(fn_intrate);
TB_FUNCTION_IMPL(fn_received);
TB_FUNCTION_IMPL(fn_tbillprice);
TB_FUNCTION_IMPL(fn_tbillyield);
TB_FUNCTION_IMPL(fn_tbilleq);

// odd_periods.cpp: bonds with an odd first or last coupon period.
TB_FUNCTION_IMPL(fn_oddfprice);
TB_FUNCTION_IMPL(fn_oddfyield);
TB_FUNCTION_IMPL(fn_oddlprice);
TB_FUNCTION_IMPL(fn_oddlyield);

// depreciation.cpp: depreciation of assets.
TB_FUNCTION_IMPL(fn_sln);
TB_FUNCTION_IMPL(fn_syd);
TB_FUNCTION_IMPL(fn_db);
TB_FUNCTION_IMPL(fn_ddb);
TB_FUNCTION_IMPL(fn_vdb);
TB_FUNCTION_IMPL(fn_amorlinc);
TB_FUNCTION_IMPL(fn_amordegrc);

// euro.cpp: conversion at the fixed euro rates.
TB_FUNCTION_IMPL(fn_euroconvert);

}  // namespace tabulon::functions::fin
