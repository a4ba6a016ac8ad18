// Base64 text for salts, digests and embedded bytes (standard alphabet, "=" padding).
//
//   std::string text = base64_encode(bytes);          // "AAEC" for {0, 1, 2}
//   auto back = base64_decode("AA EC\n==");            // {0, 1, 2}: white space and "=" skipped
//   if (!base64_decode("AB!C")) { /* not base64 */ }
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::model {

/// Four characters per three bytes, the last group padded with "=".
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);

/// Lenient decoding: skips white space and every "=", drops left-over bits at
/// the end; nothing when any other character is outside the alphabet.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tabulon::model
