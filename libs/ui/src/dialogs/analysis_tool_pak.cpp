// Data Analysis: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog analysis_tool_pak(DialogOpening& o) {
  const std::string tool = o.param_text("tool").value_or("");
  DialogState d = DialogState::make(o.id, "Data Analysis", {{"tool", ""}, {"pick", tool}});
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
  if (error.find("already holds data") == std::string::npos) return false;
  dialog.set_field("askOverwrite", true);
  return true;
}

}  // namespace

extern const DialogRow kAnalysisToolPakDialog = {
    .id = "analysisToolPak",
    .open = analysis_tool_pak,
    .width = 420.0f,
    .ok_params = analysis_tool_pak_ok,
    .refused = analysis_tool_pak_refused,
};

}  // namespace tabulon::ui
