// The operating system's services as the interface may use them: clipboard, file pickers,
// links, printing. The shell fills what its host offers; an empty slot means "not here".
//
//   HostCallbacks host;
//   host.pick_open_path = [] { return std::optional<std::string>("/tmp/a.xlsx"); };
//   if (host.pick_open_path) auto path = host.pick_open_path();
#pragma once

#include <cstdint>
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

/// A print job's outcome: empty on success, else the failure's text.
using PrintOutcome = std::optional<std::string>;

/// Files a host hands in as bytes, taken by the interface once per frame.
struct PendingOpens {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;  ///< (name, bytes)
};

/// Where print jobs go. The desktop program's backend lists and drives the system's printers;
/// `FakePrintBackend` records what it was given.
class PrintBackend {
 public:
  virtual ~PrintBackend() = default;
  [[nodiscard]] virtual std::vector<PrinterInfo> printers() = 0;
  [[nodiscard]] virtual PrintOutcome print(const std::vector<std::uint8_t>& pdf,
                                           const PrintSettings& settings) = 0;
};

class FakePrintBackend final : public PrintBackend {
 public:
  std::vector<PrinterInfo> installed{{"Fake Printer", true}};
  std::vector<std::pair<std::vector<std::uint8_t>, PrintSettings>> jobs;
  PrintOutcome next_outcome;

  std::vector<PrinterInfo> printers() override { return installed; }
  PrintOutcome print(const std::vector<std::uint8_t>& pdf, const PrintSettings& settings) override {
    jobs.emplace_back(pdf, settings);
    return next_outcome;
  }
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
};

}  // namespace tabulon::ui
