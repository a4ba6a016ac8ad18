// The state behind the print settings: the discovered printers, the chosen printer and job
// settings, and the two background activities (printer discovery, job submission), each a
// future on which one result arrives. Used on the interface thread only; never blocks.
//
//   PrintDialog dialog;
//   dialog.start_discovery(host_discover);        // FindingPrinters
//   if (dialog.poll()) repaint_after(100);        // something is still pending
//   if (dialog.has_selected_printer()) submit(pdf, dialog.job());
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/print/print_job.hpp"

namespace tabulon::print {

/// The receiving ends: one list of printers, one job outcome. A broken promise (or a future
/// with no state) means the worker ended without a result.
using PrintersReceiver = std::future<std::vector<PrinterInfo>>;
using JobReceiver = std::future<PrintOutcome>;
/// Starts a discovery and returns its receiver.
using DiscoverPrinters = std::function<PrintersReceiver()>;

/// The most copies one job may ask for; the settings keep `copies` within 1..kMaxCopies.
inline constexpr std::uint32_t kMaxCopies = 999;

/// The states worth reporting; none (idle) is an absent status.
enum class PrintStatusKind : std::uint8_t {
  FindingPrinters,
  NoPrinters,
  DiscoveryFailed,
  Submitting,
  Submitted,  ///< `text`: the receipt
  Failed,     ///< `text`: the error
  WorkerStopped,
};
struct PrintStatus {
  PrintStatusKind kind = PrintStatusKind::FindingPrinters;
  std::string text;
  friend bool operator==(const PrintStatus&, const PrintStatus&) = default;
};

/// The status's name: "findingPrinters", "noPrinters", …; "idle" for none.
[[nodiscard]] std::string_view print_status_name(const std::optional<PrintStatus>& status) noexcept;

struct PrintDialog {
  std::optional<PrintersReceiver> printers_rx;  ///< present while a discovery is pending
  std::optional<JobReceiver> job_rx;            ///< present while a job is pending
  std::optional<PrintStatus> status;
  std::string selected;  ///< the chosen printer's name; empty: none
  std::uint32_t copies = 1;
  bool grayscale = false;
  std::optional<Duplex> duplex;  ///< none: the printer's default
  std::vector<PrinterInfo> printers;
  bool discovery_started = false;

  [[nodiscard]] bool discovery_pending() const noexcept { return printers_rx.has_value(); }
  [[nodiscard]] bool job_pending() const noexcept { return job_rx.has_value(); }

  /// Takes any finished result without waiting: a new list (keeping the chosen printer when
  /// listed, else the first default, else the first), a job's outcome, or a worker's end
  /// without one. Returns whether anything is still pending (ask for a frame 100 ms later).
  bool poll();
  /// When nothing is pending: calls `discover`, keeps its receiver, FindingPrinters, true.
  /// Otherwise changes nothing and returns false.
  bool start_discovery(const DiscoverPrinters& discover);
  /// Before drawing: the first discovery of the dialog's life starts by itself, then `poll`.
  bool prepare_to_show(const DiscoverPrinters& discover);
  /// The job these settings ask for: the chosen printer (none when empty: the system's
  /// default), `copies` within 1..kMaxCopies (0 reads as 1), collated and shrunk to fit.
  [[nodiscard]] PrintJob job() const;
  /// Nothing pending, and `selected` is byte for byte the name of a discovered printer.
  [[nodiscard]] bool has_selected_printer() const noexcept;
  /// Drops the status of a job that has finished (submitted, failed, worker stopped): it
  /// reports that job only, not the settings shown afresh. Other statuses stay.
  void forget_finished_job() noexcept;
  /// When no job is pending keeps the receiver (Submitting) and returns none; otherwise hands
  /// it back untouched.
  [[nodiscard]] std::optional<JobReceiver> attach_job(JobReceiver receiver);
};

}  // namespace tabulon::print
