// Every error that leaves the text reader has a position inside the text.
#pragma once

#include <algorithm>
#include <string_view>

#include "tabulon/jsonbook/read_error.hpp"

#include "../core/fuzz_check.hpp"

inline void check_position(const tabulon::jsonbook::ReadError& error, std::string_view text) {
  check(error.line >= 1, "error has a position");
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  check(error.line <= lines + 1, "error line within the text");
  check(error.column <= text.size(), "error column within the text");
  check(!error.message.empty(), "error has a message");
}
