#include "tabulon/core/idle_threads.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// Each processor's time from the "cpuN" lines of /proc/stat, by its number: all of it and
// the part it ran something (neither idle nor waiting on a device).
struct CpuTime {
  std::uint64_t total = 0;
  std::uint64_t busy = 0;
  bool known = false;
};

std::vector<CpuTime> cpu_times(std::string_view text) {
  std::vector<CpuTime> times;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.size() < 4 || !line.starts_with("cpu") || line[3] < '0' || line[3] > '9') continue;  // the sum line
    unsigned cpu = 0;
    unsigned long long f[8] = {};
    if (std::sscanf(line.c_str(), "cpu%u %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &f[0], &f[1], &f[2], &f[3],
                    &f[4], &f[5], &f[6], &f[7]) < 5 ||
        cpu >= 65536) {
      continue;
    }
    std::uint64_t total = 0;
    for (const unsigned long long v : f) total += v;
    if (times.size() <= cpu) times.resize(cpu + 1);
    times[cpu] = {total, total - f[3] - f[4], true};
  }
  return times;
}

}  // namespace

unsigned idle_of_cpu_times(std::string_view before, std::string_view after, std::span<const unsigned> processors,
                           double own) {
  const std::vector<CpuTime> was = cpu_times(before);
  const std::vector<CpuTime> now = cpu_times(after);
  unsigned counted = 0;
  double busy = 0.0;
  for (const unsigned cpu : processors) {
    if (cpu >= was.size() || cpu >= now.size() || !was[cpu].known || !now[cpu].known) continue;
    if (now[cpu].total <= was[cpu].total) continue;
    const double total = static_cast<double>(now[cpu].total - was[cpu].total);
    const double ran = now[cpu].busy >= was[cpu].busy ? static_cast<double>(now[cpu].busy - was[cpu].busy) : 0.0;
    busy += std::min(ran / total, 1.0);
    ++counted;
  }
  if (counted == 0) return 0;
  const double others = std::clamp(busy - std::max(own, 0.0), 0.0, static_cast<double>(counted));
  // Processors that never idled while others' work shared them with this process's own
  // tell only what each got, not how much more was waiting for them: the load counts that.
  if (busy > static_cast<double>(counted) - 0.5 && others >= 0.5) return 0;
  // Half a processor's work or more takes one.
  const auto taken = static_cast<unsigned>(others + 0.5);
  return taken >= counted ? 1 : counted - taken;
}

namespace {

const auto g_started = std::chrono::steady_clock::now();

// The "cpu" lines of /proc/stat, without the whole-machine line; empty when unreadable.
std::string read_cpu_lines() {
  std::string lines;
  std::FILE* file = std::fopen("/proc/stat", "r");
  if (file == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    const std::string_view text(line);
    if (!text.starts_with("cpu")) break;  // the processors' lines come first
    if (text.size() > 3 && text[3] >= '0' && text[3] <= '9') lines += text;
  }
  std::fclose(file);
  return lines;
}

double process_cpu_seconds() {
  timespec used{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return -1.0;
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// The last reading of the processors' times old enough to measure against (the system
// counts them in hundredths of a second), and the answer it gave.
struct CpuReading {
  std::mutex mutex;
  std::string lines;
  std::chrono::steady_clock::time_point at;
  double cpu = -1.0;
  unsigned idle = 0;  // 0 until two readings far enough apart were compared
};

CpuReading& cpu_reading() {
  static CpuReading* const reading = [] {
    auto* r = new CpuReading;
    r->lines = read_cpu_lines();
    r->at = std::chrono::steady_clock::now();
    r->cpu = process_cpu_seconds();
    return r;
  }();
  return *reading;
}

// Read as the program starts, so that its first recalculation finds a stretch to measure.
[[maybe_unused]] const bool g_first_reading = (cpu_reading(), true);

// The idle processors among `allowed` by their times since the last reading, or 0 when
// there is no reading far enough back yet.
unsigned idle_by_cpu_times(const cpu_set_t& allowed) {
  constexpr std::chrono::milliseconds kStretch{200};
  // Over a longer stretch (a program left idle) the average says little of the moment: the
  // reading starts a new stretch and the load answers meanwhile.
  constexpr std::chrono::seconds kLongest{2};
  CpuReading& r = cpu_reading();
  const std::lock_guard lock(r.mutex);
  const auto now = std::chrono::steady_clock::now();
  if (now - r.at < kStretch) return r.idle;
  std::string lines = read_cpu_lines();
  const double cpu = process_cpu_seconds();
  if (lines.empty()) return 0;
  if (now - r.at > kLongest) {
    r.lines = std::move(lines);
    r.at = now;
    r.cpu = cpu;
    r.idle = 0;
    return 0;
  }
  std::vector<unsigned> processors;
  for (unsigned i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &allowed)) processors.push_back(i);
  }
  const double wall = std::chrono::duration<double>(now - r.at).count();
  const double own = r.cpu >= 0.0 && cpu >= r.cpu ? (cpu - r.cpu) / wall : 0.0;
  r.idle = r.lines.empty() ? 0 : idle_of_cpu_times(r.lines, lines, processors, own);
  r.lines = std::move(lines);
  r.at = now;
  r.cpu = cpu;
  return r.idle;
}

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
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    count = std::min(count, static_cast<unsigned>(CPU_COUNT(&allowed)));
    // The machine's load counts work on processors this one never runs on (a job pinned
    // elsewhere): the processors' own times say what is left of these.
    if (const unsigned idle = idle_by_cpu_times(allowed)) return std::min(count, idle);
  }
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    char line[256];
    if (std::fgets(line, sizeof(line), file) != nullptr) count = idle_of(count, line, own_recent_load());
    std::fclose(file);
  }
  return count;
}

}  // namespace tabulon::core
