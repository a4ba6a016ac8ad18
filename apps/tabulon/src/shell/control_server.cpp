#include "shell/control_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/log.hpp"
#include "tabulon/control/token.hpp"

namespace tabulon::shell {
namespace {

using control::JsonValue;

std::string system_text(int error) { return std::strerror(error); }

void name_server_thread(const char* name) {
  set_log_thread_name(name);
  pthread_setname_np(pthread_self(), name);
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// A connection not yet past the token check. Its socket stays open while it is listed, so the
// accept thread may shut it down to make room; the connection's thread unlists it before it
// closes the socket.
struct Pending {
  std::uint64_t id;
  int fd;
};

// The shared state of the accept thread and its connections.
struct Shared {
  ControlServerOptions options;
  std::weak_ptr<ControlQueue> requests;
  std::mutex mutex;
  std::list<Pending> pending;  ///< oldest first
  std::size_t trusted = 0;     ///< connections whose request carried the token
  std::uint64_t next_id = 0;

  /// Lists a new connection, shutting the oldest pending one down when the list is full.
  std::uint64_t add_pending(int fd) {
    std::lock_guard lock(mutex);
    if (!pending.empty() && pending.size() >= options.max_pending) {
      ::shutdown(pending.front().fd, SHUT_RDWR);
      pending.pop_front();
    }
    pending.push_back({next_id, fd});
    return next_id++;
  }
  void drop_pending(std::uint64_t id) {
    std::lock_guard lock(mutex);
    std::erase_if(pending, [id](const Pending& each) { return each.id == id; });
  }
  /// Moves a pending connection to the trusted ones; false when they are all taken or the
  /// connection was shut down to make room.
  bool admit(std::uint64_t id) {
    std::lock_guard lock(mutex);
    const auto it = std::ranges::find(pending, id, &Pending::id);
    if (it == pending.end()) return false;
    pending.erase(it);
    if (trusted >= options.max_connections) return false;
    ++trusted;
    return true;
  }
  void drop_trusted() {
    std::lock_guard lock(mutex);
    --trusted;
  }
};

// One line's bytes. It grows with the bytes that arrive, never past the limit plus one, and
// through realloc: the C library moves a large block by remapping its pages, so growing never
// holds the old and the new block at once (eight maximal lines cost eight lines, not twelve).
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data_); }

  void clear() noexcept { size_ = 0; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }
  /// Appends; false when memory ran out.
  bool append(std::string_view bytes) {
    const std::size_t needed = size_ + bytes.size();
    if (needed > capacity_) {
      const std::size_t grown = std::min(std::max(needed, capacity_ * 2), control::kMaxLineBytes + 1);
      char* moved = static_cast<char*>(std::realloc(data_, grown));
      if (!moved) return false;
      data_ = moved;
      capacity_ = grown;
    }
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ = needed;
    return true;
  }
  /// Gives a large block back; the small lines that usually follow do not need it.
  void release_if_large() noexcept {
    if (capacity_ <= (std::size_t{1} << 20)) return;
    std::free(data_);
    data_ = nullptr;
    capacity_ = size_ = 0;
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Reads one line at a time through an 8,192-byte buffer.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  enum class Outcome { Line, End, Error, TimedOut };
  struct Read {
    Outcome outcome = Outcome::Line;
    bool got_any = false;  ///< bytes of this line were read
    bool lf = false;       ///< the line ended with its LF (which is not kept)
    int error = 0;
  };

  /// Appends to `line` up to its LF, until it holds `cap` bytes, or the input ends. Nothing
  /// arriving within `idle`, or by `deadline` (`kNoDeadline`: none), is `TimedOut`.
  Read next(LineBuffer& line, std::size_t cap, Clock::time_point deadline, std::chrono::milliseconds idle) {
    Read read;
    while (true) {
      if (begin_ == end_) {
        auto wait = idle;
        if (deadline != kNoDeadline) {
          wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
        }
        if (wait.count() <= 0) {
          read.outcome = Outcome::TimedOut;
          return read;
        }
        pollfd ready{fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(wait.count(), 1 << 30)));
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
          read.outcome = Outcome::TimedOut;
          return read;
        }
        const ssize_t got = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          read.outcome = Outcome::Error;
          read.error = errno;
          return read;
        }
        if (got == 0) {
          if (!read.got_any) read.outcome = Outcome::End;
          return read;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
      }
      read.got_any = true;
      const char* start = buffer_.data() + begin_;
      const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      std::size_t take = lf ? static_cast<std::size_t>(lf - start) : end_ - begin_;
      take = std::min(take, cap - std::min(cap, line.size()));
      if (!line.append(std::string_view(start, take))) {
        read.outcome = Outcome::Error;
        read.error = ENOMEM;
        return read;
      }
      begin_ += take;
      if (lf && begin_ < end_ && buffer_[begin_] == '\n') {
        ++begin_;
        read.lf = true;
        return read;
      }
      if (line.size() >= cap) return read;
    }
  }

 private:
  int fd_;
  std::array<char, 8'192> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Serves one connection until it closes. Before a request of it carried the token it is
// pending: its first request must be complete by a deadline, and of a line that does not begin
// with the token only the first 64 KiB are read, so strangers hold neither slots nor memory.
void serve_connection(int fd, std::uint64_t id, const std::shared_ptr<Shared>& shared, bool& trusted) {
  const ControlServerOptions& options = shared->options;
  const Clock::time_point deadline = Clock::now() + options.first_request_timeout;
  const auto trust = [&] {
    if (!shared->admit(id)) return false;
    trusted = true;
    return true;
  };
  LineReader reader(fd);
  LineBuffer line;
  while (true) {
    line.clear();
    const Clock::time_point by = trusted ? kNoDeadline : deadline;
    LineReader::Read read = reader.next(line, (trusted ? control::kMaxLineBytes : control::kMaxUnauthenticatedLineBytes) + 1,
                                        by, options.idle_timeout);
    if (!trusted && read.outcome == LineReader::Outcome::Line && !read.lf &&
        line.size() > control::kMaxUnauthenticatedLineBytes) {
      const std::optional<std::string_view> token = control::leading_token(line.view());
      if (!token || !control::tokens_equal(*token, options.token)) {
        (void)send_all(fd, control::error_line(control::token_not_first_text()));
        return;
      }
      if (!trust()) {
        (void)send_all(fd, control::error_line(control::too_many_connections_text()));
        return;
      }
      read = reader.next(line, control::kMaxLineBytes + 1, kNoDeadline, options.idle_timeout);
    }
    if (read.outcome == LineReader::Outcome::End) return;
    if (read.outcome == LineReader::Outcome::TimedOut) {
      // Idle past the limit: closed without a word, as a client may be about to send; a
      // stranger's missed deadline is told why.
      if (!trusted) (void)send_all(fd, control::error_line(control::first_request_late_text(options.first_request_timeout)));
      return;
    }
    if (read.outcome == LineReader::Outcome::Error) {
      if (read.got_any) (void)send_all(fd, control::error_line(system_text(read.error)));
      return;
    }
    if (line.size() > control::kMaxLineBytes) {
      (void)send_all(fd, control::error_line(control::too_large_text()));
      return;
    }
    control::CheckedLine checked = control::check_request_line(line.view());
    line.release_if_large();
    if (std::holds_alternative<control::BlankLine>(checked)) continue;
    if (const auto* refused = std::get_if<control::Refusal>(&checked)) {
      (void)send_all(fd, control::error_line(refused->text));
      return;
    }
    auto& request = std::get<control::Request>(checked);
    if (!request.token || !control::tokens_equal(*request.token, options.token)) {
      (void)send_all(fd, control::error_line(control::token_refusal_text()));
      return;
    }
    if (!trusted && !trust()) {
      (void)send_all(fd, control::error_line(control::too_many_connections_text()));
      return;
    }
    if (request.method == control::kCancelMethod) {
      // Answered here: queued, it would wait behind the very work it is sent to stop.
      if (options.cancel) options.cancel->cancel();
      if (options.wake) options.wake();
      if (!send_all(fd, control::reply_line(control::result_reply(JsonValue{{"cancelled", options.cancel != nullptr}}),
                                            request.id)))
        return;
      continue;
    }
    control::ReplyReceiver receiver;
    {
      const std::shared_ptr<ControlQueue> queue = shared->requests.lock();
      if (!queue) return;  // the window is gone
      (void)ControlQueue::send(queue, control::ControlRequest{receiver.take_sender(), std::move(request.method),
                                                              std::move(request.params),
                                                              options.cancel ? options.cancel->count.load() : 0});
    }
    if (options.wake) options.wake();
    std::optional<JsonValue> reply = receiver.wait(options.reply_timeout);
    if (!reply) reply = control::error_reply(control::kTimedOut);
    if (!send_all(fd, control::reply_line(std::move(*reply), request.id))) return;
  }
}

void accept_loop(int listen_fd, const std::shared_ptr<Shared>& shared) {
  name_server_thread("control");
  while (true) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EBADF || errno == EINVAL) return;
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A reply that a client does not read holds its thread no longer than an idle connection.
    const auto idle = std::chrono::duration_cast<std::chrono::microseconds>(shared->options.idle_timeout).count();
    timeval send_timeout{static_cast<time_t>(idle / 1'000'000), static_cast<suseconds_t>(idle % 1'000'000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
    const std::uint64_t id = shared->add_pending(fd);
    try {
      std::thread([fd, id, shared] {
        name_server_thread("control-conn");
        bool trusted = false;
        serve_connection(fd, id, shared, trusted);
        if (trusted) {
          shared->drop_trusted();
        } else {
          shared->drop_pending(id);
        }
        ::close(fd);
      }).detach();
    } catch (const std::system_error&) {
      shared->drop_pending(id);
      ::close(fd);
    }
  }
}

}  // namespace

std::expected<ControlListener, std::string> bind_control_listener(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(system_text(errno));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_text(error));
  }
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_text(error));
  }
  return ControlListener{fd, ntohs(address.sin_port)};
}

std::expected<std::shared_ptr<ControlQueue>, std::string> serve_control_listener(ControlListener listener,
                                                                                 ControlServerOptions options) {
  auto requests = std::make_shared<ControlQueue>();
  auto shared = std::make_shared<Shared>();
  shared->options = std::move(options);
  shared->requests = requests;
  try {
    std::thread([fd = listener.fd, shared] { accept_loop(fd, shared); }).detach();
  } catch (const std::system_error& error) {
    ::close(listener.fd);
    return std::unexpected(std::string(error.what()));
  }
  return requests;
}

}  // namespace tabulon::shell
