// Printing off the interface thread: listing printers and spooling a job each run on a worker
// thread of their own and send exactly one result; submitted jobs are waited for at exit.
//
//   auto printers = spawn_print_discovery(backend);        // std::future; poll it on later frames
//   auto outcome = spawn_print_submit(backend, pdf, dialog.job());
//   join_print_workers();                                  // at exit: every submitted job ends
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "tabulon/print/print_job.hpp"

namespace tabulon::shell {

/// Starts "print-discovery" (never joined); its one list of printers arrives on the future. A
/// worker that cannot start leaves a future whose promise is broken.
[[nodiscard]] std::future<std::vector<print::PrinterInfo>> spawn_print_discovery(
    std::shared_ptr<print::PrintBackend> backend);

/// Starts "print-submit", remembered for `join_print_workers`; its outcome arrives on the
/// future, which is broken when the worker cannot start or fails unexpectedly.
[[nodiscard]] std::future<print::PrintOutcome> spawn_print_submit(
    std::shared_ptr<print::PrintBackend> backend, std::vector<std::uint8_t> pdf,
    print::PrintJob job);

/// Waits for every submitted job in submission order; logs a worker that stopped unexpectedly.
void join_print_workers();

}  // namespace tabulon::shell
