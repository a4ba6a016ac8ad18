// The workbook check on arbitrary bytes: no crash, and the counts of its result always add
// up (every formula cell counted once, every compared cell matched or not, at most
// max-report mismatch records); the package checks never fail for bytes that open.
#include <cstdint>
#include <numeric>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "tabulon/check/file_check.hpp"
#include "tabulon/check/package_check.hpp"
#include "tabulon/check/volatile_cells.hpp"

using namespace tabulon::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)detect_stale_cache(bytes);
  auto problems = check_package(bytes);
  auto types = package_relationship_types(bytes);
  check(problems.has_value() || !problems.error().empty(), "a fatal package error has a text");
  check(types.has_value() || types.error().starts_with("not a zip package: "), "only an archive fault fails the list");

  constexpr std::uint64_t kMaxReport = 3;
  const FileCheck r = check_file_guarded("fuzz.xlsx", bytes, 1e-9, kMaxReport);
  if (r.error) {
    check(r.formula_cells == 0 && r.mismatches.empty() && r.round_trip.categories.empty(), "a failure counts nothing");
    return 0;
  }
  check(r.formula_cells == r.volatile_cells + r.no_oracle + r.checked, "every formula cell counted once");
  check(r.checked == r.matched + r.mismatched, "every compared cell matched or not");
  check(r.bool_as_number <= r.matched, "booleans saved as numbers are matches");
  check(r.mismatches.size() == std::min<std::uint64_t>(r.mismatched, kMaxReport), "max-report records");
  const std::uint64_t signatures = std::accumulate(r.signatures.begin(), r.signatures.end(), std::uint64_t{0},
                                                   [](std::uint64_t sum, const auto& entry) { return sum + entry.second; });
  check(signatures == r.mismatched, "signatures count every mismatch");
  for (const RoundTripCategory& c : r.round_trip.categories)
    check(c.examples.size() <= std::min<std::uint64_t>(c.diffs, kMaxReport), "examples within the limit");
  return 0;
}
