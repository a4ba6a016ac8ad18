// The filter pop-up a combo opens: a text field over the list of its entries, narrowed to
// those holding the typed text, with the arrows moving the highlight and Enter picking.
//
//   if (ImGui::BeginPopup("font")) {
//     if (auto picked = filter_popup("font", names, app.ribbon.combo_filter)) apply(*picked);
//     ImGui::EndPopup();
//   }
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::ui {

struct FilterPopupState;

/// The list stops growing at this height, and scrolls.
inline constexpr float kFilterListMaxHeight = 240.0f;
inline constexpr float kFilterRowHeight = 20.0f;

/// Whether `entry` holds `filter`, letters compared without case (accented capitals too).
[[nodiscard]] bool filter_matches(std::string_view entry, std::string_view filter);
/// The positions of the entries that hold the filter with its outer spaces taken off.
[[nodiscard]] std::vector<std::size_t> filtered_entries(std::span<const std::string> entries, std::string_view filter);
/// `at` moved by `step` among `count` positions, wrapping at both ends.
[[nodiscard]] std::size_t wrapped_step(std::size_t at, std::size_t count, int step);
/// What Enter picks: the highlighted match; with no match, the typed text without its outer
/// spaces; nothing when that is empty.
[[nodiscard]] std::optional<std::string> filter_pick(std::span<const std::string> entries,
                                                     std::span<const std::size_t> matches, std::size_t highlighted,
                                                     std::string_view filter);
/// The list's height for a number of rows.
[[nodiscard]] float filter_list_height(std::size_t rows);
/// Prepares a pop-up about to open: an empty filter, the highlight on `current` when listed.
void open_filter_popup(FilterPopupState& state, std::span<const std::string> entries, std::string_view current);
/// Draws the field and the list; returns what Enter or a click on an entry picked.
[[nodiscard]] std::optional<std::string> filter_popup(std::string_view id, std::span<const std::string> entries,
                                                      FilterPopupState& state, float width);

}  // namespace tabulon::ui
