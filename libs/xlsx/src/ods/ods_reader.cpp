// The OpenDocument import: the package and its mimetype, an encryption check of the
// manifest, then the content walk.

#include "tabulon/xlsx/ods_reader.hpp"

#include <libdeflate.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ods/ods_content.hpp"
#include "ods/ods_names.hpp"
#include "tabulon/core/threads.hpp"
#include "tabulon/core/result.hpp"
#include "xml/xml_strict.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint64_t kPartCap = 536'870'912;
constexpr std::size_t kMaxOpenElements = 256;

XlsxStatus walk_manifest(std::string_view bytes) {
  StrictXmlReader reader(bytes);
  std::size_t depth = 0;
  bool root_seen = false;
  for (;;) {
    auto next = reader.next();
    if (!next) return std::unexpected(ods_xml(next.error().message));
    switch (next->kind) {
      case StrictXmlEventKind::Start:
      case StrictXmlEventKind::Empty: {
        const ResolvedName name = reader.resolve_element(next->name);
        const bool manifest_ns = name.ns && *name.ns == kOdsManifestNs;
        if (manifest_ns && name.local == "encryption-data")
          return std::unexpected(XlsxError::spreadsheet("encrypted ODS files are not supported"));
        if (depth == 0) {
          if (root_seen || !manifest_ns || name.local != "manifest")
            return std::unexpected(ods_xml("expected one manifest:manifest root"));
          root_seen = true;
        }
        if (next->kind == StrictXmlEventKind::Start && ++depth > kMaxOpenElements)
          return std::unexpected(ods_xml("manifest nested too deeply"));
        break;
      }
      case StrictXmlEventKind::End:
        if (depth == 0) return std::unexpected(ods_xml("unexpected manifest closing element"));
        --depth;
        break;
      case StrictXmlEventKind::Doctype: return std::unexpected(ods_xml("DOCTYPE is not supported"));
      case StrictXmlEventKind::Eof:
        if (!root_seen || depth != 0) return std::unexpected(ods_xml("incomplete manifest"));
        return {};
      default: break;
    }
  }
}

// The slices one thread inflates for another to walk, at most a few ahead. While the walk is
// behind, slices waiting are joined, so that it is handed views long enough to be cut into a
// whole round of pieces.
class SliceQueue {
 public:
  // Each slice's bytes begin this far into its string: the walk puts what it has not read
  // yet of the slice before there, and takes the string over instead of copying it.
  static constexpr std::size_t kRoom = 64 * 1024;

  // False once the walk has stopped taking slices: inflating stops too.
  bool push(std::string_view slice) {
    std::unique_lock lock(mutex_);
    if (stopped_) return false;
    if (!slices_.empty() && slices_.back().size() - kRoom + slice.size() <= kJoinedBytes) {
      slices_.back().append(slice);
      return true;
    }
    room_.wait(lock, [&] { return slices_.size() < kMostAhead || stopped_; });
    if (stopped_) return false;
    // A slice the walk is done with is filled again: fresh pages cost more than the copy.
    if (spare_.empty()) {
      slices_.emplace_back().reserve(kRoom + kJoinedBytes);
    } else {
      slices_.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    std::string& made = slices_.back();
    made.resize(kRoom);
    made.append(slice);
    ready_.notify_one();
    return true;
  }
  // Where the fast inflater writes the next slice: a string the walk is done with (fresh
  // pages cost more), its bytes past the room. Handed over by `push_filled` with no copy.
  // Asked for and filled on the inflating thread only.
  std::span<char> room() {
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    // Every byte past the room is written by the inflater before the walk reads it.
    filling_.resize_and_overwrite(kRoom + kJoinedBytes, [](char*, std::size_t n) { return n; });
    return {filling_.data() + kRoom, kJoinedBytes};
  }
  // A slice the fast inflater wrote into the last room: queued where it lies.
  bool push_in_room(std::string_view slice) {
    if (filling_.empty() || slice.data() != filling_.data() + kRoom) return push(slice);
    filling_.resize(kRoom + slice.size());
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return slices_.size() < kMostAhead || stopped_; });
    if (stopped_) return false;
    slices_.push_back(std::move(filling_));
    filling_ = std::string();
    ready_.notify_one();
    return true;
  }
  // A string the walk is done with, for its room.
  void recycle(std::string slice) {
    std::lock_guard lock(mutex_);
    if (spare_.size() < kMostAhead) spare_.push_back(std::move(slice));
  }
  // The walk takes no more slices (it threw): an inflating thread waiting for room goes on.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    room_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_one();
  }
  // The next slice, or none once the last has been taken.
  std::optional<std::string> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !slices_.empty() || closed_; });
    if (slices_.empty()) return std::nullopt;
    std::string slice = std::move(slices_.front());
    slices_.pop_front();
    room_.notify_one();
    return slice;
  }

 private:
  static constexpr std::size_t kMostAhead = 3;
  static constexpr std::size_t kJoinedBytes = std::size_t{4} << 20;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::string> slices_;
  std::vector<std::string> spare_;
  std::string filling_;  // the room given to the inflater, until its slice is queued
  bool closed_ = false, stopped_ = false;
};

}  // namespace

XlsxResult<ImportedWorkbook> read_ods(std::string_view bytes) { return read_ods(bytes, OdsWalkOptions{}); }

XlsxResult<ImportedWorkbook> read_ods(std::string_view bytes, const OdsWalkOptions& options) {
  TB_TRY(PackageReader package, open_package(bytes));
  if (!package_is_ods(bytes)) return std::unexpected(XlsxError::spreadsheet("missing or invalid ODS mimetype"));
  TB_TRY(std::optional<std::string> manifest, read_part_bytes(package, "META-INF/manifest.xml", kPartCap));
  if (manifest) {
    TB_TRY_STATUS(walk_manifest(*manifest));
  }
  // The content is walked as it inflates, never held whole: where the machine has a
  // processor to spare it inflates on a thread of its own, a few slices ahead of the walk. It
  // is inflated to its end even past a fault in it, so that damage to the package is reported
  // first, as for a whole read.
  OdsWalkOptions walk_options = options;
  if (walk_options.threads == 0) {
    // A small content is read in less time than starting threads takes.
    constexpr std::uint64_t kSmallContent = std::uint64_t{1} << 20;
    const std::optional<std::uint64_t> declared = part_declared_size(package, "content.xml");
    walk_options.threads = declared && *declared < kSmallContent ? 1 : core::work_threads();
  }
  const unsigned idle = walk_options.threads;
  // The inflating thread mostly waits for the walk: it is not counted against the pieces.
  OdsContentReader walk(walk_options);
  XlsxStatus walked;
  XlsxResult<std::optional<std::uint64_t>> streamed = std::optional<std::uint64_t>();
  std::size_t slices = 0;
  const auto inflated = [&] {
    if (options.throw_at_slice != 0 && ++slices == options.throw_at_slice) throw std::bad_alloc();
  };
  if (idle <= 1) {
    // Busy: a second thread would only take turns with this one.
    streamed = read_part_stream(package, "content.xml", kPartCap,
                                [&](std::string_view slice) {
                                  inflated();
                                  if (walked) walked = walk.feed(slice);
                                  return true;
                                },
                                0, 0);
  } else {
    // An exception on either thread (out of memory) stops the other, and is thrown here once
    // the inflating thread has ended.
    // The inflating thread is the one the walk waits on: the CRC of what it hands over is
    // taken beside the walk's pieces instead, a slice at a time in order, when it leaves it.
    SliceQueue queue;
    std::exception_ptr inflate_failure;
    std::optional<std::uint32_t> crc_left;
    std::jthread inflater([&] {
      try {
        streamed = read_part_stream(
            package, "content.xml", kPartCap,
            [&](std::string_view slice) {
              inflated();
              return queue.push_in_room(slice);
            },
            0, 0, [&] { return queue.room(); }, &crc_left);
      } catch (...) {
        inflate_failure = std::current_exception();
      }
      queue.close();
    });
    std::uint32_t crc = 0;  // of every byte handed over so far
    try {
      while (std::optional<std::string> slice = queue.pop()) {
        const std::string_view fresh = std::string_view(*slice).substr(SliceQueue::kRoom);
        const std::function<void()> check = [&crc, fresh] { crc = libdeflate_crc32(crc, fresh.data(), fresh.size()); };
        if (walked) {
          walked = walk.feed_taking(*slice, SliceQueue::kRoom, check);
        } else {
          check();
        }
        queue.recycle(std::move(*slice));
      }
    } catch (...) {
      queue.stop();
      inflater.join();
      throw;
    }
    inflater.join();
    if (inflate_failure) std::rethrow_exception(inflate_failure);
    if (streamed && crc_left && crc != *crc_left)
      streamed = std::unexpected(XlsxError::zip("content.xml: CRC mismatch"));
  }
  TB_TRY(std::optional<std::uint64_t> read, std::move(streamed));
  if (!read) return std::unexpected(XlsxError::spreadsheet("ODS content.xml is missing"));
  TB_TRY_STATUS(walked);
  TB_TRY(ImportedWorkbook imported, walk.finish());
  if (imported.workbook.sheets.empty()) return std::unexpected(XlsxError::spreadsheet("ODS contains no worksheets"));
  return imported;
}

}  // namespace tabulon::xlsx
