#include "tabulon/xlsx/zip_writer.hpp"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/pieces.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::xlsx {

// Named, not anonymous: the deflater's state, declared in the header, holds them.
namespace deflating {

// What one thread keeps from piece to piece: a fresh output buffer for each piece costs its
// pages again.
struct Packer {
  std::string room;
  std::vector<std::uint8_t> fast_state;
};

// One piece of an entry deflated, and the checksum of its bytes taken beside the deflating.
struct PackedPiece {
  XlsxResult<std::string> packed = std::string();
  std::uint32_t crc = 0;
};

}  // namespace deflating

namespace {

using deflating::Packer;
using deflating::PackedPiece;

constexpr std::uint16_t kDosTime = 0;       // 00:00:00
constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01, the earliest the format knows

void put16(std::string& out, std::uint64_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}
void put64(std::string& out, std::uint64_t v) {
  put32(out, v & 0xFFFFFFFF);
  put32(out, v >> 32);
}

// Entries of more than a piece are deflated in fixed 1 MiB pieces on the process's threads,
// each piece primed with the 32 KiB before it and ended on a byte boundary (a sync flush), so
// the pieces join into one stream. The pieces are fixed, not the thread count, so the bytes
// are too.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::size_t kWindow = 32768;
unsigned deflate_threads(std::size_t pieces) { return core::pieces_for(pieces, 1, core::kMostWorkThreads); }

// The zlib stream at `level` of `text` from `begin`, primed with what stands before it.
XlsxResult<std::string> deflate_zlib(std::string_view text, std::size_t begin, bool last, int level,
                                     Packer& packer) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::unexpected(XlsxError::zip("cannot start compression"));
  if (begin > 0) {
    const std::size_t from = begin - std::min(kWindow, begin);
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(text.data() + from),
                         static_cast<uInt>(begin - from));
  }
  // Room for the sync-flush marker beyond what a finished stream needs.
  const std::size_t bound = deflateBound(&zs, static_cast<uLong>(text.size() - begin)) + 64;
  std::string& room = packer.room;
  if (room.size() < bound) room.resize(bound);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + begin));
  zs.avail_in = static_cast<uInt>(text.size() - begin);
  zs.next_out = reinterpret_cast<Bytef*>(room.data());
  zs.avail_out = static_cast<uInt>(bound);
  const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? rc == Z_STREAM_END : rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
  std::string out(room.data(), zs.total_out);
  deflateEnd(&zs);
  if (!done) return std::unexpected(XlsxError::zip("compression failed"));
  return out;
}

// The same with the fastest compression there is, for large entries: about five times the
// speed of zlib's level 3 on sheet data. The output room is a quarter of the piece (sheet data
// deflates to about an eighth), else the piece is deflated again with room enough for any
// bytes: both sizes are the piece's alone, so the stream does not depend on the pieces a
// thread did before.
XlsxResult<std::string> deflate_fast(std::string_view text, std::size_t begin, bool last, Packer& packer) {
  const std::size_t length = text.size() - begin;
  packer.fast_state.resize(ISAL_DEF_LVL1_DEFAULT);
  for (const std::size_t room_size : {length / 4 + 4096, 2 * length + 65536}) {
    isal_zstream zs;
    isal_deflate_init(&zs);
    zs.level = 1;
    zs.level_buf = packer.fast_state.data();
    zs.level_buf_size = static_cast<std::uint32_t>(packer.fast_state.size());
    if (begin > 0) {
      const std::size_t from = begin - std::min(kWindow, begin);
      if (isal_deflate_set_dict(&zs, reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data() + from)),
                                static_cast<std::uint32_t>(begin - from)) != COMP_OK)
        return std::unexpected(XlsxError::zip("cannot start compression"));
    }
    std::string& room = packer.room;
    if (room.size() < room_size) room.resize(room_size);
    zs.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data() + begin));
    zs.avail_in = static_cast<std::uint32_t>(length);
    zs.next_out = reinterpret_cast<std::uint8_t*>(room.data());
    zs.avail_out = static_cast<std::uint32_t>(room_size);
    zs.end_of_stream = last ? 1 : 0;
    zs.flush = SYNC_FLUSH;
    if (isal_deflate(&zs) != COMP_OK) break;
    // Room left over means everything asked for is out: the input, the flush marker and, for
    // the last piece, the end of the stream.
    if (zs.avail_in == 0 && zs.avail_out > 0 && (!last || zs.internal_state.state == ZSTATE_END))
      return std::string(room.data(), zs.total_out);
  }
  return std::unexpected(XlsxError::zip("compression failed"));
}

std::uint32_t crc_of(std::string_view data, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(libdeflate_crc32(crc, data.data(), data.size()));
}

PackedPiece pack_piece(std::string_view text, std::size_t begin, bool last, bool fast, int level, Packer& packer) {
  PackedPiece piece;
  piece.crc = crc_of(text.substr(begin));
  piece.packed = fast ? deflate_fast(text, begin, last, packer) : deflate_zlib(text, begin, last, level, packer);
  return piece;
}

// Appends the pieces' streams in order and joins their checksums.
XlsxStatus join_streams(std::vector<PackedPiece>& pieces, std::string_view data, std::string& out, std::uint32_t& crc) {
  std::size_t total = 0;
  for (const PackedPiece& piece : pieces) {
    if (!piece.packed) return std::unexpected(piece.packed.error());
    total += piece.packed->size();
  }
  out.reserve(out.size() + total);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t length = std::min(data.size(), (i + 1) * kPiece) - i * kPiece;
    crc = i == 0 ? pieces[0].crc
                 : static_cast<std::uint32_t>(crc32_combine(crc, pieces[i].crc, static_cast<z_off_t>(length)));
    out += *pieces[i].packed;
    std::string().swap(*pieces[i].packed);
  }
  return {};
}

// The deflated bytes of a whole entry and their checksum.
XlsxResult<std::string> deflate_raw(std::string_view data, int level, std::uint32_t& crc) {
  const bool fast = data.size() >= ZipWriter::kLargeEntry;
  const std::size_t count = std::max<std::size_t>(1, (data.size() + kPiece - 1) / kPiece);
  std::vector<PackedPiece> pieces(count);
  std::atomic<std::size_t> next{0};
  // An exception (out of memory) in a helper would end the program: keep it and throw it on
  // this thread once every helper has stopped.
  std::vector<std::exception_ptr> failures(count);
  auto work = [&] {
    Packer packer;
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        const std::size_t from = i * kPiece - std::min(kWindow, i * kPiece);
        const std::size_t end = std::min(data.size(), (i + 1) * kPiece);
        pieces[i] = pack_piece(data.substr(from, end - from), i * kPiece - from, end == data.size(), fast, level, packer);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  core::PoolLease(deflate_threads(count)).run_shares([&](unsigned) { work(); });
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  std::string out;
  if (auto joined = join_streams(pieces, data, out, crc); !joined) return std::unexpected(joined.error());
  return out;
}

}  // namespace

// An entry known to be large is cut into the same pieces `deflate_raw` cuts the whole text
// into, each piece handed to a helper as soon as a byte past it arrives (the last piece is
// finished, the others flushed) and the streams collected in order.
// Its helpers are threads of its own, one started for each piece up to the most: workers lent
// from the pool all at once raised a streamed save's peak memory by about a fifteenth.
struct EntryDeflater::State {
  struct Job {
    std::size_t index = 0;
    std::string text;  // the piece, after the window before it
    std::size_t begin = 0;
    bool last = false;
  };
  struct Result {
    PackedPiece piece;
    std::size_t length = 0;
    bool ready = false;
    std::exception_ptr failure;
  };

  int level;
  std::uint64_t size = 0;
  // The bytes no helper has taken: every byte until the entry is known to be large, then the
  // window before the piece being filled and the piece so far.
  std::string held;
  std::size_t held_window = 0;
  bool large = false;

  std::mutex mutex;
  std::condition_variable work_ready, work_done;
  std::deque<Job> queue;
  std::deque<Result> results;  // of the jobs from `collected` on
  std::size_t submitted = 0, collected = 0;
  bool stop = false;
  unsigned max_helpers = deflate_threads(core::kMostWorkThreads);
  std::vector<std::thread> helpers;

  Packer own_packer;  // the caller's, for the jobs it does while it waits
  DeflatedEntry entry;
  std::optional<XlsxError> error;

  explicit State(int deflate_level) : level(deflate_level) {}

  ~State() {
    {
      const std::lock_guard lock(mutex);
      stop = true;
      queue.clear();
    }
    work_ready.notify_all();
    for (std::thread& helper : helpers) helper.join();
  }

  void run(Job& job, Packer& packer) {
    Result result;
    result.length = job.text.size() - job.begin;
    try {
      result.piece = pack_piece(job.text, job.begin, job.last, true, level, packer);
    } catch (...) {
      result.failure = std::current_exception();
    }
    result.ready = true;
    std::string().swap(job.text);
    {
      const std::lock_guard lock(mutex);
      results[job.index - collected] = std::move(result);
    }
    work_done.notify_all();
  }

  void help() {
    Packer packer;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        work_ready.wait(lock, [&] { return stop || !queue.empty(); });
        if (queue.empty()) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      run(job, packer);
    }
  }

  void submit(std::string text, std::size_t begin, bool last) {
    {
      const std::lock_guard lock(mutex);
      queue.push_back({submitted++, std::move(text), begin, last});
      results.emplace_back();
    }
    if (helpers.size() < max_helpers) {
      try {
        helpers.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        max_helpers = static_cast<unsigned>(helpers.size());  // the waiting does the work
      }
    }
    work_ready.notify_one();
    // At most a piece per helper and two more wait or are in work at any time.
    while (submitted - collected > std::size_t{max_helpers} + 2) collect_one();
  }

  // Waits for the oldest job (doing waiting jobs meanwhile) and joins its stream.
  void collect_one() {
    std::unique_lock lock(mutex);
    while (!results.front().ready) {
      if (!queue.empty()) {
        Job job = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        run(job, own_packer);
        lock.lock();
        continue;
      }
      work_done.wait(lock);
    }
    Result result = std::move(results.front());
    results.pop_front();
    ++collected;
    lock.unlock();
    if (result.failure) std::rethrow_exception(result.failure);
    if (!result.piece.packed) {
      if (!error) error = result.piece.packed.error();
      return;
    }
    entry.crc = collected == 1 ? result.piece.crc
                               : static_cast<std::uint32_t>(crc32_combine(entry.crc, result.piece.crc,
                                                                          static_cast<z_off_t>(result.length)));
    entry.packed.push_back(std::move(*result.piece.packed));
  }

  // Hands every whole piece with a byte past it to the helpers.
  void hand_over() {
    if (!large) {
      if (held.size() < ZipWriter::kLargeEntry) return;
      large = true;
      std::string pending = std::move(held);
      held.clear();
      held_window = 0;
      std::size_t from = 0;
      while (pending.size() - from > kPiece) {
        const std::size_t window_from = from - std::min(kWindow, from);
        submit(pending.substr(window_from, from + kPiece - window_from), from - window_from, false);
        from += kPiece;
      }
      const std::size_t window_from = from - std::min(kWindow, from);
      held.assign(pending, window_from);
      held_window = from - window_from;
      return;
    }
    while (held.size() - held_window > kPiece) {
      std::string next;
      next.reserve(kWindow + kPiece + 1);
      const std::size_t end = held_window + kPiece;
      next.assign(held, end - kWindow, std::string::npos);
      held.resize(end);
      submit(std::move(held), held_window, false);
      held = std::move(next);
      held_window = kWindow;
    }
  }
};

EntryDeflater::EntryDeflater(int deflate_level) : state_(std::make_unique<State>(deflate_level)) {}
EntryDeflater::~EntryDeflater() = default;

std::uint64_t EntryDeflater::size() const noexcept { return state_->size; }

void EntryDeflater::append(std::string_view bytes) {
  State& s = *state_;
  s.size += bytes.size();
  while (!bytes.empty()) {
    // Taken in slices, so what waits stays a few pieces long however much comes at once; once
    // the entry is large, up to a byte past the piece being filled, which then goes as it is.
    const std::size_t room = s.large ? s.held_window + kPiece + 1 - s.held.size() : kPiece;
    const std::size_t slice = std::min(bytes.size(), room);
    s.held.append(bytes.substr(0, slice));
    bytes.remove_prefix(slice);
    s.hand_over();
  }
}

XlsxResult<DeflatedEntry> EntryDeflater::finish() && {
  State& s = *state_;
  if (!s.large) {
    DeflatedEntry entry;
    entry.size = s.size;
    auto packed = deflate_raw(s.held, s.level, entry.crc);
    if (!packed) return std::unexpected(std::move(packed).error());
    entry.packed.push_back(std::move(*packed));
    return entry;
  }
  s.submit(std::move(s.held), s.held_window, true);
  while (s.collected < s.submitted) s.collect_one();
  if (s.error) return std::unexpected(*s.error);
  s.entry.size = s.size;
  return std::move(s.entry);
}

XlsxStatus ZipWriter::add(std::string_view name, std::string_view data, Method method) {
  if (data.size() >= 0xFFFFFFFFu || name.size() > 0xFFFF)
    return std::unexpected(
        XlsxError::too_large(std::string(name.substr(0, 256)) + " is too large to store"));
  if (method == Method::Stored) {
    std::vector<std::string> stored(1, std::string(data));
    return add_stored(name, stored, 0, crc_of(data), data.size());
  }
  std::vector<std::string> packed(1);
  std::uint32_t crc = 0;
  auto deflated = deflate_raw(data, level_, crc);
  if (!deflated) return std::unexpected(std::move(deflated).error());
  packed[0] = std::move(*deflated);
  return add_stored(name, packed, 8, crc, data.size());
}

XlsxStatus ZipWriter::add(std::string_view name, DeflatedEntry entry) {
  if (entry.size >= 0xFFFFFFFFu || name.size() > 0xFFFF)
    return std::unexpected(
        XlsxError::too_large(std::string(name.substr(0, 256)) + " is too large to store"));
  return add_stored(name, entry.packed, 8, entry.crc, entry.size);
}

std::size_t DeflatedEntry::packed_size() const noexcept {
  std::size_t total = 0;
  for (const std::string& piece : packed) total += piece.size();
  return total;
}

XlsxStatus ZipWriter::add_stored(std::string_view name, std::vector<std::string>& stored, std::uint16_t method_code,
                                 std::uint32_t crc, std::uint64_t size) {
  std::size_t stored_size = 0;
  for (const std::string& piece : stored) stored_size += piece.size();
  std::uint16_t flags = core::is_ascii(name) ? 0 : 0x0800;  // bit 11: the name is UTF-8
  std::uint64_t offset = body_size_ + body_.size();
  bool offset64 = offset >= 0xFFFFFFFF;

  // The fields from the flags to the name length stand alike in both headers.
  auto put_common = [&](std::string& out) {
    put16(out, flags);
    put16(out, method_code);
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, stored_size);
    put32(out, size);
    put16(out, name.size());
  };

  put32(body_, 0x04034b50);
  put16(body_, 20);
  put_common(body_);
  put16(body_, 0);
  body_.append(name);
  // A long piece becomes a piece of the archive as it is; short ones are copied together.
  constexpr std::size_t kOwnPiece = 64 * 1024;
  for (std::string& piece : stored) {
    if (piece.size() >= kOwnPiece) {
      body_size_ += body_.size();
      if (!body_.empty()) done_.push_back(std::exchange(body_, std::string()));
      body_size_ += piece.size();
      done_.push_back(std::move(piece));
    } else {
      body_.append(piece);
    }
    std::string().swap(piece);
  }

  put32(directory_, 0x02014b50);
  put16(directory_, offset64 ? 45 : 20);  // made by
  put16(directory_, offset64 ? 45 : 20);  // needed
  put_common(directory_);
  put16(directory_, offset64 ? 12 : 0);
  put16(directory_, 0);  // comment
  put16(directory_, 0);  // disk
  put16(directory_, 0);  // internal attributes
  put32(directory_, 0);  // external attributes
  put32(directory_, offset64 ? 0xFFFFFFFF : offset);
  directory_.append(name);
  if (offset64) {
    put16(directory_, 0x0001);
    put16(directory_, 8);
    put64(directory_, offset);
  }
  ++count_;
  return {};
}

std::vector<std::string> ZipWriter::finish_pieces() && {
  std::string out = std::move(body_);
  std::uint64_t cd_offset = body_size_ + out.size();
  std::uint64_t cd_size = directory_.size();
  out.append(directory_);
  bool zip64 = count_ >= 0xFFFF || cd_offset >= 0xFFFFFFFF || cd_size >= 0xFFFFFFFF;
  if (zip64) {
    std::uint64_t end64 = cd_offset + cd_size;
    put32(out, 0x06064b50);
    put64(out, 44);  // size of the rest of this record
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count_);
    put64(out, count_);
    put64(out, cd_size);
    put64(out, cd_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, end64);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? 0xFFFF : count_);
  put16(out, zip64 ? 0xFFFF : count_);
  put32(out, zip64 ? 0xFFFFFFFF : cd_size);
  put32(out, zip64 ? 0xFFFFFFFF : cd_offset);
  put16(out, 0);
  std::vector<std::string> pieces = std::move(done_);
  pieces.push_back(std::move(out));
  return pieces;
}

std::string ZipWriter::finish() && { return join_pieces(std::move(*this).finish_pieces()); }

std::string join_pieces(std::vector<std::string> pieces) {
  if (pieces.size() == 1) return std::move(pieces.front());
  std::size_t total = 0;
  for (const std::string& piece : pieces) total += piece.size();
  std::string out;
  out.reserve(total);
  for (std::string& piece : pieces) {
    out += piece;
    std::string().swap(piece);
  }
  return out;
}

}  // namespace tabulon::xlsx
