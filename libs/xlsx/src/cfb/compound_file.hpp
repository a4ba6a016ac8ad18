// The compound-file reader: a small file system of sectors, allocation tables and a directory
// of named streams, read from bytes held in memory. Every sector number, chain and directory
// link is checked against the file and its tables; chains and the directory walk cannot loop.
//
//   auto file = cfb_open(bytes);                          // CfbResult<CompoundFile>
//   auto info = cfb_read_stream(*file, "EncryptionInfo"); // CfbResult<std::optional<std::string>>
//   if (info && *info) use(**info);
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::xlsx {

/// A failure of the compound-file reader: the text callers place into their own error.
template <class T>
using CfbResult = std::expected<T, std::string>;

inline constexpr std::uint32_t kCfbEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kCfbNoStream = 0xFFFFFFFF;
/// Sector numbers from here up are markers, never sectors.
inline constexpr std::uint32_t kCfbFirstSpecial = 0xFFFFFFFA;
/// The most bytes one chain or one stream may give.
inline constexpr std::uint64_t kCfbMaxStreamBytes = 1'073'741'824;

/// One 128-byte directory record. Object type: 1 storage, 2 stream, 5 root storage.
struct DirectoryEntry {
  std::string name;  ///< UTF-8; unpaired surrogates read as U+FFFD
  std::uint64_t size = 0;
  std::uint32_t left = kCfbNoStream;
  std::uint32_t right = kCfbNoStream;
  std::uint32_t child = kCfbNoStream;
  std::uint32_t start = kCfbEndOfChain;
  std::uint8_t type = 0;
};

/// An opened compound file. It borrows the bytes: they must outlive it, unchanged.
struct CompoundFile {
  std::string_view bytes;
  std::vector<std::uint32_t> fat;       ///< next sector of every sector, in DIFAT order
  std::vector<std::uint32_t> mini_fat;  ///< next mini sector of every mini sector
  std::vector<DirectoryEntry> directory;  ///< file order; entry 0 is the root storage
  std::uint32_t sector_size = 512;        ///< 512 or 4096
  std::uint32_t mini_cutoff = 4096;       ///< streams smaller than this live in the mini stream
};

/// Opens the file: header, DIFAT, FAT, directory and mini FAT.
[[nodiscard]] CfbResult<CompoundFile> cfb_open(std::string_view bytes);
/// The stream of that name among the root's direct children (ASCII case ignored), or nothing.
[[nodiscard]] CfbResult<std::optional<DirectoryEntry>> cfb_find_stream(const CompoundFile& file,
                                                                      std::string_view name);
/// The stream's bytes, exactly its declared size; nothing when there is no such stream.
[[nodiscard]] CfbResult<std::optional<std::string>> cfb_read_stream(const CompoundFile& file,
                                                                   std::string_view name);
/// The stream's bytes in place in the file, when its sectors lie one after another (as most
/// writers lay a large stream out): what `cfb_read_stream` would copy, without the copy.
/// Nothing when they do not, or when the stream is missing, small or damaged: then
/// `cfb_read_stream` reads it and names any fault.
[[nodiscard]] std::optional<std::string_view> cfb_stream_in_place(const CompoundFile& file, std::string_view name);
/// The sectors of a chain from `start`, whole sectors until `limit` bytes (capped at 1 GiB).
[[nodiscard]] CfbResult<std::string> cfb_read_chain(const CompoundFile& file, std::uint32_t start,
                                                    std::uint64_t limit);
/// The 64-byte mini sectors of a chain inside the mini stream's bytes.
[[nodiscard]] CfbResult<std::string> cfb_read_mini_chain(const CompoundFile& file,
                                                         std::string_view mini_stream,
                                                         std::uint32_t start, std::uint64_t limit);

namespace detail {
/// The name of a directory record: the length field says how many UTF-16 units count.
[[nodiscard]] std::string cfb_entry_name(std::string_view record);
[[nodiscard]] bool cfb_names_equal(std::string_view a, std::string_view b) noexcept;
[[nodiscard]] std::uint32_t cfb_u32(std::string_view bytes, std::size_t at) noexcept;
}  // namespace detail

}  // namespace tabulon::xlsx
