// The workbook's shared strings as the sheet readers look them up, filled by one reader
// that may still be at work while the sheets are read.
//
//   SharedStringTable table;            // the table's reader:   table.push({text, runs}); ...; table.finish();
//   const SharedString* s = table.find(7);     // a sheet's reader: waits for string 7 or the end
//   table.set_help(help); table.offer_help();  // the table's reader: work a waiting lookup does first
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/model/rich_text.hpp"

namespace tabulon::xlsx {

/// One shared string: its text and, for a string item in runs of their own fonts, the runs.
struct SharedString {
  core::Value text;
  model::RichTextPtr rich;
};

/// Strings are added by one thread and read by any: a string once added never moves, so a
/// reader needs no lock for what is already published.
class SharedStringTable {
 public:
  SharedStringTable() = default;
  SharedStringTable(const SharedStringTable&) = delete;
  SharedStringTable& operator=(const SharedStringTable&) = delete;
  ~SharedStringTable() {
    destroy_strings(0, count_);
    release();
  }

  /// Destroys the strings from `first` to before `last` of a finished table nothing reads any
  /// more; threads may each take a range of their own. `release` then empties the table.
  void destroy_strings(std::size_t first, std::size_t last) {
    for (std::size_t index = first; index < last; ++index) {
      const auto [chunk, offset] = locate(index);
      std::destroy_at(chunks_[chunk] + offset);
    }
  }
  /// Frees the table's storage once `destroy_strings` has taken every string: it is empty.
  void release() {
    for (unsigned chunk = 0; chunk < kChunks; ++chunk) {
      if (chunks_[chunk] != nullptr) std::allocator<SharedString>().deallocate(chunks_[chunk], chunk_size(chunk));
      chunks_[chunk] = nullptr;
    }
    count_ = 0;
    published_.store(0, std::memory_order_relaxed);
  }

  /// Adds the next string; only the table's reader calls it.
  void push(SharedString text) {
    const auto [chunk, offset] = locate(count_);
    if (offset == 0) chunks_[chunk] = std::allocator<SharedString>().allocate(chunk_size(chunk));
    std::construct_at(chunks_[chunk] + offset, std::move(text));
    ++count_;
    // Published in batches: a lock per string would cost the table's reader more than the
    // few waits it saves.
    if (count_ % kBatch == 0) publish(false);
  }

  /// Strings are coming: until `finish`, lookups past those added wait. A table never
  /// opened is finished (empty, or filled before any lookup).
  void open() { finished_.store(false, std::memory_order_relaxed); }
  /// No more strings: lookups past the end stop waiting and find nothing.
  void finish() { publish(true); }

  /// Work the strings still wait for, which a lookup that would wait does first: true when it
  /// did some. It must wait for nothing.
  using Help = std::function<bool()>;
  /// Sets (or, with null, ends) the help a waiting lookup gives; in-flight help holds its own.
  void set_help(std::shared_ptr<const Help> help) {
    std::lock_guard lock(mutex_);
    help_ = std::move(help);
    wake_all();
  }
  /// New work for the help: waiting lookups try it again.
  void offer_help() {
    std::lock_guard lock(mutex_);
    if (help_ != nullptr) wake_all();
  }

  /// The string at `index`, waiting while the table may still reach it; null past the end of
  /// the finished table.
  const SharedString* find(std::uint32_t index) {
    if (index >= published_.load(std::memory_order_acquire)) {
      if (!finished_.load(std::memory_order_acquire)) {
        // Each waiter is woken alone, once its string is there: waking all of them at every
        // batch would take the table's reader's time.
        std::unique_lock lock(mutex_);
        std::condition_variable there;
        waiting_.push_back({index, &there});
        std::uint64_t tried = offers_ - 1;  // the help not yet tried since the last offer
        while (index >= published_.load(std::memory_order_relaxed) && !finished_.load()) {
          if (help_ != nullptr && tried != offers_) {
            // Scanning the strings here beats sleeping while the few threads left do it.
            tried = offers_;
            const std::shared_ptr<const Help> help = help_;
            lock.unlock();
            const bool helped = (*help)();
            lock.lock();
            if (helped) tried = offers_ - 1;
            continue;
          }
          there.wait(lock);
        }
        std::erase_if(waiting_, [&](const Waiter& waiter) { return waiter.there == &there; });
      }
      if (index >= published_.load(std::memory_order_acquire)) return nullptr;
    }
    const auto [chunk, offset] = locate(index);
    return chunks_[chunk] + offset;
  }

  /// The strings added so far; only the table's reader calls it.
  std::size_t size() const { return count_; }

 private:
  // Chunk k holds 2^(k + kFirstBits) strings, so a few chunks cover any count an index reaches.
  static constexpr unsigned kFirstBits = 10;
  static constexpr unsigned kChunks = 64 - kFirstBits;
  static constexpr std::size_t kBatch = 512;

  static std::size_t chunk_size(unsigned chunk) { return std::size_t{1} << (chunk + kFirstBits); }
  static std::pair<unsigned, std::size_t> locate(std::size_t index) {
    const std::size_t shifted = index + (std::size_t{1} << kFirstBits);
    const auto chunk = static_cast<unsigned>(std::bit_width(shifted) - 1 - kFirstBits);
    return {chunk, shifted - chunk_size(chunk)};
  }

  void wake_all() {  // under mutex_
    ++offers_;
    for (const Waiter& waiter : waiting_) waiter.there->notify_one();
  }

  void publish(bool finished) {
    std::lock_guard lock(mutex_);
    published_.store(count_, std::memory_order_release);
    if (finished) finished_.store(true, std::memory_order_release);
    for (const Waiter& waiter : waiting_)
      if (waiter.index < count_ || finished) waiter.there->notify_one();
  }

  std::array<SharedString*, kChunks> chunks_{};
  std::size_t count_ = 0;                 // strings added, of which the first `published_` are seen
  std::atomic<std::size_t> published_ = 0;
  std::mutex mutex_;
  std::atomic<bool> finished_ = true;  // set under mutex_
  struct Waiter {
    std::size_t index;
    std::condition_variable* there;
  };
  std::vector<Waiter> waiting_;  // under mutex_
  std::shared_ptr<const Help> help_;  // under mutex_
  std::uint64_t offers_ = 0;          // under mutex_: help set or offered
};

}  // namespace tabulon::xlsx
