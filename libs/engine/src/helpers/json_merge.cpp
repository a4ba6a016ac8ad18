#include "helpers/json_merge.hpp"

#include <utility>
#include <vector>

namespace tabulon::engine {

JsonValue json_merge_deep(JsonValue base, const JsonValue& patch) {
  if (!base.is_object() || !patch.is_object()) return patch;
  // An explicit stack: parameters nest at most as deep as the engine accepts, but the walk
  // should not depend on that.
  struct Step {
    JsonValue* base;
    const JsonValue* patch;
  };
  std::vector<Step> pending{{&base, &patch}};
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    for (const auto& [key, value] : step.patch->items()) {
      JsonValue& slot = (*step.base)[key];  // null when the base has no such key
      if (slot.is_object() && value.is_object()) {
        pending.push_back({&slot, &value});
      } else {
        slot = value;
      }
    }
  }
  return base;
}

}  // namespace tabulon::engine
