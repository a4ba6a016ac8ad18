#include "tabulon/core/idle_threads.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include <sched.h>

namespace tabulon::core {

unsigned idle_of(unsigned processors, std::string_view loadavg) {
  // The fourth field: threads runnable now, this one among them, over all threads. A count
  // taken at one instant swings widely on a shared machine (from a few to twice the
  // processors within a second), so the last minute's load average counts too: threads
  // planned on a lull that is over queue behind the others.
  const std::string line(loadavg);
  double one = 0, five = 0, fifteen = 0;
  unsigned runnable = 0, all = 0;
  if (std::sscanf(line.c_str(), "%lf %lf %lf %u/%u", &one, &five, &fifteen, &runnable, &all) != 5 || runnable == 0)
    return processors;
  const unsigned others = std::max(runnable - 1, static_cast<unsigned>(std::clamp(one, 0.0, 4096.0)));
  return others >= processors ? 1 : processors - others;
}

unsigned idle_threads() {
  // Asked once: each asking reads a system file.
  static const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  unsigned count = hardware;
  // The processors this process may run on, where the system says (a container's or a
  // user's restriction): threads past them only take turns.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    count = std::min(count, static_cast<unsigned>(CPU_COUNT(&allowed)));
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    char line[256];
    if (std::fgets(line, sizeof(line), file) != nullptr) count = idle_of(count, line);
    std::fclose(file);
  }
  return count;
}

}  // namespace tabulon::core
