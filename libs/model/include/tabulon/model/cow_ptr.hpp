// Shared, copy-on-write ownership of immutable model data (sheets, cell bands).
//
//   CowPtr<Band> a(Band{});
//   CowPtr<Band> b = a;               // shares: a.get() == b.get()
//   Band& mine = b.make_mut();        // copies, because a still holds the band
#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace tabulon::model {

/// Holds a T by reference count and hands out only const access; `make_mut`
/// gives write access, copying the T first when another holder shares it.
/// Holders that keep a `std::shared_ptr<const T>` taken from here count as sharers.
template <class T>
class CowPtr {
 public:
  /// Holds a new T made by default construction.
  CowPtr() : ptr_(std::make_shared<T>()) {}
  /// Holds the given value, moved into shared storage.
  explicit CowPtr(T value) : ptr_(std::make_shared<T>(std::move(value))) {}

  const T& operator*() const noexcept { return *ptr_; }
  const T* operator->() const noexcept { return ptr_.get(); }
  /// The address of the held T: equal addresses mean shared storage.
  const T* get() const noexcept { return ptr_.get(); }

  /// One more reference for a reader that outlives this holder.
  std::shared_ptr<const T> share() const noexcept { return ptr_; }
  operator std::shared_ptr<const T>() const noexcept { return ptr_; }  // NOLINT: implicit on purpose

  /// Whether another holder shares the T (then `make_mut` copies).
  bool is_shared() const noexcept { return ptr_.use_count() > 1; }

  /// Shared storage, or equal values.
  friend bool operator==(const CowPtr& a, const CowPtr& b)
    requires std::equality_comparable<T>
  {
    return a.ptr_ == b.ptr_ || *a.ptr_ == *b.ptr_;
  }

  /// The T for changing: a private copy when shared, else the T itself.
  T& make_mut() {
    if (ptr_.use_count() > 1) ptr_ = std::make_shared<T>(*ptr_);
    return *ptr_;
  }

 private:
  std::shared_ptr<T> ptr_;
};

}  // namespace tabulon::model
