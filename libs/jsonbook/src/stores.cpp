// JSON texts a workbook keeps in hidden names (scenarios, scripts, custom views, the watch
// list), read with the rules of the document reader; and the merge of a partial style.
#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::jsonbook {

// Reads and writes JSON kept as the formula text of workbook-level hidden names, and merges
// partial styles. A read finds the name, takes the quoting off its formula and parses the JSON; a
// missing name gives an empty result, while unreadable text sets a damaged flag and a warning and
// leaves the workbook untouched. Scenarios have their own typed reader and writer, whose text may
// be several literals joined by "&"; the other stores are read as generic JSON from a single
// literal. The style merge is independent of the stores.
template <>
struct RecordOf<Scenario> {
  static const RecordSpec spec;
};
namespace {
constexpr RecordTable kScenarioRecord("Scenario", {
    field<&Scenario::name>("name"),
    field<&Scenario::sheet>("sheet"),
    field<&Scenario::changing>("changing"),
    field<&Scenario::values>("values"),
    field<&Scenario::comment>("comment", FieldRule::Defaulted)});
}  // namespace
const RecordSpec RecordOf<Scenario>::spec = kScenarioRecord.spec();
const KeyTable& kScenarioKeys = kScenarioRecord.keys();

bool is_hidden_store(const model::DefinedName& name) noexcept {
  // A visible name is never a store, even when it is spelled like one.
  if (!name.hidden) return false;
  constexpr std::string_view kSolverPrefix = "solver_";
  // The two kinds don't mix: a sheet-scoped name counts only by its `solver_` prefix, and a
  // workbook-level name only by the store names below.
  if (name.scope) {
    return name.name.size() >= kSolverPrefix.size() &&
           core::eq_ignore_ascii_case(std::string_view(name.name).substr(0, kSolverPrefix.size()), kSolverPrefix);
  }
  constexpr std::string_view kKeptApart = "_unreadable";
  std::string_view base = name.name;
  // Strictly longer, so a name that is nothing but the suffix isn't stripped to an empty one. With
  // the suffix off, a set-aside copy counts as hidden too, though `store_text` compares whole
  // names and won't read it.
  if (base.size() > kKeptApart.size() &&
      core::eq_ignore_ascii_case(base.substr(base.size() - kKeptApart.size()), kKeptApart)) {
    base.remove_suffix(kKeptApart.size());
  }
  for (const std::string_view store : {kScenarioStoreName, kScriptStoreName, kCustomViewStoreName, kWatchStoreName}) {
    if (core::eq_ignore_ascii_case(base, store)) return true;
  }
  return false;
}

namespace {

template <class T>
ReadResult<T> read_whole(std::string_view text) {
  return read_json<T>(text);
}

// The workbook-level hidden name's formula text, or nothing when there is no such name.
std::optional<std::string_view> store_text(const model::Workbook& workbook, std::string_view store_name) {
  for (const model::DefinedName& defined : workbook.names) {
    // The first match wins, ignoring case. The view points into the workbook's own formula string,
    // so it must not be used after that name is changed or erased.
    if (!defined.scope && core::eq_ignore_ascii_case(defined.name, store_name)) return defined.formula;
  }
  return std::nullopt;
}

// The contents of the formula's text literals, concatenated: outside a literal everything
// but the opening quote (the "&" joins, blanks) is passed over; a literal left open runs to
// the end. Nothing when the formula holds no literal.
std::optional<std::string> literal_contents(std::string_view text) {
  std::string out;
  bool inside = false, any = false;
  // For example, `"a""b"&"c"` gives `a"bc`: the doubled quote yields one quote, the next single
  // quote closes the literal, and the join is skipped.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inside) {
      if (c == '"') inside = any = true;
      continue;
    }
    if (c != '"') {
      out.push_back(c);
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      out.push_back('"');
      ++i;
    } else {
      inside = false;
    }
  }
  if (!any) return std::nullopt;
  return out;
}

// The stores are kept as a quoted formula constant: "=" and the quotes off, "" made ".
std::optional<std::string> unquote(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // At least two characters, or a lone quote would pass as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '"') {
      // A single quote inside means the text isn't one literal, so `"a"&"b"` is refused here
      // although `literal_contents` accepts it.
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

JsonValue scenario_json_value(const Scenario& scenario) { return to_json_value(scenario); }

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
  // Written as text literals joined by "&", or as the bare list.
  std::string_view head = *text;
  if (!head.empty() && head.front() == '=') head.remove_prefix(1);
  const auto unquoted = !head.empty() && head.front() == '"' ? literal_contents(head) : std::nullopt;
  // `body` views either `unquoted` or the workbook's formula, so `unquoted` has to live until the
  // parse is done.
  std::string_view body = unquoted ? std::string_view(*unquoted) : *text;
  if (!unquoted && !body.empty() && body.front() == '=') body.remove_prefix(1);
  auto list = parse_scenario_list_json(body);
  if (!list) {
    // The value stays an empty list, as it does when there is no store; only this flag tells the
    // two apart.
    out.damaged = true;
    out.warning = damaged_warning(kScenarioStoreName, list.error().text());
    return out;
  }
  out.value = std::move(*list);
  return out;
}

std::string scenario_list_json(const std::vector<Scenario>& scenarios) {
  JsonWriter writer(-1);
  Codec<std::vector<Scenario>>::write(writer, scenarios);
  return writer.take();
}

std::string scenario_store_text(const std::vector<Scenario>& scenarios) {
  constexpr std::size_t kPieceChars = 250;
  const std::string json = scenario_list_json(scenarios);
  std::string out;
  out.reserve(json.size() + json.size() / 8 + 4);
  std::size_t chars = 0;
  out += '"';
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx. Counting and cutting
    // only at first bytes keeps a multi-byte character from being split between two literals.
    const bool starts_char = (byte & 0xC0) != 0x80;
    if (starts_char) {
      // Tested before a character is added, so text of exactly 250 characters gets no empty last
      // piece; 600 characters become pieces of 250, 250 and 100. A doubled quote counts once.
      if (chars == kPieceChars) {
        out += "\"&\"";
        chars = 0;
      }
      ++chars;
    }
    out += json[i];
    if (json[i] == '"') out += '"';
  }
  out += '"';
  return out;
}

void save_scenario_store(model::Workbook& workbook, const std::vector<Scenario>& scenarios) {
  // Existing entries go first, readable or not, because `store_text` would otherwise find an old
  // one ahead of the one appended below.
  std::erase_if(workbook.names, [](const model::DefinedName& defined) {
    return !defined.scope && core::eq_ignore_ascii_case(defined.name, kScenarioStoreName);
  });
  // An empty list is stored as no name at all, which reads back as an empty list.
  if (scenarios.empty()) return;
  model::DefinedName store;
  store.name = std::string(kScenarioStoreName);
  store.formula = scenario_store_text(scenarios);
  store.comment = "Merrow Tessel Scenario Manager data";
  store.hidden = true;
  workbook.names.push_back(std::move(store));
}

StoreRead<JsonValue> read_json_store(const model::Workbook& workbook, std::string_view store_name) {
  StoreRead<JsonValue> out;
  // Callers get an empty object both when the name is missing and when its text is damaged.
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
  // Scenarios go through their own reader, since `read_json_store` would report a store split into
  // joined literals as damaged.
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
  // Only the first letter is tested, and only ASCII capitals count; an object with several keys is
  // never taken for a variant.
  return !key.empty() && key.front() >= 'A' && key.front() <= 'Z';
}
}  // namespace

void merge_style_patch(JsonValue& base, const JsonValue& patch) {
  // Variants are replaced whole: merging `{"B":2}` into `{"A":1}` key by key would leave an object
  // naming two variants.
  if (!patch.is_object() || !base.is_object() || is_variant_object(patch) || is_variant_object(base)) {
    base = patch;
    return;
  }
  // Keys absent from the patch keep their value: `{"x":{"p":1,"q":2}}` patched with
  // `{"x":{"p":5}}` keeps `q` at 2. A null in the patch isn't an object, so it overwrites the
  // member and doesn't remove it.
  for (auto it = patch.begin(); it != patch.end(); ++it) merge_style_patch(base[it.key()], it.value());
}

}  // namespace tabulon::jsonbook
