/*
 * Turns text and paths from a command line into engine commands, and command results back into
 * text. Opening, saving and choosing a sheet go through cli_execute, which passes warnings to the
 * caller's sink and reduces an engine error to its text. A caller first gets an Engine from
 * open_input_workbook, then hands that same engine to the sheet and save helpers, which act on its
 * active document. The other functions take no engine and work on a line, a value, a path, a
 * workbook or raw bytes.
 */
#include "tabulon/engine/headless.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "helpers/file_bytes.hpp"
#include "cmd/file/file_format.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/json_writer.hpp"

namespace tabulon::engine {

namespace {

// The result is a view into the caller's text, so it lives only as long as that text does.
std::string_view trim(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Whole values print without a decimal point, so 3.0 gives "3" and -0.0 gives "0". The rest use
// the shortest fixed form, so 0.1 gives "0.1" and 1e20 shows all its digits with no exponent.
std::string number_text(double x) {
  // The size test keeps the cast below within the range of long long. NaN and the infinities fail
  // it and go on to to_chars.
  if (std::abs(x) < 1e15 && x == std::trunc(x)) {
    const auto whole = static_cast<long long>(x);
    return std::to_string(whole);
  }
  // Fixed notation can be long: the largest double has 309 digits, and 5e-324 takes 326
  // characters.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  if (ec != std::errc{}) return std::to_string(x);
  return std::string(buffer, end);
}

/// The number a `--sheet` value stands for when it is all digits (an optional "+" first).
std::optional<std::uint64_t> sheet_number(std::string_view value) {
  // std::from_chars does not accept a leading "+", so it is dropped first. A lone "+" leaves
  // nothing and gives no number.
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t number = 0;
  // Only digits reach this point, so a failure means a value above 18446744073709551615. The
  // caller then keeps the text as a name.
  if (std::from_chars(value.data(), value.data() + value.size(), number).ec != std::errc{})
    return std::nullopt;
  return number;
}

}  // namespace

// Warnings reach the sink in their order before the result is returned, and they also stay in the
// result. An empty sink skips that step.
std::expected<JsonValue, std::string> cli_execute(Engine& engine, std::string_view id,
                                                  JsonValue params, const WarningSink& warn) {
  auto result = engine.execute_programmatic(id, std::move(params));
  if (!result) return std::unexpected(result.error().text());
  // Opening and saving both say what they could not carry in "warnings".
  if (warn && result->is_object() && result->contains("warnings")) {
    const JsonValue& warnings = result->at("warnings");
    if (warnings.is_array()) {
      for (const JsonValue& warning : warnings) {
        if (warning.is_string()) warn(warning.get_ref<const std::string&>());
      }
    }
  }
  return *std::move(result);
}

// Both settings must be on the engine before "file.open" runs, since opening reads them when it
// builds and calculates the document. On failure the engine is dropped and only the error text
// comes back.
std::expected<Engine, std::string> open_input_workbook(const std::string& path, const WarningSink& warn,
                                                       bool recalculate, const std::optional<std::string>& password,
                                                       unsigned threads) {
  Engine engine;
  engine.recalculate_on_open = recalculate;
  engine.recalc_budget.threads = threads;
  JsonValue params{{"path", path}};
  // An empty password is still sent; only an absent one leaves the key out.
  if (password) params["password"] = *password;
  auto opened = cli_execute(engine, "file.open", std::move(params), warn);
  if (!opened) return std::unexpected(opened.error());
  return engine;
}

bool is_password_note(std::string_view warning) { return warning == kPasswordNote; }
bool is_wrong_password(std::string_view failure) { return failure == kWrongPassword; }

// Returns the number of bytes written. An answer without an unsigned "bytes" value gives 0, so 0
// is not a sign of failure; failures come back as the error text.
std::expected<std::uint64_t, std::string> save_output_file(Engine& engine, const std::string& path,
                                                          const WarningSink& warn) {
  auto saved = cli_execute(engine, "file.save", JsonValue{{"path", path}}, warn);
  if (!saved) return std::unexpected(saved.error());
  const JsonValue bytes = saved->is_object() ? saved->value("bytes", JsonValue()) : JsonValue();
  return bytes.is_number_unsigned() ? bytes.get<std::uint64_t>() : 0;
}

std::expected<void, std::string> activate_sheet_option(Engine& engine,
                                                       const std::optional<std::string>& value,
                                                       const WarningSink& warn) {
  if (!value) return {};
  JsonValue sheet = *value;
  // A sheet's name wins over a number. With a sheet called "2024" the value stays text; without
  // one it is sent as the number 2024. The name is compared as typed, so "+2" matches only a sheet
  // called "+2" and otherwise becomes 2.
  if (const auto number = sheet_number(*value)) {
    bool named = false;
    if (auto doc = engine.active_document()) {
      for (const auto& each : (*doc)->workbook->sheets)
        named = named || core::eq_ignore_ascii_case(each->name, *value);
    }
    if (!named) sheet = *number;
  }
  auto done = cli_execute(engine, "sheet.activate", JsonValue{{"sheet", std::move(sheet)}}, warn);
  if (!done) return std::unexpected(done.error());
  return {};
}

// Accepts two forms, {"command": "file.open", "params": {...}} and file.open {"path": "a.csv"}. A
// blank line or a comment gives an empty optional, which is not an error.
std::expected<std::optional<std::pair<std::string, JsonValue>>, std::string> parse_json_command(
    std::string_view line) {
  line = trim(line);
  if (line.empty() || line.starts_with('#') || line.starts_with("//")) return std::nullopt;
  if (line.starts_with('{')) {
    // The params sit one level inside the line's object.
    auto parsed = parse_json_bounded(line, kMaxParamNesting + 1);
    if (!parsed) return std::unexpected("bad JSON: " + parsed.error());
    JsonValue& object = *parsed;
    // "command" wins when both keys are present; "id" is not tried even if "command" holds
    // something other than text.
    const char* key = object.contains("command") ? "command" : "id";
    if (!object.contains(key) || !object[key].is_string()) {
      return std::unexpected(std::string("JSON command needs a `command` field"));
    }
    JsonValue params = JsonValue::object();
    if (auto it = object.find("params"); it != object.end()) params = std::move(*it);
    return std::pair{object[key].get<std::string>(), std::move(params)};
  }
  // The first tab, space or "=" ends the id, so sheet.activate={"sheet":2} splits as well. An id
  // alone gets empty params.
  const std::size_t split = line.find_first_of("\t =");
  if (split == std::string_view::npos) return std::pair{std::string(line), JsonValue::object()};
  std::string id(line.substr(0, split));
  const std::string_view rest = trim(line.substr(split + 1));
  if (rest.empty()) return std::pair{std::move(id), JsonValue::object()};
  auto params = parse_json_bounded(rest, kMaxParamNesting);
  if (!params) return std::unexpected(id + ": bad JSON params: " + params.error());
  return std::pair{std::move(id), *std::move(params)};
}

// An array prints one line per element, and an inner array prints its items with tabs between:
// [[1,2],[3,4]] gives two lines, 1 tab 2 and 3 tab 4. Null gives empty text, so empty cells keep
// their place between the tabs.
std::string cli_value_text(const JsonValue& value) {
  if (value.is_null()) return {};
  if (value.is_boolean()) return value.get<bool>() ? "TRUE" : "FALSE";
  if (value.is_number()) return number_text(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string out;
    bool first_line = true;
    for (const JsonValue& element : value) {
      if (!first_line) out += '\n';
      first_line = false;
      if (!element.is_array()) {
        out += cli_value_text(element);
        continue;
      }
      bool first_cell = true;
      for (const JsonValue& item : element) {
        if (!first_cell) out += '\t';
        first_cell = false;
        out += cli_value_text(item);
      }
    }
    return out;
  }
  // Scalars and arrays have returned by now. An object with a text "error" prints just that text,
  // and other objects print as JSON.
  if (auto it = value.find("error"); it != value.end() && it->is_string())
    return it->get<std::string>();
  return jsonbook::json_text(value);
}

bool known_file_format(std::string_view path) {
  if (file_format_from_path(path)) return true;
  // Saving under a .pdf name exports the pages.
  const std::string_view name = file_name_part(path);
  // Only the last part of the path is searched, so a dot in a folder name does not count. A name
  // that is just ".pdf" has no extension.
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && core::eq_ignore_ascii_case(name.substr(dot + 1), "pdf");
}

// Names the format when the file holds a single sheet. An unknown extension is treated as Xlsx
// here and so gives nothing.
std::optional<std::string_view> one_sheet_format(std::string_view path) {
  switch (file_format_from_path(path).value_or(FileFormat::Xlsx)) {
    case FileFormat::Csv: return "CSV";
    case FileFormat::Tsv: return "TSV";
    case FileFormat::Html: return "HTML";
    default: return std::nullopt;
  }
}

// The saved form may come as a stream instead of bytes, so whole_bytes joins it into one string.
// Warnings from saving are not part of the result.
EngineResult<std::string> export_workbook_bytes(const model::Workbook& workbook,
                                                std::string_view path) {
  TB_TRY(SavedBytes saved, workbook_bytes_for_path(workbook, path));
  return whole_bytes(std::move(saved));
}

// No password goes along, so the bytes of a protected workbook belong in decrypted_input_bytes
// first.
EngineResult<OpenedBytes> open_bytes(std::string_view name, std::string_view bytes) {
  auto opened = open_workbook_bytes(name, bytes, std::nullopt);
  if (!opened) return std::unexpected(std::move(opened).error());
  return OpenedBytes{std::move(opened->workbook), std::move(opened->warnings)};
}

// Bytes of any other kind come back unchanged and the password is not looked at, so callers can
// pass each input through here without checking its kind.
EngineResult<std::string> decrypted_input_bytes(std::string_view name, std::string bytes,
                                                std::string_view password) {
  if (detect_kind(bytes) != xlsx::FileKind::EncryptedOoxml) return bytes;
  auto decrypted = current_decryptor().decrypt(bytes, password);
  if (auto* failure = std::get_if<DecryptFailure>(&decrypted))
    return std::unexpected(decryption_error_text(name, *failure));
  return std::get<std::string>(std::move(decrypted));
}

EngineResult<std::string> read_input_file(std::string_view path) { return read_file_bytes(path); }

}  // namespace tabulon::engine
