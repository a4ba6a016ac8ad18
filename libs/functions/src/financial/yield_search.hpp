// The yield search of YIELD and ODDFYIELD: the price falls as the yield rises, so the
// yield that gives a price is bracketed and then bisected.
//
//   auto y = yield_for_price([&](double y) { return bond_price(s, rate, y, 100); }, 98.5, 2);
#pragma once

#include "tabulon/functions/args.hpp"

namespace tabulon::functions::fin {

/// The yield at which `price_at` gives `price`, searched from -0.999999 * frequency up;
/// #NUM! when the price lies outside the bracket.
template <class PriceAt>
[[nodiscard]] ArgResult<double> yield_for_price(const PriceAt& price_at, double price,
                                                int frequency) {
  constexpr int kMaxDoublings = 60;
  constexpr int kHalvings = 200;
  double lo = -0.999999 * frequency;
  double hi = 1;
  for (int doubling = 0; doubling < kMaxDoublings && price_at(hi) > price; ++doubling) hi *= 2;
  if (price_at(lo) < price || price_at(hi) > price) return std::unexpected(CellError::Num);
  for (int halving = 0; halving < kHalvings; ++halving) {
    const double mid = (lo + hi) / 2;
    if (price_at(mid) > price) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

}  // namespace tabulon::functions::fin
