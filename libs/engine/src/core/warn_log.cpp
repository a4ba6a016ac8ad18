#include "tabulon/engine/warn_log.hpp"

#include <mutex>
#include <utility>

namespace tabulon::engine {
namespace {

struct Installed {
  std::mutex mutex;
  WarnLog log;
};

Installed& installed() {
  static Installed one;
  return one;
}

}  // namespace

WarnLog set_warn_log(WarnLog log) {
  Installed& slot = installed();
  std::lock_guard lock(slot.mutex);
  std::swap(slot.log, log);
  return log;
}

void log_warn(std::string_view target, std::string_view message) {
  Installed& slot = installed();
  WarnLog log;
  {
    std::lock_guard lock(slot.mutex);
    log = slot.log;
  }
  // Called outside the lock, so a receiver may itself log or reinstall.
  if (log) log(target, message);
}

}  // namespace tabulon::engine
