// The headless backend: the control channel's methods answered by an engine of our own.
#include "tabulon/mcp/headless.hpp"

#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command.hpp"
#include "text.hpp"

namespace tabulon::mcp {

namespace {

// Maps method names onto the engine held by the backend. `call` tests the names in order: the
// fixed engine methods and `ping` first, then the refused window prefixes, and last the engine's
// command table. Both ways of running a command end in `execute`, which turns an engine error into
// its text, so callers see failures as plain strings.
std::unexpected<std::string> fail_headless(std::string text) { return std::unexpected(std::move(text)); }

// Only `text` is lowered here; a search still holding ASCII capitals would never match.
bool mentions(std::string_view text, std::string_view lowered_search) {
  return core::ascii_lower(text).find(lowered_search) != std::string::npos;
}

JsonValue list_commands(const engine::Engine& engine, const JsonValue& params) {
  std::optional<std::string> search;
  if (params.is_object()) {
    // A `search` that is not a string is ignored, so the full list comes back instead of an error.
    if (const auto it = params.find("search"); it != params.end() && it->is_string())
      search = core::ascii_lower(it->get_ref<const std::string&>());
  }
  JsonValue listed = JsonValue::array();
  for (const engine::CommandInfo& info : engine.list_commands()) {
    // A command is skipped only when its id, its label and all its menu entries lack the search;
    // an empty search keeps everything.
    if (search && !search->empty() && !mentions(info.id, *search) &&
        !mentions(info.label, *search) &&
        std::ranges::none_of(info.menu,
                             [&](const std::string& entry) { return mentions(entry, *search); })) {
      continue;
    }
    listed.push_back(info.serialize());
  }
  return listed;
}

JsonValue journal(const engine::Engine& engine) {
  JsonValue entries = JsonValue::array();
  for (const engine::RecordedAction& action : engine.action_log)
    entries.push_back({{"command", action.id}, {"params", action.params}});
  return entries;
}

}  // namespace

CallResult HeadlessBackend::execute(std::string_view command, JsonValue params) {
  auto result = engine_.execute_programmatic(command, std::move(params));
  if (!result) return fail_headless(result.error().text());
  return *std::move(result);
}

CallResult HeadlessBackend::call(std::string_view method, JsonValue params) {
  if (params.is_null()) params = JsonValue::object();
  if (method == "engine.commands") return list_commands(engine_, params);
  if (method == "engine.execute") {
    // Params that are not an object yield the end iterator, so they are answered as a missing
    // `command`.
    const auto command = params.is_object() ? params.find("command") : params.end();
    if (command == params.end() || !command->is_string())
      return fail_headless("engine.execute: missing `command`");
    const std::string id = command->get<std::string>();
    JsonValue command_params = JsonValue::object();
    // Left out, `params` becomes an empty object; an explicit null passes the check and reaches
    // the engine as null.
    if (const auto given = params.find("params"); given != params.end()) {
      if (!given->is_null() && !given->is_object())
        return fail_headless(format_text("engine.execute: `params` of `{}` must be an object", id));
      command_params = *given;
    }
    return execute(id, std::move(command_params));
  }
  if (method == "engine.journal") return journal(engine_);
  if (method == "ping") return JsonValue("pong");
  // Tested before the command lookup, so an id with one of these prefixes is refused even if it is
  // registered.
  if (method.starts_with("ui.") || method.starts_with("app.screenshot"))
    return fail_headless(format_text("{}: {}", method, kNoUiText));
  // Here the params are the command's own: "cell.get" with {"cell": "A1"} runs like
  // "engine.execute" with that command and those params nested.
  if (engine::command_spec_by_id(method) != nullptr) return execute(method, std::move(params));
  return fail_headless(format_text("unknown method `{}`", method));
}

}  // namespace tabulon::mcp
