/*
 * Builds a ZIP archive in memory in two growing buffers: an add call appends a local header and
 * the stored bytes to one, and the matching central directory entry to the other. finish joins the
 * two and closes the archive with the end records, so it comes last, after the adds. Numbers go
 * out low byte first through put16, on which put32 and put64 build. ZIP64 fields appear just where
 * an offset, a size or the entry count no longer fits its classic field.
 */
#include "tabulon/xlsx/zip_writer.hpp"

#include <zlib.h>

namespace tabulon::xlsx {

namespace {

constexpr std::uint16_t kDosTime = 0;       // 00:00:00
constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01, the earliest the format knows

void put16(std::string& out, std::uint64_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}
void put64(std::string& out, std::uint64_t v) {
  put32(out, v & 0xFFFFFFFF);
  put32(out, v >> 32);
}

XlsxResult<std::string> deflate_raw(std::string_view data, int level) {
  z_stream zs{};
  // Negative window bits make zlib emit a bare deflate stream without a header or checksum of its
  // own, which is the form a ZIP entry holds.
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::unexpected(XlsxError::zip("cannot start compression"));
  // deflateBound covers the worst case, so a single deflate call with Z_FINISH can end the stream;
  // the resize below cuts the buffer to the bytes produced.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::unexpected(XlsxError::zip("compression failed"));
  return out;
}

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

XlsxStatus ZipWriter::add(std::string_view name, std::string_view data, Method method) {
  // 0xFFFFFFFF itself is refused too, since in a 32-bit ZIP size field that value says the real
  // size stands in a ZIP64 field.
  if (data.size() >= 0xFFFFFFFFu || name.size() > 0xFFFF)
    return std::unexpected(
        XlsxError::too_large(std::string(name.substr(0, 256)) + " is too large to store"));
  std::string packed;
  std::uint16_t method_code = 0;
  if (method == Method::Deflated) {
    auto deflated = deflate_raw(data, level_);
    if (!deflated) return std::unexpected(std::move(deflated).error());
    packed = std::move(*deflated);
    method_code = 8;
  }
  std::string_view stored = method == Method::Deflated ? std::string_view(packed) : data;
  auto crc = crc32_z(0L, reinterpret_cast<const Bytef*>(data.data()), data.size());
  std::uint16_t flags = is_ascii(name) ? 0 : 0x0800;  // bit 11: the name is UTF-8
  std::uint64_t offset = body_.size();
  bool offset64 = offset >= 0xFFFFFFFF;

  put32(body_, 0x04034b50);
  put16(body_, 20);
  put16(body_, flags);
  put16(body_, method_code);
  put16(body_, kDosTime);
  put16(body_, kDosDate);
  put32(body_, crc);
  put32(body_, stored.size());
  put32(body_, data.size());
  put16(body_, name.size());
  put16(body_, 0);
  body_.append(name);
  body_.append(stored);

  put32(directory_, 0x02014b50);
  put16(directory_, offset64 ? 45 : 20);  // made by
  put16(directory_, offset64 ? 45 : 20);  // needed
  put16(directory_, flags);
  put16(directory_, method_code);
  put16(directory_, kDosTime);
  put16(directory_, kDosDate);
  put32(directory_, crc);
  put32(directory_, stored.size());
  put32(directory_, data.size());
  put16(directory_, name.size());
  // The ZIP64 extra field takes a 2-byte tag, a 2-byte length and the 8-byte offset: 12 bytes.
  put16(directory_, offset64 ? 12 : 0);
  put16(directory_, 0);  // comment
  put16(directory_, 0);  // disk
  put16(directory_, 0);  // internal attributes
  put32(directory_, 0);  // external attributes
  put32(directory_, offset64 ? 0xFFFFFFFF : offset);
  directory_.append(name);
  if (offset64) {
    put16(directory_, 0x0001);
    put16(directory_, 8);
    put64(directory_, offset);
  }
  ++count_;
  return {};
}

std::string ZipWriter::finish() && {
  std::string out = std::move(body_);
  std::uint64_t cd_offset = out.size();
  std::uint64_t cd_size = directory_.size();
  out.append(directory_);
  bool zip64 = count_ >= 0xFFFF || cd_offset >= 0xFFFFFFFF || cd_size >= 0xFFFFFFFF;
  if (zip64) {
    std::uint64_t end64 = out.size();
    put32(out, 0x06064b50);
    // Counted from the next field on: 2 + 2 + 4 + 4 bytes, then four 8-byte values, make 44.
    put64(out, 44);  // size of the rest of this record
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count_);
    put64(out, count_);
    put64(out, cd_size);
    put64(out, cd_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, end64);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? 0xFFFF : count_);
  put16(out, zip64 ? 0xFFFF : count_);
  put32(out, zip64 ? 0xFFFFFFFF : cd_size);
  put32(out, zip64 ? 0xFFFFFFFF : cd_offset);
  put16(out, 0);
  return out;
}

}  // namespace tabulon::xlsx
