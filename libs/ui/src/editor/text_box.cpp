// Editing a text box in place: at most one is open, and it is stored before anything else
// changes what the user works on.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "editor/text_box_editor.hpp"
#include "grid/objects.hpp"
#include "sent/editor_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/string_input.hpp"

namespace tabulon::ui {
namespace {

constexpr std::string_view kProtectedSheet =
    "The cell or chart you're trying to change is on a protected sheet.";
constexpr std::string_view kSheetNoLongerActive = "The text box's worksheet is no longer active.";
constexpr const char* kEditorArea = "##tabulon.text_box_area";
constexpr float kEditorInset = 4.0f;
constexpr float kEditorPoints = 14.0f;

// The id is hashed from the area window's own seed, so it equals the one InputTextMultiline gets
// when drawn directly in that window. Before the area has first been drawn there is no window, and
// 0, ImGui's id for no item, comes back.
ImGuiID editor_field_id() {
  ImGuiWindow* area = ImGui::FindWindowByName(kEditorArea);
  return area != nullptr ? area->GetID(kTextBoxEditorId.data()) : 0;
}

// A save chord of this frame: "file.saveAs" for command+Shift+S (tested first), "file.save"
// for command+S.
std::string_view save_chord(const std::vector<RawEvent>& events) {
  // A later chord overwrites an earlier one: Ctrl+S then Ctrl+Shift+S in one frame gives
  // "file.saveAs". Empty means no chord.
  std::string_view found;
  for (const RawEvent& event : events) {
    const auto* key = std::get_if<KeyEvent>(&event);
    if (!key || !key->pressed || key->modifiers.alt) continue;
    // The physical key decides when it is known; the key's own value only stands in when the
    // position is None.
    const Key at = key->position != Key::None ? key->position : key->key;
    if (at != Key::S || !(key->modifiers.command || key->modifiers.ctrl)) continue;
    found = key->modifiers.shift ? "file.saveAs" : "file.save";
  }
  return found;
}

}  // namespace

// Both open edits are stored before anything is looked up, because storing runs commands that may
// change the document the lookups read. False means no edit was opened.
bool App::begin_text_box_edit(std::uint32_t shape_id) {
  if (!commit_editor()) return false;
  if (auto refused = commit_text_box()) {
    widgets.message_box = MessageBox{kTextBoxTitle, error_detail(*refused)};
    return false;
  }
  auto doc = engine.active_document();
  if (!doc) return false;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return false;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  const auto shape =
      std::find_if(sheet.shapes.begin(), sheet.shapes.end(), [&](const model::Shape& s) {
        return s.id == shape_id && s.kind == model::ShapeKind::TextBox;
      });
  if (shape == sheet.shapes.end()) return false;
  // Tested after the shape is found, so an id that is not a text box here fails without a message.
  if (sheet.protection) {
    widgets.message_box = MessageBox{kTextBoxTitle, std::string(kProtectedSheet)};
    return false;
  }
  // Typed and initial text start equal, which lets commit_text_box tell whether there is anything
  // to store. The document id and sheet index tie the edit to where it was opened.
  editing.text_box_edit =
      TextBoxEdit{shape->text, shape->text, (*doc)->id, book.active_sheet, shape_id, true};
  grid_panel.selected_chart = shape_id;
  grid_panel.drag = GridDrag{};
  editing.entry_mode = EntryMode::Edit;
  return true;
}

// An empty result means stored, unchanged or nothing open. A string is the refusal, and then the
// edit is open again with its typed text.
std::optional<std::string> App::commit_text_box() {
  // Taken out first, so a nested call made while the command runs finds no edit and returns at
  // once. Each refusal below has to move it back, or the typed text is lost.
  std::optional<TextBoxEdit> edit = std::exchange(editing.text_box_edit, std::nullopt);
  if (!edit) return std::nullopt;
  auto doc = engine.active_document();
  if (!doc || (*doc)->id != edit->document_id || (*doc)->workbook->active_sheet != edit->sheet) {
    editing.text_box_edit = std::move(edit);
    return std::string(kSheetNoLongerActive);
  }
  // Text typed and then undone, such as "abc" to "abcd" and back, runs no command.
  if (edit->text != edit->initial_text) {
    SentCommand store = sent::store_text_box(edit->shape_id, edit->text);
    auto stored = engine.run(store.id, std::move(store.params));
    if (!stored) {
      editing.text_box_edit = std::move(edit);
      return std::move(stored).error();
    }
  }
  // Reached only on success; after a refusal the entry mode stays as it was, matching the edit
  // still open.
  editing.entry_mode = EntryMode::Ready;
  apply_ui_requests();
  return std::nullopt;
}

// Drops the typed text without running a command. ImGui's focus is not touched here, so the
// pre-pass calls release_text_box_focus as well.
void App::cancel_text_box_edit() {
  editing.text_box_edit.reset();
  editing.entry_mode = EntryMode::Ready;
}

void App::text_box_pre_pass() {
  if (!editing.text_box_edit) return;
  // Escape is looked for before the mouse, so with both in one frame the edit is dropped, not
  // stored. Shift+Escape does not count, as the modifiers must be empty.
  for (const RawEvent& event : frame_events()) {
    const auto* key = std::get_if<KeyEvent>(&event);
    if (key && key->pressed && key->key == Key::Escape && key->modifiers == Modifiers{}) {
      cancel_text_box_edit();
      release_text_box_focus();
      editing.keys_used_in_frame = ImGui::GetFrameCount();  // the grid does not see this Escape
      return;
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  // Refers into the stored optional, which commit_text_box empties, so it must not be read after
  // that call.
  const TextBoxEdit& edit = *editing.text_box_edit;
  for (int button = 0; button < 3; ++button) {
    if (!ImGui::IsMouseClicked(button)) continue;
    const ImVec2 at = io.MouseClickedPos[button];
    // Compares with the rectangle text_box_editor last recorded, edges included. While the box is
    // not drawn rect_valid is false and a press anywhere counts as outside.
    const bool within = edit.rect_valid && at.x >= edit.rect[0] && at.x <= edit.rect[2] && at.y >= edit.rect[1] &&
                        at.y <= edit.rect[3];
    if (within) return;
    // A refused commit leaves the edit open, so the field keeps its focus and the user can go on
    // typing.
    if (auto refused = commit_text_box())
      widgets.message_box = MessageBox{kTextBoxTitle, error_detail(*refused)};
    else
      release_text_box_focus();
    return;
  }
}

void release_text_box_focus() {
  const ImGuiID field = editor_field_id();
  if (field != 0 && ImGui::GetActiveID() == field) ImGui::ClearActiveID();
}

void text_box_editor(App& app, const grid::GridGeometry& g, const model::Sheet& sheet) {
  // The edit is held locally while drawing. A return below either moves it back or, when the shape
  // is gone, lets it end.
  std::optional<TextBoxEdit> edit = std::exchange(app.editing.text_box_edit, std::nullopt);
  if (!edit) return;
  auto doc = app.engine.active_document();
  // Another workbook or sheet: hidden until the next press, whose commit reports the change.
  if (!doc || (*doc)->id != edit->document_id || (*doc)->workbook->active_sheet != edit->sheet) {
    app.editing.text_box_edit = std::move(edit);
    return;
  }
  const auto shape = std::ranges::find_if(sheet.shapes, [&](const model::Shape& s) {
    return s.id == edit->shape_id && s.kind == model::ShapeKind::TextBox;
  });
  if (shape == sheet.shapes.end()) {
    // The shape is gone: the edit closes with nothing to store.
    app.editing.entry_mode = EntryMode::Ready;
    release_text_box_focus();
    return;
  }
  // Read outside the drawing branch, so saving also works while the box is scrolled out of view;
  // it is acted on once the edit is back in the App.
  const std::string_view save = save_chord(app.frame_events());
  const grid::RectF box = grid::anchor_screen_rect(g, sheet, shape->anchor);
  // Inset by 4 pixels a side, whatever the zoom, then clipped to the cells: a box from 100 to 200
  // gives a field from 104 to 196.
  grid::RectF r = paint::intersect(grid::RectF{box.left + kEditorInset, box.top + kEditorInset,
                                               box.right - kEditorInset, box.bottom - kEditorInset},
                                   g.cells);
  // Mirroring reverses the order of the edges, so the old right edge supplies the new left and the
  // width stays positive.
  if (g.right_to_left) r = grid::RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom};
  // Scrolled away or too small: a box from 100 to 106 insets to 104 and 102, a negative width. The
  // edit stays open undrawn.
  if (r.width() <= 0.0f || r.height() <= 0.0f) {
    edit->rect_valid = false;
  } else {
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav;
    ImGui::SetNextWindowPos(ImVec2(r.left, r.top));
    ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    if (ImGui::Begin(kEditorArea, nullptr, flags)) {
      // Cleared only once the window is really drawn, so a box that starts out of view still takes
      // the focus when it appears. Every text box shares one field id, so without ClearActiveID
      // ImGui could carry on the previous edit's state.
      if (edit->just_began) {
        // A fresh caret and an empty undo history for this edit.
        ImGui::ClearActiveID();
        ImGui::SetWindowFocus();
        ImGui::SetKeyboardFocusHere();
        edit->just_began = false;
      }
      const float size = kEditorPoints * g.scale;
      // The field edits edit->text in place: capacity() + 1 counts the terminating null, and the
      // resize callback grows the string when typing needs more.
      ImGui::PushFont(font_for_text("ui", size, edit->text));
      (void)ImGui::InputTextMultiline(kTextBoxEditorId.data(), edit->text.data(), edit->text.capacity() + 1,
                                      ImVec2(r.width(), r.height()), ImGuiInputTextFlags_CallbackResize, grow_string,
                                      &edit->text);
      ImGui::PopFont();
    }
    // ImGui wants End after every Begin, even one that returned false, so it stands outside the
    // branch along with the pop of both style variables.
    ImGui::End();
    ImGui::PopStyleVar(2);
    edit->rect = {r.left, r.top, r.right, r.bottom};
    edit->rect_valid = true;
  }
  app.editing.text_box_edit = std::move(edit);
  if (save.empty()) return;
  // Saving keeps the edit open with its text as typed, so the edit is set aside meanwhile.
  std::optional<TextBoxEdit> open = std::exchange(app.editing.text_box_edit, std::nullopt);
  // With no edit in the App, a commit_text_box reached from the command has nothing to store or
  // close.
  app.dispatch(save);
  // An edit opened during the command wins over the one set aside.
  if (!app.editing.text_box_edit) app.editing.text_box_edit = std::move(open);
}

}  // namespace tabulon::ui
