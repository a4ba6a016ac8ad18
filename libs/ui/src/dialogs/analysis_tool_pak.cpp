// Data Analysis: the list of analysis tools, then the chosen tool's form with where its
// report goes, and the question asked before a report replaces cells that hold data.
#include <imgui.h>

#include <string>
#include <vector>

#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Leads one dialog through three screens chosen by its fields: the overwrite question while
// askOverwrite is true, the form while "tool" names a known tool, and otherwise the list of tools.
// Choosing from the list replaces the fields with that tool's starting values, and the form then
// edits them. When the command refuses because the output range holds data, the refusal hook
// raises the question, and Replace confirms again with overwrite set.
OpenedDialog analysis_tool_pak(DialogOpening& o) {
  const std::string tool = o.param_text("tool").value_or("");
  DialogState d = DialogState::make(o.id, "Data Analysis", {{"tool", ""}, {"pick", tool}});
  // A known tool skips the list and opens on its form. An unknown name stays in "pick", matches no
  // entry, and the list is shown.
  if (is_analysis_tool(tool)) d.fields = analysis_tool_fields(o.selection, tool);
  d.command = "data.analysisToolPak";
  return d;
}

// The tool picked in the list and the overwrite question are the form's.
void analysis_tool_pak_ok(JsonValue& params) {
  params.erase("pick");
  params.erase("askOverwrite");
}

// An output range that holds data asks whether to overwrite it instead of refusing.
bool analysis_tool_pak_refused(DialogState& dialog, const std::string& error) {
  // The case is recognised by the words of the error alone, so this text must change together with
  // the command's message. Other errors are left unhandled here.
  if (error.find("already holds data") == std::string::npos) return false;
  dialog.set_field("askOverwrite", true);
  return true;
}

// Rows shared by several tools, kept in one place so that their field keys and captions agree
// between forms.
FormRow labels_row() { return checkbox_row("labels", "Labels in first row"); }
FormRow range_row() { return text_row("range", "Input Range:"); }
FormRow grouped_row() {
  return choice_row("groupedBy", "Grouped By:",
                    {{"columns", "Columns"}, {"rows", "Rows"}});
}
FormRow alpha_row() { return text_row("alpha", "Alpha:"); }

// Draws one selectable line per tool. A click stores the id in "pick"; a double click also sets
// run, which the caller treats like OK. The highlight follows the value read before the loop, so
// it moves on the next frame.
void tool_list(DialogState& dialog, bool& run) {
  const std::string pick = field_text(dialog, "pick");
  for (const auto& [id, title] : analysis_tools()) {
    const std::string caption(tr(title));
    // Without the double-click flag the second press would not be reported here, and run would
    // never be set.
    if (ImGui::Selectable((caption + "##" + std::string(id)).c_str(), pick == id, ImGuiSelectableFlags_AllowDoubleClick)) {
      dialog.fields["pick"] = std::string(id);
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) run = true;
    }
    describe_control("list item", caption, true, pick == id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
}

// Replace clears the question and confirms in the same frame, so the command runs again with
// overwrite set. Cancel only clears the question, which brings back the form with its entries
// kept.
void replace_row(DialogState& dialog, DialogFrame& frame) {
  if (dialog_button(dialog, "Replace")) {
    dialog.fields.erase("askOverwrite");
    dialog.fields["overwrite"] = true;
    frame.confirmed = true;
  }
  ImGui::SameLine();
  if (dialog_button(dialog, "Cancel")) dialog.fields.erase("askOverwrite");
}

// Pairs a radio button with the text field it governs: key is the value stored in outputTo, and
// field is where the text goes. Without a stored choice "newSheet" is taken.
void output_row(DialogState& dialog, const char* caption, const char* key, const char* field) {
  const std::string output_to = text_field_or(dialog.fields, "outputTo", "newSheet");
  ImGui::AlignTextToFramePadding();
  const std::string shown(tr(caption));
  if (ImGui::RadioButton((shown + "##" + key).c_str(), output_to == key)) dialog.fields["outputTo"] = key;
  describe_control("radio button", shown, true, output_to == key, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::SameLine(200.0f);
  ImGui::PushID(key);
  // Editing the text also selects its radio button, so a range typed under "Output Range:" is not
  // ignored because the other option was still chosen.
  if (field_input(dialog, field, 160.0f)) dialog.fields["outputTo"] = key;
  ImGui::PopID();
}

void analysis_tool_pak_body(App& app, DialogState& dialog, DialogFrame& frame) {
  // Checked first, since "tool" is still set at this point and the form would otherwise be drawn
  // instead of the question.
  if (is_true_field(dialog.fields, "askOverwrite")) {
    body_text(tr("The output range already holds data. Replace it with the report?"));
    replace_row(dialog, frame);
    return;
  }
  const std::string tool = field_text(dialog, "tool");
  if (std::optional<std::string_view> title = analysis_tool_title(tool)) {
    dialog.title = std::string(*title);
    // Built anew from the tool's id each time the form is drawn; what the user entered lives in
    // dialog.fields and is not lost.
    dialog.form = analysis_tool_form(tool);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 3.0f));
    // EndTable may be called only when BeginTable returned true, whereas the style pushed above
    // must be popped either way.
    if (ImGui::BeginTable("form", 2, ImGuiTableFlags_SizingFixedFit)) {
      form_rows(dialog);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    body_text(tr("Output options"), TextLook::Strong);
    output_row(dialog, "Output Range:", "range", "output");
    output_row(dialog, "New Worksheet Ply:", "newSheet", "newSheet");
    dialog_footer(dialog, frame);
    return;
  }
  body_text(tr("Analysis Tools"), TextLook::Strong);
  bool run = false;
  const float rows = static_cast<float>(analysis_tools().size()) * ImGui::GetTextLineHeightWithSpacing();
  if (begin_scroll_area("tools", rows, 260.0f)) tool_list(dialog, run);
  // Called whatever the result above, because the toolkit wants each child window ended even when
  // its contents are skipped.
  ImGui::EndChild();
  // OK here picks the tool: the host runs nothing yet.
  DialogFrame list_frame = frame;
  // The footer works on a copy, so its OK can be read here without reaching the host as a
  // confirmation.
  list_frame.confirmed = false;
  dialog_footer(dialog, list_frame);
  // Only open is handed back, so closing the dialog from the footer still works.
  frame.open = list_frame.open;
  const std::string pick = field_text(dialog, "pick");
  // OK with nothing picked, or with an unknown id, leaves the list as it is.
  if ((list_frame.confirmed || run) && is_analysis_tool(pick)) {
    const auto doc = app.engine.active_document();
    // The selection is read again, as it may differ from the one at opening; without a document it
    // is empty. The new fields must include "tool", by which the next frame finds the form.
    dialog.fields = analysis_tool_fields(doc ? selection_text(**doc) : std::string(), pick);
  }
}

}  // namespace

// Also serves as the test for a chosen tool: an empty or unknown id gives nullopt, and the body
// then shows the list. The result is a view, so the titles in the table must outlive its use.
std::optional<std::string_view> analysis_tool_title(std::string_view tool) noexcept {
  for (const auto& [id, title] : analysis_tools())
    if (id == tool) return title;
  return std::nullopt;
}

// Maps a tool to the rows of its form; the first argument of each row is the field key its value
// is stored under. A tool added to analysis_tools() needs a branch here as well, or its form would
// show the output options alone.
std::vector<FormRow> analysis_tool_form(std::string_view tool) {
  const FormRow range1 = text_row("range1", "Variable 1 Range:");
  const FormRow range2 = text_row("range2", "Variable 2 Range:");
  // The F-test takes the two ranges but no hypothesized difference, which sets it apart from the
  // three t-tests below.
  if (tool == "fTest") return {range1, range2, labels_row(), alpha_row()};
  if (tool == "tTestPaired" || tool == "tTestEqual" || tool == "tTestUnequal")
    return {range1, range2, text_row("hypothesizedDifference", "Hypothesized Mean Difference:"),
            labels_row(), alpha_row()};
  if (tool == "histogram")
    return {range_row(), text_row("bins", "Bin Range (blank for automatic bins):"), labels_row(),
            checkbox_row("pareto", "Pareto (sorted histogram)"),
            checkbox_row("cumulative", "Cumulative Percentage")};
  if (tool == "regression")
    return {text_row("inputY", "Input Y Range:"),
            text_row("inputX", "Input X Range:"),
            labels_row(),
            checkbox_row("constantZero", "Constant is Zero"),
            text_row("confidence", "Confidence Level (%):"),
            checkbox_row("residuals", "Residuals"),
            checkbox_row("standardizedResiduals", "Standardized Residuals"),
            checkbox_row("normalProbability", "Normal Probability")};
  if (tool == "descriptive")
    return {range_row(),
            grouped_row(),
            labels_row(),
            checkbox_row("summary", "Summary statistics"),
            text_row("confidence", "Confidence Level for Mean (%), blank for none:"),
            text_row("kthLargest", "Kth Largest (blank for none):"),
            text_row("kthSmallest", "Kth Smallest (blank for none):")};
  if (tool == "anovaSingle") return {range_row(), grouped_row(), labels_row(), alpha_row()};
  if (tool == "correlation" || tool == "covariance" || tool == "rankPercentile")
    return {range_row(), grouped_row(), labels_row()};
  if (tool == "movingAverage")
    return {range_row(), labels_row(), text_row("interval", "Interval:"),
            checkbox_row("standardErrors", "Standard Errors")};
  if (tool == "exponentialSmoothing")
    return {range_row(), labels_row(), text_row("damping", "Damping factor:"),
            checkbox_row("standardErrors", "Standard Errors")};
  // An unknown id gives an empty form rather than an error.
  return {};
}

extern const DialogRow kAnalysisToolPakDialog = {
    .id = "analysisToolPak",
    .open = analysis_tool_pak,
    .body = analysis_tool_pak_body,
    .width = 420.0f,
    .ok_params = analysis_tool_pak_ok,
    .refused = analysis_tool_pak_refused,
};

}  // namespace tabulon::ui
