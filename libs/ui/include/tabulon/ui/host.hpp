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

#include "tabulon/print/print_job.hpp"

namespace tabulon::ui {

/// Files a host hands in as bytes, taken by the interface once per frame.
struct PendingOpens {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;  ///< (name, bytes)
};

struct HostCallbacks {
  std::function<std::future<std::vector<print::PrinterInfo>>()> discover_printers;
  std::function<std::future<print::PrintOutcome>(std::vector<std::uint8_t> pdf, print::PrintJob job)>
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
