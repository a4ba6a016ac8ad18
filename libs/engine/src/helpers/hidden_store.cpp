/*
 * Keeps JSON values in a workbook as hidden defined names whose formula is one quoted string
 * literal. Loading finds the name, undoes the quoting and parses the JSON; when either step fails,
 * the raw formula travels along in `unreadable`. Saving puts that text under a second name before
 * replacing the store, so content that could not be read outlives the overwrite.
 */
#include "helpers/hidden_store.hpp"

#include <algorithm>

#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine {
namespace {

// The text between the outer quotes with "" made ", or nothing when it is not one literal.
std::optional<std::string> literal_text(std::string_view formula) {
  // The length is checked too because a lone quote is both front and back.
  if (formula.size() < 2 || formula.front() != '"' || formula.back() != '"') return std::nullopt;
  formula = formula.substr(1, formula.size() - 2);
  std::string out;
  out.reserve(formula.size());
  for (std::size_t i = 0; i < formula.size(); ++i) {
    out.push_back(formula[i]);
    // Skips the second quote of a pair, so `{""a"":1}` becomes `{"a":1}`.
    if (formula[i] == '"' && i + 1 < formula.size() && formula[i + 1] == '"') ++i;
  }
  return out;
}

void put_name(model::Workbook& workbook, std::string_view name, std::string formula) {
  // Removes each entry with exactly this name, so one remains, now last; pointers into `names`
  // must not be used afterwards.
  std::erase_if(workbook.names, [&](const model::DefinedName& defined) { return defined.name == name; });
  model::DefinedName store;
  store.name = std::string(name);
  store.formula = std::move(formula);
  store.hidden = true;
  workbook.names.push_back(std::move(store));
}

}  // namespace

// The pointer leads into `names` and holds only until that vector changes.
const model::DefinedName* find_hidden_store(const std::vector<model::DefinedName>& names,
                                            std::string_view store_name) {
  const auto found =
      std::ranges::find_if(names, [&](const model::DefinedName& defined) { return defined.name == store_name; });
  return found == names.end() ? nullptr : &*found;
}

HiddenStore load_hidden_store(const model::Workbook& workbook, std::string_view store_name) {
  HiddenStore store;
  const model::DefinedName* defined = find_hidden_store(workbook.names, store_name);
  if (defined == nullptr) return store;
  if (const auto text = literal_text(defined->formula)) {
    if (auto value = jsonbook::parse_json_value_text(*text)) {
      store.value = std::move(*value);
      return store;
    }
  }
  store.unreadable = defined->formula;
  return store;
}

HiddenStore load_hidden_store_object(const model::Workbook& workbook, std::string_view store_name) {
  HiddenStore store = load_hidden_store(workbook, store_name);
  // JSON that parses but is no object, such as `[1]`, counts as unreadable too, so a save keeps
  // its text.
  if (!store.value.is_object()) {
    store.unreadable = find_hidden_store(workbook.names, store_name)->formula;
    store.value = JsonValue::object();
  }
  return store;
}

// Invalid UTF-8 is replaced instead of throwing; `{"a":1}` is stored as `"{""a"":1}"`.
std::string hidden_store_text(const JsonValue& value) {
  // The JSON value keeps object members sorted by key, so the text is in byte order.
  const std::string json = value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  std::string out;
  out.reserve(json.size() + 8);
  out += '"';
  for (const char c : json) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// A text kept earlier under the same name is replaced.
std::string keep_unreadable_store(model::Workbook& workbook, std::string_view store_name, std::string text) {
  const std::string kept = std::string(store_name) + "_unreadable";
  put_name(workbook, kept, std::move(text));
  return "The stored `" + std::string(store_name) + "` could not be read; its text was kept as `" + kept +
         "` and a new one was started.";
}

std::optional<std::string> save_hidden_store(model::Workbook& workbook, const HiddenStore& store,
                                             std::string_view store_name) {
  std::optional<std::string> said;
  if (store.unreadable) said = keep_unreadable_store(workbook, store_name, *store.unreadable);
  put_name(workbook, store_name, hidden_store_text(store.value));
  return said;
}

}  // namespace tabulon::engine
