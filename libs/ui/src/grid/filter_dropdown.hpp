// The column filter drop-down under an AutoFilter (or table) header's button: the column's two
// sorts, a search field, the column's distinct values with check boxes, "Clear Filter" and
// "Apply". Its texts are shown as written, never translated. The check marks and the search
// live only while it is open; the sheet's AutoFilter keeps the committed filter.
//
//   FilterMemory memory = FilterMemory::of(engine::autofilter_column_items(book, sheet, col));
//   set_shown_items(memory.items, filter_search_key(" B "), false);
//   SentCommand apply = filter_apply_params(memory.items, col);   // "clear", or "values" and "blanks"
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sent/sent_command.hpp"
#include "tabulon/engine/filter_lists.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui {
class App;
}

namespace tabulon::ui::grid {

struct GridState;

/// The drop-down's four buttons, in their keyboard order after the search field.
enum class FilterButton : std::uint8_t { None, SortAscending, SortDescending, Clear, Apply };

/// The working state of one open drop-down: its column, the items with the user's check marks
/// (and each text lower-cased once, for the search), the search text and the keyboard focus.
struct FilterMemory {
  std::uint32_t col = 0;
  std::vector<engine::FilterItem> items;
  std::vector<std::string> lowered;
  std::array<char, 256> search{};
  FilterButton focus = FilterButton::None;  ///< None: the search field
  [[nodiscard]] static FilterMemory of(std::uint32_t col, std::vector<engine::FilterItem> items);
};

/// The search text trimmed of white space and lower-cased.
[[nodiscard]] std::string filter_search_key(std::string_view search);
/// The positions of the items the key shows: all for an empty key, else those containing it.
[[nodiscard]] std::vector<std::size_t> shown_filter_items(const FilterMemory& memory, std::string_view key);
/// "(Select All)", or "(Select All Search Results)" while a search is typed.
[[nodiscard]] std::string_view select_all_label(std::string_view key) noexcept;
/// Every shown item checked (true when none is shown).
[[nodiscard]] bool all_shown_checked(const FilterMemory& memory, std::span<const std::size_t> shown) noexcept;
/// "data.filterBy"'s parameters for Apply: {"column", "clear": true} when every item is
/// checked, else the checked texts as "values" and whether "(Blanks)" is checked.
[[nodiscard]] SentCommand filter_apply_params(std::span<const engine::FilterItem> items, std::uint32_t col);

/// Shows the open drop-down for this frame (opening, drawing, running and closing it).
void filter_dropdown_frame(App& app, GridState& state);

}  // namespace tabulon::ui::grid
