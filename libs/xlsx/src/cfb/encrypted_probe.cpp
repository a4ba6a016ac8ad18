// Whether bytes look like an encrypted package, without trusting the FAT: detection must
// answer for damaged files too, so that they reach the decryption and get its message.
#include <algorithm>

#include "cfb/compound_file.hpp"
#include "tabulon/xlsx/encryption.hpp"

namespace tabulon::xlsx {

namespace {

// Bounds both the DIFAT and the directory walk, so looping links end without a record of visited
// sectors.
constexpr std::size_t kMaxWalkSectors = 1'024;

// Widens each character with a zero byte, the UTF-16LE form of an ASCII name, and searches the raw
// bytes for it.
bool holds_utf16_name(std::string_view bytes, std::string_view name) {
  std::string wide;
  for (const char c : name) {
    wide += c;
    wide += '\0';
  }
  return bytes.find(wide) != std::string_view::npos;
}

bool is_encryption_name(std::string_view name) {
  return detail::cfb_names_equal(name, "EncryptedPackage") || detail::cfb_names_equal(name, "EncryptionInfo");
}

// The directory names reached by reading FAT entries one at a time; nothing when the walk fails.
std::optional<std::vector<std::string>> walk_directory_names(std::string_view bytes) {
  const std::uint64_t length = bytes.size();
  if (length < 72) return std::nullopt;
  // The shift isn't checked here; the caller has already limited it to 9 or 12.
  const std::uint64_t size = std::uint64_t{1} << (static_cast<unsigned char>(bytes[30]) |
                                                  static_cast<unsigned char>(bytes[31]) << 8);
  // The header and sectors 0 to n take (n + 2) * size bytes, so sector 0 of 512 bytes needs a file
  // of 1024.
  auto in_file = [&](std::uint32_t n) { return (std::uint64_t{n} + 2) * size <= length; };

  std::vector<std::uint32_t> fat_sectors;
  for (std::size_t i = 0; i < 109 && 76 + 4 * i + 4 <= length; ++i) {
    const std::uint32_t n = detail::cfb_u32(bytes, 76 + 4 * i);
    if (n < kCfbFirstSpecial) fat_sectors.push_back(n);
  }
  std::uint32_t next = detail::cfb_u32(bytes, 68);
  for (std::size_t followed = 0; next < kCfbFirstSpecial && followed < kMaxWalkSectors; ++followed) {
    if (!in_file(next)) return std::nullopt;
    const std::uint64_t start = (std::uint64_t{next} + 1) * size;
    for (std::uint64_t i = 0; i + 1 < size / 4; ++i) {
      const std::uint32_t n = detail::cfb_u32(bytes, start + 4 * i);
      if (n < kCfbFirstSpecial) fat_sectors.push_back(n);
    }
    next = detail::cfb_u32(bytes, start + size - 4);
  }

  std::vector<std::string> names;
  std::uint32_t sector = detail::cfb_u32(bytes, 48);
  for (std::size_t followed = 0; followed < kMaxWalkSectors && sector != kCfbEndOfChain; ++followed) {
    if (sector >= kCfbFirstSpecial || !in_file(sector)) return std::nullopt;
    const std::string_view data = bytes.substr((std::uint64_t{sector} + 1) * size, size);
    for (std::size_t at = 0; at + 128 <= data.size(); at += 128) {
      const std::string_view record = data.substr(at, 128);
      const unsigned name_length = static_cast<unsigned char>(record[64]) |
                                   static_cast<unsigned char>(record[65]) << 8;
      // A record with an impossible name length is skipped and doesn't end the walk.
      if (name_length >= 2 && name_length <= 64) names.push_back(detail::cfb_entry_name(record));
    }
    // Leaving before the next link is read lets an overlong or looping directory still answer from
    // the names gathered.
    if (followed + 1 == kMaxWalkSectors) break;  // enough: the names so far answer
    const std::uint64_t per_sector = size / 4;
    // With 512-byte sectors, sector 300 has its link in FAT sector 300 / 128 = 2, at word 300 %
    // 128 = 44. Reading that one word avoids loading the FAT, so damage elsewhere in it doesn't
    // matter.
    const std::uint64_t fat_index = sector / per_sector;
    if (fat_index >= fat_sectors.size() || !in_file(fat_sectors[fat_index])) return std::nullopt;
    sector = detail::cfb_u32(bytes, (std::uint64_t{fat_sectors[fat_index]} + 1) * size + 4 * (sector % per_sector));
  }
  return names;
}

}  // namespace

bool cfb_is_encrypted_package(std::string_view bytes) {
  const bool qualifies = bytes.size() >= 32 && bytes.substr(0, 8) == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" &&
                         (bytes[30] == 9 || bytes[30] == 12) && bytes[31] == 0;
  if (qualifies) {
    // A completed walk is final, even when it finds neither name. The raw search below is for a
    // header that doesn't qualify or a walk that broke off; it would also match the names inside
    // ordinary stream data.
    if (const auto names = walk_directory_names(bytes))
      return std::ranges::any_of(*names, [](const std::string& name) { return is_encryption_name(name); });
  }
  return holds_utf16_name(bytes, "EncryptedPackage") || holds_utf16_name(bytes, "EncryptionInfo");
}

}  // namespace tabulon::xlsx
