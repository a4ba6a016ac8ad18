// Reading the parameter objects the program sends itself through their commands' rows: the
// keys through the engine's own check, each value's JSON kind against what the struct's reader
// takes. The interface's and the MCP server's tests each gather what their senders build.
//
//   std::vector<SentObject> sent = {{"view.zoom", {{"percent", 120}}, "grid_scroll.cpp"}};
//   expect_sent_objects_read(sent, {}, kNamedNotRegistered);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::testing {

/// One parameter object a sender builds, and the sender, for the failures.
struct SentObject {
  std::string id;
  engine::JsonValue params;
  std::string sender;
};

/// An id named or sent without a row, and where.
struct UnregisteredId {
  std::string_view id;
  std::string_view where;
};

/// Whether a field's reader takes the value's JSON kind.
inline bool shape_takes(const jsonbook::FieldShape& shape, const engine::JsonValue& value) {
  namespace kind = jsonbook::json_kind;
  std::uint8_t kinds = 0;
  if (value.is_null())
    kinds = kind::kNull;
  else if (value.is_boolean())
    kinds = kind::kBoolean;
  else if (value.is_number_integer())
    kinds = kind::kInteger | kind::kNumber;
  else if (value.is_number())
    kinds = kind::kNumber;
  else if (value.is_string())
    kinds = kind::kString;
  else if (value.is_array())
    kinds = kind::kArray;
  else
    kinds = kind::kObject;
  if ((shape.kinds & kinds) == 0) return false;
  return !(shape.non_negative && value.is_number() && value.get<double>() < 0);
}

/// What reading `params` through the struct's description refuses, or empty.
inline std::string sent_params_fault(std::string_view id, const engine::JsonValue& params,
                                     const jsonbook::RecordSpec& spec) {
  if (!params.is_object()) return "the parameters are " + params.dump() + ", not an object";
  if (engine::EngineStatus known = engine::check_param_keys(id, params, spec); !known)
    return known.error().text();
  for (const auto& [key, value] : params.items()) {
    if (!shape_takes(spec.fields[spec.keys->match(key)].shape, value))
      return "`" + key + "` is " + value.dump() + ", which its parameter does not take";
  }
  return {};
}

/// The row a sender's own commands (handled before the engine sees them) give an id: whether
/// it is one, and its parameter struct.
struct OwnCommand {
  bool known = false;
  engine::ParamsDescription params_spec = nullptr;
};
using OwnCommands = std::function<OwnCommand(std::string_view id)>;

/// Every sent object reads through its command's struct: the engine row's, else the row
/// `own` gives. Every id sent or `named` has a row, or is in `not_registered`; a listed id
/// that gets a row, or is no longer named, fails too, so the list only shrinks.
inline void expect_sent_objects_read(std::span<const SentObject> sent,
                                     std::span<const std::string_view> named,
                                     std::span<const UnregisteredId> not_registered,
                                     const OwnCommands& own = {}) {
  const auto row_of = [&](std::string_view id) -> std::optional<engine::ParamsDescription> {
    if (const engine::CommandSpec* spec = engine::command_spec_by_id(id)) return spec->params_spec;
    if (own)
      if (const OwnCommand row = own(id); row.known) return row.params_spec;
    return std::nullopt;
  };
  std::map<std::string, std::string, std::less<>> named_where;
  for (const SentObject& s : sent) named_where.emplace(s.id, s.sender);
  for (std::string_view id : named) named_where.emplace(std::string(id), "named");
  const auto is_unregistered = [&](std::string_view id) {
    return std::ranges::find(not_registered, id, &UnregisteredId::id) != not_registered.end();
  };
  for (const auto& [id, where] : named_where) {
    if (!row_of(id) && !is_unregistered(id))
      ADD_FAILURE() << "`" << id << "` (" << where
                    << ") has no row: give it one or list it as not registered";
  }
  for (const UnregisteredId& u : not_registered) {
    if (row_of(u.id))
      ADD_FAILURE() << "`" << u.id << "` has a row now: take it out of the ids not registered";
    else if (!named_where.contains(u.id))
      ADD_FAILURE() << "`" << u.id << "` is no longer named: take it out of the ids not registered";
  }

  for (const SentObject& s : sent) {
    SCOPED_TRACE(s.id + " " + s.params.dump() + " from " + s.sender);
    const std::optional<engine::ParamsDescription> params_spec = row_of(s.id);
    if (!params_spec) continue;
    if (*params_spec == nullptr) {
      ADD_FAILURE() << "its row names no parameter struct";
      continue;
    }
    EXPECT_EQ(sent_params_fault(s.id, s.params, (*params_spec)()), "");
  }
}

}  // namespace tabulon::testing
