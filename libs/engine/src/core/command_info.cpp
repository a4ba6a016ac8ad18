#include <algorithm>

#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/chords.hpp"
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
  info.shortcut = command_chord_text(spec.id);
  info.params = spec.params;
  Availability available = spec.enabled ? spec.enabled(engine) : Availability{};
  info.enabled = available.has_value();
  if (!available) info.disabled_reason = std::move(available).error();
  return info;
}

const jsonbook::RecordSpec& CommandInfo::record_spec() {
  using jsonbook::field;
  using jsonbook::FieldRule;
  using C = CommandInfo;
  static const jsonbook::RecordTable table(
      "CommandInfo",
      {{"id", field<&C::id>()},
       {"label", field<&C::label>()},
       {"menu", field<&C::menu>()},
       {"shortcut", field<&C::shortcut>(FieldRule::Optional)},
       {"params", field<&C::params>()},
       {"enabled", field<&C::enabled>()},
       {"disabled_reason",
        jsonbook::left_out_when_empty<&C::disabled_reason>(field<&C::disabled_reason>(FieldRule::Optional))}});
  return table.spec();
}

JsonValue CommandInfo::serialize() const { return jsonbook::to_json_value(*this); }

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
