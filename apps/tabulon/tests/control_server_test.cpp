// The control channel's server over real sockets, with a stand-in interface thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/control_server.hpp"
#include "tabulon/control/client.hpp"

namespace tabulon::shell {
namespace {

using control::JsonValue;
using namespace std::chrono_literals;

constexpr const char* kToken = "secret";

// A server and an interface thread that answers {"method", "params"} of each request,
// sleeps for "sleep" ms first, and leaves "drop" unanswered.
class ControlServerTest : public ::testing::Test {
 protected:
  void start(std::chrono::milliseconds timeout = 5000ms) {
    start_with(ControlServerOptions{kToken, timeout, 8, [this] { ++wakes_; }});
  }
  void start_with(ControlServerOptions options) {
    auto listener = bind_control_listener(0);
    ASSERT_TRUE(listener) << listener.error();
    port_ = listener->port;
    ASSERT_NE(port_, 0);
    auto requests = serve_control_listener(*listener, std::move(options));
    ASSERT_TRUE(requests);
    queue_ = *requests;
    interface_ = std::thread([this] {
      while (!stop_) {
        while (auto request = queue_->try_receive()) {
          const int sleep = request->params.is_object() ? request->params.value("sleep", 0) : 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
          if (request->method == "drop") continue;
          if (request->method == "work") {
            // Work of up to five seconds that a cancel stops, as the window's engine does.
            bool stopped = false;
            for (int i = 0; i < 5000 && !stopped; ++i) {
              std::this_thread::sleep_for(1ms);
              stopped = cancel_ && cancel_->stop.load();
            }
            (void)request->reply.send(control::result_reply(JsonValue{{"stopped", stopped}}));
            continue;
          }
          (void)request->reply.send(
              control::result_reply(JsonValue{{"method", request->method}, {"params", request->params}}));
        }
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~ControlServerTest() override {
    stop_ = true;
    if (interface_.joinable()) interface_.join();
  }

  int connect_raw() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval timeout{30, 0};  // a 64 MiB line under the sanitizers takes some 10 s
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
  }
  static void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Everything the server writes until it closes the connection, or until `lines` lines.
  static std::string read_lines(int fd, int lines = 1 << 30) {
    std::string out;
    char buffer[4096];
    while (std::count(out.begin(), out.end(), '\n') < lines) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  static bool closed(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, 0) == 0;
  }
  static std::string request(std::string_view method, std::string_view more = "") {
    return "{\"method\":\"" + std::string(method) + "\",\"token\":\"" + kToken + "\"" + std::string(more) + "}\n";
  }

  std::uint16_t port_ = 0;
  std::shared_ptr<ControlQueue> queue_;
  std::atomic<bool> stop_{false};
  std::atomic<int> wakes_{0};
  std::shared_ptr<control::CancelState> cancel_;
  std::thread interface_;
};

// A caller that gives up raises its client's flag: the client tells the window on a
// connection of its own, answered at once though the first one's request still runs, and the
// work stops there.
TEST_F(ControlServerTest, ACancelReachesTheWindowBesideTheRequestItStops) {
  cancel_ = std::make_shared<control::CancelState>();
  ControlServerOptions options{kToken, 10'000ms, 8, [this] { ++wakes_; }};
  options.cancel = cancel_;
  start_with(std::move(options));
  auto client = control::Client::connect("127.0.0.1:" + std::to_string(port_));
  ASSERT_TRUE(client);
  (*client)->set_token(kToken);
  std::atomic<bool> give_up{false};
  (*client)->set_cancel_flag(&give_up);
  std::thread caller([&] {
    std::this_thread::sleep_for(100ms);
    give_up = true;
  });
  const auto result = (*client)->call("work", JsonValue::object());
  caller.join();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)["stopped"], true);
  EXPECT_EQ(cancel_->count.load(), 1U);

  // Sent by hand, the method is answered by the connection itself.
  const int fd = connect_raw();
  send_all(fd, request("engine.cancel", ",\"id\":4"));
  EXPECT_EQ(read_lines(fd, 1), "{\"id\":4,\"ok\":true,\"result\":{\"cancelled\":true}}\n");
  ::close(fd);
  EXPECT_EQ(cancel_->count.load(), 2U);
}

TEST_F(ControlServerTest, BoundToLoopbackWithThePortTheSystemPicked) {
  start();
  auto other = bind_control_listener(port_);
  EXPECT_FALSE(other);  // in use: the bind error comes back
  auto client = control::Client::connect("127.0.0.1:" + std::to_string(port_));
  ASSERT_TRUE(client);
  (*client)->set_token(kToken);
  auto result = (*client)->call("cell.get", JsonValue{{"cell", "A1"}});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (JsonValue{{"method", "cell.get"}, {"params", {{"cell", "A1"}}}}));
  EXPECT_GE(wakes_.load(), 1);
}

TEST_F(ControlServerTest, ProtocolFaultsCloseWithoutId) {
  start();
  struct Case {
    std::string line;
    std::string reply;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n",
       R"({"error":"HTTP is not served here: this port takes JSON lines; closing the connection","ok":false})"},
      {"[1]\n", R"({"error":"not a control request (expected a JSON object); closing the connection","ok":false})"},
      {"{\"id\":3,\"method\":1}\n",
       R"({"error":"not a control request (missing string `method`); closing the connection","ok":false})"},
  };
  for (const Case& c : cases) {
    const int fd = connect_raw();
    send_all(fd, c.line);
    const std::string got = read_lines(fd);
    if (!c.reply.empty()) {
      EXPECT_EQ(got, c.reply + "\n") << c.line;
    }
    EXPECT_EQ(got.find("\"id\""), std::string::npos) << c.line;
    ::close(fd);
  }
  // Without the token, or with a wrong one: refused and closed.
  for (std::string_view line : {"{\"method\":\"m\"}\n", "{\"method\":\"m\",\"token\":\"guess\"}\n"}) {
    const int fd = connect_raw();
    send_all(fd, line);
    EXPECT_EQ(read_lines(fd), control::error_line(control::token_refusal_text()));
    ::close(fd);
  }
}

TEST_F(ControlServerTest, LinesPipelinedInOrderBlankLinesSkipped) {
  start();
  const int fd = connect_raw();
  send_all(fd, "\r\n   \n" + request("a", ",\"id\":1,\"params\":{\"sleep\":30}") + " \t" + request("b") +
                   request("c", ",\"params\":[1]").substr(0, request("c", ",\"params\":[1]").size() - 1) + "\r\n");
  const std::string got = read_lines(fd, 3);
  EXPECT_EQ(got,
            "{\"id\":1,\"ok\":true,\"result\":{\"method\":\"a\",\"params\":{\"sleep\":30}}}\n"
            "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"b\",\"params\":{}}}\n"
            "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"c\",\"params\":[1]}}\n");
  // A last request without LF, then the client's end: still answered, then closed.
  send_all(fd, request("d").substr(0, request("d").size() - 1));
  ::shutdown(fd, SHUT_WR);
  EXPECT_EQ(read_lines(fd), "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"d\",\"params\":{}}}\n");
  ::close(fd);
}

TEST_F(ControlServerTest, TimeoutKeepsTheConnection) {
  start(100ms);
  const int fd = connect_raw();
  send_all(fd, request("drop", ",\"id\":9"));
  EXPECT_EQ(read_lines(fd, 1),
            "{\"error\":\"timed out waiting for the UI (is the window minimised?)\",\"id\":9,\"ok\":false}\n");
  send_all(fd, request("after", ",\"id\":10"));
  EXPECT_EQ(read_lines(fd, 1), "{\"id\":10,\"ok\":true,\"result\":{\"method\":\"after\",\"params\":{}}}\n");
  ::close(fd);
}

TEST_F(ControlServerTest, LineLimit) {
  start();
  // Exactly the limit before the LF is served; one byte more is refused. A line this long is
  // read whole only when it begins with the token.
  std::string line = "{\"token\":\"" + std::string(kToken) + "\",\"method\":\"big\"}";
  line.append(control::kMaxLineBytes - line.size(), ' ');
  ASSERT_EQ(line.size(), control::kMaxLineBytes);
  int fd = connect_raw();
  std::thread writer([&] { send_all(fd, line + "\n"); });
  EXPECT_EQ(read_lines(fd, 1), "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"big\",\"params\":{}}}\n");
  writer.join();
  ::close(fd);

  fd = connect_raw();
  line.insert(0, " ");
  std::thread writer2([&] { send_all(fd, line + "\n"); });
  EXPECT_EQ(read_lines(fd), control::error_line(control::too_large_text()));
  ::shutdown(fd, SHUT_RDWR);
  writer2.join();
  ::close(fd);
}

TEST_F(ControlServerTest, NinthConnectionRefused) {
  start();
  std::vector<int> open;
  for (int i = 0; i < 8; ++i) {
    open.push_back(connect_raw());
    send_all(open.back(), request("hello"));
    EXPECT_NE(read_lines(open.back(), 1).find("\"ok\":true"), std::string::npos);
  }
  // A connection counts once its request carried the token: the ninth is refused then.
  const int ninth = connect_raw();
  send_all(ninth, request("hello"));
  EXPECT_EQ(read_lines(ninth),
            "{\"error\":\"too many control connections (8 open); closing the connection\",\"ok\":false}\n");
  ::close(ninth);
  ::close(open.back());
  open.pop_back();
  // Once one closes, a new connection is served again.
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    const int fd = connect_raw();
    send_all(fd, request("again"));
    served = read_lines(fd, 1).find("\"ok\":true") != std::string::npos;
    ::close(fd);
    if (!served) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(served);
  for (int fd : open) ::close(fd);
}

// Connections that never send a whole request, or trickle one, take none of the owner's slots.
TEST_F(ControlServerTest, SilentConnectionsDoNotLockTheOwnerOut) {
  start();
  std::vector<int> strangers;
  for (int i = 0; i < 16; ++i) {
    strangers.push_back(connect_raw());
    if (i % 2 == 1) send_all(strangers.back(), "{\"method\":\"m\",");  // a line begun, never ended
  }
  auto client = control::Client::connect("127.0.0.1:" + std::to_string(port_));
  ASSERT_TRUE(client);
  (*client)->set_token(kToken);
  auto result = (*client)->call("owner", JsonValue::object());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)["method"], "owner");
  for (int fd : strangers) ::close(fd);
}

// Before its token a connection has a deadline for its first whole request, which neither
// silence nor a byte now and then extends; a trusted connection is closed when idle, quietly.
TEST_F(ControlServerTest, DeadlinesBeforeTheTokenAndWhenIdle) {
  ControlServerOptions options{kToken, 5000ms, 8, nullptr};
  options.first_request_timeout = 300ms;
  options.idle_timeout = 400ms;
  start_with(std::move(options));
  const std::string late = control::error_line("no complete request with the token within 300 ms of connecting; closing the connection");
  const auto started = std::chrono::steady_clock::now();
  const int silent = connect_raw();
  const int trickle = connect_raw();
  std::thread trickler([&] {
    for (char c : std::string_view("{\"method\":\"slow\",\"token\":\"secret\"}")) {
      send_all(trickle, std::string_view(&c, 1));
      std::this_thread::sleep_for(30ms);  // the whole line would take over a second
    }
  });
  EXPECT_EQ(read_lines(silent), late);
  EXPECT_EQ(read_lines(trickle), late);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 290ms);
  EXPECT_LT(waited, 1000ms);
  ::shutdown(trickle, SHUT_RDWR);
  trickler.join();

  const int owner = connect_raw();
  send_all(owner, request("first"));
  EXPECT_NE(read_lines(owner, 1).find("\"ok\":true"), std::string::npos);
  std::this_thread::sleep_for(350ms);  // past the first deadline, within the idle limit
  send_all(owner, request("second"));
  EXPECT_NE(read_lines(owner, 1).find("\"second\""), std::string::npos);
  EXPECT_EQ(read_lines(owner), "");  // idle: closed without a reply
  ::close(silent);
  ::close(trickle);
  ::close(owner);
}

// A long line is read past 64 KiB only when it begins with the right token; the client puts it
// first, so the owner's long requests still go through.
TEST_F(ControlServerTest, LongLinesBeginWithTheToken) {
  start();
  const std::string padding(1 << 20, 'x');
  struct Case {
    std::string line;
    bool served;
  };
  const Case cases[] = {
      {"{\"method\":\"m\",\"params\":\"" + padding + "\",\"token\":\"secret\"}\n", false},
      {"{\"token\":\"guess!\",\"method\":\"m\",\"params\":\"" + padding + "\"}\n", false},
      {std::string(100'000, ' ') + "{\"token\":\"secret\",\"method\":\"m\"}\n", false},
      {" { \"token\" : \"secret\", \"method\":\"m\",\"params\":\"" + padding + "\"}\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const int fd = connect_raw();
    std::thread writer([&] { send_all(fd, c.line); });
    const std::string got = read_lines(fd, 1);
    if (c.served) {
      EXPECT_NE(got.find("\"ok\":true"), std::string::npos);
    } else {
      EXPECT_EQ(got, control::error_line(control::token_not_first_text()));
    }
    ::shutdown(fd, SHUT_RDWR);
    writer.join();
    ::close(fd);
  }
  auto client = control::Client::connect("127.0.0.1:" + std::to_string(port_));
  ASSERT_TRUE(client);
  (*client)->set_token(kToken);
  auto result = (*client)->call("long", JsonValue{{"text", padding}});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)["params"]["text"], padding);
}

// When strangers fill the pending list, the oldest makes room: the owner still gets in.
TEST_F(ControlServerTest, FullPendingListClosesTheOldest) {
  ControlServerOptions options{kToken, 5000ms, 8, nullptr};
  options.max_pending = 4;
  start_with(std::move(options));
  std::vector<int> strangers;
  for (int i = 0; i < 4; ++i) strangers.push_back(connect_raw());
  std::this_thread::sleep_for(50ms);  // all four listed before the owner comes
  const int owner = connect_raw();
  send_all(owner, request("owner"));
  EXPECT_NE(read_lines(owner, 1).find("\"ok\":true"), std::string::npos);
  EXPECT_TRUE(closed(strangers.front()));
  for (int fd : strangers) ::close(fd);
  ::close(owner);
}

// A number past the double range, before any token, is refused like other bad JSON; the
// server goes on serving.
TEST_F(ControlServerTest, NumberOutOfRangeBeforeTheToken) {
  start();
  const int fd = connect_raw();
  send_all(fd, "{\"id\":1e400}\n");
  EXPECT_EQ(read_lines(fd),
            control::error_line("invalid JSON (number out of range at line 1 column 11); expected one JSON request "
                                "object per line; closing the connection"));
  ::close(fd);
  const int owner = connect_raw();
  send_all(owner, request("after"));
  EXPECT_NE(read_lines(owner, 1).find("\"after\""), std::string::npos);
  ::close(owner);
}

TEST_F(ControlServerTest, WindowGoneClosesTheConnection) {
  start();
  stop_ = true;
  interface_.join();
  queue_.reset();
  const int fd = connect_raw();
  send_all(fd, request("m"));
  EXPECT_TRUE(closed(fd));
  ::close(fd);
}

}  // namespace
}  // namespace tabulon::shell
