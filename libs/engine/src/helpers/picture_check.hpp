// Whether a picture file's bytes can be placed: read through their structure without
// decoding the pixels (a PNG's chunks and its inflated rows counted in small pieces, a JPEG's
// segments to its end marker), so a truncated file, a damaged one and a decompression bomb are
// told apart at a fixed cost in memory.
//
//   if (auto refused = picture_refusal(bytes, kOverCellsPixels)) return fail(*refused);
//   // "the picture file is truncated or damaged"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabulon::engine {

/// The pixels a picture over the cells may have: its decode is reduced to the page or window
/// resolution, and this bounds what the reduction reads.
inline constexpr std::uint64_t kOverCellsPixels = 60'000'000;

inline constexpr std::string_view kPictureEmpty = "the picture file is empty";
inline constexpr std::string_view kNotAPicture = "the file is not a picture: use a PNG, JPEG, GIF, BMP, TIFF or WebP file";
inline constexpr std::string_view kPictureDamaged = "the picture file is truncated or damaged";

/// Why the bytes cannot be placed as a picture of at most `max_pixels`, or none. PNG and JPEG
/// are read through to their end; GIF and BMP are decoded; TIFF and WebP, which nothing here
/// decodes, are taken as they are.
[[nodiscard]] std::optional<std::string> picture_refusal(std::span<const std::uint8_t> bytes,
                                                         std::uint64_t max_pixels);

}  // namespace tabulon::engine
