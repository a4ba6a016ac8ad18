/*
 * Runs the column filter pop-up frame by frame and turns its buttons into commands. The pop-up is
 * open as long as a request stands in the app's grid panel. filter_dropdown_frame builds a
 * FilterMemory for a new request, applies the keyboard to it and passes it to draw_body, which
 * changes the check marks in place and runs the sort, clear or filter command. Searching yields
 * only positions into the item list, so marks on hidden items survive it. Closing resets the
 * request, the memory and the popup book's record together.
 */
#include "grid/filter_dropdown.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "grid/collect_lists.hpp"
#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "grid/popup_area.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::grid {
namespace {

using engine::JsonValue;

constexpr float kMinWidth = 230.0f;
constexpr float kListMaxHeight = 220.0f;
// Compared character by character with item texts in filter_apply_params, so it must equal the
// text the item list gives its blanks entry.
constexpr const char* kBlanks = "(Blanks)";

// A filter set from a table's header on a sheet without an AutoFilter gives the sheet one
// over the table the active cell is in: the header cell is made active first. Opening the
// drop-down changes nothing; only a filter set does.
void activate_table_header(App& app, std::uint32_t header_row, std::uint32_t col) {
  const engine::Document* doc = active_doc(app);
  if (!doc || doc->workbook->active_sheet >= doc->workbook->sheets.size()) return;
  const model::Sheet& sheet = *doc->workbook->sheets[doc->workbook->active_sheet];
  if (sheet.autofilter || !sheet.filter_button_at(header_row, col)) return;
  const model::Table* table = sheet.table_at(header_row, col);
  // Tables are compared by address: with the active cell already inside this table, the selection
  // stays where it is.
  if (table == nullptr || table == sheet.table_at(doc->selection.active.row, doc->selection.active.col)) return;
  app.run_quietly(sent::select_cell(core::CellRef{header_row, col}));
}

// What the drop-down's sorts reorder: the table whose header holds the button, its totals row
// left in place, else the sheet's filter range; whatever cell is active.
std::optional<core::RangeRef> sorted_range(App& app, std::uint32_t header_row, std::uint32_t col) {
  const engine::Document* doc = active_doc(app);
  if (!doc || doc->workbook->active_sheet >= doc->workbook->sheets.size()) return std::nullopt;
  const model::Sheet& sheet = *doc->workbook->sheets[doc->workbook->active_sheet];
  for (const model::Table& table : sheet.tables) {
    core::RangeRef r = table.range.normalized();
    if (!table.header_row || r.start.row != header_row || col < r.start.col || col > r.end.col) continue;
    // A table on rows 4 to 10 with a totals row sorts as 4 to 9. One of only two rows keeps its
    // end, so the range never shrinks to the header alone.
    if (table.totals_row && r.end.row > r.start.row + 1) --r.end.row;
    return r;
  }
  if (!sheet.autofilter) return std::nullopt;
  const core::RangeRef r = sheet.autofilter->range.normalized();
  // The filter range counts only if the button lies in its first row and within its columns;
  // otherwise the sort command gets no range.
  if (r.start.row != header_row || col < r.start.col || col > r.end.col) return std::nullopt;
  return r;
}

// Only raises a flag, because the pop-up is still being drawn and must reach end_popup_area. The
// command's result is dropped, so the drop-down closes even if the command fails.
void run_and_close(App& app, bool& close, SentCommand command) {
  (void)app.run_command(command.id, std::move(command.params));
  close = true;
}

// Draws the keyboard focus itself, as a coloured border, since the focus lives in FilterMemory and
// not in ImGui. describe_control has to follow the button directly: it reads the rectangle of the
// last item drawn.
bool described_button(const char* label, FilterButton which, const FilterMemory& memory, float width) {
  const bool focused = memory.focus == which;
  if (focused) ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(ImGuiCol_CheckMark));
  if (focused) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.5f);
  const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
  if (focused) ImGui::PopStyleVar();
  if (focused) ImGui::PopStyleColor();
  describe_control("button", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

// Tab and Shift+Tab move the keyboard between the search field and the four buttons.
FilterButton next_focus(FilterButton focus, bool back) {
  constexpr FilterButton kOrder[] = {FilterButton::None, FilterButton::SortAscending, FilterButton::SortDescending,
                                     FilterButton::Clear, FilterButton::Apply};
  const auto at = static_cast<std::size_t>(std::ranges::find(kOrder, focus) - std::begin(kOrder));
  // Adding 4 modulo 5 is one step back: Shift+Tab from the search field gives (0 + 4) % 5 = 4,
  // Apply, and Tab from Apply gives (4 + 1) % 5 = 0, the search field. Both numbers depend on the
  // length of kOrder.
  return kOrder[(at + (back ? 4 : 1)) % 5];
}

// What the frame function needs after drawing: whether a command was run, and the area against
// which outside clicks are tested.
struct BodyResult {
  bool close = false;
  PopupArea area;
};

// Has no early return, so the pop-up, style and font pushes stay paired even after a command has
// run.
BodyResult draw_body(App& app, FilterMemory& memory, std::uint32_t header_row, ImVec2 at, bool opening, bool enter) {
  BodyResult result;
  const std::string letters = core::column_letters(memory.col);
  begin_popup_area("filter_menu", at, opening, false, true);
  ImGui::Dummy(ImVec2(kMinWidth, 0.0f));
  const float width = std::max(kMinWidth, ImGui::GetContentRegionAvail().x);
  // Enter presses a button only when one has the focus; from the search field it is handled at
  // Apply below.
  const bool enter_on = memory.focus != FilterButton::None && enter;
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
  // The button stands left of the || so that it is drawn in every frame, also when Enter triggers
  // the action.
  if (described_button("\u2191  Sort Ascending", FilterButton::SortAscending, memory, width) ||
      (enter_on && memory.focus == FilterButton::SortAscending))
    run_and_close(app, result.close, sent::sort_by(letters, true, sorted_range(app, header_row, memory.col)));
  if (described_button("\u2193  Sort Descending", FilterButton::SortDescending, memory, width) ||
      (enter_on && memory.focus == FilterButton::SortDescending))
    run_and_close(app, result.close, sent::sort_by(letters, false, sorted_range(app, header_row, memory.col)));
  ImGui::PopStyleVar();
  ImGui::Separator();
  // Both branches push a font, so the single PopFont below always has its match.
  if (ImFont* bold = font_for_text("ui-bold", ImGui::GetFontSize(), "Filter")) ImGui::PushFont(bold);
  else ImGui::PushFont(ImGui::GetFont());
  ImGui::TextUnformatted("Filter");
  ImGui::PopFont();

  // On the first frame only; repeated, it would keep pulling the keyboard back to the search
  // field.
  if (opening) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(width);
  ImGui::InputTextWithHint("##filter_search", "Search", memory.search.data(), memory.search.size());
  describe_control("text box", "Search", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // Runs before the next check: a click into the field first takes the focus from the button, or
  // the field would be deactivated again at once. With a button focused, the field is released so
  // that typing no longer reaches it.
  if (ImGui::IsItemActivated()) memory.focus = FilterButton::None;
  if (memory.focus != FilterButton::None && ImGui::IsItemActive()) ImGui::ClearActiveID();

  // Read after the input field, so the list already follows what was typed in this frame.
  const std::string key = filter_search_key(memory.search.data());
  const std::vector<std::size_t> shown = shown_filter_items(memory, key);
  bool all = all_shown_checked(memory, shown);
  const std::string_view all_label = select_all_label(key);
  bool toggled = ImGui::Checkbox("##filter_all", &all);
  const ImVec2 all_min = ImGui::GetItemRectMin();
  ImGui::SameLine();
  // The check box flips the value itself; a click on its text has to flip it by hand.
  if (plain_text_button(-1, all_label, ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight()))) {
    all = !all;
    toggled = true;
  }
  // Only shown items change. With ten checked items and a search showing three, unchecking this
  // box leaves the other seven checked, and Apply filters by those seven.
  if (toggled)
    for (const std::size_t i : shown) memory.items[i].selected = all;
  describe_control("check box", all_label, true, all, all_min, ImGui::GetItemRectMax());

  const float line = ImGui::GetFrameHeightWithSpacing();
  // With 23-point lines, five items need 5 * 23 + 4 = 119 points; ten would need 234 and are held
  // to 220, where the list scrolls.
  const float list_height = std::min(kListMaxHeight, line * static_cast<float>(shown.size()) + 4.0f);
  if (!shown.empty()) {
    if (ImGui::BeginChild("filter_items", ImVec2(width, list_height), false)) {
      ImGuiListClipper clipper;
      // Given the line height, the clipper works out the visible rows without measuring, which
      // requires every row to be equally tall.
      clipper.Begin(static_cast<int>(shown.size()), line);
      while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
          engine::FilterItem& item = memory.items[shown[static_cast<std::size_t>(row)]];
          // All rows use the label "##item", so the row number is what tells their check boxes
          // apart.
          ImGui::PushID(row);
          bool checked = item.selected;
          if (ImGui::Checkbox("##item", &checked)) item.selected = checked;
          const ImVec2 box_min = ImGui::GetItemRectMin();
          ImGui::SameLine();
          // The text takes the rest of the row, so a click anywhere on the row toggles the item.
          if (plain_text_button(row, item.text, ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight())))
            item.selected = !item.selected;
          describe_control("check box", item.text, true, item.selected, box_min, ImGui::GetItemRectMax());
          ImGui::PopID();
        }
      }
    }
    ImGui::EndChild();  // paired with BeginChild whatever it answered
  }

  ImGui::Separator();
  // Two buttons and the gap between them fill the width: 230 points with a gap of 8 gives 111
  // each.
  const float half = (width - ImGui::GetStyle().ItemSpacing.x) / 2.0f;
  if (described_button("Clear Filter", FilterButton::Clear, memory, half) ||
      (enter_on && memory.focus == FilterButton::Clear)) {
    // Has to come before the command, which names only the column and not the header row.
    activate_table_header(app, header_row, memory.col);
    run_and_close(app, result.close, sent::clear_filter(letters));
  }
  ImGui::SameLine();
  // Looks at all items, including those the search hides. Only Enter from the search field depends
  // on it.
  const bool any_checked = std::ranges::any_of(memory.items, [](const engine::FilterItem& i) { return i.selected; });
  const bool apply = described_button("Apply", FilterButton::Apply, memory, half) ||
                     (enter_on && memory.focus == FilterButton::Apply) ||
                     (enter && memory.focus == FilterButton::None && any_checked);
  // A sort or clear already run in this frame rules out a second command.
  if (apply && !result.close) {
    activate_table_header(app, header_row, memory.col);
    run_and_close(app, result.close, filter_apply_params(memory.items, memory.col));
  }
  result.area = end_popup_area();
  return result;
}

}  // namespace

FilterMemory FilterMemory::of(std::uint32_t col, std::vector<engine::FilterItem> items) {
  FilterMemory memory;
  memory.col = col;
  memory.lowered.reserve(items.size());
  // Filled before the items are moved away below, and in the same order, so lowered[i] belongs to
  // items[i].
  for (const engine::FilterItem& item : items) memory.lowered.push_back(core::ascii_lower(item.text));
  memory.items = std::move(items);
  return memory;
}

// Uses the same lower-casing as FilterMemory::of, or the search would miss matches. A search of
// white space alone gives an empty key, which shows every item.
std::string filter_search_key(std::string_view search) {
  return core::ascii_lower(trim_white(search));
}

// Positions come back in ascending order. For "Apple", "Grape" and "Fig" the key "ap" gives 0 and
// 1. The key must already be lower-cased, and an item without a lowered text is found only by the
// empty key.
std::vector<std::size_t> shown_filter_items(const FilterMemory& memory, std::string_view key) {
  std::vector<std::size_t> shown;
  shown.reserve(key.empty() ? memory.items.size() : 16);
  for (std::size_t i = 0; i < memory.items.size(); ++i)
    if (key.empty() || (i < memory.lowered.size() && memory.lowered[i].find(key) != std::string::npos)) shown.push_back(i);
  return shown;
}

std::string_view select_all_label(std::string_view key) noexcept {
  return key.empty() ? "(Select All)" : "(Select All Search Results)";
}

bool all_shown_checked(const FilterMemory& memory, std::span<const std::size_t> shown) noexcept {
  return std::ranges::all_of(shown, [&](std::size_t i) { return memory.items[i].selected; });
}

SentCommand filter_apply_params(std::span<const engine::FilterItem> items, std::uint32_t col) {
  const std::string letters = core::column_letters(col);
  // An empty list also counts as all checked and therefore clears the filter.
  if (std::ranges::all_of(items, [](const engine::FilterItem& i) { return i.selected; }))
    return sent::clear_filter(letters);
  const bool blanks = std::ranges::any_of(items, [](const engine::FilterItem& i) { return i.selected && i.text == kBlanks; });
  return sent::filter_values(letters, collect_filter_values(items), blanks);
}

void filter_dropdown_frame(App& app, GridState& state) {
  GridPopupRequests& requests = app.grid_panel.popups;
  PopupBook& book = state.popup_book;
  // Forgetting the last request here makes the next one count as new, even for the same header.
  if (!requests.filter_dropdown) {
    state.filter_memory.reset();
    book.filter_for.reset();
    return;
  }
  // Copied out of the request, so both values outlive the reset in close.
  const auto [header_row, col] = *requests.filter_dropdown;
  const auto close = [&] {
    requests.filter_dropdown.reset();
    state.filter_memory.reset();
    book.filter_for.reset();
  };
  const engine::Document* shown_on = active_doc(app);
  if (!shown_on) return close();
  const std::pair<std::uint64_t, std::size_t> where{shown_on->id, shown_on->workbook->active_sheet};
  // True on the first frame, and again when another header's button replaces the request while the
  // drop-down is open.
  const bool opening = book.filter_for != requests.filter_dropdown;
  if (opening) {
    book.filter_for = requests.filter_dropdown;
    book.filter_opened_at = ImGui::GetTime();
    book.filter_sheet = where;
    state.filter_memory.reset();
  }
  // Another workbook or sheet brought forward leaves nothing for the drop-down to filter.
  if (book.filter_sheet != where) return close();
  // Closing this way runs no command, so unapplied check marks are dropped.
  if (!book.window_focused || frame_key_pressed(app, Key::Escape)) return close();
  const engine::Document* doc = active_doc(app);
  if (!doc) return close();
  // The items are read once per opening; reading them each frame would undo the user's check
  // marks.
  if (!state.filter_memory || state.filter_memory->col != col)
    state.filter_memory =
        FilterMemory::of(col, engine::header_filter_items(*doc->workbook, doc->workbook->active_sheet, header_row, col));
  FilterMemory& memory = *state.filter_memory;

  bool shift = false;
  if (frame_key_pressed(app, Key::Tab, &shift)) {
    memory.focus = next_focus(memory.focus, shift);
    consume_toolkit_key(Key::Tab);
  }
  // Enter belongs to a focused button; anywhere else it applies, and nothing else sees it.
  bool ctrl = false;
  // Ctrl+Enter is left alone and is not consumed here.
  bool enter = (frame_key_pressed(app, Key::Enter, nullptr, &ctrl) || frame_key_pressed(app, Key::KeypadEnter, nullptr, &ctrl)) && !ctrl;
  if (enter) {
    consume_toolkit_key(Key::Enter);
    consume_toolkit_key(Key::KeypadEnter);
  }
  const auto [x, y] = requests.filter_anchor;
  // The pop-up starts left of and below the anchor: (400, 120) puts it at (220, 130).
  const BodyResult shown = draw_body(app, memory, header_row, ImVec2(x - 180.0f, y + 10.0f), opening, enter);
  // Outside clicks are ignored on the opening frame, since the click that asked for the drop-down
  // may belong to it.
  if (shown.close || (!opening && clicked_outside(shown.area, book.filter_opened_at))) close();
}

}  // namespace tabulon::ui::grid
