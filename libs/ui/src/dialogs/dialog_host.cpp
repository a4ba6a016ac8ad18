// The dialog host: the one open dialog in its modal window, drawn from its row.
#include <imgui.h>

#include <algorithm>
#include <span>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_table.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/modal.hpp"

namespace tabulon::ui {
namespace {

// Until a dialog brings its own row it shows its name and closes.
void placeholder_body(DialogState& dialog, bool& open) {
  ImGui::TextUnformatted(dialog.name.c_str());
  ImGui::Separator();
  if (ImGui::Button(tr("dialog.button|Close").data())) open = false;
}

// The text box grows its string as the user types, so no field is ever cut short.
int grow_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

void draw_form(DialogState& dialog, std::span<const DialogFormRow> form) {
  for (const DialogFormRow& row : form) {
    const std::string field(row.field);
    const auto value = dialog.fields.find(field);
    std::string text = value != dialog.fields.end() && value->is_string() ? value->get<std::string>() : std::string();
    if (ImGui::InputText(tr(row.label).data(), text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                         grow_text, &text))
      dialog.set_field(field, text);
  }
}

}  // namespace

bool dialog_button(DialogState& dialog, const char* label) {
  const float width = std::max(96.0f, ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2.0f);
  const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  dialog.buttons.push_back(DialogButton{label, min.x, min.y, max.x - min.x, max.y - min.y});
  return clicked;
}

DialogState DialogState::open(std::string name, engine::JsonValue params) {
  DialogState state;
  const DialogRow* row = find_dialog_row(name);
  state.title = row ? std::string(row->title) : name;
  state.name = std::move(name);
  state.params = std::move(params);
  if (row && row->open) row->open(state);
  return state;
}

std::optional<std::string> DialogState::ok_command() const {
  const DialogRow* row = find_dialog_row(name);
  if (!row || row->ok_command.empty()) return std::nullopt;
  return std::string(row->ok_command);
}

void dialogs_show(App& app) {
  if (!app.dialog) return;
  // The record leaves the slot while its body runs: a button's command may open another
  // dialog, which then takes the slot.
  DialogState current = std::move(*app.dialog);
  app.dialog.reset();
  bool open = true;
  const DialogRow* row = find_dialog_row(current.name);
  if (begin_modal("dialog", current.title, !app.widgets.message_box, row ? row->min_width : kModalMinWidth)) {
    current.buttons.clear();
    if (row) {
      draw_form(current, row->form);
      if (row->body) row->body(app, current, open);
    } else {
      placeholder_body(current, open);
    }
  }
  end_modal();
  if (open && !app.dialog) app.dialog = std::move(current);
}

}  // namespace tabulon::ui
