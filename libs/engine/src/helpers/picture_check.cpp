/*
 * Checks the bytes of a picture file and returns a refusal text, or none when they pass. The entry
 * point sorts by detected format: PNG chunks are walked while their image data is inflated and
 * counted, JPEG segments are followed to the end marker, and GIF and BMP go on to a real decode.
 * For these four the size in the header is tested against the pixel limit before pixel data is
 * inflated or decoded, so an oversized picture is refused cheaply and with its own message.
 */
#include "helpers/picture_check.hpp"

#include <zlib.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "tabulon/core/picture.hpp"

namespace tabulon::engine {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads at + 3 without a bounds test, so callers check the length first.
std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint32_t le16(Bytes b, std::size_t at) { return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8); }
// Bytes FF FF FF FF give -1, as BMP sizes are signed.
std::int32_t le32(Bytes b, std::size_t at) {
  return static_cast<std::int32_t>(le16(b, at) | (le16(b, at + 2) << 16));
}

std::string too_large(std::uint64_t width, std::uint64_t height, std::uint64_t max_pixels) {
  return "the picture is too large to decode: " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
         " pixels, at most " + std::to_string(max_pixels / 1'000'000) + " million";
}

// A zero side counts as damage, not as a size problem. PNG sides are 32-bit, so their product fits
// in 64 bits.
std::optional<std::string> size_refusal(std::uint64_t width, std::uint64_t height, std::uint64_t max_pixels) {
  if (width == 0 || height == 0) return std::string(kPictureDamaged);
  if (width * height > max_pixels) return too_large(width, height, max_pixels);
  return std::nullopt;
}

// The bytes a PNG's rows inflate to, the filter byte of each row included; Adam7 stores seven
// reduced pictures one after another.
std::uint64_t png_raw_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t bits_per_pixel, bool interlaced) {
  // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes, plus the filter byte, 3. An
  // empty pass has no rows and so no filter bytes.
  const auto rows = [&](std::uint64_t pw, std::uint64_t ph) {
    return pw == 0 || ph == 0 ? 0 : ph * ((pw * bits_per_pixel + 7) / 8 + 1);
  };
  if (!interlaced) return rows(w, h);
  // Each pass is first column, column step, first row, row step. An 8 by 8 picture at 24 bits
  // needs 207 bytes over the seven passes, against 200 when not interlaced.
  constexpr std::array<std::array<std::uint64_t, 4>, 7> kPasses = {{
      {0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}};
  std::uint64_t total = 0;
  for (const auto& [x0, dx, y0, dy] : kPasses) total += rows((w + dx - 1 - x0) / dx, (h + dy - 1 - y0) / dy);
  return total;
}

// Inflates the IDAT data as it comes, in small pieces, only counting what it yields.
class RowCounter {
 public:
  RowCounter() { ok_ = inflateInit(&stream_) == Z_OK; }
  ~RowCounter() { if (ok_) inflateEnd(&stream_); }
  RowCounter(const RowCounter&) = delete;
  RowCounter& operator=(const RowCounter&) = delete;

  // False when the data is damaged.
  bool feed(Bytes data, std::uint64_t wanted) {
    if (!ok_) return false;
    stream_.next_in = const_cast<Bytef*>(data.data());  // zlib's input is never written
    stream_.avail_in = static_cast<uInt>(data.size());
    // Stops once the wanted bytes are reached, so a small stream that expands hugely costs at most
    // one piece beyond them. Each round overwrites the piece, as only the count matters.
    while (stream_.avail_in > 0 && !ended_ && inflated_ < wanted) {
      stream_.next_out = piece_.data();
      stream_.avail_out = static_cast<uInt>(piece_.size());
      const int status = inflate(&stream_, Z_NO_FLUSH);
      inflated_ += piece_.size() - stream_.avail_out;
      if (status == Z_STREAM_END) ended_ = true;
      else if (status != Z_OK && status != Z_BUF_ERROR) return false;
      // No output and no progress means zlib needs more input; the next IDAT chunk may bring it.
      if (status == Z_BUF_ERROR && stream_.avail_out == piece_.size()) break;
    }
    return true;
  }
  [[nodiscard]] std::uint64_t inflated() const { return inflated_; }
  [[nodiscard]] bool ended() const { return ended_; }

 private:
  z_stream stream_{};
  std::array<Bytef, 65'536> piece_{};
  std::uint64_t inflated_ = 0;
  bool ok_ = false;
  bool ended_ = false;
};

std::optional<std::string> png_refusal(Bytes b, std::uint64_t max_pixels) {
  // Starts after the 8-byte signature; each chunk is then a length, a type, the data and a
  // checksum, 12 bytes besides the data.
  std::size_t at = 8;
  std::uint64_t wanted = 0;
  bool header = false;
  const auto counter = std::make_unique<RowCounter>();
  while (true) {
    if (at + 12 > b.size()) return std::string(kPictureDamaged);
    const std::uint32_t length = be32(b, at);
    // The test above keeps this subtraction from wrapping.
    if (length > INT32_MAX || b.size() - at - 12 < length) return std::string(kPictureDamaged);
    const Bytes data = b.subspan(at + 8, length);
    const std::string_view type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    at += 12 + std::size_t{length};
    if (!header) {
      if (type != "IHDR" || length < 13) return std::string(kPictureDamaged);
      header = true;
      const std::uint64_t w = be32(data, 0), h = be32(data, 4);
      if (auto refused = size_refusal(w, h, max_pixels)) return refused;
      const std::uint8_t depth = data[8], color = data[9];
      // Samples per pixel by colour type; 0 marks the undefined types 1 and 5. Type 6 at depth 8
      // gives 4 × 8 = 32 bits per pixel.
      constexpr std::array<std::uint8_t, 7> kChannels = {1, 0, 3, 1, 2, 0, 4};
      if (color >= kChannels.size() || kChannels[color] == 0 || depth == 0 || depth > 16)
        return std::string(kPictureDamaged);
      wanted = png_raw_bytes(w, h, std::uint64_t{depth} * kChannels[color], data[12] != 0);
      continue;
    }
    // Consecutive IDAT chunks carry one zlib stream, so the same counter takes them in turn and
    // may stop in the middle of a code.
    if (type == "IDAT" && !counter->feed(data, wanted)) return std::string(kPictureDamaged);
    if (type == "IEND") break;
  }
  // Reaching IEND is not enough: the image data must also have filled the rows.
  if (counter->inflated() < wanted) return std::string(kPictureDamaged);
  return std::nullopt;
}

std::optional<std::string> jpeg_refusal(Bytes b, std::uint64_t max_pixels) {
  const std::optional<core::PixelSize> size = core::picture_pixel_size(b);
  if (!size) return std::string(kPictureDamaged);
  if (auto refused = size_refusal(size->width, size->height, max_pixels)) return refused;
  // Segments to the end marker; after a scan header, the entropy-coded data runs to the next
  // marker that is neither a stuffed 0xFF nor a restart.
  std::size_t at = 2;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) return std::string(kPictureDamaged);
    while (at + 1 < b.size() && b[at + 1] == 0xFF) ++at;
    // A break in this loop means the bytes ended early, and falls through to the damaged refusal.
    if (at + 1 >= b.size()) break;
    const std::uint8_t marker = b[at + 1];
    at += 2;
    if (marker == 0xD9) return std::nullopt;
    // These markers stand alone, with no length after them.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > b.size()) break;
    // The length counts its own two bytes, so less than 2 is invalid.
    const std::size_t length = (std::size_t{b[at]} << 8) | b[at + 1];
    if (length < 2 || b.size() - at < length) break;
    at += length;
    if (marker != 0xDA) continue;
    // Leaves `at` on the 0xFF of the next marker for the outer loop, which lets a file hold
    // several scans.
    while (at + 1 < b.size()) {
      if (b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)) break;
      ++at;
    }
  }
  return std::string(kPictureDamaged);
}

// Sub-blocks from `at` to their empty end; the place after it, or none when the bytes end first.
std::optional<std::size_t> skip_sub_blocks(Bytes b, std::size_t at) {
  while (at < b.size()) {
    const std::size_t length = b[at];
    ++at;
    if (length == 0) return at;
    if (b.size() - at < length) return std::nullopt;
    at += length;
  }
  return std::nullopt;
}

// A GIF's blocks through to its trailer.
bool gif_whole(Bytes b) {
  // Size of a colour table: 3 bytes for each of 2 to 256 colours. Flags 0xF7 give 3 << 8 = 768;
  // without the top bit there is no table.
  const auto table = [](std::uint8_t flags) -> std::size_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
  std::size_t at = 13 + table(b[10]);
  while (at < b.size()) {
    const std::uint8_t kind = b[at];
    if (kind == 0x3B) return true;
    if (kind == 0x21) {
      if (at + 2 > b.size()) return false;
      const auto next = skip_sub_blocks(b, at + 2);
      if (!next) return false;
      at = *next;
    } else if (kind == 0x2C) {
      if (b.size() - at < 11) return false;
      // A colour table cut short can put `at` past the end; skip_sub_blocks then returns none.
      at += 10 + table(b[at + 9]) + 1;  // the descriptor, its colours and the code size
      const auto next = skip_sub_blocks(b, at);
      if (!next) return false;
      at = *next;
    } else {
      return false;
    }
  }
  return false;
}

std::optional<std::string> decoded_refusal(Bytes b, std::uint64_t w, std::uint64_t h, std::uint64_t max_pixels) {
  // Comes before the decode, so an oversized picture is reported as too large and not as damaged.
  if (auto refused = size_refusal(w, h, max_pixels)) return refused;
  const core::PictureLimits limits{UINT32_MAX, max_pixels, UINT64_MAX};
  if (!core::decode_picture(b, limits, {64, 64})) return std::string(kPictureDamaged);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> picture_refusal(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  if (bytes.empty()) return std::string(kPictureEmpty);
  switch (core::picture_format(bytes)) {
    case core::PictureFormat::Unknown: return std::string(kNotAPicture);
    case core::PictureFormat::Png: return png_refusal(bytes, max_pixels);
    case core::PictureFormat::Jpeg: return jpeg_refusal(bytes, max_pixels);
    case core::PictureFormat::Gif:
      // 13 bytes cover the header and screen descriptor, which gif_whole and the size reads index
      // directly.
      if (bytes.size() < 13 || !gif_whole(bytes)) return std::string(kPictureDamaged);
      return decoded_refusal(bytes, le16(bytes, 6), le16(bytes, 8), max_pixels);
    case core::PictureFormat::Bmp:
      if (bytes.size() < 26) return std::string(kPictureDamaged);
      // A BMP height may be negative for rows stored top down. Widening first keeps the absolute
      // value of the lowest 32-bit number representable.
      return decoded_refusal(bytes, static_cast<std::uint64_t>(std::abs(std::int64_t{le32(bytes, 18)})),
                             static_cast<std::uint64_t>(std::abs(std::int64_t{le32(bytes, 22)})), max_pixels);
    default: return std::nullopt;
  }
}

}  // namespace tabulon::engine
