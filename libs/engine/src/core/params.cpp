#include "tabulon/engine/params.hpp"

#include "tabulon/engine/command_params.hpp"

#include <limits>

#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

const JsonValue* member(const JsonValue& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(key);
  return it == params.end() ? nullptr : &*it;
}

// A member that is given: present and not null.
const JsonValue* given(const JsonValue& params, std::string_view key) {
  const JsonValue* value = member(params, key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

EngineError type_error(const JsonValue& value, std::string_view expected) {
  return EngineError::invalid_params_here("invalid type: " + json_found_text(value) + ", expected " +
                                          std::string(expected));
}

// The member when given (present, not null); one that `is_type` refuses is an error.
EngineResult<const JsonValue*> typed_member(const JsonValue& params, std::string_view key,
                                            bool (JsonValue::*is_type)() const noexcept, std::string_view expected) {
  const JsonValue* value = given(params, key);
  if (value != nullptr && !(value->*is_type)()) return std::unexpected(type_error(*value, expected));
  return value;
}

// The text of "range" when given, else of "cell" when it is text. A "cell" of another type is
// left to `params_cell`, whose error names the key it was read under.
EngineResult<std::optional<std::string_view>> reference_text(const JsonValue& params) {
  TB_TRY(std::optional<std::string_view> range, param_str(params, "range"));
  if (range) return range;
  const JsonValue* cell = member(params, "cell");
  if (cell == nullptr || !cell->is_string()) return std::nullopt;
  return std::string_view(cell->get_ref<const std::string&>());
}

// A non-negative integer. Parsed text gives the unsigned form; values built in code from
// signed integers give the signed form, which counts when not negative.
std::optional<std::uint64_t> non_negative_integer(const JsonValue& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

}  // namespace

EngineResult<std::optional<bool>> param_bool(const JsonValue& params, std::string_view key) {
  TB_TRY(const JsonValue* value, typed_member(params, key, &JsonValue::is_boolean, "a boolean"));
  if (value == nullptr) return std::nullopt;
  return value->get<bool>();
}

EngineResult<std::optional<std::string_view>> param_str(const JsonValue& params, std::string_view key) {
  TB_TRY(const JsonValue* value, typed_member(params, key, &JsonValue::is_string, "a string"));
  if (value == nullptr) return std::nullopt;
  return std::string_view(value->get_ref<const std::string&>());
}

EngineResult<std::optional<double>> param_f64(const JsonValue& params, std::string_view key) {
  TB_TRY(const JsonValue* value, typed_member(params, key, &JsonValue::is_number, "f64"));
  if (value == nullptr) return std::nullopt;
  return value->get<double>();
}

EngineResult<std::optional<std::uint32_t>> param_u32(const JsonValue& params, std::string_view key) {
  TB_TRY(const JsonValue* value, typed_member(params, key, &JsonValue::is_number_integer, "u32"));
  const std::optional<std::uint64_t> n = value == nullptr ? std::nullopt : non_negative_integer(*value);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, std::numeric_limits<std::uint32_t>::max()));
}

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

EngineResult<std::size_t> params_sheet_index(const Engine& engine, const JsonValue& params) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (const JsonValue* sheet = member(params, "sheet")) {
    if (sheet->is_string()) {
      const std::string& name = sheet->get_ref<const std::string&>();
      if (auto index = workbook.sheet_index(name)) return *index;
      return std::unexpected(EngineError::invalid_params_msg("sheet", "no sheet named `" + name + "`"));
    }
    if (const std::optional<std::uint64_t> index = non_negative_integer(*sheet)) {
      if (*index < workbook.sheet_count()) return static_cast<std::size_t>(*index);
      return std::unexpected(EngineError::invalid_params("sheet", "no such sheet"));
    }
  }
  TB_TRY(std::optional<std::string_view> text, reference_text(params));
  if (text) {
    SheetPrefix prefix = split_sheet_prefix(*text);
    if (prefix.sheet) {
      if (auto index = workbook.sheet_index(*prefix.sheet)) return *index;
      return std::unexpected(
          EngineError::invalid_params_msg("range", "no sheet named `" + *prefix.sheet + "`"));
    }
  }
  return workbook.active_sheet;
}

EngineResult<std::optional<core::CellRef>> params_cell(const Engine& engine, const JsonValue& params,
                                                       std::string_view key, std::size_t sheet) {
  const JsonValue* value = member(params, key);
  return resolve_cell(engine, AnyParam{value == nullptr ? std::nullopt : std::optional<JsonValue>(*value)}, key, sheet);
}

EngineResult<std::optional<core::CellRef>> Engine::params_cell_checked(const JsonValue& params,
                                                                       std::string_view key) const {
  TB_TRY(const Document* doc, active_document());
  return params_cell(*this, params, key, doc->workbook->active_sheet);
}

EngineResult<std::vector<core::RangeRef>> params_range(const Engine& engine, const JsonValue& params) {
  TB_TRY(std::optional<std::string_view> text, reference_text(params));
  return resolve_ranges(engine, text ? std::optional<std::string>(*text) : std::nullopt);
}

EngineResult<std::optional<model::AnchorMode>> param_anchor_mode(const JsonValue& params) {
  TB_TRY(std::optional<std::string_view> text, param_str(params, "mode"));
  if (!text) {
    TB_TRY(std::optional<std::string_view> other, param_str(params, "anchorMode"));
    text = other;
  }
  if (!text) return std::nullopt;
  std::string normal;
  for (char c : *text) {
    if (c == ' ' || c == '\'' || c == '-' || c == '_') continue;
    normal.push_back(core::ascii_lower(c));
  }
  struct Form {
    std::string_view text;
    model::AnchorMode mode;
  };
  static constexpr Form kForms[] = {
      {"moveandsize", model::AnchorMode::MoveAndSize},
      {"twocell", model::AnchorMode::MoveAndSize},
      {"moveandsizewithcells", model::AnchorMode::MoveAndSize},
      {"moveandsizeandcells", model::AnchorMode::MoveAndSize},
      {"moveonly", model::AnchorMode::MoveOnly},
      {"onecell", model::AnchorMode::MoveOnly},
      {"movebutdontsize", model::AnchorMode::MoveOnly},
      {"movebutdontsizewithcells", model::AnchorMode::MoveOnly},
      {"absolute", model::AnchorMode::Absolute},
      {"none", model::AnchorMode::Absolute},
      {"dontmoveorsize", model::AnchorMode::Absolute},
      {"dontmoveorsizewithcells", model::AnchorMode::Absolute},
  };
  for (const Form& form : kForms) {
    if (form.text == normal) return form.mode;
  }
  return std::nullopt;
}

}  // namespace tabulon::engine
