/*
 * Draws the print controls directly over the dialog's state: choices made here are written into
 * its fields in the same frame, with no separate apply step. Each frame first lets the dialog
 * prepare its discovery, then settles whether a pending job locks the controls, then draws from
 * top to bottom. Controls are also described by role, text and rectangle right after they are
 * drawn, since the toolkit's last-item rectangle is replaced by the next item.
 */
#include "printing/printer_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "widgets/fileview_widgets.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/drag_field.hpp"

namespace tabulon::ui {
namespace {

using print::Duplex;

// The label is the English key handed to tr, both for the list and for the closed field.
struct DuplexChoice {
  std::optional<Duplex> duplex;
  std::string_view label;
};
// Needs a row for every value the dialog can hold, the empty one included: duplex_choice uses the
// row it finds without testing for the end.
constexpr std::array<DuplexChoice, 4> kDuplexChoices = {{
    {std::nullopt, "Printer default"},
    {Duplex::Off, "One-sided"},
    {Duplex::LongEdge, "Two-sided: long edge"},
    {Duplex::ShortEdge, "Two-sided: short edge"},
}};

void panel_label(std::string_view key) {
  const std::string text(tr(key));
  ImGui::TextUnformatted(text.c_str());
  describe_control("label", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// A combo described by its heading and what it shows; true while its list is open.
bool panel_combo(App& app, const char* id, std::string_view heading_key, const std::string& shown, float width,
                 bool enabled) {
  ImGui::SetNextItemWidth(width);
  note_drawn_text(shown);
  // The field's place, taken before an open list becomes the current window.
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const ImVec2 hi(lo.x + width, lo.y + ImGui::GetFrameHeight());
  const bool open = ImGui::BeginCombo(id, shown.c_str());
  describe_control("combo box", tr(heading_key), enabled, std::nullopt, lo, hi);
  describe_control("combo value", shown, enabled, std::nullopt, lo, hi);
  // Has to run while the list is the current window, since the helper asks whether that window is
  // just appearing.
  if (open) keep_drawing_new_popup(app);
  return open;
}

// The field shows the dialog's selection even if the list no longer holds that name; the prompt
// appears when the selection is empty. EndCombo is due only when the list opened, hence the early
// return.
void printer_choice(App& app, print::PrintDialog& dialog, float width, bool enabled) {
  panel_label("Printer");
  const std::string shown = dialog.selected.empty() ? std::string(tr("Select a printer")) : dialog.selected;
  if (!panel_combo(app, "##printer", "Printer", shown, width, enabled)) return;
  for (const print::PrinterInfo& printer : dialog.printers) {
    // The address serves as the id, so two printers with the same name remain separate entries.
    ImGui::PushID(&printer);
    if (backstage_pick(printer.name, printer.name == dialog.selected)) dialog.selected = printer.name;
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

void duplex_choice(App& app, print::PrintDialog& dialog, float width, bool enabled) {
  panel_label("Two-sided printing");
  const auto current = std::find_if(kDuplexChoices.begin(), kDuplexChoices.end(),
                                    [&](const DuplexChoice& c) { return c.duplex == dialog.duplex; });
  if (!panel_combo(app, "##duplex", "Two-sided printing", std::string(tr(current->label)), width, enabled)) return;
  for (const DuplexChoice& choice : kDuplexChoices)
    if (backstage_pick(std::string(tr(choice.label)), choice.duplex == dialog.duplex)) dialog.duplex = choice.duplex;
  ImGui::EndCombo();
}

}  // namespace

void keep_drawing_new_popup(App& app) {
  // Raises the count to at least 2 and never lowers it: 0 becomes 2, while 5 stays 5.
  if (ImGui::IsWindowAppearing()) app.ribbon.popup_frames = std::max(app.ribbon.popup_frames, 2);
}

void printer_panel(App& app) {
  print::PrintDialog& dialog = app.print.dialog;
  const print::DiscoverPrinters discover = app.host.discover_printers;
  (void)dialog.prepare_to_show(discover);
  // Read once, after the dialog is prepared, so drawing and descriptions agree for the whole
  // frame.
  const bool enabled = !dialog.job_pending();
  ImGui::PushID("tabulon_print_settings");
  ImGui::BeginGroup();
  ImGui::BeginDisabled(!enabled);
  // A 500-point column gives 230, a 20-point one gives 32.
  const float width = std::clamp(ImGui::GetContentRegionAvail().x, kPrintComboMinWidth, kPrintComboMaxWidth);
  printer_choice(app, dialog, width, enabled);

  const bool can_refresh = enabled && !dialog.discovery_pending();
  // Nested inside the outer disabled block, which an inner one can't lift; it adds the discovery
  // condition for this button alone.
  ImGui::BeginDisabled(!can_refresh);
  const std::string refresh(tr("Refresh printers"));
  if (ImGui::Button(refresh.c_str())) (void)dialog.start_discovery(discover);
  describe_control("button", refresh, can_refresh, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::EndDisabled();

  const std::string copies(tr("Copies"));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(copies.c_str());
  ImGui::SameLine();
  // The field's own range keeps it within 1..kMaxCopies; the job reads the count as it is.
  constexpr int kMost = static_cast<int>(print::kMaxCopies);
  // Capped while still unsigned, so the conversion to int can't overflow.
  int count = static_cast<int>(std::min(dialog.copies, print::kMaxCopies));
  ImGui::SetNextItemWidth(std::min(width, 80.0f));
  // Writes back only on a change, so drawing alone leaves the dialog's count as it was. The clamp
  // flag holds typed numbers to the range too, not just dragged ones.
  if (ImGui::DragInt("##copies", &count, 1.0f, 1, kMost, "%d", ImGuiSliderFlags_AlwaysClamp))
    dialog.copies = static_cast<std::uint32_t>(count);
  click_types_into_drag();
  describe_control("number field", copies, enabled, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());

  duplex_choice(app, dialog, width, enabled);
  const std::string gray(tr("Grayscale"));
  // The checkbox flips the dialog's field itself, so the description after it already reports the
  // new state.
  ImGui::Checkbox(gray.c_str(), &dialog.grayscale);
  describe_control("checkbox", gray, enabled, dialog.grayscale, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::EndDisabled();

  ImGui::EndGroup();
  ImGui::PopID();
}

}  // namespace tabulon::ui
