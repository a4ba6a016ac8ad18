// The annuity equation shared by the payment functions and RATE:
//   pv * q + pmt * (1 + r * t) * (q - 1) / r + fv = 0,  q = (1 + r)^nper
// (pv + pmt * nper + fv = 0 for r = 0), with t = 1 for payments at the start of a period.
//
//   annuity_payment(0.01, 12, 1000, 0, 0);   // about -88.85
#pragma once

namespace tabulon::functions::fin {

/// The payment timing flag of a `type` argument: any non-zero value means the start.
[[nodiscard]] constexpr double payment_timing(double type) noexcept { return type != 0 ? 1 : 0; }

/// The constant payment that settles pv and fv over nper periods at rate r.
[[nodiscard]] double annuity_payment(double r, double nper, double pv, double fv,
                                     double t) noexcept;

/// The left side of the annuity equation: zero at the rate that fits the other four.
[[nodiscard]] double annuity_residual(double r, double nper, double pmt, double pv, double fv,
                                      double t) noexcept;

}  // namespace tabulon::functions::fin
