// Helpers of the reader tests: the message text of a read that must fail.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"

namespace tabulon::jsonbook::testing {

/// The whole error text (position included) of reading `text` as a T; "ok" when it reads.
template <class T>
std::string failure(std::string_view text) {
  auto result = read_json<T>(text);
  return result ? std::string("ok") : result.error().text();
}

/// The same for a parsed value.
template <class T>
std::string parsed_failure(std::string_view text) {
  auto result = read_parsed<T>(JsonValue::parse(text));
  return result ? std::string("ok") : result.error().text();
}

struct FailureCase {
  std::string_view input;
  std::string_view message;
};

}  // namespace tabulon::jsonbook::testing
