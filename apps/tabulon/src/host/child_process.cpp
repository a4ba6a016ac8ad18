#include "host/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

extern char** environ;

namespace tabulon::shell {
namespace {

// Both ends of a pipe, closed when it goes.
struct Pipe {
  std::array<int, 2> fd{-1, -1};
  Pipe() {
    if (::pipe2(fd.data(), O_CLOEXEC) != 0) fd = {-1, -1};
  }
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  [[nodiscard]] bool ok() const { return fd[0] >= 0; }
  void close_end(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
};

// The parent's environment with the C locale, so the spooler's answers are not translated.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("LC_ALL=") || text.starts_with("LANG=") || text.starts_with("LANGUAGE=")) continue;
    env.emplace_back(text);
  }
  env.emplace_back("LC_ALL=C");
  env.emplace_back("LANG=C");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// A write to a pipe the child closed raises SIGPIPE in this thread: it is blocked here and a
// pending one is taken away afterwards, so the program never sees it.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeBlocked() {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_{}, old_{};
};

// What is read next from the stream: a head keeps what came first, up to `kMaxChildOutput`;
// a tail keeps the last `kChildErrorTail` bytes, what came before let go as it is passed.
enum class Keep : std::uint8_t { Head, Tail };

void append_read(int fd, std::string& into, bool& open, Keep keep) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    const auto size = static_cast<std::size_t>(got);
    if (keep == Keep::Tail) {
      if (size >= kChildErrorTail) {
        into.assign(buffer + size - kChildErrorTail, kChildErrorTail);
      } else {
        into.append(buffer, size);
        if (into.size() > kChildErrorTail) into.erase(0, into.size() - kChildErrorTail);
      }
      return;
    }
    const std::size_t room = kMaxChildOutput - std::min(kMaxChildOutput, into.size());
    into.append(buffer, std::min(room, size));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

// The children running now, by process group; while `g_ending` is above zero, none starts.
std::mutex g_children_mutex;
std::set<pid_t> g_children;
std::atomic<int> g_ending{0};

void begin_ending() {
  std::lock_guard lock(g_children_mutex);
  ++g_ending;
  for (const pid_t group : g_children) ::kill(-group, SIGTERM);
}

}  // namespace

void with_children_ended(const std::function<void()>& work) {
  begin_ending();
  struct Again {
    ~Again() {
      std::lock_guard lock(g_children_mutex);
      --g_ending;
    }
  } again;
  if (work) work();
}

void end_children_for_good() {
  begin_ending();
  // Their runs reap them and take them off the list; nothing is left to do that after exit.
  const auto until = std::chrono::steady_clock::now() + kChildGrace;
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard lock(g_children_mutex);
      if (g_children.empty()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard lock(g_children_mutex);
  for (const pid_t group : g_children) ::kill(-group, SIGKILL);
}

print::ProcessRun run_child(const std::vector<std::string>& args, std::span<const std::uint8_t> input,
                            std::chrono::milliseconds time_limit) {
  print::ProcessRun run;
  if (args.empty()) {
    run.start_error = "no program named";
    return run;
  }
  Pipe in, out, err;
  if (!in.ok() || !out.ok() || !err.ok()) {
    run.start_error = std::strerror(errno);
    return run;
  }
  SigpipeBlocked no_sigpipe;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  // The child starts with no signal blocked and SIGPIPE at its default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe_only;
  sigemptyset(&none);
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe_only);
  // A group of its own, so ending it ends what it started too (a shell script's `sleep`).
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> argv_texts = args;
  std::vector<std::string> env_texts = child_environment();
  std::vector<char*> argv = pointers(argv_texts), envp = pointers(env_texts);
  pid_t pid = 0;
  int error = 0;
  {
    // Started and listed in one step, so an ending misses none.
    std::lock_guard lock(g_children_mutex);
    if (g_ending > 0) {
      error = -1;
    } else {
      error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
      if (error == 0) g_children.insert(pid);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    run.start_error = error < 0 ? std::string("the program is closing") : std::string(std::strerror(error));
    return run;
  }
  in.close_end(0);
  out.close_end(1);
  err.close_end(1);
  if (input.empty()) in.close_end(1);
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::max(time_limit, std::chrono::milliseconds(0));
  std::optional<Clock::time_point> ended_at;  // when SIGTERM went to the group
  bool killed = false;
  std::size_t written = 0;
  bool out_open = true, err_open = true;
  while (out_open || err_open || in.fd[1] >= 0) {
    const Clock::time_point now = Clock::now();
    if (!ended_at && (now >= deadline || g_ending > 0)) {
      run.timed_out = now >= deadline;
      ::kill(-pid, SIGTERM);
      ended_at = now;
      in.close_end(1);
    }
    if (ended_at && !killed && now >= *ended_at + kChildGrace) {
      ::kill(-pid, SIGKILL);
      killed = true;
    }
    // Something it started outside its group may hold the pipes open: stop reading them.
    if (killed && now >= *ended_at + 2 * kChildGrace) break;
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    const auto watch = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
    };
    watch(out_open ? out.fd[0] : -1, POLLIN);
    watch(err_open ? err.fd[0] : -1, POLLIN);
    watch(in.fd[1], POLLOUT);
    // Woken at least every 100 ms to see the limit and whether the program is closing.
    if (::poll(fds.data(), count, 100) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == out.fd[0]) append_read(out.fd[0], run.out, out_open, Keep::Head);
      else if (fds[i].fd == err.fd[0]) append_read(err.fd[0], run.err, err_open, Keep::Tail);
      else {
        const ssize_t sent = ::write(in.fd[1], input.data() + written, input.size() - written);
        if (sent > 0) written += static_cast<std::size_t>(sent);
        // All of it sent, or the child stopped reading: it sees the end of its input.
        if (written == input.size() || (sent < 0 && errno != EAGAIN && errno != EINTR)) in.close_end(1);
      }
    }
  }
  int status = 0;
  int waited = 0;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  const int wait_error = errno;
  {
    std::lock_guard lock(g_children_mutex);
    g_children.erase(pid);
  }
  if (waited < 0) {
    run.start_error = std::strerror(wait_error);
    return run;
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return run;
}

}  // namespace tabulon::shell
