// The record engine on arbitrary bytes: style records, AutoFilters with their criteria,
// password hashes, colours and maps keyed by numbers. A read either succeeds or fails with a positioned error; a
// text that reads is also skipped whole.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "tabulon/jsonbook/records.hpp"

#include "position_check.hpp"

using namespace tabulon;
using namespace tabulon::jsonbook;

namespace {

template <class T>
void read_as(std::string_view text, bool skipped) {
  auto read = read_json<T>(text);
  if (read) {
    check(skipped, "a text that reads is well formed");
  } else {
    check_position(read.error(), text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Reader skipper(text);
  auto skipped = skipper.skip_value();
  if (skipped) skipped = skipper.finish();
  read_as<model::Style>(text, skipped.has_value());
  read_as<model::AutoFilter>(text, skipped.has_value());
  read_as<std::vector<model::ColumnCriterion>>(text, skipped.has_value());
  read_as<std::vector<model::Color>>(text, skipped.has_value());
  read_as<std::optional<model::PasswordHash>>(text, skipped.has_value());
  read_as<std::vector<model::CfValue>>(text, skipped.has_value());
  read_as<model::TrendlineKind>(text, skipped.has_value());
  read_as<std::map<std::uint32_t, std::vector<std::uint16_t>>>(text, skipped.has_value());
  return 0;
}
