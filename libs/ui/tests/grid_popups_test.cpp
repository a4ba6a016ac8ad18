// The grid's pop-ups and overlays driven frame by frame: the filter drop-down, the context
// menus and the list drop-down (found by their controls in the frame's descriptions), the
// outline gutter, the tips and the trace arrows (read from the recorded shapes).
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blank_book.hpp"
#include "grid/collect_lists.hpp"
#include "grid/filter_dropdown.hpp"
#include "grid/grid_actions.hpp"
#include "grid/grid_menus.hpp"
#include "grid/grid_state.hpp"
#include "grid/outline_gutter.hpp"
#include "grid/sheet_overlays.hpp"
#include "i18n/translations.hpp"
#include "widgets/keytip_table.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using grid::RectF;

// One command the App reported through its command observer. The id is copied into a string
// because the observer receives it as a string_view, so a record can be read long after the call
// that made it.
struct SentToRouter {
  std::string id;
  JsonValue params;
};

// Base fixture: a headless App on a blank book. The helpers queue input events in the platform and
// then run frames, and the tests read what the last frame left behind: geometry, control
// descriptions, tips, painted shapes and the recorded commands. After a change to the document or
// to App state, run a frame before reading any of these.
class PopupTest : public ::testing::Test {
 protected:
  // The observer is set before the first frames, so sent_ covers the App's whole run. Two frames
  // run here so that g() has a geometry to dereference when the test body, or a derived
  // constructor, starts.
  PopupTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.ui.animations = false;
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      sent_.push_back(SentToRouter{std::string(id), params});
    };
    frames(2);
  }

  // Events injected beforehand are taken up by these frames. Several effects need more than one
  // frame, since a pop-up is measured in its first frame and seen in the next.
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // Runs a command on the engine directly, which sent_ does not record: a test can set a filter
  // this way and still expect sent("data.filterBy") to be empty. The ASSERT leaves this helper
  // alone, so after a failure the calling test goes on. Being a void function, it also lets
  // fixture constructors use the ASSERT, which they could not contain themselves.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  // Layout of the last frame that ran. After an edit, a scroll or a zoom it is out of date until
  // frames() is called, and rectangles copied from it earlier keep their old places.
  const grid::GridGeometry& g() { return *app_.grid->last_geometry; }
  engine::Document& doc() { return **app_.engine.active_document(); }
  // Writable first sheet, reached through the copy-on-write pointers of the workbook and the
  // sheet. Writes here bypass the commands, so they set up states directly, and they show on
  // screen after the next frame.
  model::Sheet& edit_sheet() { return doc().workbook.make_mut().sheets[0].make_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheets[0]; }
  // Parameters of the recorded commands with this id, oldest first. The record is not cleared
  // within a test, so a second Apply is found at index 1 and the sizes count from the start of the
  // test.
  std::vector<JsonValue> sent(std::string_view id) {
    std::vector<JsonValue> out;
    for (const SentToRouter& s : sent_)
      if (s.id == id) out.push_back(s.params);
    return out;
  }
  // Moves the pointer first, so the button goes down at the new place, and leaves it down: a test
  // can look at a drag in progress before it calls release(). Button 0 selects and drags, button 1
  // opens the context menus.
  void press(float x, float y, int button = 0) {
    platform_.inject(PointerMoved{x, y});
    platform_.inject(PointerButton{button, true, {}});
    frames();
  }
  void release(int button = 0) {
    platform_.inject(PointerButton{button, false, {}});
    frames();
  }
  // Takes two frames, one that sees the button down and one that sees it up. What opens on the
  // release may need a further frame before its controls can be read.
  void click(float x, float y, int button = 0) {
    press(x, y, button);
    release(button);
  }
  // Both events are queued before a frame runs. The second frame lets the result of the key, such
  // as a closed pop-up or a moved focus, reach the controls and shapes that the test reads next.
  void key(Key k, Modifiers mods = {}) {
    platform_.inject(KeyEvent{k, 0, true, mods, false, Key::None});
    platform_.inject(KeyEvent{k, 0, false, mods, false, Key::None});
    frames(2);
  }
  void type(std::string text) {
    platform_.inject(TextEvent{std::move(text)});
    frames(2);
  }
  void focus(bool on) {
    platform_.inject(FocusChanged{on});
    frames();
  }
  // Returns copies, so the result stays usable after further frames have replaced the App's own
  // list. The order is that of the frame's descriptions, which the tests compare directly.
  std::vector<ControlDescription> controls(std::string_view role) {
    std::vector<ControlDescription> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role) out.push_back(c);
    return out;
  }
  std::vector<std::string> labels(std::string_view role) {
    std::vector<std::string> out;
    for (const ControlDescription& c : controls(role)) out.push_back(c.label);
    return out;
  }
  // First control with exactly this role and label, or nullopt. Tests that dereference the result
  // unchecked rely on the pop-up being open and drawn in the last frame.
  std::optional<ControlDescription> control(std::string_view role, std::string_view label) {
    for (const ControlDescription& c : controls(role))
      if (c.label == label) return c;
    return std::nullopt;
  }
  // Clicks the middle of the control where the last frame placed it, rounded down to whole
  // coordinates. If the control is missing the test is marked failed and no click is sent, but the
  // caller continues.
  void click_control(std::string_view role, std::string_view label) {
    const auto c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    click(std::floor(c->rect.x + c->rect.width / 2), std::floor(c->rect.y + c->rect.height / 2));
  }
  // Middle of a cell in whole coordinates. Row and column count from zero, so centre(3, 2) is C4.
  std::pair<float, float> centre(std::uint32_t row, std::uint32_t col) {
    const RectF r = g().cell_rect(row, col);
    return {std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2)};
  }

  // Declared before app_, so it is constructed first and outlives the App that it runs.
  HeadlessPlatform platform_;
  App app_;
  std::vector<SentToRouter> sent_;
};

// Tip ids for notes carry the zero-based row and column: the note on D3 is "note_2_3".
bool has_tip(const grid::GridState& state, std::string_view id) {
  return std::ranges::any_of(state.tips, [&](const grid::ShownTip& t) { return t.id == id; });
}

// ---- Filter drop-down ------------------------------------------------------------------------

class FilterDropdownTest : public PopupTest {
 protected:
  // D2:D7 holds a number, "b", "B", a blank, TRUE and "b" again, which gives five different items:
  // one text repeats, and two differ in case alone. The AutoFilter is written straight into the
  // sheet, so no filter command has been recorded when the test begins.
  FilterDropdownTest() {
    run("range.setValues", {{"range", "D1:D7"},
                            {"values", JsonValue::parse(R"([["Head"], [3], ["b"], ["B"], [null], [true], ["b"]])")}});
    edit_sheet().autofilter = model::AutoFilter{*core::RangeRef::parse_a1("D1:D7"), {}};
    frames();
  }
  // Clicks the filter button in D1, row 0 and column 3. The frame after the click gives the pop-up
  // time to be measured and drawn, so its check boxes can be found. The sheet or table must offer
  // a button there.
  void open() {
    const RectF button = grid::filter_button_rect(g(), sheet(), 0, 3);
    click(std::floor((button.left + button.right) / 2), std::floor((button.top + button.bottom) / 2));
    frames();
  }
  // The item check boxes, without the select-all box.
  std::vector<std::string> items() {
    // The select-all box is found by its prefix because its label changes to "(Select All Search
    // Results)" during a search. The check boxes after it are taken as the items. With the
    // drop-down closed there is no such box and the result is empty.
    std::vector<std::string> out = labels("check box");
    const auto all = std::ranges::find_if(out, [](const std::string& l) { return l.starts_with("(Select All"); });
    return all == out.end() ? std::vector<std::string>{} : std::vector<std::string>(all + 1, out.end());
  }
  // Full label of the select-all box, which tells whether a search is narrowing the list, or an
  // empty string when the box is not shown.
  std::string select_all() {
    for (const std::string& l : labels("check box"))
      if (l.starts_with("(Select All")) return l;
    return {};
  }
  bool is_open() { return app_.grid_panel.popups.filter_dropdown.has_value(); }
};

// The order is numbers, texts, booleans, blanks, with "b" listed once although two cells hold it
// and "B" kept as an item of its own.
TEST_F(FilterDropdownTest, ShowsTheColumnsValuesInOrderAndSearchesIgnoringCase) {
  open();
  ASSERT_TRUE(is_open());
  EXPECT_EQ(items(), (std::vector<std::string>{"3", "B", "b", "TRUE", "(Blanks)"}));
  EXPECT_EQ(select_all(), "(Select All)");
  // No click is needed before typing, since the search box has the keyboard when the drop-down
  // opens. The spaces around the B are ignored in the match.
  type(" B ");
  EXPECT_EQ(items(), (std::vector<std::string>{"B", "b", "(Blanks)"}));  // "(blanks)" holds a b too
  EXPECT_EQ(select_all(), "(Select All Search Results)");
  // Three of the five items are shown, so unticking them leaves the hidden 3 and TRUE selected.
  // That gives the count of 2 below and the two values that Apply sends, with blanks false.
  click_control("check box", "(Select All Search Results)");  // off for the shown ones only
  const grid::FilterMemory& memory = *app_.grid->filter_memory;
  EXPECT_EQ(std::ranges::count_if(memory.items, [](const engine::FilterItem& i) { return i.selected; }), 2);
  click_control("button", "Apply");
  ASSERT_EQ(sent("data.filterBy").size(), 1u);
  EXPECT_EQ(sent("data.filterBy")[0], JsonValue::parse(R"({"column":"D","values":["3","TRUE"],"blanks":false})"));
  EXPECT_FALSE(is_open());
}

// Apply sends the checked texts plus a separate blanks flag, but sends clear when nothing is left
// out. The column index given to filter_apply_params counts from zero: 25 is Z, 26 is AA, so 27 is
// AB.
TEST_F(FilterDropdownTest, ApplySendsTheCheckedTextsOrClearsWhenAllAreChecked) {
  open();
  click_control("check box", "(Blanks)");
  click_control("button", "Apply");
  open();  // the sheet's filter now leaves the blanks out
  // The default of true makes the check fail if the box reports no state at all, so a missing
  // state cannot pass for an unchecked box.
  EXPECT_FALSE(control("check box", "(Blanks)")->checked.value_or(true));
  // Ticking the blanks again makes the list complete, so the second Apply sends clear instead of
  // naming the four texts and the blanks.
  click_control("check box", "(Blanks)");
  click_control("button", "Apply");
  const std::vector<JsonValue> filters = sent("data.filterBy");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0], JsonValue::parse(R"({"column":"D","values":["3","B","b","TRUE"],"blanks":false})"));
  EXPECT_EQ(filters[1], JsonValue::parse(R"({"column":"D","clear":true})"));
  // Without an AutoFilter the list is empty and Apply clears.
  EXPECT_EQ(grid::filter_apply_params({}, 27).params, JsonValue::parse(R"({"column":"AB","clear":true})"));
  EXPECT_EQ(grid::select_all_label(""), "(Select All)");
}

// The boxes start checked because the sheet's filter has no criteria yet, so one click on
// select-all empties the list. Enter then leaves the drop-down open and sends nothing, as an empty
// choice would hide every value.
TEST_F(FilterDropdownTest, EnterAppliesOnlyWithACheckedItemAndTabReachesClearFilter) {
  open();
  click_control("check box", "(Select All)");  // nothing checked
  key(Key::Enter);
  EXPECT_TRUE(is_open());
  EXPECT_TRUE(sent("data.filterBy").empty());
  click_control("check box", "TRUE");
  key(Key::Enter);
  EXPECT_FALSE(is_open());
  ASSERT_EQ(sent("data.filterBy").size(), 1u);
  EXPECT_EQ(sent("data.filterBy")[0], JsonValue::parse(R"({"column":"D","values":["TRUE"],"blanks":false})"));

  open();
  // The reopened list has TRUE alone checked. Ticking 3 too shows that Clear Filter ignores the
  // boxes: it sends clear, not the two values.
  click_control("check box", "3");
  for (int i = 0; i < 3; ++i) key(Key::Tab);  // past both sorts to Clear Filter
  key(Key::Enter);
  EXPECT_FALSE(is_open());
  ASSERT_EQ(sent("data.filterBy").size(), 2u);
  EXPECT_EQ(sent("data.filterBy")[1], JsonValue::parse(R"({"column":"D","clear":true})"));
}

// The check marks are built from the sheet's filter when the drop-down opens. Closing it by
// Escape, by losing focus or by a change of sheet drops the marks made since, so the next opening
// starts from the sheet again.
TEST_F(FilterDropdownTest, EscapeAndFocusLossCloseWithoutRunningAndReopenFromTheSheet) {
  // This goes to the engine directly and is not recorded, which is why the test can end by
  // expecting no data.filterBy at all.
  run("data.filterBy", {{"column", "D"}, {"values", JsonValue::parse(R"(["b"])")}, {"blanks", false}});
  frames();
  open();
  const auto checked = [&](std::string_view label) { return control("check box", label)->checked.value_or(false); };
  EXPECT_TRUE(checked("b"));
  EXPECT_TRUE(checked("B"));  // the filter's values match ignoring case
  EXPECT_FALSE(checked("3"));
  click_control("check box", "3");
  EXPECT_TRUE(checked("3"));
  key(Key::Escape);
  EXPECT_FALSE(is_open());
  // The memory must go with the drop-down. If it stayed, the mark on 3 would still be there when
  // the list is opened again.
  EXPECT_FALSE(app_.grid->filter_memory);
  open();
  EXPECT_FALSE(checked("3"));  // the abandoned mark is gone
  focus(false);
  EXPECT_FALSE(is_open());
  focus(true);
  open();
  run("home.insertSheet", JsonValue::object());  // another sheet comes forward
  frames();
  EXPECT_FALSE(is_open());
  EXPECT_TRUE(sent("data.filterBy").empty());
  EXPECT_TRUE(sent("data.sortAscending").empty());
}

// The focus lost and never given back, as a system dialog leaves it on a desktop without a
// window manager: a click in the window counts as focus, so the filter button, a header menu
// and the in-cell list open and stay open as they do after a focus event.
TEST_F(FilterDropdownTest, AClickAfterAFocusLossThatNeverCameBackOpensEveryPopUp) {
  model::Validation list;
  list.kind = model::ValidationKind::List;
  list.f1 = "\"red,green\"";
  list.ranges = {*core::RangeRef::parse_a1("B2:B4")};
  edit_sheet().validations.push_back(list);
  focus(false);
  open();
  frames(2);
  EXPECT_TRUE(is_open()) << "the filter drop-down closes in the frame it opens";
  key(Key::Escape);

  focus(false);
  // Middle of column D's header: the horizontal place comes from D1's rectangle, the vertical one
  // lies half a header height above the first cell row.
  const auto [hx, hy] = std::pair{std::floor((g().cell_rect(0, 3).left + g().cell_rect(0, 3).right) / 2),
                                  std::floor(g().cells.top - g().col_header_height / 2)};
  click(hx, hy, 1);
  frames(2);
  EXPECT_EQ(app_.grid_panel.popups.header_menu, GridPopupRequests::Header::Column) << "the column header menu";
  key(Key::Escape);

  focus(false);
  // The in-cell list button belongs to the active cell, so a cell inside the validated B2:B4 has
  // to be selected, and frames run, before the button can be found among the controls.
  run("selection.set", {{"range", "B2"}});
  frames(2);
  const ControlDescription* button = nullptr;
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "list button") button = &c;
  ASSERT_NE(button, nullptr);
  // The pointer leads into the App's own control list, which further frames fill anew. The
  // coordinates are worked out as arguments, before click() runs its first frame, and the pointer
  // is not used after that.
  click(std::floor(button->rect.x + button->rect.width / 2), std::floor(button->rect.y + button->rect.height / 2));
  frames(2);
  EXPECT_TRUE(app_.grid_panel.popups.list_dropdown) << "the in-cell list";
}

// Opens the drop-down by setting the App's state instead of clicking, since a sheet with neither
// AutoFilter nor table has no button to click. Column 4 counts from zero and is E. The anchor
// gives the pop-up its place on screen.
TEST_F(PopupTest, WithoutAnAutoFilterTheDropDownOffersSortsAndClears) {
  app_.grid_panel.popups.filter_dropdown = std::pair{0u, 4u};
  app_.grid_panel.popups.filter_anchor = {600.0f, 200.0f};
  frames(2);
  EXPECT_TRUE(control("button", "\u2191  Sort Ascending"));
  EXPECT_TRUE(control("text box", "Search"));
  const auto all = control("check box", "(Select All)");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->checked, true);
  click_control("button", "Apply");
  ASSERT_EQ(sent("data.filterBy").size(), 1u);
  EXPECT_EQ(sent("data.filterBy")[0], JsonValue::parse(R"({"column":"E","clear":true})"));
  EXPECT_FALSE(app_.grid_panel.popups.filter_dropdown);
}

// The language is changed before the drop-down opens, so the labels checked were drawn under
// Spanish. This differs from the cell context menu, whose entries follow the language.
TEST_F(FilterDropdownTest, TextsStayEnglishUnderAnotherLanguage) {
  app_.ui.language = Language::Spanish;
  open();
  for (const char* label : {"\u2191  Sort Ascending", "\u2193  Sort Descending", "Clear Filter", "Apply"})
    EXPECT_TRUE(control("button", label)) << label;
  EXPECT_TRUE(control("text box", "Search"));
  EXPECT_TRUE(control("check box", "(Select All)"));
}

// Opening a table header's drop-down lists the table's values and changes nothing; the sheet
// gets its AutoFilter once a filter is set.
TEST_F(FilterDropdownTest, ATableHeaderListsItsValuesAndOnlyAFilterSetChangesTheBook) {
  // The fixture's AutoFilter is removed first, so that the button and the list can come from the
  // table alone.
  edit_sheet().autofilter.reset();
  run("insert.table", {{"range", "D1:D7"}, {"header", true}});
  frames();
  ASSERT_TRUE(grid::filter_button_hit(sheet(), g(), g().cell_rect(0, 3).right - 6.0f, (g().cell_rect(0, 3).top + g().cell_rect(0, 3).bottom) / 2));
  // The number of undo steps stands for "the book was changed". It must be the same after opening
  // and abandoning the drop-down, so merely looking at the list leaves nothing to undo.
  const std::size_t steps = (*app_.engine.active_document())->undo.size();
  open();
  ASSERT_TRUE(is_open());
  EXPECT_FALSE(sheet().autofilter);
  EXPECT_EQ(items().size(), 5u);
  key(Key::Escape);
  EXPECT_EQ((*app_.engine.active_document())->undo.size(), steps);
  EXPECT_FALSE(sheet().autofilter);
  // The keys are the grid's again.
  run("selection.set", {{"cell", "C3"}});
  type("7");
  key(Key::Enter);
  EXPECT_EQ(sheet().value_at(2, 2).as_number(), 7.0);

  // A value unticked and applied, with the active cell outside the table: the filter is the table's.
  open();
  const std::vector<std::string> listed = items();
  ASSERT_FALSE(listed.empty());
  // The first item listed is "3". Unticking one item makes Apply set a real filter instead of
  // sending clear, and that is the moment the sheet receives an AutoFilter over the table's range.
  click_control("check box", listed.front());
  click_control("button", "Apply");
  ASSERT_TRUE(sheet().autofilter);
  EXPECT_EQ(sheet().autofilter->range.to_a1(), "D1:D7");
}

// ---- Context menus and the list drop-down -------------------------------------------------------

std::vector<std::string_view> entry_labels(const std::vector<grid::GridMenuEntry>& entries) {
  std::vector<std::string_view> out;
  for (const grid::GridMenuEntry& e : entries) out.push_back(e.label);
  return out;
}

// A copied block offers the entry with an ellipsis, and whole columns or rows offer it without.
// The entire sheet is whole rows and whole columns at once, yet counts as a block here. A cut
// block offers no entry, while cut whole rows do.
TEST_F(PopupTest, TheInsertCopiedEntryFollowsTheClipboard) {
  struct Case {
    const char* command;
    const char* range;
    const char* entry;  // none: no entry
  };
  const Case cases[] = {
      {"edit.copy", "A1:B2", "Insert Copied Cells\u2026"},
      {"edit.copy", "C:D", "Insert Copied Cells"},
      {"edit.cut", "3:4", "Insert Cut Cells"},
      {"edit.cut", "A1:B2", nullptr},
      {"edit.copy", "A1:XFD1048576", "Insert Copied Cells\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.range);
    run(c.command, {{"range", c.range}});
    const std::vector<std::string_view> cell = entry_labels(grid::cell_menu_entries(app_.engine));
    const std::vector<std::string_view> columns = entry_labels(grid::column_header_entries(app_.engine));
    if (c.entry == nullptr) {
      EXPECT_EQ(cell.size(), grid::cell_menu().size());
      continue;
    }
    // The entry is added to the fixed table straight after Insert, so the menu is one longer.
    // Insert is at 5 in the cell menu and at 4 in the column header menu, which puts the extra
    // entry at 6 and at 5.
    ASSERT_EQ(cell.size(), grid::cell_menu().size() + 1);
    EXPECT_EQ(cell[5], "Insert\u2026");
    EXPECT_EQ(cell[6], c.entry);
    EXPECT_EQ(columns[4], "Insert");
    EXPECT_EQ(columns[5], c.entry);
  }
  // Rows 3:4 were offered as "Insert Cut Cells" in their own document. With a new workbook active,
  // the same clipboard content is offered as copied cells.
  run("edit.cut", {{"range", "3:4"}});
  app_.engine.new_workbook();  // a cut from another document inserts as a copy
  EXPECT_EQ(grid::insert_copied_entry(app_.engine)->label, "Insert Copied Cells");
}

TEST_F(PopupTest, MenuEntriesRunTheirCommandsAndTranslateTheirLabels) {
  const auto [x, y] = centre(3, 2);
  click(x, y, 1);
  ASSERT_TRUE(app_.grid_panel.popups.cell_menu);
  const std::vector<std::string> shown = labels("menu item");
  ASSERT_EQ(shown.size(), 16u);
  // The menu table marks its separators with "-", and these are not described as menu items. So i
  // walks the table while n advances for real entries alone, which keeps the two lists in step.
  for (std::size_t i = 0, n = 0; i < grid::cell_menu().size(); ++i) {
    const grid::GridMenuEntry& entry = grid::cell_menu()[i];
    if (entry.label == "-") continue;
    EXPECT_EQ(shown[n++], tr(Language::English, entry.label));
  }
  click_control("menu item", "Sort Z to A");
  EXPECT_FALSE(app_.grid_panel.popups.cell_menu);
  EXPECT_EQ(sent("data.sortDescending").size(), 1u);

  frames();
  click(x, y, 1);
  frames();
  click_control("menu item", "New Note");
  ASSERT_TRUE(app_.dialog);
  app_.dialog.reset();

  // In Portuguese every entry shows its table's text.
  app_.ui.language = Language::Portuguese;
  frames();
  click(x, y, 1);
  const std::vector<std::string> portuguese = labels("menu item");
  ASSERT_EQ(portuguese.size(), 16u);
  EXPECT_EQ(portuguese[0], tr(Language::Portuguese, "Cut"));
  EXPECT_EQ(portuguese[8], tr(Language::Portuguese, "Sort A to Z"));
  for (std::size_t i = 0, n = 0; i < grid::cell_menu().size(); ++i) {
    if (grid::cell_menu()[i].label == "-") continue;
    // The lookup is optional, so an entry without a Portuguese text stops the test here with its
    // English label in the message.
    const std::optional<std::string_view> text = table_text(Language::Portuguese, grid::cell_menu()[i].label);
    ASSERT_TRUE(text) << grid::cell_menu()[i].label;
    EXPECT_EQ(portuguese[n++], *text);
  }
  EXPECT_EQ(app_.dialog->name, "note");  // the comment form for a note
}

TEST_F(PopupTest, FilterBySelectedValueTurnsTheAutoFilterOnFirst) {
  run("range.setValues", {{"range", "A1:B3"}, {"values", JsonValue::parse(R"([["k","v"],["x",1],["y",2]])")}});
  run("selection.set", {{"cell", "B3"}});
  frames();
  // Index 9 counts the raw table, separators included, unlike the indices into the menu items
  // shown on screen.
  grid::run_grid_menu_entry(app_, grid::cell_menu()[9]);
  EXPECT_TRUE(sheet().autofilter);
  ASSERT_EQ(sent("data.filterBy").size(), 1u);
  // The column and the value come from the active cell B3. Its number 2 is sent as the text "2",
  // the form in which filter values are compared.
  EXPECT_EQ(sent("data.filterBy")[0], JsonValue::parse(R"({"column":"B","values":["2"]})"));
}

// Covers how each kind of pop-up closes. Losing focus closes a header menu and the in-cell list
// but leaves the cell menu open. A press elsewhere closes the cell menu, while a header menu needs
// a complete click.
TEST_F(PopupTest, FocusLossClosesHeaderMenusAndListsButNotTheCellMenu) {
  model::Validation list;
  list.kind = model::ValidationKind::List;
  list.f1 = "\"red,green\"";
  list.ranges = {*core::RangeRef::parse_a1("B2:B4")};
  edit_sheet().validations.push_back(list);
  frames();
  const auto [hx, hy] = std::pair{std::floor((g().cell_rect(0, 3).left + g().cell_rect(0, 3).right) / 2),
                                  std::floor(g().cells.top - g().col_header_height / 2)};
  click(hx, hy, 1);
  ASSERT_EQ(app_.grid_panel.popups.header_menu, GridPopupRequests::Header::Column);
  EXPECT_EQ(labels("menu item").size(), 12u);
  focus(false);
  EXPECT_EQ(app_.grid_panel.popups.header_menu, GridPopupRequests::Header::Closed);
  focus(true);

  // Opens the list on B2 directly, as row 1 and column 1 counted from zero.
  app_.grid_panel.popups.list_dropdown = std::pair{1u, 1u};
  frames(2);  // a pop-up's first frame measures it unseen
  EXPECT_EQ(labels("list item"), (std::vector<std::string>{"red", "green"}));
  focus(false);
  EXPECT_FALSE(app_.grid_panel.popups.list_dropdown);
  focus(true);

  const auto [x, y] = centre(5, 5);
  click(x, y, 1);
  focus(false);
  EXPECT_TRUE(app_.grid_panel.popups.cell_menu);
  focus(true);
  // A press elsewhere closes the cell menu at once; a header menu waits for the click to end.
  press(x + 300.0f, y + 200.0f);
  EXPECT_FALSE(app_.grid_panel.popups.cell_menu);
  release();
  click(hx, hy, 1);
  press(x + 300.0f, y + 200.0f);
  // The pointer travels 40 each way while the button is down, so the release ends a drag and the
  // header menu must survive it. The plain click that follows does close it.
  platform_.inject(PointerMoved{x + 340.0f, y + 240.0f});
  frames();
  release();
  EXPECT_EQ(app_.grid_panel.popups.header_menu, GridPopupRequests::Header::Column);  // a drag, not a click
  click(x + 300.0f, y + 200.0f);
  EXPECT_EQ(app_.grid_panel.popups.header_menu, GridPopupRequests::Header::Closed);
}

TEST_F(PopupTest, TheListDropDownIsAtLeastAHundredWideAndSetsTheCell) {
  model::Validation list;
  list.kind = model::ValidationKind::List;
  list.f1 = "\"red,green\"";
  list.ranges = {*core::RangeRef::parse_a1("B2:C4")};
  edit_sheet().validations.push_back(list);
  run("home.columnWidth", {{"cols", "C:C"}, {"width", 187.5}});  // 150 points at 100 %
  frames();
  // The list takes the cell's width with a floor of 100: a cell 60 wide gives 100, one 150 wide
  // gives 150. Below, C2 shows the first outcome of a wide column and B2, at its default width,
  // the floor.
  EXPECT_EQ(grid::list_dropdown_width(60.0f), 100.0f);
  EXPECT_EQ(grid::list_dropdown_width(150.0f), 150.0f);
  app_.grid_panel.popups.list_dropdown = std::pair{1u, 2u};
  frames(2);
  const auto wide = control("list item", "red");
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->rect.width, g().cell_rect(1, 2).width(), 0.01);
  click_control("list item", "green");
  ASSERT_EQ(sent("cell.set").size(), 1u);
  EXPECT_EQ(sent("cell.set")[0], JsonValue::parse(R"({"cell":"C2","input":"green"})"));
  EXPECT_FALSE(app_.grid_panel.popups.list_dropdown);
  app_.grid_panel.popups.list_dropdown = std::pair{1u, 1u};
  frames();
  EXPECT_NEAR(control("list item", "red")->rect.width, 100.0f, 0.01);
}

TEST_F(PopupTest, BorderDoubleClicksFitTheSelectedWholeColumnsOrTheOneColumn) {
  run("selection.set", {{"range", "B:E"}});
  frames();
  // Three tenths of the header's height above the cells, so the pointer is inside the header row
  // and not on the line between header and grid.
  const float y = std::floor(g().cells.top - 0.3f * g().col_header_height);
  const float x = std::floor(g().col_x(3));  // C's right border
  // The two clicks fall at the same place with no change of the clock here, so they count as a
  // double click.
  click(x, y);
  click(x, y);
  // Moves the clock on by a second, so that the next click starts a new double click instead of
  // continuing the last one.
  platform_.clock_ms += 1000.0;
  run("selection.set", {{"cell", "B2"}});
  frames();
  click(x, y);
  click(x, y);
  const std::vector<JsonValue> fits = sent("home.autofitColumnWidth");
  ASSERT_EQ(fits.size(), 2u);
  // C lies inside the selected B:E, so the command goes without columns and fits the selection. In
  // the second round the selection is the cell B2, and the command names C, the column whose
  // border was clicked.
  EXPECT_EQ(fits[0], JsonValue::object());
  EXPECT_EQ(fits[1], (JsonValue{{"cols", "C:C"}}));
}

// The outline is tried at a point 2 outside and at one 4 inside the left edge, at half the
// selection's height, well away from its corners.
TEST_F(PopupTest, TheSelectionOutlineBandReachesThreePointsEitherSide) {
  run("selection.set", {{"range", "C3:E6"}});
  frames();
  const RectF r = g().range_rect(*core::RangeRef::parse_a1("C3:E6"));
  const float y = std::floor((r.top + r.bottom) / 2);
  press(r.left - 2.0f, y);  // 2 outside: on the band, a move begins
  EXPECT_EQ(app_.grid_panel.drag.kind, DragKind::MoveSelection);
  release();
  // Selects again because the press and release on the outline went through a move. The clock is
  // then advanced so that the second press is not taken as half of a double click.
  run("selection.set", {{"range", "C3:E6"}});
  frames();
  platform_.clock_ms += 1000.0;
  press(r.left + 4.0f, y);  // 4 inside: a cell
  EXPECT_EQ(app_.grid_panel.drag.kind, DragKind::SelectCells);
  release();
}

// Cell rectangles from the geometry are not mirrored: they read as if the sheet ran left to right,
// and mirror_x turns them into places on screen. The tip keeps its inset of 8 from the cell's
// edge, but the sum is mirrored afterwards.
TEST_F(PopupTest, RightToLeftPlacesTheListAndTheTipAtMirroredPlaces) {
  model::Validation rule;
  rule.kind = model::ValidationKind::List;
  rule.f1 = "\"a,b\"";
  rule.input_title = "Pick";
  rule.ranges = {*core::RangeRef::parse_a1("B2:B4")};
  edit_sheet().validations.push_back(rule);
  edit_sheet().right_to_left = true;
  run("selection.set", {{"cell", "B3"}});
  frames();
  const RectF b3 = g().cell_rect(2, 1);
  ASSERT_TRUE(has_tip(*app_.grid, "dv_input"));
  EXPECT_FLOAT_EQ(app_.grid->tips[0].at.x, g().mirror_x(b3.left + 8.0f));
  app_.grid_panel.popups.list_dropdown = std::pair{1u, 1u};
  frames(2);
  const RectF b2 = g().cell_rect(1, 1);
  const auto item = control("list item", "a");
  ASSERT_TRUE(item);
  EXPECT_NEAR(item->rect.x + item->rect.width, g().mirror_x(b2.left), 1.0f);  // its right edge under B2's
  EXPECT_NEAR(item->rect.y, b2.bottom, 12.0f);  // below the cell, inside the frame's padding
}

// ---- Outline gutter ------------------------------------------------------------------------------

class GutterTest : public PopupTest {
 protected:
  // Rows get a group within a group: rows 4:9 at level 1, of which 5:6 are then raised to 2.
  // Columns get the single group C:E. The row and column numbers in the loops count from zero. The
  // model is edited directly, so no outline command is recorded.
  GutterTest() {
    model::Sheet& s = edit_sheet();
    for (std::uint32_t row = 3; row <= 8; ++row) s.rows[row].outline = 1;  // rows 4:9
    for (std::uint32_t row = 4; row <= 5; ++row) s.rows[row].outline = 2;  // rows 5:6
    for (std::uint32_t col = 2; col <= 4; ++col) s.cols[col].outline = 1;  // C:E
    frames();
  }
  // Asks for the buttons afresh from the current geometry and sheet, so call it again after a zoom
  // or a collapse: buttons kept from before still describe the old state.
  std::vector<grid::outline::OutlineButton> buttons(grid::outline::ButtonKind kind, bool rows) {
    std::vector<grid::outline::OutlineButton> out;
    for (const auto& b : grid::outline::buttons(g(), sheet()).buttons)
      if (b.kind == kind && b.rows == rows) out.push_back(b);
    return out;
  }
};

// Two row levels need three level buttons, the last one showing everything. The gutter is as many
// pitches wide plus 3: 3 * 15 + 3 = 48 at 100 %, and 3 * 11 + 3 = 36 at 50 %. The pitch stops at
// 11 there instead of halving to 7.5.
TEST_F(GutterTest, LevelButtonsAndTheGutterWidthFollowTheZoom) {
  const auto levels = buttons(grid::outline::ButtonKind::Level, true);
  ASSERT_EQ(levels.size(), 3u);
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(grid::outline::button_label(levels[i]), std::to_string(i + 1));
  EXPECT_FLOAT_EQ(g().row_gutter_width, 3 * 15.0f + 3.0f);
  run("view.zoom", {{"percent", 50}});
  frames();
  EXPECT_FLOAT_EQ(grid::outline::level_pitch(g()), 11.0f);
  EXPECT_FLOAT_EQ(g().row_gutter_width, 3 * 11.0f + 3.0f);
  const auto [id, params] = grid::outline::button_command(buttons(grid::outline::ButtonKind::Level, false)[1]);
  EXPECT_EQ(id, "data.showLevels");
  EXPECT_EQ(params, (JsonValue{{"cols", 2}}));
}

// The rows have two toggles, one for 4:9 and one for the nested 5:6, so the outer one is picked by
// its level. Its command carries both the lines and the level, since lines alone would not say
// which group is meant.
TEST_F(GutterTest, ToggleButtonsSendTheirLinesAndLevel) {
  const auto toggles = buttons(grid::outline::ButtonKind::Toggle, true);
  ASSERT_EQ(toggles.size(), 2u);
  const auto outer = *std::ranges::find_if(toggles, [](const auto& b) { return b.level == 1; });
  EXPECT_EQ(grid::outline::button_label(outer), "\u2212");
  EXPECT_EQ(grid::outline::button_command(outer).id, "data.hideDetail");
  EXPECT_EQ(grid::outline::button_command(outer).params, (JsonValue{{"rows", "4:9"}, {"level", 1}}));
  const auto column = buttons(grid::outline::ButtonKind::Toggle, false).at(0);
  EXPECT_EQ(grid::outline::button_command(column).params, (JsonValue{{"cols", "C:E"}, {"level", 1}}));

  // A click on the button collapses the group; its button then shows "+" and shows the detail.
  const RectF r = outer.rect;
  click(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
  ASSERT_EQ(sent("data.hideDetail").size(), 1u);
  frames();
  // Row index 5 is row 6, inside the collapsed 4:9, so its height is now zero. The buttons are
  // fetched again afterwards because the old copy still carries the minus sign and the hide
  // command.
  EXPECT_EQ(g().row_size(5), 0.0);
  const auto toggles_now = buttons(grid::outline::ButtonKind::Toggle, true);
  const auto collapsed = *std::ranges::find_if(toggles_now, [](const auto& b) { return b.level == 1; });
  EXPECT_EQ(grid::outline::button_label(collapsed), "+");
  EXPECT_EQ(grid::outline::button_command(collapsed).id, "data.showDetail");
  EXPECT_EQ(grid::outline::button_command(collapsed).params, (JsonValue{{"rows", "4:9"}, {"level", 1}}));
}

// The hit area is wider than the drawn button: 1.5 beyond either side still counts, 2.0 does not.
// The probes sit at half height, so that the horizontal reach alone decides.
TEST_F(GutterTest, HitsReachAPointAndAHalfOutsideAButton) {
  const RectF r = buttons(grid::outline::ButtonKind::Level, true)[0].rect;
  const float y = (r.top + r.bottom) / 2;
  EXPECT_TRUE(grid::outline::hit(g(), sheet(), r.right + 1.5f, y));
  EXPECT_FALSE(grid::outline::hit(g(), sheet(), r.right + 2.0f, y));
  EXPECT_TRUE(grid::outline::hit(g(), sheet(), r.left - 1.5f, y));
}

// A group's toggle sits on the summary row below it. A group that ends on the sheet's last row has
// no row below, so it gets no toggle.
TEST_F(GutterTest, NoButtonOnTheLastRowAndABracketWhenTheSummaryIsScrolledAway) {
  for (std::uint32_t row = core::kLastRow - 2; row <= core::kLastRow; ++row) edit_sheet().rows[row].outline = 1;
  frames();
  const auto toggles = buttons(grid::outline::ButtonKind::Toggle, true);
  EXPECT_TRUE(std::ranges::none_of(toggles, [](const auto& b) { return b.last == core::kLastRow; }));

  // A long group whose summary row lies below the view keeps its bracket to the pane's edge.
  for (std::uint32_t row = 20; row <= 400; ++row) edit_sheet().rows[row].outline = 1;
  frames();
  EXPECT_TRUE(std::ranges::none_of(buttons(grid::outline::ButtonKind::Toggle, true),
                                   [](const auto& b) { return b.first == 20; }));
  // The group's end is out of view, so the bracket is cut at the bottom of the cell area. The
  // small tolerance allows for rounding in the float coordinates.
  const auto brackets = grid::outline::buttons(g(), sheet()).brackets;
  EXPECT_TRUE(std::ranges::any_of(brackets, [&](const auto& b) { return std::fabs(b.to.y - g().cells.bottom) < 0.01f; }));
}

// ---- Tips and trace arrows ---------------------------------------------------------------------

TEST_F(PopupTest, TheInputTipNeedsATitleOrMessageAndGivesWayToTheListOnItsCell) {
  model::Validation rule;
  rule.kind = model::ValidationKind::List;
  rule.f1 = "\"a,b\"";
  rule.ranges = {*core::RangeRef::parse_a1("A1:B5")};
  edit_sheet().validations.push_back(rule);
  frames();
  EXPECT_FALSE(has_tip(*app_.grid, "dv_input"));
  edit_sheet().validations[0].input_title = "Pick";
  frames();
  ASSERT_TRUE(has_tip(*app_.grid, "dv_input"));
  const RectF a1 = g().cell_rect(0, 0);
  EXPECT_FLOAT_EQ(app_.grid->tips[0].at.x, a1.left + 8.0f);
  EXPECT_FLOAT_EQ(app_.grid->tips[0].at.y, a1.bottom + 6.0f);
  app_.grid_panel.popups.list_dropdown = std::pair{1u, 1u};
  frames();
  EXPECT_TRUE(has_tip(*app_.grid, "dv_input"));  // open on another cell
  app_.grid_panel.popups.list_dropdown = std::pair{0u, 0u};
  frames();
  EXPECT_FALSE(has_tip(*app_.grid, "dv_input"));
}

// A tip's text keeps clear of its box: the input tip's first line starts inside its left edge,
// the note tip's last line ends above its bottom edge.
TEST_F(PopupTest, TheTipsTextKeepsClearOfItsBox) {
  model::Validation rule;
  rule.kind = model::ValidationKind::List;
  rule.f1 = "\"a,b\"";
  rule.ranges = {*core::RangeRef::parse_a1("A1")};
  rule.input_title = "Pick";
  rule.input_message = "One of the two.";
  edit_sheet().validations.push_back(rule);
  model::Comment note{"Ann", "Check the total"};
  note.visible = true;
  edit_sheet().comments[core::CellRef{4, 4}] = note;
  // Several frames, because the tip windows must have been laid out with their final size before
  // their inner positions are measured.
  frames(3);
  for (const char* id : {"dv_input", "note_4_4"}) {
    // The tips are ImGui windows named by their tip id, so they can be looked up in ImGui's
    // internals. CursorStartPos is where the content begins and CursorMaxPos is the furthest point
    // it reached, which gives the free room at the left and at the bottom.
    const ImGuiWindow* tip = ImGui::FindWindowByName(id);
    ASSERT_NE(tip, nullptr) << id;
    EXPECT_GE(tip->DC.CursorStartPos.x - tip->Pos.x, 6.0f) << id << ": no room at the left";
    EXPECT_GE(tip->Pos.y + tip->Size.y - tip->DC.CursorMaxPos.y, 4.0f) << id << ": the last line touches the box";
  }
}

TEST_F(PopupTest, ANoteBehindTheFrozenColumnsShowsNoTipOrConnector) {
  model::Comment note{"Ann", "Check"};
  note.visible = true;
  edit_sheet().comments[core::CellRef{2, 3}] = note;
  frames();
  EXPECT_TRUE(has_tip(*app_.grid, "note_2_3"));
  const RectF d3 = g().cell_rect(2, 3);
  // The connector is recognised as a painted line with an end exactly at the top right corner of
  // D3. It compares with the rectangle taken before the scroll, so it must not be reused once the
  // cell has moved.
  const auto connector = [&] {
    return std::ranges::any_of(app_.grid->paint.shapes, [&](const paint::Shape& s) {
      return s.kind == paint::ShapeKind::Line && s.a.x == d3.right && s.a.y == d3.top;
    });
  };
  EXPECT_TRUE(connector());
  run("view.freezePanes", {{"cell", "C1"}});
  // With columns 64 wide, A:B are frozen over the first 128. D starts at 192 unscrolled, and
  // scrolling by 128 brings it to 64, beneath the frozen B.
  app_.scroll_state_mut()->x = 64.0f * 2;  // D under the frozen A:B
  frames();
  EXPECT_TRUE(grid::hidden_under_frozen(g(), 2, 3));
  EXPECT_FALSE(has_tip(*app_.grid, "note_2_3"));
  EXPECT_FALSE(std::ranges::any_of(app_.grid->paint.shapes, [&](const paint::Shape& s) {
    // The rectangle is taken again here because D3 has moved since d3 was read. With the old
    // corner the check would pass even if the connector were still drawn at the new place.
    const RectF moved = g().cell_rect(2, 3);
    return s.kind == paint::ShapeKind::Line && s.a.x == moved.right && s.a.y == moved.top;
  }));
}

// B2 has a plain note, B5 a threaded comment and B7 a link. Showing all notes brings up the first
// alone, whereas the pointer brings up the tip of whichever cell it is on, threaded comments
// included, and drops the tip of the cell it left.
TEST_F(PopupTest, NotesShowWhenKeptShownUnderShowAllNotesOrUnderThePointer) {
  edit_sheet().comments[core::CellRef{1, 1}] = model::Comment{"Ann", "a note"};
  model::Comment thread{"Bo", "a comment"};
  thread.threaded = true;
  edit_sheet().comments[core::CellRef{4, 1}] = thread;
  edit_sheet().hyperlinks[core::CellRef{6, 1}] = model::Hyperlink{"https://example.com/x", std::nullopt, true};
  frames();
  EXPECT_TRUE(app_.grid->tips.empty());
  app_.engine.review_display.all_notes = true;
  frames();
  EXPECT_TRUE(has_tip(*app_.grid, "note_1_1"));
  EXPECT_FALSE(has_tip(*app_.grid, "note_4_1"));  // a threaded comment is no note
  app_.engine.review_display.all_notes = false;
  const auto [x, y] = centre(4, 1);
  platform_.inject(PointerMoved{x, y});
  frames(2);
  EXPECT_TRUE(has_tip(*app_.grid, "note_4_1"));
  EXPECT_FALSE(has_tip(*app_.grid, "note_1_1"));
  const auto [lx, ly] = centre(6, 1);
  platform_.inject(PointerMoved{lx, ly});
  frames(2);
  EXPECT_TRUE(has_tip(*app_.grid, "link_tip"));
  EXPECT_FALSE(has_tip(*app_.grid, "note_4_1"));
}

TEST_F(PopupTest, TraceArrowsDrawOnTheirSheetOnly) {
  // Sets the arrows of A1 on the current sheet from a JSON list, draws a frame and returns the
  // kinds of the shapes in the trace colour, in painting order. The colour is what separates them
  // from the rest of the grid's shapes.
  const auto trace = [&](const char* json) {
    app_.grid_panel.trace_arrows = TraceArrows{sheet().identity, "Sheet1", {0, 0}, JsonValue::parse(json)};
    frames();
    std::vector<paint::ShapeKind> kinds;
    for (const paint::Shape& s : app_.grid->paint.shapes)
      if (s.color == grid::kTraceBlue) kinds.push_back(s.kind);
    return kinds;
  };
  using K = paint::ShapeKind;
  // The sheet name matches ignoring case. A range of several cells gets a box around it as well as
  // the dot, the line and the arrowhead.
  EXPECT_EQ(trace(R"([{"sheet": "sheet1", "range": "A1:B3"}])"),
            (std::vector<K>{K::StrokeRect, K::FillCircle, K::Line, K::FillTriangle}));
  // Three entries that draw nothing: one on another sheet, one that is not an object, and one
  // whose range cannot be read. Bad entries are passed over without an error.
  EXPECT_TRUE(trace(R"([{"sheet": "Sheet2", "range": "A1:B3"}, 7, {"range": "nope"}])").empty());
  EXPECT_EQ(trace(R"([{"cell": "A1"}])"), (std::vector<K>{K::FillCircle}));  // the active cell itself
  const RectF a1 = g().cell_rect(0, 0);
  const paint::Shape& dot = *std::ranges::find_if(app_.grid->paint.shapes, [](const paint::Shape& s) { return s.color == grid::kTraceBlue; });
  EXPECT_FLOAT_EQ(dot.a.x, (a1.left + a1.right) / 2);
  EXPECT_FLOAT_EQ(dot.b.x, 3.0f);
}

// The arrows start from the cell stored with them, row 5 and column 1 or B6, and not from the
// active H20. So moving the selection leaves the drawn arrows where they are.
TEST_F(PopupTest, TraceArrowsStayOnTheTracedCellWhateverCellIsActive) {
  app_.grid_panel.trace_arrows =
      TraceArrows{sheet().identity, "Sheet1", {5, 1}, JsonValue::parse(R"([{"sheet": "Sheet1", "cell": "D12"}])")};
  run("selection.set", {{"range", "H20"}});
  frames();
  ASSERT_EQ(app_.grid_panel.drawn_arrows.size(), 1u);
  EXPECT_EQ(app_.grid_panel.drawn_arrows[0].from.to_a1(), "B6");
  EXPECT_EQ(app_.grid_panel.drawn_arrows[0].to.to_a1(), "D12");
  const RectF b6 = g().cell_rect(5, 1);
  const paint::Shape& dot = *std::ranges::find_if(app_.grid->paint.shapes, [](const paint::Shape& s) {
    return s.color == grid::kTraceBlue && s.kind == paint::ShapeKind::FillCircle;
  });
  EXPECT_FLOAT_EQ(dot.a.x, (b6.left + b6.right) / 2);  // the dependent arrow starts at B6
  EXPECT_FLOAT_EQ(dot.a.y, (b6.top + b6.bottom) / 2);
  // Shown on another sheet, the traced cell's arrows are not drawn there.
  app_.grid_panel.trace_arrows->sheet = model::new_sheet_identity();
  frames();
  EXPECT_TRUE(app_.grid_panel.drawn_arrows.empty());
}

// The filled cells A1 and C30 span one page area, A1:C30. It touches the sheet's top and left
// edges, so shade is needed on two sides and not on four.
TEST_F(PopupTest, PageBreakPreviewShadesOutsideTheAreasAndAsksOncePerVersion) {
  run("cell.set", {{"cell", "A1"}, {"input", "x"}});
  run("cell.set", {{"cell", "C30"}, {"input", "x"}});
  edit_sheet().view = model::ViewMode::PageBreakPreview;
  frames();
  const auto count = [&](paint::ShapeKind kind, ImU32 color) {
    return std::ranges::count_if(app_.grid->paint.shapes,
                                 [&](const paint::Shape& s) { return s.kind == kind && s.color == color; });
  };
  ASSERT_TRUE(app_.grid->page_areas);
  ASSERT_EQ(app_.grid->page_areas->areas.size(), 1u);
  EXPECT_EQ(app_.grid->page_areas->areas[0].range.to_a1(), "A1:C30");
  EXPECT_EQ(count(paint::ShapeKind::FillRect, grid::kPageShade), 2);  // right of and below the area
  EXPECT_EQ(count(paint::ShapeKind::StrokeRect, grid::kPageBreakBlue), 1);
  EXPECT_GT(count(paint::ShapeKind::Line, grid::kPageBreakBlue), 4);  // dashes
  EXPECT_EQ(std::ranges::count_if(app_.grid->paint.shapes, [](const paint::Shape& s) { return s.text == "Page 1"; }), 1);

  // The list is asked for once per document version.
  EXPECT_EQ(app_.grid->page_areas->version, doc().version);
  // The stored list keeps the document version it was asked for. The edit to E40 raises the
  // version, so the next frame asks again and the area grows to A1:E40.
  const std::uint64_t asked_at = doc().version;
  run("cell.set", {{"cell", "E40"}, {"input", "y"}});
  frames();
  EXPECT_NE(doc().version, asked_at);
  EXPECT_EQ(app_.grid->page_areas->version, doc().version);
  EXPECT_EQ(app_.grid->page_areas->areas[0].range.to_a1(), "A1:E40");

  // A stored page number shows as stored, even 0.
  app_.grid->page_areas->areas[0].page = 0;
  frames();
  EXPECT_EQ(std::ranges::count_if(app_.grid->paint.shapes, [](const paint::Shape& s) { return s.text == "Page 0"; }), 1);
}

// ---- Collectors ----------------------------------------------------------------------------------

TEST(CollectLists, UintsWholeLinesFilterValuesAndPageAreas) {
  // Negative numbers, fractions, texts and null are left out, while 7.0 counts as the whole number
  // 7.
  EXPECT_EQ(collect_json_uints(JsonValue::parse(R"([0, 3, -1, 2.5, "4", 7.0, null])")),
            (std::vector<std::uint64_t>{0, 3, 7}));
  const std::vector<core::RangeRef> ranges = {core::RangeRef::whole_rows(2, 4), core::RangeRef::whole_columns(2, 4),
                                              *core::RangeRef::parse_a1("A1:B2")};
  // Indices count from zero, so whole rows 2 to 4 read as "3:5" and whole columns 2 to 4 as "C:E".
  // Each collector passes over the other kind and the plain block A1:B2.
  EXPECT_EQ(collect_whole_row_refs(ranges), (std::vector<std::string>{"3:5"}));
  EXPECT_EQ(collect_whole_column_refs(ranges), (std::vector<std::string>{"C:E"}));
  // Just the exact text "(Blanks)" is the marker for empty cells and stays out of the values. The
  // spelling in lower case and the one with a leading space are ordinary cell texts, and x is left
  // out because it is not selected.
  const std::vector<engine::FilterItem> items = {{"(Blanks)", true}, {"(blanks)", true}, {" (Blanks)", true}, {"x", false}};
  EXPECT_EQ(collect_filter_values(items), (std::vector<std::string>{"(blanks)", " (Blanks)"}));
  const JsonValue pages = JsonValue::parse(
      R"([{"sheet":"S","range":"A1:B2","page":4294967297}, {"sheet":"s","range":"A1","page":1},
          {"sheet":"S","range":"A1","page":-1}, {"sheet":"S","range":"??","page":1}, 3, {"sheet":"S","range":"C3","page":0}])");
  // Two of the six entries remain. The page 4294967297 is 2^32 + 1 and comes out as 1, its low 32
  // bits, and a page of 0 is kept. The sheet name must match exactly, so "s" is dropped, as are
  // the negative page, the unreadable range and the bare 3.
  EXPECT_EQ(collect_page_areas(pages, "S"),
            (std::vector<PageArea>{{*core::RangeRef::parse_a1("A1:B2"), 1}, {*core::RangeRef::parse_a1("C3"), 0}}));
}

TEST(CollectLists, JsonTextsNamesSubtotalsKeyTipsReportsAndSheets) {
  const JsonValue mixed = JsonValue::parse(R"(["a", 1, null, "b", {"c": "d"}])");
  EXPECT_EQ(collect_json_strings(mixed), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(collect_json_str_slices(mixed), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_TRUE(collect_json_strings(JsonValue::object()).empty());

  std::vector<model::DefinedName> names(3);
  names[0].name = "Rate";
  names[1].name = "_hidden";
  names[1].hidden = true;
  names[2].name = "Local";
  names[2].scope = 1;
  // The hidden flag alone keeps a name out. A name limited to one sheet, such as Local, is still
  // listed.
  EXPECT_EQ(collect_visible_names(names), (std::vector<std::string>{"Rate", "Local"}));

  // The parts are trimmed and put in capitals. The gap between the two commas stays as an empty
  // text, so the parts keep their positions.
  EXPECT_EQ(collect_subtotal_columns(" b, c ,,dd"), JsonValue::parse(R"(["B", "C", "", "DD"])"));

  const std::vector<std::string_view> keys = {"H", "HB", "HBA", "N", "HC"};
  // The length must be exactly 2, which leaves out H and HBA. The extensions below must be longer
  // than the given keys, so HB is not listed as an extension of itself.
  EXPECT_EQ(collect_keytips_of_length(keys, 2), (std::vector<std::string_view>{"HB", "HC"}));
  EXPECT_EQ(collect_keytip_extensions(keys, "HB"), (std::vector<std::string_view>{"HBA"}));

  // A report counts as ticked when its value is the boolean true. The number 1 in the next check
  // does not count.
  EXPECT_EQ(collect_ticked_reports(JsonValue::parse(R"({"answerReport": true, "limitsReport": false})")),
            (std::vector<std::string_view>{"answer"}));
  EXPECT_EQ(collect_ticked_reports(JsonValue::parse(R"({"limitsReport": true, "answerReport": 1})")),
            (std::vector<std::string_view>{"limits"}));

  const std::vector<std::string> warnings = {"Macros were dropped", "vba project kept", "VBA project kept", "charts"};
  // The match respects case: "vba project kept" is left out although it differs from a listed
  // warning in its capitals alone.
  EXPECT_EQ(collect_macro_warnings(warnings), (std::vector<std::string_view>{"Macros were dropped", "VBA project kept"}));

  std::vector<model::CowPtr<model::Sheet>> sheets;
  for (const char* name : {"One", "Two", "Three"}) sheets.emplace_back(model::Sheet(name));
  sheets[1].make_mut().visibility = model::Visibility::Hidden;
  // The key is the sheet's position in the whole workbook, as text. Leaving out the hidden Two
  // therefore does not renumber Three, which keeps "2".
  EXPECT_EQ(collect_visible_sheet_entries(sheets),
            (std::vector<std::pair<std::string, std::string>>{{"0", "One"}, {"2", "Three"}}));

  const std::vector<std::string> options = {"Calibri", "Cambria", "Arial"};
  // The search ignores case, and the result holds positions in the full list of options, not the
  // names.
  EXPECT_EQ(collect_matching_option_indices(options, "ca"), (std::vector<std::size_t>{0, 1}));
}

// A whole column or row has one part on each side of the colon, so toggling goes between "$A" and
// "A" and must not add a dollar for the part that is absent. A sheet name stays with the first
// part: "Data!$3:$5" gives "Data!3" and "5".
TEST(CollectLists, WholeLinePartsToggleWithoutALoneDollar) {
  EXPECT_EQ(collect_toggled_reference_parts("A:A"), (std::vector<std::string>{"$A", "$A"}));
  EXPECT_EQ(collect_toggled_reference_parts("$A:$A"), (std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(collect_toggled_reference_parts("1:1"), (std::vector<std::string>{"$1", "$1"}));
  EXPECT_EQ(collect_toggled_reference_parts("Data!$3:$5"), (std::vector<std::string>{"Data!3", "5"}));
}

}  // namespace
}  // namespace tabulon::ui
