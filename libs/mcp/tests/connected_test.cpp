// The connected backend against a stand-in control channel on a loopback port.
#include "tabulon/mcp/connected.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "stand_in_server.hpp"
#include "tabulon/control/protocol.hpp"
#include "tabulon/control/token.hpp"

namespace tabulon::mcp {
namespace {

using testing::StandInServer;
using Action = StandInServer::Action;

// On failure this records the error and returns null. EXPECT does not end the test, so callers
// check the pointer with ASSERT_TRUE before using it.
std::unique_ptr<ConnectedBackend> connect_to(const StandInServer& server,
                                             ConnectionLimits limits = {}) {
  auto backend = ConnectedBackend::connect(server.address(), limits);
  EXPECT_TRUE(backend.has_value()) << backend.error();
  return backend ? std::move(*backend) : nullptr;
}

// Text that reads as a number from 0 to 65535 gets the loopback host in front; anything else is
// handed back unchanged. Whether the result can be used is decided by check_loopback_address.
TEST(ControlAddress, PortsBecomeLoopbackAddresses) {
  struct Case {
    std::string_view text;
    std::string_view address;
  };
  // "65535" is the largest number that is prefixed, and "65536" stays as it is. "0" is prefixed,
  // although port 0 is refused later. "+80" keeps its sign.
  const Case kCases[] = {{"7979", "127.0.0.1:7979"},
                         {"65535", "127.0.0.1:65535"},
                         {"+80", "127.0.0.1:+80"},
                         {"65536", "65536"},
                         {"-1", "-1"},
                         {"localhost:7979", "localhost:7979"},
                         {"", ""},
                         {"0", "127.0.0.1:0"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(control_address(c.text), c.address);
  }
}

TEST(ControlAddress, OnlyThisMachine) {
  for (std::string_view local :
       {"127.0.0.1:7979", "127.1.2.3:1", "localhost:7979", "LocalHost:1", "[::1]:7979", "::1"}) {
    SCOPED_TRACE(local);
    // The whole 127 range counts as this machine, host names match in any case, and an address
    // without a port passes, as "::1" shows.
    EXPECT_TRUE(check_loopback_address(local).has_value());
  }
  for (std::string_view remote :
       {"192.0.2.1:7979", "[2001:db8::1]:7979", "example.com:7979", "10.0.0.1", "0.0.0.0:1"}) {
    SCOPED_TRACE(remote);
    const auto refused = check_loopback_address(remote);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "`" + std::string(remote) +
                                   "` is not on this machine: the control channel is reached "
                                   "through a loopback address only (a "
                                   "port number, 127.0.0.1:PORT, [::1]:PORT or localhost:PORT)");
    // Nothing is resolved or dialled.
    EXPECT_FALSE(ConnectedBackend::connect(std::string(remote)).has_value());
  }
  // A port that is no number is said to be one, not taken for a host elsewhere.
  const std::string help =
      ": give the port the app was started with (`tabulon --control PORT`), 1 to 65535, or 127.0.0.1:PORT, "
      "[::1]:PORT or localhost:PORT";
  // Pairs an address with the part the message must quote. A lone word or number is taken as the
  // port itself; with a loopback host in front, what follows the last colon is quoted.
  const std::pair<std::string_view, std::string_view> kNotPorts[] = {
      {"abc", "abc"}, {"70000", "70000"}, {"127.0.0.1:abc", "abc"}, {"localhost:0", "0"}, {"[::1]:99999", "99999"}};
  for (const auto& [address, port] : kNotPorts) {
    SCOPED_TRACE(address);
    const auto refused = check_loopback_address(address);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "`" + std::string(port) + "` is not a port number" + help);
  }
}

TEST(ConnectedBackend, RequestsAndReplies) {
  // The reply to each request is given by its method.
  StandInServer server([](const std::string& request) {
    // The method name picks the reply, so each call below names the kind of answer it wants to
    // test.
    const auto method = engine::JsonValue::parse(request)["method"].get<std::string>();
    if (method == "null") return Action{R"~({"id": 1, "ok": true})~"};
    if (method == "object") return Action{R"~({"id": 1, "ok": true, "result": {"a": 1}})~"};
    if (method == "refused")
      return Action{R"~({"id": 1, "ok": false, "error": "no dialog is open"})~"};
    if (method == "bare") return Action{R"~({"ok": false})~"};
    // `ok` must be the boolean true. The string "true" counts as a refusal, and as no error text
    // came with it the caller sees "unknown error".
    if (method == "text-ok") return Action{R"~({"ok": "true", "result": 1})~"};
    if (method == "array") return Action{"[1, 2]"};
    // Blanks around the object and a carriage return before the line feed must not spoil the
    // reply.
    if (method == "spaced") return Action{"  {\"ok\":true,\"result\":5}  \r"};
    if (method == "garbage") return Action{"this is not json"};
    // The largest double is about 1.8e308. In this text 1e400 takes columns 24 to 28, and the
    // expected error names column 28, its last digit.
    if (method == "huge") return Action{R"~({"ok": true, "result": 1e400})~"};
    return Action{R"~({"ok": true, "result": "pong"})~"};
  });
  auto backend = connect_to(server);
  ASSERT_TRUE(backend);
  EXPECT_TRUE(backend->has_ui());
  EXPECT_EQ(backend->describe(), "connected to the Merrow Tessel app at " + server.address());

  // A reply without `result` is a success with the value null, not an error.
  EXPECT_EQ(*backend->call("null", JsonValue::object()), JsonValue(nullptr));
  EXPECT_EQ(backend->call("object", JsonValue::object())->dump(), R"~({"a":1})~");
  EXPECT_EQ(backend->call("refused", JsonValue::object()).error(), "no dialog is open");
  EXPECT_EQ(backend->call("bare", JsonValue::object()).error(), "unknown error");
  EXPECT_EQ(backend->call("text-ok", JsonValue::object()).error(), "unknown error");
  EXPECT_EQ(backend->call("array", JsonValue::object()).error(), "unknown error");
  EXPECT_EQ(*backend->call("spaced", JsonValue::object()), 5);
  const auto garbage = backend->call("garbage", JsonValue::object());
  ASSERT_FALSE(garbage.has_value());
  EXPECT_TRUE(garbage.error().starts_with("bad reply from app: ")) << garbage.error();
  // A number past the double range is a bad reply like any other, not the end of the client.
  EXPECT_EQ(backend->call("huge", JsonValue::object()).error(),
            "bad reply from app: number out of range at line 1 column 28");
  EXPECT_EQ(*backend->call("ping", JsonValue{{"x", 1}}), "pong");

  const auto requests = server.requests();
  // Ten calls and ten requests: a refused or unreadable reply does not cause a second send.
  ASSERT_EQ(requests.size(), 10U);
  EXPECT_EQ(requests[0], R"~({"id":1,"method":"null","params":{}})~");
  EXPECT_EQ(requests[9], R"~({"id":10,"method":"ping","params":{"x":1}})~");
  EXPECT_EQ(server.connections(), 1);  // a bad reply keeps the connection
}

TEST(ConnectedBackend, ConnectionLostAfterDeliveryIsNotResent) {
  StandInServer closing([](const std::string&) { return Action{"", true}; });
  auto backend = connect_to(closing);
  ASSERT_TRUE(backend);
  const auto lost = backend->call("first", JsonValue::object());
  ASSERT_FALSE(lost.has_value());
  // The request reached the app before the connection broke: the app may have run it.
  EXPECT_EQ(lost.error(),
            "Merrow Tessel app at " + closing.address() +
                " broke off before answering (control channel closed); the request was not sent "
                "again, as the app may have run it");
  // Sending again could run a command twice, so one request is all the app may see.
  EXPECT_EQ(closing.requests().size(), 1U);
}

TEST(ConnectedBackend, ReconnectsWhenTheAppClosedAnIdleConnection) {
  // Each reply ends its connection, as a restarted app's old connection does.
  StandInServer server([](const std::string& request) {
    // The result is the id of the request, so the checks below can tell which request was
    // answered.
    return Action{R"~({"ok":true,"result":)~" +
                      std::to_string(JsonValue::parse(request)["id"].get<int>()) + "}",
                  false, std::chrono::milliseconds(0), true};
  });
  auto backend = connect_to(server);
  ASSERT_TRUE(backend);
  EXPECT_EQ(*backend->call("a", JsonValue::object()), 1);
  // Lets the close arrive before the next call. The client can then see that the connection is
  // gone before it sends, and reconnecting carries no risk of running a request twice.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(*backend->call("b", JsonValue::object()), 2);
  EXPECT_EQ(server.connections(), 2);
  // Two connections but still two requests: the second call was delivered once, over the new
  // connection.
  EXPECT_EQ(server.requests().size(), 2U);
}

TEST(ConnectedBackend, TimedOutRequestIsNotSentAgain) {
  StandInServer server([](const std::string& request) {
    // The quotes are part of the search, so this matches the method name as it stands in the JSON.
    if (request.find("\"slow\"") != std::string::npos)
      return Action{R"~({"ok":true,"result":"late"})~", false, std::chrono::milliseconds(600)};
    return Action{R"~({"ok":true,"result":"quick"})~"};
  });
  ConnectionLimits limits;
  // Shorter than the 600 ms the slow reply takes, so the client gives up while the app is still
  // working.
  limits.io_timeout = std::chrono::milliseconds(200);
  auto backend = connect_to(server, limits);
  ASSERT_TRUE(backend);
  const auto slow = backend->call("slow", JsonValue::object());
  ASSERT_FALSE(slow.has_value());
  EXPECT_EQ(
      slow.error(),
      "Merrow Tessel app at " + server.address() +
          " did not answer within 0.2 seconds; the request was not sent again, as the app may "
          "still run it");
  // The late reply is not taken for the next request's (the stand-in serves one connection at
  // a time, so let it finish the first).
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // Had the old connection been kept, its next line would be "late". Getting "quick" shows that
  // the timed-out connection was given up.
  EXPECT_EQ(*backend->call("fast", JsonValue::object()), "quick");
  const auto requests = server.requests();
  // The slow request appears once, and the next one has id 2: a timed-out call uses up its number.
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0], R"~({"id":1,"method":"slow","params":{}})~");
  EXPECT_EQ(requests[1], R"~({"id":2,"method":"fast","params":{}})~");
}

TEST(ConnectedBackend, NothingListening) {
  int port = 0;
  {
    // Bound for a moment to learn a port that was free. Leaving the block closes it again, so the
    // connection attempt below finds nobody there.
    StandInServer gone([](const std::string&) { return Action{"{}"}; });
    port = gone.port();
  }
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const auto refused = ConnectedBackend::connect(address);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "nothing listens at " + address);
  // "localhost" passes the loopback check, and the missing port is reported when the address is
  // resolved.
  EXPECT_EQ(ConnectedBackend::connect("localhost").error(),
            "cannot resolve localhost: no port given");

  // A backend whose app went away: the call fails once its retry fails too, and keeps its number.
  auto server = std::make_unique<StandInServer>(
      [](const std::string&) { return Action{R"~({"ok":true})~"}; });
  auto backend = connect_to(*server);
  ASSERT_TRUE(backend);
  // Copied now because the server is gone by the time the expected message is put together.
  const std::string server_address = server->address();
  server.reset();
  const auto lost = backend->call("x", JsonValue::object());
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error(),
            "Merrow Tessel app at " + server_address + " is not reachable: nothing listens at " + server_address);
}

// A window started again on the same port writes a new token: the call it refused (and did
// not run) goes once more with the token read again, and nothing else is ever resent.
TEST(ConnectedBackend, ReadsTheTokenAgainWhenItIsRefused) {
  // The process id keeps test programs that run side by side out of each other's token files. The
  // environment below points the client at this folder, so it must be set before connecting.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tabulon-token-test-" + std::to_string(::getpid()));
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  ::setenv("TABULON_NO_PREFS", "1", 1);
  // Plays the restarted app: a request with the token "new" is answered, and one with anything
  // else is refused and its connection closed.
  StandInServer server([](const std::string& request) {
    if (request.find(R"~("token":"new")~") != std::string::npos) return Action{R"~({"ok":true,"result":5})~"};
    // Built with the control channel's own functions, so the client is tested against the refusal
    // text as the protocol words it.
    Action refusal{control::error_line(control::token_refusal_text())};
    refusal.reply.pop_back();  // the stand-in adds the line feed
    refusal.hang_up = true;
    return refusal;
  });
  const auto port = static_cast<std::uint16_t>(server.port());
  // The file must hold "old" while the client connects and "new" before the call. If "new" were
  // there from the start, nothing would be refused and the second reading would go untested.
  ASSERT_TRUE(control::write_token_file(folder / "tabulon", port, "old").has_value());
  auto backend = connect_to(server);
  ASSERT_TRUE(backend);
  ASSERT_TRUE(control::write_token_file(folder / "tabulon", port, "new").has_value());
  const auto answer = backend->call("x", JsonValue::object());
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, 5);
  // The refused request and its one repeat. A single request would mean that the old token was
  // never tried.
  EXPECT_EQ(server.requests().size(), 2U);
  std::filesystem::remove_all(folder);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("TABULON_NO_PREFS");
}

}  // namespace
}  // namespace tabulon::mcp
