// The MCP read loop on arbitrary bytes, over a backend that answers every call with null (so
// no tool reaches a file): it never stops early, answers at most one line per input line, and
// every line it writes is one JSON-RPC response, or a batch of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tabulon/mcp/server.hpp"

using namespace tabulon::mcp;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mcp_messages: %s\n", what);
    std::abort();
  }
}

class NullBackend final : public Backend {
 public:
  CallResult call(std::string_view, JsonValue) override { return JsonValue(nullptr); }
  bool has_ui() const override { return true; }
  std::string describe() const override { return "null"; }
};

void check_response(const JsonValue& response) {
  check(response.is_object(), "a response is an object");
  check(response.value("jsonrpc", "") == "2.0", "a response says jsonrpc 2.0");
  check(response.contains("id"), "a response has an id");
  const bool result = response.contains("result");
  const bool error = response.contains("error");
  check(result != error && response.size() == 3, "a response has a result or an error");
  if (error) {
    const JsonValue& body = response["error"];
    check(body.size() == 2 && body["code"].is_number_integer() && body["message"].is_string(),
          "an error has a code and a message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  McpServer server{std::make_unique<NullBackend>()};
  std::istringstream in(input);
  std::ostringstream out;
  check(mcp_serve(server, in, out).has_value(), "the loop ends normally at the end of the input");
  const std::string written = out.str();
  std::size_t lines_in = 1;
  for (const char c : input) lines_in += c == '\n' ? 1 : 0;
  std::size_t lines_out = 0;
  std::size_t start = 0;
  while (start < written.size()) {
    const std::size_t end = written.find('\n', start);
    check(end != std::string::npos, "every reply ends with a line feed");
    const JsonValue reply = JsonValue::parse(std::string_view(written).substr(start, end - start));
    if (reply.is_array()) {
      check(!reply.empty(), "a batch reply is not empty");
      for (const JsonValue& each : reply) check_response(each);
    } else {
      check_response(reply);
    }
    ++lines_out;
    start = end + 1;
  }
  check(lines_out <= lines_in, "at most one reply a line");
  return 0;
}
