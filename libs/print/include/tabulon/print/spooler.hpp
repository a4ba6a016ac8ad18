// The system print spooler's command-line clients as the print backend uses them: the argument
// list of a job for `lp`, the printer list read from `lpstat` and `lpoptions`, and the texts a
// finished run gives. Pure functions; the desktop program runs the processes.
//
//   auto argv = lp_arguments(job, {"Letter"});   // {"lp", "-d", "Office", "-n", "2", …, "-"}
//   auto list = printers_from_lpstat(lpstat_e_output, lpstat_d_output);
//   PrintOutcome done = lp_outcome(run);          // the receipt, or the failure's text
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/print/paper.hpp"
#include "tabulon/print/print_job.hpp"

namespace tabulon::print {

/// The largest number of copies a job asks the spooler for.
inline constexpr std::uint32_t kMaxSpoolerCopies = 32767;

/// `lp` and its arguments for the job, the PDF read from standard input ("-"): the printer
/// (none for the default), copies within 1..32767, collation, the sides when the job sets
/// them, monochrome for grayscale, the media or fit-to-page, the further options, the title.
[[nodiscard]] std::vector<std::string> lp_arguments(const PrintJob& job, const MediaChoice& media);

/// How a child process ended: its start failure's text, or its exit code and what it wrote;
/// `timed_out` when it was ended for running past its time limit.
struct ProcessRun {
  std::optional<std::string> start_error;
  int exit_code = 0;
  std::string out, err;
  bool timed_out = false;
};

/// A spooler client that never returns must not hold printing, or the window, for good: each
/// run is ended past its limit. A query (`lpstat`, `lpoptions`) gets a few seconds, the job's
/// `lp` longer (it reads the whole PDF), and a discovery's queries share one budget.
inline constexpr std::chrono::seconds kSpoolerQueryLimit{5};
inline constexpr std::chrono::seconds kSpoolerJobLimit{30};
inline constexpr std::chrono::seconds kDiscoveryLimit{15};

/// The limit of one run of `program` when `left` remains of its operation's budget: `lp`'s or
/// a query's own limit, at most what is left, never below zero (zero: do not start it).
[[nodiscard]] std::chrono::milliseconds spooler_time_limit(std::string_view program, std::chrono::milliseconds left);

/// How much of a client's message is kept: its last few KiB, where its reason is. A client may
/// write without end; the rest is read and let go.
inline constexpr std::size_t kSpoolerMessageTail = 4096;

/// A print run's outcome: its output, trimmed, on exit code 0; "the print spooler is not
/// available: " and the reason when it could not run; that it did not answer within its limit
/// when it was ended; else standard error, else standard output (both trimmed), else "the
/// print job was refused". A text longer than `kSpoolerMessageTail` keeps its last bytes (whole
/// characters), after "…".
[[nodiscard]] PrintOutcome lp_outcome(const ProcessRun& run);

/// The printers of `lpstat -e` (one name a line) with the default of `lpstat -d` marked; an
/// empty list when the listing failed or was ended; no default when its query was.
[[nodiscard]] std::vector<PrinterInfo> printers_from_lpstat(const ProcessRun& destinations,
                                                            const ProcessRun& default_destination);

/// What `lpoptions -p NAME -l` tells of a printer: whether it prints on both sides (none when
/// the run failed) and the names of its papers.
struct PrinterOptions {
  std::optional<bool> can_duplex;
  std::vector<std::string> page_sizes;
};
[[nodiscard]] PrinterOptions printer_options(const ProcessRun& lpoptions);

/// The text of a child's output: invalid UTF-8 replaced, white space trimmed at both ends.
[[nodiscard]] std::string trimmed_output(std::string_view bytes);

}  // namespace tabulon::print
