#include <deque>
#include <mutex>
#include <unordered_set>

#include "core/module_list.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

std::vector<CommandSpec> build_registry() {
  std::vector<CommandSpec> list;
  for (CommandTable table : builtin_command_tables()) {
    if (table != nullptr) extend_command_specs(list, table);
  }
  return list;
}

const std::vector<CommandSpec>& registry() {
  static const std::vector<CommandSpec> kRegistry = build_registry();  // built once, thread-safe
  return kRegistry;
}

// Further command entries (tests, embedders): a deque keeps their addresses stable.
struct ExtraList {
  std::mutex mutex;
  std::deque<CommandSpec> specs;
};

ExtraList& extras() {
  static ExtraList list;
  return list;
}

const CommandSpec* find_in(const auto& specs, std::string_view id) {
  for (const CommandSpec& spec : specs) {
    if (spec.id.size() == id.size() && spec.id == id) return &spec;
  }
  return nullptr;
}

}  // namespace

std::span<const CommandSpec> all_commands() { return registry(); }

void extend_command_specs(std::vector<CommandSpec>& list, CommandTable table) {
  std::vector<CommandSpec> specs = table();
  list.insert(list.end(), std::make_move_iterator(specs.begin()), std::make_move_iterator(specs.end()));
}

std::vector<CommandSpec> gather_rows(std::initializer_list<CommandTable> tables) {
  std::vector<CommandSpec> list;
  for (CommandTable table : tables) extend_command_specs(list, table);
  return list;
}

const CommandSpec* command_spec_by_id(std::string_view id) {
  if (const CommandSpec* spec = find_in(registry(), id)) return spec;
  ExtraList& list = extras();
  std::lock_guard lock(list.mutex);
  return find_in(list.specs, id);
}

void register_extra_commands(std::vector<CommandSpec> specs) {
  ExtraList& list = extras();
  std::lock_guard lock(list.mutex);
  for (CommandSpec& spec : specs) list.specs.push_back(std::move(spec));
}

// The listing follows the registry, except that the grouped listings' rows come together,
// group after group in each group's order, where the registry lists the first id of the
// first group (the tables' rows, with the charts' and objects' after them).
std::vector<CommandInfo> Engine::list_commands() const {
  std::vector<const CommandSpec*> grouped;
  for (const std::span<const std::string_view> group : builtin_listing_groups()) {
    for (const std::string_view id : group) {
      if (const CommandSpec* spec = find_in(registry(), id)) grouped.push_back(spec);
    }
  }
  std::unordered_set<const CommandSpec*> in_groups(grouped.begin(), grouped.end());
  std::vector<CommandInfo> infos;
  infos.reserve(all_commands().size());
  for (const CommandSpec& spec : all_commands()) {
    if (!in_groups.contains(&spec)) {
      infos.push_back(CommandInfo::from_spec(spec, *this));
    } else if (&spec == grouped.front()) {  // in_groups is empty when grouped is
      for (const CommandSpec* member : grouped) infos.push_back(CommandInfo::from_spec(*member, *this));
    }
  }
  ExtraList& list = extras();
  std::vector<CommandSpec> extra_specs;
  {
    std::lock_guard lock(list.mutex);
    extra_specs.assign(list.specs.begin(), list.specs.end());
  }
  for (CommandInfo& info : collect_command_infos(extra_specs, *this)) infos.push_back(std::move(info));
  return infos;
}

}  // namespace tabulon::engine
