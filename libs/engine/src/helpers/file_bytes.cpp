#include "helpers/file_bytes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "tabulon/core/kept_pages.hpp"
#include "tabulon/core/worker_pool.hpp"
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


// Where a write to the path lands: the file a symbolic link (or a chain of them) names, so a
// save writes through the link instead of replacing it with a file.
EngineResult<std::string> write_destination(const std::string& path) {
  std::string at = path;
  for (int hop = 0;; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (hop == 40) return std::unexpected(os_error(path, ELOOP));
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n < 0) return std::unexpected(os_error(path, errno));
    std::string next(link.data(), std::min(static_cast<std::size_t>(n), link.size()));
    if (!next.starts_with('/')) {
      const std::string folder = folder_of(at);
      next = folder == "/" ? "/" + next : folder + "/" + next;
    }
    at = std::move(next);
  }
}

// Temporary files are named ".{pid}.{n}.qxtmp" (earlier versions used "{target}.{pid}.{n}.qxtmp"):
// short, so a target with a name of any allowed length can be saved, and tagged with the
// writing process, so the leftovers of a process that died mid-save can be told apart from
// a save in flight.
std::optional<long> temporary_owner(std::string_view name) {
  constexpr std::string_view kSuffix = ".qxtmp";
  if (!name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  long numbers[2] = {0, 0};
  for (long& number : numbers) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view digits = name.substr(dot + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || number < 0)
      return std::nullopt;
    name = name.substr(0, dot);
  }
  return numbers[1];  // read right to left: the counter, then the process
}

// Removes, from the folder, temporary files of our naming whose process no longer runs.
void clear_stale_temporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const long self = static_cast<long>(::getpid());
  // A folder is read once per save; a very large one is not scanned to its end.
  constexpr int kMaxEntries = 100'000;
  int seen = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (++seen > kMaxEntries) break;
    const auto owner = temporary_owner(entry->d_name);
    if (!owner || *owner == self || *owner <= 0 || *owner > INT32_MAX) continue;
    if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}
}  // namespace

namespace {

struct ReadSpan {
  std::size_t size = 0;  // bytes read from the start, up to the first short read
  int error = 0;         // errno of a failed read
};

// `size` bytes from offset `at`, up to the end of the file; never moves the file position.
ReadSpan read_span(int fd, char* data, std::size_t at, std::size_t size) {
  ReadSpan out;
  while (out.size < size) {
    const ssize_t n = ::pread(fd, data + out.size, size - out.size, static_cast<off_t>(at + out.size));
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = errno;
      return out;
    }
    if (n == 0) break;
    out.size += static_cast<std::size_t>(n);
  }
  return out;
}

// The first `size` bytes of the file into `data`. A large file is read in spans at once, each
// of a few megabytes: filling a fresh buffer costs the system's clearing of every page it
// maps, which takes longer than the copy (a 39 MB book: about 12 ms on 4 threads, 6 on 12,
// and on a busy machine about 11 on 12, 7.5 on 16).
// What comes back is what one read from the start would give: the bytes up to the
// first span cut short (the file shrank), or the first error.
ReadSpan read_spans(int fd, char* data, std::size_t size) {
  constexpr std::size_t kSpanBytes = std::size_t{2} << 20;
  constexpr std::size_t kMostSpans = 16;
  const std::size_t spans = std::min(kMostSpans, size / kSpanBytes);
  if (spans < 2) return read_span(fd, data, 0, size);
  const std::size_t step = (size / spans + 4095) & ~std::size_t{4095};
  std::vector<ReadSpan> read(spans);
  std::vector<std::size_t> wanted(spans);
  for (std::size_t i = 0; i < spans; ++i) {
    const std::size_t at = std::min(size, i * step);
    wanted[i] = i + 1 == spans ? size - at : std::min(step, size - at);
  }
  // Held to the threads the process works on (`--threads N` holds here too), each worker
  // reading the next span left.
  core::PoolLease pool(static_cast<unsigned>(std::min<std::size_t>(spans, core::threads_for(0, core::kMostWorkThreads))));
  pool.run_each(spans, [&](std::size_t i) {
    const std::size_t at = std::min(size, i * step);
    read[i] = read_span(fd, data + at, at, wanted[i]);
  });
  ReadSpan out;
  for (std::size_t i = 0; i < spans; ++i) {
    out.size += read[i].size;
    if (read[i].error != 0) {
      out.error = read[i].error;
      return out;
    }
    if (read[i].size < wanted[i]) return out;
  }
  return out;
}

// The whole file into a string or a byte vector, so a caller that keeps bytes never holds a
// second copy of a large file.
template <class Buffer>
EngineResult<Buffer> read_whole_file(std::string_view path, std::uint64_t limit) {
  const std::string p(path);
  // Opened without waiting, then asked what it is: a pipe would block the open itself until a
  // writer came, and a device or a folder has no end to read to.
  Fd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error(path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(os_error(path, errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(failed_error_from_str(p + " is not a file"));
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    return std::unexpected(failed_error_from_str(
        limit == kMaxFileBytes ? std::string("files larger than 2 GB aren't supported")
                               : "files larger than " + std::to_string(limit / 1'048'576) +
                                     " MiB aren't supported"));
  }
  if (const int flags = ::fcntl(fd.get(), F_GETFL); flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  Buffer bytes;
  if constexpr (std::is_same_v<Buffer, FilePages>) {
    bytes.make_room(static_cast<std::size_t>(st.st_size));
  } else if constexpr (std::is_same_v<Buffer, std::string>) {
    // Not zero-filled first: every byte kept is read over, and a book is tens of megabytes.
    bytes.resize_and_overwrite(static_cast<std::size_t>(st.st_size), [](char*, std::size_t n) { return n; });
  } else {
    bytes.resize(static_cast<std::size_t>(st.st_size));
  }
  const auto read_at = reinterpret_cast<char*>(bytes.data());
  if constexpr (!std::is_same_v<Buffer, FilePages>) core::advise_huge_pages(read_at, bytes.size());
  const ReadSpan whole = read_spans(fd.get(), read_at, bytes.size());
  if (whole.error != 0) return std::unexpected(os_error(path, whole.error));
  std::size_t done = whole.size;
  bytes.resize(done);
  // Read by offset: what follows reads from the end of what was read.
  if (::lseek(fd.get(), static_cast<off_t>(done), SEEK_SET) < 0) return std::unexpected(os_error(path, errno));
  // The file may have grown since stat: read on, still bounded. A small buffer asks first,
  // so a file read whole is never copied into a larger string just to find its end.
  char more[65'536];
  while (done == static_cast<std::size_t>(st.st_size) && bytes.size() < limit) {
    const ssize_t n = ::read(fd.get(), more, std::min<std::uint64_t>(sizeof more, limit - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(path, errno));
    }
    if (n == 0) break;
    if constexpr (std::is_same_v<Buffer, FilePages>) {
      bytes.append(more, more + n);
    } else {
      bytes.insert(bytes.end(), more, more + n);
    }
  }
  return bytes;
}

// From here on a file is held in 2 MiB pages: below it the pages would be mostly the small
// ones at its ends.
constexpr std::size_t kPagedFromBytes = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

FilePages::FilePages(FilePages&& from) noexcept
    : text_(std::move(from.text_)),
      mapped_(std::exchange(from.mapped_, nullptr)),
      mapped_bytes_(std::exchange(from.mapped_bytes_, 0)),
      size_(std::exchange(from.size_, 0)) {}

FilePages& FilePages::operator=(FilePages&& from) noexcept {
  if (this != &from) {
    release();
    text_ = std::move(from.text_);
    mapped_ = std::exchange(from.mapped_, nullptr);
    mapped_bytes_ = std::exchange(from.mapped_bytes_, 0);
    size_ = std::exchange(from.size_, 0);
  }
  return *this;
}

FilePages::~FilePages() { release(); }

void FilePages::release() noexcept {
  if (mapped_ != nullptr) ::munmap(mapped_, mapped_bytes_);
  mapped_ = nullptr;
  mapped_bytes_ = 0;
  text_.clear();
  size_ = 0;
}

void FilePages::make_room(std::size_t size) {
  release();
  if (size >= kPagedFromBytes) {
    // Whole 2 MiB pages from the first byte: the mapping is made one page longer and cut to
    // a page boundary at both ends.
    const std::size_t room = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* const at = ::mmap(nullptr, room + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at != MAP_FAILED) {
      const auto begin = reinterpret_cast<std::uintptr_t>(at);
      const std::uintptr_t aligned = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
      if (aligned > begin) ::munmap(at, aligned - begin);
      const std::uintptr_t end = begin + room + kHugePage;
      if (end > aligned + room) ::munmap(reinterpret_cast<void*>(aligned + room), end - aligned - room);
      mapped_ = reinterpret_cast<char*>(aligned);
      mapped_bytes_ = room;
      // Refused (no such pages here): the small pages serve.
      core::advise_huge_pages(mapped_, mapped_bytes_);
      size_ = size;
      return;
    }
  }
  text_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
  size_ = size;
}

bool FilePages::give_pages_for_reuse() noexcept {
  if (mapped_ == nullptr) return false;
  core::keep_pages(std::exchange(mapped_, nullptr), std::exchange(mapped_bytes_, 0));
  size_ = 0;
  return true;
}

void FilePages::resize(std::size_t size) {
  if (mapped_ == nullptr) text_.resize(size);
  size_ = size;
}

void FilePages::append(const char* first, const char* last) {
  const auto count = static_cast<std::size_t>(last - first);
  if (mapped_ != nullptr && mapped_bytes_ - size_ < count) {
    // A file that grew past its room while read (rare): held in a string from now on.
    std::string text(mapped_, size_);
    release();
    text_ = std::move(text);
    size_ = text_.size();
  }
  if (mapped_ != nullptr) {
    std::memcpy(mapped_ + size_, first, count);
  } else {
    text_.append(first, count);
  }
  size_ += count;
}

EngineResult<FilePages> read_file_pages(std::string_view path, std::uint64_t limit) {
  return read_whole_file<FilePages>(path, limit);
}

EngineResult<std::string> read_file_bytes(std::string_view path, std::uint64_t limit) {
  return read_whole_file<std::string>(path, limit);
}

EngineResult<std::vector<std::uint8_t>> read_file_data(std::string_view path, std::uint64_t limit) {
  return read_whole_file<std::vector<std::uint8_t>>(path, limit);
}

EngineStatus write_file_atomic(std::string_view path, std::string_view bytes, WriteFault fault) {
  return write_file_atomic(path, bytes, std::nullopt, fault);
}

EngineStatus write_file_atomic(std::string_view path, std::string_view bytes, std::optional<std::uint32_t> mode,
                               WriteFault fault) {
  auto written = write_file_atomic(
      path, [&](const ByteSink& sink) { return sink(bytes); }, mode, fault);
  if (!written) return std::unexpected(written.error());
  return {};
}

EngineResult<std::uint64_t> write_file_atomic(std::string_view path, const ByteSource& source,
                                              std::optional<std::uint32_t> mode, WriteFault fault) {
  constexpr std::uint64_t kStartWriteback = std::uint64_t{4} << 20;
  static std::atomic<std::uint64_t> counter{0};
  const auto destination = write_destination(std::string(path));
  if (!destination) return std::unexpected(destination.error());
  const std::string& target = *destination;
  // Only a regular file is replaced: renaming over a pipe, a device or a folder would turn it
  // into a file (or fail late), whatever a link on the way said.
  struct stat old {};
  const bool replacing = ::lstat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode))
    return std::unexpected(failed_error_from_str(std::string(path) + " is not a regular file; nothing was saved"));
  const std::string folder = folder_of(target);
  clear_stale_temporaries(folder);

  // A file being replaced keeps its permissions (and owner, where allowed); until they are
  // set the temporary file is readable by its owner only.
  std::string temp;
  std::uint64_t total = 0;
  auto fail = [&](int err) -> EngineResult<std::uint64_t> {
    ::unlink(temp.c_str());
    return std::unexpected(os_error(path, err));
  };
  {
    int raw = -1;
    for (int attempt = 0; raw < 0 && attempt < 8; ++attempt) {
      temp = (folder == "/" ? "/" : folder + "/") + "." + std::to_string(::getpid()) + "." +
             std::to_string(counter.fetch_add(1)) + ".qxtmp";
      raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing || mode ? 0600 : 0666);
      if (raw < 0 && errno != EEXIST) break;
    }
    Fd fd(raw);
    if (fd.get() < 0) {
      const int err = errno;
      temp.clear();
      return std::unexpected(os_error(path, err));
    }
    if (fault == WriteFault::Write) return fail(ENOSPC);
    int write_error = 0;
    std::uint64_t started = 0;  // bytes whose writeback has been started
    const ByteSink sink = [&](std::string_view piece) {
      std::size_t done = 0;
      while (done < piece.size()) {
        const ssize_t n = ::write(fd.get(), piece.data() + done, piece.size() - done);
        if (n < 0) {
          if (errno == EINTR) continue;
          write_error = errno;
          return false;
        }
        done += static_cast<std::size_t>(n);
      }
      total += piece.size();
      // Writeback of what is written starts now, beside the writing of the rest, so the sync
      // at the end waits only for the last of it. A hint: where it fails the sync does it all.
      if (total - started >= kStartWriteback) {
        (void)::sync_file_range(fd.get(), static_cast<off_t>(started), static_cast<off_t>(total - started),
                                SYNC_FILE_RANGE_WRITE);
        started = total;
      }
      return true;
    };
    bool made = false;
    try {
      made = source(sink);
    } catch (...) {
      // A maker that throws (out of memory) leaves no half-written temporary file behind.
      ::unlink(temp.c_str());
      throw;
    }
    if (!made) return fail(write_error != 0 ? write_error : EIO);
    if (replacing) {
      // A change of owner may clear set-id bits, so the mode comes after it.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int owned = ::fchown(fd.get(), old.st_uid, old.st_gid);
      }
      if (!mode && ::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(errno);
    }
    if (mode && ::fchmod(fd.get(), *mode & 0777) != 0) return fail(errno);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (fd.close() != 0) return fail(errno);
  }
  if (fault == WriteFault::Rename) return fail(EBUSY);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  sync_folder(folder);
  return total;
}

std::optional<std::uint32_t> file_mode(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(st.st_mode & 0777);
}

std::optional<FileStamp> file_stamp(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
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
