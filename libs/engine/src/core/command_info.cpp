#include <algorithm>

#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

using core::ascii_lower;

}  // namespace

Availability always_enabled(const Engine&) { return {}; }

Availability enabled_when_workbook_open(const Engine& engine) {
  if (!engine.has_active_document()) return std::unexpected(std::string("no workbook open"));
  return {};
}

Availability enabled_when_can_undo(const Engine& engine) {
  if (!engine.has_active_document()) return std::unexpected(std::string("no workbook open"));
  if (engine.documents[engine.active].undo.empty()) return std::unexpected(std::string("nothing to undo"));
  return {};
}

Availability enabled_when_can_redo(const Engine& engine) {
  if (!engine.has_active_document()) return std::unexpected(std::string("no workbook open"));
  if (engine.documents[engine.active].redo.empty()) return std::unexpected(std::string("nothing to redo"));
  return {};
}

CommandInfo CommandInfo::from_spec(const CommandSpec& spec, const Engine& engine) {
  CommandInfo info;
  info.id = spec.id;
  info.label = spec.label;
  info.menu.assign(spec.menu.begin(), spec.menu.end());
  if (spec.shortcut) info.shortcut = std::string(*spec.shortcut);
  info.params = spec.params;
  Availability available = spec.enabled ? spec.enabled(engine) : Availability{};
  info.enabled = available.has_value();
  if (!available) info.disabled_reason = std::move(available).error();
  return info;
}

JsonValue CommandInfo::serialize() const {
  JsonValue json = JsonValue::object();
  json["id"] = id;
  json["label"] = label;
  json["menu"] = menu;
  json["shortcut"] = shortcut ? JsonValue(*shortcut) : JsonValue(nullptr);
  json["params"] = params;
  json["enabled"] = enabled;
  if (disabled_reason) json["disabled_reason"] = *disabled_reason;
  return json;
}

std::vector<CommandInfo> collect_command_infos(std::span<const CommandSpec> specs, const Engine& engine) {
  std::vector<CommandInfo> infos;
  infos.reserve(specs.size());
  for (const CommandSpec& spec : specs) infos.push_back(CommandInfo::from_spec(spec, engine));
  return infos;
}

std::vector<JsonValue> collect_matching_command_infos(std::span<const CommandInfo> infos,
                                                      std::optional<std::string_view> search) {
  std::vector<JsonValue> out;
  for (const CommandInfo& info : infos) {
    const bool matches = !search || ascii_lower(info.id).find(*search) != std::string::npos ||
                         ascii_lower(info.label).find(*search) != std::string::npos;
    if (matches) out.push_back(info.serialize());
  }
  return out;
}

}  // namespace tabulon::engine
