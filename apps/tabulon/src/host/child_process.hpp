// A child process run to its end or its time limit: started by `posix_spawnp` with an argument
// list (never a shell) in a process group of its own, fed bytes on its standard input, its two
// output streams collected (of standard error, its end); every one still running is ended
// when the window goes.
//
//   print::ProcessRun run = run_child({"lp", "-d", "Office", "-"}, pdf_bytes, 30s);
//   if (run.start_error) …;           // the system's reason it could not start
//   run.timed_out; run.exit_code; run.out; run.err;
//   with_children_ended(join);         // at exit: the workers' children ended, then joined
//   end_children_for_good();           // last of all: nothing started here outlives the program
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tabulon/print/spooler.hpp"

namespace tabulon::shell {

/// Standard output, an answer read line by line, keeps at most its first this much; the rest
/// is read and dropped.
inline constexpr std::size_t kMaxChildOutput = 1 << 20;
/// Standard error is only ever a message, whose reason comes last: it keeps its last this much.
inline constexpr std::size_t kChildErrorTail = 2 * print::kSpoolerMessageTail;

/// How long an ended child (and what it started) has to go after SIGTERM before SIGKILL.
inline constexpr std::chrono::milliseconds kChildGrace{1000};

/// Runs `args[0]` found on PATH with `args`, the C locale, `input` on its standard input, and
/// waits for it, at most `time_limit`: then its process group is ended (SIGTERM, SIGKILL after
/// `kChildGrace`) and the run is `timed_out`. Blocks: call it from a worker thread.
[[nodiscard]] print::ProcessRun run_child(const std::vector<std::string>& args,
                                          std::span<const std::uint8_t> input = {},
                                          std::chrono::milliseconds time_limit = std::chrono::hours(24));

/// Ends every child running now (as at its time limit, not marked `timed_out`) and runs `work`
/// while none starts: a run meanwhile fails to start with "the program is closing". The exit
/// path waits for the print workers so.
void with_children_ended(const std::function<void()>& work);

/// As `with_children_ended` for good, for the program's last moments: a detached worker
/// (the printer search) may start one more child after the exit path's; that one is ended too,
/// SIGKILL after `kChildGrace` for one that outstays SIGTERM.
void end_children_for_good();

}  // namespace tabulon::shell
