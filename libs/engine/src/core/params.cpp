#include "tabulon/engine/params.hpp"

#include "tabulon/jsonbook/reader.hpp"

namespace tabulon::engine {

std::string json_found_text(const JsonValue& value) {
  const std::string text = jsonbook::parsed_text(value);
  jsonbook::Reader reader(text, jsonbook::Source::Parsed);
  auto found = reader.describe_value();
  return found ? *found : std::string("a value");
}

SheetPrefix split_sheet_prefix(std::string_view text) {
  const std::size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return {std::nullopt, text};
  std::string_view raw = text.substr(0, bang);
  while (!raw.empty() && raw.front() == '\'') raw.remove_prefix(1);
  while (!raw.empty() && raw.back() == '\'') raw.remove_suffix(1);
  std::string name;
  name.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    name.push_back(raw[i]);
    if (raw[i] == '\'' && i + 1 < raw.size() && raw[i + 1] == '\'') ++i;
  }
  return {std::move(name), text.substr(bang + 1)};
}

}  // namespace tabulon::engine
