// The system print spooler's command-line clients as the print backend uses them: the argument
// list of a job for `lp`, the printer list read from `lpstat` and `lpoptions`, and the texts a
// finished run gives. Pure functions; the desktop program runs the processes.
//
//   auto argv = lp_arguments(job, {"Letter"});   // {"lp", "-d", "Office", "-n", "2", …, "-"}
//   auto list = printers_from_lpstat(lpstat_e_output, lpstat_d_output);
//   PrintOutcome done = lp_outcome(run);          // the receipt, or the failure's text
#pragma once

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

/// How a child process ended: its start failure's text, or its exit code and what it wrote.
struct ProcessRun {
  std::optional<std::string> start_error;
  int exit_code = 0;
  std::string out, err;
};

/// A print run's outcome: its output, trimmed, on exit code 0; "the print spooler is not
/// available: " and the reason when it could not run; else standard error, else standard
/// output (both trimmed), else "the print job was refused".
[[nodiscard]] PrintOutcome lp_outcome(const ProcessRun& run);

/// The printers of `lpstat -e` (one name a line) with the default of `lpstat -d` marked; an
/// empty list when either run failed.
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
