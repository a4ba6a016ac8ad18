/*
 * Turns the raw bytes of a compound file into tables and then serves streams from them. cfb_open
 * checks the header, joins the FAT sectors into one table and reads the directory and mini FAT
 * through it, so these steps can't change places. A lookup walks the root's sibling tree to an
 * entry, whose size against the cutoff decides between the file's own sectors and the mini stream.
 * Both kinds of chain go through read_chain with a different table, region, offset and set of
 * texts. Failures come back as text in the result.
 */
#include "cfb/compound_file.hpp"

#include <algorithm>
#include <cstring>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::size_t kHeaderDifatAt = 76;
// 76 + 4 * 109 = 512, so the list fills the header exactly to the end of its first 512 bytes.
constexpr std::size_t kHeaderDifatCount = 109;
constexpr std::uint32_t kMaxDifatSectors = 65'536;
constexpr std::uint64_t kMiniSectorSize = 64;

std::unexpected<std::string> damaged(std::string_view reason) {
  return std::unexpected("damaged compound file: " + std::string(reason));
}

// Little-endian. The unsigned char casts keep bytes from 0x80 up from sign-extending into the high
// bits. There is no bounds check: the caller must know that at + 1 is inside.
std::uint16_t u16(std::string_view bytes, std::size_t at) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

DirectoryEntry read_entry(std::string_view record, bool large_sizes) {
  DirectoryEntry entry;
  entry.name = detail::cfb_entry_name(record);
  entry.type = static_cast<std::uint8_t>(record[66]);
  entry.left = detail::cfb_u32(record, 68);
  entry.right = detail::cfb_u32(record, 72);
  entry.child = detail::cfb_u32(record, 76);
  entry.start = detail::cfb_u32(record, 116);
  entry.size = detail::cfb_u32(record, 120);
  // Without large_sizes the upper half is ignored, so leftover bytes there can't inflate the size.
  if (large_sizes) entry.size |= std::uint64_t{detail::cfb_u32(record, 124)} << 32;
  return entry;
}

// The FAT sector numbers of the DIFAT: the header's 109 and then its chain of DIFAT sectors.
CfbResult<std::vector<std::uint32_t>> collect_difat(std::string_view bytes, std::uint64_t sector_size) {
  const std::uint64_t length = bytes.size();
  std::vector<std::uint32_t> fat_sectors;
  // A short file holds only part of the header's list; the numbers past its end are skipped.
  for (std::size_t i = 0; i < kHeaderDifatCount && kHeaderDifatAt + 4 * i + 4 <= length; ++i) {
    const std::uint32_t n = detail::cfb_u32(bytes, kHeaderDifatAt + 4 * i);
    if (n < kCfbFirstSpecial) fat_sectors.push_back(n);
  }
  // Reads bytes 68 to 71, which relies on cfb_open having refused anything shorter than 72 bytes.
  std::uint32_t next = detail::cfb_u32(bytes, 68);
  if (next >= kCfbFirstSpecial) return fat_sectors;
  // The header takes one sector's room: 5120 bytes with 512-byte sectors give 10 - 1 = 9 sectors.
  const std::uint64_t sector_count = length / sector_size >= 1 ? length / sector_size - 1 : 0;
  if (sector_count < 1) return damaged("DIFAT chain loops");
  // A chain that follows more sectors than the file holds must have repeated one, so this bound
  // ends loops without a visited list.
  const std::uint64_t allowed = std::min<std::uint64_t>(sector_count, kMaxDifatSectors);
  // The last word of a DIFAT sector links to the next one: 512 bytes hold 127 FAT sector numbers
  // and the link at byte 508.
  const std::size_t per_sector = sector_size / 4 - 1;
  for (std::uint64_t followed = 0; followed < allowed; ++followed) {
    // n < 2^32 and S <= 4096, so (n + 2) * S cannot overflow 64 bits.
    const std::uint64_t start = (std::uint64_t{next} + 1) * sector_size;
    if (start + sector_size > length) return damaged("DIFAT sector out of range");
    const std::string_view sector = bytes.substr(start, sector_size);
    for (std::size_t i = 0; i < per_sector; ++i) {
      const std::uint32_t n = detail::cfb_u32(sector, 4 * i);
      if (n < kCfbFirstSpecial) fat_sectors.push_back(n);
    }
    next = detail::cfb_u32(sector, 4 * per_sector);
    if (next >= kCfbFirstSpecial) return fat_sectors;
  }
  return damaged("DIFAT chain loops");
}

std::vector<std::uint32_t> words(std::string_view bytes) {
  std::vector<std::uint32_t> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = detail::cfb_u32(bytes, 4 * i);
  return out;
}

// The wording for each way a chain can fail, so that one walk reports ordinary and mini sectors in
// their own terms.
struct ChainTexts {
  std::string_view out_of_range, broken, missing, loops;
};

// Follows a chain through an allocation table, appending whole sectors of `region` until the
// end mark or `limit` bytes. Every sector is visited once at most, so a looping table ends.
CfbResult<std::string> read_chain(const std::vector<std::uint32_t>& table, std::string_view region,
                                  std::uint64_t sector_size, std::uint64_t offset, std::uint32_t start,
                                  std::uint64_t limit, const ChainTexts& texts) {
  limit = std::min(limit, kCfbMaxStreamBytes);
  std::string out;
  // An empty chain is a success with no bytes, whatever the limit; cfb_read_stream compares the
  // length with the declared size afterwards.
  if (start == kCfbEndOfChain) return out;
  const std::uint64_t length = region.size();
  // A chain can never give more than the region holds, so the reserve is bounded by it.
  out.reserve(static_cast<std::size_t>(std::min(limit + sector_size, length)));
  std::vector<std::uint8_t> visited(table.size(), 0);
  bool cut_short = false;
  for (std::uint32_t n = start;;) {
    // Tested before the link is looked at, so whatever follows the needed bytes doesn't matter.
    // With 512-byte sectors and a limit of 600, two sectors give 1024 bytes and the third link is
    // not judged.
    if (out.size() >= limit) return out;
    // A sector cut off by the end of the region may only be the last one used; going on would join
    // bytes that don't belong together.
    if (cut_short) return damaged(texts.out_of_range);
    // The end mark was handled before this point, so a special number here is another marker in
    // the middle of a chain.
    if (n >= kCfbFirstSpecial) return damaged(texts.broken);
    if (n >= table.size()) return damaged(texts.missing);
    if (visited[n]) return damaged(texts.loops);
    visited[n] = 1;
    // n < 2^32 and the sector size is at most 4096: 64 bits cannot overflow.
    const std::uint64_t begin = std::uint64_t{n} * sector_size + offset;
    // A sector that begins exactly at the end passes and adds nothing, but it sets cut_short, so a
    // further step fails.
    if (begin > length) return damaged(texts.out_of_range);
    const std::uint64_t end = std::min(begin + sector_size, length);
    out.append(region.data() + begin, static_cast<std::size_t>(end - begin));
    cut_short = end - begin < sector_size;
    n = table[n];
    if (n == kCfbEndOfChain) return out;
  }
}

}  // namespace

namespace detail {

// Little-endian, built from the highest byte down, so alignment and host byte order don't matter.
// The caller must ensure at + 4 bytes exist.
std::uint32_t cfb_u32(std::string_view bytes, std::size_t at) noexcept {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

std::string cfb_entry_name(std::string_view record) {
  const std::uint16_t length_field = u16(record, 64);
  std::string name;
  if (length_field < 2) return name;
  // The field counts bytes including the two of the terminator: 22 means (22 - 2) / 2 = 10 units.
  // Capping at 64 keeps a bad field from running past the name into the rest of the record.
  const std::size_t units = (std::min<std::size_t>(length_field, 64) - 2) / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = u16(record, 2 * i);
    // The i + 1 < units test keeps a high surrogate at the end of the name from pairing with the
    // units after it.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = u16(record, 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        core::append_utf8(name, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    core::append_utf8(name, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
  }
  return name;
}

bool cfb_names_equal(std::string_view a, std::string_view b) noexcept {
  return core::eq_ignore_ascii_case(a, b);
}

}  // namespace detail

// The length checks grow along with the fields read (8, 32, 34, then 72 bytes), so a short file is
// refused before a read could pass its end.
CfbResult<CompoundFile> cfb_open(std::string_view bytes) {
  if (bytes.size() < 8 || bytes.substr(0, 8) != kSignature) return damaged("missing signature");
  if (bytes.size() < 32) return damaged("truncated header");
  const std::uint16_t sector_shift = u16(bytes, 30);
  if (sector_shift != 9 && sector_shift != 12) return damaged("unsupported sector size");
  if (bytes.size() < 34) return damaged("truncated header");
  // The shift 6 means 64 bytes, the size kMiniSectorSize fixes for every mini read.
  if (u16(bytes, 32) != 6) return damaged("unsupported mini sector size");
  if (bytes.size() < 72) return damaged("truncated header");

  CompoundFile file;
  file.bytes = bytes;
  file.sector_size = 1u << sector_shift;
  const std::uint64_t size = file.sector_size;
  const std::uint64_t length = bytes.size();
  auto fat_sectors = collect_difat(bytes, size);
  if (!fat_sectors) return std::unexpected(std::move(fat_sectors).error());
  const std::uint64_t sector_count = length / size >= 1 ? length / size - 1 : 0;
  // Repeated numbers in the DIFAT could otherwise grow the FAT beyond the size of the file itself.
  if (fat_sectors->size() > sector_count) return damaged("more FAT sectors than the file holds");

  file.fat.reserve(fat_sectors->size() * (size / 4));
  for (const std::uint32_t s : *fat_sectors) {
    const std::uint64_t start = (std::uint64_t{s} + 1) * size;
    if (start + size > length) return damaged("FAT sector out of range");
    const std::string_view sector = bytes.substr(start, size);
    // A sector's number is its index in this table, so the order of the FAT sectors must be kept:
    // with 512-byte sectors, sector 130 is word 2 of the second one.
    for (std::size_t i = 0; i < size / 4; ++i) file.fat.push_back(detail::cfb_u32(sector, 4 * i));
  }

  file.mini_cutoff = detail::cfb_u32(bytes, 56);
  // Goes through file.fat, so the table must be complete by now.
  auto directory = cfb_read_chain(file, detail::cfb_u32(bytes, 48), kCfbMaxStreamBytes);
  if (!directory) return std::unexpected(std::move(directory).error());
  const bool large_sizes = u16(bytes, 26) > 3;
  // Unused records are kept too, because the left, right and child links are indexes into this
  // vector.
  for (std::size_t at = 0; at + 128 <= directory->size(); at += 128)
    file.directory.push_back(read_entry(std::string_view(*directory).substr(at, 128), large_sizes));
  if (file.directory.empty() || file.directory.front().type != 5) return damaged("missing root entry");

  const std::uint32_t mini_fat_start = detail::cfb_u32(bytes, 60);
  // A marker here means there is no mini FAT. The table stays empty, and a chain that needs it
  // fails as missing.
  if (mini_fat_start < kCfbFirstSpecial) {
    auto mini_fat = cfb_read_chain(file, mini_fat_start, kCfbMaxStreamBytes);
    if (!mini_fat) return std::unexpected(std::move(mini_fat).error());
    file.mini_fat = words(*mini_fat);
  }
  return file;
}

CfbResult<std::string> cfb_read_chain(const CompoundFile& file, std::uint32_t start, std::uint64_t limit) {
  static constexpr ChainTexts kTexts{"sector out of range (the file may be truncated)", "broken sector chain",
                                     "sector missing from the FAT", "sector chain loops"};
  // The header stands where sector -1 would: sector n starts at (n + 1) * S.
  return read_chain(file.fat, file.bytes, file.sector_size, file.sector_size, start, limit, kTexts);
}

CfbResult<std::string> cfb_read_mini_chain(const CompoundFile& file, std::string_view mini_stream,
                                           std::uint32_t start, std::uint64_t limit) {
  static constexpr ChainTexts kTexts{"mini sector out of range", "broken mini sector chain",
                                     "mini sector missing from the mini FAT", "mini sector chain loops"};
  // Offset 0, because the mini stream has no header in front: mini sector 3 starts at byte 192.
  return read_chain(file.mini_fat, mini_stream, kMiniSectorSize, 0, start, limit, kTexts);
}

CfbResult<std::optional<DirectoryEntry>> cfb_find_stream(const CompoundFile& file, std::string_view name) {
  if (file.directory.empty()) return std::nullopt;
  // The root's children form a sibling tree; walk it with an explicit stack and a step bound,
  // so links that loop end with an error instead of running on.
  std::vector<std::uint32_t> stack{file.directory.front().child};
  // Each entry belongs in the tree once, so more steps than entries means the links loop. Empty
  // links are dropped before they count.
  std::size_t steps = 0;
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    if (id == kCfbNoStream) continue;
    if (++steps > file.directory.size()) return damaged("directory tree loops");
    // A link outside the directory is passed over, so the rest of the tree can still be found.
    if (id >= file.directory.size()) continue;
    const DirectoryEntry& entry = file.directory[id];
    if (entry.type == 2 && detail::cfb_names_equal(entry.name, name)) return entry;
    // Both sides are followed instead of using the sort order, so a wrongly ordered tree still
    // gives its streams. The child link isn't followed, which keeps the search to the root's
    // direct children.
    stack.push_back(entry.left);
    stack.push_back(entry.right);
  }
  return std::nullopt;
}

CfbResult<std::optional<std::string>> cfb_read_stream(const CompoundFile& file, std::string_view name) {
  auto found = cfb_find_stream(file, name);
  if (!found) return std::unexpected(std::move(found).error());
  if (!*found) return std::nullopt;
  const DirectoryEntry& entry = **found;
  // Refused before anything is read, as the chain reader would otherwise cap the data and make it
  // look truncated.
  if (entry.size > kCfbMaxStreamBytes) return std::unexpected(std::string("the workbook stream is larger than 1 GiB"));
  CfbResult<std::string> data;
  if (entry.size < file.mini_cutoff) {
    const DirectoryEntry& root = file.directory.front();
    // The mini stream is the root entry's own chain, and it is read whole for each small stream.
    auto mini_stream = cfb_read_chain(file, root.start, root.size);
    if (!mini_stream) return std::unexpected(std::move(mini_stream).error());
    data = cfb_read_mini_chain(file, *mini_stream, entry.start, entry.size);
  } else {
    data = cfb_read_chain(file, entry.start, entry.size);
  }
  if (!data) return std::unexpected(std::move(data).error());
  if (data->size() < entry.size)
    return damaged("a stream is shorter than its declared size (the file may be truncated)");
  // Drops the unused tail of the last sector: a 5000-byte stream comes back as 10 sectors, 5120
  // bytes.
  data->resize(static_cast<std::size_t>(entry.size));
  return std::optional<std::string>(std::move(*data));
}

std::optional<std::string_view> cfb_stream_in_place(const CompoundFile& file, std::string_view name) {
  auto found = cfb_find_stream(file, name);
  if (!found || !*found) return std::nullopt;
  const DirectoryEntry& entry = **found;
  if (entry.size == 0 || entry.size < file.mini_cutoff || entry.size > kCfbMaxStreamBytes) return std::nullopt;
  const std::uint64_t size = file.sector_size;
  // Rounds up: 5000 bytes in 512-byte sectors need 10.
  const std::uint64_t sectors = (entry.size + size - 1) / size;
  const std::uint64_t first = entry.start;
  // Sector n starts at (n + 1) * S; the chain must run first, first + 1, ... within the table.
  if (first >= kCfbFirstSpecial || first + sectors > file.fat.size() || first + sectors >= kCfbFirstSpecial)
    return std::nullopt;
  const std::uint64_t begin = (first + 1) * size;
  // begin is compared first, since the unsigned subtraction would wrap if it lay past the end.
  if (begin > file.bytes.size() || file.bytes.size() - begin < entry.size) return std::nullopt;
  // The last sector's own link isn't checked, just as read_chain stops at the limit without
  // judging it.
  for (std::uint64_t i = 0; i + 1 < sectors; ++i)
    if (file.fat[first + i] != first + i + 1) return std::nullopt;
  return file.bytes.substr(begin, entry.size);
}

}  // namespace tabulon::xlsx
