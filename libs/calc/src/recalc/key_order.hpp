// Key order of cells spelled out for the hot loops: the generated comparison is a call.
#pragma once

#include <cstdint>

#include "tabulon/calc/dependency_graph.hpp"

namespace tabulon::calc::detail {

/// Whether a comes before b in key order (sheet, then row, then column).
inline bool key_before(const CellKey& a, const CellKey& b) noexcept {
  return a.sheet < b.sheet ||
         (a.sheet == b.sheet && (std::uint64_t{a.row} << 32 | a.col) < (std::uint64_t{b.row} << 32 | b.col));
}

}  // namespace tabulon::calc::detail
