/*
 * Turns line numbers into distances from the start and back, using a default size and a map of
 * lines that differ from it. The free functions walk the map on each call, while
 * line_offsets_index walks it once into entries that LineOffsets then searches by halves. Both
 * ways need the map in ascending line order.
 */
#include "tabulon/model/lines.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabulon::model {
namespace {

// floor(distance / size) as a line count, clamped into 32 bits.
double whole_lines(double distance, double size) noexcept {
  const double q = std::floor(distance / size);
  return std::clamp(q, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t clamp_line(double line, std::uint32_t count) noexcept {
  const double last = count == 0 ? 0.0 : static_cast<double>(count - 1);
  return static_cast<std::uint32_t>(std::clamp(line, 0.0, last));
}

}  // namespace

double effective_size(const LineInfo& info, double default_size) noexcept {
  if (info.hidden) return 0;
  return info.size ? static_cast<double>(*info.size) : default_size;
}

double line_offset(std::uint32_t line, double default_size, const LineMap& map) noexcept {
  double offset = line * default_size;
  for (auto it = map.begin(); it != map.end() && it->first < line; ++it) {
    offset += effective_size(it->second, default_size) - default_size;
  }
  return offset;
}

std::uint32_t line_index_at_offset(double offset, double default_size, const LineMap& map,
                                   std::uint32_t count) noexcept {
  if (!(offset > 0)) return 0;
  double pos = 0;
  double next = 0;
  for (const auto& [line, info] : map) {
    const double size = effective_size(info, default_size);
    const double start = pos + (line - next) * default_size;
    if (start > offset) {
      if (default_size <= 0) return clamp_line(next, count);
      return clamp_line(next + whole_lines(offset - pos, default_size), count);
    }
    // A hidden line has size 0 and can't match here; an offset right on an edge belongs to the
    // following line.
    if (start + size > offset) return clamp_line(line, count);
    pos = start + size;
    next = static_cast<double>(line) + 1;
  }
  if (default_size <= 0) return clamp_line(next, count);
  return clamp_line(next + whole_lines(offset - pos, default_size), count);
}

LineOffsets line_offsets_index(const LineMap& map, float default_size, std::uint32_t count) {
  LineOffsets index;
  index.default_size = default_size;
  index.count = count;
  index.entries.reserve(map.size());
  double pos = 0;
  double next = 0;
  for (const auto& [line, info] : map) {
    const double size = effective_size(info, index.default_size);
    const double start = pos + (line - next) * index.default_size;
    index.entries.push_back({start, line, size});
    pos = start + size;
    next = static_cast<double>(line) + 1;
  }
  return index;
}

double LineOffsets::offset_of(std::uint32_t line) const noexcept {
  const auto it = std::lower_bound(entries.begin(), entries.end(), line,
                                   [](const Entry& e, std::uint32_t wanted) { return e.line < wanted; });
  if (it != entries.end() && it->line == line) return it->start;
  if (it == entries.begin()) return line * default_size;
  const Entry& e = *std::prev(it);
  return e.start + e.size + (static_cast<double>(line) - e.line - 1) * default_size;
}

std::uint32_t LineOffsets::index_at(double x) const noexcept {
  if (!(x > 0)) return 0;
  // Finds the first entry that starts after x, so the one before it is the last to start at or
  // before x.
  const auto it = std::upper_bound(entries.begin(), entries.end(), x,
                                   [](double wanted, const Entry& e) { return wanted < e.start; });
  double base_line = 0;
  double base_offset = 0;
  if (it != entries.begin()) {
    const Entry& e = *std::prev(it);
    if (e.start + e.size > x) return clamp_line(e.line, count);
    base_line = static_cast<double>(e.line) + 1;
    base_offset = e.start + e.size;
  }
  if (default_size <= 0) return clamp_line(base_line, count);
  return clamp_line(base_line + whole_lines(x - base_offset, default_size), count);
}

}  // namespace tabulon::model
