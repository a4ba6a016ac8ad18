// Row and column settings, and pixel positions along one axis of a sheet.
//
//   std::map<std::uint32_t, LineInfo> rows{{3, LineInfo{.size = 40.0f}}};
//   line_offset(5, 20.0, rows);                              // 120
//   LineOffsets index = line_offsets_index(rows, 20.0f, core::kMaxRows);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tabulon::model {

/// The settings of one row or column. An entry without `size` that is not hidden
/// sizes and places like a line without an entry.
struct LineInfo {
  std::optional<float> size;  ///< own height or width in pixels at 100 % zoom
  bool hidden = false;        ///< a hidden line's size counts as 0
  std::uint8_t outline = 0;   ///< grouping level, 0 for none
  bool collapsed = false;
  std::optional<std::uint32_t> style;  ///< style index of the whole line
  bool custom = false;                 ///< size set explicitly; row fitting leaves it alone
  friend bool operator==(const LineInfo&, const LineInfo&) = default;
};

/// Line settings by line number.
using LineMap = std::map<std::uint32_t, LineInfo>;

/// The size a line takes: 0 when hidden, its own size, else the default.
[[nodiscard]] double effective_size(const LineInfo& info, double default_size) noexcept;

/// Offset of the leading edge of `line`; linear in the entries before it.
[[nodiscard]] double line_offset(std::uint32_t line, double default_size, const LineMap& map) noexcept;

/// The line under a pixel offset, clamped to 0 .. count - 1. A hidden line is never the
/// answer for an offset past it.
[[nodiscard]] std::uint32_t line_index_at_offset(double offset, double default_size,
                                                 const LineMap& map, std::uint32_t count) noexcept;

/// A position index over one axis, for views that ask many positions per frame.
struct LineOffsets {
  struct Entry {
    double start = 0;  ///< offset of the line's leading edge
    std::uint32_t line = 0;
    double size = 0;   ///< effective size
  };
  std::vector<Entry> entries;  ///< one per map entry, ascending by line
  double default_size = 0;
  std::uint32_t count = 0;     ///< lines of the axis

  /// Offset of the line's leading edge (binary search).
  [[nodiscard]] double offset_of(std::uint32_t line) const noexcept;
  /// The line under an offset (binary search), as `line_index_at_offset`.
  [[nodiscard]] std::uint32_t index_at(double offset) const noexcept;
};

/// Builds the index of a line map in one pass.
[[nodiscard]] LineOffsets line_offsets_index(const LineMap& map, float default_size,
                                             std::uint32_t count);

}  // namespace tabulon::model
