// A ZIP archive read in place over the caller's bytes: the central directory parsed once,
// entries inflated on demand with a hard output cap.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx::detail {

/// One central-directory record. `name` points into the archive bytes.
struct ZipEntry {
  std::string_view name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_offset = 0;
};

/// Where the fast inflater may write next (see `ZipArchive::stream`).
using StreamRoom = std::function<std::span<char>()>;

class ZipArchive {
 public:
  /// Parses the end record and central directory. More than `max_entries` entries fail with
  /// TooLarge "{n} zip entries" before any entry is parsed; every other fault is a Zip error.
  static XlsxResult<ZipArchive> open(std::string_view bytes, std::uint64_t max_entries);

  [[nodiscard]] const std::vector<ZipEntry>& entries() const noexcept { return entries_; }

  /// The entry's data, stopping once `cap + 1` bytes have come out (the caller sees the extra
  /// byte and refuses). The buffer reserved up front is at most `reserve_limit`, or the
  /// declared size where deflate could really expand the data that far. A fault is an error
  /// whose message is the bare fault ("CRC mismatch"), without the entry name. Damaged data
  /// (cut off, a damaged stream, a wrong CRC) gives the fault `stream` names, and `salvaged`
  /// (if given) the bytes `stream` hands over before it.
  [[nodiscard]] XlsxResult<std::string> read(const ZipEntry& entry, std::uint64_t cap,
                                             std::uint64_t reserve_limit,
                                             std::string* salvaged = nullptr) const;

  /// The entry's data a slice at a time (up to 1 MiB each, in order) handed to `sink`, which
  /// returns false to stop. Gives how many bytes came out; it stops once that passes `cap`
  /// (the caller refuses the entry). Faults are those of `read`, found as the data comes: what
  /// `sink` was given before a fault is what `read` would salvage.
  /// With `room`, the fast inflater writes straight into the spans it gives (asked for each
  /// time the last is full), and a slice handed over then lies at the start of the last span;
  /// a slice from anywhere else (stored data, the slower inflater after damage) does not.
  /// With `room` and `crc_left` as well, the fast inflater does not check the CRC: when it
  /// inflates the entry to its end, `crc_left` gets the entry's CRC, which the caller checks
  /// over every byte handed over; otherwise it is checked here and `crc_left` is left empty.
  [[nodiscard]] XlsxResult<std::uint64_t> stream(const ZipEntry& entry, std::uint64_t cap,
                                                 const std::function<bool(std::string_view)>& sink,
                                                 const StreamRoom& room = {},
                                                 std::optional<std::uint32_t>* crc_left = nullptr) const;

  /// The entry's deflated stream as the archive holds it, not inflated nor checked; nothing
  /// when it is held otherwise (stored, encrypted) or its header or data are cut off.
  [[nodiscard]] std::optional<std::string_view> deflated_data(const ZipEntry& entry) const noexcept;

 private:
  std::string_view bytes_;
  std::vector<ZipEntry> entries_;
};

}  // namespace tabulon::xlsx::detail
