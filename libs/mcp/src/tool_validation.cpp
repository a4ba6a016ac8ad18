// Checking a tool call's arguments against the tool's input schema, before anything runs.
#include <algorithm>
#include <cmath>

#include "reply_budget.hpp"
#include "tabulon/mcp/server.hpp"
#include "tabulon/mcp/tools.hpp"
#include "text.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {

namespace {

// Argument names and values are the caller's: a long one is cut where it is repeated.
std::unexpected<std::string> fail_cut(std::string text) { return std::unexpected(cut_echoes(text)); }

// Null means an absent key or a value that is no object. A key that holds JSON null still gives a
// pointer, which is why the checks for required members ask `is_null()` as well.
const JsonValue* field_of(const JsonValue& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// One matching name is enough; an empty list matches nothing.
bool type_list_matches(const JsonValue& types, const JsonValue& value) {
  for (const JsonValue& type : types) {
    if (type.is_string() && type_matches(type.get_ref<const std::string&>(), value)) return true;
  }
  return false;
}

// Compares whole JSON values, so strings must agree in case too.
bool enum_contains(const JsonValue& choices, const JsonValue& value) {
  for (const JsonValue& choice : choices) {
    if (choice == value) return true;
  }
  return false;
}

// Where a value fails a schema of alternatives, the fault inside the one alternative of the
// value's own type, named by its path (`keys[0].order`); none when no single alternative is
// meant or nothing more precise is found.
std::optional<std::string> inner_fault(std::string_view tool, const std::string& path,
                                       const JsonValue& schema, const JsonValue& value) {
  // A schema that is no object sets no conditions, here as in `schema_matches`, so there is no
  // fault to name. The two functions must read the same keywords: a condition known only to
  // `schema_matches` ends in the general text of `check_argument`.
  if (!schema.is_object()) return std::nullopt;
  if (const JsonValue* type = field_of(schema, "type");
      type && type->is_string() && !type_matches(type->get_ref<const std::string&>(), value))
    return format_text("{}: argument `{}` must be of type {}", tool, path, json_compact(*type));
  if (const JsonValue* choices = field_of(schema, "enum");
      choices && choices->is_array() && !enum_contains(*choices, value))
    return format_text("{}: `{}` must be one of {}, not `{}`", tool, path, json_compact(*choices),
                       value.is_string() ? value.get_ref<const std::string&>() : json_compact(value));
  // A kind with a matching alternative is satisfied and passed over. The first kind without one
  // settles the answer, and nothing after the loop is looked at.
  for (const std::string_view kind : {"oneOf", "anyOf"}) {
    const JsonValue* alternatives = field_of(schema, kind);
    if (!alternatives || !alternatives->is_array()) continue;
    if (std::ranges::any_of(*alternatives, [&](const JsonValue& alternative) {
          return schema_matches(alternative, value);
        }))
      continue;
    // Looks for the single alternative whose type fits the value. For an object checked against a
    // string or an object shape, that is the object shape, and the fault is sought inside it. With
    // two object shapes there is no telling which was meant, so no fault is named. Alternatives
    // without a type given as one string are not candidates.
    const JsonValue* meant = nullptr;
    for (const JsonValue& alternative : *alternatives) {
      const JsonValue* type = field_of(alternative, "type");
      if (!type || !type->is_string() || !type_matches(type->get_ref<const std::string&>(), value))
        continue;
      if (meant) return std::nullopt;
      meant = &alternative;
    }
    // The path stays as it is, since the alternative describes the same value and not a part of
    // it.
    return meant ? inner_fault(tool, path, *meant, value) : std::nullopt;
  }
  if (value.is_array()) {
    if (const JsonValue* items = field_of(schema, "items")) {
      // The first element that fails is the one reported. With path `keys` and a bad first element
      // the search goes on at `keys[0]`, and a bad member `order` in it becomes `keys[0].order`.
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (schema_matches(*items, value[i])) continue;
        return inner_fault(tool, format_text("{}[{}]", path, std::to_string(i)), *items, value[i]);
      }
    }
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  // Missing members are reported before unknown or ill-typed ones, and null counts as missing.
  if (const JsonValue* required = field_of(schema, "required"); required && required->is_array()) {
    for (const JsonValue& key : *required) {
      if (!key.is_string()) continue;
      const JsonValue* given = field_of(value, key.get_ref<const std::string&>());
      if (!given || given->is_null())
        return format_text("{}: missing required argument `{}.{}`", tool, path,
                           key.get_ref<const std::string&>());
    }
  }
  // Without a `properties` object the schema takes members of any name, so there is nothing left
  // to fault.
  const JsonValue* properties = field_of(schema, "properties");
  if (!properties || !properties->is_object()) return std::nullopt;
  for (const auto& [key, element] : value.items()) {
    const JsonValue* property = field_of(*properties, key);
    const std::string inner = format_text("{}.{}", path, key);
    if (!property) return format_text("{}: unknown argument `{}`", tool, inner);
    // A null member passes as if left out; had it been required, the loop above would have refused
    // it.
    if (element.is_null() || schema_matches(*property, element)) continue;
    return inner_fault(tool, inner, *property, element);
  }
  return std::nullopt;
}

// One argument against its property schema; the first fault, named after the tool.
std::expected<void, std::string> check_argument(std::string_view tool, const std::string& name,
                                                const JsonValue& property, const JsonValue& value) {
  // Null from `schema_types` means the property has no type that can be told as a plain name or
  // list, and the type check is left out.
  if (const JsonValue type = schema_types(property); !type.is_null()) {
    const bool ok = type.is_string()  ? type_matches(type.get_ref<const std::string&>(), value)
                    : type.is_array() ? type_list_matches(type, value)
                                      : true;
    if (!ok)
      return fail_cut(
          format_text("{}: argument `{}` must be of type {}", tool, name, json_compact(type)));
  }
  if (const JsonValue* choices = field_of(property, "enum"); choices && choices->is_array()) {
    // The value is named in backquotes, so that a long one is cut where it is repeated.
    if (!enum_contains(*choices, value))
      return fail_cut(format_text(
          "{}: `{}` must be one of {}, not `{}`", tool, name, json_compact(*choices),
          value.is_string() ? value.get_ref<const std::string&>() : json_compact(value)));
  }
  // Only a `oneOf`, on the property itself or on its array items, leads to the deep comparison;
  // plain types and choices were settled above.
  const JsonValue* items = field_of(property, "items");
  const bool has_alternatives =
      (field_of(property, "oneOf") && field_of(property, "oneOf")->is_array()) ||
      (items && items->is_object() && field_of(*items, "oneOf") &&
       field_of(*items, "oneOf")->is_array());
  if (has_alternatives && !schema_matches(property, value)) {
    if (std::optional<std::string> inner = inner_fault(tool, name, property, value))
      return fail_cut(std::move(*inner));
    // No single place could be blamed, so the property's own description tells the caller what
    // shape is wanted.
    const JsonValue* description = field_of(property, "description");
    return fail_cut(format_text("{}: argument `{}` does not match the schema: {}", tool, name,
                            description ? json_compact(*description) : std::string("null")));
  }
  // The advertised bounds hold too: an undo of -3 steps is refused here, not by the command.
  if (value.is_number()) {
    // Both bounds are inclusive and compared as doubles: with a minimum of 1, the value 1 passes
    // and 0.5 is refused.
    const double number = value.get<double>();
    if (const JsonValue* low = field_of(property, "minimum");
        low && low->is_number() && number < low->get<double>())
      return fail_cut(
          format_text("{}: argument `{}` must be at least {}", tool, name, json_compact(*low)));
    if (const JsonValue* high = field_of(property, "maximum");
        high && high->is_number() && number > high->get<double>())
      return fail_cut(
          format_text("{}: argument `{}` must be at most {}", tool, name, json_compact(*high)));
  }
  return {};
}

}  // namespace

// Gives the `type` as written, or the names of an `anyOf` of bare types:
// [{"type":"string"},{"type":"integer"}] becomes ["string","integer"]. Null when there is neither,
// or when an alternative has any key beside `type`, because a list of names would then leave out
// part of the condition.
JsonValue schema_types(const JsonValue& property) {
  if (const JsonValue* type = field_of(property, "type")) return *type;
  const JsonValue* alternatives = field_of(property, "anyOf");
  if (!alternatives || !alternatives->is_array()) return nullptr;
  JsonValue types = JsonValue::array();
  for (const JsonValue& alternative : *alternatives) {
    const JsonValue* type = field_of(alternative, "type");
    if (!type || !type->is_string() || alternative.size() != 1) return nullptr;
    types.push_back(*type);
  }
  return types;
}

// An integer written as a float must be whole and at most 2^53 in size, the range in which a
// double holds every whole number exactly; 1e300 is whole but refused. A type name not known here
// matches any value.
bool type_matches(std::string_view type, const JsonValue& value) {
  if (type == "null") return value.is_null();
  if (type == "boolean") return value.is_boolean();
  if (type == "number") return value.is_number();
  // 2.0 is the integer 2 however it is spelt; 2.5 is not.
  if (type == "integer")
    return value.is_number_integer() ||
           (value.is_number_float() && std::isfinite(value.get<double>()) &&
            value.get<double>() == std::floor(value.get<double>()) &&
            std::fabs(value.get<double>()) <= 9007199254740992.0);
  if (type == "string") return value.is_string();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  return true;
}

// The yes or no behind `inner_fault`, which looks for the reason once this has said no. It goes
// down through alternatives, items and members; `minimum` and `maximum` are compared in
// `check_argument`.
bool schema_matches(const JsonValue& schema, const JsonValue& value) {
  if (!schema.is_object()) return true;
  if (const JsonValue* type = field_of(schema, "type"); type && type->is_string()) {
    if (!type_matches(type->get_ref<const std::string&>(), value)) return false;
  }
  if (const JsonValue* choices = field_of(schema, "enum"); choices && choices->is_array()) {
    if (!enum_contains(*choices, value)) return false;
  }
  // Both kinds of alternatives are read alike: one that matches is enough.
  for (const std::string_view kind : {"oneOf", "anyOf"}) {
    // An empty list of alternatives matches nothing, since `none_of` is true of an empty range.
    const JsonValue* alternatives = field_of(schema, kind);
    if (!alternatives || !alternatives->is_array()) continue;
    if (std::ranges::none_of(*alternatives, [&](const JsonValue& alternative) {
          return schema_matches(alternative, value);
        }))
      return false;
  }
  if (value.is_array()) {
    // An empty array passes, and so does any array whose schema has no `items`.
    if (const JsonValue* items = field_of(schema, "items")) {
      for (const JsonValue& element : value) {
        if (!schema_matches(*items, element)) return false;
      }
    }
    return true;
  }
  if (value.is_object()) {
    // A required member given as null is refused here, so the loop below can let null pass for the
    // optional ones.
    if (const JsonValue* required = field_of(schema, "required"); required && required->is_array()) {
      for (const JsonValue& key : *required) {
        if (!key.is_string()) continue;
        const JsonValue* given = field_of(value, key.get_ref<const std::string&>());
        if (!given || given->is_null()) return false;
      }
    }
    if (const JsonValue* properties = field_of(schema, "properties");
        properties && properties->is_object()) {
      for (const auto& [key, element] : value.items()) {
        const JsonValue* property = field_of(*properties, key);
        // Once `properties` are listed, a member outside them fails the match. This also tells
        // alternatives of object type apart by their member names.
        if (!property) return false;
        if (!element.is_null() && !schema_matches(*property, element)) return false;
      }
    }
  }
  return true;
}

// Stops at the first fault, in a fixed order: the tool, the form of the arguments, missing names,
// then each argument given. A tool that requires `cell`, called with {"cel":"A1"}, is told of the
// missing `cell` and not of the unknown `cel`.
std::expected<void, std::string> validate_tool_arguments(std::string_view name,
                                                         const JsonValue& arguments) {
  // Refers to the shared catalogue without copying it, so the pointers into its schemas stay valid
  // throughout the checks.
  const JsonValue& tools = tool_table();
  const JsonValue* tool = nullptr;
  for (const JsonValue& each : tools) {
    if (each["name"] == name) {
      tool = &each;
      break;
    }
  }
  // The catalogue holds only tools whose commands are registered, so a tool left out of it for
  // that reason is unknown here too.
  if (!tool) return fail_cut(format_text("unknown tool `{}`", name));
  if (!arguments.is_object()) return fail_cut("tool arguments must be an object");
  const JsonValue& schema = (*tool)["inputSchema"];
  if (const JsonValue* required = field_of(schema, "required"); required && required->is_array()) {
    for (const JsonValue& key : *required) {
      if (!key.is_string()) continue;
      const JsonValue* given = field_of(arguments, key.get_ref<const std::string&>());
      if (!given || given->is_null())
        return fail_cut(format_text("{}: missing required argument `{}`", name,
                                key.get_ref<const std::string&>()));
    }
  }
  const JsonValue* properties = field_of(schema, "properties");
  // Objects keep their members in byte order of the key, so the first fault by name is found.
  for (const auto& [key, value] : arguments.items()) {
    // A schema without `properties` takes no arguments: any name given is then unknown.
    const JsonValue* property =
        properties && properties->is_object() ? field_of(*properties, key) : nullptr;
    if (!property) return fail_cut(format_text("{}: unknown argument `{}`", name, key));
    // A null given at this level is checked like any other value and passes only if the property's
    // schema allows it.
    if (auto ok = check_argument(name, key, *property, value); !ok) return ok;
  }
  return {};
}

}  // namespace tabulon::mcp
