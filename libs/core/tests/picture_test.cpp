// The picture decoder on pictures made here by an encoder, so the sizes at the limits need
// no stored files.
#include "tabulon/core/picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tabulon::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The formats encoded() can write; the GIF input comes from kGif instead.
enum class Encoding { Png, Jpeg, Bmp };

// A picture of one colour, 0xRRGGBB, with three channels.
Bytes encoded(Encoding encoding, int width, int height, std::uint32_t rgb = 0xFF0000) {
  // Both sides are widened before they are multiplied, so the byte count is not computed in int.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t at = 0; at < pixels.size(); at += 3) {
    pixels[at] = static_cast<std::uint8_t>(rgb >> 16);
    pixels[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
    pixels[at + 2] = static_cast<std::uint8_t>(rgb);
  }
  Bytes out;
  // The writer may hand over its output in several calls, so the sink appends. It captures
  // nothing, which lets it convert to the plain function pointer the C interface takes; the target
  // vector travels through context.
  const auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<const std::uint8_t*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
  };
  switch (encoding) {
    // The last argument is the row stride in bytes: rows are packed, three bytes a pixel with no
    // padding. For JPEG the last argument is the quality instead.
    case Encoding::Png: stbi_write_png_to_func(sink, &out, width, height, 3, pixels.data(), width * 3); break;
    case Encoding::Jpeg: stbi_write_jpg_to_func(sink, &out, width, height, 3, pixels.data(), 95); break;
    case Encoding::Bmp: stbi_write_bmp_to_func(sink, &out, width, height, 3, pixels.data()); break;
  }
  return out;
}

// A 1 x 1 red GIF.
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0,
                    0,    0x2C, 0,    0,    0,    0,    1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3B};

// Each case goes through decode_picture and picture_decodes with the same bytes and limits; the
// box to fit matters to the first alone.
TEST(Picture, DecodesWithinItsPixelLimits) {
  const Bytes photo = encoded(Encoding::Jpeg, 4000, 3000);
  const Bytes drawing = encoded(Encoding::Png, 300, 200);
  const Bytes small = encoded(Encoding::Bmp, 200, 200);
  struct Case {
    const char* name;
    // A reference, so the large pictures are not copied. The temporary in the cut GIF row lives as
    // long as the array, because brace initialization of an aggregate extends its lifetime.
    const Bytes& bytes;
    // In order: longest side, pixels, bytes of decoded pixels. The 200 x 200 BMP has 40,000 pixels
    // and 160,000 bytes at four a pixel, so it passes with exactly those limits and is refused
    // with either one lower.
    PictureLimits limits;
    // The box the result must fit, with its proportions kept: 4000 x 3000 in 400 x 400 gives 400 x
    // 300. A smaller picture is not enlarged, so 1 x 1 stays 1 x 1.
    PixelSize fit;
    std::optional<PixelSize> decoded;  // none: refused
    // What picture_decodes must answer. It is stricter than decoding: the whole GIF and the BMP
    // within its limits do decode, yet the answer for them is false.
    bool decodes_in_a_cell;
  };
  const Case cases[] = {
      // The decoded pixels are what the limit counts, not the decoder's passing buffers.
      {"4000 x 3000 JPEG", photo, {}, {400, 400}, PixelSize{400, 300}, true},
      {"300 x 200 PNG", drawing, {}, {30, 30}, PixelSize{30, 20}, true},
      {"1 x 1 GIF", kGif, {}, {100, 100}, PixelSize{1, 1}, false},
      {"cut GIF", Bytes{'G', 'I', 'F'}, {}, {100, 100}, std::nullopt, false},
      {"BMP within", small, {8192, 40'000, 160'000}, {300, 300}, PixelSize{200, 200}, false},
      {"BMP past the side", small, {199, 1'000'000, 1 << 20}, {300, 300}, std::nullopt, false},
      {"BMP past the pixels", small, {8192, 39'999, 1 << 20}, {300, 300}, std::nullopt, false},
      {"BMP past the pixel bytes", small, {8192, 1'000'000, 159'999}, {300, 300}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = decode_picture(c.bytes, c.limits, c.fit);
    // Fatal, because the lines below read c.decoded whenever there is a picture.
    ASSERT_EQ(picture.has_value(), c.decoded.has_value());
    EXPECT_EQ(picture_decodes(c.bytes, c.limits), c.decodes_in_a_cell);
    if (!picture) continue;
    EXPECT_EQ(picture->width, c.decoded->width);
    EXPECT_EQ(picture->height, c.decoded->height);
    ASSERT_EQ(picture->rgba.size(), std::size_t{picture->width} * picture->height * 4);
    // Bounds rather than exact values, since JPEG is lossy and its red may come back slightly off.
    EXPECT_GT(picture->rgba[0], 240);  // red, opaque
    EXPECT_LT(picture->rgba[1], 16);
    EXPECT_EQ(picture->rgba[3], 255);
  }
}

TEST(Picture, SizeAndFormatFromTheHeader) {
  const Bytes photo = encoded(Encoding::Jpeg, 640, 480);
  EXPECT_EQ(picture_format(photo), PictureFormat::Jpeg);
  const auto size = picture_pixel_size(photo);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 640u);
  EXPECT_EQ(size->height, 480u);
  // The size is read from PNG and JPEG only; other formats are named by their signature.
  EXPECT_EQ(picture_format(kGif), PictureFormat::Gif);
  EXPECT_FALSE(picture_pixel_size(kGif));
  EXPECT_EQ(picture_content_type(PictureFormat::Gif), "image/gif");
  // Psd has no content type of its own here and answers as JPEG.
  EXPECT_EQ(picture_content_type(PictureFormat::Psd), "image/jpeg");
}

}  // namespace
}  // namespace tabulon::core
