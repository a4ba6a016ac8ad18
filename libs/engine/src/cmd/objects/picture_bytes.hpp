// What a picture file is, from its bytes: its format by signature, its pixel size from its
// header, and whether it decodes within a memory cap. The bytes are only looked at; the
// decoded pixels are thrown away.
//
//   picture_format(bytes);                 // PictureFormat::Gif for "GIF89a…"
//   picture_pixel_size(bytes, 512 << 20);  // {1280, 960}, or none
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tabulon::engine::objects {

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
/// Width and height from a PNG or JPEG header, reading under an allocation cap; none for
/// other bytes or a header that can't be read.
[[nodiscard]] std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes,
                                                          std::size_t allocation_limit);
/// Whether the whole PNG or JPEG picture decodes with at most `allocation_limit` bytes held.
[[nodiscard]] bool picture_decodes(std::span<const std::uint8_t> bytes, std::size_t allocation_limit);

}  // namespace tabulon::engine::objects
