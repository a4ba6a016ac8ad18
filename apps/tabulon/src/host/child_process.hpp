// A child process run to its end: started by `posix_spawnp` with an argument list (never a
// shell), fed bytes on its standard input, its two output streams collected.
//
//   print::ProcessRun run = run_child({"lp", "-d", "Office", "-"}, pdf_bytes);
//   if (run.start_error) …;           // the system's reason it could not start
//   run.exit_code; run.out; run.err;
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tabulon/print/spooler.hpp"

namespace tabulon::shell {

/// Each output stream keeps at most this much; the rest is read and dropped.
inline constexpr std::size_t kMaxChildOutput = 1 << 20;

/// Runs `args[0]` found on PATH with `args`, the C locale, `input` on its standard input, and
/// waits for it. Blocks: call it from a worker thread.
[[nodiscard]] print::ProcessRun run_child(const std::vector<std::string>& args,
                                          std::span<const std::uint8_t> input = {});

}  // namespace tabulon::shell
