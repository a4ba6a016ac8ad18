// The key-tip table's lookups. They run for every control in every key-tip frame, so they read
// an index built once from the table: the first row of each sequence, every proper prefix of a
// sequence, and each control target's keys in table order.
#include "widgets/keytip_table.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabulon::ui {
namespace {

using K = KeyTipKind;

// Together with std::equal_to<> this lets the containers be searched by string_view, so a lookup
// in the string-keyed map builds no temporary string. The standard gives a string and a view of
// the same text equal hashes.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// The views point at the table's own letters, so the table must outlive the index. first_row holds
// positions in keytip_rows(), which must keep its order. The target keys are owned strings because
// the dialog ones are put together while building.
struct KeyTipIndex {
  std::unordered_map<std::string_view, std::size_t, TextHash, std::equal_to<>> first_row;
  std::unordered_set<std::string_view, TextHash, std::equal_to<>> proper_prefixes;
  std::unordered_map<std::string, std::vector<std::string_view>, TextHash, std::equal_to<>> keys_of_target;
};

// The control target a row belongs to; none for tab and prefix rows.
std::optional<std::string> control_target_of(const KeyTip& row) {
  switch (row.kind) {
    case K::Command: case K::CommandIfRegistered: case K::OpenMenu: return std::string(row.target);
    // The prefix keeps a dialog apart from a command whose id has the same text; callers must
    // search with it too.
    case K::Dialog: return "dialog:" + std::string(row.target);
    case K::Tab: case K::PrefixOnly: break;
  }
  return std::nullopt;
}

const KeyTipIndex& index() {
  // Built on the first call and kept for the rest of the run, so rows changed afterwards would not
  // be seen.
  static const KeyTipIndex built = [] {
    KeyTipIndex ix;
    const std::span<const KeyTip> rows = keytip_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const KeyTip& row = rows[i];
      // try_emplace leaves an existing entry alone, so when rows share a sequence the earliest one
      // answers exact lookups.
      ix.first_row.try_emplace(row.keys, i);
      // Starts at the empty prefix and stops before the full sequence: "HAL" adds "", "H" and
      // "HA".
      for (std::size_t n = 0; n < row.keys.size(); ++n) ix.proper_prefixes.insert(row.keys.substr(0, n));
      if (std::optional<std::string> target = control_target_of(row)) ix.keys_of_target[*target].push_back(row.keys);
    }
    return ix;
  }();
  return built;
}

// Strictly longer: "HAL" extends "HA", but "HA" does not extend itself. With nothing typed, every
// non-empty key qualifies.
bool extends(std::string_view key, std::string_view typed) {
  return key.size() > typed.size() && key.starts_with(typed);
}

}  // namespace

bool keytip_prefix_exists(std::string_view typed) { return index().proper_prefixes.contains(typed); }

const KeyTip* keytip_exact_row(std::string_view typed) {
  const auto& rows = index().first_row;
  const auto found = rows.find(typed);
  if (found == rows.end()) return nullptr;
  return &keytip_rows()[found->second];
}

std::optional<std::pair<KeyTipKind, std::string_view>> keytip_exact(std::string_view typed) {
  const KeyTip* row = keytip_exact_row(typed);
  if (row == nullptr) return std::nullopt;
  return std::pair{row->kind, row->target};
}

bool keytip_is_open_prefix(std::string_view letters) {
  // A row for exactly these letters decides alone, even when longer sequences start with them: if
  // "HA" is a command row, it is not open although "HAL" exists. Only letters without a row fall
  // back to the prefix set.
  if (const auto exact = keytip_exact(letters)) return exact->first == K::PrefixOnly;
  return keytip_prefix_exists(letters);
}

std::optional<std::string_view> keytip_of_tab(std::string_view tab) {
  // Tab rows are left out of the target index, so this scans the table and takes the first row for
  // the tab.
  for (const KeyTip& row : keytip_rows())
    if (row.kind == K::Tab && row.target == tab) return row.keys;
  return std::nullopt;
}

// The span points into the lasting index, so callers may keep it. An unknown target gives an empty
// span, and a key listed twice for a target appears twice.
std::span<const std::string_view> collect_keytips_matching(std::string_view control_target) {
  const auto& targets = index().keys_of_target;
  const auto found = targets.find(control_target);
  if (found == targets.end()) return {};
  return found->second;
}

std::vector<std::string_view> collect_keytips_of_length(std::span<const std::string_view> keys, std::size_t length) {
  std::vector<std::string_view> kept;
  kept.reserve(4);
  for (std::string_view key : keys)
    if (key.size() == length) kept.push_back(key);
  return kept;
}

// Joins the lists in the order given, keeping duplicates and dropping keys that do not go past the
// typed letters.
std::vector<std::string_view> collect_keytip_extensions(std::span<const std::span<const std::string_view>> lists,
                                                        std::string_view typed) {
  std::vector<std::string_view> kept;
  kept.reserve(4);
  for (std::span<const std::string_view> keys : lists)
    for (std::string_view key : keys)
      if (extends(key, typed)) kept.push_back(key);
  return kept;
}

// Returns one match per call and keeps its place in search, so the typed letters must stay the
// same from call to call; keys already passed are not looked at again. Once the scopes run out,
// each further call returns nothing.
std::optional<std::string_view> keytip_extensions_step(KeytipSearch& search, std::string_view typed) {
  while (search.scope < search.scopes.size()) {
    const std::span<const std::string_view> keys = collect_keytips_matching(search.scopes[search.scope]);
    while (search.position < keys.size()) {
      // The position moves on before the return, otherwise the next call would find the same key
      // again and the loop in keytip_lookup would not end.
      const std::string_view key = keys[search.position++];
      if (extends(key, typed)) return key;
    }
    ++search.scope;
    search.position = 0;
  }
  return std::nullopt;
}

// Shortens the first key against each of the others: "HAL" and "HAN" leave "HA". Keys with nothing
// in common give an empty view, while no keys at all give no value.
std::optional<std::string_view> keytips_common_start(std::span<const std::string_view> keys) {
  std::optional<std::string_view> common;
  for (std::string_view key : keys) {
    if (!common) {
      common = key;
      continue;
    }
    const auto [a, b] = std::ranges::mismatch(*common, key);
    common = common->substr(0, static_cast<std::size_t>(a - common->begin()));
  }
  return common;
}

std::optional<std::string> keytip_remaining_keys(std::string_view typed, std::string_view target) {
  if (typed.empty()) return std::nullopt;
  std::vector<std::string_view> extending;
  for (std::string_view key : collect_keytips_matching(target))
    if (extends(key, typed)) extending.push_back(key);
  const std::optional<std::string_view> common = keytips_common_start(extending);
  // Every key collected starts with the typed letters, so an equal length means the keys part
  // right here and there is nothing to add. The result includes what was typed: "H" with "HAL" and
  // "HAN" gives "HA", while "HA" gives nothing.
  if (!common || common->size() <= typed.size()) return std::nullopt;
  return std::string(*common);
}

std::optional<std::string> keytip_lookup(std::string_view typed, std::span<const std::string_view> targets) {
  if (typed.empty()) return std::nullopt;
  std::vector<std::string_view> found;
  KeytipSearch search{targets};
  while (const std::optional<std::string_view> key = keytip_extensions_step(search, typed)) found.push_back(*key);
  if (found.empty()) return std::nullopt;
  const std::size_t next = typed.size() + 1;
  // Keys that end with the next letter come first. Only when there are none are the longer keys
  // cut to that length, keeping each open prefix once.
  std::vector<std::string_view> candidates = collect_keytips_of_length(found, next);
  if (candidates.empty()) {
    for (std::string_view key : found) {
      const std::string_view head = key.substr(0, next);
      if (keytip_is_open_prefix(head) && std::ranges::find(candidates, head) == candidates.end())
        candidates.push_back(head);
    }
  }
  std::optional<std::string_view> best;
  std::size_t best_score = 0;
  for (std::string_view candidate : candidates) {
    const auto score = static_cast<std::size_t>(
        std::ranges::count_if(found, [&](std::string_view key) { return key.starts_with(candidate); }));
    // A candidate scores the found keys that start with it, and a tie keeps the earlier one, so
    // the order of targets matters. With "H" typed and "HAL", "HAN" and "HBC" found, "HA" scores 2
    // and beats "HB" with 1, provided both are open prefixes.
    if (score > best_score) {
      best = candidate;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  return std::string(*best);
}

std::vector<std::string> keytip_badges(std::string_view typed, std::span<const std::string_view> targets) {
  std::vector<std::string> badges;
  const std::size_t next = typed.size() + 1;
  for (std::string_view target : targets) {
    for (std::string_view key : collect_keytips_matching(target)) {
      // Keys that finish on the next letter are passed over, so only steps leading further become
      // badges. "HAL" and "HAN" after "H" share the single badge "HA". Unlike keytip_lookup, this
      // also answers when nothing is typed.
      if (key.size() <= next || !key.starts_with(typed)) continue;
      const std::string_view head = key.substr(0, next);
      if (keytip_is_open_prefix(head) && std::ranges::find(badges, head) == badges.end()) badges.emplace_back(head);
    }
  }
  return badges;
}

std::optional<std::string_view> keytip_menu_entry_key(std::string_view typed, std::string_view target,
                                                      const engine::JsonValue& params) {
  // Null and an empty object both count as no parameters, so either matches a row that has none.
  const bool plain_entry = params.is_null() || (params.is_object() && params.empty());
  for (std::string_view key : collect_keytips_matching(target)) {
    if (key.size() != typed.size() + 1 || !key.starts_with(typed)) continue;
    // The key came from the index, which recorded a row for it, so the pointer is not null here.
    const KeyTip& row = *keytip_exact_row(key);
    // Entries sharing a target are told apart by their parameters: a row with some needs an equal
    // value, and a row without any accepts only a plain entry.
    if (row.params ? row.params() == params : plain_entry) return key;
  }
  return std::nullopt;
}

}  // namespace tabulon::ui
