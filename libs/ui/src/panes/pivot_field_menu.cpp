// The field menu of an entry in the PivotTable pane's area boxes: one row per item, each the
// command it runs with its fixed parameters; the report, the field and the area it is shown in
// are added at the click.
#include <imgui.h>

#include <algorithm>

#include "panes/pivot_pane.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::pivot_pane {
namespace {

using engine::JsonValue;

// Builds the field menu from constant tables that pair a label with a command and a function
// making its parameters, so the JSON comes into being only when asked for. The small helpers each
// make an object with one key. field_menu_items picks the rows that suit an entry, as pointers
// into the tables, and field_menu draws them as buttons and dispatches the one clicked.
JsonValue move_to(const char* area) { return JsonValue{{"to", area}}; }
JsonValue sort(const char* order) { return JsonValue{{"order", order}}; }
JsonValue group(const char* by) { return JsonValue{{"by", by}}; }
JsonValue summary(const char* func) { return JsonValue{{"func", func}}; }
JsonValue show_as(const char* calculation) { return JsonValue{{"showAs", calculation}}; }

// The "to" values are also compared with the area of the entry, so they must be spelled as the
// areas are.
constexpr MenuItem kMoves[] = {
    {"Move to Row Labels", {"pivot.moveField", [] { return move_to("rows"); }}},
    {"Move to Column Labels", {"pivot.moveField", [] { return move_to("columns"); }}},
    {"Move to Report Filter", {"pivot.moveField", [] { return move_to("filters"); }}},
    {"Move to Values", {"pivot.moveField", [] { return move_to("values"); }}},
};

constexpr MenuItem kAxisItems[] = {
    {"Sort A to Z", {"pivot.sort", [] { return sort("asc"); }}},
    {"Sort Z to A", {"pivot.sort", [] { return sort("desc"); }}},
    {"Group by Years", {"pivot.group", [] { return group("years"); }}},
    {"Group by Quarters", {"pivot.group", [] { return group("quarters"); }}},
    {"Group by Months", {"pivot.group", [] { return group("months"); }}},
    {"Ungroup", {"pivot.group", [] { return group("none"); }}},
};

// Both halves run the same command: the first five rows set func, the other four showAs.
constexpr MenuItem kValueItems[] = {
    {"Summarize by Sum", {"pivot.valueSettings", [] { return summary("sum"); }}},
    {"Summarize by Count", {"pivot.valueSettings", [] { return summary("count"); }}},
    {"Summarize by Average", {"pivot.valueSettings", [] { return summary("average"); }}},
    {"Summarize by Max", {"pivot.valueSettings", [] { return summary("max"); }}},
    {"Summarize by Min", {"pivot.valueSettings", [] { return summary("min"); }}},
    {"Show as No Calculation", {"pivot.valueSettings", [] { return show_as("normal"); }}},
    {"Show as % of Grand Total", {"pivot.valueSettings", [] { return show_as("percentOfGrandTotal"); }}},
    {"Show as Running Total", {"pivot.valueSettings", [] { return show_as("runningTotal"); }}},
    {"Show as Rank", {"pivot.valueSettings", [] { return show_as("rank"); }}},
};

// The area it removes from is added at the click: the one the entry was shown in.
constexpr MenuItem kRemove[] = {{"Remove Field", {"pivot.removeField"}}};

// One shared row, recognised by its label and used by address wherever a line is wanted. It
// carries no command, so it must not reach the dispatch in field_menu.
constexpr MenuItem kSeparator{kMenuSeparator, {}};

std::string move_target(const MenuItem& item) { return item.target.make_params().value("to", std::string()); }

}  // namespace

std::span<const MenuItem> move_entries() noexcept { return kMoves; }
std::span<const MenuItem> axis_entries() noexcept { return kAxisItems; }
std::span<const MenuItem> value_entries() noexcept { return kValueItems; }
std::span<const MenuItem> remove_entries() noexcept { return kRemove; }

// The pointers stay valid because the tables live as long as the program. An ordinary entry in
// "rows" gets 3 moves, 6 axis items, Remove Field and 2 separators, 12 rows in all; one in
// "values" gets the 9 value items instead of the 6, 15 in all.
std::vector<const MenuItem*> field_menu_items(std::string_view area, bool values_entry) {
  std::vector<const MenuItem*> items;
  for (const MenuItem& move : kMoves) {
    const std::string to = move_target(move);
    if (to == area) continue;
    // With values_entry set, only the two axes are offered: in "columns" the whole menu is Move to
    // Row Labels.
    if (values_entry && to != "rows" && to != "columns") continue;
    items.push_back(&move);
  }
  if (values_entry) return items;
  items.push_back(&kSeparator);
  // Both arms are made spans because arrays of different lengths would decay to pointers here,
  // which a range-for cannot walk. Areas other than "values", the filters included, get the axis
  // items.
  for (const MenuItem& item : area == "values" ? std::span<const MenuItem>(kValueItems) : std::span<const MenuItem>(kAxisItems))
    items.push_back(&item);
  items.push_back(&kSeparator);
  items.push_back(&kRemove[0]);
  return items;
}

void field_menu(App& app, std::string_view pivot, std::string_view field, std::string_view area, bool values_entry) {
  const std::vector<const MenuItem*> items = field_menu_items(area, values_entry);
  // Every item as wide as the widest, so the menu reads as a column.
  float width = 0.0f;
  for (const MenuItem* item : items) width = std::max(width, ImGui::CalcTextSize(std::string(tr(item->label)).c_str()).x);
  // Button takes its width with the padding included, so both sides are added: a widest label of
  // 150 with a padding of 6 gives 162.
  width += 2.0f * ImGui::GetStyle().FramePadding.x;
  for (const MenuItem* item : items) {
    if (item->label == kMenuSeparator) {
      ImGui::Separator();
      continue;
    }
    const std::string label(tr(item->label));
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(width, 0.0f));
    describe_control("menu item", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (!clicked) continue;
    // Only the label is translated; the target comes from the table, so the command does not
    // depend on the language.
    app.dispatch(sent::on_pivot_field(item->target, pivot, field, area));
    ImGui::CloseCurrentPopup();
    return;
  }
}

}  // namespace tabulon::ui::pivot_pane
