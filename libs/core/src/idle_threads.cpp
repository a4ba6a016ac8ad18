#include "tabulon/core/idle_threads.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <sched.h>
#include <time.h>

namespace tabulon::core {

unsigned idle_of(unsigned processors, std::string_view loadavg, double own_load) {
  // The fourth field: threads runnable now, this one among them, over all threads. A count
  // taken at one instant swings widely on a shared machine (from a few to twice the
  // processors within a second), so the last minute's load average counts too: threads
  // planned on a lull that is over queue behind the others.
  const std::string line(loadavg);
  double one = 0, five = 0, fifteen = 0;
  unsigned runnable = 0, all = 0;
  if (std::sscanf(line.c_str(), "%lf %lf %lf %u/%u", &one, &five, &fifteen, &runnable, &all) != 5 || runnable == 0)
    return processors;
  const double minute = std::clamp(one - std::max(own_load, 0.0), 0.0, 4096.0);
  const unsigned others = std::max(runnable - 1, static_cast<unsigned>(minute));
  return others >= processors ? 1 : processors - others;
}

namespace {

const auto g_started = std::chrono::steady_clock::now();

// This process's part of the last minute's load: its processor time, damped as the system
// damps its load average (a minute's time constant). Its threads waiting for a processor
// count in the system's figure and not here, so this errs towards seeing the machine busy.
double own_recent_load() {
  using Seconds = std::chrono::duration<double>;
  static std::mutex mutex;
  static double damped = 0.0;
  static double last_cpu = -1.0;
  static std::chrono::steady_clock::time_point last_wall;
  timespec used{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0.0;
  const double cpu = static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
  const auto now = std::chrono::steady_clock::now();
  constexpr double kMinute = 60.0;
  const std::lock_guard lock(mutex);
  if (last_cpu < 0.0) {
    // First asked: the time used so far, as if spread evenly since the process started.
    const double age = Seconds(now - g_started).count();
    damped = age > 0.0 ? cpu / age * (1.0 - std::exp(-age / kMinute)) : 0.0;
  } else if (const double step = Seconds(now - last_wall).count(); step > 0.0) {
    const double decay = std::exp(-step / kMinute);
    damped = damped * decay + std::max(cpu - last_cpu, 0.0) / step * (1.0 - decay);
  }
  last_cpu = cpu;
  last_wall = now;
  return damped;
}

}  // namespace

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
    if (std::fgets(line, sizeof(line), file) != nullptr) count = idle_of(count, line, own_recent_load());
    std::fclose(file);
  }
  return count;
}

}  // namespace tabulon::core
