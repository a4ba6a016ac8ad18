// A fixed-size array whose elements are made on several threads.
//
//   BuiltInPieces<Slot> slots(1'000'000, threads);  // default-constructed, a stretch a worker
//   slots[7].state = SlotState::Done;
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "tabulon/core/kept_pages.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

/// `count` default-constructed elements, made in stretches on up to `threads` workers (a
/// count as `core::resolved_threads` gives) when there are megabytes of them: one thread
/// writing a million results' slots, each first write mapping a fresh page, takes
/// milliseconds the recalculation waits for. Destroyed in order on the thread that ends it.
template <class T>
class BuiltInPieces {
 public:
  BuiltInPieces() = default;
  BuiltInPieces(std::size_t count, unsigned threads) {
    static_assert(std::is_nothrow_default_constructible_v<T>);
    if (count == 0) return;
    data_ = static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t{alignof(T)}));
    size_ = count;
    // Pages kept for reuse (a file's bytes once read) are mapped already: the stretch they
    // cover costs its writes only.
    const std::size_t mapped = core::take_kept_pages(data_, count * sizeof(T));
    constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;
    const auto active = static_cast<unsigned>(std::min<std::size_t>(threads, count * sizeof(T) / kBytesPerThread));
    if (active <= 1) {
      for (std::size_t i = 0; i < count; ++i) ::new (static_cast<void*>(data_ + i)) T();
      return;
    }
    if (mapped < count * sizeof(T)) {
      core::advise_huge_pages(reinterpret_cast<char*>(data_) + mapped, count * sizeof(T) - mapped);
    }
    const std::size_t pieces = std::size_t{active} * 4;
    core::run_pieces(threads, active, pieces, [&](std::size_t piece) noexcept {
      const std::size_t end = count * (piece + 1) / pieces;
      for (std::size_t i = count * piece / pieces; i < end; ++i) ::new (static_cast<void*>(data_ + i)) T();
    });
  }
  BuiltInPieces(BuiltInPieces&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  BuiltInPieces& operator=(BuiltInPieces&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  BuiltInPieces(const BuiltInPieces&) = delete;
  BuiltInPieces& operator=(const BuiltInPieces&) = delete;
  ~BuiltInPieces() { release(); }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }

 private:
  void release() noexcept {
    if (data_ == nullptr) return;
    std::destroy(data_, data_ + size_);
    ::operator delete(data_, std::align_val_t{alignof(T)});
    data_ = nullptr;
    size_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tabulon::calc
