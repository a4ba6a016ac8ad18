#include "core/duration_text.hpp"

#include <cstdint>

namespace tabulon::engine {
namespace {

// The whole part, then the fraction with trailing zeros dropped, then the unit.
std::string with_unit(std::uint64_t nanos, std::uint64_t per_unit, int fraction_digits, const char* unit) {
  std::string text = std::to_string(nanos / per_unit);
  std::uint64_t rest = nanos % per_unit;
  if (rest != 0) {
    std::string fraction(static_cast<std::size_t>(fraction_digits), '0');
    for (int i = fraction_digits - 1; i >= 0; --i) {
      fraction[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + unit;
}

}  // namespace

std::string duration_text(std::chrono::nanoseconds elapsed) {
  const auto nanos = static_cast<std::uint64_t>(elapsed.count() < 0 ? 0 : elapsed.count());
  if (nanos >= 1'000'000'000) return with_unit(nanos, 1'000'000'000, 9, "s");
  if (nanos >= 1'000'000) return with_unit(nanos, 1'000'000, 6, "ms");
  if (nanos >= 1'000) return with_unit(nanos, 1'000, 3, "\xC2\xB5s");
  return std::to_string(nanos) + "ns";
}

}  // namespace tabulon::engine
