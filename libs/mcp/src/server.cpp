// The JSON-RPC message layer (framing, size limit, validation, batches, notifications) and
// the method table with the three resources.
#include "tabulon/mcp/server.hpp"

#include <array>

#include "tabulon/core/unicode.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/mcp/tools.hpp"
#include "text.hpp"

namespace tabulon::mcp {

namespace {

constexpr std::array<std::string_view, 3> kProtocolVersions = {"2025-06-18", "2025-03-26",
                                                               "2024-11-05"};

constexpr std::string_view kInstructions =
    "Merrow Tessel is a spreadsheet app; this server drives its workbooks. "
    "Cells use A1 notation (\"B2\", \"A1:D10\", \"Sheet2!A1:B3\"). "
    "Every action is a command: find ids and parameters with list_commands and run any of them "
    "with "
    "execute_command. "
    "Convenience tools cover the common flow: write_range / set_cell to enter values and formulas "
    "(strings "
    "starting with = are formulas), read_range / get_cell to read computed values back, "
    "format_range, "
    "create_table, insert_chart, sort_range, filter, evaluate_formula (try a formula without "
    "changing the sheet), "
    "undo / redo, open_workbook / save_workbook. "
    "inspect_workbook summarizes sheets, used ranges, tables, charts and names. "
    "list_functions lists the worksheet functions.";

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

const JsonValue* member(const JsonValue& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

JsonValue initialize_result(Backend& backend, const JsonValue& params) {
  std::string_view version = kProtocolVersions[0];
  if (const JsonValue* asked = member(params, "protocolVersion"); asked && asked->is_string()) {
    for (std::string_view known : kProtocolVersions) {
      if (asked->get_ref<const std::string&>() == known) version = known;
    }
  }
  return {{"capabilities",
           {{"prompts", {{"listChanged", false}}},
            {"resources", {{"listChanged", false}, {"subscribe", false}}},
            {"tools", {{"listChanged", false}}}}},
          {"instructions", format_text("{} Backend: {}.", kInstructions, backend.describe())},
          {"protocolVersion", version},
          {"serverInfo",
           {{"name", kServerName}, {"title", kServerTitle}, {"version", kServerVersion}}}};
}

MethodOutcome call_tool(Backend& backend, const JsonValue& params) {
  const JsonValue* name = member(params, "name");
  if (!name || !name->is_string()) return error(-32602, "missing tool `name`");
  JsonValue arguments = JsonValue::object();
  if (const JsonValue* given = member(params, "arguments"); given && !given->is_null()) {
    if (!given->is_object()) return error(-32602, "tool `arguments` must be an object");
    arguments = *given;
  }
  const std::string& tool = name->get_ref<const std::string&>();
  if (auto valid = validate_tool_arguments(tool, arguments); !valid)
    return error(-32602, valid.error());
  return mcp_call_tool(backend, tool, arguments).to_json();
}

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
  return JsonValue{{"contents", JsonValue::array({JsonValue{{"mimeType", "application/json"},
                                                            {"text", json_indented(*answer)},
                                                            {"uri", text}}})}};
}

// The reader's fault, said as "what at line L, column C".
std::string parse_fault(std::string_view what) {
  if (const std::size_t close = what.find("] ");
      what.starts_with("[json.exception.") && close != what.npos)
    what.remove_prefix(close + 2);
  if (what.starts_with("parse error at ")) {
    what.remove_prefix(std::string_view("parse error at ").size());
    if (const std::size_t colon = what.find(": "); colon != what.npos)
      return format_text("{} at {}", what.substr(colon + 2), what.substr(0, colon));
  }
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

JsonValue mcp_error_response(JsonValue id, std::int64_t code, std::string_view message) {
  return {
      {"error", {{"code", code}, {"message", message}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

JsonValue mcp_result_response(JsonValue id, JsonValue result) {
  return {{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

MethodOutcome mcp_dispatch_method(Backend& backend, std::string_view method,
                                  const JsonValue& params) {
  if (method == "initialize") return initialize_result(backend, params);
  if (method == "ping" || method == "logging/setLevel") return JsonValue::object();
  if (method == "tools/list") return JsonValue{{"tools", mcp_tool_table()}};
  if (method == "tools/call") return call_tool(backend, params);
  if (method == "resources/list") return resource_list();
  if (method == "resources/templates/list")
    return JsonValue{{"resourceTemplates", JsonValue::array()}};
  if (method == "resources/read") return read_resource(backend, params);
  if (method == "prompts/list") return JsonValue{{"prompts", JsonValue::array()}};
  if (method == "prompts/get") return error(-32602, "no prompts are defined");
  if (method == "completion/complete")
    return JsonValue{{"completion", {{"hasMore", false}, {"values", JsonValue::array()}}}};
  return error(-32601, format_text("method not found: {}", method));
}

std::optional<JsonValue> mcp_handle_request(McpServer& server, const JsonValue& message) {
  if (!message.is_object()) return mcp_error_response(nullptr, -32600, "message must be an object");
  const JsonValue* id = member(message, "id");
  const JsonValue* method = member(message, "method");
  if (!method || !method->is_string()) {
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return mcp_error_response(id ? *id : JsonValue(nullptr), -32600, "missing `method`");
  }
  const JsonValue* given_params = member(message, "params");
  const JsonValue params = given_params ? *given_params : JsonValue(nullptr);
  // A notification is never run and never answered, whatever its method.
  if (!id) return std::nullopt;
  if (!id->is_string() && !id->is_number())
    return mcp_error_response(nullptr, -32600, "`id` must be a string or number");
  if (!params.is_null() && !params.is_object())
    return mcp_error_response(*id, -32602, "`params` must be an object");
  auto outcome =
      mcp_dispatch_method(*server.backend, method->get_ref<const std::string&>(), params);
  if (!outcome) return mcp_error_response(*id, outcome.error().code, outcome.error().message);
  return mcp_result_response(*id, std::move(*outcome));
}

std::optional<std::string> mcp_handle_message(McpServer& server, std::string_view line) {
  const std::string_view text = core::trim_white_space(line);
  if (text.empty()) return std::nullopt;
  if (text.size() > kMaxMessageBytes)
    return json_compact(mcp_error_response(nullptr, -32600, "message too large (16 MB max)"));
  auto parsed = engine::parse_json_bounded(text, kMaxMessageNesting);
  if (!parsed)
    return json_compact(
        mcp_error_response(nullptr, -32700, "parse error: " + parse_fault(parsed.error())));
  if (!parsed->is_array()) {
    auto response = mcp_handle_request(server, *parsed);
    if (!response) return std::nullopt;
    return json_compact(*response);
  }
  if (parsed->empty()) return json_compact(mcp_error_response(nullptr, -32600, "empty batch"));
  JsonValue responses = JsonValue::array();
  for (const JsonValue& element : *parsed) {
    if (auto response = mcp_handle_request(server, element))
      responses.push_back(std::move(*response));
  }
  if (responses.empty()) return std::nullopt;
  return json_compact(responses);
}

}  // namespace tabulon::mcp
