// JSON values a workbook keeps in hidden workbook-level names (scripts, custom views, the
// watch list): one text literal holding the value's compact JSON, quotes doubled.
//
//   HiddenStore store = load_hidden_store(workbook, "_qx_scripts");
//   store.value["Report"] = steps;
//   save_hidden_store(workbook, store, "_qx_scripts");   // keeps an unreadable old text apart
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// A store as read: its value (the empty object when there is none or it cannot be read)
/// and, for one that cannot be read, its text as it was.
struct HiddenStore {
  JsonValue value = JsonValue::object();
  std::optional<std::string> unreadable;
};

/// The first name spelled exactly `store_name`, whatever its scope; later ones are ignored.
[[nodiscard]] const model::DefinedName* find_hidden_store(const std::vector<model::DefinedName>& names,
                                                          std::string_view store_name);
/// The store's value of any JSON kind.
[[nodiscard]] HiddenStore load_hidden_store(const model::Workbook& workbook, std::string_view store_name);
/// The same, a value that is not an object read as the empty object (and kept apart on save).
[[nodiscard]] HiddenStore load_hidden_store_object(const model::Workbook& workbook, std::string_view store_name);
/// The store's formula text for a value.
[[nodiscard]] std::string hidden_store_text(const JsonValue& value);
/// Keeps a store's unreadable text under `store_name` + "_unreadable" (hidden, workbook level,
/// replacing an older one), so a new store can be started without losing it; says so.
std::string keep_unreadable_store(model::Workbook& workbook, std::string_view store_name, std::string text);
/// Replaces every name spelled `store_name` by one hidden workbook-level name holding the
/// value, at the end of the names. A store read as unreadable first has its old text kept
/// under `store_name` + "_unreadable", so nothing the user had is written over; the returned
/// text says so (none when nothing was kept apart).
std::optional<std::string> save_hidden_store(model::Workbook& workbook, const HiddenStore& store,
                                             std::string_view store_name);

}  // namespace tabulon::engine
