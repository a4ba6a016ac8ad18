#include "cmd/objects/picture_bytes.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace tabulon::engine::objects {
namespace {

// The decoder's allocations are counted per thread, so one call can be held to a cap.
thread_local std::size_t t_budget = 0;
thread_local std::size_t t_held = 0;

constexpr std::size_t kHeader = 16;  // keeps the size in front of each block, aligned

void* capped_malloc(std::size_t size) {
  if (size > t_budget || t_held > t_budget - size) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  t_held += size;
  return block + kHeader;
}

void capped_free(void* p) {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  t_held -= size;
  std::free(block);
}

void* capped_realloc(void* p, std::size_t size) {
  if (p == nullptr) return capped_malloc(size);
  std::size_t old = 0;
  std::memcpy(&old, static_cast<unsigned char*>(p) - kHeader, sizeof old);
  void* fresh = capped_malloc(size);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, p, old < size ? old : size);
  capped_free(p);
  return fresh;
}

// Sets the cap for one decoder call and clears what it counted afterwards.
class Budget {
 public:
  explicit Budget(std::size_t limit) {
    t_budget = limit;
    t_held = 0;
  }
  ~Budget() {
    t_budget = 0;
    t_held = 0;
  }
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;
};

}  // namespace
}  // namespace tabulon::engine::objects

#define STBI_MALLOC(size) ::tabulon::engine::objects::capped_malloc(size)
#define STBI_REALLOC(p, size) ::tabulon::engine::objects::capped_realloc(p, size)
#define STBI_FREE(p) ::tabulon::engine::objects::capped_free(p)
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
  if (bytes.size() < at + sig.size()) return false;
  return std::memcmp(bytes.data() + at, sig.data(), sig.size()) == 0;
}

bool decodable(std::span<const std::uint8_t> bytes) {
  const PictureFormat format = picture_format(bytes);
  return (format == PictureFormat::Png || format == PictureFormat::Jpeg) && bytes.size() <= INT_MAX;
}

}  // namespace

PictureFormat picture_format(std::span<const std::uint8_t> bytes) noexcept {
  using namespace std::string_view_literals;
  if (starts(bytes, "\x89PNG\r\n\x1A\n"sv)) return PictureFormat::Png;
  if (starts(bytes, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
  if (starts(bytes, "GIF87a"sv) || starts(bytes, "GIF89a"sv)) return PictureFormat::Gif;
  if (starts(bytes, "BM"sv)) return PictureFormat::Bmp;
  if (starts(bytes, "II*\0"sv) || starts(bytes, "MM\0*"sv)) return PictureFormat::Tiff;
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
  const Budget budget(allocation_limit);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
    return std::nullopt;
  if (width < 0 || height < 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

bool picture_decodes(std::span<const std::uint8_t> bytes, std::size_t allocation_limit) {
  if (!decodable(bytes)) return false;
  const Budget budget(allocation_limit);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 0);
  if (pixels == nullptr) return false;
  stbi_image_free(pixels);
  return true;
}

}  // namespace tabulon::engine::objects
