// Printing the active workbook: "file.print" makes the PDF, the host's print service spools it
// on a worker, and each outcome that comes back is reported once.
#include "tabulon/core/unicode.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/printing.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using print::PrintStatusKind;

// Every "{name}" of the translation filled with `value` as it came.
std::string filled(std::string_view translated, std::string_view name, std::string_view value) {
  std::string out(translated);
  for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at + value.size()))
    out.replace(at, name.size(), value);
  return out;
}

}  // namespace

std::string print_status_text(const print::PrintStatus& status, Language language) {
  switch (status.kind) {
    case PrintStatusKind::FindingPrinters: return std::string(tr(language, "Finding printers\u2026"));
    case PrintStatusKind::NoPrinters:
      return std::string(tr(language, "No printers found. Configure a system printer or export a PDF."));
    case PrintStatusKind::DiscoveryFailed: return std::string(tr(language, "Printer discovery failed."));
    case PrintStatusKind::Submitting: return std::string(tr(language, "Submitting print job\u2026"));
    case PrintStatusKind::Submitted:
      if (core::trim_white_space(status.text).empty()) return std::string(tr(language, "Print job submitted."));
      return filled(tr(language, "Print job submitted: {receipt}"), "{receipt}", status.text);
    case PrintStatusKind::Failed: return filled(tr(language, "Print failed: {error}"), "{error}", status.text);
    case PrintStatusKind::WorkerStopped:
      return std::string(tr(language, "Print failed: the printing worker stopped."));
  }
  return {};
}

std::expected<JsonValue, std::string> App::submit_print_job(JsonValue params) {
  // Checked before any PDF is made: one job at a time, on a printer the last discovery listed.
  if (host.submit_print && print.dialog.job_pending())
    return std::unexpected(std::string("A print job is already being submitted."));
  if (host.submit_print && !print.dialog.has_selected_printer())
    return std::unexpected(std::string("Select an available printer in File > Print before submitting."));
  auto printed = run_command("file.print", std::move(params));
  if (!printed) return std::unexpected(std::move(printed).error());
  const auto base64 = printed->is_object() ? printed->find("base64") : printed->end();
  if (!printed->is_object() || base64 == printed->end() || !base64->is_string())
    return std::unexpected(std::string("The print command did not produce a PDF."));
  std::optional<std::vector<std::uint8_t>> pdf = model::base64_decode(base64->get_ref<const std::string&>());
  if (!pdf) return std::unexpected(std::string("Couldn't decode the generated PDF."));
  const std::size_t bytes = pdf->size();
  if (host.submit_print) {
    // has_selected_printer held above, so no job is pending and the receiver is kept.
    // The spooler lists the job under the workbook's name, as the person knows it.
    print::PrintJob job = print.dialog.job();
    job.title = display_name_or_book1(engine);
    (void)print.dialog.attach_job(host.submit_print(std::move(*pdf), std::move(job)));
    print.last_reported.reset();
  } else if (host.print_via_host) {
    host.print_via_host(*pdf);
  } else {
    return std::unexpected(std::string("Printing is unavailable here; export a PDF instead."));
  }
  return JsonValue{{"printing", true}, {"bytes", bytes}, {"pending", static_cast<bool>(host.submit_print)}};
}

void App::poll_print_status(Platform& platform) {
  if (print.dialog.poll()) platform.request_repaint_after(kPrintPollMs);
  if (print.dialog.status == print.last_reported) return;
  print.last_reported = print.dialog.status;
  if (!print.dialog.status) return;
  switch (print.dialog.status->kind) {
    case PrintStatusKind::Submitted:
      widgets.toast = Toast{print_status_text(*print.dialog.status, ui.language), now_ms()};
      break;
    case PrintStatusKind::Failed:
    case PrintStatusKind::WorkerStopped:
      show_command_error(print_status_text(*print.dialog.status, ui.language));
      break;
    default:
      break;  // the printer panel shows these
  }
}

}  // namespace tabulon::ui
