// Rows that other panels embed: the entries of the File view's "Save as type" list and the rows
// of the Watch Window pane's grid.
//
//   save_type_entries(page.save_type);        // inside the drop-down list
//   watch_rows(app, watches);                 // inside a four-column grid
#pragma once

#include <imgui.h>

#include <span>
#include <string>
#include <string_view>

#include "tabulon/engine/json.hpp"
#include "tabulon/ui/widgets.hpp"

namespace tabulon::ui {

class App;

/// One save type: its key and its caption's translation key.
struct SaveType {
  std::string_view key;
  std::string_view caption;
};
/// The four save types in list order: xlsx, csv, html, pdf.
[[nodiscard]] std::span<const SaveType> save_types() noexcept;
/// One selectable entry per save type, translated, the one whose key is `current` selected;
/// choosing one stores its key.
void save_type_entries(std::string& current);

/// The Watch Window's rows in the pane's four-column grid: the header, then each watch's cell,
/// value and formula (a member that is no text shows empty) and a remove button that runs
/// "formulas.watchWindow" quietly. A list that is no array shows only the header.
void watch_rows(App& app, const engine::JsonValue& watches);

}  // namespace tabulon::ui
