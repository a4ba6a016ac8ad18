// How many processors the machine's other work leaves idle, for the parts that share work
// out on threads: on a busy machine, threads past them only queue behind that work and are
// slower than the calling thread alone.
//
//   const unsigned spare = core::idle_threads();   // at least 1
#pragma once

#include <string_view>

namespace tabulon::core {

/// Of `processors`, those a line of /proc/loadavg leaves idle (at least 1): the other work is
/// the threads runnable now but the asking one, or the last minute's load, whichever is
/// higher. All of them when the line does not read.
[[nodiscard]] unsigned idle_of(unsigned processors, std::string_view loadavg);

/// The hardware threads this process may run on (its affinity) that the machine's load
/// leaves idle, the asking one's own counted (at least 1); all of them where the system
/// gives no load. Reads two system files each call.
[[nodiscard]] unsigned idle_threads();

}  // namespace tabulon::core
