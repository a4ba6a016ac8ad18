// A worksheet's rows read in pieces: the part's text cut at band starts, each piece read by
// its own reader on the pool into its own sheet, and the pieces joined in order as one pass
// would have read them. Whatever only one pass settles sends the sheet back to one pass.
#include "workbook/sheet_rows.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include "tabulon/core/discard.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/model/band.hpp"
#include "package/cache_lines.hpp"
#include "workbook/read_pool.hpp"
#include "workbook/sheet_cuts.hpp"
#include "workbook/sheet_data_scanner.hpp"
#include "xml/text_numbers.hpp"
#include "xml/xml_input.hpp"
#include "xml/xml_stream.hpp"

namespace tabulon::xlsx {

namespace {

// A sheet held whole is cut into pieces of at least this many bytes (fewer where a piece
// setting asks for smaller ones).
constexpr std::size_t kHeldPieceBytes = std::size_t{256} << 10;
// A held part of at least this many bytes is inflated in slices into one buffer, its pieces
// read as they are cut: whole, every thread would wait for its inflating.
constexpr std::uint64_t kSlicedHeldBytes = std::uint64_t{1} << 20;

// Whether "<" then `mark` (a comment, section or instruction) occurs: the mark is rare in
// sheet data and "<" is not, so the scan looks for the mark.
bool has_markup_after_lt(std::string_view bytes, char mark) {
  for (std::size_t at = bytes.find(mark); at != std::string_view::npos; at = bytes.find(mark, at + 1))
    if (at > 0 && bytes[at - 1] == '<') return true;
  return false;
}

// Whether the sheet data's end tag occurs: then rows were cut past it, which one pass reads.
// Keyed on its "D", far rarer in sheet data than the "<" a plain search visits at every tag.
bool holds_sheet_data_end(std::string_view bytes) {
  constexpr std::string_view kEnd = "</sheetData>";
  constexpr std::size_t kD = 7;  // where the "D" is in it
  for (std::size_t at = bytes.find('D', kD); at != std::string_view::npos; at = bytes.find('D', at + 1))
    if (bytes.substr(at - kD, kEnd.size()) == kEnd) return true;
  return false;
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this many pieces on, those joined are freed beside the next steps.
constexpr std::size_t kPiecesFreedAside = 16;

// Frees a piece buffer's bytes, allocated in whole huge pages or not, or leaves them to the
// stock they were lent from.
struct FreePieceBytes {
  enum class Kind : std::uint8_t { Plain, Huge, Lent } kind = Kind::Plain;
  void operator()(char* bytes) const noexcept {
    if (kind == Kind::Huge) ::operator delete[](bytes, std::align_val_t{kHugePage});
    else if (kind == Kind::Plain) delete[] bytes;
  }
};

// Piece buffers made at once in one mapping, before a sheet is inflated into them, each
// starting at a 2 MiB page asked for as such. Made one by one while the readers ran, each
// cost its maker a wait of milliseconds (tens on a busy machine) on the process's hold of
// its mappings, which the readers' heaps took turns at, and the inflater (every reader
// waits for it) made those the workers had not made in time.
class PieceStock {
 public:
  PieceStock() = default;
  PieceStock(std::size_t count, std::size_t slot_bytes) {
    const std::size_t bytes = count * slot_bytes;
    void* const at = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    // Cut to a 2 MiB boundary at both ends.
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > begin) ::munmap(at, aligned - begin);
    if (const std::uintptr_t end = begin + bytes + kHugePage; end > aligned + bytes)
      ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    data_ = reinterpret_cast<char*>(aligned);
    bytes_ = bytes;
    count_ = count;
    slot_bytes_ = slot_bytes;
  }
  PieceStock(PieceStock&& from) noexcept
      : data_(std::exchange(from.data_, nullptr)),
        bytes_(std::exchange(from.bytes_, 0)),
        count_(std::exchange(from.count_, 0)),
        slot_bytes_(from.slot_bytes_) {}
  PieceStock& operator=(PieceStock&& from) noexcept {
    std::swap(data_, from.data_);
    std::swap(bytes_, from.bytes_);
    std::swap(count_, from.count_);
    std::swap(slot_bytes_, from.slot_bytes_);
    return *this;
  }
  ~PieceStock() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }

  std::size_t count() const { return count_; }
  std::size_t slot_bytes() const { return slot_bytes_; }
  std::size_t bytes() const { return bytes_; }
  char* slot(std::size_t i) const { return data_ + i * slot_bytes_; }

 private:
  char* data_ = nullptr;
  std::size_t bytes_ = 0, count_ = 0, slot_bytes_ = 0;
};

// Bytes inflated for pieces, grown without zero-filling: the inflater writes every byte kept.
// One of megabytes starts at a 2 MiB page, asked for as such: nearly every piece fills it, and
// it is mapped at one fault instead of 512, which the inflating thread (every reader waits for
// it) took thousands of for a sheet of hundreds of megabytes, the first time each buffer was
// filled. The rest, written only as far as a piece runs past, stays in small pages, so that
// pages never written are not held. One buffer for a whole held part (`huge_first` false) is
// asked for plainly: its pages are mapped ahead of the inflater anyway, and freed, a block of
// tens of megabytes raises the allocator's thresholds for mapping blocks of their own and for
// giving a heap's top back (for blocks of at most 32 MiB), which the recalculation after the
// read relies on (its large blocks then stay in the heaps, not on fresh pages each time); one
// asked for at a 2 MiB boundary is mapped 2 MiB larger and often left them low: the main heap's
// top was then given back and grown again at every recalculation of a mix book (three times
// the calls), which took 21-26 ms on 8 threads instead of 16-19.
class PieceBuffer {
 public:
  PieceBuffer() = default;
  explicit PieceBuffer(std::size_t capacity, bool huge_first = true)
      : data_(allocate(capacity, huge_first)), capacity_(rounded(capacity, huge_first)), huge_first_(huge_first) {}
  // A stock's slot, `capacity` bytes at `data`; the stock keeps it.
  static PieceBuffer lent(char* data, std::size_t capacity) {
    PieceBuffer buffer;
    buffer.data_ = Bytes(data, FreePieceBytes{FreePieceBytes::Kind::Lent});
    buffer.capacity_ = capacity;
    return buffer;
  }

  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  // Whether `more` bytes go in without the bytes moving.
  bool fits(std::size_t more) const { return capacity_ - size_ >= more; }
  // Its bytes from `from` on, written or not.
  std::span<char> room_from(std::size_t from) { return {data_.get() + from, capacity_ - from}; }

  // Where the inflater may write next: at least `least` bytes, at most `most`.
  std::span<char> free_space(std::size_t least, std::size_t most) {
    reserve_more(least);
    return {data_.get() + size_, std::min(capacity_ - size_, most)};
  }
  // A slice the inflater wrote into the free space is kept where it is; any other is copied.
  void take(std::string_view slice) {
    if (slice.data() != data_.get() + size_) {
      reserve_more(slice.size());
      std::memcpy(data_.get() + size_, slice.data(), slice.size());
    }
    size_ += slice.size();
  }
  void drop_front(std::size_t n) {
    std::memmove(data_.get(), data_.get() + n, size_ - n);
    size_ -= n;
  }
  void cut_to(std::size_t n) { size_ = n; }

 private:
  void reserve_more(std::size_t more) {
    if (capacity_ - size_ >= more) return;
    const std::size_t grown = rounded(std::max(capacity_ * 2, size_ + more), huge_first_);
    Bytes bigger = allocate(grown, huge_first_);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = grown;
  }

  static constexpr std::size_t kHuge = kHugePage;
  using Bytes = std::unique_ptr<char[], FreePieceBytes>;

  static std::size_t rounded(std::size_t capacity, bool huge_first) {
    return huge_first && capacity >= kHuge ? (capacity + kHuge - 1) / kHuge * kHuge : capacity;
  }
  static Bytes allocate(std::size_t capacity, bool huge_first) {
    if (!huge_first || capacity < kHuge) return Bytes(new char[capacity], FreePieceBytes{FreePieceBytes::Kind::Plain});
    const std::size_t size = rounded(capacity, true);
    Bytes bytes(static_cast<char*>(::operator new[](size, std::align_val_t{kHuge})),
                FreePieceBytes{FreePieceBytes::Kind::Huge});
    core::advise_huge_pages(bytes.get(), kHuge);
    return bytes;
  }

  Bytes data_;
  std::size_t size_ = 0, capacity_ = 0;
  bool huge_first_ = true;
};

// One piece of a sheet's rows, cut at a band start, read on a worker into a sheet of its own.
struct PieceJob {
  std::string_view text;  // the piece's bytes: `bytes`, or part of a text held whole
  bool wants_crc = false;  // the text's CRC is taken on the worker, into `crc`
  std::uint32_t crc = 0;
  PieceBuffer bytes;
  PieceRows rows;
  model::Sheet sheet;
  std::optional<SheetReader> reader;
  std::exception_ptr failure;
  // The runs of formulas carried in from the piece before, settled in order as pieces are
  // read (see PieceWorkers::continue_in_order).
  PieceJob* next = nullptr;  // the piece given after it
  bool read_done = false;
  bool runs_continued = false;
};

// The last row of column `col` storing `formula` (its rows follow one another), or nothing.
std::optional<std::uint32_t> last_row_storing(const model::CellStore& cells, std::uint32_t col,
                                              const model::Formula* formula) {
  std::optional<std::uint32_t> last;
  for (const model::BandSlot& slot : cells.bands()) {
    const model::BandColumn* column = slot.band->find_column(col);
    if (column == nullptr) continue;
    const model::ColumnInputs& in = *column->inputs;
    std::size_t at = 0;
    for (model::RowMask left = in.formulas; left != 0; left &= left - 1, ++at)
      if (in.formula_data[at].get() == formula)
        last = slot.index * model::kBandRows + static_cast<std::uint32_t>(std::countr_zero(left));
  }
  return last;
}

// A run of formulas of a piece given the run it continues: rows [first, last] of column
// `col` storing `from` store `to` instead.
struct Relink {
  std::uint32_t col = 0, first = 0, last = 0;
  model::FormulaPtr from, to;
};

// Where one pass carries a column's run of repeated formulas from the piece before into this
// one, the piece read apart started a run of its own at its first row: the formulas of that
// run are to take the run they continue (the group it became, or the group one pass made of
// the formula before them), so a sheet's groups, and the shared ranges saved from them, do
// not depend on where its pieces were cut. `before` holds the runs in force at the end of
// the piece before; on return, those in force at the end of this one.
std::vector<Relink> continue_runs(const PieceJob& job, std::unordered_map<std::uint32_t, SheetReader::RunEnd>& before) {
  std::vector<Relink> relinks;
  std::unordered_map<std::uint32_t, SheetReader::RunEnd> after = job.reader->run_ends();
  const std::uint32_t first = job.rows.first;
  std::string printed;
  model::CellCursor cursor(job.sheet.cells);
  for (const auto& [col, run] : before) {
    if (run.row + 1 != first || !run.formula || !run.formula->cached) continue;
    const model::FormulaPtr* head = cursor.formula_view_at(first, col).formula;
    if (head == nullptr) continue;
    const model::FormulaPtr& start = *head;
    const model::Formula& own = *start;
    if (own.is_group() || own.array || own.dynamic_form || !own.cached || own.text.empty()) continue;
    // The rows of this piece's own run: its first formula, then the group the rest became.
    model::FormulaPtr rest;
    if (const model::FormulaPtr* next = cursor.formula_view_at(first + 1, col).formula;
        next != nullptr && (*next)->is_group() && (*next)->anchor == core::CellRef{first + 1, col} &&
        std::ranges::none_of(job.reader->masters(), [&](const auto& master) { return master.second.group == *next; }))
      rest = *next;
    // Only a formula that started a run holds the file's text, which one pass compares.
    const auto end = after.find(col);
    const bool reaches_end = end != after.end() && (end->second.formula == start || (rest && end->second.formula == rest));
    if (!rest && !reaches_end) continue;
    const std::uint32_t last =
        !rest ? first : reaches_end ? end->second.row : last_row_storing(job.sheet.cells, col, rest.get()).value_or(first + 1);
    // As one pass joins the run: the text at the first row is the run's formula moved there,
    // and a group reaches every row of it.
    const model::Formula& in_force = *run.formula;
    const std::int64_t dr = in_force.is_group() ? std::int64_t{first} - in_force.anchor->row : 1;
    printed.clear();
    in_force.cached->write_text_moved(printed, dr, 0);
    if (printed != own.text) continue;
    model::FormulaPtr joined = run.formula;
    model::GroupReach reach = run.reach;
    std::int64_t from_anchor = dr;
    if (!in_force.is_group()) {
      const auto tree = std::make_shared<const formula::Expr>(in_force.cached->clone().offset_references(dr, 0));
      reach = model::group_reach(*tree);
      joined = model::make_group(tree, {first, col}, true);
      from_anchor = 0;
    }
    if (!reach.allows(from_anchor, 0) || !reach.allows(from_anchor + (last - first), 0)) continue;
    relinks.push_back({col, first, first, start, joined});
    if (rest) relinks.push_back({col, first + 1, last, rest, joined});
    if (reaches_end) end->second = SheetReader::RunEnd{joined, end->second.row, reach};
  }
  before = std::move(after);
  return relinks;
}

// Swaps the formulas of `relinks` in the piece's own bands. The piece's cells hold each joined
// formula through an owner of this piece's own: the same formula, which is what a group is
// known by, but not one count that every thread swapping a piece would take turns at for
// each of its cells.
void apply_relinks(PieceJob& job, const std::vector<Relink>& relinks) {
  for (const Relink& relink : relinks) {
    const model::FormulaPtr to(std::make_shared<model::FormulaPtr>(relink.to), relink.to.get());
    job.sheet.cells.replace_formula(relink.col, relink.first, relink.last, relink.from.get(), to);
  }
}

// Pieces read on the pool in the order they are given; at most a few wait, so the bytes held
// stay a few pieces' worth whatever the sheet's size. The giver helps with pieces (of any
// sheet) while it waits.
class PieceWorkers {
 public:
  // `held`: the pieces' text is held whole anyway, so the giver never waits for room.
  PieceWorkers(WorkbookReadContext& ctx, ReadPool& pool, bool held = false)
      : ctx_(ctx), pool_(pool), most_held_(held ? SIZE_MAX : pool.threads() + 2) {}
  ~PieceWorkers() {
    unsure_ = true;  // pieces not yet read are passed over
    wait_all();
    // A few pieces' worth of buffers, each its own mapping: unmapped on the discarding
    // thread, not on the reading one (some milliseconds for a sheet of millions of cells).
    std::size_t held = 0;
    for (const PieceBuffer& buffer : spare_) held += buffer.capacity();
    if (held >= core::kDiscardAsideBytes) core::discard_aside(std::move(spare_));
    if (stock_.bytes() >= core::kDiscardAsideBytes) core::discard_aside(std::move(stock_));
  }

  void give(std::unique_ptr<PieceJob> job) {
    // Waited for only when the pieces waiting fill their room: the pool's lock, which every
    // reader takes as it ends a piece, would hold up the giver (the inflater) at every piece.
    // With four readers or more at work it waits for one to end a piece rather than read one: a
    // piece the giver read held the inflating (every reader's source) up for the whole piece,
    // 4-28 ms in an open of 11 million cells on 15 threads, where a reader ends one every
    // fraction of a millisecond. Fewer readers fall behind the inflating, and the giver's
    // reading is then the most it can add (an open of 11 million cells on 2 threads took
    // half again as long when it only waited; from 4 readers on, waiting was the faster).
    if (given_ - done_ >= most_held_ && !unsure_)
      pool_.wait_or_help_until([&] { return given_ - done_ < most_held_ || unsure_; }, kReadersToWaitFor);
    PieceJob* piece = job.get();
    {
      std::lock_guard lock(order_mutex_);
      if (last_given_ != nullptr) last_given_->next = piece;
      last_given_ = piece;
      if (next_in_order_ == nullptr) next_in_order_ = piece;  // every piece before it settled
    }
    jobs_.push_back(std::move(job));
    ++given_;
    // Given one at a time while inflated: a piece may wait for a reader to end its own.
    pool_.add_job([this, piece] { work(*piece); }, most_held_ != SIZE_MAX);
  }

  // Whether a piece found what only the whole pass settles (then the rest need not be read).
  bool unsure() const { return unsure_; }

  // Maps the pages of `bytes` on idle workers, a slice each, without writing them: the first
  // touch of a fresh page costs the inflating thread, which every worker waits for, about a
  // third of its inflating.
  void map_ahead(std::span<char> bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    // Slices start at page boundaries, so that no page falls between two.
    const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
    for (std::size_t at = ((base + 4095) & ~std::uintptr_t{4095}) - base; at < bytes.size(); at += kSlice) {
      const std::size_t size = std::min(kSlice, bytes.size() - at);
      ++mapping_;
      pool_.add_job([this, data = bytes.data() + at, size] {
        core::populate_pages(data, size);
        --mapping_;
      });
    }
#else
    (void)bytes;
#endif
  }

  // As many buffers of `capacity` bytes as the pieces that may be held at once, the one
  // being filled and the next can take (the most a read takes, whatever the sheet's size),
  // at most `count`, made in one stock before the inflating starts. Their first `filled`
  // bytes are mapped on a few workers in the order the giver takes them (the first, which it
  // takes at once, it maps as it fills it): the inflater's first fill of a fresh buffer cost
  // it a huge page's clearing and the small pages past it. A few: each worker woken at the
  // start takes a processor the inflater may be waiting for on a busy machine, and one maps a
  // buffer in less time than the inflater takes to fill one.
  void stock_buffers(std::size_t count, std::size_t capacity, std::size_t filled) {
    // Pieces of tens of megabytes (a setting, never the default) take their buffers as they come.
    if (most_held_ == SIZE_MAX || capacity > kMostStockedBytes) return;
    count = std::min(count, most_held_ + 2);
    const std::size_t slot_bytes = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    stock_ = PieceStock(count, slot_bytes);
    // Taken from the back: the first slot last in.
    for (std::size_t i = stock_.count(); i-- > 0;) spare_.push_back(PieceBuffer::lent(stock_.slot(i), slot_bytes));
    // Asked for here, not on the workers: a slot the giver reaches before its worker is then
    // mapped at one fault, not at 512. All before any worker maps a slot, since a worker
    // mapping holds up every change to the mappings until it ends.
    for (std::size_t i = 0; i < stock_.count(); ++i) core::advise_huge_pages(stock_.slot(i), kHugePage);
    constexpr std::size_t kMappers = 4;
    for (std::size_t first = 1; first <= kMappers && first < stock_.count(); ++first) {
      ++mapping_;
      pool_.add_job([this, first, size = std::min(filled, slot_bytes)] {
        // Not wanted once every piece is given: the giver would wait for it.
        for (std::size_t i = first; i < stock_.count() && !ending_ && !unsure_; i += kMappers)
          core::populate_pages(stock_.slot(i), size);
        --mapping_;  // last: once none are left, the workers' owner may end
      });
    }
  }

  // A buffer of at least `capacity` bytes, empty: one a piece read gave back (its pages
  // already mapped) or one of the stock, when there is one. Otherwise (no stock, or a piece
  // that grew its buffer past the stock's) a fresh one, and the next is made meanwhile on a
  // worker with its first `filled` bytes mapped (what the last piece's buffer held); once
  // readers give buffers back, no more are made ahead: those would only add to the bytes held.
  PieceBuffer take_buffer(std::size_t capacity, std::size_t filled) {
    std::optional<PieceBuffer> found;
    bool none_left = false;
    {
      std::lock_guard lock(spare_mutex_);
      while (!spare_.empty()) {
        PieceBuffer buffer = std::move(spare_.back());
        spare_.pop_back();
        if (buffer.capacity() < capacity) continue;
        buffer.cut_to(0);
        found.emplace(std::move(buffer));
        break;
      }
      none_left = spare_.empty() && !given_back_;
    }
    if (none_left) make_spare(capacity, filled);
    return found ? std::move(*found) : PieceBuffer(capacity);
  }

  // One spare buffer made and its first `filled` bytes mapped on a worker, unless one is
  // being made: the giver then finds it when it cuts the next piece.
  void make_spare(std::size_t capacity, std::size_t filled) {
    if (making_spare_) return;
    making_spare_ = true;
    ++mapping_;
    pool_.add_job([this, capacity, filled] {
      // Not wanted once every piece is given: the giver would wait for it.
      if (!ending_ && !unsure_) add_spare(capacity, filled);
      making_spare_ = false;
      --mapping_;  // last: once none are left, the workers' owner may end
    });
  }

  void add_spare(std::size_t capacity, std::size_t filled) noexcept {
    try {
      PieceBuffer buffer(capacity);
      const std::span<char> room = buffer.room_from(0);
      core::populate_pages(room.data(), std::min(filled, room.size()));
      std::lock_guard lock(spare_mutex_);
      spare_.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
      // No room for it: the giver makes its own, as before.
    }
  }

  // Every piece read; an exception (out of memory) inside a piece is thrown here.
  std::vector<std::unique_ptr<PieceJob>> finish() {
    ending_ = true;
    wait_all();
    for (const auto& job : jobs_)
      if (job->failure) std::rethrow_exception(job->failure);
    if (relink_failure_) std::rethrow_exception(relink_failure_);
    return std::move(jobs_);
  }

 private:
  static constexpr unsigned kReadersToWaitFor = 4;  // see give
  static constexpr std::size_t kMostStockedBytes = std::size_t{64} << 20;  // a stocked buffer's most

  void wait_all() {
    pool_.help_until([&] { return done_ == given_ && mapping_ == 0 && relinking_ == 0; });
  }

  // Settles, piece after piece in the order given, which runs of formulas each carries on
  // from the piece before (`continue_runs`), once it and those before it are read: the worker
  // that reads the piece the order waits for goes on through those read after it, and the
  // formulas are swapped in each piece's bands on the pool. So the join at the end finds it
  // done but for the last pieces, instead of doing it for all of them after the inflating.
  void continue_in_order(PieceJob& job) {
    std::unique_lock lock(order_mutex_);
    job.read_done = true;
    if (walking_) return;  // the worker going through the order comes to it
    walking_ = true;
    for (PieceJob* next = next_in_order_; next != nullptr && next->read_done && !unsure_; next = next_in_order_) {
      lock.unlock();
      // An exception must not escape a worker, which would end the program.
      try {
        std::vector<Relink> relinks = continue_runs(*next, runs_);
        next->runs_continued = true;
        if (!relinks.empty()) {
          ++relinking_;
          try {
            pool_.add_job([this, next, relinks = std::move(relinks)] {
              try {
                apply_relinks(*next, relinks);
              } catch (...) {
                note_relink_failure();
              }
              --relinking_;
            });
          } catch (...) {
            --relinking_;  // never queued
            throw;
          }
        }
      } catch (...) {
        note_relink_failure();
      }
      lock.lock();
      next_in_order_ = next->next;
    }
    walking_ = false;
  }

  void note_relink_failure() {
    unsure_ = true;
    std::lock_guard lock(spare_mutex_);
    if (!relink_failure_) relink_failure_ = std::current_exception();
  }

  void work(PieceJob& job) {
    if (!unsure_ && job.wants_crc) job.crc = libdeflate_crc32(0, job.text.data(), job.text.size());
    if (!unsure_) {
      // An exception must not escape a worker, which would end the program.
      try {
        read(job);
      } catch (...) {
        job.failure = std::current_exception();
        job.rows.unsure = true;
      }
      if (job.rows.unsure) unsure_ = true;
      if (!unsure_) continue_in_order(job);
    }
    if (job.bytes.capacity() != 0) {
      forget_cached(job.bytes.view());
      // Kept for the pieces still to come: no more are held than pieces may wait.
      std::lock_guard lock(spare_mutex_);
      spare_.push_back(std::move(job.bytes));
      given_back_ = true;
    }
    ++done_;
  }

  void read(PieceJob& job) {
    // A piece the scan reads to its end holds nothing but rows (no comment, instruction or
    // end of the sheet data, which it stops at, in values and attributes alike), so the
    // text is searched for them only when the scan stops.
    switch (scan_sheet_rows(job.text, job.reader.emplace(ctx_, job.sheet, &job.rows))) {
      case SheetScan::Read:
        return;
      case SheetScan::Failed:
        job.rows.unsure = true;
        return;
      case SheetScan::Unread:
        break;
    }
    if (has_markup_after_lt(job.text, '!') || has_markup_after_lt(job.text, '?') || holds_sheet_data_end(job.text)) {
      job.rows.unsure = true;
      return;
    }
    // Markup the scan does not read: what it read is thrown away and the general reader
    // reads the piece.
    job.sheet = model::Sheet();
    PieceRows fresh;
    fresh.first = job.rows.first;
    fresh.end = job.rows.end;
    job.rows = std::move(fresh);
    SheetReader& reader = job.reader.emplace(ctx_, job.sheet, &job.rows);
    bool cut_short = false;
    auto root = parse_xml_fragment(
        job.text, kRowElement, [&](XmlElement&& row) { return reader.read_row(row); },
        [&](const XmlElement& child) { return reader.keep_row_child(child); }, &cut_short);
    // A row the piece ends inside is damage, which one pass reports.
    if (!root || !root->children.empty() || cut_short) job.rows.unsure = true;
  }

  WorkbookReadContext& ctx_;
  ReadPool& pool_;
  const std::size_t most_held_;
  std::vector<std::unique_ptr<PieceJob>> jobs_;  // the giver's
  std::size_t given_ = 0;                        // the giver's
  std::atomic<std::size_t> done_ = 0;
  std::atomic<std::size_t> mapping_ = 0;  // slices of pages still to map, spare buffers still to make
  std::atomic<bool> making_spare_ = false, ending_ = false;
  std::atomic<bool> unsure_ = false;
  std::mutex spare_mutex_;
  PieceStock stock_;  // before the spare buffers, some of which are its slots
  std::vector<PieceBuffer> spare_;
  bool given_back_ = false;  // under spare_mutex_: a piece read gave its buffer back
  std::exception_ptr relink_failure_;  // under spare_mutex_
  // The order of the pieces, under order_mutex_: the last given, the first whose runs are
  // not yet settled (null when all given are), whether a worker is going through them.
  std::mutex order_mutex_;
  PieceJob* last_given_ = nullptr;
  PieceJob* next_in_order_ = nullptr;
  bool walking_ = false;
  std::unordered_map<std::uint32_t, SheetReader::RunEnd> runs_;  // in force after the last settled; the walker's
  std::atomic<std::size_t> relinking_ = 0;                        // pieces whose formulas are being swapped
};

// Joins the pieces read into the sheet, as one pass would have read them; false, with the
// sheet and reader untouched, when a piece found what only one pass settles.
bool join_pieces(std::vector<std::unique_ptr<PieceJob>> jobs, model::Sheet& sheet, SheetReader& whole) {
  for (const auto& job : jobs)
    if (job->rows.unsure) return false;
  // Which runs continue was settled as the pieces were read, in order; a piece left
  // unsettled (cannot happen once all are read) sends the sheet to one pass.
  for (const auto& job : jobs)
    if (!job->runs_continued) return false;
  // Members whose master came in an earlier piece take the master in force where that piece
  // ended, as one pass would have; a master found nowhere sends the sheet to one pass.
  std::unordered_map<std::uint32_t, SharedMaster> known;
  std::vector<std::unordered_map<std::uint32_t, SharedMaster>> known_at(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    for (const PieceRows::Pending& member : jobs[i]->rows.pending)
      if (!known.contains(member.si)) return false;
    if (!jobs[i]->rows.pending.empty()) known_at[i] = known;
    for (const auto& [si, master] : jobs[i]->reader->masters()) known[si] = master;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    PieceJob& job = *jobs[i];
    if (!sheet.cells.append_bands(std::move(job.sheet.cells))) return false;  // cannot happen: rows were checked
    whole.take_rows_of(*job.reader);
    for (std::string& warning : job.rows.warnings) whole.warn(std::move(warning));
    for (const PieceRows::Pending& member : job.rows.pending) {
      model::Cell cell = sheet.cells.get(member.row, member.col).value_or(model::Cell{});
      cell.formula = whole.member_formula(known_at[i].at(member.si), member.row, member.col);
      sheet.cells.set(member.row, member.col, std::move(cell));
    }
  }
  // What the pieces leave (their readers, their emptied sheets) is freed on the discarding
  // thread once there are many: a sheet of millions of cells leaves a few hundred, whose
  // freeing took the join about 0.6 ms, waited for by every step after it.
  if (jobs.size() >= kPiecesFreedAside) core::discard_aside(std::move(jobs));
  return true;
}

// Whether the pieces' CRCs, between the bytes before the first and after the last, make up
// the part's CRC (`expected`, when the inflater left the check to the reader).
bool crc_matches(std::optional<std::uint32_t> expected, std::uint32_t lead_crc, std::uint64_t lead_bytes,
                 const std::vector<std::unique_ptr<PieceJob>>& jobs, std::string_view tail, std::uint64_t handed) {
  if (!expected) return true;
  uLong crc = lead_crc;
  std::uint64_t bytes = lead_bytes;
  for (const auto& job : jobs) {
    crc = crc32_combine(crc, job->crc, static_cast<z_off_t>(job->text.size()));
    bytes += job->text.size();
  }
  crc = crc32_combine(crc, libdeflate_crc32(0, tail.data(), tail.size()), static_cast<z_off_t>(tail.size()));
  return bytes + tail.size() == handed && crc == *expected;
}

// A sheet part under `ReadOptions::stream_bytes` read on one thread, or too small for its
// inflating to be worth overlapping with its reading: inflated whole (faster than in slices),
// then cut into one piece per thread read in place, as `read_rows_in_pieces` reads larger
// ones. A part too small to cut is one piece, so that its rows too are read by the scan
// rather than as a tree of elements per row (a third of a small book's open). Read here in
// one pass when it cannot be cut or a piece finds what only one pass settles.
std::optional<XlsxResult<SheetRead>> read_held_rows_in_pieces(WorkbookReadContext& ctx, ReadPool& pool,
                                                              std::string_view part, model::Sheet& sheet,
                                                              SheetReader& whole, std::uint64_t& counted) {
  const unsigned threads = pool.threads();
  // Held whole only as large as a held part may be: one that comes out larger than it said
  // is read by the one pass, which holds a row at a time, not the text.
  auto bytes = read_part_bytes(ctx.package, part, std::min<std::uint64_t>(kMaxPartBytes, ctx.options.stream_bytes));
  if (!bytes) {
    const XlsxErrorKind kind = bytes.error().kind;
    if (kind != XlsxErrorKind::Zip && kind != XlsxErrorKind::TooLarge) return std::unexpected(std::move(bytes).error());
    return std::nullopt;  // the one pass keeps the rows before the damage, and says what is too large
  }
  if (!*bytes) return std::nullopt;
  const std::string& text = **bytes;
  counted = text.size();
  // The text is held whole, so pieces smaller than a streamed one's hold nothing more: a
  // sheet of a few megabytes (some hundred thousand cells) is read on several threads too.
  const std::size_t piece_bytes = std::clamp<std::size_t>(ctx.options.piece_bytes, 1, kHeldPieceBytes);
  const auto parts = static_cast<unsigned>(std::clamp<std::size_t>(text.size() / piece_bytes, 1, std::max(threads, 1u)));
  const auto start = detail::utf8_text_start(text);
  if (start) {
    const std::string_view xml = std::string_view(text).substr(*start);
    const std::size_t open = xml.find("<sheetData>");
    std::vector<RowCut> pieces;
    if (open != std::string_view::npos && !has_markup_after_lt(xml.substr(0, open), '!'))
      pieces = cut_held_rows(xml, parts);
    if (!pieces.empty()) {
      std::optional<PieceWorkers> workers(std::in_place, ctx, pool);
      for (const RowCut& piece : pieces) {
        auto job = std::make_unique<PieceJob>();
        job->text = xml.substr(piece.begin, piece.end - piece.begin);
        job->rows.first = piece.first;
        job->rows.end = piece.end_row;
        workers->give(std::move(job));
      }
      if (join_pieces(workers->finish(), sheet, whole)) {
        // The rows are in; the rest of the part is read around them.
        const std::size_t close = xml.rfind("</sheetData>");
        std::string rest;
        rest.reserve(open + 11 + xml.size() - close);
        rest.append(xml.substr(0, open + 11)).append(xml.substr(close));
        SheetRead out;
        out.root = parse_xml(rest, kRowElement, [&](XmlElement&& row) { return whole.read_row(row); }, {},
                             &out.cut_short);
        return out;
      }
    }
  }
  SheetRead out;
  out.root = parse_xml(
      text, kRowElement, [&](XmlElement&& row) { return whole.read_row(row); },
      [&](const XmlElement& child) { return whole.keep_row_child(child); }, &out.cut_short);
  return out;
}

// A sheet part read in pieces while it is inflated: the inflating thread takes each slice
// into the buffer, cuts it at band starts as `StreamCuts` says and hands each piece to the
// reading threads; at the end the pieces' CRCs are checked and the pieces joined, or the sheet
// goes back to one pass. A held part is inflated into one buffer of its declared size, its
// pieces parts of it; a larger one into a buffer a piece, each given back once its piece is
// read, so that a few pieces' worth is held whatever the part's size.
class SlicedSheetRead {
 public:
  SlicedSheetRead(WorkbookReadContext& ctx, std::string_view part, model::Sheet& sheet, SheetReader& whole, bool held)
      : ctx_(ctx),
        part_(part),
        sheet_(sheet),
        whole_(whole),
        in_one_(held),
        piece_bytes_(std::max<std::size_t>(ctx.options.piece_bytes, 1)),
        declared_(part_declared_size(ctx.package, part).value_or(0)),
        cuts_(declared_, piece_bytes_),
        most_uncut_(std::max<std::size_t>(8 * piece_bytes_, std::size_t{16} << 20)),
        buffer_bytes_(piece_bytes_ + (std::size_t{2} << 20)),
        buffer_(in_one_ ? PieceBuffer(declared_ + 2 * kMost, false) : PieceBuffer()) {
    if (in_one_) {
      workers_.emplace(ctx_, *ctx_.pool, true);
      // The inflater reaches the first slice before a worker could map it.
      if (declared_ > kMost) workers_->map_ahead(buffer_.room_from(kMost).first(declared_ - kMost));
    } else {
      // A piece's buffer holds a piece's worth and what a slice brings past its cut. Beside
      // other sheets read at once, its pieces take their share of the readers, and of the
      // buffers those hold.
      workers_.emplace(ctx_, *ctx_.pool);
      const std::uint64_t all = std::max<std::uint64_t>(ctx_.worksheet_bytes, declared_);
      const std::uint64_t share = (std::uint64_t{ctx_.pool->threads()} + 2) * declared_ / std::max<std::uint64_t>(all, 1) + 2;
      workers_->stock_buffers(static_cast<std::size_t>(std::min<std::uint64_t>(declared_ / piece_bytes_ + 2, share)),
                              buffer_bytes_, piece_bytes_ + 4 * kLeast);
      buffer_ = workers_->take_buffer(buffer_bytes_, piece_bytes_ + 4 * kLeast);
    }
  }

  ~SlicedSheetRead() {
    workers_.reset();  // the pieces being read may be views of the buffer
    if (buffer_.capacity() >= core::kDiscardAsideBytes) core::discard_aside(std::move(buffer_));
  }

  // The rows read, or nothing when one pass must read the part from its start.
  std::optional<XlsxResult<SheetRead>> run(std::uint64_t& counted) {
    // The readers wait for this thread's inflating: none it wakes may take its processor.
    struct Kept {
      ReadPool& pool;
      ~Kept() { pool.let_go_processor(); }
    } const kept{*ctx_.pool};
    kept.pool.keep_off_processor();
    auto streamed = read_part_stream(
        ctx_.package, part_, kMaxPartBytes, [&](std::string_view slice) { return take(slice); }, 0,
        in_one_ ? 0 : ctx_.options.stream_bytes, [&] { return room(); }, &crc_left_);
    if (!give_up_) counted = handed_;
    if (!streamed && streamed.error().kind != XlsxErrorKind::Zip) return std::unexpected(std::move(streamed).error());
    if (give_up_ || !streamed || !*streamed) return std::nullopt;  // one pass, from the start
    return sent_ ? join() : read_uncut();
  }

 private:
  // Slices of at least this much room, at most this much.
  static constexpr std::size_t kLeast = std::size_t{64} << 10, kMost = std::size_t{1} << 20;

  std::string_view pending() const { return buffer_.view().substr(base_); }

  // The bytes before the rows (a byte-order mark, the head): their CRC, for the check at the end.
  void lead(std::string_view bytes) {
    lead_crc_ = libdeflate_crc32(lead_crc_, bytes.data(), bytes.size());
    lead_bytes_ += bytes.size();
  }

  bool stop() { return !(give_up_ = true); }

  // One slice from the inflater; false stops it (the part goes to one pass).
  bool take(std::string_view slice) {
    ctx_.pool->keep_off_processor();  // asked again only when this thread has moved
    handed_ += slice.size();
    if (in_one_ && !buffer_.fits(slice.size())) return stop();
    buffer_.take(slice);
    if (in_one_ && !buffer_.fits(kMost + kLeast)) return stop();
    if (!in_rows_) {
      if (!decided_ && buffer_.size() >= 1024) {
        decided_ = true;
        const auto start = detail::utf8_text_start(buffer_.view());
        if (!start) return stop();
        lead(buffer_.view().substr(0, *start));
        buffer_.drop_front(*start);
      }
      const std::size_t open = buffer_.view().find("<sheetData>");
      if (open == std::string_view::npos) return buffer_.size() <= most_uncut_ || stop();
      if (!decided_) return true;  // a part of fewer than 1,024 bytes: read whole at the end
      head_.assign(buffer_.view().substr(0, open + 11));
      lead(head_);
      buffer_.drop_front(open + 11);
      in_rows_ = true;
      if (has_markup_after_lt(head_, '!')) return stop();
    }
    while (const auto cut = cuts_.next(pending())) send(cut->at, cut->row);
    // Past this without a cut (one huge row, a part without plain rows) one pass reads it.
    if ((workers_ && workers_->unsure()) || pending().size() > most_uncut_) return stop();
    return true;
  }

  // Where the inflater writes next, straight into the buffer, so each piece is handed on as
  // soon as it is cut. Slices end soon past a piece's worth of bytes, so what a cut moves on
  // to the next piece is a little, not up to a slice. One buffer for a held part never grows
  // (its pieces lie in it): a part that comes out larger than it said is read by one pass.
  std::span<char> room() {
    const std::size_t size = cuts_.piece_now();
    const std::size_t to_cut = pending().size() < size ? size - pending().size() : 0;
    return buffer_.free_space(kLeast, std::clamp(to_cut + kLeast, kLeast, kMost));
  }

  // The bytes pending up to `at` handed to the readers as a piece of the rows before `end_row`.
  void send(std::size_t at, std::uint32_t end_row) {
    if (!workers_) workers_.emplace(ctx_, *ctx_.pool);
    sent_ = true;
    auto job = std::make_unique<PieceJob>();
    job->wants_crc = true;  // taken by the worker: the inflating thread only inflates
    if (in_one_) {
      job->text = buffer_.view().substr(base_, at);
      base_ += at;
    } else {
      // The piece keeps the buffer; only the bytes past the cut move to the next.
      PieceBuffer next = workers_->take_buffer(
          std::max(buffer_bytes_, buffer_.size() - at + (std::size_t{1} << 20)), buffer_.size());
      next.take(buffer_.view().substr(at));
      buffer_.cut_to(at);
      job->bytes = std::exchange(buffer_, std::move(next));
      job->text = job->bytes.view();
    }
    job->rows.first = cuts_.first_row();
    job->rows.end = end_row;
    cuts_.taken(at, end_row);
    workers_->give(std::move(job));
  }

  // Too small to cut: the bytes held are the whole part, read here in one pass.
  std::optional<XlsxResult<SheetRead>> read_uncut() {
    if (!decided_) {
      const auto start = detail::utf8_text_start(buffer_.view());
      if (!start) return std::nullopt;
      lead(buffer_.view().substr(0, *start));
      buffer_.drop_front(*start);
    }
    // A part whose bytes do not make up its CRC is damaged: the one pass reads and reports it.
    if (!crc_matches(crc_left_, lead_crc_, lead_bytes_, {}, buffer_.view(), handed_)) return std::nullopt;
    XmlStreamParser parser(
        kRowElement, [&](XmlElement&& row) { return whole_.read_row(row); },
        [&](const XmlElement& child) { return whole_.keep_row_child(child); });
    return read_around(parser, buffer_.view());
  }

  // The last piece sent, the pieces checked and joined, and the rest of the part read around them.
  std::optional<XlsxResult<SheetRead>> join() {
    const std::size_t close = pending().rfind("</sheetData>");
    if (close == std::string_view::npos) return std::nullopt;
    send(close, kMaxRow + 1);
    std::vector<std::unique_ptr<PieceJob>> pieces = workers_->finish();
    if (!crc_matches(crc_left_, lead_crc_, lead_bytes_, pieces, pending(), handed_)) return std::nullopt;
    if (!join_pieces(std::move(pieces), sheet_, whole_)) return std::nullopt;
    // The rows are in; the rest of the part is read around them.
    XmlStreamParser rest(kRowElement, [&](XmlElement&& row) { return whole_.read_row(row); });
    return read_around(rest, pending());  // from "</sheetData>" on
  }

  // The head, then `body`, through `parser`.
  std::optional<XlsxResult<SheetRead>> read_around(XmlStreamParser& parser, std::string_view body) {
    SheetRead out;
    if (auto fed = parser.feed(head_); !fed) {
      out.root = std::unexpected(std::move(fed).error());
    } else if (fed = parser.feed(body); !fed) {
      out.root = std::unexpected(std::move(fed).error());
    } else {
      out.root = parser.finish();
      out.cut_short = parser.cut_short();
    }
    return out;
  }

  WorkbookReadContext& ctx_;
  std::string_view part_;
  model::Sheet& sheet_;
  SheetReader& whole_;
  const bool in_one_;
  const std::size_t piece_bytes_;
  const std::uint64_t declared_;
  StreamCuts cuts_;
  const std::size_t most_uncut_;
  const std::size_t buffer_bytes_;  // a piece's worth and what may come in one slice past its cut
  std::string head_;                // up to and with "<sheetData>"
  // Bytes after the head (before it, the head); those from `base_` on are not yet in a piece.
  PieceBuffer buffer_;
  std::size_t base_ = 0;
  bool in_rows_ = false, give_up_ = false, decided_ = false, sent_ = false;
  std::optional<PieceWorkers> workers_;
  // The inflater leaves the CRC to the pieces' workers; they are joined at the end.
  std::optional<std::uint32_t> crc_left_;
  std::uint32_t lead_crc_ = 0;
  std::uint64_t lead_bytes_ = 0;
  std::uint64_t handed_ = 0;
};

}  // namespace

std::optional<XlsxResult<SheetRead>> read_rows_in_pieces(WorkbookReadContext& ctx, std::string_view part,
                                                         model::Sheet& sheet, SheetReader& whole,
                                                         std::uint64_t& counted) {
  counted = 0;
  const auto declared = part_declared_size(ctx.package, part);
  const bool held = declared && *declared < ctx.options.stream_bytes;
  if (ctx.pool == nullptr) {
    if (!held) return std::nullopt;
    // One thread still reads a held part as one piece: the scan costs about a third of
    // building a tree of elements for every row.
    ReadPool alone(1, 1);
    return read_held_rows_in_pieces(ctx, alone, part, sheet, whole, counted);
  }
  // Beside other sheets as large, the threads are busy with them while it is inflated whole.
  if (held && (*declared < kSlicedHeldBytes || *declared < ctx.worksheet_bytes / 2))
    return read_held_rows_in_pieces(ctx, *ctx.pool, part, sheet, whole, counted);
  return SlicedSheetRead(ctx, part, sheet, whole, held).run(counted);
}

}  // namespace tabulon::xlsx
