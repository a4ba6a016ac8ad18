#include "tabulon/ui/png.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>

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
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) return std::nullopt;
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace tabulon::ui
