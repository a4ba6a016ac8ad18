// The one place that decides how many threads this process works on, and the one rule that
// cuts a job into pieces for them. A user states what one piece is worth, nothing else.
//
//   core::set_work_threads(8);                                      // `--threads 8`
//   const unsigned pieces = core::pieces_for(rows, kRowsPerPiece);  // 1 for a short job
#pragma once

#include <cstdint>

namespace tabulon::core {

/// The most threads one job is cut for, whatever the processors: past them each piece's
/// thread costs about what it saves. A file's reading and the deflating and text of a save
/// take up to `kMostWorkThreads`; a pass over the model (a sort's keys, a filter, the rows of
/// a sheet written, a pivot source), whose pieces each hold their own tables and buffers, up
/// to `kMostPassPieces`: past eight its pieces cost more memory than they save time.
inline constexpr unsigned kMostWorkThreads = 16;
inline constexpr unsigned kMostPassPieces = 8;

/// The most threads a recalculation may be told to use (`--threads` takes 1 to this); a
/// larger count asked for is taken as this many.
inline constexpr unsigned kMostAskedThreads = 64;

/// The processors this process may run on: the machine's, or fewer where it is held to some
/// (its affinity, as a container or `taskset` sets it). Threads past them only take turns.
[[nodiscard]] unsigned usable_processors();

/// The threads this process works on: those `set_work_threads` gave, else one per processor
/// it may run on. Never a count of the processors idle at the moment: work at a lower
/// priority (a build beside) makes them look busy, yet yields them as soon as we run.
[[nodiscard]] unsigned work_threads();

/// Holds the process to `threads` (at least 1), as `--threads N` asks; 0 gives the choice
/// back to the processors.
void set_work_threads(unsigned threads) noexcept;

/// The threads a job told `asked` works on: `work_threads()` when not told (0), at most
/// `most` (one of the bounds above).
[[nodiscard]] unsigned threads_for(unsigned asked, unsigned most);

/// How many pieces `count` items make at `per_piece` each: at most `work_threads()` and
/// `most` (one of the two above), and 1 when the job is shorter than two pieces' worth.
[[nodiscard]] unsigned pieces_for(std::uint64_t count, std::uint64_t per_piece, unsigned most = kMostPassPieces);

}  // namespace tabulon::core
