// The plan of a parallel wave: each free formula's dependency level, made from the reads the
// scan recorded (parallel_plan.cpp) and followed level by level by the evaluation
// (parallel_waves.cpp), with the bounds both keep to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recalc_context.hpp"

namespace tabulon::calc {

namespace wave {

// The level of a slot of the ordered part, or of one no formula of the wave uses.
inline constexpr std::uint32_t kOrdered = 0xFFFFFFFFu;
// Below this many formulas a wave or a level is not worth handing to other threads.
inline constexpr std::size_t kMinParallelWave = 64;
inline constexpr std::size_t kMinParallelLevel = 8;
// A range over the wave's formulas of at least this many cells is read on the pool first.
inline constexpr std::uint64_t kReadOnThreadsCells = 65'536;

}  // namespace wave

// Each free slot's level and the free slots of each level, ascending; with the long areas
// each level reads (see WideReads).
struct RecalcContext::ParallelPlan {
  std::vector<std::uint32_t> level;  // per slot; kOrdered for the ordered part and unused slots
  std::vector<std::vector<std::uint32_t>> levels;
  std::vector<WideReads> wide;  // per level, or empty
};

}  // namespace tabulon::calc
