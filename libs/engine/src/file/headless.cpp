#include "tabulon/engine/headless.hpp"

#include <charconv>
#include <cmath>

#include "file/file_bytes.hpp"
#include "file/file_format.hpp"

namespace tabulon::engine {

namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string number_text(double x) {
  if (std::abs(x) < 1e15 && x == std::trunc(x)) {
    const auto whole = static_cast<long long>(x);
    return std::to_string(whole);
  }
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  if (ec != std::errc{}) return std::to_string(x);
  return std::string(buffer, end);
}

}  // namespace

std::expected<std::optional<std::pair<std::string, JsonValue>>, std::string> parse_json_command(
    std::string_view line) {
  line = trim(line);
  if (line.empty() || line.starts_with('#') || line.starts_with("//")) return std::nullopt;
  if (line.starts_with('{')) {
    JsonValue object;
    try {
      object = JsonValue::parse(line);
    } catch (const JsonValue::parse_error& error) {
      return std::unexpected(std::string("bad JSON: ") + error.what());
    }
    const char* key = object.contains("command") ? "command" : "id";
    if (!object.contains(key) || !object[key].is_string()) {
      return std::unexpected(std::string("JSON command needs a `command` field"));
    }
    JsonValue params = object.contains("params") ? object["params"] : JsonValue::object();
    return std::pair{object[key].get<std::string>(), std::move(params)};
  }
  const std::size_t split = line.find_first_of("\t =");
  if (split == std::string_view::npos) return std::pair{std::string(line), JsonValue::object()};
  std::string id(line.substr(0, split));
  const std::string_view rest = trim(line.substr(split + 1));
  if (rest.empty()) return std::pair{std::move(id), JsonValue::object()};
  try {
    return std::pair{id, JsonValue::parse(rest)};
  } catch (const JsonValue::parse_error& error) {
    return std::unexpected(id + ": bad JSON params: " + error.what());
  }
}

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
  if (auto it = value.find("error"); it != value.end() && it->is_string()) return it->get<std::string>();
  return value.dump();
}

bool known_file_format(std::string_view path) { return file_format_from_path(path).has_value(); }

EngineResult<std::string> export_workbook_bytes(const model::Workbook& workbook, std::string_view path) {
  return workbook_bytes_for_path(workbook, path);
}

EngineStatus write_file_bytes(std::string_view path, std::string_view bytes) { return write_file_atomic(path, bytes); }

}  // namespace tabulon::engine
