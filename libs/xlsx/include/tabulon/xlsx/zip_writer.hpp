// Writes a ZIP archive in memory, byte for byte the same for the same entries: fixed
// timestamps, no extra fields unless ZIP64 needs them, entries in the order added.
//
//   ZipWriter zip;
//   if (auto added = zip.add("[Content_Types].xml", types); !added) return added.error();
//   std::string archive = std::move(zip).finish();
//
// An entry made piece by piece is deflated as it comes, so its text is never held whole:
//
//   EntryDeflater deflater;
//   for (...) deflater.append(piece);
//   auto entry = std::move(deflater).finish();   // then zip.add(name, std::move(*entry))
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

/// An entry's bytes deflated ahead of their place in an archive.
struct DeflatedEntry {
  /// The raw deflate stream in pieces, kept apart so that a long one is never copied to grow.
  std::vector<std::string> packed;
  std::uint32_t crc = 0;   ///< of the bytes
  std::uint64_t size = 0;  ///< of the bytes

  /// The length of the stream.
  [[nodiscard]] std::size_t packed_size() const noexcept;
};

/// Deflates an entry handed over in pieces of any size, the same bytes as `ZipWriter::add`
/// gives the whole text. A large entry is deflated on helper threads while the caller makes
/// the rest, and only a few megabytes of its text wait at any time.
class EntryDeflater {
 public:
  explicit EntryDeflater(int deflate_level = 6);
  ~EntryDeflater();
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;

  /// Appends bytes of the entry.
  void append(std::string_view bytes);
  /// The bytes appended so far.
  [[nodiscard]] std::uint64_t size() const noexcept;
  /// The deflated entry; a Zip error when the compression failed.
  [[nodiscard]] XlsxResult<DeflatedEntry> finish() &&;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class ZipWriter {
 public:
  enum class Method : std::uint8_t { Stored, Deflated };

  /// Deflate level 1 (fastest) to 9 (smallest) for entries under `kLargeEntry` bytes. Larger
  /// ones take the fastest compression there is: on generated sheet data level 6 takes about
  /// nine times as long (level 3 six times) for a quarter less size, and a save waits for it.
  explicit ZipWriter(int deflate_level = 6) : level_(deflate_level) {}
  static constexpr std::size_t kLargeEntry = std::size_t{1} << 20;

  /// Appends an entry. An entry of 4 GiB or more is refused with TooLarge.
  [[nodiscard]] XlsxStatus add(std::string_view name, std::string_view data,
                               Method method = Method::Deflated);
  /// Appends an entry deflated beforehand; refused as `add` refuses its bytes.
  [[nodiscard]] XlsxStatus add(std::string_view name, DeflatedEntry entry);
  /// The number of entries added.
  [[nodiscard]] std::uint64_t size() const noexcept { return count_; }
  /// The archive: local entries, central directory and end records (ZIP64 when needed).
  [[nodiscard]] std::string finish() &&;
  /// The same archive in pieces to be written one after another, so that a large one is
  /// never copied whole.
  [[nodiscard]] std::vector<std::string> finish_pieces() &&;

 private:
  // Appends the entry's stored bytes, `stored` in turn, each piece freed once appended.
  XlsxStatus add_stored(std::string_view name, std::vector<std::string>& stored, std::uint16_t method_code,
                        std::uint32_t crc, std::uint64_t size);

  int level_;
  std::uint64_t count_ = 0;
  std::vector<std::string> done_;  // the archive's first pieces, `body_size_` bytes
  std::uint64_t body_size_ = 0;
  std::string body_;               // the piece being filled
  std::string directory_;
};

/// The pieces joined.
[[nodiscard]] std::string join_pieces(std::vector<std::string> pieces);

}  // namespace tabulon::xlsx
