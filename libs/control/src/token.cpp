/*
 * Makes the control token, stores it in one file per port and finds it again. write_token_file
 * first readies the folder through make_private_folder, then fills a temporary file and renames it
 * into place. find_token searches the folders of token_folders in order and builds the file name
 * with the same token_path, so writer and reader agree on it. Failures come back as an empty
 * optional or as a text that starts with the path.
 */
#include "tabulon/control/token.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tabulon::control {
// The first usable variable wins: APPDATA, then XDG_CONFIG_HOME, then HOME. The last two count
// only as absolute paths, so the result does not hang on the working directory.
std::optional<std::filesystem::path> preference_folder() {
  if (const char* appdata = std::getenv("APPDATA")) return std::filesystem::path(appdata) / "Tabulon";
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / "Tabulon";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".config" / "Tabulon";
  return std::nullopt;
}

namespace {

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

// Setting TABULON_NO_PREFS to anything, even an empty text, leaves out the preference folder. The
// list may be empty, so check before taking its front.
std::vector<std::filesystem::path> token_folders() {
  std::vector<std::filesystem::path> folders;
  if (!std::getenv("TABULON_NO_PREFS"))
    if (auto folder = preference_folder()) folders.push_back(*folder / "logs");
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
    folders.push_back(std::filesystem::path(runtime) / "tabulon");
  return folders;
}

std::filesystem::path token_path(const std::filesystem::path& folder, std::uint16_t port) {
  return folder / ("control-" + std::to_string(port) + ".token");
}

std::optional<std::string> make_token() {
  std::array<unsigned char, 32> bytes{};
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::size_t got = 0;
  // A read may return fewer bytes than asked or be interrupted by a signal, so it repeats until
  // the array is full.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A partly filled array would leave zero bytes in the token, so no token is made at all.
  if (got < bytes.size()) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // High half first: byte 0xAF becomes "af", and 32 bytes give 64 characters.
  for (const unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // Missing parents get default permissions; only the last folder is made with 0700.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return std::unexpected(folder.string() + ": " + error.message());
  if (::mkdir(folder.c_str(), 0700) == 0) return {};
  // An existing folder is no failure; its type and mode are looked at next.
  if (errno != EEXIST) return std::unexpected(folder.string() + ": " + errno_text(errno));
  // Made open to others by an earlier run: the token and the log are for the user alone.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(folder.string() + ": " + errno_text(errno));
  if (S_ISLNK(info.st_mode)) return {};
  if (!S_ISDIR(info.st_mode)) return std::unexpected(folder.string() + ": " + errno_text(ENOTDIR));
  // The mask removes the group and other bits and adds none: 0755 becomes 0700, 0550 becomes 0500.
  if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0 && ::chmod(folder.c_str(), info.st_mode & 0700) != 0)
    return std::unexpected(folder.string() + ": " + errno_text(errno));
  return {};
}

std::expected<std::filesystem::path, std::string> write_token_file(const std::filesystem::path& folder,
                                                                   std::uint16_t port, std::string_view token) {
  if (auto made = make_private_folder(folder); !made) return std::unexpected(made.error());
  const std::filesystem::path path = token_path(folder, port);
  // In the same folder as the final file, so the rename stays within one file system.
  const std::filesystem::path temporary = folder / (".control-" + std::to_string(port) + ".token.new");
  // Made with the user's bits only from the start: never readable by others, not even briefly.
  ::unlink(temporary.c_str());
  // O_EXCL fails if the name exists, which is why a leftover from an interrupted run is unlinked
  // first.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(temporary.string() + ": " + errno_text(errno));
  std::string_view rest = token;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved at once, because close and unlink may overwrite errno before the text is built.
      const int e = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return std::unexpected(temporary.string() + ": " + errno_text(e));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  // Rename replaces an older token file in one step, so a reader opens either the old token or the
  // complete new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(path.string() + ": " + errno_text(e));
  }
  return path;
}

// A file that is missing, unreadable or empty does not end the search; the next folder is tried.
std::optional<std::string> find_token(std::uint16_t port) {
  for (const std::filesystem::path& folder : token_folders()) {
    const std::filesystem::path path = token_path(folder, port);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // One read of up to 256 bytes is ample for the 64 characters make_token gives.
    std::array<char, 256> buffer{};
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (n <= 0) continue;
    std::string token(buffer.data(), static_cast<std::size_t>(n));
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    if (!token.empty()) return token;
  }
  return std::nullopt;
}

// Every byte is compared even after a difference, so the time taken does not tell where the texts
// part. Differing bits collect in `diff`: 'c' against 'd' is 0x63 ^ 0x64 = 0x07, which no later
// byte can clear. Unequal lengths return early.
bool tokens_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return diff == 0;
}

}  // namespace tabulon::control
