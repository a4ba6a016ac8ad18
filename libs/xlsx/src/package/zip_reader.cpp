// Only the central directory is trusted for names and sizes; local headers are consulted for
// where the data starts. Every offset and length read from the file is checked against the
// bytes present before it is used, and output stops at the caller's cap whatever the headers
// declare, so a false size or a highly compressed entry costs at most cap + 1 bytes.

#include "package/zip_reader.hpp"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "tabulon/core/worker_pool.hpp"

namespace tabulon::xlsx::detail {

namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}
std::uint64_t u64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(u32(b, at)) | static_cast<std::uint64_t>(u32(b, at + 4)) << 32;
}

XlsxError zip_error(std::string message) { return XlsxError::zip(std::move(message)); }

// Deflate expands a byte to at most about 1032: a declared size within that of the data may
// be reserved whole, as the streaming path would grow to it anyway.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

bool fits_one_pass(const ZipEntry& entry, std::uint64_t cap, std::uint64_t reserve_limit) {
  return entry.uncompressed_size > 0 && entry.uncompressed_size <= cap &&
         (entry.uncompressed_size <= reserve_limit ||
          entry.uncompressed_size / kMaxDeflateRatio <= entry.compressed_size);
}

// The whole raw deflate stream at once into a buffer of the declared size; nothing when the
// stream is damaged or does not fit it.
std::optional<std::string> inflate_one_pass(std::string_view data, std::uint64_t size) {
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  if (!inflater) return std::nullopt;
  std::string out;
  std::size_t produced = 0;
  libdeflate_result rc = LIBDEFLATE_BAD_DATA;
  out.resize_and_overwrite(static_cast<std::size_t>(size), [&](char* buffer, std::size_t n) {
    // Every page is written once, in order: in 2 MiB pages a part of megabytes costs a few
    // faults instead of one each 4 KiB, which beside other parts' readers took as long as
    // the inflating.
    core::advise_huge_pages(buffer, n);
    rc = libdeflate_deflate_decompress(inflater.get(), data.data(), data.size(), buffer, n, &produced);
    return rc == LIBDEFLATE_SUCCESS ? produced : 0;
  });
  if (rc != LIBDEFLATE_SUCCESS) return std::nullopt;
  return out;
}

struct Directory {
  std::uint64_t count = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

XlsxResult<Directory> find_directory(std::string_view bytes) {
  if (bytes.size() < kEndSize)
    return std::unexpected(zip_error("end of central directory not found"));
  std::size_t lowest = bytes.size() >= kEndSize + 0xFFFF ? bytes.size() - kEndSize - 0xFFFF : 0;
  std::size_t at = bytes.size() - kEndSize;
  // The end record closest to the end whose comment reaches exactly to the end of the file, so
  // a signature inside an archive comment is not taken for the record.
  for (;; --at) {
    if (u32(bytes, at) == kEndSig && at + kEndSize + u16(bytes, at + 20) == bytes.size()) break;
    if (at == lowest) return std::unexpected(zip_error("end of central directory not found"));
  }
  Directory dir{u16(bytes, at + 10), u32(bytes, at + 12), u32(bytes, at + 16)};
  bool wants_zip64 = dir.count == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF;
  if (wants_zip64 && at >= 20 && u32(bytes, at - 20) == kZip64LocatorSig) {
    std::uint64_t end64 = u64(bytes, at - 20 + 8);
    if (end64 > bytes.size() || bytes.size() - end64 < 56 || u32(bytes, end64) != kZip64EndSig)
      return std::unexpected(zip_error("damaged ZIP64 end of central directory"));
    dir = {u64(bytes, end64 + 32), u64(bytes, end64 + 40), u64(bytes, end64 + 48)};
  }
  if (dir.offset > bytes.size() || dir.size > bytes.size() - dir.offset)
    return std::unexpected(
        zip_error("central directory lies outside the file (the file may be truncated)"));
  if (dir.count > dir.size / kCentralSize)
    return std::unexpected(zip_error("central directory is shorter than its entry count"));
  return dir;
}

// Reads the ZIP64 extended-information field for the values whose 32-bit field is saturated.
bool apply_zip64_extra(std::string_view extra, ZipEntry& entry) {
  std::size_t p = 0;
  while (p + 4 <= extra.size()) {
    std::uint16_t id = u16(extra, p);
    std::uint16_t len = u16(extra, p + 2);
    if (p + 4 + len > extra.size()) return false;
    if (id == 0x0001) {
      std::string_view field = extra.substr(p + 4, len);
      std::size_t q = 0;
      for (std::uint64_t* value :
           {&entry.uncompressed_size, &entry.compressed_size, &entry.local_offset}) {
        if (*value != 0xFFFFFFFF) continue;
        if (q + 8 > field.size()) return false;
        *value = u64(field, q);
        q += 8;
      }
      return true;
    }
    p += 4 + len;
  }
  return true;
}


// What the fast inflater made of an entry's data.
struct FastInflate {
  bool finished = false;       // the stream ended; `crc` is that of every byte
  bool stopped = false;        // the sink stopped, or more than the cap came out
  std::uint64_t produced = 0;  // bytes handed over (counted past the cap when it stopped there)
  std::uint32_t crc = 0;
};

// Inflates raw deflate data with ISA-L (several times zlib's speed), handing `sink` slices of
// `out` as `ZipArchive::stream` does. Damaged or cut-off data ends it unfinished, with what
// was handed over before. Without `with_crc` the CRC is left to the caller.
FastInflate inflate_fast(std::string_view data, std::string& out, std::uint64_t cap,
                         const std::function<bool(std::string_view)>& sink, const StreamRoom& room,
                         bool with_crc) {
  FastInflate result;
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  const auto* in = reinterpret_cast<const std::uint8_t*>(data.data());
  std::uint64_t in_left = data.size();
  std::span<char> area = room ? room() : std::span<char>(out);
  std::size_t filled = 0;
  const auto hand_over = [&] {
    if (filled == 0) return true;
    result.produced += filled;
    const bool go_on = result.produced <= cap && sink(std::string_view(area.data(), filled));
    filled = 0;
    return go_on;
  };
  for (;;) {
    if (state->avail_in == 0 && in_left > 0) {
      const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(in_left, std::uint32_t{1} << 30));
      state->next_in = const_cast<std::uint8_t*>(in);
      state->avail_in = chunk;
      in += chunk;
      in_left -= chunk;
    }
    if (filled == area.size()) {
      if (!hand_over()) {
        result.stopped = true;
        return result;
      }
      if (room) area = room();
    }
    // A slice at a time, so the CRC reads bytes still in cache.
    constexpr std::size_t kSlice = std::size_t{1} << 18;
    const std::size_t free = std::min<std::size_t>(area.size() - filled, kSlice);
    state->next_out = reinterpret_cast<std::uint8_t*>(area.data() + filled);
    state->avail_out = static_cast<std::uint32_t>(free);
    const int rc = isal_inflate(state.get());
    const std::size_t fresh = free - state->avail_out;
    if (with_crc) result.crc = libdeflate_crc32(result.crc, area.data() + filled, fresh);
    filled += fresh;
    if (rc < 0) return result;  // damaged: the caller names the fault
    if (state->block_state == ISAL_BLOCK_FINISH) break;
    if (fresh == 0 && state->avail_in == 0 && in_left == 0) return result;  // the data ran out
  }
  if (!hand_over()) result.stopped = true;
  else result.finished = true;
  return result;
}

}  // namespace

namespace {

// Where an entry's local header and data end. Data said to run past the end of the file is a
// cut or damaged size, read for the salvage: only its header counts.
std::uint64_t entry_end(std::string_view bytes, const ZipEntry& entry) {
  const std::uint64_t at = entry.local_offset;
  if (at > bytes.size() || bytes.size() - at < kLocalSize) return at;
  const std::uint64_t data_at = at + kLocalSize + u16(bytes, at + 26) + u16(bytes, at + 28);
  if (data_at > bytes.size() || bytes.size() - data_at < entry.compressed_size) return data_at;
  return data_at + entry.compressed_size;
}

// Entries whose headers or data lie over each other: one compressed stream read as many
// entries inflates past any budget a package's size suggests, so such an archive is refused
// whole before anything is inflated.
std::optional<XlsxError> overlap_error(std::string_view bytes, const std::vector<ZipEntry>& entries) {
  std::vector<std::uint32_t> order(entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) {
              return entries[a].local_offset != entries[b].local_offset ? entries[a].local_offset < entries[b].local_offset
                                                                        : a < b;
            });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const ZipEntry& before = entries[order[k - 1]];
    const ZipEntry& after = entries[order[k]];
    if (after.local_offset >= entry_end(bytes, before) && after.local_offset != before.local_offset) continue;
    return zip_error("zip entries `" + std::string(before.name.substr(0, 200)) + "` and `" +
                     std::string(after.name.substr(0, 200)) + "` share their data (a zip bomb's trick)");
  }
  return std::nullopt;
}

}  // namespace

XlsxResult<ZipArchive> ZipArchive::open(std::string_view bytes, std::uint64_t max_entries) {
  auto dir = find_directory(bytes);
  if (!dir) return std::unexpected(std::move(dir).error());
  if (dir->count > max_entries)
    return std::unexpected(XlsxError::too_large(std::to_string(dir->count) + " zip entries"));
  ZipArchive archive;
  archive.bytes_ = bytes;
  archive.entries_.reserve(static_cast<std::size_t>(dir->count));
  std::string_view cd = bytes.substr(dir->offset, dir->size);
  std::size_t p = 0;
  for (std::uint64_t i = 0; i < dir->count; ++i) {
    if (cd.size() - p < kCentralSize || u32(cd, p) != kCentralSig)
      return std::unexpected(zip_error("damaged central directory entry " + std::to_string(i)));
    std::size_t name_len = u16(cd, p + 28);
    std::size_t extra_len = u16(cd, p + 30);
    std::size_t comment_len = u16(cd, p + 32);
    if (cd.size() - p - kCentralSize < name_len + extra_len + comment_len)
      return std::unexpected(zip_error("damaged central directory entry " + std::to_string(i)));
    ZipEntry entry;
    entry.flags = u16(cd, p + 8);
    entry.method = u16(cd, p + 10);
    entry.crc = u32(cd, p + 16);
    entry.compressed_size = u32(cd, p + 20);
    entry.uncompressed_size = u32(cd, p + 24);
    entry.local_offset = u32(cd, p + 42);
    entry.name = cd.substr(p + kCentralSize, name_len);
    if (!apply_zip64_extra(cd.substr(p + kCentralSize + name_len, extra_len), entry))
      return std::unexpected(zip_error("damaged ZIP64 field in entry " + std::to_string(i)));
    archive.entries_.push_back(entry);
    p += kCentralSize + name_len + extra_len + comment_len;
  }
  if (auto overlap = overlap_error(bytes, archive.entries_)) return std::unexpected(std::move(*overlap));
  return archive;
}

XlsxResult<std::string> ZipArchive::read(const ZipEntry& entry, std::uint64_t cap,
                                         std::uint64_t reserve_limit, std::string* salvaged) const {
  if (entry.flags & 0x0001)
    return std::unexpected(zip_error("encrypted entries are not supported"));
  if (entry.method != 0 && entry.method != 8)
    return std::unexpected(
        zip_error("unsupported compression method " + std::to_string(entry.method)));
  std::uint64_t at = entry.local_offset;
  if (at > bytes_.size() || bytes_.size() - at < kLocalSize || u32(bytes_, at) != kLocalSig)
    return std::unexpected(zip_error("local header not found"));
  std::uint64_t data_at = at + kLocalSize + u16(bytes_, at + 26) + u16(bytes_, at + 28);
  if (data_at > bytes_.size())
    return std::unexpected(zip_error("entry data is cut short (the file may be truncated)"));
  // Data running past the end of the file is read as far as it goes, for the salvage.
  const bool cut_off = bytes_.size() - data_at < entry.compressed_size;
  std::string_view data = bytes_.substr(data_at, entry.compressed_size);
  std::uint64_t want = cap + 1;

  std::string out;
  uLong crc = crc32_z(0L, nullptr, 0);
  // Inflaters differ on damaged data (one accepts what another refuses, or stops at another
  // byte), so damage found here is read again as `stream` reads it: the fault named, the
  // bytes salvaged and a passed cap are those of a streamed read of the entry.
  auto damaged = [&](std::string message) -> XlsxResult<std::string> {
    std::string kept;
    auto streamed = stream(entry, std::numeric_limits<std::uint64_t>::max(), [&](std::string_view slice) {
      kept.append(slice.substr(0, static_cast<std::size_t>(want - kept.size())));
      return kept.size() < want;
    });
    if (kept.size() >= want) return kept;  // past the cap: the caller refuses it, as any larger entry
    if (salvaged != nullptr) *salvaged = std::move(kept);
    return std::unexpected(streamed ? zip_error(std::move(message)) : std::move(streamed).error());
  };
  if (entry.method == 0) {
    out.assign(data.substr(0, std::min<std::uint64_t>(data.size(), want)));
    if (out.size() > cap) return out;
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data()), out.size());
    if (cut_off) return damaged("entry data is cut short (the file may be truncated)");
  } else {
    // An intact entry inflates in one pass at its declared size; anything the one-pass
    // inflater refuses goes the streaming way below, which names the fault and keeps what
    // came out before it.
    if (!cut_off && fits_one_pass(entry, cap, reserve_limit)) {
      if (auto whole = inflate_one_pass(data, entry.uncompressed_size)) {
        if (libdeflate_crc32(0, whole->data(), whole->size()) != entry.crc) return damaged("CRC mismatch");
        return std::move(*whole);
      }
    }
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
      return std::unexpected(zip_error("cannot start decompression"));
    struct End {
      z_stream* zs;
      ~End() { inflateEnd(zs); }
    } end{&zs};
    // The buffer is grown without zero-filling: inflate writes every byte that is kept.
    const auto grow_to = [&out](std::uint64_t size) {
      out.resize_and_overwrite(static_cast<std::size_t>(size), [](char*, std::size_t n) { return n; });
    };
    grow_to(std::clamp<std::uint64_t>(std::min(entry.uncompressed_size, reserve_limit), 1, want));
    std::size_t produced = 0;
    const auto* in = reinterpret_cast<const Bytef*>(data.data());
    std::uint64_t in_left = data.size();
    for (;;) {
      if (zs.avail_in == 0 && in_left > 0) {
        auto chunk =
            static_cast<uInt>(std::min<std::uint64_t>(in_left, std::numeric_limits<uInt>::max()));
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = chunk;
        in += chunk;
        in_left -= chunk;
      }
      if (produced == out.size()) {
        if (produced >= want) break;  // cap + 1 bytes are out: the caller refuses the entry
        // An honest entry needs one step to its declared size; a false one grows by doubling,
        // so the cap is reached after a logarithmic number of copies either way.
        std::uint64_t grown = std::max<std::uint64_t>(out.size() * 2, 65536);
        if (entry.uncompressed_size >= produced)
          grown = std::max<std::uint64_t>(grown, entry.uncompressed_size + 1);
        grow_to(std::min<std::uint64_t>(grown, want));
      }
      // Inflated a slice at a time so the CRC reads bytes still in cache.
      constexpr std::size_t kSlice = std::size_t{1} << 18;
      std::size_t room = std::min<std::size_t>(out.size() - produced, kSlice);
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = static_cast<uInt>(room);
      int rc = inflate(&zs, Z_NO_FLUSH);
      const std::size_t fresh = room - zs.avail_out;
      // Checked while the bytes just written are still in cache.
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data() + produced), fresh);
      produced += fresh;
      if (rc == Z_STREAM_END) break;
      if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0)
        return damaged(cut_off ? "entry data is cut short (the file may be truncated)"
                               : "unexpected end of compressed data (the file may be truncated)");
      if (rc == Z_DATA_ERROR)
        return damaged(std::string("invalid compressed data: ") + (zs.msg ? zs.msg : ""));
      if (rc != Z_OK && rc != Z_BUF_ERROR)
        return std::unexpected(zip_error("decompression failed"));
    }
    out.resize(produced);
    if (out.size() > cap) return out;
    if (cut_off) return damaged("entry data is cut short (the file may be truncated)");
  }
  if (crc != entry.crc) return damaged("CRC mismatch");
  return out;
}

std::optional<std::string_view> ZipArchive::deflated_data(const ZipEntry& entry) const noexcept {
  if ((entry.flags & 0x0001) || entry.method != 8) return std::nullopt;
  const std::uint64_t at = entry.local_offset;
  if (at > bytes_.size() || bytes_.size() - at < kLocalSize || u32(bytes_, at) != kLocalSig) return std::nullopt;
  const std::uint64_t data_at = at + kLocalSize + u16(bytes_, at + 26) + u16(bytes_, at + 28);
  if (data_at > bytes_.size() || bytes_.size() - data_at < entry.compressed_size) return std::nullopt;
  return bytes_.substr(data_at, entry.compressed_size);
}

XlsxResult<std::uint64_t> ZipArchive::stream(const ZipEntry& entry, std::uint64_t cap,
                                              const std::function<bool(std::string_view)>& sink,
                                              const StreamRoom& room, std::optional<std::uint32_t>* crc_left) const {
  if (crc_left != nullptr) crc_left->reset();
  if (entry.flags & 0x0001) return std::unexpected(zip_error("encrypted entries are not supported"));
  if (entry.method != 0 && entry.method != 8)
    return std::unexpected(zip_error("unsupported compression method " + std::to_string(entry.method)));
  std::uint64_t at = entry.local_offset;
  if (at > bytes_.size() || bytes_.size() - at < kLocalSize || u32(bytes_, at) != kLocalSig)
    return std::unexpected(zip_error("local header not found"));
  std::uint64_t data_at = at + kLocalSize + u16(bytes_, at + 26) + u16(bytes_, at + 28);
  if (data_at > bytes_.size()) return std::unexpected(zip_error("entry data is cut short (the file may be truncated)"));
  const bool cut_off = bytes_.size() - data_at < entry.compressed_size;
  const std::string_view data = bytes_.substr(data_at, entry.compressed_size);
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::uint64_t produced = 0;
  std::uint32_t crc = 0;  // libdeflate's CRC-32 is zlib's, several times faster
  if (entry.method == 0) {
    const std::string_view kept = data.substr(0, std::min<std::uint64_t>(data.size(), cap + 1));
    for (std::size_t i = 0; i < kept.size(); i += kChunk) {
      const std::string_view slice = kept.substr(i, kChunk);
      produced += slice.size();
      if (produced > cap) return produced;
      crc = libdeflate_crc32(crc, slice.data(), slice.size());
      if (!sink(slice)) return produced;
    }
    if (cut_off) return std::unexpected(zip_error("entry data is cut short (the file may be truncated)"));
  } else {
    std::string out;
    out.resize_and_overwrite(kChunk, [](char*, std::size_t n) { return n; });
    // The fast inflater goes first; whatever it cannot finish (damage, a cut-off entry) is
    // inflated again by zlib, which names the fault, and only its bytes past the ones
    // already handed over go on.
    const bool leave_crc = crc_left != nullptr && room;
    const FastInflate fast = inflate_fast(data, out, cap, sink, room, !leave_crc);
    if (fast.stopped) return fast.produced;
    if (fast.finished && !cut_off) {
      if (leave_crc) {
        *crc_left = entry.crc;
        return fast.produced;
      }
      if (fast.crc != entry.crc) return std::unexpected(zip_error("CRC mismatch"));
      return fast.produced;
    }
    const std::uint64_t skip = fast.produced;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return std::unexpected(zip_error("cannot start decompression"));
    struct End {
      z_stream* zs;
      ~End() { inflateEnd(zs); }
    } end{&zs};
    std::size_t filled = 0;
    const auto* in = reinterpret_cast<const Bytef*>(data.data());
    std::uint64_t in_left = data.size();
    std::uint64_t inflated = 0;  // by zlib, the bytes already handed over included
    // Hands over what is in the buffer; false when the sink stopped or the cap is passed.
    const auto hand_over = [&] {
      if (filled == 0) return true;
      const std::uint64_t start = inflated;
      inflated += filled;
      const std::size_t from = start >= skip ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(skip - start, filled));
      const std::size_t fresh = filled - from;
      filled = 0;
      if (fresh == 0) return true;
      produced += fresh;
      if (produced > cap) return false;
      return sink(std::string_view(out.data() + from, fresh));
    };
    produced = skip;
    for (;;) {
      if (zs.avail_in == 0 && in_left > 0) {
        auto chunk = static_cast<uInt>(std::min<std::uint64_t>(in_left, std::numeric_limits<uInt>::max()));
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = chunk;
        in += chunk;
        in_left -= chunk;
      }
      if (filled == out.size() && !hand_over()) return produced;
      // Inflated a slice at a time so the CRC reads bytes still in cache.
      constexpr std::size_t kSlice = std::size_t{1} << 18;
      const std::size_t free = std::min<std::size_t>(out.size() - filled, kSlice);
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
      zs.avail_out = static_cast<uInt>(free);
      const int rc = inflate(&zs, Z_NO_FLUSH);
      const std::size_t fresh = free - zs.avail_out;
      crc = libdeflate_crc32(crc, out.data() + filled, fresh);
      filled += fresh;
      if (rc == Z_STREAM_END) break;
      const bool ran_dry = rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0;
      if (ran_dry || rc == Z_DATA_ERROR) {
        // What came out before the fault is handed over, as a read salvages it.
        if (!hand_over()) return produced;
        if (rc == Z_DATA_ERROR)
          return std::unexpected(zip_error(std::string("invalid compressed data: ") + (zs.msg ? zs.msg : "")));
        return std::unexpected(zip_error(cut_off ? "entry data is cut short (the file may be truncated)"
                                                 : "unexpected end of compressed data (the file may be truncated)"));
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(zip_error("decompression failed"));
    }
    if (!hand_over()) return produced;
    if (cut_off) return std::unexpected(zip_error("entry data is cut short (the file may be truncated)"));
  }
  if (crc != entry.crc) return std::unexpected(zip_error("CRC mismatch"));
  return produced;
}

}  // namespace tabulon::xlsx::detail
