// A file replaced whole or not at all: the bytes go to a temporary beside it, are synced, and
// take its name in one rename; temporaries that runs which died while writing left behind are
// removed first.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>

#include "tabulon/ui/preference_files.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;

// Temporary files "{.name}.{pid}.tmp" left beside `path` by runs that died while writing.
void remove_stale_temporaries(const fs::path& path) {
  const std::string prefix = "." + path.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
    const std::string_view digits =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
    pid_t pid = 0;
    const auto [end, parsed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (parsed != std::errc() || end != digits.data() + digits.size() || pid <= 0 ||
        pid == ::getpid())
      continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) fs::remove(entry.path(), error);
  }
}

}  // namespace

core::Status write_file_replacing(const fs::path& path, std::string_view bytes) {
  remove_stale_temporaries(path);
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + "." +
                                              std::to_string(::getpid()) + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return core::fail(core::ErrorCode::Io, "cannot create " + temp.string());
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return core::fail(core::ErrorCode::Io, "cannot write " + path.string());
  }
  return {};
}

}  // namespace tabulon::ui
