// Printing on this platform through the system print spooler's clients: `lpstat` and
// `lpoptions` list the printers, `lp` takes the PDF on its standard input, so no temporary
// file is written and no path shows in the process list.
//
//   auto printing = spooler_backend();
//   printing->printers();                 // {"Front_Desk", default, two-sided}, …
//   printing->print(pdf, job);            // "request id is Front_Desk-7 (1 file(s))"
#pragma once

#include <memory>

#include "tabulon/print/print_job.hpp"

namespace tabulon::shell {

/// At most this many printers are listed (and asked about their options).
inline constexpr std::size_t kMaxListedPrinters = 256;

[[nodiscard]] std::shared_ptr<print::PrintBackend> spooler_backend();

}  // namespace tabulon::shell
