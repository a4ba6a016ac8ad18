// Writes a ZIP archive in memory, byte for byte the same for the same entries: fixed
// timestamps, no extra fields unless ZIP64 needs them, entries in the order added.
//
//   ZipWriter zip;
//   if (auto added = zip.add("[Content_Types].xml", types); !added) return added.error();
//   std::string archive = std::move(zip).finish();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

class ZipWriter {
 public:
  enum class Method : std::uint8_t { Stored, Deflated };

  /// Deflate level 1 (fastest) to 9 (smallest). Entries of `kLargeEntry` bytes or more use
  /// at most level 3: on generated sheet data the higher levels take several times as long
  /// for about a tenth less size.
  explicit ZipWriter(int deflate_level = 6) : level_(deflate_level) {}
  static constexpr std::size_t kLargeEntry = std::size_t{16} << 20;

  /// Appends an entry. An entry of 4 GiB or more is refused with TooLarge.
  [[nodiscard]] XlsxStatus add(std::string_view name, std::string_view data,
                               Method method = Method::Deflated);
  /// The number of entries added.
  [[nodiscard]] std::uint64_t size() const noexcept { return count_; }
  /// The archive: local entries, central directory and end records (ZIP64 when needed).
  [[nodiscard]] std::string finish() &&;

 private:
  int level_;
  std::uint64_t count_ = 0;
  std::string body_;
  std::string directory_;
};

}  // namespace tabulon::xlsx
