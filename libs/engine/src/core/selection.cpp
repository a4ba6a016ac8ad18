/*
 * Joins ranges into one comma-separated A1 text, keeping their order.
 */
#include "tabulon/engine/selection.hpp"

namespace tabulon::engine {

// An empty list gives an empty string.
std::string ranges_to_a1_list(const std::vector<core::RangeRef>& ranges) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ',';
    out += ranges[i].to_a1();
  }
  return out;
}

}  // namespace tabulon::engine
