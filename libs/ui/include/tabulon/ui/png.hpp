// PNG pictures: screenshots out, icons in.
//
//   std::vector<std::uint8_t> png = encode_png(screenshot.image);
//   std::optional<Image> back = decode_png(png);   // 8-bit RGBA, whatever the file held
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui {

/// The picture as an RGBA PNG; empty when it has no pixels or does not hold width × height × 4 bytes.
[[nodiscard]] std::vector<std::uint8_t> encode_png(const Image& image);
/// A PNG, JPEG, GIF or BMP picture as 8-bit RGBA, through the core's decoder; none when it
/// does not decode.
[[nodiscard]] std::optional<Image> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace tabulon::ui
