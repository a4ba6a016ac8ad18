/*
 * Keeps the print dialog's state in step with two background tasks, the printer search and the
 * print job, without ever waiting for them. Each task is a future held in an optional:
 * start_discovery and attach_job fill it, and poll empties it once a result or a broken promise is
 * there, turning that into the one shared status. The caller repeats poll while it returns true.
 * When both tasks end in the same poll, the job's status stays, since it is handled second.
 */
#include "tabulon/print/print_dialog.hpp"

#include <algorithm>
#include <chrono>

namespace tabulon::print {
namespace {

enum class Taken : std::uint8_t { Nothing, Value, SenderGone };

// Whether the future's one value, or the news that its sender is gone, is there now.
template <class T>
Taken try_take(std::future<T>& future, std::optional<T>& into) {
  // This test must come first, because wait_for on a future without shared state is undefined.
  if (!future.valid()) return Taken::SenderGone;
  if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return Taken::Nothing;
  try {
    // get() leaves the future invalid, so poll drops it after Value. A broken promise also counts
    // as ready and is thrown here.
    into = future.get();
    return Taken::Value;
  } catch (const std::future_error&) {
    return Taken::SenderGone;
  }
}

}  // namespace

std::string_view print_status_name(const std::optional<PrintStatus>& status) noexcept {
  if (!status) return "idle";
  switch (status->kind) {
    case PrintStatusKind::FindingPrinters: return "findingPrinters";
    case PrintStatusKind::NoPrinters: return "noPrinters";
    case PrintStatusKind::DiscoveryFailed: return "discoveryFailed";
    case PrintStatusKind::Submitting: return "submitting";
    case PrintStatusKind::Submitted: return "submitted";
    case PrintStatusKind::Failed: return "failed";
    case PrintStatusKind::WorkerStopped: return "workerStopped";
  }
  return "idle";
}

bool PrintDialog::poll() {
  if (printers_rx) {
    std::optional<std::vector<PrinterInfo>> list;
    switch (try_take(*printers_rx, list)) {
      case Taken::Nothing: break;
      case Taken::Value: {
        printers = std::move(*list);
        const auto named = [&](const PrinterInfo& p) { return p.name == selected; };
        // A selection that is still listed is kept even if another printer is the default.
        // Otherwise the first marked printer is taken, then the first listed, then none.
        if (std::none_of(printers.begin(), printers.end(), named)) {
          const auto marked = std::find_if(printers.begin(), printers.end(),
                                           [](const PrinterInfo& p) { return p.is_default; });
          selected = marked != printers.end() ? marked->name : printers.empty() ? std::string() : printers[0].name;
        }
        status = printers.empty() ? std::optional(PrintStatus{PrintStatusKind::NoPrinters, {}}) : std::nullopt;
        printers_rx.reset();
        break;
      }
      case Taken::SenderGone:
        // selected is left alone, so a later list with that printer in it still finds it chosen.
        printers.clear();
        status = PrintStatus{PrintStatusKind::DiscoveryFailed, {}};
        printers_rx.reset();
        break;
    }
  }
  if (job_rx) {
    std::optional<PrintOutcome> outcome;
    switch (try_take(*job_rx, outcome)) {
      case Taken::Nothing: break;
      case Taken::Value:
        // One * gives the expected, whose truth tells success from failure; the second reaches its
        // text.
        status = *outcome ? PrintStatus{PrintStatusKind::Submitted, std::move(**outcome)}
                          : PrintStatus{PrintStatusKind::Failed, std::move(outcome->error())};
        job_rx.reset();
        break;
      case Taken::SenderGone:
        status = PrintStatus{PrintStatusKind::WorkerStopped, {}};
        job_rx.reset();
        break;
    }
  }
  return discovery_pending() || job_pending();
}

bool PrintDialog::start_discovery(const DiscoverPrinters& discover) {
  if (discovery_pending() || job_pending() || !discover) return false;
  // discover() runs before the flag is set, so if it throws, the next prepare_to_show tries again.
  printers_rx = discover();
  discovery_started = true;
  status = PrintStatus{PrintStatusKind::FindingPrinters, {}};
  return true;
}

bool PrintDialog::prepare_to_show(const DiscoverPrinters& discover) {
  if (!discovery_started) (void)start_discovery(discover);
  return poll();
}

void PrintDialog::forget_finished_job() noexcept {
  if (!status || job_pending()) return;
  const PrintStatusKind kind = status->kind;
  // NoPrinters and DiscoveryFailed stay, as they speak of the printer list and not of a job.
  if (kind == PrintStatusKind::Submitted || kind == PrintStatusKind::Failed || kind == PrintStatusKind::WorkerStopped)
    status.reset();
}

PrintJob PrintDialog::job() const {
  PrintJob job;
  // With printer unset, lp_arguments passes no "-d", and lp picks the default destination.
  if (!selected.empty()) job.printer = selected;
  job.copies = std::clamp<std::uint32_t>(copies, 1, kMaxCopies);
  job.collate = true;
  job.duplex = duplex;
  job.scaling = Scaling::ShrinkToFit;
  job.grayscale = grayscale;
  return job;
}

bool PrintDialog::has_selected_printer() const noexcept {
  if (discovery_pending() || job_pending()) return false;
  return std::any_of(printers.begin(), printers.end(), [&](const PrinterInfo& p) { return p.name == selected; });
}

std::optional<JobReceiver> PrintDialog::attach_job(JobReceiver receiver) {
  // A refused receiver goes back to the caller, who still owns its result; nullopt means it was
  // taken.
  if (job_pending()) return receiver;
  job_rx = std::move(receiver);
  status = PrintStatus{PrintStatusKind::Submitting, {}};
  return std::nullopt;
}

}  // namespace tabulon::print
