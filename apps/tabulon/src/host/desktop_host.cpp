/*
 * Builds the record of callbacks through which the interface reaches the desktop, and holds the
 * logic behind them that needs no GTK call. Pick and clipboard requests go on to a shared
 * GtkServices, which in turn takes its dialog filters and save name from the functions here.
 * Printing goes to the print workers, and links are checked before a detached child opens them.
 * The prepared picks overwrite three callbacks of a finished record, so they have to be applied
 * after it is built.
 */
#include "host/desktop_host.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "shell/log.hpp"
#include "shell/print_workers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/link_target.hpp"
#include "tabulon/ui/app.hpp"

extern char** environ;

namespace tabulon::shell {
namespace {

struct SaveType {
  std::string_view extension;
  std::string_view filter_name;
};
// The first entry is the fallback type, and the order here is the order of the remaining filters
// in the save dialog.
constexpr SaveType kSaveTypes[] = {
    {"xlsx", "XLSX Workbook (.xlsx)"},
    {"csv", "CSV UTF-8 (.csv)"},
    {"html", "Web Page (.html)"},
    {"pdf", "PDF (.pdf)"},
};

}  // namespace

const std::vector<FileFilter>& open_dialog_filters() {
  static const std::vector<FileFilter> filters = {
      {"Spreadsheets", {"xlsx", "xlsm", "xls", "xlsb", "ods", "csv", "tsv", "txt", "json"}},
      {"XLSX Workbook", {"xlsx", "xlsm"}},
      {"Legacy 97-2003 Workbook (import)", {"xls"}},
      {"XLSB Binary Workbook (data import)", {"xlsb"}},
      {"OpenDocument Spreadsheet (data import)", {"ods"}},
      {"CSV", {"csv"}},
  };
  return filters;
}

const std::vector<FileFilter>& picture_dialog_filters() {
  static const std::vector<FileFilter> filters = {{"Pictures (PNG, JPEG)", {"png", "jpg", "jpeg"}}};
  return filters;
}

// Directories are dropped and the extension is replaced, not appended: "out/Report.CSV" gives
// "Report.csv" with the CSV filter first, "notes.txt" gives "notes.xlsx", and an empty name gives
// "Book1.xlsx".
SaveDialogSetup save_dialog_setup(std::string_view suggested_name) {
  const bool utf8 = core::is_valid_utf8(suggested_name);
  const std::filesystem::path name = std::filesystem::path(std::string(suggested_name)).filename();
  std::string stem = utf8 ? name.stem().string() : std::string();
  if (stem.empty()) stem = "Book1";
  std::string extension = utf8 ? name.extension().string() : std::string();
  // The emptiness check matters: substr(1) on an empty view throws. A name ending in a bare dot
  // leaves an empty extension here, which matches no type.
  if (!extension.empty()) extension = core::ascii_lower(std::string_view(extension).substr(1));
  // Points into the table, so the loop below can leave out the chosen type by comparing addresses.
  const SaveType* chosen = &kSaveTypes[0];
  for (const SaveType& type : kSaveTypes)
    if (type.extension == extension) chosen = &type;

  SaveDialogSetup setup;
  setup.file_name = stem + "." + std::string(chosen->extension);
  setup.filters.push_back({std::string(chosen->filter_name), {std::string(chosen->extension)}});
  for (const SaveType& type : kSaveTypes)
    if (&type != chosen)
      setup.filters.push_back({std::string(type.filter_name), {std::string(type.extension)}});
  return setup;
}

std::optional<std::string> spawn_detached(const std::string& program,
                                          const std::vector<std::string>& args) {
  // Borrows the characters of program and args, which must stay unchanged until the spawn call
  // returns; the list has to end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return std::string(std::strerror(error));
  // Nobody waits for the opener; this thread only keeps it from lingering as a zombie.
  try {
    // The pid is captured by value because this function returns while the thread may still be
    // waiting.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
  // Success means only that the program started. Its exit status is discarded, and a failed reaper
  // thread is not reported either, as the child is already running.
  return std::nullopt;
}

void open_link(const std::string& link, const Spawner& spawn) {
  const engine::LinkTarget target = engine::check_link_target(link);
  if (target.kind != engine::LinkTarget::Kind::Web) {
    log(LogLevel::Warn, "tabulon",
        "refused to open " + link + ": only http, https and mailto links are opened");
    return;
  }
  // The opener takes the link as its one argument: no shell ever sees it.
  if (auto failed = spawn("xdg-open", {target.text}))
    log(LogLevel::Warn, "tabulon", "xdg-open " + target.text + ": " + *failed);
}

void use_prepared_picks(ui::HostCallbacks& host, const std::string& answers_file) {
  // Copies the path and reopens the file at each call, so a test can change the answer between
  // picks.
  const auto answer = [answers_file]() -> std::optional<std::string> {
    std::ifstream in(answers_file);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
    return line;
  };
  host.pick_open_path = answer;
  host.pick_save_path = [answer](const std::string&) { return answer(); };
  host.pick_picture = answer;
}

// Each callback holds its own shared pointer, keeping the services alive as long as the record or
// a copy of it.
ui::HostCallbacks desktop_host_callbacks(const std::shared_ptr<GtkServices>& gtk,
                                         const std::shared_ptr<print::PrintBackend>& printing) {
  ui::HostCallbacks host;
  host.discover_printers = [printing] { return spawn_print_discovery(printing); };
  host.submit_print = [printing](std::vector<std::uint8_t> pdf, print::PrintJob job) {
    return spawn_print_submit(printing, std::move(pdf), std::move(job));
  };
  host.open_external = [](const std::string& link) { open_link(link); };
  host.log_warning = [](const std::string& message) { log(LogLevel::Warn, "tabulon::clipboard", message); };
  // Without GTK the picker and clipboard callbacks keep their defaults, while printing, links and
  // logging still work.
  if (!gtk) return host;
  host.pick_open_path = [gtk] { return gtk->pick_open_path(); };
  host.pick_save_path = [gtk](const std::string& name) { return gtk->pick_save_path(name); };
  host.pick_picture = [gtk] { return gtk->pick_picture(); };
  host.set_clipboard = [gtk](const std::string& html, const std::string& text) {
    return gtk->set_clipboard(html, text);
  };
  host.get_clipboard_html = [gtk] { return gtk->clipboard_html(); };
  host.get_clipboard_text = [gtk] { return gtk->clipboard_text(); };
  return host;
}

}  // namespace tabulon::shell
