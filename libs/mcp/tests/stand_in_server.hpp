// A stand-in for the desktop program's control channel, on a loopback port: it answers each
// request line with what the test's script says (a reply line, a close, a delay).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tabulon::mcp::testing {

class StandInServer {
 public:
  /// What to do with one request: write `reply` (a line feed is added) after `delay`, or
  /// close the connection without a word; `hang_up` closes it after the reply.
  struct Action {
    std::string reply;
    bool close = false;
    std::chrono::milliseconds delay{0};
    bool hang_up = false;
  };
  using Script = std::function<Action(const std::string& request)>;

  explicit StandInServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StandInServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  [[nodiscard]] int connections() const { return connections_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      talk(fd);
      ::close(fd);
    }
  }
  // One connection, until the client leaves, the script closes it, or the test ends.
  void talk(int fd) {
    std::string buffer;
    while (!stop_) {
      const std::size_t end = buffer.find('\n');
      if (end == std::string::npos) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0) continue;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      const std::string request = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      const Action action = script_(request);
      std::this_thread::sleep_for(action.delay);
      if (action.close) return;
      const std::string line = action.reply + "\n";
      if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0 || action.hang_up) return;
    }
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace tabulon::mcp::testing
