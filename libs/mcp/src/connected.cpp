// The connected backend: the control channel's client behind the MCP server.
#include "tabulon/mcp/connected.hpp"

#include "tabulon/control/protocol.hpp"

namespace tabulon::mcp {

// Opens a control client and wraps it as a backend; afterwards a call goes to that client, which
// is replaced by a newly connected one when the program refuses its token.
std::expected<std::unique_ptr<ConnectedBackend>, std::string> ConnectedBackend::connect(std::string address,
                                                                                        ConnectionLimits limits) {
  auto client = control::Client::connect(std::move(address), limits);
  if (!client) return std::unexpected(std::move(client).error());
  return std::unique_ptr<ConnectedBackend>(new ConnectedBackend(std::move(*client), limits));
}

CallResult ConnectedBackend::call(std::string_view method, JsonValue params) {
  // `params` is copied here, not moved, because the second send below still needs it.
  auto answer = client_->call(method, params);
  if (answer || answer.error() != control::token_refusal_text()) return answer;
  auto fresh = control::Client::connect(client_->address(), limits_);
  // With no new connection the caller gets the refusal itself, and the old client stays in place.
  if (!fresh) return answer;
  client_ = std::move(*fresh);
  // The flag was set on the replaced client, so without this a cancellation would miss the
  // repeated call.
  client_->set_cancel_flag(cancel_);
  return client_->call(method, std::move(params));
}

std::string ConnectedBackend::describe() const {
  return "connected to the Merrow Tessel app at " + client_->address();
}

}  // namespace tabulon::mcp
