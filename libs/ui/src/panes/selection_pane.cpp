// The Selection pane: the active sheet's shapes, pictures and charts, topmost first, each with
// its eye (shown or hidden), its order and delete buttons; picking one selects it in the grid.
#include <imgui.h>

#include <limits>

#include "panes/pane_widgets.hpp"
#include "panes/task_panes.hpp"
#include "paint/ui_palette.hpp"
#include "sent/grid_sends.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// A non-negative whole number, its low 32 bits; anything else (missing, negative, fractional)
// acts on 0, as the arrange commands read it.
std::uint32_t element_id(const JsonValue& element) {
  const auto found = element.find("id");
  if (found == element.end()) return 0;
  if (found->is_number_unsigned()) return static_cast<std::uint32_t>(found->get<std::uint64_t>());
  if (found->is_number_integer()) {
    const std::int64_t id = found->get<std::int64_t>();
    return id < 0 ? 0 : static_cast<std::uint32_t>(id);
  }
  return 0;
}

std::string element_text(const JsonValue& element, const char* key) {
  const auto found = element.find(key);
  return found != element.end() && found->is_string() ? found->get<std::string>() : std::string();
}

constexpr const char* kShownEye = "\u25C9";
constexpr const char* kHiddenEye = "\u25CB";

// The eye at the head of a row: open while the object shows; a click hides or shows it, and
// an object hidden is no longer the selected one (nothing would show what a key acts on).
void visibility_toggle(App& app, const SelectionElement& element) {
  const char* glyph = element.hidden ? kHiddenEye : kShownEye;
  note_drawn_text(glyph);
  const bool clicked = ImGui::SmallButton((std::string(glyph) + "##eye").c_str());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", element.hidden ? "Show" : "Hide");
  describe_control("check box", "Visible", true, !element.hidden, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (!clicked) return;
  sent::send(app, sent::object_hidden(element.kind, element.id, !element.hidden));
  if (!element.hidden && app.grid_panel.selected_chart == element.id) app.grid_panel.selected_chart.reset();
}

void selection_pane_row(App& app, const SelectionElement& element) {
  const bool selected = app.grid_panel.selected_chart == element.id;
  const ImGuiStyle& style = ImGui::GetStyle();
  const JsonValue target{{"kind", element.kind}, {"id", element.id}};
  visibility_toggle(app, element);
  ImGui::SameLine();
  float buttons = 0.0f;
  for (const char* glyph : {"\u25B2", "\u25BC", "\u2715"})
    buttons += ImGui::CalcTextSize(glyph).x + 2.0f * style.FramePadding.x + style.ItemSpacing.x;
  note_drawn_text(element.name);
  const std::string label = element.name + "##name";
  if (ImGui::Selectable(label.c_str(), selected, 0, ImVec2(std::max(1.0f, ImGui::GetContentRegionAvail().x - buttons), 0.0f)))
    if (!element.hidden) app.grid_panel.selected_chart = element.id;
  describe_control("list item", element.name, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::SameLine();
  if (pane_button("\u25B2", true, "Bring Forward")) app.dispatch(sent::step_object(true, element.kind, element.id));
  ImGui::SameLine();
  if (pane_button("\u25BC", true, "Send Backward")) app.dispatch(sent::step_object(false, element.kind, element.id));
  ImGui::SameLine();
  if (pane_button("\u2715", true, "Delete")) app.dispatch(sent::delete_object(element.kind, element.id));
}

}  // namespace

std::vector<SelectionElement> selection_pane_elements(const JsonValue& listing) {
  std::vector<SelectionElement> out;
  if (!listing.is_array()) return out;
  for (auto element = listing.rbegin(); element != listing.rend(); ++element) {
    if (!element->is_object()) {
      out.push_back({});
      continue;
    }
    const auto hidden = element->find("hidden");
    out.push_back({element_text(*element, "kind"), element_id(*element), element_text(*element, "name"),
                   hidden != element->end() && hidden->is_boolean() && hidden->get<bool>()});
  }
  return out;
}

void selection_pane_body(App& app) {
  const auto listed = app.engine.run("arrange.selectionPane", JsonValue::object());
  const std::vector<SelectionElement> elements = selection_pane_elements(listed ? *listed : JsonValue());
  if (elements.empty()) {
    pane_text("There are no shapes, pictures or charts on this sheet.", paint::UiPalette::current().text_muted);
    return;
  }
  int index = 0;
  for (const SelectionElement& element : elements) {
    ImGui::PushID(index++);
    selection_pane_row(app, element);
    ImGui::PopID();
  }
}

}  // namespace tabulon::ui
