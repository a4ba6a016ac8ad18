// One print job as the print backend receives it, the printers it lists, and the backend
// interface the desktop program's print workers call.
//
//   PrintJob job;  job.printer = "Office";  job.copies = 2;  job.duplex = Duplex::LongEdge;
//   PrintOutcome done = backend.print(pdf_bytes, job);   // blocks; a worker thread's call
//   if (done) log(*done);                                 // the spooler's receipt
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::print {

/// Two-sided printing. An absent duplex leaves the printer's own default.
enum class Duplex : std::uint8_t { Off, LongEdge, ShortEdge };

/// What happens to a sheet whose size no paper of the printer has: `Exact` asks for paper of
/// the sheet's size, `ShrinkToFit` fits it to the printer's default paper.
enum class Scaling : std::uint8_t { Exact, ShrinkToFit };

/// One job, built by the print settings (`PrintDialog::job`) and read unchanged by the backend;
/// the PDF bytes travel beside it.
struct PrintJob {
  std::string title = "Merrow Tessel document";
  std::optional<std::string> printer;  ///< none: the system's default printer
  std::uint32_t copies = 1;            ///< the backend keeps it within 1..32767
  bool collate = false;
  std::optional<Duplex> duplex;
  Scaling scaling = Scaling::Exact;
  bool grayscale = false;
  std::vector<std::pair<std::string, std::string>> options;  ///< further spooler options
  friend bool operator==(const PrintJob&, const PrintJob&) = default;
};

/// A job's outcome: the backend's receipt on success, else the failure's text (lower case,
/// no final full stop).
using PrintOutcome = std::expected<std::string, std::string>;

/// One discovered printer.
struct PrinterInfo {
  std::string name;  ///< as the system names it, spaces and quotes kept
  bool is_default = false;
  std::optional<bool> can_duplex;  ///< none when the printer did not say
  friend bool operator==(const PrinterInfo&, const PrinterInfo&) = default;
};

/// Where print jobs go. Called from worker threads, one call per thread; calls share nothing.
class PrintBackend {
 public:
  virtual ~PrintBackend() = default;
  /// The installed printers; any failure gives an empty list.
  [[nodiscard]] virtual std::vector<PrinterInfo> printers() = 0;
  /// Blocks until the job is spooled or has failed.
  [[nodiscard]] virtual PrintOutcome print(const std::vector<std::uint8_t>& pdf, const PrintJob& job) = 0;
};

}  // namespace tabulon::print
