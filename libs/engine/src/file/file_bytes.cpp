#include "file/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

#include "tabulon/model/base64.hpp"

namespace tabulon::engine {
namespace {

EngineError os_error(std::string_view path, int err) {
  return failed_error_from_str(std::string(path) + ": " + std::strerror(err));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  /// Closes now, reporting the error a deferred write may only show here.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

EngineResult<std::string> read_file_bytes(std::string_view path, std::uint64_t limit) {
  const std::string p(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::unexpected(os_error(path, errno));
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    return std::unexpected(failed_error_from_str(
        limit == kMaxFileBytes ? std::string("files larger than 2 GB aren't supported")
                               : "files larger than " + std::to_string(limit / 1'048'576) +
                                     " MiB aren't supported"));
  }
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error(path, errno));
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since stat: read on, still bounded.
      if (bytes.size() >= limit) break;
      bytes.resize(std::min<std::uint64_t>(limit, bytes.size() + 65'536));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(path, errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

EngineStatus write_file_atomic(std::string_view path, std::string_view bytes, WriteFault fault) {
  static std::atomic<std::uint64_t> counter{0};
  const std::string target(path);
  const std::string temp = target + "." + std::to_string(::getpid()) + "." +
                           std::to_string(counter.fetch_add(1)) + ".qxtmp";
  auto fail = [&](int err) -> EngineStatus {
    ::unlink(temp.c_str());
    return std::unexpected(os_error(path, err));
  };
  {
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return std::unexpected(os_error(path, errno));
    if (fault == WriteFault::Write) return fail(ENOSPC);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (fd.close() != 0) return fail(errno);
  }
  if (fault == WriteFault::Rename) return fail(EBUSY);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  sync_folder(folder_of(path));
  return {};
}

std::optional<std::string> absolute_folder(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  std::filesystem::path normal = abs.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // "a/b/" names the folder b
  if (normal == normal.root_path()) return std::nullopt;
  return normal.parent_path().string();
}

std::optional<std::string> file_base64_decode(std::string_view text) {
  if (text.starts_with("data:")) {
    const auto comma = text.find(',');
    if (comma != std::string_view::npos && comma >= 5) text.remove_prefix(comma + 1);
  }
  auto bytes = model::base64_decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string file_base64_encode(std::string_view bytes) {
  return model::base64_encode(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tabulon::engine
