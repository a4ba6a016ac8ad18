// How many processors the machine's other work leaves idle, for the parts that share work
// out on threads: on a busy machine, threads past them only queue behind that work and are
// slower than the calling thread alone.
//
//   const unsigned spare = core::idle_threads();   // at least 1
#pragma once

#include <span>
#include <string_view>

namespace tabulon::core {

/// Of `processors`, those a line of /proc/loadavg leaves idle (at least 1): the other work is
/// the threads runnable now but the asking one, or the last minute's load less `own_load`
/// (this process's part of it), whichever is higher. All of them when the line does not read.
[[nodiscard]] unsigned idle_of(unsigned processors, std::string_view loadavg, double own_load = 0.0);

/// Of the processors numbered in `processors`, those idle between two readings of
/// /proc/stat (at least 1): each one's share of the time it ran anything, less `own` (this
/// process's processors' worth over the same time), left over. 0 when the readings tell
/// nothing of them: no such processor in both, no time counted between, or all of them
/// busy throughout with others' work among this process's (how much more waited for
/// them does not show).
[[nodiscard]] unsigned idle_of_cpu_times(std::string_view before, std::string_view after,
                                         std::span<const unsigned> processors, double own = 0.0);

/// The hardware threads this process may run on (its affinity) that the machine's load
/// leaves idle, the asking one's own counted (at least 1); all of them where the system
/// gives no load. Where the system counts each processor's time, only the processors this
/// process may run on count, over the time since the last reading at least a fifth of a
/// second old and at most two seconds (work pinned to other processors takes none of these);
/// else the load of the whole machine counts. This process's own recent work is not counted as the machine's:
/// threads that just finished a recalculation would otherwise keep the next one on one
/// thread. Reads a system file each call.
[[nodiscard]] unsigned idle_threads();

}  // namespace tabulon::core
