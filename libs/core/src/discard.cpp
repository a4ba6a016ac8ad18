#include "tabulon/core/discard.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tabulon::core::detail {
namespace {

// One thread for the whole process, started when first needed. Never destroyed: a discard
// made while the program ends still finds it, and what is queued then is reclaimed with the
// process.
class Discarder {
 public:
  void add(std::unique_ptr<Discarded> held) noexcept {
    std::unique_lock lock(mutex_);
    if (!started_ && !start()) {
      lock.unlock();
      held.reset();  // no thread to be had: freed here, as without one
      return;
    }
    try {
      queue_.push_back(std::move(held));
    } catch (const std::bad_alloc&) {
      lock.unlock();
      held.reset();
      return;
    }
    lock.unlock();
    wake_.notify_one();
  }

 private:
  bool start() noexcept {
    try {
      std::thread([this] { run(); }).detach();
      started_ = true;
    } catch (const std::system_error&) {
    }
    return started_;
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::unique_ptr<Discarded> held = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      held.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Discarded>> queue_;
  bool started_ = false;
};

Discarder& discarder() {
  static Discarder* const kept = new Discarder;
  return *kept;
}

}  // namespace

void queue_discard(std::unique_ptr<Discarded> held) noexcept { discarder().add(std::move(held)); }

}  // namespace tabulon::core::detail

namespace tabulon::core {

namespace {

// The heaps trimmed where it is destroyed: on the discarding thread, after what was queued
// before it.
struct HeapTrim {
  bool armed = true;
  HeapTrim() = default;
  HeapTrim(HeapTrim&& other) noexcept : armed(std::exchange(other.armed, false)) {}
  HeapTrim& operator=(HeapTrim&&) = delete;
  ~HeapTrim() {
#ifdef __GLIBC__
    if (armed) ::malloc_trim(0);
#endif
  }
};

}  // namespace

void trim_heaps_aside() noexcept { discard_aside(HeapTrim{}); }

#ifdef __linux__
namespace {

// Resident memory past which the helper is worth its start (a few tens of microseconds).
constexpr long kAsideResidentBytes = long{32} << 20;

long resident_bytes() noexcept {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  long size = 0, resident = 0;
  if (std::sscanf(text, "%ld %ld", &size, &resident) != 2) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

int g_ending[2] = {-1, -1};  // a pipe whose writing end only the ending process keeps
alignas(64) char g_helper_stack[std::size_t{64} << 10];  // the ending process never touches it

// The helper: it shares the ending process's memory, so the last reference to that memory,
// and the unmapping, are its own. Only system calls: it runs on the ending process's thread
// storage, with every signal blocked, until the pipe's end says that process is gone (its
// descriptors are closed after its memory is let go).
int hold_pages(void*) {
  sigset_t all;
  sigfillset(&all);
  ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &all, nullptr, sizeof(unsigned long));
  ::syscall(SYS_close, g_ending[1]);
  char byte;
  while (::syscall(SYS_read, g_ending[0], &byte, 1) > 0) {
  }
  ::syscall(SYS_exit, 0);
  return 0;
}

}  // namespace
#endif

void exit_aside(int status) noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef __linux__
  // Every descriptor closed before the helper starts, so that it holds none: a reader of a
  // pipe this process wrote sees its end now, not the helper's.
  if (resident_bytes() >= kAsideResidentBytes && ::syscall(SYS_close_range, 0u, ~0u, 0u) == 0 &&
      ::pipe2(g_ending, O_CLOEXEC) == 0)
    (void)::clone(hold_pages, g_helper_stack + sizeof g_helper_stack, CLONE_VM, nullptr);
#endif
  std::_Exit(status);
}

}  // namespace tabulon::core
