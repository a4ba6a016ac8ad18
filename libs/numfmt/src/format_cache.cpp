#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {
namespace {

struct CodeHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view code) const noexcept {
    return std::hash<std::string_view>{}(code);
  }
};

using FormatMap = std::unordered_map<std::string, NumberFormatPtr, CodeHash, std::equal_to<>>;

// Set once this thread's cache has been destroyed; trivially destructible, so it stays
// readable while other thread-local destructors run.
thread_local bool t_cache_gone = false;

struct ThreadCache {
  FormatMap map;
  bool busy = false;  // guards against re-entry from the same thread
  ~ThreadCache() { t_cache_gone = true; }
};

thread_local ThreadCache t_cache;

}  // namespace

NumberFormatPtr cached_number_format(std::string_view code) {
  if (code.size() > kMaxCachedCodeBytes || t_cache_gone || t_cache.busy) {
    return NumberFormat::parse(code);
  }
  ThreadCache& cache = t_cache;
  if (auto hit = cache.map.find(code); hit != cache.map.end()) return hit->second;

  struct BusyGuard {
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
  } guard(cache.busy);
  NumberFormatPtr format = NumberFormat::parse(code);
  if (cache.map.size() >= kFormatCacheCapacity) cache.map.clear();
  cache.map.emplace(std::string(code), format);
  return format;
}

}  // namespace tabulon::numfmt
