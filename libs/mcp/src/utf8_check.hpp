// Checking UTF-8 as bytes arrive, for the lines of the MCP input and the control channel.
#pragma once

#include <string_view>

namespace tabulon::mcp {

/// Checks UTF-8 as the bytes arrive, in pieces of any size: no overlong forms, no
/// surrogates, nothing past U+10FFFF.
class Utf8Check {
 public:
  void feed(std::string_view bytes) {
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (!valid_) return;
      if (pending_ == 0) {
        if (byte < 0x80) continue;
        if (byte >= 0xC2 && byte <= 0xDF) {
          pending_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
          pending_ = 2;
          low_ = byte == 0xE0 ? 0xA0 : 0x80;
          high_ = byte == 0xED ? 0x9F : 0xBF;  // no surrogates
          continue;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
          pending_ = 3;
          low_ = byte == 0xF0 ? 0x90 : 0x80;
          high_ = byte == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
          continue;
        } else {
          valid_ = false;
          return;
        }
        low_ = 0x80;
        high_ = 0xBF;
        continue;
      }
      if (byte < low_ || byte > high_) {
        valid_ = false;
        return;
      }
      low_ = 0x80;
      high_ = 0xBF;
      --pending_;
    }
  }
  [[nodiscard]] bool valid_at_end() const noexcept { return valid_ && pending_ == 0; }

 private:
  bool valid_ = true;
  int pending_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

/// Whether the whole text is valid UTF-8.
[[nodiscard]] inline bool is_valid_utf8(std::string_view text) {
  Utf8Check check;
  check.feed(text);
  return check.valid_at_end();
}

}  // namespace tabulon::mcp
