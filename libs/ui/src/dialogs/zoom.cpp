// Zoom: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog zoom(DialogOpening& o) {
  const unsigned percent = o.sheet ? o.sheet->zoom : 100u;
  return DialogState::with_command(o.id, "Zoom", "view.zoom",
                                   {choice_row("preset", "Magnification",
                                               {{"200", "200%"},
                                                {"100", "100%"},
                                                {"75", "75%"},
                                                {"50", "50%"},
                                                {"25", "25%"}}),
                                    number_row("percent", "Custom (%):")},
                                   {{"percent", percent}});
}

// A preset chosen is also the custom percentage.
void zoom_field_set(DialogState& dialog, const std::string& field, const JsonValue& value) {
  if (field != "preset" || !value.is_string()) return;
  if (auto percent = decimal_number(value.get<std::string>()))
    dialog.fields["percent"] = std::move(*percent);
}

// The preset only feeds the percentage: the command takes the percentage alone.
void zoom_ok(JsonValue& params) {
  const auto preset = params.find("preset");
  if (preset == params.end()) return;
  if (preset->is_string() && !params.contains("percent"))
    params["percent"] = decimal_number(preset->get<std::string>()).value_or(JsonValue(100));
  params.erase("preset");
}

}  // namespace

extern const DialogRow kZoomDialog = {
    .id = "zoom", .open = zoom, .ok_params = zoom_ok, .field_set = zoom_field_set};

}  // namespace tabulon::ui
