// Large storage dropped on a thread of its own instead of the one a person waits on: giving
// the pages of tens of megabytes back to the system takes milliseconds, which an open spent
// after its last step (the file's bytes once read, a recalculation's results once written).
//
//   core::discard_aside(std::move(bytes));  // freed soon, on the discarding thread
//   core::exit_aside(status);               // the process ends; its pages go back after
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tabulon::core {

/// Below this many bytes freeing costs less than handing the storage over.
inline constexpr std::size_t kDiscardAsideBytes = std::size_t{1} << 20;

namespace detail {

struct Discarded {
  virtual ~Discarded() = default;
};

/// Queues `held` for the discarding thread (started on first use); destroys it here when
/// no thread can be had.
void queue_discard(std::unique_ptr<Discarded> held) noexcept;

}  // namespace detail

/// Takes `object` over and destroys it on the discarding thread. Its destructor must be safe
/// to run on another thread (plain storage, values with atomic counts). Without the memory
/// to hand it over, `object` is left as it was, for its owner to free.
template <class T>
  requires(!std::is_lvalue_reference_v<T>)
void discard_aside(T&& object) noexcept {
  struct Held final : detail::Discarded {
    explicit Held(T&& from) : kept(std::move(from)) {}
    std::remove_cvref_t<T> kept;
  };
  static_assert(std::is_nothrow_move_constructible_v<std::remove_cvref_t<T>>);
  Held* held = new (std::nothrow) Held(std::move(object));
  if (held != nullptr) detail::queue_discard(std::unique_ptr<detail::Discarded>(held));
}

/// Hands back to the system, on the discarding thread, what the allocator's heaps keep of
/// storage freed (the text of a large file inflated and freed on every reading thread).
void trim_heaps_aside() noexcept;

/// Ends the process with `status` (as `std::_Exit`, after flushing the standard streams) once
/// it has nothing left to do: every file written and closed, every result printed. A process
/// holding tens of megabytes or more leaves giving its pages back to the system to a helper
/// process sharing its memory, which ends as soon as this one has: the unmapping of small
/// pages (about 0.1 ms a megabyte) is then no longer part of the wait for its end. Every file
/// descriptor is closed first, so no reader of its output waits for the helper.
[[noreturn]] void exit_aside(int status) noexcept;

}  // namespace tabulon::core
