// A PDF export into a file, run on a thread of its own so the window answers while a long
// one is drawn: started from the active workbook's snapshot, reported once when it ends.
#include <utility>

#include "tabulon/core/utf8.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

using engine::JsonValue;

namespace {
// Delay between looks at a running export; without such timed repaints its end could go unseen
// until some input event draws a frame.
constexpr double kExportPollMs = 100.0;
}  // namespace

// Returns false while an earlier export has not been collected or stopped. The path is copied
// first, because the job is then moved into the worker.
bool BackgroundPdfExport::start(engine::PdfExportJob job) {
  if (running()) return false;
  shared_ = std::make_shared<Shared>();
  path_ = job.path;
  // The worker holds its own reference to the shared state, so its result and flags live as long
  // as either side needs them.
  worker_ = std::thread([shared = shared_, job = std::move(job)] {
    shared->result = engine::run_pdf_export(job, &shared->stop);
    // Set last, after the result is written: the release here pairs with the acquire in
    // take_result, which makes the finished result visible there.
    shared->done.store(true, std::memory_order_release);
  });
  return true;
}

// Empty both when nothing was started and while the worker is busy. A finished result is handed
// over once, and the reset then lets start accept another job.
std::optional<engine::EngineResult<JsonValue>> BackgroundPdfExport::take_result() {
  if (!running() || !shared_->done.load(std::memory_order_acquire)) return std::nullopt;
  worker_.join();
  std::optional<engine::EngineResult<JsonValue>> result = std::move(shared_->result);
  shared_.reset();
  path_.clear();
  return result;
}

// Raises the flag the export was given, then blocks until the worker returns. Whatever result it
// left is dropped unreported.
void BackgroundPdfExport::stop_and_wait() {
  if (!running()) return;
  shared_->stop.store(true, std::memory_order_relaxed);
  worker_.join();
  shared_.reset();
  path_.clear();
}

std::expected<JsonValue, std::string> App::start_pdf_export(const JsonValue& params) {
  if (pdf_export.running())
    return std::unexpected(std::string("A PDF export is already running; try again when it has ended."));
  if (command_observer) command_observer("file.exportPdf", params);
  auto job = engine::take_pdf_export(engine, params);
  if (!job) return std::unexpected(job.error().text());
  const std::string path = job->path;
  (void)pdf_export.start(*std::move(job));
  return JsonValue{{"path", path}, {"running", true}};
}

void App::poll_pdf_export(Platform& platform) {
  if (!pdf_export.running()) return;
  auto result = pdf_export.take_result();
  if (!result) {
    platform.request_repaint_after(kExportPollMs);
    return;
  }
  platform.request_repaint();
  // Two layers: the optional says the export ended, the value inside it says whether it succeeded.
  if (!*result) {
    show_command_error(result->error().text());
    return;
  }
  const JsonValue& done = **result;
  const auto warnings = done.find("warnings");
  if (warnings != done.end() && warnings->is_array() && !warnings->empty()) {
    std::string text = "The PDF was written, with warnings:";
    for (const JsonValue& warning : *warnings)
      if (warning.is_string()) text += "\n" + warning.get<std::string>();
    widgets.message_box = MessageBox{kProgramTitle, std::move(text)};
    return;
  }
  const auto pages = done.find("pages");
  // A count of 1 reads "(1 page)", 3 reads "(3 pages)", and a missing or non-unsigned count reads
  // "(? pages)".
  const std::string count = pages != done.end() && pages->is_number_unsigned()
                                ? std::to_string(pages->get<std::uint64_t>())
                                : std::string("?");
  widgets.toast = Toast{"PDF exported (" + count + (count == "1" ? " page): " : " pages): ") +
                            core::repair_utf8(done.value("path", std::string())),
                        now_ms()};
}

}  // namespace tabulon::ui
