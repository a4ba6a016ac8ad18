#include "tabulon/ui/png.hpp"

#include <stb/stb_image_write.h>

#include <climits>
#include <cstdint>
#include <utility>

#include "tabulon/core/picture.hpp"

namespace tabulon::ui {

std::vector<std::uint8_t> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > INT_MAX / 4 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return {};
  std::vector<std::uint8_t> png;
  // Screenshots are encoded while a client waits; light compression takes a fraction of the
  // time of the default and the window's flat areas still shrink well.
  stbi_write_png_compression_level = 2;
  stbi_write_force_png_filter = 1;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
      },
      &png, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  return png;
}

std::optional<Image> decode_png(std::span<const std::uint8_t> bytes) {
  // Screenshots and the program's icon: pictures of the program's own making, any size.
  constexpr core::PictureLimits kAnySize{UINT32_MAX, UINT64_MAX, UINT64_MAX};
  auto decoded = core::decode_picture(bytes, kAnySize);
  if (!decoded || decoded->width > INT_MAX || decoded->height > INT_MAX) return std::nullopt;
  Image image;
  image.width = static_cast<int>(decoded->width);
  image.height = static_cast<int>(decoded->height);
  image.rgba = std::move(decoded->rgba);
  return image;
}

}  // namespace tabulon::ui
