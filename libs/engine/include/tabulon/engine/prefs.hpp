// The user's preferences, kept in prefs.json by the desktop shell.
//
//   Prefs prefs = Prefs::from_json(JsonValue::parse(text)).value_or(Prefs{});
//   prefs.sheets_in_new_workbook = 3;
//   JsonValue saved = prefs.to_json();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tabulon/core/result.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

/// Sheets a new workbook may start with at most.
inline constexpr std::uint64_t kMaxSheetsInNewWorkbook = 255;

struct Prefs {
  std::string enter_direction = "down";
  bool autocomplete = true;
  std::string user_name = "Merrow Tessel User";
  std::string default_font = "Calibri";
  float default_font_size = 11.0f;
  std::uint64_t sheets_in_new_workbook = 1;
  bool r1c1 = false;
  std::vector<std::string> user_dictionary;
  bool formula_bar = true;

  /// Reads the JSON form; a missing key keeps its default, a key of the wrong type fails.
  [[nodiscard]] static core::Result<Prefs> from_json(const JsonValue& json);
  /// The JSON form with every key.
  [[nodiscard]] JsonValue to_json() const;

  friend bool operator==(const Prefs&, const Prefs&) = default;
};

}  // namespace tabulon::engine
