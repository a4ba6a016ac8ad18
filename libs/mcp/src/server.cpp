// The JSON-RPC message layer (framing, size limit, validation, batches, notifications) and
// the method table with the three resources.
#include "tabulon/mcp/server.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "tabulon/core/unicode.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/mcp/tools.hpp"
#include "call_watch.hpp"
#include "reply_budget.hpp"
#include "text.hpp"
#include "tool_errors.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {

namespace {

// Newest first: the fallback version is taken from the front, so a newer version has to be added
// there.
constexpr std::array<std::string_view, 4> kProtocolVersions = {"2025-11-25", "2025-06-18",
                                                               "2025-03-26", "2024-11-05"};
// Answered to a client whose version is none of the above: the newest, which the client may
// take or end the session over.
constexpr std::string_view kFallbackVersion = kProtocolVersions.front();
// Requests one batch may hold: even the errors of requests not run must stay a bounded reply.
constexpr std::size_t kMaxBatchRequests = 1000;

using Clock = std::chrono::steady_clock;

// Ends in a space because further sentences are appended directly; instructions_text strips what
// is left over at the end.
constexpr std::string_view kInstructionsHead =
    "Merrow Tessel is a spreadsheet app; this server drives its workbooks. "
    "Cells use A1 notation (\"B2\", \"A1:D10\", \"Sheet2!A1:B3\"). "
    "Every action is a command: find ids and parameters with list_commands and run any of them "
    "with execute_command. ";

std::string instructions_text() {
  std::string text(kInstructionsHead);
  // The convenience tools in the order their rows rank them, each with what it is for; only
  // those the catalogue lists are named, so a model is never sent to a missing tool.
  std::vector<const ToolRow*> guided;
  // A rank of 0 or less keeps a tool out of this text without affecting whether it is listed.
  for (const ToolRow& row : tool_rows()) {
    if (row.guide_rank > 0 && is_listed_tool(row.name)) guided.push_back(&row);
  }
  // Sorts the pointers by the rank of the rows they point to; the catalogue itself keeps its
  // order.
  std::ranges::sort(guided, {}, &ToolRow::guide_rank);
  std::string tools;
  for (const ToolRow* row : guided) {
    if (!tools.empty()) tools += ", ";
    tools += row->name;
    if (!row->guide_role.empty()) tools += format_text(" ({})", row->guide_role);
  }
  // With no guided tool listed the sentence is left out, rather than ending in an empty list.
  if (!tools.empty()) text += format_text("Convenience tools cover the common flow: {}. ", tools);
  if (is_listed_tool("list_functions")) text += "list_functions lists the worksheet functions.";
  while (text.ends_with(' ')) text.pop_back();
  return text;
}

// Notifications a client sends in the normal course; others are dropped too.
constexpr std::array<std::string_view, 4> kKnownNotifications = {
    "notifications/initialized", "notifications/cancelled", "notifications/progress",
    "notifications/roots/list_changed"};

struct Resource {
  std::string_view uri;
  std::string_view name;
  std::string_view title;
  std::string_view description;
};

// read_resource picks its backend command by position in this array, so reordering the entries or
// adding one means changing its branches too.
constexpr std::array<Resource, 3> kResources = {{
    {"tabulon://workbook", "workbook", "Active workbook",
     "Sheets, used ranges, tables, charts, names, selection and undo history of the active "
     "workbook "
     "(document.inspect)"},
    {"tabulon://commands", "commands", "Commands",
     "Every command: id, label, ribbon path, shortcut, params, enabled (engine.commands)"},
    {"tabulon://functions", "functions", "Worksheet functions",
     "Every worksheet function: name, category, signature, description (formulas.functions)"},
}};

std::unexpected<MethodError> error(std::int64_t code, std::string message) {
  return std::unexpected(MethodError{code, std::move(message)});
}

// Null means that the key is absent or that the value is no object. A key holding JSON null gives
// a pointer to that null, so callers can tell the two apart. The pointer leads into `object` and
// must not outlive it.
const JsonValue* member(const JsonValue& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The result is a view of one of the constants above, never of the client's text, so it stays
// valid after the request is gone. A missing, non-string or unknown version leaves the fallback in
// place.
std::string_view chosen_version(const JsonValue& params) {
  std::string_view version = kFallbackVersion;
  if (const JsonValue* asked = member(params, "protocolVersion"); asked && asked->is_string()) {
    for (std::string_view known : kProtocolVersions) {
      if (asked->get_ref<const std::string&>() == known) version = known;
    }
  }
  return version;
}

// The version is passed in already chosen, so the client is told one from kProtocolVersions and
// not simply what it asked for.
JsonValue initialize_result(Backend& backend, std::string_view version) {
  return {{"capabilities",
           {{"prompts", {{"listChanged", false}}},
            {"resources", {{"listChanged", false}, {"subscribe", false}}},
            {"tools", {{"listChanged", false}}}}},
          {"instructions", format_text("{} Backend: {}.", instructions_text(), backend.describe())},
          {"protocolVersion", version},
          {"serverInfo",
           {{"name", kServerName}, {"title", kServerTitle}, {"version", kServerVersion}}}};
}

// Failures leave in two ways: as a protocol error, or as a tool result that carries the error
// text. `errors_as_results` selects the second for arguments that fail validation, but only for a
// listed tool.
MethodOutcome call_tool(Backend& backend, const JsonValue& params, bool errors_as_results) {
  const JsonValue* name = member(params, "name");
  if (!name || !name->is_string()) return error(-32602, "missing tool `name`");
  JsonValue arguments = JsonValue::object();
  // A null `arguments` counts as absent, and both give the tool an empty object; any other value
  // that is no object is refused.
  if (const JsonValue* given = member(params, "arguments"); given && !given->is_null()) {
    if (!given->is_object()) return error(-32602, "tool `arguments` must be an object");
    arguments = *given;
  }
  const std::string& tool = name->get_ref<const std::string&>();
  if (auto valid = validate_tool_arguments(tool, arguments); !valid) {
    // A tool outside the catalogue is no tool call at all; an argument the model can mend
    // is shown to the model.
    if (!errors_as_results || !is_listed_tool(tool)) return error(-32602, valid.error());
    // The tool is not run here: the result holds only the text about the argument that was
    // refused.
    return ToolResult{argument_error_text(tool, arguments, valid.error()), true}.to_json();
  }
  return mcp_call_tool(backend, tool, arguments).to_json();
}

// Publishes the table in its own order; the `uri` given here is what resources/read compares
// against, character for character.
JsonValue resource_list() {
  JsonValue resources = JsonValue::array();
  for (const Resource& resource : kResources) {
    resources.push_back({{"description", resource.description},
                         {"mimeType", "application/json"},
                         {"name", resource.name},
                         {"title", resource.title},
                         {"uri", resource.uri}});
  }
  return {{"resources", std::move(resources)}};
}

// A missing or unknown uri is refused before the backend is called. A failure of the backend
// itself is reported with the JSON-RPC internal error code, -32603, so the client can tell it from
// a wrong request.
MethodOutcome read_resource(Backend& backend, const JsonValue& params) {
  const JsonValue* uri = member(params, "uri");
  if (!uri || !uri->is_string()) return error(-32602, "missing `uri`");
  const std::string& text = uri->get_ref<const std::string&>();
  CallResult answer;
  if (text == kResources[0].uri) {
    answer = backend.call("document.inspect", JsonValue::object());
  } else if (text == kResources[1].uri) {
    answer = backend.call("engine.commands", JsonValue::object());
  } else if (text == kResources[2].uri) {
    answer = backend_execute(backend, "formulas.functions", JsonValue::object());
  } else {
    return error(-32002, format_text("resource not found: {}", text));
  }
  if (!answer) return error(-32603, answer.error());
  // Held to the reply budget like a tool's text; a cut text is no longer JSON, so says so.
  std::string body = compact_text(*answer);
  // Decided before fit_reply replaces the body, because the MIME type below depends on it.
  const bool cut = body.size() > kMaxReplyBytes;
  if (cut) body = fit_reply(std::move(body));
  return JsonValue{{"contents", JsonValue::array({JsonValue{
                                    {"mimeType", cut ? "text/plain" : "application/json"},
                                    {"text", std::move(body)},
                                    {"uri", text}}})}};
}

// The reader's fault, said as "what at line L, column C".
std::string parse_fault(std::string_view what) {
  if (const std::size_t close = what.find("] ");
      what.starts_with("[json.exception.") && close != what.npos)
    what.remove_prefix(close + 2);
  if (what.starts_with("parse error at ")) {
    what.remove_prefix(std::string_view("parse error at ").size());
    // The first ": " separates the position from the reason; the two are then swapped. Without
    // one, the text after the prefix is returned as it is.
    if (const std::size_t colon = what.find(": "); colon != what.npos)
      return format_text("{} at {}", what.substr(colon + 2), what.substr(0, colon));
  }
  // For messages without a position. mcp_handle_message puts "parse error: " in front itself, so
  // leaving the words here would say them twice.
  if (what.starts_with("parse error")) what.remove_prefix(std::string_view("parse error").size());
  while (what.starts_with(':') || what.starts_with(' ')) what.remove_prefix(1);
  return std::string(what);
}

}  // namespace

std::string json_compact(const JsonValue& value) {
  return jsonbook::json_text(value);
}

std::string json_indented(const JsonValue& value) {
  return jsonbook::json_text(value, 2);
}

// `id` is JSON null where the request's own id could not be read or is of a kind that cannot be
// echoed.
JsonValue mcp_error_response(JsonValue id, std::int64_t code, std::string_view message) {
  return {
      {"error", {{"code", code}, {"message", message}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

JsonValue mcp_result_response(JsonValue id, JsonValue result) {
  return {{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

// Maps a method name to its answer and keeps no session state: the chosen protocol version is
// stored by handle_request, which also checks the shape of the message and handles cancellation.
// `params` may be null here, which `member` treats as having no keys.
MethodOutcome mcp_dispatch_method(Backend& backend, std::string_view method,
                                  const JsonValue& params, bool errors_as_results) {
  if (method == "initialize") return initialize_result(backend, chosen_version(params));
  // A log level is accepted and has no effect, so a client that sets one gets an empty result
  // instead of an error.
  if (method == "ping" || method == "logging/setLevel") return JsonValue::object();
  if (method == "tools/list") return JsonValue{{"tools", mcp_listed_tools(backend)}};
  if (method == "tools/call") return call_tool(backend, params, errors_as_results);
  if (method == "resources/list") return resource_list();
  // Templates, prompts and completions have nothing to offer, but their list requests get a valid
  // empty answer, not "method not found".
  if (method == "resources/templates/list")
    return JsonValue{{"resourceTemplates", JsonValue::array()}};
  if (method == "resources/read") return read_resource(backend, params);
  if (method == "prompts/list") return JsonValue{{"prompts", JsonValue::array()}};
  if (method == "prompts/get") return error(-32602, "no prompts are defined");
  if (method == "completion/complete")
    return JsonValue{{"completion", {{"hasMore", false}, {"values", JsonValue::array()}}}};
  // -32601 is the JSON-RPC code for an unknown method; names are matched exactly, including case.
  return error(-32601, format_text("method not found: {}", method));
}

namespace {

// The progress token a request's "_meta" carries, or null.
JsonValue progress_token(const JsonValue& params) {
  // A token that is neither a string nor an integer is treated as absent, so 1.5 gives null just
  // as a missing "_meta" does.
  const JsonValue* meta = member(params, "_meta");
  const JsonValue* token = meta ? member(*meta, "progressToken") : nullptr;
  if (token && (token->is_string() || token->is_number_integer())) return *token;
  return nullptr;
}

std::string seconds_text(std::chrono::milliseconds time) {
  // Cuts to tenths without rounding and drops a zero tenth: 1500 ms gives "1.5", 2000 ms gives "2"
  // and 1999 ms gives "1.9".
  const auto tenths = time.count() / 100;
  return tenths % 10 == 0 ? std::to_string(tenths / 10)
                          : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// One request; `deadline`: when the batch it belongs to must be done.
std::optional<JsonValue> handle_request(McpServer& server, const JsonValue& message,
                                        std::optional<Clock::time_point> deadline) {
  // An empty return from this function means that nothing is sent. The checks below run from the
  // outside in, and no method runs until all of them have passed.
  if (!message.is_object()) return mcp_error_response(nullptr, -32600, "message must be an object");
  const JsonValue* id = member(message, "id");
  const JsonValue* method = member(message, "method");
  // A message of another JSON-RPC version is refused; one that does not say is taken as 2.0.
  if (const JsonValue* version = member(message, "jsonrpc"); version && *version != "2.0") {
    // Notifications and the client's responses are never answered.
    if (!id || (!method && (message.contains("result") || message.contains("error"))))
      return std::nullopt;
    const bool usable_id = id->is_string() || id->is_number();
    return mcp_error_response(usable_id ? *id : JsonValue(nullptr), -32600,
                              "`jsonrpc` must be \"2.0\"");
  }
  // Without a method, a message holding a result or an error is a client's response and is
  // dropped; anything else is a malformed request and is answered, with a null id if it has none.
  if (!method || !method->is_string()) {
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return mcp_error_response(id ? *id : JsonValue(nullptr), -32600, "missing `method`");
  }
  // Absent params become JSON null, so the later steps handle one form; null itself is accepted as
  // "no parameters".
  const JsonValue* given_params = member(message, "params");
  const JsonValue params = given_params ? *given_params : JsonValue(nullptr);
  // A notification is never run and never answered, whatever its method.
  if (!id) return std::nullopt;
  // An id of null is present, so the message is no notification, but it cannot identify a reply
  // and is refused under a null id.
  if (!id->is_string() && !id->is_number())
    return mcp_error_response(nullptr, -32600, "`id` must be a string or number");
  if (!params.is_null() && !params.is_object())
    return mcp_error_response(*id, -32602, "`params` must be an object");
  const std::string& name = method->get_ref<const std::string&>();
  // Stored in the server because it governs later requests too: the version agreed on here decides
  // how each following tool call reports bad arguments. chosen_version runs again in the dispatch
  // and gives the same answer for the same params.
  if (name == "initialize") server.protocol_version = chosen_version(params);
  const bool errors_as_results = server.protocol_version == kToolErrorsAsResultsVersion;
  const JsonValue* tool = name == "tools/call" ? member(params, "name") : nullptr;
  // The name handed to the watch: the tool for a tool call, otherwise the method. It is a view
  // into `message`, which outlives the call.
  const std::string_view what =
      tool && tool->is_string() ? std::string_view(tool->get_ref<const std::string&>()) : name;
  if (server.watch && !server.watch->begin(*id, progress_token(params), what, deadline))
    return std::nullopt;  // cancelled before it began
  // Lets go of the limit in its destructor, so each return below, and an exception too, releases
  // it. It is taken only for a batch element running under a watch; a single message has no
  // deadline and leaves the backend's setting alone.
  struct HeldLimit {
    Backend& backend;
    bool held;
    ~HeldLimit() {
      if (held) backend.hold_recalc_time_limit(false);
    }
  } held{*server.backend, server.watch != nullptr && deadline.has_value()};
  if (held.held) server.backend->hold_recalc_time_limit(true);
  // Runs between the watch's begin and end. The outcome is kept aside, because what the watch
  // reports takes precedence over it.
  auto outcome = mcp_dispatch_method(*server.backend, name, params, errors_as_results);
  if (server.watch) {
    // Cancellation is looked at first, then the time budget, and only then the method's own
    // outcome, so even a finished result is dropped once the request counts as cancelled.
    const CallWatch::Outcome watched = server.watch->end();
    // The protocol answers nothing to a cancelled request.
    if (watched.cancelled) return std::nullopt;
    if (watched.out_of_time) {
      return mcp_error_response(
          *id, -32000,
          format_text("stopped: the batch's time budget of {} s is spent; the workbook was kept "
                      "as it was",
                      seconds_text(server.backend->recalc_time_limit())));
    }
  }
  if (!outcome) return mcp_error_response(*id, outcome.error().code, outcome.error().message);
  return mcp_result_response(*id, std::move(*outcome));
}

// Tells which batch elements are owed an error when a budget is spent. Notifications, responses
// and malformed elements are not requests in this sense and go on to handle_request, which answers
// or drops them without running a method.
bool is_request(const JsonValue& element) {
  const JsonValue* method = member(element, "method");
  return method && method->is_string() && element.contains("id");
}

JsonValue request_id(const JsonValue& element) {
  // The key must exist, since reading a missing one from a const value is undefined; handle_batch
  // asks is_request first.
  const JsonValue& id = element["id"];
  // An id of another kind, such as an object, is answered as null.
  return id.is_string() || id.is_number() ? id : JsonValue(nullptr);
}

// A batch's elements share one time budget and one reply budget; a request past either is
// answered with an error and runs no further.
std::optional<std::string> handle_batch(McpServer& server, const JsonValue& batch) {
  // A limit of zero or less means no deadline, so the batch is then held only by its reply budget
  // and its number of requests.
  const std::chrono::milliseconds limit = server.backend->recalc_time_limit();
  const std::optional<Clock::time_point> deadline =
      limit.count() > 0 ? std::optional(Clock::now() + limit) : std::nullopt;
  // The array is put together as text, so its size is known after each reply without printing
  // earlier ones again.
  std::string reply = "[";
  std::size_t answered = 0;
  bool replies_spent = false;
  // Adds a response without checking the budget. It is used for the short errors, whose number is
  // held down by kMaxBatchRequests.
  const auto add = [&](const JsonValue& response) {
    reply += answered++ == 0 ? "" : ",";
    reply += json_compact(response);
  };
  for (const JsonValue& element : batch) {
    // Checked anew before each element, and ahead of the reply budget, so a request past both is
    // told about the time.
    if (is_request(element) && deadline && Clock::now() >= *deadline) {
      add(mcp_error_response(request_id(element), -32000,
                             format_text("not run: the batch's time budget of {} s is spent",
                                         seconds_text(limit))));
      continue;
    }
    // Once set, the flag stays for the rest of the batch: a later request is not run even if its
    // reply would have been small enough to fit.
    if (is_request(element) && replies_spent) {
      add(mcp_error_response(request_id(element), -32000,
                             "not run: the batch's replies already hold 1 MiB; send the rest "
                             "in another batch"));
      continue;
    }
    // The deadline goes along, because a request that starts in time may still run past it; it is
    // then stopped and answered by handle_request.
    auto response = handle_request(server, element, deadline);
    if (!response) continue;
    std::string text = json_compact(*response);
    // The size so far includes the opening bracket and the commas. The element must be a request,
    // so the error for a malformed one is still added past the budget.
    if (reply.size() + text.size() > kBatchReplyBudgetBytes && is_request(element)) {
      // The call ran, but its reply would pass the budget: it is left out, not cut.
      replies_spent = true;
      // The client has to learn that the call was run, since sending it again repeats whatever it
      // changed.
      add(mcp_error_response(request_id(element), -32000,
                             "the reply was left out: the batch's replies may hold 1 MiB in "
                             "all; send this call alone"));
      continue;
    }
    reply += answered++ == 0 ? "" : ",";
    reply += text;
  }
  // A batch of nothing but notifications and responses gets no line at all; JSON-RPC does not
  // allow an empty array as the answer.
  if (answered == 0) return std::nullopt;
  reply += "]";
  return reply;
}

}  // namespace

// A message on its own has no batch deadline, so none is passed on to the watch and the
// recalculation limit is not held.
std::optional<JsonValue> mcp_handle_request(McpServer& server, const JsonValue& message) {
  return handle_request(server, message, std::nullopt);
}

std::optional<std::string> mcp_handle_message(McpServer& server, std::string_view line) {
  // Trimmed before the size is checked, so white space around a message does not count towards the
  // limit, just as in the read loop. A blank line is skipped without an answer.
  const std::string_view text = core::trim_white_space(line);
  if (text.empty()) return std::nullopt;
  // The read loop refuses such lines before they get here; this check covers callers that pass a
  // line in directly.
  if (text.size() > kMaxMessageBytes)
    return json_compact(mcp_error_response(nullptr, -32600, "message too large (16 MB max)"));
  // The nesting limit applies while parsing, so a message nested too deeply is answered as a parse
  // error and never reaches a method.
  auto parsed = engine::parse_json_bounded(text, kMaxMessageNesting);
  if (!parsed)
    return json_compact(
        mcp_error_response(nullptr, -32700, "parse error: " + parse_fault(parsed.error())));
  if (!parsed->is_array()) {
    auto response = mcp_handle_request(server, *parsed);
    if (!response) return std::nullopt;
    return json_compact(*response);
  }
  // An empty batch is answered with a single error object, not with an array.
  if (parsed->empty()) return json_compact(mcp_error_response(nullptr, -32600, "empty batch"));
  // Checked before any element runs: a batch of 1001 messages gets one error and none of its calls
  // is carried out. Notifications count towards the limit as well.
  if (parsed->size() > kMaxBatchRequests)
    return json_compact(mcp_error_response(
        nullptr, -32600,
        format_text("batch too large: it holds {} messages, at most {} are taken; send them in "
                    "smaller batches",
                    std::to_string(parsed->size()), std::to_string(kMaxBatchRequests))));
  return handle_batch(server, *parsed);
}

}  // namespace tabulon::mcp
