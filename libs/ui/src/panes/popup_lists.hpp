// The small bodies other parts of the window open in a pop-up: the name box's list of names,
// a function category's list, the rows of a filterable combo list, the built-in themes, and
// the text area of the in-place text-box editor. None keeps state: what they change is the
// caller's or a command's.
//
//   if (name_box_list(app, visible_names(book))) ImGui::CloseCurrentPopup();
//   combo_list_rows(options, matches, highlighted, chosen);
//   text_box_editor_body(edit.text, edit.just_began, zoom, rect);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/grid_panel.hpp"

namespace tabulon::ui {

class App;

/// The workbook's defined names a user sees, in the workbook's order.
[[nodiscard]] std::vector<std::string> visible_names(const model::Workbook& book);
/// One button per name, or "No names defined"; a pick goes to the name and brings it into
/// view. True when a name was picked.
bool name_box_list(App& app, std::span<const std::string> names);

/// A function a category list shows: the English name it inserts, the word shown and its
/// one-line description.
struct CategoryFunction {
  std::string name;
  std::string shown;
  std::optional<std::string> description;
};
/// The catalogue's functions of a category, in catalogue order. In Spanish a function shows
/// its Spanish word, unless that word is a defined name or table of the active workbook.
[[nodiscard]] std::vector<CategoryFunction> category_functions(const App& app, std::string_view category);
/// One button per function of the category; a pick inserts it. True when one was picked.
bool function_category_menu(App& app, std::string_view category);

/// An option of a combo list: what the row shows and the value choosing it gives.
struct ComboOption {
  std::string label;
  std::string value;
};
/// The rows of the options at `filtered` (indices into `options`, all valid); hovering a row
/// highlights it, clicking sets `chosen` to its value, replacing any earlier choice.
void combo_list_rows(std::span<const ComboOption> options, std::span<const std::size_t> filtered,
                     std::size_t& highlighted, std::optional<std::string>& chosen);

/// One row per built-in theme: six swatches and its name; a pick applies it. True when one was
/// picked.
bool theme_list(App& app);

/// The text-box editor's multi-line text area over the box's rectangle, in the cell font at
/// the grid's zoom. With `focus` set it takes the keyboard and clears the flag.
void text_box_editor_body(std::string& text, bool& focus, float zoom, const Rect& rect);

}  // namespace tabulon::ui
