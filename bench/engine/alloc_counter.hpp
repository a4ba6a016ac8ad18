// Counts heap bytes for the benchmarks: allocated in total and live now.
#pragma once

#include <cstdint>

namespace tabulon::engine::bench {

/// Bytes handed out by operator new since the program started.
std::uint64_t allocated_bytes() noexcept;
/// Bytes handed out and not yet returned.
std::int64_t live_bytes() noexcept;

}  // namespace tabulon::engine::bench
