// The cell editor's begin, commit and cancel, the name box, the notice after an open and the
// workbook's font names.
#include <algorithm>

#include "editor/autocomplete.hpp"
#include "editor/formula_text.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "sent/editor_sends.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

}  // namespace

std::size_t character_count(std::string_view utf8) noexcept {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool App::begin_cell_edit(std::optional<std::string> text, bool in_formula_bar) {
  if (auto refused = commit_text_box()) {
    widgets.message_box = MessageBox{kTextBoxTitle, error_detail(*refused)};
    return false;
  }
  auto doc = engine.active_document();
  if (!doc) return false;
  const engine::Document& document = **doc;
  const model::Workbook& book = *document.workbook;
  if (book.active_sheet >= book.sheets.size()) return false;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  core::CellRef cell = document.selection.active;
  if (auto merged = sheet.merged_range_at(cell.row, cell.col)) cell = merged->start;
  const bool typed = text.has_value();
  const bool spanish = ui.language == Language::Spanish;
  if (!typed) {
    if (sheet.cell_pictures.contains(cell)) return false;
    const std::optional<model::Cell> stored = sheet.cell(cell.row, cell.col);
    text = stored && stored->formula
               ? localize_formula_text(stored->edit_text(), spanish, &book, book.active_sheet)
               : engine::display::edit_text(book, sheet, cell.row, cell.col);
  }
  Editor opened = Editor::make(book.active_sheet, cell, std::move(*text), typed, in_formula_bar);
  opened.semicolons = spanish;
  if (typed && ui.autocomplete && !opened.is_formula_text())
    opened.completion = autocomplete_from_column(sheet, cell.row, cell.col, opened.text);
  opened.refresh_suggestions(candidate_function_names(&book, book.active_sheet, spanish));
  editing.cell_edit = std::move(opened);
  editing.drawn_caret.reset();  // the last edit's, until the box draws this one
  editing.entry_mode = typed ? EntryMode::Enter : EntryMode::Edit;
  return true;
}

bool App::commit_editor(std::int64_t row_step, std::int64_t col_step, bool array, bool fill) {
  if (!editing.cell_edit) return true;
  Editor record = std::move(*editing.cell_edit);
  editing.cell_edit.reset();
  editing.entry_mode = EntryMode::Ready;
  std::string entry = record.text;
  if (record.completion && core::to_lower(*record.completion).starts_with(core::to_lower(record.text)))
    entry = *record.completion;
  const auto refuse = [&](MessageBox box) {
    widgets.message_box = std::move(box);
    record.focus_request = true;
    record.caret_dirty = true;
    editing.cell_edit = std::move(record);
    editing.entry_mode = EntryMode::Edit;
    return false;
  };
  {
    auto doc = engine.active_document();
    const model::Workbook* book = doc ? (*doc)->workbook.get() : nullptr;
    auto stored = delocalize_input(entry, record.semicolons, book, record.sheet, record.cell.row, record.cell.col);
    if (!stored) return refuse(MessageBox{kProgramTitle, stored.error()});
    entry = std::move(*stored);
    // Pointing may have shown another sheet: the entry goes into the edit's own.
    if (book && book->active_sheet != record.sheet && record.sheet < book->sheets.size()) {
      SentCommand back = sent::activate_sheet(record.sheet);
      (void)engine.run(back.id, std::move(back.params));
    }
  }
  // A rule the entry breaks asks first, the editor kept open behind the question: a Stop rule
  // offers Retry (edit on) and Cancel (the cell keeps its value); a Warning asks whether to go
  // on, Yes storing the entry, No editing on, Cancel dropping it; an Information rule stores it
  // on OK and drops it on Cancel.
  if (!fill && !record.past_validation) {
    SentCommand validate = sent::validate_entry(record.cell, entry);
    const auto judged = engine.run(validate.id, std::move(validate.params));
    if (judged && judged->value("ok", true) == false) {
      const std::string style = judged->value("style", "");
      const std::string title = judged->value("title", "");
      MessageBox box{title.empty() ? kProgramTitle : title, judged->value("message", "")};
      const auto store_anyway = [row_step, col_step, array](App& app) {
        if (!app.editing.cell_edit) return;
        app.editing.cell_edit->past_validation = true;
        (void)app.commit_editor(row_step, col_step, array, false);
      };
      if (style == "Warning") {
        box.text += "\n\n" + std::string(tr("Continue?"));
        box.buttons = {"Yes", "No", "Cancel"};
        box.answer = [store_anyway](App& app, std::size_t button) {
          if (button == 0) store_anyway(app);
          else if (button == 2) app.cancel_cell_edit();
        };
      } else if (style == "Information") {
        box.buttons = {"OK", "Cancel"};
        box.answer = [store_anyway](App& app, std::size_t button) {
          if (button == 0) store_anyway(app);
          else app.cancel_cell_edit();
        };
      } else {
        box.buttons = {"Retry", "Cancel"};
        box.answer = [](App& app, std::size_t button) {
          if (button == 1) app.cancel_cell_edit();
        };
      }
      return refuse(std::move(box));
    }
  }
  SentCommand store = fill ? sent::fill_entry(entry) : sent::store_entry(record.cell, entry, array);
  std::expected<JsonValue, std::string> stored = engine.run(store.id, std::move(store.params));
  if (!stored) {
    std::string reason = error_detail(stored.error());
    // A locked cell refuses whatever is typed, so the edit ends here: kept open, it would be
    // stored by the first commit after the sheet is unprotected.
    if (reason == engine::kProtectedSheetMessage) {
      widgets.message_box = MessageBox{kProgramTitle, std::move(reason)};
      return false;
    }
    return refuse(MessageBox{kProgramTitle, std::move(reason)});
  }
  if (row_step != 0 || col_step != 0) move_after_commit(row_step, col_step);
  apply_ui_requests();
  return true;
}

namespace {

// Whether this frame's input pressed the key: a run is of Tabs and ends with Enter, not with
// the arrows that also commit and move.
bool frame_pressed(const std::vector<RawEvent>& events, std::initializer_list<Key> keys) {
  return std::ranges::any_of(events, [&](const RawEvent& event) {
    const auto* key = std::get_if<KeyEvent>(&event);
    return key && key->pressed && std::ranges::find(keys, key->key) != keys.end();
  });
}

}  // namespace

void App::move_after_commit(std::int64_t row_step, std::int64_t col_step) {
  auto doc = engine.active_document();
  if (!doc) return;
  const bool single = (*doc)->selection.ranges.size() == 1 &&
                      (*doc)->selection.ranges.front().start == (*doc)->selection.ranges.front().end;
  const core::CellRef from = (*doc)->selection.active;
  // A run of Tabs holds only while nothing else moved the active cell.
  std::optional<EditingState::TabRun> run = std::exchange(editing.tab_run, std::nullopt);
  if (run && !(run->reached == from)) run.reset();
  SentCommand move = single ? sent::move_active_cell(row_step, col_step)
                            : sent::next_in_selection(row_step > 0 || col_step > 0, col_step != 0);
  if (single && row_step == 1 && col_step == 0 && run && run->first_col != from.col && from.row < core::kLastRow &&
      frame_pressed(frame_events(), {Key::Enter, Key::KeypadEnter})) {
    move = sent::select_cell(core::CellRef{from.row + 1, run->first_col});
  }
  (void)engine.run(move.id, std::move(move.params));
  if (single && row_step == 0 && col_step != 0 && frame_pressed(frame_events(), {Key::Tab})) {
    if (auto after = engine.active_document())
      editing.tab_run = EditingState::TabRun{run ? run->first_col : from.col, (*after)->selection.active};
  }
  grid_panel.reveal_request = 0;  // the grid brings the new active cell into view
}

void App::cancel_cell_edit() {
  editing.cell_edit.reset();
  editing.entry_mode = EntryMode::Ready;
}

std::string App::name_box_text() const {
  auto doc = engine.active_document();
  if (!doc) return {};
  const engine::Document& document = **doc;
  const model::Workbook& book = *document.workbook;
  const core::RangeRef range = document.selection.ranges.empty()
                                   ? core::RangeRef{document.selection.active, document.selection.active}
                                   : document.selection.ranges.back();
  const std::string_view sheet_name =
      book.active_sheet < book.sheets.size() ? std::string_view(book.sheets[book.active_sheet]->name) : "";
  for (const model::DefinedName& name : book.names) {
    std::string reference = name.formula;
    if (reference.starts_with('=')) reference.erase(0, 1);
    std::erase(reference, '$');
    std::string_view address = reference;
    if (const std::size_t bang = reference.find('!'); bang != std::string::npos) {
      std::string_view sheet = std::string_view(reference).substr(0, bang);
      while (sheet.starts_with('\'')) sheet.remove_prefix(1);
      while (sheet.ends_with('\'')) sheet.remove_suffix(1);
      if (!core::eq_ignore_ascii_case(sheet, sheet_name)) continue;
      address = std::string_view(reference).substr(bang + 1);
    }
    if (auto parsed = core::RangeRef::parse_a1(address); parsed && parsed->start == range.start && parsed->end == range.end)
      return name.name;
  }
  const std::uint64_t rows = std::uint64_t{range.end.row} - range.start.row + 1;
  const std::uint64_t cols = std::uint64_t{range.end.col} - range.start.col + 1;
  if (grid_panel.selection_dragging && rows * cols > 1) return std::to_string(rows) + "R x " + std::to_string(cols) + "C";
  return document.selection.active.to_a1();
}

void App::show_open_warnings(const JsonValue& result, bool has_macro_project) {
  widgets.notice.reset();
  std::vector<std::string> warnings;
  if (result.is_object())
    if (const auto list = result.find("warnings"); list != result.end() && list->is_array())
      for (const JsonValue& item : *list)
        if (item.is_string()) warnings.push_back(item.get<std::string>());
  // Only a macro part the workbook keeps brings the macro notice: a warning that merely speaks
  // of macros (a format that cannot hold them, a project dropped) is shown as the warning it is.
  if (has_macro_project) {
    widgets.notice = Notice{"This workbook contains VBA macros. Merrow Tessel keeps them intact when you save, but does not run them.",
                            1, NoticeAction{"Macros\u2026", "macros"}, std::move(warnings)};
    return;
  }
  if (warnings.empty()) return;
  const std::string text = warnings.size() == 1 ? warnings.front()
                                                 : std::to_string(warnings.size()) +
                                                       " items in this file were handled differently. First: " +
                                                       warnings.front();
  widgets.notice = Notice{text, 0, std::nullopt, std::move(warnings)};
}

std::vector<std::string> App::workbook_font_names() const {
  auto doc = engine.active_document();
  if (!doc) return {};
  const model::Workbook& book = *(*doc)->workbook;
  std::vector<std::string> names;
  for (const model::Style& style : book.styles.styles()) names.push_back(style.font.name);
  names.push_back(book.theme.major_font);
  names.push_back(book.theme.minor_font);
  for (const auto& sheet : book.sheets)
    for (const model::Shape& shape : sheet->shapes)
      if (shape.format && shape.format->font) names.push_back(*shape.format->font);
  return names;
}

}  // namespace tabulon::ui
