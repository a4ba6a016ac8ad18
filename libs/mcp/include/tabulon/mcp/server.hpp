// The MCP server: JSON-RPC 2.0 over a line stream, one message per line, each request
// answered with one line; the method table (initialize, ping, tools, resources, prompts,
// completion, logging) over one backend.
//
//   McpServer server{std::make_unique<HeadlessBackend>(std::move(engine))};
//   auto ended = mcp_serve(server, std::cin, std::cout);   // until the input ends
//   std::optional<std::string> reply = mcp_handle_message(server, R"({"id":1,"method":"ping"})");
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// Bytes a message may hold after trimming.
inline constexpr std::size_t kMaxMessageBytes = 16'777'216;
/// Arrays and objects a message may nest, the outermost counted.
inline constexpr std::size_t kMaxMessageNesting = 127;

inline constexpr std::string_view kServerName = "tabulon";
inline constexpr std::string_view kServerTitle = "Merrow Tessel";
inline constexpr std::string_view kServerVersion = "0.8.0";

/// The version under which argument errors of a tool call are tool results with `isError`.
inline constexpr std::string_view kToolErrorsAsResultsVersion = "2025-11-25";

/// What one batch may spend in all: the reply's bytes (its calls' time is the backend's
/// recalculation time limit). A call past either is answered with an error.
inline constexpr std::size_t kBatchReplyBudgetBytes = 1'048'576;

class CallWatch;

/// The server state: its backend, owned for one run, and the protocol version the last
/// "initialize" agreed (empty before one).
struct McpServer {
  std::unique_ptr<Backend> backend;
  std::string protocol_version;
  /// The running call's watch while `mcp_serve` runs (cancellation, progress, deadlines);
  /// null when messages are handled one by one.
  CallWatch* watch = nullptr;
};

/// A method's answer: a result, or a JSON-RPC error.
struct MethodError {
  std::int64_t code = 0;
  std::string message;
};
using MethodOutcome = std::expected<JsonValue, MethodError>;

/// Reads lines until the input ends (normal end) or a read, write or flush fails (its error
/// text). Every reply line is written whole and flushed. Lines are read while a call runs,
/// so a "notifications/cancelled" stops it (no answer is written for it) and a call that
/// carries a `progressToken` gets "notifications/progress" every second after its first.
[[nodiscard]] std::expected<void, std::string> mcp_serve(McpServer& server, std::istream& in,
                                                         std::ostream& out);

/// The reply line to one input line (UTF-8 already checked), or none.
[[nodiscard]] std::optional<std::string> mcp_handle_message(McpServer& server,
                                                            std::string_view line);
/// The response to one message or batch element, or none (a notification, a client's response).
[[nodiscard]] std::optional<JsonValue> mcp_handle_request(McpServer& server,
                                                          const JsonValue& message);
/// The method table. `errors_as_results`: a tool call's argument errors are tool results
/// with `isError` instead of -32602.
[[nodiscard]] MethodOutcome mcp_dispatch_method(Backend& backend, std::string_view method,
                                                const JsonValue& params,
                                                bool errors_as_results = false);

[[nodiscard]] JsonValue mcp_error_response(JsonValue id, std::int64_t code,
                                           std::string_view message);
[[nodiscard]] JsonValue mcp_result_response(JsonValue id, JsonValue result);

/// Compact JSON text (one line, UTF-8 as is) and the indented form (two blanks per level).
[[nodiscard]] std::string json_compact(const JsonValue& value);
[[nodiscard]] std::string json_indented(const JsonValue& value);

}  // namespace tabulon::mcp
