/*
 * Builds the grid's context menus from fixed tables, draws them as immediate-mode popups and
 * carries out the entry clicked. What is open is held in `app.grid_panel.popups`: each frame
 * grid_menus_frame reads those requests, and a menu stays until its request is cleared by a
 * choice, Escape or a press outside. The drawing helpers only report the clicked entry;
 * run_grid_menu_entry acts on it once the popup area has ended. An object's request must still be
 * set at that moment, because the entry takes its target from it.
 */
#include "grid/grid_menus.hpp"

#include <imgui.h>

#include <algorithm>

#include "grid/grid_actions.hpp"
#include "grid/grid_state.hpp"
#include "grid/popup_area.hpp"
#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/chart_types.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::grid {
namespace {

using engine::JsonValue;

// column_header_entries relies on Insert being at index 4 here, so adding or moving an entry above
// it means changing that number too.
constexpr GridMenuEntry kColumnHeaderMenu[] = {
    {"Cut", {"edit.cut"}},
    {"Copy", {"edit.copy"}},
    {"Paste", {"edit.paste"}},
    {"-", {}},
    {"Insert", {"home.insertColumns"}},
    {"Delete", {"home.deleteColumns"}},
    {"Clear Contents", {"edit.clearContents"}},
    {"-", {}},
    {"Column Width\u2026", {"columnWidth"}, MenuAction::Dialog},
    {"AutoFit Column Width", {"home.autofitColumnWidth"}},
    {"Hide", {"home.hideColumns"}},
    {"Unhide", {"home.unhideColumns"}},
    {"Sort A to Z", {"data.sortAscending"}},
    {"Group", {"data.group"}},
};

// Insert has to stay at index 4 here as well, for row_header_entries.
constexpr GridMenuEntry kRowHeaderMenu[] = {
    {"Cut", {"edit.cut"}},
    {"Copy", {"edit.copy"}},
    {"Paste", {"edit.paste"}},
    {"-", {}},
    {"Insert", {"home.insertRows"}},
    {"Delete", {"home.deleteRows"}},
    {"Clear Contents", {"edit.clearContents"}},
    {"-", {}},
    {"Row Height\u2026", {"rowHeight"}, MenuAction::Dialog},
    {"AutoFit Row Height", {"home.autofitRowHeight"}},
    {"Hide", {"home.hideRows"}},
    {"Unhide", {"home.unhideRows"}},
    {"Group", {"data.group"}},
};

// cell_menu_entries counts on "Insert…" being at index 5. New Comment and New Note open the same
// dialog and differ only in the `threaded` parameter, which is built when the entry is chosen.
constexpr GridMenuEntry kCellMenu[] = {
    {"Cut", {"edit.cut"}},
    {"Copy", {"edit.copy"}},
    {"Paste", {"edit.paste"}},
    {"Paste Special\u2026", {"pasteSpecial"}, MenuAction::Dialog},
    {"-", {}},
    {"Insert\u2026", {"insertCells"}, MenuAction::Dialog},
    {"Delete\u2026", {"deleteCells"}, MenuAction::Dialog},
    {"Clear Contents", {"edit.clearContents"}},
    {"-", {}},
    {"Filter by Selected Cell's Value", {"data.filterBy"}, MenuAction::FilterByValue},
    {"Sort A to Z", {"data.sortAscending"}},
    {"Sort Z to A", {"data.sortDescending"}},
    {"-", {}},
    {"New Comment", {"comment", [] { return JsonValue{{"threaded", true}}; }}, MenuAction::Dialog},
    {"New Note", {"comment", [] { return JsonValue{{"threaded", false}}; }}, MenuAction::Dialog},
    {"-", {}},
    {"Format Cells\u2026", {"formatCells"}, MenuAction::Dialog},
    {"Pick From Drop-down List\u2026", {"pickList"}, MenuAction::Dialog},
    {"Define Name\u2026", {"defineName"}, MenuAction::Dialog},
    {"Link\u2026", {"insertLink"}, MenuAction::Dialog},
};

// The objects' menus: what each kind adds, then the object's order and its removal.
constexpr GridMenuEntry kChartEntries[] = {
    {"Change Chart Type", {"chart.set"}, MenuAction::ChartTypes},
    {"Select Data\u2026", {"selectData"}, MenuAction::ChartDialog},
    {"Format Chart Area\u2026", {"formatChart"}, MenuAction::ChartPane},
};
constexpr GridMenuEntry kTextBoxEntries[] = {{"Edit Text", {"shape.setText"}, MenuAction::EditText}};
// Shared by charts, text boxes, images and shapes. The first two entries go all the way to the
// front or back through the `toFront` and `toBack` parameters of the one-step commands.
constexpr GridMenuEntry kOrderAndDelete[] = {
    {"Bring to Front", {"arrange.bringForward", [] { return JsonValue{{"toFront", true}}; }}, MenuAction::OnObject},
    {"Send to Back", {"arrange.sendBackward", [] { return JsonValue{{"toBack", true}}; }}, MenuAction::OnObject},
    {"-", {}},
    {"Delete", {"object.delete"}, MenuAction::OnObject},
};
// A complete menu by itself: object_menu adds no order entries to it.
constexpr GridMenuEntry kSlicerMenu[] = {
    {"Clear Filter", {"slicer.clear"}, MenuAction::OnSlicer},
    {"-", {}},
    {"Delete", {"slicer.delete"}, MenuAction::OnSlicer},
};

// insert_copied_entry picks from this table by position, so the order is fixed. The first two send
// the same command under different labels; the third opens a dialog.
constexpr GridMenuEntry kInsertCopied[] = {
    {"Insert Cut Cells", {"home.insertCopiedCells"}},
    {"Insert Copied Cells", {"home.insertCopiedCells"}},
    {"Insert Copied Cells\u2026", {"insertPaste"}, MenuAction::Dialog},
};

// The entries of a table with the insert-copied entry after the one at `after`.
std::vector<GridMenuEntry> with_insert_copied(std::span<const GridMenuEntry> table, std::size_t after,
                                              const engine::Engine& engine) {
  std::vector<GridMenuEntry> out(table.begin(), table.end());
  // `insert` places an element before its iterator, hence the + 1: with `after` 4 the extra entry
  // lands at index 5, directly below Insert. When the clipboard allows no entry, the table is
  // returned as it is.
  if (const GridMenuEntry* extra = insert_copied_entry(engine)) out.insert(out.begin() + static_cast<long>(after) + 1, *extra);
  return out;
}

// The active cell's shown value as the filter of its column.
void filter_by_value(App& app) {
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  const core::CellRef cell = doc->selection.active;
  const model::Workbook& book = *doc->workbook;
  // The shown text and the filter state are both read before any command runs, since the command
  // below may change the sheet.
  std::string text;
  bool has_filter = false;
  if (book.active_sheet < book.sheets.size()) {
    const model::Sheet& sheet = *book.sheets[book.active_sheet];
    text = engine::display::shown_text(book, sheet, cell.row, cell.col);
    has_filter = sheet.autofilter.has_value();
  }
  // A sheet that already has an autofilter keeps it. Otherwise one is asked for first, so that the
  // values sent next have a filter to act on.
  if (!has_filter) (void)app.run_command("data.filter", JsonValue::object());
  sent::send(app, sent::filter_values(core::column_letters(cell.col), std::span(&text, 1)));
}

// Draws the entries as buttons at least `button` large; returns the one clicked.
const GridMenuEntry* menu_buttons(std::span<const GridMenuEntry> entries, ImVec2 button) {
  // The result points into `entries`, so the caller's storage has to outlive its use. Null means
  // nothing was clicked this frame.
  const GridMenuEntry* chosen = nullptr;
  const Language language = current_language_or_english();
  int index = 0;
  for (const GridMenuEntry& entry : entries) {
    // Counted for separators too, so a button's number is its place in the table, starting at 1,
    // and no two buttons of a menu share one.
    ++index;
    if (entry.label == "-") {
      ImGui::Separator();
      continue;
    }
    // Only the drawn text is translated; the separator test above compares the untranslated key.
    const std::string_view label = tr(language, entry.label);
    if (plain_text_button(index, label, button)) chosen = &entry;
    // ImGui reports the rectangle of the last item, so it has to be read before anything else is
    // submitted.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    if (entry.action != MenuAction::ChartTypes) {
      describe_control("menu item", label, true, std::nullopt, lo, hi);
      continue;
    }
    // An entry that opens a list beside the menu says so with an arrow at its right edge.
    const float side = std::min(10.0f, hi.y - lo.y), middle = (lo.y + hi.y) / 2.0f;
    // The arrow is a square of at most 10 units, centred in height and 4 units from the right
    // edge. In a button from y 100 to 120 it spans 105 to 115.
    paint_icon(*ImGui::GetWindowDrawList(), ImVec2(hi.x - side - 4.0f, middle - side / 2.0f),
               ImVec2(hi.x - 4.0f, middle + side / 2.0f), IconKind::ChevronRight, paint::UiPalette::current().text);
    describe_control("menu", label, true, std::nullopt, lo, hi);
  }
  return chosen;
}

// The menu's area with its entries; returns the area and runs the entry chosen.
PopupArea menu_area(App& app, const char* id, ImVec2 at, std::span<const GridMenuEntry> entries, float width,
                    bool& ran) {
  begin_menu_area(id, at);
  // An item without height that holds the window open to the wanted width; the padding on both
  // sides is taken off because ImGui adds it around the content.
  ImGui::Dummy(ImVec2(width - 2.0f * ImGui::GetStyle().WindowPadding.x, 0.0f));
  const GridMenuEntry* chosen = menu_buttons(entries, ImVec2(width - 10.0f, 20.0f));
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
  const PopupArea area = end_popup_area();
  // The entry runs after the area has ended, so whatever it opens isn't begun inside the menu's
  // window. `ran` is only ever set to true, so callers start it at false.
  if (chosen) {
    ran = true;
    run_grid_menu_entry(app, *chosen);
  }
  return area;
}

// The request says which header menu should be open; the book remembers which one was showing and
// since when, which clicked_outside needs.
void header_menu_frame(App& app, GridState& state) {
  GridPopupRequests& requests = app.grid_panel.popups;
  PopupBook& book = state.popup_book;
  using Header = GridPopupRequests::Header;
  if (requests.header_menu == Header::Closed) {
    // Forgetting the kind makes the next opening, even of the same kind, take a new opening time.
    book.header_for = Header::Closed;
    return;
  }
  // True on a menu's first frame, and also when a request switches straight from a column to a row
  // menu.
  if (book.header_for != requests.header_menu) {
    book.header_for = requests.header_menu;
    book.header_opened_at = ImGui::GetTime();
  }
  const auto close = [&] {
    requests.header_menu = Header::Closed;
    book.header_for = Header::Closed;
  };
  // Tested before drawing, so a menu closed by Escape or by the window losing focus isn't shown
  // once more.
  if (!book.window_focused || frame_key_pressed(app, Key::Escape)) return close();
  const bool columns = requests.header_menu == Header::Column;
  const std::vector<GridMenuEntry> entries =
      columns ? column_header_entries(app.engine) : row_header_entries(app.engine);
  bool ran = false;
  const auto [x, y] = requests.header_anchor;
  const PopupArea area = menu_area(app, "header_menu", ImVec2(x, y), entries, 190.0f, ran);
  if (ran || clicked_outside(area, book.header_opened_at)) close();
}

void cell_menu_frame(App& app) {
  GridPopupRequests& requests = app.grid_panel.popups;
  if (!requests.cell_menu) return;
  if (frame_key_pressed(app, Key::Escape)) return requests.cell_menu.reset();
  const std::vector<GridMenuEntry> entries = cell_menu_entries(app.engine);
  bool ran = false;
  const auto [x, y] = *requests.cell_menu;
  const PopupArea area = menu_area(app, "cell_context", ImVec2(x, y), entries, 200.0f, ran);
  // Unlike the header menu, this one closes on a press outside and keeps no opening time.
  if (ran || pressed_outside(area)) requests.cell_menu.reset();
}

// The chart types beside an object menu, left of it where the window's edge leaves no room.
void chart_types_beside(App& app, const PopupArea& menu, std::uint32_t chart, bool& ran, PopupArea& area) {
  const float width = 170.0f;
  // In a window 1000 wide, a menu from 700 to 900 has no room for 170 more on its right, so the
  // list starts at 530; with its right edge at 800 the list would start there.
  const float left = menu.rect.right + width > ImGui::GetIO().DisplaySize.x ? menu.rect.left - width : menu.rect.right;
  begin_popup_area("object_menu_types", ImVec2(left, menu.rect.top), false, false, true);
  ImGui::Dummy(ImVec2(width - 2.0f * ImGui::GetStyle().WindowPadding.x, 0.0f));
  int index = 0;
  for (const MenuItem& entry : kChartTypeGallery) {
    const std::string_view label = tr(entry.label);  // type names, as the ribbon's gallery shows them
    const bool clicked = plain_text_button(++index, label, ImVec2(width - 10.0f, 20.0f));
    describe_control("menu item", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (!clicked) continue;
    // Sent from within the loop, which goes on so that the remaining types are still drawn this
    // frame.
    app.dispatch(sent::on_chart(entry.target, chart));
    ran = true;
  }
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
  area = end_popup_area();
}

void object_menu_frame(App& app) {
  GridPopupRequests& requests = app.grid_panel.popups;
  if (!requests.object_menu) return;
  if (frame_key_pressed(app, Key::Escape)) return requests.object_menu.reset();
  // A copy, because running an entry may change the live request; comparing the two afterwards
  // shows whether it did.
  const GridPopupRequests::ObjectMenu request = *requests.object_menu;
  // The text box flag outranks the kind, so a text box gets its own menu whatever its kind says.
  const std::vector<GridMenuEntry> entries = object_menu(request.text_box ? "textBox" : request.kind);
  bool ran = false;
  const auto [x, y] = request.anchor;
  const bool types_open = request.chart_types;
  const PopupArea area = menu_area(app, "object_menu", ImVec2(x, y), entries, 200.0f, ran);
  PopupArea types;
  // Uses the state from before this frame's click, so a list just asked for first appears on the
  // next frame.
  if (!ran && types_open) chart_types_beside(app, area, request.id, ran, types);
  // With the list open, a press counts as outside only if it misses both areas; otherwise pressing
  // a chart type would close the menu.
  const bool outside = pressed_outside(area) && (!types_open || pressed_outside(types));
  // Choosing Change Chart Type opens its list and keeps the menu.
  if (requests.object_menu && requests.object_menu->chart_types != types_open) return;
  // Reached with `ran` set also when Change Chart Type is chosen while its list is already open:
  // the flag doesn't change then, and the menu closes.
  if (ran || outside) requests.object_menu.reset();
}

}  // namespace

std::span<const GridMenuEntry> column_header_menu() noexcept { return kColumnHeaderMenu; }
std::span<const GridMenuEntry> row_header_menu() noexcept { return kRowHeaderMenu; }
std::span<const GridMenuEntry> cell_menu() noexcept { return kCellMenu; }
std::span<const GridMenuEntry> insert_copied_entries() noexcept { return kInsertCopied; }

// A chart gets its 3 entries, a separator and the 4 shared ones, 8 in all; an image or plain shape
// gets just the shared 4.
std::vector<GridMenuEntry> object_menu(std::string_view kind) {
  if (kind == "slicer") return {std::begin(kSlicerMenu), std::end(kSlicerMenu)};
  std::vector<GridMenuEntry> out;
  if (kind == "chart") out.assign(std::begin(kChartEntries), std::end(kChartEntries));
  else if (kind == "textBox") out.assign(std::begin(kTextBoxEntries), std::end(kTextBoxEntries));
  else if (kind != "image" && kind != "shape") return {};
  // Only after entries of the object's own, so that the menu of an image doesn't begin with a
  // separator.
  if (!out.empty()) out.push_back({"-", {}});
  out.insert(out.end(), std::begin(kOrderAndDelete), std::end(kOrderAndDelete));
  return out;
}

// The pointer leads into a static table and stays valid; null means the menu gets no such entry.
const GridMenuEntry* insert_copied_entry(const engine::Engine& engine) {
  if (!engine.clipboard) return nullptr;
  const engine::Clipboard& clip = *engine.clipboard;
  const core::RangeRef& r = clip.selection;
  const bool whole_rows = r.start.col == 0 && r.end.col == core::kLastCol;
  const bool whole_cols = r.start.row == 0 && r.end.row == core::kLastRow;
  // Exactly one of the two must hold. Rows 3 to 5 across all columns are whole lines; a copy of
  // the entire sheet satisfies both tests and is treated as a block of cells.
  const bool whole_lines = whole_rows != whole_cols;
  auto active = engine.active_document();
  // A cut made in another document doesn't count here and is offered under the "Copied" labels.
  const bool cut_here = clip.cut && active && (*active)->id == clip.document;
  // Cut whole rows or columns can be inserted directly; for a cut block of cells there is no
  // entry.
  if (cut_here) return whole_lines ? &kInsertCopied[0] : nullptr;
  return whole_lines ? &kInsertCopied[1] : &kInsertCopied[2];
}

std::vector<GridMenuEntry> column_header_entries(const engine::Engine& engine) {
  return with_insert_copied(kColumnHeaderMenu, 4, engine);
}
std::vector<GridMenuEntry> row_header_entries(const engine::Engine& engine) {
  return with_insert_copied(kRowHeaderMenu, 4, engine);
}
std::vector<GridMenuEntry> cell_menu_entries(const engine::Engine& engine) { return with_insert_copied(kCellMenu, 5, engine); }

// Entries that act on an object do nothing when no object menu is open.
void run_grid_menu_entry(App& app, const GridMenuEntry& entry) {
  const std::optional<GridPopupRequests::ObjectMenu> object = app.grid_panel.popups.object_menu;
  switch (entry.action) {
    case MenuAction::OnObject:
      if (object) app.dispatch(sent::on_object(entry.target, object->kind, object->id));
      return;
    case MenuAction::OnSlicer:
      if (object) app.dispatch(sent::on_slicer(entry.target, object->id));
      return;
    case MenuAction::ChartDialog:
      if (object) app.open_dialog(std::string(entry.target.id), JsonValue{{"chart", object->id}});
      return;
    case MenuAction::ChartPane:
      if (!object) return;
      // The pane is opened by its id alone, so the chart it concerns is passed on by making it the
      // selected one.
      app.grid_panel.selected_chart = object->id;
      app.panes.task_pane = std::string(entry.target.id);
      return;
    case MenuAction::ChartTypes:
      // Has to write to the live request: `object` is a copy, and object_menu_frame looks for the
      // change in the original.
      if (app.grid_panel.popups.object_menu) app.grid_panel.popups.object_menu->chart_types = true;
      return;
    case MenuAction::EditText:
      if (object) (void)app.begin_text_box_edit(object->id);
      return;
    case MenuAction::Dialog:
      app.open_dialog(std::string(entry.target.id), entry.target.make_params());
      return;
    case MenuAction::FilterByValue:
      filter_by_value(app);
      return;
    case MenuAction::Command:
      break;
  }
  // The clipboard commands go through the app's own functions; every other plain command is
  // dispatched.
  if (entry.target.id == "edit.cut" || entry.target.id == "edit.copy") return app.copy_to_clipboard(entry.target.id);
  if (entry.target.id == "edit.paste") return app.paste();
  app.dispatch(entry.target);
}

// Each call checks its own request and returns early when there is none, so this can run every
// frame. Only the list drop-down needs the geometry.
void grid_menus_frame(App& app, GridState& state, const GridGeometry& g) {
  header_menu_frame(app, state);
  cell_menu_frame(app);
  object_menu_frame(app);
  list_dropdown_frame(app, state, g);
}

}  // namespace tabulon::ui::grid
