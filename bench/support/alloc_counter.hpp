// Counts heap bytes for the benchmarks: allocated in total, live now, and the most live at
// once since the peak was last restarted. Linking alloc_counter.cpp replaces operator new
// and delete for the whole program.
//
//   const std::int64_t before = bench::restart_peak();
//   run_the_work();
//   const std::int64_t extra = bench::peak_live_bytes() - before;
#pragma once

#include <cstdint>

namespace tabulon::bench {

/// Bytes handed out by operator new since the program started.
std::uint64_t allocated_bytes() noexcept;
/// Blocks handed out by operator new since the program started.
std::uint64_t allocation_count() noexcept;
/// Blocks handed out and not yet returned.
std::int64_t live_allocations() noexcept;
/// Bytes handed out and not yet returned.
std::int64_t live_bytes() noexcept;
/// The most bytes live at once since restart_peak (or the program start).
std::int64_t peak_live_bytes() noexcept;
/// Starts a new high-water mark at the bytes live now, and returns them.
std::int64_t restart_peak() noexcept;

}  // namespace tabulon::bench
