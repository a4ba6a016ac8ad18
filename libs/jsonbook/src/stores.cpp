// JSON texts a workbook keeps in hidden names (scenarios, scripts, custom views, the watch
// list), read with the rules of the document reader; and the merge of a partial style.
#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::jsonbook {

template <>
struct RecordOf<Scenario> {
  static const RecordSpec spec;
};
namespace {
constexpr FieldSpec kScenarioFields[] = {field<&Scenario::name>(), field<&Scenario::sheet>(), field<&Scenario::changing>(),
                                         field<&Scenario::values>(), field<&Scenario::comment>(FieldRule::Defaulted)};
}  // namespace
const RecordSpec RecordOf<Scenario>::spec{&kScenarioKeys, kScenarioFields};

namespace {

template <class T>
ReadResult<T> read_whole(std::string_view text) {
  return read_json<T>(text);
}

// The workbook-level hidden name's formula text, or nothing when there is no such name.
std::optional<std::string_view> store_text(const model::Workbook& workbook, std::string_view store_name) {
  for (const model::DefinedName& defined : workbook.names) {
    if (!defined.scope && core::eq_ignore_ascii_case(defined.name, store_name)) return defined.formula;
  }
  return std::nullopt;
}

// The stores are kept as a quoted formula constant: "=" and the quotes off, "" made ".
std::optional<std::string> unquote(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '"') {
      if (i + 1 >= text.size() || text[i + 1] != '"') return std::nullopt;
      ++i;
    }
  }
  return out;
}

std::string damaged_warning(std::string_view store_name, std::string_view why) {
  return "The store in the hidden name `" + std::string(store_name) + "` can't be read (" + std::string(why) +
         "); it is kept as it was and saved unchanged.";
}

}  // namespace

ReadResult<std::vector<Scenario>> parse_scenario_list_json(std::string_view text) {
  return read_whole<std::vector<Scenario>>(text);
}

ReadResult<JsonValue> parse_json_value_text(std::string_view text) { return read_whole<JsonValue>(text); }

ReadResult<std::vector<JsonValue>> parse_json_value_list(std::string_view text) {
  return read_whole<std::vector<JsonValue>>(text);
}

StoreRead<std::vector<Scenario>> read_scenario_store(const model::Workbook& workbook) {
  StoreRead<std::vector<Scenario>> out;
  const auto text = store_text(workbook, kScenarioStoreName);
  if (!text) return out;
  // Written as a quoted constant or as the bare list.
  const auto unquoted = unquote(*text);
  std::string_view body = unquoted ? std::string_view(*unquoted) : *text;
  if (!unquoted && !body.empty() && body.front() == '=') body.remove_prefix(1);
  auto list = parse_scenario_list_json(body);
  if (!list) {
    out.damaged = true;
    out.warning = damaged_warning(kScenarioStoreName, list.error().text());
    return out;
  }
  out.value = std::move(*list);
  return out;
}

StoreRead<JsonValue> read_json_store(const model::Workbook& workbook, std::string_view store_name) {
  StoreRead<JsonValue> out;
  out.value = JsonValue::object();
  const auto text = store_text(workbook, store_name);
  if (!text) return out;
  const auto unquoted = unquote(*text);
  if (!unquoted) {
    out.damaged = true;
    out.warning = damaged_warning(store_name, "its text is not a quoted constant");
    return out;
  }
  auto value = parse_json_value_text(*unquoted);
  if (!value) {
    out.damaged = true;
    out.warning = damaged_warning(store_name, value.error().text());
    return out;
  }
  out.value = std::move(*value);
  return out;
}

std::vector<std::string> damaged_store_warnings(const model::Workbook& workbook) {
  std::vector<std::string> warnings;
  if (auto scenarios = read_scenario_store(workbook); scenarios.damaged) warnings.push_back(std::move(scenarios.warning));
  for (const std::string_view name : {kScriptStoreName, kCustomViewStoreName, kWatchStoreName}) {
    if (auto store = read_json_store(workbook, name); store.damaged) warnings.push_back(std::move(store.warning));
  }
  return warnings;
}

namespace {
// An enumeration's object form: one key naming the variant (variant names are capitalised,
// record keys are not).
bool is_variant_object(const JsonValue& value) {
  if (!value.is_object() || value.size() != 1) return false;
  const std::string& key = value.begin().key();
  return !key.empty() && key.front() >= 'A' && key.front() <= 'Z';
}
}  // namespace

void merge_style_patch(JsonValue& base, const JsonValue& patch) {
  if (!patch.is_object() || !base.is_object() || is_variant_object(patch) || is_variant_object(base)) {
    base = patch;
    return;
  }
  for (auto it = patch.begin(); it != patch.end(); ++it) merge_style_patch(base[it.key()], it.value());
}

}  // namespace tabulon::jsonbook
