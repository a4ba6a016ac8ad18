// The form rows, the button rows and the generic form body. Rows write a field only when the
// user changes it, so drawing a form never creates a field; bodies re-read every field each
// frame, which is what lets `ui.dialog.set` change them between frames.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/drag_field.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/drag_field.hpp"
#include "widgets/string_input.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr float kFieldWidth = 320.0f;
constexpr float kComboWidth = 300.0f;
constexpr float kRowGap = 8.0f;

// A text box over the field's value text; the new text is stored as a JSON string.
// The form's first field takes the keyboard when the dialog opens, so typing goes into it.
void text_box(DialogState& dialog, const std::string& field, ImGuiInputTextFlags flags, bool multiline, bool first) {
  const auto found = dialog.fields.find(field);
  std::string text = found != dialog.fields.end() ? value_text(*found) : std::string();
  const std::string id = "##" + field;
  let_go_if_set_outside(id.c_str(), text);
  // Asked before the box, so that the box has the keyboard on the frame the dialog shows.
  if (first && !dialog.keyboard_placed) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(kFieldWidth);
  flags |= ImGuiInputTextFlags_CallbackResize;
  const bool changed =
      multiline ? ImGui::InputTextMultiline(id.c_str(), text.data(), text.capacity() + 1,
                                            ImVec2(kFieldWidth, ImGui::GetTextLineHeight() * 4.0f +
                                                                    ImGui::GetStyle().FramePadding.y * 2.0f),
                                            flags, grow_string, &text)
                : ImGui::InputText(id.c_str(), text.data(), text.capacity() + 1, flags, grow_string, &text);
  if (first && ImGui::IsItemActive()) dialog.keyboard_placed = true;
  describe_control("text field", field, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (changed) dialog.set_field(field, text);
}

void label_cell(const FormRow& row) {
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(form_row_text(row).c_str());
  ImGui::TableNextColumn();
}

void text_control(DialogState& dialog, const FormRow& row, bool first) {
  label_cell(row);
  text_box(dialog, row.field, ImGuiInputTextFlags_None, row.field == "text", first);
}

void password_control(DialogState& dialog, const FormRow& row, bool first) {
  label_cell(row);
  ImGui::PushID(row.field.c_str());
  text_box(dialog, row.field, dialog.show_password ? ImGuiInputTextFlags_None : ImGuiInputTextFlags_Password, false,
           first);
  const std::string show(tr("Show password"));
  ImGui::Checkbox(show.c_str(), &dialog.show_password);
  describe_control("checkbox", show, true, dialog.show_password, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::PopID();
}

// A number dragged or typed: a click puts the caret in it, as in a text field.
void number_control(DialogState& dialog, const FormRow& row, bool first) {
  label_cell(row);
  const auto found = dialog.fields.find(row.field);
  double value = found != dialog.fields.end() && found->is_number() ? found->get<double>() : 0.0;
  ImGui::SetNextItemWidth(kFieldWidth);
  const std::string id = "##" + row.field;
  let_go_if_set_outside(id.c_str(), value);
  const bool changed = ImGui::DragScalar(id.c_str(), ImGuiDataType_Double, &value, 0.5f, nullptr, nullptr, "%.10g");
  click_types_into_drag();
  if (first) first_field_takes_keyboard(dialog);
  describe_control("number field", row.field, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (changed) dialog.set_field(row.field, std::isfinite(value) ? JsonValue(value) : JsonValue());
}

void choice_control(DialogState& dialog, const FormRow& row) {
  label_cell(row);
  const auto found = dialog.fields.find(row.field);
  const std::string current = found != dialog.fields.end() ? value_text(*found) : std::string();
  const bool has_value = found != dialog.fields.end();
  ImGui::PushID(row.field.c_str());
  if (dialog.name == "dataValidation") {
    std::string shown;
    for (const auto& [value, caption] : row.options)
      if (has_value && value == current) shown = tr(caption);
    ImGui::SetNextItemWidth(kComboWidth);
    if (ImGui::BeginCombo("##choice", shown.c_str())) {
      for (const auto& [value, caption] : row.options)
        if (ImGui::Selectable(std::string(tr(caption)).c_str(), has_value && value == current))
          dialog.set_field(row.field, value);
      ImGui::EndCombo();
    }
    describe_control("combo box", form_row_text(row), true, std::nullopt, ImGui::GetItemRectMin(),
                     ImGui::GetItemRectMax());
  } else {
    for (const auto& [value, caption] : row.options) {
      const bool selected = has_value && value == current;
      const std::string text(tr(caption));
      if (ImGui::RadioButton(text.c_str(), selected)) dialog.set_field(row.field, value);
      describe_control("radio button", text, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
  }
  ImGui::PopID();
}

void checkbox_control(DialogState& dialog, const FormRow& row) {
  ImGui::TableNextColumn();
  ImGui::TableNextColumn();
  const auto found = dialog.fields.find(row.field);
  bool ticked = found != dialog.fields.end() && found->is_boolean() && found->get<bool>();
  ImGui::PushID(row.field.c_str());
  const std::string label = form_row_text(row);
  const bool toggled = ImGui::Checkbox(label.c_str(), &ticked);
  ImGui::PopID();
  describe_control("checkbox", label, true, ticked, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (toggled) dialog.set_field(row.field, ticked);
}

void note_control(const FormRow& row) {
  ImGui::TableNextColumn();
  ImGui::TableNextColumn();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kFieldWidth);
  ImGui::TextUnformatted(form_row_text(row).c_str());
  ImGui::PopTextWrapPos();
}

// A button filled with the accent colour, its caption in the ink that reads on it in this look
// (white on the light look's deep teal, a deep ink on the dark look's bright one).
bool primary_button(DialogState& dialog, const std::string& label) {
  const ImU32 fill = paint::UiPalette::current().accent;
  const ImVec4 accent = ImGui::ColorConvertU32ToFloat4(fill);
  ImGui::PushStyleColor(ImGuiCol_Button, accent);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(accent.x * 0.9f, accent.y * 0.9f, accent.z * 0.9f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(accent.x * 0.8f, accent.y * 0.8f, accent.z * 0.8f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(paint::UiPalette::ink_on(fill)));
  const bool clicked = dialog_button(dialog, label.c_str());
  ImGui::PopStyleColor(4);
  return clicked;
}

float button_width(const std::string& label) {
  return std::max(96.0f, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f);
}

// Buttons laid out from the right edge: the first stands rightmost. `draw` is called with
// each button's index once the cursor is where it goes.
template <typename Draw>
void right_to_left_row(std::span<const std::string> labels, Draw draw) {
  ImGui::Dummy(ImVec2(0.0f, kRowGap));
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float total = 0.0f;
  for (const std::string& label : labels) total += button_width(label);
  total += spacing * static_cast<float>(labels.size() > 0 ? labels.size() - 1 : 0);
  const float right = ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, total);
  const float y = ImGui::GetCursorPosY();
  float x = right;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    x -= button_width(labels[i]);
    ImGui::SetCursorPos(ImVec2(x, y));
    draw(i);
    x -= spacing;
  }
}

}  // namespace

std::string form_row_text(const FormRow& row) {
  std::string text(tr(row.label));
  const std::size_t open = text.find('{');
  const std::size_t close = open == std::string::npos ? open : text.find('}', open);
  if (close != std::string::npos)
    text.replace(open, close - open + 1, row.detail);
  else if (!row.detail.empty())
    text += "\n" + row.detail;  // a heading key: its detail goes on the lines below
  return text;
}

std::string value_text(const JsonValue& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::string field_text(const DialogState& dialog, std::string_view field) {
  const auto found = dialog.fields.find(std::string(field));
  return found != dialog.fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool dialog_button(DialogState& dialog, const char* key, bool enabled) {
  // A caller's label is a key, or a text it translated and padded itself; the button's id
  // stays what the caller gave, so it is the same button in every language.
  const std::string label(key[0] == ' ' ? std::string_view(key) : tr(key));
  const std::string id = label + "##" + key;
  const float width = std::max(96.0f, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f);
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(id.c_str(), ImVec2(width, 0.0f));
  ImGui::EndDisabled();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  dialog.buttons.push_back(DialogButton{std::string(control_name(label)), min.x, min.y, max.x - min.x, max.y - min.y});
  describe_control("button", label, enabled, std::nullopt, min, max);
  return clicked && enabled;
}

bool mark_button(const char* name, ButtonMark mark) {
  const float side = ImGui::GetFrameHeight();
  ImGui::PushID(name);
  const bool clicked = ImGui::Button("##mark", ImVec2(side, side));
  ImGui::PopID();
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  describe_control("button", name, true, std::nullopt, lo, hi);
  const float inset = side * 0.3f;
  const ImVec2 a(lo.x + inset, lo.y + inset), b(hi.x - inset, hi.y - inset);
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  switch (mark) {
    case ButtonMark::Cross:
      draw.AddLine(a, b, ink, 1.5f);
      draw.AddLine(ImVec2(a.x, b.y), ImVec2(b.x, a.y), ink, 1.5f);
      break;
    case ButtonMark::Up:
      draw.AddTriangleFilled(ImVec2((a.x + b.x) / 2.0f, a.y), ImVec2(b.x, b.y), ImVec2(a.x, b.y), ink);
      break;
    case ButtonMark::Down:
      draw.AddTriangleFilled(ImVec2(a.x, a.y), ImVec2(b.x, a.y), ImVec2((a.x + b.x) / 2.0f, b.y), ink);
      break;
  }
  return clicked;
}

void dialog_footer(DialogState& dialog, DialogFrame& frame) {
  const std::string labels[] = {"   " + std::string(tr("OK")) + "   ",
                                " " + std::string(tr("Cancel")) + " "};
  right_to_left_row(labels, [&](std::size_t i) {
    if (i == 0) {
      if (primary_button(dialog, labels[0])) frame.confirmed = true;
    } else if (dialog_button(dialog, labels[1].c_str())) {
      frame.open = false;
    }
  });
  // Enter is OK only while the dialog has the keyboard, not a message box over it.
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
      (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
    frame.confirmed = true;
}

void dialog_close_row(DialogState& dialog, DialogFrame& frame) {
  const std::string labels[] = {" " + std::string(tr("Close")) + " "};
  right_to_left_row(labels, [&](std::size_t) {
    if (dialog_button(dialog, labels[0].c_str())) frame.open = false;
  });
}

void dialog_solve_row(DialogState& dialog, DialogFrame& frame) {
  const std::string labels[] = {"  " + std::string(tr("Solve")) + "  ",
                                " " + std::string(tr("Close")) + " "};
  right_to_left_row(labels, [&](std::size_t i) {
    if (i == 0) {
      if (!primary_button(dialog, labels[0])) return;
      const auto found = dialog.fields.find("objective");
      std::string objective = found != dialog.fields.end() ? value_text(*found) : std::string();
      const auto first = objective.find_first_not_of(" \t\r\n\f\v");
      if (first != std::string::npos) frame.confirmed = true;
    } else if (dialog_button(dialog, labels[1].c_str())) {
      frame.open = false;
    }
  });
}

namespace {

// The text of the box of that id while it has the keyboard; none otherwise.
std::optional<std::string> active_box_text(const char* id) {
  const ImGuiID box = ImGui::GetID(id);
  const ImGuiInputTextState* state = ImGui::GetInputTextState(box);
  if (!state || ImGui::GetActiveID() != box) return std::nullopt;
  std::string shown(static_cast<std::size_t>(state->CurLenA), '\0');
  ImTextStrToUtf8(shown.data(), static_cast<int>(shown.size()) + 1, state->TextW.Data, state->TextW.Data + state->CurLenW);
  return shown;
}

}  // namespace

void let_go_if_set_outside(const char* id, std::string_view text, bool any_case) {
  const std::optional<std::string> shown = active_box_text(id);
  if (!shown) return;
  const bool same = any_case ? core::eq_ignore_ascii_case(*shown, text) : *shown == text;
  if (!same) ImGui::ClearActiveID();
}

void let_go_if_set_outside(const char* id, double value) {
  // A number field holds a text box only while it is typed in; a drag keeps its own state.
  if (!ImGui::TempInputIsActive(ImGui::GetID(id))) return;
  const std::optional<std::string> shown = active_box_text(id);
  if (!shown) return;
  // A text that reads as no number yet ("", "-") is typing under way.
  char* end = nullptr;
  const double typed = std::strtod(shown->c_str(), &end);
  if (end != shown->c_str() && typed != value) ImGui::ClearActiveID();
}

void first_field_takes_keyboard(DialogState& dialog) {
  // Only the frame's first field asks: a later request would take the keyboard from it.
  static int asked_in_frame = -1;
  if (dialog.keyboard_placed || asked_in_frame == ImGui::GetFrameCount()) return;
  asked_in_frame = ImGui::GetFrameCount();
  if (ImGui::IsItemActive()) dialog.keyboard_placed = true;
  else ImGui::SetKeyboardFocusHere(-1);
}

void field_keeps_keyboard() {
  // Not while a button is pressed: taking the keyboard then would take the click from it.
  if (!ImGui::IsAnyItemActive() && !ImGui::IsAnyMouseDown()) ImGui::SetKeyboardFocusHere(-1);
}

void form_rows(DialogState& dialog) {
  // A row may change the form (a choice that rebuilds it): draw this frame's rows.
  const std::vector<FormRow> rows = dialog.form;
  bool first_field = true;
  for (const FormRow& row : rows) {
    ImGui::TableNextRow();
    switch (row.kind) {
      case FormRowKind::Text: text_control(dialog, row, std::exchange(first_field, false)); break;
      case FormRowKind::Password: password_control(dialog, row, std::exchange(first_field, false)); break;
      case FormRowKind::Number: number_control(dialog, row, std::exchange(first_field, false)); break;
      case FormRowKind::Choice: choice_control(dialog, row); break;
      case FormRowKind::Checkbox: checkbox_control(dialog, row); break;
      case FormRowKind::Note: note_control(row); break;
    }
  }
}

void form_body(App&, DialogState& dialog, DialogFrame& frame) {
  if (!dialog.form.empty()) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 3.0f));
    if (ImGui::BeginTable("form", 2, ImGuiTableFlags_SizingFixedFit)) {
      form_rows(dialog);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  dialog_footer(dialog, frame);
}

void close_row_body(App&, DialogState& dialog, DialogFrame& frame) { dialog_close_row(dialog, frame); }

void data_validation_body(App& app, DialogState& dialog, DialogFrame& frame) {
  const auto text_or = [&](const char* field, const char* fallback) {
    const auto found = dialog.fields.find(field);
    return found != dialog.fields.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
  };
  dialog.form = data_validation_dialog(text_or("type", "any"), text_or("operator", "between"));
  form_body(app, dialog, frame);
}

}  // namespace tabulon::ui
