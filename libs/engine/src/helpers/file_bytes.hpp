// Whole files in and out: a bounded read, a write that replaces the target whole or not at
// all, the absolute folder of a path, and base64 for file contents carried in JSON.
//
//   auto bytes = read_file_bytes("book.xlsx");          // or "book.xlsx: No such file or directory"
//   auto done = write_file_atomic("out.csv", text);     // the old file survives any failure
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/document.hpp"
#include "tabulon/engine/engine_error.hpp"

namespace tabulon::engine {

/// Largest file read: 2 GiB (a file of exactly this size is still read).
inline constexpr std::uint64_t kMaxFileBytes = 2'147'483'648ULL;

/// The whole file, refused unread when larger than `limit` or not a regular file ("{path} is
/// not a file": a pipe, a device or a folder is refused at once, never waited on).
[[nodiscard]] EngineResult<std::string> read_file_bytes(std::string_view path,
                                                        std::uint64_t limit = kMaxFileBytes);
/// A file's bytes read whole, held in memory of their own: in 2 MiB pages for a file of a few
/// megabytes or more, where filling a fresh buffer in 4 KiB pages waited on a fault each
/// (5 ms of an 8 MB book's open), else in a string. Moves, never copies.
class FilePages {
 public:
  FilePages() = default;
  FilePages(FilePages&& from) noexcept;
  FilePages& operator=(FilePages&& from) noexcept;
  FilePages(const FilePages&) = delete;
  FilePages& operator=(const FilePages&) = delete;
  ~FilePages();

  [[nodiscard]] std::string_view view() const noexcept { return {data(), size_}; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

  // What read_file_pages fills: room for `size` bytes not yet written (their pages only
  // reserved), then the size read, then any bytes past it.
  void make_room(std::size_t size);
  [[nodiscard]] char* data() noexcept { return mapped_ != nullptr ? mapped_ : text_.data(); }
  [[nodiscard]] const char* data() const noexcept { return mapped_ != nullptr ? mapped_ : text_.data(); }
  void resize(std::size_t size);  // never larger than the room made
  void append(const char* first, const char* last);
  /// Once nothing reads the bytes: pages of their own are handed to the pages kept for reuse
  /// (`core::keep_pages`), for the large arrays made next, and the bytes are gone; false, the
  /// bytes kept, when they are held in a string.
  bool give_pages_for_reuse() noexcept;

 private:
  void release() noexcept;

  std::string text_;
  char* mapped_ = nullptr;
  std::size_t mapped_bytes_ = 0;  // the mapping's length
  std::size_t size_ = 0;
};

/// As `read_file_bytes`, the bytes in pages of their own.
[[nodiscard]] EngineResult<FilePages> read_file_pages(std::string_view path, std::uint64_t limit = kMaxFileBytes);

/// As `read_file_bytes`, as bytes.
[[nodiscard]] EngineResult<std::vector<std::uint8_t>> read_file_data(std::string_view path,
                                                                     std::uint64_t limit = kMaxFileBytes);

/// Where a write can be made to fail, for tests.
enum class WriteFault : std::uint8_t { None, Write, Rename };

/// Writes a uniquely named temporary file (".{pid}.{n}.qxtmp") beside the target, syncs it,
/// renames it onto the target and syncs the folder. A replaced file keeps its permissions;
/// a symbolic link is written through, not replaced. Only a regular file (or none) is replaced:
/// anything else, named directly or through links, is refused ("{path} is not a regular file;
/// nothing was saved"). Temporary files left in the folder by
/// processes that no longer run are removed first. On failure the temporary file is removed
/// and the target is untouched.
[[nodiscard]] EngineStatus write_file_atomic(std::string_view path, std::string_view bytes,
                                             WriteFault fault = WriteFault::None);
/// As above; the file written (new or replaced) gets the permission bits `mode` when given.
[[nodiscard]] EngineStatus write_file_atomic(std::string_view path, std::string_view bytes,
                                             std::optional<std::uint32_t> mode,
                                             WriteFault fault = WriteFault::None);

/// Takes a file's bytes in order, piece by piece; false when a piece could not be written.
using ByteSink = std::function<bool(std::string_view)>;
/// Makes a file's bytes into a sink; false when the sink refused a piece.
using ByteSource = std::function<bool(const ByteSink&)>;
/// As above, the bytes written to the temporary file piece by piece as `source` makes them,
/// so they are never held whole. The number of bytes written. An exception from `source`
/// goes on to the caller, the temporary file removed.
[[nodiscard]] EngineResult<std::uint64_t> write_file_atomic(std::string_view path, const ByteSource& source,
                                                            std::optional<std::uint32_t> mode,
                                                            WriteFault fault = WriteFault::None);

/// The permission bits of the file at the path (links followed), or none.
[[nodiscard]] std::optional<std::uint32_t> file_mode(std::string_view path);

/// The stamp of the file a path names now (links followed), or none when it cannot be read.
[[nodiscard]] std::optional<FileStamp> file_stamp(std::string_view path);

/// The absolute folder holding the path (links not followed, need not exist), or none.
[[nodiscard]] std::optional<std::string> absolute_folder(std::string_view path);

/// Lenient base64 (a data URL's payload, white space and "=" anywhere, no padding needed).
[[nodiscard]] std::optional<std::string> file_base64_decode(std::string_view text);
[[nodiscard]] std::string file_base64_encode(std::string_view bytes);

}  // namespace tabulon::engine
