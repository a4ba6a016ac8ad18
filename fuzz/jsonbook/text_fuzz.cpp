// The text reader on arbitrary bytes: skipping, lists of texts and numbers, descriptions.
// A text that a typed read accepts is also accepted by the skip, and every error has a
// position inside the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/jsonbook/record.hpp"

#include "position_check.hpp"

using namespace tabulon::jsonbook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Reader skipper(text);
  auto skipped = skipper.skip_value();
  if (skipped) skipped = skipper.finish();
  if (!skipped) check_position(skipped.error(), text);

  auto strings = read_json<std::vector<std::string>>(text);
  if (strings) {
    check(skipped.has_value(), "a list of texts is also skipped");
    for (const auto& s : *strings) (void)describe_string(s);
  } else {
    check_position(strings.error(), text);
  }
  auto numbers = read_json<std::vector<double>>(text);
  if (numbers) {
    check(skipped.has_value(), "a list of numbers is also skipped");
    for (const double x : *numbers) (void)describe_float(x);
  } else {
    check_position(numbers.error(), text);
  }
  if (auto floats = read_json<std::vector<float>>(text); !floats) check_position(floats.error(), text);
  if (auto ints = read_json<std::vector<std::int16_t>>(text); !ints) check_position(ints.error(), text);
  return 0;
}
