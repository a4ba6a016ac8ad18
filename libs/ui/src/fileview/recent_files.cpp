// The recent workbooks list of the Home and Open pages, and the worker that reads their file
// times. Reading a time may take long (a network folder, a drive gone), so it never happens
// on the interface thread: the list shows each time as the worker hands it over.
#include "fileview/recent_files.hpp"

#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "fileview/fileview_pages.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

std::atomic<bool> g_worker_busy{false};
std::atomic<FileTimeReader> g_reader{read_file_time};

constexpr float kRowHeight = 44.0f;
constexpr float kModifiedColumn = 150.0f;
constexpr float kModifiedColumnFrom = 420.0f;

struct Step {
  double below;  ///< the row applies while d is less than this
  std::string_view key;
  double divisor;  ///< 0: the text has no number
};
// A month is 30.44 days and a year 365.25; "Yesterday" is 24 to 48 hours ago.
constexpr Step kSteps[] = {
    {60.0, "Just now", 0.0},
    {3'600.0, "{n} min ago", 60.0},
    {86'400.0, "{n} h ago", 3'600.0},
    {172'800.0, "Yesterday", 0.0},
    {1'209'600.0, "{n} days ago", 86'400.0},
    {5'270'400.0, "{n} weeks ago", 604'800.0},
    {63'158'400.0, "{n} months ago", 2'630'016.0},
    {INFINITY, "{n} years ago", 31'557'600.0},
};

std::string with_number(std::string_view text, std::uint64_t n) {
  std::string out;
  const std::string digits = std::to_string(n);
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "{n}") == 0) {
      out += digits;
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The last component and its folder, as the row shows them.
std::pair<std::string, std::string> name_and_folder(const std::string& path) {
  const std::filesystem::path p(path);
  std::string name = p.filename().string();
  if (name.empty() || !core::is_valid_utf8(name)) name = path;
  std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string();
  if (!core::is_valid_utf8(folder)) folder.clear();
  return {std::move(name), std::move(folder)};
}

double now_seconds() { return std::max(0.0, unix_time_ms() / 1000.0); }

void clipped_text(ImDrawList& draw, ImVec2 at, float right, std::string_view family, float size, ImU32 color,
                  std::string_view text) {
  draw.PushClipRect(ImVec2(at.x, at.y - size), ImVec2(right, at.y + 2.0f * size), true);
  file_view_text(draw, at, family, size, color, text);
  draw.PopClipRect();
}

}  // namespace

FileTime read_file_time(const std::string& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return FileTime{true, 0.0};
  // Whole seconds plus the 100-nanosecond units below them.
  const auto units = static_cast<double>(info.st_mtim.tv_nsec / 100);
  return FileTime{false, static_cast<double>(info.st_mtim.tv_sec) + units / 1e7};
}

void set_file_time_reader(FileTimeReader reader) noexcept { g_reader = reader ? reader : read_file_time; }

namespace backstage {

void recent_files_worker(std::vector<std::string> paths, std::shared_ptr<FileTimes> times) {
  const FileTimeReader reader = g_reader.load();
  for (const std::string& path : paths) {
    const FileTime time = reader(path);
    std::lock_guard lock(times->mutex);
    times->entries.insert_or_assign(path, time);
  }
  // The interface draws again while the flag is up, so each time shows as it lands.
  times.reset();
  g_worker_busy.store(false);
}

}  // namespace backstage

bool recent_files_worker_busy() noexcept { return g_worker_busy.load(); }

bool start_recent_files_worker(Backstage& view, const std::vector<std::string>& recent) {
  if (recent == view.recent_paths_seen) return false;
  if (g_worker_busy.exchange(true)) return false;
  view.recent_paths_seen = recent;
  try {
    std::thread worker([paths = recent, times = view.recent_times]() mutable {
      pthread_setname_np(pthread_self(), "tabulon-recent");  // the system keeps 15 characters
      backstage::recent_files_worker(std::move(paths), std::move(times));
    });
    worker.detach();
  } catch (const std::system_error&) {
    // No thread: the column stays empty until the list changes or the view opens again.
    g_worker_busy.store(false);
    return false;
  }
  return true;
}

std::string relative_time_text(double now, double modified) {
  double d = now - modified;
  if (!std::isfinite(d) || d < 0.0) d = 0.0;
  for (const Step& step : kSteps) {
    if (!(d < step.below)) continue;
    const std::string_view text = tr(step.key);
    if (step.divisor == 0.0) return std::string(text);
    const double n = std::floor(d / step.divisor);
    constexpr double kMax = 18446744073709551615.0;
    return with_number(text, n >= kMax ? UINT64_MAX : static_cast<std::uint64_t>(n));
  }
  return std::string(tr(kSteps[0].key));
}

void recent_files_list(App& app, FileViewFrame& frame, std::size_t limit) {
  const std::vector<std::string>& recent = app.ui.recent;
  if (recent.empty()) {
    backstage_note(tr("No recent workbooks yet."));
    return;
  }
  const float width = std::min(ImGui::GetContentRegionAvail().x, kFileViewContentWidth);
  const bool column = width >= kModifiedColumnFrom;
  start_recent_files_worker(frame.view, recent);
  std::map<std::string, FileTime, std::less<>> times;
  {
    std::lock_guard lock(frame.view.recent_times->mutex);
    times = frame.view.recent_times->entries;
  }
  const FileViewColors colors = file_view_colors();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (column) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, 20.0f));
    const std::string_view header = tr("Modified");
    file_view_text(draw, ImVec2(at.x + width - kModifiedColumn, at.y + 10.0f - 11.5f * 0.6f), "ui", 11.5f,
                   colors.text_secondary, header);
    describe_control("column header", header, true, std::nullopt, ImVec2(at.x + width - kModifiedColumn, at.y),
                     ImVec2(at.x + width, at.y + 20.0f));
  }
  const double now = now_seconds();
  const std::vector<std::string> shown(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(
                                                                             std::min(limit, recent.size())));
  std::size_t row_index = 0;
  for (const std::string& path : shown) {
    ImGui::PushID(static_cast<int>(row_index++));
    const bool clicked = ImGui::InvisibleButton("##recent", ImVec2(width, kRowHeight));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    ImGui::PopID();
    if (hovered) draw.AddRectFilled(lo, hi, colors.hover_fill, 4.0f);
    const float mid_y = (lo.y + hi.y) / 2.0f;
    paint_icon(draw, ImVec2(lo.x + 10.0f, mid_y - 10.0f), ImVec2(lo.x + 30.0f, mid_y + 10.0f), IconKind::Book,
               colors.text);
    // A name that is not UTF-8 opens by its own bytes and is shown with replacement characters.
    const std::string shown_path = core::repair_utf8(path);
    const auto [name, folder] = name_and_folder(shown_path);
    const float clip_right = column ? hi.x - kModifiedColumn - 14.0f : hi.x;
    clipped_text(draw, ImVec2(lo.x + 42.0f, mid_y - 8.0f - 13.5f * 0.6f), clip_right, "ui", 13.5f, colors.text, name);
    clipped_text(draw, ImVec2(lo.x + 42.0f, mid_y + 9.0f - 11.5f * 0.6f), clip_right, "ui", 11.5f,
                 colors.text_secondary, folder);
    std::string when;
    if (const auto found = times.find(path); column && found != times.end()) {
      const bool unavailable = found->second.unavailable;
      when = unavailable ? std::string(tr("Not available")) : relative_time_text(now, found->second.modified);
      file_view_text(draw, ImVec2(hi.x - kModifiedColumn, mid_y - 12.0f * 0.6f), "ui", 12.0f,
                     unavailable ? colors.text_muted : colors.text_secondary, when);
    }
    if (hovered) ImGui::SetTooltip("%s", shown_path.c_str());
    // The row is named by its file; its value is the time shown beside it.
    describe_control("recent file", name + (when.empty() ? "" : " \u00b7 " + when), true, std::nullopt, lo, hi);
    if (clicked) {
      app.open_workbook_path(path);
      auto doc = app.engine.active_document();
      if (doc && (*doc)->path == path) frame.close = true;
    }
  }
}

}  // namespace tabulon::ui
