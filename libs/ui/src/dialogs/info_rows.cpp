// The small pieces information bodies are made of: texts in their looks, the JSON viewer, the
// action-log list, the command list of the palette and the scroll area they sit in.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

using engine::JsonValue;

namespace {

// Upper limit on the rows journal_list offers; journal_line counts back from the end of the log,
// so the rows beyond it are the oldest ones.
constexpr std::size_t kJournalRows = 500;

// Null means "keep the current font": Plain and Weak return it, Weak differing in colour alone, so
// callers test before pushing. Sizes follow the current font: at 16, Heading asks for 21.6 and
// Small for 13.6.
ImFont* look_font(TextLook look, std::string_view text) {
  const float size = ImGui::GetFontSize();
  switch (look) {
    case TextLook::Strong: return font_for_text("ui-bold", size, text);
    case TextLook::Italic: return font_for_text("cell-italic", size, text);
    case TextLook::Mono: return font_for_text("mono", size, text);
    case TextLook::Heading: return font_for_text("ui-bold", size * 1.35f, text);
    case TextLook::Small: return font_for_text("ui", size * 0.85f, text);
    case TextLook::Plain:
    case TextLook::Weak: break;
  }
  return nullptr;
}

}  // namespace

// Weak takes the disabled text colour even when a colour is passed. One style colour at most is
// pushed, and the test before the pop must cover exactly the same cases as the two pushes, or
// ImGui's style stack goes out of balance.
void body_text(std::string_view text, TextLook look, std::optional<ImU32> colour) {
  ImFont* font = look_font(look, text);
  if (font) ImGui::PushFont(font);
  if (look == TextLook::Weak) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  else if (colour) ImGui::PushStyleColor(ImGuiCol_Text, *colour);
  // Both ends are passed because a string_view need not end in a zero byte; the text is also not
  // read as a format, so a "%" shows as it is.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (look == TextLook::Weak || colour) ImGui::PopStyleColor();
  if (font) ImGui::PopFont();
  describe_control("text", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// Plain text made to act as a link: it is drawn first, then its hover state adds the underline,
// the hand cursor and the tip. The result is true in the frame where the left button goes down
// over it, not on release.
bool body_link(std::string_view text, std::string_view tip) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  const bool hovered = ImGui::IsItemHovered();
  // Taken while the text is still the last item; the underline and the description both use this
  // rectangle.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  if (hovered) {
    ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, hi.y), hi, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The length goes with the pointer since the tip may lack a closing zero, and the fixed format
    // keeps a "%" in it literal.
    if (!tip.empty()) ImGui::SetTooltip("%.*s", static_cast<int>(tip.size()), tip.data());
  }
  describe_control("link", text, true, std::nullopt, lo, hi);
  return hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
}

// Edits a copy of the field and writes back when the user changes it. A number 5 set from outside
// therefore stays a number until edited, after which the field holds a text. The result tells the
// caller of an edit in this frame, which insert_picture_body relies on.
bool field_input(DialogState& dialog, const char* field, float width) {
  std::array<char, 2048> buffer{};
  // A value that is no text (a number set from outside) shows as its JSON text.
  const auto found = dialog.fields.find(field);
  const std::string shown = found == dialog.fields.end() || found->is_null() ? std::string() : value_text(*found);
  // copy adds no closing zero; the zeroed buffer and the byte held back provide it, so at most
  // 2047 bytes are shown.
  shown.copy(buffer.data(), buffer.size() - 1);
  ImGui::SetNextItemWidth(width);
  // ImGui hides what follows "##" but still uses it for the id, so fields in the same id scope
  // need different names.
  const std::string id = std::string("##") + field;
  let_go_if_set_outside(id.c_str(), buffer.data());
  const bool changed = ImGui::InputText(id.c_str(), buffer.data(), buffer.size());
  first_field_takes_keyboard(dialog);
  if (changed) dialog.fields[field] = std::string(buffer.data());
  describe_control("text field", field, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return changed;
}

// Must be called inside an open table of at least two columns: it starts a row, then puts the
// label in the first column and the input in the second.
void labelled_field_input(DialogState& dialog, const char* label, const char* field, float width) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  body_text(tr(label));
  ImGui::TableNextColumn();
  field_input(dialog, field, width);
}

// Callers must call EndChild whatever this returns, as BeginChild requires. max_height may not be
// below 64, the lower bound of the clamp. With a vertical padding of 8 and a maximum of 360,
// content of 100 gives 116, content of 10 gives 64 and content of 400 gives 360.
bool begin_scroll_area(const char* id, float content_height, float max_height) {
  const float padding = ImGui::GetStyle().WindowPadding.y * 2.0f;
  const float height = std::clamp(content_height + padding, 64.0f, max_height);
  return ImGui::BeginChild(id, ImVec2(std::max(64.0f, ImGui::GetContentRegionAvail().x), height), true);
}

// A missing value reads "null", the same as a JSON null; a present one is indented by two spaces.
std::string json_view_text(const std::optional<JsonValue>& value) {
  return value ? value->dump(2) : JsonValue().dump();
}

void json_value_view(const std::optional<JsonValue>& value) {
  const std::string text = json_view_text(value);
  // The height is measured in the font body_text will draw with; measured in the interface font,
  // the area could come out too tall or too short.
  ImFont* mono = look_font(TextLook::Mono, text);
  if (mono) ImGui::PushFont(mono);
  const float height = ImGui::CalcTextSize(text.c_str()).y;
  if (mono) ImGui::PopFont();
  if (begin_scroll_area("json_view", height, 360.0f)) body_text(text, TextLook::Mono);
  ImGui::EndChild();
}

void payload_body(App&, DialogState& dialog, DialogFrame&) { json_value_view(dialog.payload); }

std::size_t journal_rows(const engine::Engine& engine) noexcept {
  return std::min(engine.action_log.size(), kJournalRows);
}

// Row 0 is the newest: with 10 actions it reads index 9, and row 9 reads index 0. The row must be
// below the log's size, or the unsigned subtraction wraps round; journal_rows keeps it so.
std::string journal_line(const engine::Engine& engine, std::size_t row) {
  const engine::RecordedAction& action = engine.action_log[engine.action_log.size() - 1 - row];
  return action.id + " " + action.params.dump();
}

void journal_list(const engine::Engine& engine) {
  const std::size_t rows = journal_rows(engine);
  const float row_height = ImGui::GetTextLineHeightWithSpacing();
  if (begin_scroll_area("journal", row_height * static_cast<float>(rows), 360.0f)) {
    // Only the rows in view are written out: a long log costs no more than a short one.
    ImGuiListClipper clipper;
    // The clipper places rows by this one height, so each must be a single line; dump() without an
    // indent writes the parameters without line breaks.
    clipper.Begin(static_cast<int>(rows), row_height);
    while (clipper.Step())
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
        body_text(journal_line(engine, static_cast<std::size_t>(row)), TextLook::Mono);
  }
  ImGui::EndChild();
}

// A click both selects the entry and confirms the dialog in the same frame. dialog.selected is a
// position in this list of matches, so it means another entry once the list changes.
void command_list(const std::vector<PaletteEntry>& matches, DialogState& dialog, DialogFrame& frame) {
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const PaletteEntry& entry = matches[i];
    const std::string text = entry.label + "    " + entry.menu_path;
    // The position serves as id, so two entries with the same label and menu path stay separate
    // items.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(text.c_str(), dialog.selected == i, 0, ImVec2(480.0f, 20.0f))) {
      dialog.selected = i;
      frame.confirmed = true;
    }
    ImGui::PopID();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", entry.id.c_str());
    describe_control("list item", text, true, dialog.selected == i, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
}

}  // namespace tabulon::ui
