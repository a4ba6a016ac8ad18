// Editing a text box in place: at most one is open, and it is stored before anything else
// changes what the user works on.
#include <algorithm>

#include "sent_commands.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

constexpr std::string_view kProtectedSheet =
    "The cell or chart you're trying to change is on a protected sheet.";
constexpr std::string_view kSheetNoLongerActive = "The text box's worksheet is no longer active.";

}  // namespace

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
  if (sheet.protection) {
    widgets.message_box = MessageBox{kTextBoxTitle, std::string(kProtectedSheet)};
    return false;
  }
  editing.text_box_edit =
      TextBoxEdit{shape->text, shape->text, (*doc)->id, book.active_sheet, shape_id, true};
  grid_panel.selected_chart = shape_id;
  grid_panel.drag = GridDrag{};
  editing.entry_mode = EntryMode::Edit;
  return true;
}

std::optional<std::string> App::commit_text_box() {
  std::optional<TextBoxEdit> edit = std::exchange(editing.text_box_edit, std::nullopt);
  if (!edit) return std::nullopt;
  auto doc = engine.active_document();
  if (!doc || (*doc)->id != edit->document_id || (*doc)->workbook->active_sheet != edit->sheet) {
    editing.text_box_edit = std::move(edit);
    return std::string(kSheetNoLongerActive);
  }
  if (edit->text != edit->initial_text) {
    SentCommand store = sent::store_text_box(edit->shape_id, edit->text);
    auto stored = engine.run(store.id, std::move(store.params));
    if (!stored) {
      editing.text_box_edit = std::move(edit);
      return std::move(stored).error();
    }
  }
  editing.entry_mode = EntryMode::Ready;
  apply_ui_requests();
  return std::nullopt;
}

void App::cancel_text_box_edit() {
  editing.text_box_edit.reset();
  editing.entry_mode = EntryMode::Ready;
}

}  // namespace tabulon::ui
