/*
 * Recognises pictures by their leading bytes, reads their pixel size and decodes them to RGBA with
 * a private build of stb_image. Each public function that enters the decoder first sets an
 * AllocationCap, which stays in place until the decoder's buffers are freed. Where limits are
 * given, the header's size is held against them before any pixels are decoded. A decoded picture
 * larger than the wanted size is then averaged down to fit it, and failures come back as an empty
 * optional or false.
 */
#include "tabulon/core/picture.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "capped_alloc.hpp"

// The one build of the decoder, with its allocations counted against the cap.
#define STBI_MALLOC(size) ::tabulon::core::capped_malloc(size)
// stb_image takes the three allocation macros as a set: a block from one must be resized and freed
// through the others, stbi_image_free included.
#define STBI_REALLOC(p, size) ::tabulon::core::capped_realloc(p, size)
#define STBI_FREE(p) ::tabulon::core::capped_free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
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

namespace tabulon::core {
namespace {

// All one decode may hold, the decoded pixels and the decoder's passing buffers together.
// The limits bound the pixels; a decoder needs a few times their size on the way (a JPEG's
// planes, a PNG's inflated rows, a change of channels), and this bounds the rest.
constexpr std::size_t kDecoderWorkBytes = std::size_t{512} << 20;

// The length is checked first, so an input too short for the signature is simply no match and
// memcmp never reads past its end.
bool starts(std::span<const std::uint8_t> bytes, std::string_view sig, std::size_t at = 0) {
  if (bytes.size() < at + sig.size()) return false;
  return std::memcmp(bytes.data() + at, sig.data(), sig.size()) == 0;
}

// The formats a picture's size is read from and a picture in a cell is decoded as.
bool png_or_jpeg(std::span<const std::uint8_t> bytes) {
  const PictureFormat format = picture_format(bytes);
  // The decoder takes the length as an int, so the bound makes the callers' casts exact.
  return (format == PictureFormat::Png || format == PictureFormat::Jpeg) && bytes.size() <= INT_MAX;
}

// The header's size against the limits; none when it can't be read or is out of them.
std::optional<PixelSize> size_within(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  int w = 0, h = 0, channels = 0;
  // Only the header is read here, so a huge declared size is turned down before memory for its
  // pixels is asked for.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0)
    return std::nullopt;
  const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
  // Widened before multiplying, so the product of two 32-bit sides can't wrap.
  const std::uint64_t pixels = std::uint64_t{uw} * uh;
  // Each pixel takes four bytes once decoded. Dividing the byte limit by 4 compares the same thing
  // as multiplying the pixels, without a product that could overflow: 4000 by 3000 is 12,000,000
  // pixels and needs a limit of 48,000,000 bytes.
  if (uw > limits.max_side || uh > limits.max_side || pixels > limits.max_pixels ||
      pixels > limits.max_pixel_bytes / 4) {
    return std::nullopt;
  }
  return PixelSize{uw, uh};
}

std::vector<std::uint8_t> reduce(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, std::uint32_t nw,
                                 std::uint32_t nh) {
  // Box filter: each target pixel averages the source pixels it covers.
  std::vector<std::uint8_t> out(std::size_t{nw} * nh * 4);
  for (std::uint32_t ty = 0; ty < nh; ++ty) {
    // The bounds are whole source rows. Reducing 5 rows to 2 gives rows 0 to 1 and 2 to 4, with
    // none skipped or counted twice.
    const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t{ty} * h / nh);
    // At least one row is kept, as with the columns below, so count is never zero in the division.
    const std::uint32_t y1 = std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t{ty + 1} * h / nh));
    for (std::uint32_t tx = 0; tx < nw; ++tx) {
      const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t{tx} * w / nw);
      const std::uint32_t x1 = std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t{tx + 1} * w / nw));
      std::array<std::uint64_t, 4> sum{};
      for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
          const std::uint8_t* p = rgba + (std::size_t{y} * w + x) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      const std::uint64_t count = std::uint64_t{y1 - y0} * (x1 - x0);
      std::uint8_t* q = out.data() + (std::size_t{ty} * nw + tx) * 4;
      // The average is rounded down, for each of the four channels on its own.
      for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return out;
}

}  // namespace

PictureFormat picture_format(std::span<const std::uint8_t> bytes) noexcept {
  using namespace std::string_view_literals;
  // The sv suffix matters for signatures holding zero bytes: the view keeps their full length,
  // where a plain C string would end at the first zero and the Ico signature would be empty.
  if (starts(bytes, "\x89PNG\r\n\x1A\n"sv)) return PictureFormat::Png;
  if (starts(bytes, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
  if (starts(bytes, "GIF87a"sv) || starts(bytes, "GIF89a"sv)) return PictureFormat::Gif;
  if (starts(bytes, "BM"sv)) return PictureFormat::Bmp;
  if (starts(bytes, "II*\0"sv) || starts(bytes, "MM\0*"sv)) return PictureFormat::Tiff;
  // RIFF is a container other formats use too, so the name after its four-byte size field has to
  // match as well.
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
    // Jpeg is answered here, and so is each format without a case of its own, Unknown among them.
    default: return "image/jpeg";
  }
}

// Answers from the header alone and applies no limits to the size, so a caller that goes on to
// decode still needs its own check.
std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes) {
  if (!png_or_jpeg(bytes)) return std::nullopt;
  const AllocationCap cap(kDecoderWorkBytes);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
    return std::nullopt;
  // Checked before the casts, which would turn a negative side into a huge unsigned one.
  if (width < 0 || height < 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<DecodedPicture> decode_picture(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                                             PixelSize fit) {
  // A zero side in fit has no picture to scale to. The format isn't restricted to PNG and JPEG
  // here, so the GIF and BMP decoders built in above can be reached as well.
  if (bytes.empty() || bytes.size() > INT_MAX || fit.width == 0 || fit.height == 0) return std::nullopt;
  const AllocationCap cap(kDecoderWorkBytes);
  if (!size_within(bytes, limits)) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, which reduce and the copy below rely on;
  // channels still reports the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  DecodedPicture out;
  if (pixels != nullptr && w > 0 && h > 0) {
    out.width = static_cast<std::uint32_t>(w);
    out.height = static_cast<std::uint32_t>(h);
    if (out.width > fit.width || out.height > fit.height) {
      // The smaller ratio keeps the proportions and fits both sides: 4000 by 3000 into 800 by 800
      // scales by 0.2 to 800 by 600.
      const double scale =
          std::min(static_cast<double>(fit.width) / out.width, static_cast<double>(fit.height) / out.height);
      // The small addition keeps a product such as 799.9999999 from being floored to 799, and the
      // minimum of 1 keeps a very thin picture from losing a side: 2000 by 1 into 100 by 100
      // becomes 100 by 1.
      const auto nw = static_cast<std::uint32_t>(std::max(1.0, std::floor(out.width * scale + 1e-6)));
      const auto nh = static_cast<std::uint32_t>(std::max(1.0, std::floor(out.height * scale + 1e-6)));
      out.rgba = reduce(pixels, out.width, out.height, nw, nh);
      out.width = nw;
      out.height = nh;
    } else {
      out.rgba.assign(pixels, pixels + std::size_t{out.width} * out.height * 4);
    }
  }
  // By now out holds its own copy, reduced or whole, so the decoder's buffer can go.
  if (pixels != nullptr) stbi_image_free(pixels);
  // A failed decode leaves rgba empty, and this turns it into none.
  if (out.rgba.empty()) return std::nullopt;
  return out;
}

// Decodes the whole picture and throws it away, since a readable header doesn't show that the data
// behind it decodes. PNG and JPEG are the only formats accepted, fewer than decode_picture takes.
bool picture_decodes(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  if (!png_or_jpeg(bytes)) return false;
  const AllocationCap cap(kDecoderWorkBytes);
  if (!size_within(bytes, limits)) return false;
  int width = 0, height = 0, channels = 0;
  // The final 0 keeps the file's own channels, sparing a conversion whose result nobody reads.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 0);
  if (pixels == nullptr) return false;
  stbi_image_free(pixels);
  return true;
}

}  // namespace tabulon::core
