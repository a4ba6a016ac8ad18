// The operating system's services as the interface may use them: clipboard, file pickers,
// links, printing. The shell fills what its host offers; an empty slot means "not here".
//
//   HostCallbacks host;
//   host.pick_open_path = [] { return std::optional<std::string>("/tmp/a.xlsx"); };
//   if (host.pick_open_path) auto path = host.pick_open_path();
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::ui {

struct PrinterInfo {
  std::string name;
  bool is_default = false;
};

/// Duplex: 0 off, 1 long edge, 2 short edge, 255 the printer's own default.
struct PrintSettings {
  std::string printer;
  std::uint32_t copies = 1;
  bool grayscale = false;
  std::uint8_t duplex = 255;
};

/// A print job's outcome: the backend's report on success, else the failure's text.
using PrintOutcome = std::expected<std::string, std::string>;

/// Files a host hands in as bytes, taken by the interface once per frame.
struct PendingOpens {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;  ///< (name, bytes)
};

/// How a page is fitted to the paper.
enum class PrintScaling : std::uint8_t { None, ShrinkToFit, FitToPage };

/// One job for the print backend.
struct PrintJob {
  std::string title;
  std::string printer;  ///< empty: the system's default printer
  std::uint32_t copies = 1;
  bool collate = false;
  PrintScaling scaling = PrintScaling::None;
  bool grayscale = false;
  std::uint8_t duplex = 255;  ///< as in `PrintSettings`
  friend bool operator==(const PrintJob&, const PrintJob&) = default;
};

/// Where print jobs go: lists the system's printers and spools a PDF. Called from worker
/// threads, one call per thread.
class PrintBackend {
 public:
  virtual ~PrintBackend() = default;
  [[nodiscard]] virtual std::vector<PrinterInfo> printers() = 0;
  /// Blocks until the job is spooled or has failed.
  [[nodiscard]] virtual PrintOutcome print(const std::vector<std::uint8_t>& pdf, const PrintJob& job) = 0;
};

/// Records the jobs it was given and answers with `next_outcome`.
class FakePrintBackend final : public PrintBackend {
 public:
  std::vector<PrinterInfo> installed{{"Fake Printer", true}};
  PrintOutcome next_outcome = std::string("spooled");

  std::vector<PrinterInfo> printers() override { return installed; }
  PrintOutcome print(const std::vector<std::uint8_t>& pdf, const PrintJob& job) override {
    std::lock_guard lock(mutex_);
    jobs_.emplace_back(pdf, job);
    return next_outcome;
  }
  [[nodiscard]] std::vector<std::pair<std::vector<std::uint8_t>, PrintJob>> jobs() {
    std::lock_guard lock(mutex_);
    return jobs_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::vector<std::uint8_t>, PrintJob>> jobs_;
};

struct HostCallbacks {
  std::function<std::future<std::vector<PrinterInfo>>()> discover_printers;
  std::function<std::future<PrintOutcome>(std::vector<std::uint8_t> pdf, PrintSettings settings)>
      submit_print;
  std::function<std::optional<std::string>()> pick_open_path;
  std::function<std::optional<std::string>(const std::string& suggested_name)> pick_save_path;
  std::function<std::optional<std::string>()> pick_picture;
  std::function<void(const std::string& link)> open_external;
  /// Puts HTML and plain text on the clipboard; returns the failure's text.
  std::function<std::optional<std::string>(const std::string& html, const std::string& text)>
      set_clipboard;
  std::function<std::optional<std::string>()> get_clipboard_html;
  std::function<std::optional<std::string>()> get_clipboard_text;
  std::function<void(const std::string& name, const std::vector<std::uint8_t>& bytes)> save_via_host;
  std::function<void()> open_via_host;
  std::shared_ptr<PendingOpens> pending_opens;
  std::function<void(const std::vector<std::uint8_t>& pdf)> print_via_host;
  /// Writes a warning to the program's log.
  std::function<void(const std::string& message)> log_warning;
};

}  // namespace tabulon::ui
