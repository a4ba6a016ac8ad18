// The dialog host: the one open dialog in its modal window, drawn by its body each frame,
// submitted as one command on OK, and settled back into the slot, handed to a dialog opened
// meanwhile, or replaced by the dialog it was opened from.
#include <imgui.h>
#include <imgui_internal.h>

#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "dialogs/dialog_table.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/modal.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr const char* kPictureMoved =
    "Return to the original worksheet to insert this picture, or cancel and choose another cell.";

// The whole text as a decimal number; null when it is not finite.
std::optional<JsonValue> decimal_number(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return std::isfinite(value) ? JsonValue(value) : JsonValue();
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

std::string text_or(const JsonValue& object, const char* name, const char* fallback) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

bool is_true(const JsonValue& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// "a, b,,c" -> ["A", "B", "", "C"]
JsonValue column_list(const std::string& text) {
  JsonValue columns = JsonValue::array();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string piece = trimmed(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    for (char& c : piece)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    columns.push_back(std::move(piece));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return columns;
}

// Paste Special's letter keys choose what to paste while no text field has the keyboard. The
// letters are taken out of this frame's input so that nothing else reads them.
void paste_special_keys(App& app, DialogState& dialog) {
  ImGuiContext& context = *ImGui::GetCurrentContext();
  if (context.ActiveId != 0 || ImGui::GetIO().WantTextInput) return;
  const std::vector<RawEvent>& events = app.frame_events();
  bool altgr = false;
  for (const RawEvent& event : events)
    if (const auto* key = std::get_if<KeyEvent>(&event); key && key->key == Key::RightAlt) altgr = true;
  std::string removed;
  for (const RawEvent& event : events) {
    const auto* key = std::get_if<KeyEvent>(&event);
    if (!key || key->modifiers.ctrl || key->modifiers.command || key->modifiers.super) continue;
    if (key->modifiers.alt && altgr) continue;
    char letter = 0;
    switch (key->key) {
      case Key::C: letter = 'c'; break;
      case Key::E: letter = 'e'; break;
      case Key::F: letter = 'f'; break;
      case Key::T: letter = 't'; break;
      case Key::V: letter = 'v'; break;
      default: continue;
    }
    if (!key->pressed) continue;
    removed.push_back(letter);
    if (key->repeat) continue;
    switch (letter) {
      case 'c': dialog.set_field("what", "comments"); break;
      case 'f': dialog.set_field("what", "formulas"); break;
      case 't': dialog.set_field("what", "formats"); break;
      case 'v': dialog.set_field("what", "values"); break;
      case 'e': {
        const auto found = dialog.fields.find("transpose");
        dialog.set_field("transpose", found != dialog.fields.end() && found->is_boolean() ? !found->get<bool>() : true);
        break;
      }
    }
  }
  // One typed letter per counted press, in either case.
  ImVector<ImWchar>& typed = ImGui::GetIO().InputQueueCharacters;
  for (const char letter : removed) {
    for (int i = 0; i < typed.Size; ++i) {
      if (typed[i] == static_cast<ImWchar>(letter) || typed[i] == static_cast<ImWchar>(letter - 'a' + 'A')) {
        typed.erase(typed.Data + i);
        break;
      }
    }
  }
}

// The active document and sheet must still be those the picture dialog was opened on.
bool picture_origin_holds(const App& app, const DialogState& dialog) {
  const auto doc = app.engine.active_document();
  if (!doc && !dialog.origin) return true;
  if (!doc || !dialog.origin) return false;
  return (*doc)->id == dialog.origin->document && (*doc)->workbook->active_sheet == dialog.origin->sheet;
}

void submit(App& app, DialogState& dialog, DialogFrame& frame) {
  if (dialog.name == "insertPicture" && !picture_origin_holds(app, dialog)) {
    app.widgets.message_box = MessageBox{dialog.title, kPictureMoved};
    frame.confirmed = false;
    return;
  }
  if (!dialog.command) {
    frame.open = false;
    return;
  }
  auto done = app.run_command_tracking_copy(*dialog.command, dialog_command_params(dialog));
  if (done) {
    frame.open = false;
    if (dialog.name == "solver") {
      app.open_dialog("solverResults", std::move(*done));
    } else if (dialog.name == "openPassword") {
      if (const auto path = dialog.fields.find("path"); path != dialog.fields.end() && path->is_string())
        app.note_recent_file(path->get<std::string>(), *done);
    }
    return;
  }
  const std::string& error = done.error();
  if (dialog.name == "analysisToolPak" && error.find("already holds data") != std::string::npos) {
    dialog.set_field("askOverwrite", true);
    return;
  }
  if (dialog.name == "openPassword") dialog.set_field("password", "");
  app.widgets.message_box = MessageBox{dialog.title, error_detail(error)};
}

}  // namespace

void settle_dialog(App& app, DialogState current, bool open) {
  if (!app.dialog) {
    if (open) {
      app.dialog = std::move(current);
    } else if (current.parent) {
      app.dialog = std::move(*current.parent);
    }
    return;
  }
  if (open && current.name != "goTo") {
    app.dialog->parent = std::make_unique<DialogState>(std::move(current));
  } else if (!app.dialog->parent) {
    app.dialog->parent = std::move(current.parent);
  }
}

DialogState DialogState::make(std::string id, std::string title, JsonValue fields) {
  DialogState state;
  state.name = std::move(id);
  state.title = std::move(title);
  if (fields.is_object()) state.fields = std::move(fields);
  return state;
}

DialogState DialogState::with_command(std::string id, std::string title, std::string command,
                                      std::vector<FormRow> form, JsonValue fields) {
  DialogState state = make(std::move(id), std::move(title), std::move(fields));
  state.command = std::move(command);
  state.form = std::move(form);
  return state;
}

void DialogState::set_field(const std::string& field, JsonValue value) {
  if (name == "zoom" && field == "preset" && value.is_string()) {
    if (auto percent = decimal_number(value.get<std::string>())) fields["percent"] = std::move(*percent);
  }
  fields[field] = std::move(value);
}

JsonValue dialog_command_params(const DialogState& dialog) {
  JsonValue params = dialog.fields.is_object() ? dialog.fields : JsonValue::object();
  const std::string& id = dialog.name;
  if (id == "zoom") {
    const auto preset = params.find("preset");
    if (preset != params.end() && preset->is_string() && !params.contains("percent"))
      params["percent"] = decimal_number(preset->get<std::string>()).value_or(JsonValue(100));
  } else if (id == "cfQuick") {
    params = JsonValue{{"rule", std::move(params)}};
  } else if (id == "textToColumns") {
    JsonValue delimiters = JsonValue::array();
    if (is_true(params, "tab")) delimiters.push_back("\t");
    if (is_true(params, "semicolon")) delimiters.push_back(";");
    if (is_true(params, "comma")) delimiters.push_back(",");
    if (is_true(params, "space")) delimiters.push_back(" ");
    params["delimiters"] = std::move(delimiters);
  } else if (id == "series") {
    const auto stop = params.find("stop");
    std::optional<JsonValue> number;
    if (stop != params.end() && stop->is_string()) number = decimal_number(stop->get<std::string>());
    if (number) params["stop"] = std::move(*number);
    else params.erase("stop");
  } else if (id == "dataValidation") {
    const std::string type = text_or(params, "type", "any");
    const std::string op = text_or(params, "operator", "between");
    const bool formula_type = type != "any" && type != "list" && type != "custom";
    if (!((op == "between" || op == "notBetween") && formula_type)) params.erase("formula2");
    if (!formula_type) params.erase("operator");
    if (type == "any") params.erase("formula1");
    if (type != "list") params.erase("dropdown");
  } else if (id == "allowEditRanges") {
    const bool remove_password = is_true(params, "removePassword");
    JsonValue kept = JsonValue::object();
    for (auto it = params.begin(); it != params.end(); ++it) {
      if (it.key() == "removePassword") continue;
      if (it->is_string() && trimmed(it->get<std::string>()).empty()) continue;
      kept[it.key()] = *it;
    }
    if (remove_password) kept["password"] = "";
    params = std::move(kept);
  } else if (id == "subtotal" || id == "removeDuplicates") {
    const auto text = params.find("columnsText");
    if (text != params.end() && text->is_string()) {
      const std::string columns = trimmed(text->get<std::string>());
      if (!columns.empty()) params["columns"] = column_list(columns);
    }
  } else if (id == "defineName") {
    for (const char* scope : {"scope", "oldScope"}) {
      const auto found = params.find(scope);
      if (found != params.end() && found->is_string() && found->get<std::string>() == "Workbook") params.erase(scope);
    }
  }
  return params;
}

void dialogs_show(App& app) {
  if (!app.dialog) return;
  // The record leaves the slot while its body runs: a button's command may open another
  // dialog, which then takes the slot.
  DialogState current = std::move(*app.dialog);
  app.dialog.reset();
  if (current.name == "pasteSpecial") paste_special_keys(app, current);
  DialogFrame frame;
  frame.width = dialog_width(current.name);
  const std::string window_id = "dialog_" + current.name;
  const std::string title(tr(current.title));
  bool close_box = true;
  if (begin_modal(window_id.c_str(), title, !app.widgets.message_box, frame.width,
                  std::max(frame.width, kModalMaxWidth), &close_box, -40.0f, false)) {
    current.buttons.clear();
    if (frame.width - 20.0f > 0.0f) ImGui::Dummy(ImVec2(frame.width - 20.0f, 0.0f));
    if (const DialogBody body = find_dialog_body(current.name)) body(app, current, frame);
    else form_body(app, current, frame);
    describe_control("dialog", current.title, true, std::nullopt, ImGui::GetWindowPos(),
                     ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                            ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    if (!app.widgets.message_box && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
      frame.open = false;
  }
  end_modal();
  if (!close_box) frame.open = false;
  if (frame.confirmed) submit(app, current, frame);
  settle_dialog(app, std::move(current), frame.open);
}

}  // namespace tabulon::ui
