/*
 * Derives the number of icons from the first character of a set's name, held within 3 to 5, and
 * spaces percent thresholds evenly from 0.
 */
#include "tabulon/model/cond_format.hpp"

#include <cmath>

namespace tabulon::model {

std::uint32_t CfRule::IconSet::icon_count(std::string_view set) noexcept {
  if (set.empty() || set.front() < '0' || set.front() > '9') return 3;
  const auto digit = static_cast<std::uint32_t>(set.front() - '0');
  if (digit < 3) return 3;
  if (digit > 5) return 5;
  return digit;
}

std::vector<CfValue> CfRule::IconSet::default_thresholds(std::string_view set) {
  const std::uint32_t n = icon_count(set);
  std::vector<CfValue> thresholds(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // Three icons give 0, 33 and 67; 100 itself is never a threshold.
    thresholds[i].kind.emplace<CfValue::Percent>(std::round(100.0 * i / n));
  }
  return thresholds;
}

}  // namespace tabulon::model
