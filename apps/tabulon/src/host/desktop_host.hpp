// The operating system's services for the interface: the file pickers and the clipboard over
// GTK, links through the desktop's opener, printing through the print workers.
//
//   auto gtk = GtkServices::start();                     // null without a display
//   ui::HostCallbacks host = desktop_host_callbacks(gtk, spooler_backend());
//   while (running) { if (gtk->pump()) wake_within_ms(kClipboardPumpMs); ... }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/ui/host.hpp"

namespace tabulon::shell {

/// While this program owns the clipboard, GTK's events are pumped at least this often so
/// that other programs can read it.
inline constexpr double kClipboardPumpMs = 100.0;

/// A file-dialog filter: its name and extensions without the dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

/// What the save picker starts with: the prefilled file name and the filters, the one of
/// the chosen extension first.
struct SaveDialogSetup {
  std::string file_name;
  std::vector<FileFilter> filters;
};

/// The open picker's filters, in order.
[[nodiscard]] const std::vector<FileFilter>& open_dialog_filters();
/// The picture picker's one filter.
[[nodiscard]] const std::vector<FileFilter>& picture_dialog_filters();
/// The save picker's name and filters for a suggested name: its stem ("Book1" when it has none
/// or is not UTF-8) and its extension when that is xlsx, csv, html or pdf (any case), else xlsx.
[[nodiscard]] SaveDialogSetup save_dialog_setup(std::string_view suggested_name);

/// Starts a program with an argument list, without a shell and without waiting; returns the
/// system's error text when it cannot start.
using Spawner = std::function<std::optional<std::string>(const std::string& program,
                                                         const std::vector<std::string>& args)>;
/// `posix_spawnp`, the child reaped by a detached thread.
[[nodiscard]] std::optional<std::string> spawn_detached(const std::string& program,
                                                        const std::vector<std::string>& args);
/// Opens an http, https or mailto link with "xdg-open"; anything else is refused in the log.
void open_link(const std::string& link, const Spawner& spawn = spawn_detached);

/// GTK on the interface thread: modal pickers and the clipboard connection.
class GtkServices {
 public:
  /// Initialises GTK (leaving the process locale alone); null when there is no display.
  [[nodiscard]] static std::shared_ptr<GtkServices> start();
  ~GtkServices();
  GtkServices(const GtkServices&) = delete;
  GtkServices& operator=(const GtkServices&) = delete;

  [[nodiscard]] std::optional<std::string> pick_open_path();
  [[nodiscard]] std::optional<std::string> pick_save_path(const std::string& suggested_name);
  [[nodiscard]] std::optional<std::string> pick_picture();

  /// Offers the HTML as "text/html" and the text as plain text in one operation.
  [[nodiscard]] std::optional<std::string> set_clipboard(const std::string& html,
                                                         const std::string& text);
  [[nodiscard]] std::optional<std::string> clipboard_html();
  [[nodiscard]] std::optional<std::string> clipboard_text();
  /// Whether the clipboard holds what this program put there.
  [[nodiscard]] bool owns_clipboard() const noexcept;

  /// Runs GTK's waiting events; returns whether it must run again within `kClipboardPumpMs`.
  bool pump();
  /// Called every few milliseconds while a file dialog is up, with its title; false closes it
  /// as cancelled.
  void set_dialog_tick(std::function<bool(std::string_view title)> tick) { dialog_tick_ = std::move(tick); }

  struct Offer;  // the texts offered on the clipboard

 private:
  GtkServices() = default;
  std::optional<std::string> pick(int action, const char* title, const std::vector<FileFilter>& filters,
                                  const std::string* name);

  Offer* offer_ = nullptr;  // owned by GTK's clipboard until it is cleared
  bool busy_ = false;       // a clipboard call is running (GTK may re-enter while waiting)
  std::function<bool(std::string_view)> dialog_tick_;
};

/// Window tests' seam, not a feature: the host's file pickers answer the first line of
/// `answers_file` as read at each pick, and a missing or empty file is a cancelled pick, so a
/// test drives Open, Save As and Export end to end without the system's dialog. Set by
/// TABULON_TEST_PICKS.
void use_prepared_picks(ui::HostCallbacks& host, const std::string& answers_file);

/// The desktop program's host record: pickers and clipboard from `gtk` when present, links
/// through `open_link`, printing through the print workers over `printing`.
[[nodiscard]] ui::HostCallbacks desktop_host_callbacks(
    const std::shared_ptr<GtkServices>& gtk, const std::shared_ptr<print::PrintBackend>& printing);

}  // namespace tabulon::shell
