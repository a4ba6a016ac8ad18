// A toolkit text field editing a std::string in place: the resize callback grows the string
// as the user types, so no text is ever cut short.
//
//   ImGui::InputText("##name", text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
//                    grow_string, &text);
#pragma once

#include <imgui.h>

#include <string>

namespace tabulon::ui {

/// The resize callback of a field whose user data is the std::string it edits.
inline int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

}  // namespace tabulon::ui
