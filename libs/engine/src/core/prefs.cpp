#include "tabulon/engine/prefs.hpp"

#include <string_view>

namespace tabulon::engine {
namespace {

core::Error type_error(std::string_view key, const JsonValue& value, std::string_view expected) {
  return core::Error{core::ErrorCode::Parse, std::string("invalid type: ") + value.type_name() + ", expected " +
                                                 std::string(expected) + " for `" + std::string(key) + "`"};
}

// Reads one member into `out` when present; a member of another type is an error.
template <class T>
core::Status read_member(const JsonValue& json, std::string_view key, T& out) {
  auto it = json.find(key);
  if (it == json.end()) return {};
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return std::unexpected(type_error(key, *it, "a boolean"));
    out = it->template get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return std::unexpected(type_error(key, *it, "a string"));
    out = it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, float>) {
    if (!it->is_number()) return std::unexpected(type_error(key, *it, "f32"));
    out = static_cast<float>(it->template get<double>());
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    if (!it->is_number_unsigned()) return std::unexpected(type_error(key, *it, "u64"));
    out = it->template get<std::uint64_t>();
  } else {
    if (!it->is_array()) return std::unexpected(type_error(key, *it, "a sequence"));
    std::vector<std::string> list;
    for (const auto& item : *it) {
      if (!item.is_string()) return std::unexpected(type_error(key, item, "a string"));
      list.push_back(item.template get<std::string>());
    }
    out = std::move(list);
  }
  return {};
}

}  // namespace

core::Result<Prefs> Prefs::from_json(const JsonValue& json) {
  if (!json.is_object()) {
    return core::fail(core::ErrorCode::Parse,
                      std::string("invalid type: ") + json.type_name() + ", expected struct Prefs");
  }
  Prefs prefs;
  TB_TRY_STATUS(read_member(json, "enterDirection", prefs.enter_direction));
  TB_TRY_STATUS(read_member(json, "autocomplete", prefs.autocomplete));
  TB_TRY_STATUS(read_member(json, "userName", prefs.user_name));
  TB_TRY_STATUS(read_member(json, "defaultFont", prefs.default_font));
  TB_TRY_STATUS(read_member(json, "defaultFontSize", prefs.default_font_size));
  TB_TRY_STATUS(read_member(json, "sheetsInNewWorkbook", prefs.sheets_in_new_workbook));
  TB_TRY_STATUS(read_member(json, "r1c1", prefs.r1c1));
  TB_TRY_STATUS(read_member(json, "userDictionary", prefs.user_dictionary));
  TB_TRY_STATUS(read_member(json, "formulaBar", prefs.formula_bar));
  return prefs;
}

JsonValue Prefs::to_json() const {
  return JsonValue{{"enterDirection", enter_direction},
                   {"autocomplete", autocomplete},
                   {"userName", user_name},
                   {"defaultFont", default_font},
                   {"defaultFontSize", default_font_size},
                   {"sheetsInNewWorkbook", sheets_in_new_workbook},
                   {"r1c1", r1c1},
                   {"userDictionary", user_dictionary},
                   {"formulaBar", formula_bar}};
}

}  // namespace tabulon::engine
