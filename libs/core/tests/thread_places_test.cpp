// Work is cut across threads on one pool (worker_pool.hpp): a source of the libraries or the
// programs that starts a thread of its own is the pool itself or one of the few threads named
// here: most are long-lived and wait on something the pool's workers must not (a socket, a
// signal, a printer, a recalculation running behind the window).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The checkout's root, from this library's folder where the test runs.
const fs::path kRoot = fs::path(TABULON_TEST_DATA_DIR) / ".." / "..";

// The source folders read: each library's and program's sources and headers, tests aside.
std::vector<fs::path> source_folders() {
  std::vector<fs::path> out;
  for (const char* top : {"libs", "apps"})
    for (const auto& entry : fs::directory_iterator(kRoot / top))
      for (const char* part : {"src", "include"})
        if (fs::is_directory(entry.path() / part)) out.push_back(entry.path() / part);
  return out;
}

// The files that may start a thread of their own, and the thread.
const std::map<std::string, std::string> kOwnThreads = {
    {"libs/core/include/tabulon/core/worker_pool.hpp", "the pool's workers"},
    {"libs/core/src/worker_pool.cpp", "the pool's workers"},
    {"libs/core/src/discard.cpp", "the discarding thread, which frees large storage no one waits on"},
    {"libs/engine/src/core/background_recalc.cpp", "the background recalculation"},
    {"libs/mcp/src/serve.cpp", "MCP serving"},
    {"libs/mcp/src/call_watch.hpp", "an MCP call's time watch"},
    {"libs/ui/include/tabulon/ui/app.hpp", "the window's PDF export"},
    {"libs/ui/src/printing/pdf_export_run.cpp", "the window's PDF export"},
    {"libs/ui/src/fileview/recent_files.cpp", "the recent files' times, read off the window's thread"},
    {"libs/ui/src/paint/visuals.cpp", "the desktop theme's watch"},
    {"libs/xlsx/src/package/zip_writer.cpp", "a streamed entry's deflaters, one started a piece (lent at once, more memory)"},
    {"libs/xlsx/src/ods/ods_reader.cpp", "the .ods content's inflater, which its readers wait on"},
    {"libs/xlsx/src/xlsb/xlsb_reader.cpp", "a large .xlsb sheet part's inflater, which its readers wait on"},
    {"apps/tabulon/src/glfw/glfw_window.cpp", "the window's signal watch"},
    {"apps/tabulon/src/host/desktop_host.cpp", "the reaper of a program opened for a file"},
    {"apps/tabulon/src/shell/control_server.cpp", "the control server"},
    {"apps/tabulon/src/shell/print_workers.cpp", "the print workers"},
};

// A thread named as a type or started, outside a comment; its `id`, the processors' count and
// `std::this_thread` start none.
bool starts_thread(std::string line) {
  static const std::regex kThread(R"(\bstd::j?thread\b(?!::)|\bstd::async\b|\bpthread_create\b)");
  if (const std::size_t comment = line.find("//"); comment != std::string::npos) line.resize(comment);
  if (line.find("thread") == std::string::npos && line.find("async") == std::string::npos) return false;
  return std::regex_search(line, kThread);
}

TEST(ThreadPlaces, OnlyThePoolAndTheNamedThreadsStartThreads) {
  EXPECT_TRUE(starts_thread("  std::vector<std::jthread> helpers;"));
  EXPECT_TRUE(starts_thread("std::thread([&] { work(); }).detach();"));
  EXPECT_FALSE(starts_thread("  std::thread::hardware_concurrency();  "));
  EXPECT_FALSE(starts_thread("//   std::thread worker([&] { run(); });"));
  std::set<std::string> seen;
  for (const fs::path& folder : source_folders()) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
      const std::string name = fs::relative(entry.path(), kRoot).generic_string();
      std::ifstream in(entry.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        if (!starts_thread(text)) continue;
        EXPECT_TRUE(kOwnThreads.contains(name))
            << name << ":" << line << " starts a thread of its own; put its work on the pool (core::PoolLease, "
            << "core::LentWorkers, core::run_in_pieces), or name it here if it must wait where a worker must not";
        seen.insert(name);
      }
    }
  }
  // The test reads what it means to: the pool itself is among what it found.
  EXPECT_TRUE(seen.contains("libs/core/include/tabulon/core/worker_pool.hpp"));
}

}  // namespace
