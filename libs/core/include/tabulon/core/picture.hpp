// Picture files from their bytes: the format by signature, the pixel size from the header,
// and the pixels decoded as 8-bit RGBA within limits, for whatever stores, prints or paints
// a picture. The limits bound the decoded pixels; the decoder's own working memory is held
// to a fixed cap on top, so a hostile header cannot make it take more.
//
//   picture_format(bytes);                                  // PictureFormat::Gif for "GIF89a…"
//   picture_pixel_size(bytes);                              // {1280, 960}, or none
//   decode_picture(bytes, PictureLimits{}, {300, 200});     // RGBA reduced to fit 300 x 200
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tabulon::core {

enum class PictureFormat : std::uint8_t { Unknown, Png, Jpeg, Gif, Bmp, Tiff, WebP, Ico, Psd, Hdr, Pnm };

/// The format its leading bytes announce.
[[nodiscard]] PictureFormat picture_format(std::span<const std::uint8_t> bytes) noexcept;
/// The content type a picture over the cells is stored with: PNG, JPEG, GIF, BMP, TIFF and
/// WebP by their own; any other as "image/jpeg".
[[nodiscard]] std::string_view picture_content_type(PictureFormat format) noexcept;

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// Width and height from a PNG or JPEG header; none for other bytes or a header that can't
/// be read.
[[nodiscard]] std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes);

/// What a decode may yield, checked against the header before anything is decoded.
struct PictureLimits {
  std::uint32_t max_side = 8'192;
  std::uint64_t max_pixels = 16'000'000;
  /// The decoded picture's bytes as 8-bit RGBA, four a pixel.
  std::uint64_t max_pixel_bytes = std::uint64_t{64} << 20;
};

/// Pixels as 8-bit RGBA, row by row from the top.
struct DecodedPicture {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
};

/// A PNG, JPEG, GIF or BMP picture decoded within `limits` and, when larger than `fit`,
/// reduced to fit it with its aspect kept; none when it cannot be.
[[nodiscard]] std::optional<DecodedPicture> decode_picture(
    std::span<const std::uint8_t> bytes, const PictureLimits& limits,
    PixelSize fit = {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max()});

/// Whether the whole PNG or JPEG picture decodes within `limits`; the pixels are dropped.
[[nodiscard]] bool picture_decodes(std::span<const std::uint8_t> bytes, const PictureLimits& limits);

}  // namespace tabulon::core
