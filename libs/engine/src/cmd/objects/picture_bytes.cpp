/*
 * Recognises picture formats by their leading bytes and uses stb_image, built privately into this
 * file, to read the size of a PNG or JPEG or to try a full decode. Both of those first pass
 * through decodable, then set an AllocationCap, and only then call the decoder. The macros above
 * the stb include route its allocations through the capped helpers, which is how the cap reaches
 * it.
 */
#include "cmd/objects/picture_bytes.hpp"

#include "helpers/capped_alloc.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

// These must be defined before stb_image.h is included, or the decoder falls back to the plain
// malloc family and the cap no longer bounds it.
#define STBI_MALLOC(size) ::tabulon::engine::capped_malloc(size)
#define STBI_REALLOC(p, size) ::tabulon::engine::capped_realloc(p, size)
#define STBI_FREE(p) ::tabulon::engine::capped_free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace tabulon::engine::objects {
namespace {

bool starts(std::span<const std::uint8_t> bytes, std::string_view sig, std::size_t at = 0) {
  // Comes before memcmp so that short or empty input is a plain mismatch and never read past its
  // end.
  if (bytes.size() < at + sig.size()) return false;
  return std::memcmp(bytes.data() + at, sig.data(), sig.size()) == 0;
}

bool decodable(std::span<const std::uint8_t> bytes) {
  const PictureFormat format = picture_format(bytes);
  // stb_image takes the length as an int, so the INT_MAX bound is what makes the casts in the
  // callers exact.
  return (format == PictureFormat::Png || format == PictureFormat::Jpeg) && bytes.size() <= INT_MAX;
}

}  // namespace

PictureFormat picture_format(std::span<const std::uint8_t> bytes) noexcept {
  using namespace std::string_view_literals;
  if (starts(bytes, "\x89PNG\r\n\x1A\n"sv)) return PictureFormat::Png;
  if (starts(bytes, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
  if (starts(bytes, "GIF87a"sv) || starts(bytes, "GIF89a"sv)) return PictureFormat::Gif;
  if (starts(bytes, "BM"sv)) return PictureFormat::Bmp;
  // The sv suffix keeps the zero bytes inside these signatures. Read as a C string, the ICO
  // signature below would have length 0 and match any input.
  if (starts(bytes, "II*\0"sv) || starts(bytes, "MM\0*"sv)) return PictureFormat::Tiff;
  // Bytes 4 to 7 of a RIFF file hold its length, so the WEBP tag is looked for at offset 8.
  if (starts(bytes, "RIFF"sv) && starts(bytes, "WEBP"sv, 8)) return PictureFormat::WebP;
  if (starts(bytes, "\0\0\1\0"sv)) return PictureFormat::Ico;
  if (starts(bytes, "8BPS"sv)) return PictureFormat::Psd;
  if (starts(bytes, "#?RADIANCE\n"sv) || starts(bytes, "#?RGBE\n"sv)) return PictureFormat::Hdr;
  if (starts(bytes, "P5"sv) || starts(bytes, "P6"sv)) return PictureFormat::Pnm;
  return PictureFormat::Unknown;
}

std::string_view picture_content_type(PictureFormat format) noexcept {
  switch (format) {
    case PictureFormat::Png: return "image/png";
    case PictureFormat::Gif: return "image/gif";
    case PictureFormat::Bmp: return "image/bmp";
    case PictureFormat::Tiff: return "image/tiff";
    case PictureFormat::WebP: return "image/webp";
    default: return "image/jpeg";
  }
}

std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes, std::size_t allocation_limit) {
  if (!decodable(bytes)) return std::nullopt;
  // Has to be alive before the decoder call and stay so until it returns.
  const AllocationCap cap(allocation_limit);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
    return std::nullopt;
  if (width < 0 || height < 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

bool picture_decodes(std::span<const std::uint8_t> bytes, std::size_t allocation_limit) {
  if (!decodable(bytes)) return false;
  const AllocationCap cap(allocation_limit);
  int width = 0, height = 0, channels = 0;
  // The final 0 asks for the file's own channel count, with no conversion.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 0);
  if (pixels == nullptr) return false;
  stbi_image_free(pixels);
  return true;
}

}  // namespace tabulon::engine::objects
