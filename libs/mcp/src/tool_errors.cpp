// Argument faults said so that a model can mend its call in one more try.
#include "tool_errors.hpp"

#include <algorithm>
#include <vector>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/mcp/server.hpp"
#include "tabulon/mcp/tools.hpp"
#include "text.hpp"

namespace tabulon::mcp {

namespace {

// A value that is no object reads like an absent key: both give null. The pointer reaches into
// `object`, so it holds only while that value lives.
const JsonValue* member_of(const JsonValue& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The loop walks its own copy of the catalogue, so the schema can be moved out of it. An unlisted
// tool gets an empty object; that has no `properties`, and `argument_error_text` then adds nothing
// to the fault.
JsonValue input_schema(std::string_view tool) {
  for (JsonValue& each : mcp_tool_table()) {
    if (each["name"] == tool) return std::move(each["inputSchema"]);
  }
  return JsonValue::object();
}

// The first name in backquotes after the tool's own prefix.
std::string named_argument(std::string_view fault) {
  const std::size_t open = fault.find('`');
  if (open == fault.npos) return {};
  const std::size_t close = fault.find('`', open + 1);
  if (close == fault.npos) return {};
  return std::string(fault.substr(open + 1, close - open - 1));
}

// Takes either form `schema_types` gives, one name or a list: ["string","integer"] reads "a string
// or a whole number". A type name without wording here is repeated as it stands.
std::string type_words(const JsonValue& type) {
  const auto one = [](std::string_view name) -> std::string {
    if (name == "string") return "a string";
    if (name == "integer") return "a whole number";
    if (name == "number") return "a number";
    if (name == "boolean") return "true or false";
    if (name == "array") return "an array";
    if (name == "object") return "an object";
    return std::string(name);
  };
  if (type.is_string()) return one(type.get_ref<const std::string&>());
  std::string words;
  for (const JsonValue& each : type) {
    if (!each.is_string()) continue;
    words += (words.empty() ? "" : " or ") + one(each.get_ref<const std::string&>());
  }
  return words;
}

// Fixed choices say more than a type, so they go first; a property with neither reads "a value".
// Type integer with minimum 1 and no description gives "; `x` expects a whole number of at least
// 1".
std::string expectation(std::string_view name, const JsonValue& property) {
  std::string text = format_text("; `{}` expects ", name);
  if (const JsonValue* choices = member_of(property, "enum"))
    text += "one of " + json_compact(*choices);
  else if (const JsonValue type = schema_types(property); !type.is_null())
    text += type_words(type);
  else
    text += "a value";
  if (const JsonValue* low = member_of(property, "minimum"))
    text += " of at least " + json_compact(*low);
  if (const JsonValue* description = member_of(property, "description");
      description && description->is_string())
    text += ": " + description->get_ref<const std::string&>();
  return text;
}

// The views point at the keys inside `properties`, which must stay alive until the text is built.
std::string taken_names(std::string_view unknown, const JsonValue& properties) {
  std::vector<std::string_view> names;
  for (const auto& [key, value] : properties.items()) names.push_back(key);
  if (names.empty()) return "; it takes no arguments";
  return "; " + engine::taken_names_text(unknown, names);
}

}  // namespace

bool is_listed_tool(std::string_view name) {
  const JsonValue tools = mcp_tool_table();
  return std::ranges::any_of(tools, [&](const JsonValue& each) { return each["name"] == name; });
}

std::string argument_error_text(std::string_view tool, const JsonValue& arguments,
                                std::string_view fault) {
  std::string_view rest = fault;
  if (rest.starts_with(tool) && rest.substr(tool.size()).starts_with(": "))
    rest.remove_prefix(tool.size() + 2);
  const std::string name = named_argument(rest);
  const JsonValue schema = input_schema(tool);
  const JsonValue* properties = member_of(schema, "properties");
  if (name.empty() || !properties || !properties->is_object()) return std::string(fault);
  // A listed name covers a missing argument as well as one with a bad value.
  if (const JsonValue* property = member_of(*properties, name))
    return std::string(fault) + expectation(name, *property);
  // A name counts as unknown only when the caller sent it. A nested path such as `keys[0].order`
  // is a key of neither object, so its fault goes out unchanged.
  if (arguments.is_object() && arguments.contains(name))
    return std::string(fault) + taken_names(name, *properties);
  return std::string(fault);
}

}  // namespace tabulon::mcp
