// ui.json and prefs.json: each record described once (key, reader, writer), written in its fixed
// indented form, and read whole or member by member, a damaged file set aside.
#include "tabulon/ui/preference_files.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/jsonbook/record.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;
using jsonbook::FieldRule;
using jsonbook::FieldSpec;
using jsonbook::Reader;
using jsonbook::ReadStatus;

// ---- Writing -------------------------------------------------------------------------------

// The text of a JSON string: quote, backslash and control characters escaped, the rest as is.
void append_json_string(std::string& out, std::string_view text) { jsonbook::append_escaped(out, text); }

// The shortest text that reads back as the same 32-bit float, whole numbers with ".0" (11.0);
// null when not finite.
std::string float_text(float value) {
  std::string text;
  jsonbook::append_f32(text, value);
  return text;
}

// One record's indented text: "{", one member per line indented by two spaces, "}".
class MemberWriter {
 public:
  explicit MemberWriter(std::string& out) : out_(out) { out_ += '{'; }
  void finish() { out_ += "\n}"; }

  void raw(std::string_view key, std::string_view value) {
    start(key);
    out_ += value;
  }
  void boolean(std::string_view key, bool value) { raw(key, value ? "true" : "false"); }
  void text(std::string_view key, std::string_view value) {
    start(key);
    append_json_string(out_, value);
  }
  void list(std::string_view key, const std::vector<std::string>& items) { list(key, items, false); }
  // File names are the system's bytes: one that is not UTF-8 is written as an object holding
  // them in base64 beside the name shown with replacement characters.
  void paths(std::string_view key, const std::vector<std::string>& items) { list(key, items, true); }

 private:
  void list(std::string_view key, const std::vector<std::string>& items, bool as_paths) {
    start(key);
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      out_ += i == 0 ? "\n    " : ",\n    ";
      if (!as_paths || core::is_valid_utf8(items[i])) {
        append_json_string(out_, items[i]);
        continue;
      }
      out_ += "{\"shown\": ";
      append_json_string(out_, core::repair_utf8(items[i]));
      out_ += ", \"bytes\": ";
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(items[i].data());
      append_json_string(out_, model::base64_encode(std::span(bytes, items[i].size())));
      out_ += '}';
    }
    out_ += "\n  ]";
  }

 public:

 private:
  void start(std::string_view key) {
    out_ += first_ ? "\n  " : ",\n  ";
    first_ = false;
    append_json_string(out_, key);
    out_ += ": ";
  }
  std::string& out_;
  bool first_ = true;
};

// ---- The two records, each described once: key, reader, writer ------------------------------

template <class Record>
struct Member {
  std::string_view key;
  FieldSpec read;
  void (*write)(const Record&, std::string_view key, MemberWriter&);
};

ReadStatus read_scale_member(Reader& reader, std::uint16_t& out) {
  engine::JsonValue value;
  if (auto ok = jsonbook::read_value(reader, value); !ok) return ok;
  out = read_interface_scale(value);
  return {};
}

ReadStatus read_language_member(Reader& reader, Language& out) {
  engine::JsonValue value;
  if (auto ok = jsonbook::read_value(reader, value); !ok) return ok;
  out = read_language(value);
  return {};
}

// The recent list: each element a file name's text, or the object `paths` writes for a name
// that is not UTF-8; anything else makes the member unreadable.
ReadStatus read_paths_member(Reader& reader, std::vector<std::string>& out) {
  engine::JsonValue value;
  if (auto ok = jsonbook::read_value(reader, value); !ok) return ok;
  if (!value.is_array()) return std::unexpected(reader.error("invalid type: expected a list of file names"));
  std::vector<std::string> paths;
  for (const engine::JsonValue& item : value) {
    if (item.is_string()) {
      paths.push_back(item.get<std::string>());
      continue;
    }
    const auto bytes = item.is_object() ? item.find("bytes") : item.end();
    std::optional<std::vector<std::uint8_t>> decoded;
    if (item.is_object() && bytes != item.end() && bytes->is_string())
      decoded = model::base64_decode(bytes->get_ref<const std::string&>());
    if (!decoded) return std::unexpected(reader.error("invalid value: expected a file name"));
    paths.emplace_back(decoded->begin(), decoded->end());
  }
  out = std::move(paths);
  return {};
}

template <auto M>
constexpr FieldSpec kept() {
  return jsonbook::field<M>(FieldRule::Defaulted);
}

const Member<UiState> kUiMembers[] = {
    {"dark", kept<&UiState::dark>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.dark); }},
    {"systemTheme", kept<&UiState::system_theme>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.system_theme); }},
    {"ribbonTab", kept<&UiState::ribbon_tab>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.text(k, s.ribbon_tab); }},
    {"ribbonCollapsed", kept<&UiState::ribbon_collapsed>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.ribbon_collapsed); }},
    {"formulaBarExpanded", kept<&UiState::formula_bar_expanded>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.formula_bar_expanded); }},
    {"statusBar", kept<&UiState::status_bar>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.status_bar); }},
    {"animations", kept<&UiState::animations>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.animations); }},
    {"autocomplete", kept<&UiState::autocomplete>(),
     [](const UiState& s, auto k, MemberWriter& w) { w.boolean(k, s.autocomplete); }},
    {"recent", jsonbook::field_with<&UiState::recent, read_paths_member>(FieldRule::Defaulted),
     [](const UiState& s, auto k, MemberWriter& w) { w.paths(k, s.recent); }},
    {"language",
     jsonbook::field_with<&UiState::language, read_language_member>(FieldRule::Defaulted),
     [](const UiState& s, auto k, MemberWriter& w) { w.text(k, language_code(s.language)); }},
    {"interfaceScale",
     jsonbook::field_with<&UiState::interface_scale, read_scale_member>(FieldRule::Defaulted),
     [](const UiState& s, auto k, MemberWriter& w) {
       w.raw(k, std::to_string(s.interface_scale));
     }},
};

using engine::Prefs;
const Member<Prefs> kPrefsMembers[] = {
    {"enterDirection", kept<&Prefs::enter_direction>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.text(k, p.enter_direction); }},
    {"autocomplete", kept<&Prefs::autocomplete>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.boolean(k, p.autocomplete); }},
    {"userName", kept<&Prefs::user_name>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.text(k, p.user_name); }},
    {"defaultFont", kept<&Prefs::default_font>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.text(k, p.default_font); }},
    {"defaultFontSize", kept<&Prefs::default_font_size>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.raw(k, float_text(p.default_font_size)); }},
    {"sheetsInNewWorkbook", kept<&Prefs::sheets_in_new_workbook>(),
     [](const Prefs& p, auto k, MemberWriter& w) {
       w.raw(k, std::to_string(p.sheets_in_new_workbook));
     }},
    {"r1c1", kept<&Prefs::r1c1>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.boolean(k, p.r1c1); }},
    {"userDictionary", kept<&Prefs::user_dictionary>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.list(k, p.user_dictionary); }},
    {"formulaBar", kept<&Prefs::formula_bar>(),
     [](const Prefs& p, auto k, MemberWriter& w) { w.boolean(k, p.formula_bar); }},
};

// The reader's record table made from the members' keys and readers.
template <class Record, std::size_t N>
class MemberTable {
 public:
  MemberTable(std::string_view name, const Member<Record> (&members)[N])
      : table_(name, (fill(members), named_)) {}
  [[nodiscard]] const jsonbook::RecordSpec& spec() const { return table_.spec(); }

 private:
  void fill(const Member<Record> (&members)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      named_[i] = jsonbook::NamedField{members[i].key, members[i].read};
  }
  jsonbook::NamedField named_[N];
  jsonbook::RecordTable<N> table_;
};

// Whether no array or object nests deeper than `max_depth`, the outermost counted. The record
// reader skips unknown members without counting their depth, so this looks at the text first.
bool nests_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

template <class Record, std::size_t N>
std::optional<Record> read_record_text(std::string_view bytes,
                                       const MemberTable<Record, N>& table) {
  if (!nests_within(bytes, Reader::kNestingBudget)) return std::nullopt;
  Reader reader(bytes);
  reader.refuse_null_numbers();
  Record record;
  if (!jsonbook::read_record(reader, table.spec(), &record)) return std::nullopt;
  if (!reader.finish()) return std::nullopt;
  return record;
}

template <class Record, std::size_t N>
void write_record(const Record& record, const Member<Record> (&members)[N], std::string& out) {
  MemberWriter writer(out);
  for (const Member<Record>& member : members) member.write(record, member.key, writer);
  writer.finish();
}

const MemberTable<UiState, std::size(kUiMembers)>& ui_table() {
  static const MemberTable<UiState, std::size(kUiMembers)> table("UiState", kUiMembers);
  return table;
}
const MemberTable<Prefs, std::size(kPrefsMembers)>& prefs_table() {
  static const MemberTable<Prefs, std::size(kPrefsMembers)> table("Prefs", kPrefsMembers);
  return table;
}

std::optional<std::string> read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

// The language named by the text read as a plain JSON document, if any.
std::optional<Language> language_member(std::string_view bytes) {
  auto json = engine::parse_json_bounded(bytes, Reader::kNestingBudget);
  if (!json || !json->is_object()) return std::nullopt;
  const auto it = json->find("language");
  if (it == json->end() || !it->is_string()) return std::nullopt;
  return language_from_code(it->get_ref<const std::string&>());
}

}  // namespace

std::uint16_t read_interface_scale(const engine::JsonValue& value) {
  if (!value.is_number()) return 100;
  const double x = value.get<double>();
  const double rounded = std::floor(x + 0.5);  // a half goes up
  return static_cast<std::uint16_t>(rounded < 75.0 ? 75.0 : rounded > 200.0 ? 200.0 : rounded);
}

Language read_language(const engine::JsonValue& value) {
  if (!value.is_string()) return Language::English;
  return language_from_code(value.get_ref<const std::string&>()).value_or(Language::English);
}

std::optional<UiState> UiState::deserialize_json(std::string_view bytes) {
  return read_record_text(bytes, ui_table());
}

void UiState::write_json(std::string& out) const { write_record(*this, kUiMembers, out); }

engine::JsonValue UiState::to_json() const {
  std::string text;
  write_json(text);
  return engine::JsonValue::parse(text);
}

std::optional<engine::Prefs> deserialize_prefs_json(std::string_view bytes) {
  return read_record_text(bytes, prefs_table());
}

void write_prefs_json(const engine::Prefs& prefs, std::string& out) {
  write_record(prefs, kPrefsMembers, out);
}

namespace {

// Why the text is unusable as a plain JSON document, if it is.
std::optional<std::string> json_fault(std::string_view bytes) {
  auto json = engine::parse_json_bounded(bytes, Reader::kNestingBudget);
  if (json) return std::nullopt;
  return std::move(json).error();
}

// The top-level members of an object's text, each as its own text ("key": value), cut at the
// commas outside strings and brackets: one damaged member leaves the others readable.
constexpr std::size_t kMaxMembers = 10'000;
std::vector<std::string_view> member_texts(std::string_view text) {
  std::vector<std::string_view> members;
  const std::size_t open = text.find_first_not_of(" \t\r\n");
  if (open == std::string_view::npos || text[open] != '{') return members;
  std::size_t start = open + 1;
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = start; i < text.size() && members.size() < kMaxMembers; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    const bool closes = (c == '}' || c == ']') && depth == 0;
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') ++depth;
    else if ((c == ']' || c == '}') && depth > 0) --depth;
    if (!closes && !(c == ',' && depth == 0)) continue;
    const std::string_view member = core::trim_white_space(text.substr(start, i - start));
    if (!member.empty()) members.push_back(member);
    start = i + 1;
    if (closes) return members;
  }
  const std::string_view rest = core::trim_white_space(text.substr(std::min(start, text.size())));
  if (!rest.empty() && members.size() < kMaxMembers) members.push_back(rest);
  return members;
}

// A member's key as the log names it: the text between its first quotes, shown safely.
std::string member_key(std::string_view member) {
  const std::size_t close = member.size() > 1 && member[0] == '"' ? member.find('"', 1) : std::string_view::npos;
  const std::string_view key = close == std::string_view::npos ? member.substr(0, 40) : member.substr(1, close - 1);
  return core::repair_utf8(key.substr(0, 64));
}

template <class Record>
struct Salvaged {
  std::optional<Record> record;
  std::string kept_text;              ///< the object the record was read from
  std::optional<std::string> fault;   ///< why the file was not read whole
  std::vector<std::string> dropped;   ///< the keys of the members left out
};

// The file read whole; else each member read on its own, the readable ones kept together.
template <class Record, std::size_t N>
Salvaged<Record> read_or_salvage(std::string_view bytes, const MemberTable<Record, N>& table) {
  Salvaged<Record> out;
  out.fault = json_fault(bytes);
  if (!out.fault) {
    out.record = read_record_text(bytes, table);
    if (out.record) {
      out.kept_text = std::string(bytes);
      return out;
    }
    out.fault = "not of the expected form";
  }
  std::string kept = "{";
  for (const std::string_view member : member_texts(bytes)) {
    const std::string alone = "{" + std::string(member) + "}";
    if (!json_fault(alone) && read_record_text(alone, table)) {
      kept += (kept.size() > 1 ? "," : "") + std::string(member);
    } else {
      out.dropped.push_back(member_key(member));
    }
  }
  kept += "}";
  if (kept.size() > 2) out.record = read_record_text(kept, table);
  if (out.record) out.kept_text = std::move(kept);
  return out;
}

// A file that is there but cannot be read whole goes to "{name}.damaged", since the exit would
// write over what it holds, and is reported with what was kept and what was dropped.
template <class Record>
std::string set_aside(const fs::path& path, std::string_view why, const Salvaged<Record>& read) {
  const fs::path aside = path.string() + ".damaged";
  const std::string name = path.filename().string();
  std::string kept;
  if (read.record) {
    kept = "the settings that could be read were kept";
    for (std::size_t i = 0; i < read.dropped.size(); ++i)
      kept += (i == 0 ? " and `" : ", `") + read.dropped[i] + "`";
    if (!read.dropped.empty()) kept += read.dropped.size() == 1 ? " was dropped" : " were dropped";
  } else {
    kept = "the defaults are used";
  }
  std::error_code error;
  fs::rename(path, aside, error);
  const std::string head = name + " could not be read (" + std::string(why) + "); ";
  if (error) return head + kept;
  return head + "it was set aside as " + aside.filename().string() + (read.record ? "; " : " and ") + kept;
}

}  // namespace

std::vector<std::string> load_preference_files(App& app, const fs::path& folder, Language system_language) {
  std::vector<std::string> warnings;
  if (auto bytes = read_whole_file(folder / kUiStateFile)) {
    Salvaged<UiState> read = read_or_salvage(*bytes, ui_table());
    if (read.record) {
      app.ui = std::move(*read.record);
      app.ui.language = language_member(read.kept_text).value_or(system_language);
    }
    if (read.fault) warnings.push_back(set_aside(folder / kUiStateFile, *read.fault, read));
  }
  if (auto bytes = read_whole_file(folder / kPrefsFile)) {
    Salvaged<engine::Prefs> read = read_or_salvage(*bytes, prefs_table());
    if (read.record) app.engine.prefs = std::move(*read.record);
    if (read.fault) warnings.push_back(set_aside(folder / kPrefsFile, *read.fault, read));
  }
  return warnings;
}

void save_preference_files(const App& app, const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::string ui_text;
  app.ui.write_json(ui_text);
  (void)write_file_replacing(folder / kUiStateFile,
                             ui_text);  // ignored: the next start keeps its defaults
  std::string prefs_text;
  write_prefs_json(app.engine.prefs, prefs_text);
  (void)write_file_replacing(folder / kPrefsFile, prefs_text);
}

}  // namespace tabulon::ui
