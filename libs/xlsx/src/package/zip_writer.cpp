#include "tabulon/xlsx/zip_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "tabulon/core/ascii.hpp"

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

// Large entries are deflated in fixed 1 MiB pieces on up to sixteen threads, each piece primed
// with the 32 KiB before it and ended on a byte boundary (a sync flush), so the pieces join
// into one stream. The pieces are fixed, not the thread count, so the bytes are too.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::size_t kWindow = 32768;
constexpr unsigned kMaxThreads = 16;

// `room` is the deflating's own output buffer, kept from piece to piece by the caller: a
// fresh one for each piece costs its pages again.
XlsxResult<std::string> deflate_piece(std::string_view data, std::size_t begin, std::size_t end,
                                      int level, std::string& room) {
  const bool last = end == data.size();
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::unexpected(XlsxError::zip("cannot start compression"));
  if (begin > 0) {
    const std::size_t from = begin - std::min(kWindow, begin);
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(data.data() + from),
                         static_cast<uInt>(begin - from));
  }
  // Room for the sync-flush marker beyond what a finished stream needs.
  const std::size_t bound = deflateBound(&zs, static_cast<uLong>(end - begin)) + 64;
  if (room.size() < bound) room.resize(bound);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + begin));
  zs.avail_in = static_cast<uInt>(end - begin);
  zs.next_out = reinterpret_cast<Bytef*>(room.data());
  zs.avail_out = static_cast<uInt>(bound);
  const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? rc == Z_STREAM_END : rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
  std::string out(room.data(), zs.total_out);
  deflateEnd(&zs);
  if (!done) return std::unexpected(XlsxError::zip("compression failed"));
  return out;
}

std::uint32_t crc_of(std::string_view data) {
  return static_cast<std::uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// The deflated bytes of an entry and the checksum of its bytes, each piece's taken beside its
// deflating and the pieces' joined.
XlsxResult<std::string> deflate_raw(std::string_view data, int level, std::uint32_t& crc) {
  const std::size_t pieces = std::max<std::size_t>(1, (data.size() + kPiece - 1) / kPiece);
  if (pieces == 1) {
    crc = crc_of(data);
    std::string room;
    return deflate_piece(data, 0, data.size(), level, room);
  }
  std::vector<XlsxResult<std::string>> packed(pieces, std::string());
  std::vector<std::uint32_t> crcs(pieces, 0);
  std::atomic<std::size_t> next{0};
  // An exception (out of memory) in a helper would end the program: keep it and throw it on
  // this thread once every helper has stopped.
  std::vector<std::exception_ptr> failures(pieces);
  auto work = [&] {
    std::string room;
    for (std::size_t i = next++; i < pieces; i = next++) {
      try {
        const std::size_t end = std::min(data.size(), (i + 1) * kPiece);
        crcs[i] = crc_of(data.substr(i * kPiece, end - i * kPiece));
        packed[i] = deflate_piece(data, i * kPiece, end, level, room);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const unsigned threads =
      std::min<unsigned>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
                          static_cast<unsigned>(pieces)});
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  crc = crcs[0];
  for (std::size_t i = 1; i < pieces; ++i) {
    const std::size_t length = std::min(data.size(), (i + 1) * kPiece) - i * kPiece;
    crc = static_cast<std::uint32_t>(crc32_combine(crc, crcs[i], static_cast<z_off_t>(length)));
  }
  std::string out;
  std::size_t total = 0;
  for (const auto& piece : packed) {
    if (!piece) return std::unexpected(piece.error());
    total += piece->size();
  }
  out.reserve(total);
  for (const auto& piece : packed) out += *piece;
  return out;
}

}  // namespace

XlsxStatus ZipWriter::add(std::string_view name, std::string_view data, Method method) {
  if (data.size() >= 0xFFFFFFFFu || name.size() > 0xFFFF)
    return std::unexpected(
        XlsxError::too_large(std::string(name.substr(0, 256)) + " is too large to store"));
  std::string packed;
  std::uint16_t method_code = 0;
  std::uint32_t crc = 0;
  if (method == Method::Deflated) {
    auto deflated = deflate_raw(data, data.size() >= kLargeEntry ? std::min(level_, 3) : level_, crc);
    if (!deflated) return std::unexpected(std::move(deflated).error());
    packed = std::move(*deflated);
    method_code = 8;
  } else {
    crc = crc_of(data);
  }
  std::string_view stored = method == Method::Deflated ? std::string_view(packed) : data;
  std::uint16_t flags = core::is_ascii(name) ? 0 : 0x0800;  // bit 11: the name is UTF-8
  std::uint64_t offset = body_.size();
  bool offset64 = offset >= 0xFFFFFFFF;

  // The fields from the flags to the name length stand alike in both headers.
  auto put_common = [&](std::string& out) {
    put16(out, flags);
    put16(out, method_code);
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, stored.size());
    put32(out, data.size());
    put16(out, name.size());
  };

  put32(body_, 0x04034b50);
  put16(body_, 20);
  put_common(body_);
  put16(body_, 0);
  body_.append(name);
  body_.append(stored);

  put32(directory_, 0x02014b50);
  put16(directory_, offset64 ? 45 : 20);  // made by
  put16(directory_, offset64 ? 45 : 20);  // needed
  put_common(directory_);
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
