// The process-wide parsed-format cache. Parsing happens outside the lock; the map is
// emptied wholesale when full, which keeps it small when many codes pass through.
#include <mutex>
#include <string>
#include <unordered_map>

#include "tabulon/engine/display_text.hpp"

namespace tabulon::engine::display {
namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct FormatCache {
  std::mutex lock;
  std::unordered_map<std::string, numfmt::NumberFormatPtr, TextHash, std::equal_to<>> map;
};

FormatCache& cache() {
  static FormatCache instance;
  return instance;
}

}  // namespace

numfmt::NumberFormatPtr parsed_number_format(std::string_view code) {
  FormatCache& c = cache();
  {
    std::lock_guard guard(c.lock);
    if (auto it = c.map.find(code); it != c.map.end()) return it->second;
  }
  numfmt::NumberFormatPtr parsed = numfmt::NumberFormat::parse(code);
  std::lock_guard guard(c.lock);
  if (c.map.size() > kFormatCacheLimit) c.map.clear();
  c.map.insert_or_assign(std::string(code), parsed);
  return parsed;
}

std::size_t parsed_format_cache_size() {
  FormatCache& c = cache();
  std::lock_guard guard(c.lock);
  return c.map.size();
}

}  // namespace tabulon::engine::display
