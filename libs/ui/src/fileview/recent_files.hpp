// The recent workbooks' file times: the short-lived worker that reads them off the interface
// thread, and how long ago a time was, as the list shows it.
//
//   start_recent_files_worker(view, app.ui.recent);    // false while another one runs
//   relative_time_text(now_s, entry.modified);          // "3 min ago"
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tabulon/ui/backstage_page.hpp"

namespace tabulon::ui {

/// Reads one file's last-write time (following links); unavailable when it cannot, or when
/// the time lies before 1970.
[[nodiscard]] FileTime read_file_time(const std::string& path);
/// What the worker reads times with: `read_file_time` unless a test put a slower one in.
using FileTimeReader = FileTime (*)(const std::string& path);
void set_file_time_reader(FileTimeReader reader) noexcept;

namespace backstage {
/// The worker's body: each path's time into the map, one locked insertion each, then the
/// process's busy flag cleared. It touches nothing but the map.
void recent_files_worker(std::vector<std::string> paths, std::shared_ptr<FileTimes> times);
}  // namespace backstage

/// Whether a file-times worker runs; at most one does in the process.
[[nodiscard]] bool recent_files_worker_busy() noexcept;
/// Starts the worker over `recent` when it differs from the list last handed over in this
/// opening and no worker runs; true when it started one.
bool start_recent_files_worker(Backstage& view, const std::vector<std::string>& recent);

/// How long ago `modified` was at `now` (both seconds since 1970), translated: "Just now",
/// "{n} min ago" … "{n} years ago".
[[nodiscard]] std::string relative_time_text(double now, double modified);

}  // namespace tabulon::ui
