// Refusing parameter keys a command does not take. A misspelt key must not fall back to the
// selection and report success, so the one description of a command's parameters (its row's
// struct) is also the list of the keys it accepts.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine {
namespace {

constexpr std::size_t kNearEdits = 2;

// Edits (insert, delete, substitute, swap two neighbours) between `a` and `b`, or more than
// `kNearEdits` when they are further apart; never more than a few rows of work for keys.
std::size_t edits_between(std::string_view a, std::string_view b) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > kNearEdits) return kNearEdits + 1;
  std::vector<std::size_t> before_last(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before_last[j - 2] + 1);
      }
    }
    std::swap(before_last, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace

std::string taken_names_text(std::string_view unknown, std::span<const std::string_view> names) {
  // The nearest name within reach goes first (the first of equals in the given order); the
  // rest keep their order, which is the order the hint text gives them.
  std::size_t nearest = names.size();
  std::size_t nearest_edits = kNearEdits + 1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t edits = edits_between(unknown, names[i]);
    if (edits < nearest_edits) {
      nearest = i;
      nearest_edits = edits;
    }
  }
  std::string text = "it takes ";
  auto add = [&text, first = true](std::string_view name) mutable {
    if (!first) text += ", ";
    first = false;
    text += "`" + std::string(name) + "`";
  };
  if (nearest < names.size()) add(names[nearest]);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != nearest) add(names[i]);
  }
  return text;
}

std::string taken_keys_text(std::string_view unknown, const jsonbook::RecordSpec& spec) {
  const std::span<const std::string_view> keys = spec.keys->keys;
  if (keys.empty()) return "it takes no parameters";
  return taken_names_text(unknown, keys);
}

EngineStatus check_param_keys(std::string_view id, const JsonValue& params, const jsonbook::RecordSpec& spec) {
  if (!params.is_object()) return {};  // the struct's reader names the wrong type
  for (const auto& [key, value] : params.items()) {
    if (spec.keys->match(key) < spec.keys->size()) continue;
    return std::unexpected(EngineError::unknown_param(
        id, "unknown parameter `" + key + "` for `" + std::string(id) + "`; " + taken_keys_text(key, spec)));
  }
  return {};
}

}  // namespace tabulon::engine
