// Text for reports and names from bytes that may not be UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "tabulon/core/unicode.hpp"

namespace tabulon::check {

/// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
inline std::string valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) core::append_utf8(out, core::decode_utf8(bytes, pos));
  return out;
}

}  // namespace tabulon::check
