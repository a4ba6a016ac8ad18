// Builds ZIP archives for tests and damages them in chosen ways.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/xlsx/zip_writer.hpp"

namespace tabulon::xlsx::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string make_zip(const Entries& entries,
                            ZipWriter::Method method = ZipWriter::Method::Deflated) {
  ZipWriter zip;
  for (const auto& [name, data] : entries) {
    auto added = zip.add(name, data, method);
    if (!added) return {};
  }
  return std::move(zip).finish();
}

inline void put32_at(std::string& zip, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// The offset of the central-directory record of entry `index` (archives without comments).
inline std::size_t central_record(const std::string& zip, std::size_t index) {
  std::size_t at = zip.find(std::string("PK\x01\x02", 4));
  for (std::size_t i = 0; i < index; ++i) at = zip.find(std::string("PK\x01\x02", 4), at + 4);
  return at;
}

/// Rewrites the uncompressed size that entry `index` declares, in both headers.
inline void declare_size(std::string& zip, std::size_t index, std::uint32_t size) {
  std::size_t central = central_record(zip, index);
  put32_at(zip, central + 24, size);
  std::uint32_t local = static_cast<std::uint8_t>(zip[central + 42]) |
                        static_cast<std::uint8_t>(zip[central + 43]) << 8 |
                        static_cast<std::uint8_t>(zip[central + 44]) << 16 |
                        static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip[central + 45]))
                            << 24;
  put32_at(zip, local + 22, size);
}

/// A raw deflate stream of `size` zero bytes, made a mebibyte at a time.
inline std::string deflated_zeros(std::size_t size) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string zeros(1u << 20, '\0');
  std::string out;
  char buf[1 << 16];
  for (std::size_t done = 0; done < size; done += zeros.size()) {
    bool last = done + zeros.size() >= size;
    zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
    zs.avail_in = static_cast<uInt>(zeros.size());
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf);
      zs.avail_out = sizeof buf;
      deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buf, sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0 || zs.avail_in > 0);
  }
  deflateEnd(&zs);
  return out;
}

/// Marks entry `index`, stored as already-deflated bytes, as deflated in both headers.
inline void mark_deflated(std::string& zip, std::size_t index) {
  std::size_t central = central_record(zip, index);
  zip[central + 10] = 8;
  std::uint32_t local = static_cast<std::uint8_t>(zip[central + 42]) |
                        static_cast<std::uint8_t>(zip[central + 43]) << 8 |
                        static_cast<std::uint8_t>(zip[central + 44]) << 16 |
                        static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip[central + 45]))
                            << 24;
  zip[local + 8] = 8;
}

}  // namespace tabulon::xlsx::testing
