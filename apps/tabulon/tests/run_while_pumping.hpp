// Runs another program to its end while this program keeps serving its clipboard, and returns
// what the program wrote (an X clipboard is read from its owner, so the owner must pump).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop_host.hpp"

extern char** environ;

namespace tabulon::shell::testing {

/// Standard output of `argv` (with `input` on its standard input), or none when it failed,
/// exited with an error or took longer than 20 seconds.
inline std::optional<std::string> run_while_pumping(GtkServices& gtk, std::vector<std::string> argv,
                                                    const std::string& input = {}) {
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(in[0]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(in[1]);
    return std::nullopt;
  }
  if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string text;
  char buffer[1 << 16];
  bool open = true;
  int status = 0;
  bool exited = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Ends when the program has exited and its output is drained; a child it left running in
  // the background (xclip -i serving its input) may keep the pipe open.
  bool drained_after_exit = false;
  while (open && !drained_after_exit && std::chrono::steady_clock::now() < deadline) {
    const bool exited_before = exited;
    gtk.pump();
    bool idle = true;
    while (open) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        idle = false;
      } else {
        open = n < 0 && errno == EAGAIN;
        break;
      }
    }
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
    drained_after_exit = exited_before && idle;
    if (idle) ::usleep(200);
  }
  ::close(out[0]);
  if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace tabulon::shell::testing
