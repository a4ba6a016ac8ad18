// The Insert, Draw, Page Layout and Data tabs driven headless as a person does: the tab shown,
// a button clicked, a drop-down entry chosen, and what was sent and what the workbook became.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "home_tab_fixture.hpp"
#include "ribbon/home_menus.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/model/drawing.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// A member's text, or "" when it is missing or no text.
std::string field_text_or_empty(const JsonValue& object, const char* key) {
  // The type check must come before get_ref, which throws when the value is not a string, so a
  // number or null gives the empty text here instead of ending the test.
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get_ref<const std::string&>() : std::string();
}

// Tests pick a tab with show(), act through the inherited click(), then compare sent() with the
// expected commands and sheet() with the stored result. Since the record covers only what followed
// the last click, sent().front() is the first command that click caused.
class RibbonTabsTest : public HomeTabTest {
 protected:
  // Writing the name only changes state. The tab's controls can be found and clicked once a frame
  // has drawn them, hence the frames run here.
  void show(const char* tab) {
    app_.ui.ribbon_tab = tab;
    frames(2);
  }
  // Between frames only: the next frame begins with a new blank book.
  void close_workbook() {
    run("file.close", JsonValue::object());
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_FALSE(app_.engine.active_document());
  }
  // Looks a row up by its full English label, line break included: "Print\nTitles" here, while
  // click() is given the one-line "Print Titles". The result refers into the caller's rows, so
  // those must outlive it.
  static const RibbonControl& row(std::span<const RibbonControl> rows, std::string_view label) {
    const auto found = std::ranges::find_if(rows, [&](const RibbonControl& c) { return tr(Language::English, c.label) == label; });
    EXPECT_NE(found, rows.end()) << label;
    return *found;
  }
  // The commands sent since the last click, each as "id {params}".
  std::vector<std::string> sent() const {
    // Each call builds a new list, so a reference to one of its entries must not be kept past the
    // statement. The keys in an expected string stand in alphabetical order without spaces, as
    // dump() writes them: "subtype" before "type".
    std::vector<std::string> out;
    for (const HomeSent& s : sent_) out.push_back(s.id + " " + s.params.dump());
    return out;
  }
  // A set, so comparisons depend neither on the order in which the badges are drawn nor on
  // repeats.
  std::set<std::string> badges() const {
    const std::vector<std::string> shown = labels("key tip");
    return {shown.begin(), shown.end()};
  }
  // The index is the sheet's place in the workbook, not the active sheet. A document must be open,
  // as both dereferences are unchecked. The reference is to the live model, so tests call this
  // again after a command instead of keeping a copy.
  const model::Sheet& sheet(std::size_t index = 0) {
    return *(*app_.engine.active_document())->workbook->sheets[index];
  }
};

// The largest id accepted is 4294967295, the greatest value of 32 bits; 4294967296 must give no id
// rather than wrap round to 0. Zero is itself a valid id, which is why "none" needs an empty
// optional. A fraction, a number in quotes, another key and an array all give none.
TEST(RecommendedChartResult, OnlyAWholeNumberBelowTwoToTheThirtySecondSelectsAChart) {
  struct Case {
    const char* result;
    std::optional<std::uint32_t> chart;
  };
  const Case cases[] = {
      {R"({"chart": 7})", 7u},           {R"({"chart": 0})", 0u},       {R"({"chart": 4294967295})", 4294967295u},
      {R"({"chart": 4294967296})", {}},  {R"({"chart": -1})", {}},      {R"({"chart": 2.5})", {}},
      {R"({"chart": "3"})", {}},         {R"({"charts": 3})", {}},      {"[3]", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(recommended_chart_of(JsonValue::parse(c.result)), c.chart) << c.result;
}

TEST_F(RibbonTabsTest, RecommendedChartsWithoutAWorkbookSaysSoInItsOwnMessageBox) {
  // The 3 is a marker put in beforehand: a refusal that cleared or replaced the selection would
  // show in the last check.
  app_.grid_panel.selected_chart = 3;
  close_workbook();
  show("Insert");
  click("button", "Recommended Charts");
  EXPECT_FALSE(app_.dialog);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Insert Chart");
  EXPECT_FALSE(app_.widgets.message_box->text.empty());
  EXPECT_EQ(app_.grid_panel.selected_chart, 3u) << "a refusal changes no selection";
}

// The button asks which chart: the dialog opens with the recommendations, and its OK makes
// the chart and selects it.
TEST_F(RibbonTabsTest, RecommendedChartsOpensTheDialogWhoseOkSelectsTheChartItMade) {
  run("cell.set", JsonValue{{"cell", "A1"}, {"input", "1"}});
  run("cell.set", JsonValue{{"cell", "A2"}, {"input", "2"}});
  run("selection.set", JsonValue{{"range", "A1:A2"}});
  show("Insert");
  click("button", "Recommended Charts");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "recommendedCharts");
  // The payload is tested for presence before it is dereferenced, and the ASSERT stops the test
  // before the next line reads it.
  ASSERT_TRUE(app_.dialog->payload && app_.dialog->payload->is_array());
  EXPECT_FALSE(app_.dialog->payload->empty());
  EXPECT_TRUE(sheet().charts.empty()) << "nothing is inserted before OK";
  click("button", "OK");
  // Exactly one chart must exist before charts[0] is read below; its id, not its position, is what
  // the grid keeps as the selection.
  ASSERT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(app_.grid_panel.selected_chart, sheet().charts[0].id);
}

TEST_F(RibbonTabsTest, AChartSubtypeSendsItsTypeAndSubtype) {
  show("Insert");
  const std::pair<const char*, const char*> cases[] = {
      {"Clustered Column", R"(insert.chart {"subtype":"","type":"column"})"},
      {"100% Stacked Column", R"(insert.chart {"subtype":"stacked100","type":"column"})"},
  };
  // Each pass opens the drop-down again before choosing, so the cases do not depend on one
  // another.
  for (const auto& [entry, expected] : cases) {
    click("button", "Column or Bar");
    click("menu item", entry);
    // Calling front() on an empty vector is undefined, so an entry that sent nothing has to stop
    // the test here.
    ASSERT_FALSE(sent_.empty()) << entry;
    EXPECT_EQ(sent().front(), expected);
  }
}

TEST_F(RibbonTabsTest, TheKeyTipOfAChartCategoryOpensItsDropDown) {
  show("Insert");
  // A closed drop-down describes no entries. Checking that first is what lets the later check
  // prove that the pending request opened it.
  EXPECT_FALSE(control("menu item", "Clustered Column"));
  // The request names the control by an id and is served while the ribbon is drawn, so frames must
  // run before its effect can be seen.
  app_.ribbon.pending_popup = "insert.chart.column";
  frames(2);
  EXPECT_TRUE(control("menu item", "Clustered Column"));
  // Serving the request also uses it up; it must not stay set for later frames.
  EXPECT_FALSE(app_.ribbon.pending_popup);
}

TEST_F(RibbonTabsTest, InsertBadgesLeaveOutSlicerAndCheckbox) {
  show("Insert");
  // Setting the typed keys directly puts the key tips in the state they have after N, without
  // sending key events.
  app_.keytips.typed = "N";
  frames(2);
  const std::set<std::string> shown = badges();
  // These are samples of the badges that must appear, not the full set, so a new Insert control
  // does not break this test. The Data tab's badges are compared as a whole set instead.
  for (const char* keys : {"V", "T", "R", "C1", "N1", "Q", "D", "SA", "HI", "I2", "CM", "H1"})
    EXPECT_TRUE(shown.contains(keys)) << keys;
  EXPECT_FALSE(shown.contains("SF"));
  EXPECT_FALSE(shown.contains("CB"));
}

TEST_F(RibbonTabsTest, AShapeChosenIsInsertedOfItsKind) {
  show("Insert");
  click("button", "Shapes");
  // The shapes are described as buttons inside the opened drop-down, not as menu items like the
  // chart subtypes. The label and the kind sent differ: "Oval" becomes "ellipse".
  click("button", "Oval");
  ASSERT_EQ(sheet().shapes.size(), 1u);
  EXPECT_EQ(sent().front(), R"(insert.shape {"kind":"ellipse"})");
}

TEST_F(RibbonTabsTest, HeaderAndFooterSwitchesToThePageLayoutViewOnce) {
  show("Insert");
  click("button", "Header & Footer");
  EXPECT_EQ(sent(), std::vector<std::string>{"view.pageLayout {}"});
  EXPECT_EQ(sheet().view, model::ViewMode::PageLayout);
  click("button", "Header & Footer");
  // The record starts afresh with the second click, so an empty list means that this click sent
  // nothing.
  EXPECT_TRUE(sent_.empty()) << "already in the view";
}

TEST_F(RibbonTabsTest, ShowAllNotesTwiceRestoresTheSetting) {
  // The starting value is read rather than assumed, so the test holds whichever way the setting
  // begins.
  const bool before = app_.engine.review_display.all_notes;
  // The entry is taken by position, the third of the Notes menu. If entries are added or moved
  // before it, this index has to follow.
  const MenuItem& show_all = ribbon::menu_list(ribbon::Menu::Notes)[2];
  run_menu_entry(app_, show_all);
  EXPECT_NE(app_.engine.review_display.all_notes, before);
  run_menu_entry(app_, show_all);
  EXPECT_EQ(app_.engine.review_display.all_notes, before);
}

TEST_F(RibbonTabsTest, ThePenInUseIsOutlinedAndItsClickPutsItAway) {
  app_.engine.ink.tool = "pen";
  // The colour is in lower case on purpose: the pen must be recognised although its own value is
  // "#1F5FC9". The command then carries the pen's spelling, and "on" is false because this pen is
  // already in use.
  app_.engine.ink.color = "#1f5fc9";
  show("Draw");
  EXPECT_EQ(labels("outline"), std::vector<std::string>{"Pen Blue"});
  click("button", "Pen Blue");
  EXPECT_EQ(sent().front(), R"(draw.pen {"color":"#1F5FC9","on":false,"width":2})");
}

TEST_F(RibbonTabsTest, TheHighlighterIsTakenUpTwelvePointsWide) {
  // Another pen is in use first, so the click has to take the highlighter up instead of putting it
  // away. The highlighter is no tool of its own: the tool stays "pen" and only colour and width
  // change.
  app_.engine.ink.tool = "pen";
  app_.engine.ink.color = "#000000";
  show("Draw");
  click("button", "Highlighter");
  EXPECT_EQ(sent().front(), R"(draw.pen {"color":"#F2E33A","on":true,"width":12})");
  EXPECT_EQ(app_.engine.ink.tool, "pen");
  EXPECT_EQ(app_.engine.ink.width, 12.0f);
}

TEST_F(RibbonTabsTest, WithTheEraserNoPenIsOutlined) {
  app_.engine.ink.tool = "eraser";
  // The colour still matches the blue pen, so this fails if the outline is chosen by colour
  // without looking at the tool.
  app_.engine.ink.color = "#1F5FC9";
  show("Draw");
  EXPECT_EQ(labels("outline"), std::vector<std::string>{"Eraser"});
}

// The pen's drag over the cells is one stroke; the eraser's click takes it away again and
// leaves a shape that is no ink.
TEST_F(RibbonTabsTest, ThePenDrawsOneStrokeAndTheEraserTakesOnlyInk) {
  // This shape is there before the stroke, so the count goes from 1 to 2 with the ink and back to
  // 1 after the eraser, and what remains can be told apart by its kind.
  run("insert.shape", JsonValue{{"kind", "rectangle"}, {"at", "H2"}});
  show("Draw");
  click("button", "Pen Black");
  // The rectangle is optional and is dereferenced on the next line, so the test must stop here if
  // the grid has not set it.
  ASSERT_TRUE(app_.grid_panel.cells_rect);
  const Rect cells = *app_.grid_panel.cells_rect;
  // The points are taken from the corner of the cells area, so the drag stays over the cells when
  // the height of the ribbon above changes.
  const float x = cells.x + 60.0f, y = cells.y + 200.0f;
  app_.queue_drag(x, y, x + 120.0f, y + 30.0f, 8, Modifiers{});
  // More frames than the drag's 8 are run, to leave time for the press and the release as well.
  frames(12);
  ASSERT_EQ(sheet().shapes.size(), 2u);
  EXPECT_EQ(sheet().shapes.back().kind, model::ShapeKind::Ink);
  EXPECT_FALSE(app_.grid_panel.selection_dragging) << "the pen selects no cells";

  click("button", "Eraser");
  // The eraser's path is not the pen's. The stroke drops 30 over 120 and the eraser 25 over 135,
  // starting 5 to the left and 5 lower, so the two lines cross about 91 right of and 23 below the
  // stroke's start.
  app_.queue_drag(x - 5.0f, y + 5.0f, x + 130.0f, y + 30.0f, 12, Modifiers{});
  frames(16);
  ASSERT_EQ(sheet().shapes.size(), 1u);
  EXPECT_EQ(sheet().shapes.front().kind, model::ShapeKind::Rectangle);
}

TEST_F(RibbonTabsTest, WithoutAWorkbookTheSheetOptionsShowTheirDefaultsAndAreRefused) {
  close_workbook();
  const std::pair<const char*, bool> checks[] = {{"view.gridlines", true}, {"view.headings", true},
                                                 {"pageLayout.printGridlines", false}, {"pageLayout.printHeadings", false}};
  // The rows' own functions are called here without drawing, because a frame would bring in a new
  // blank book and the defaults would no longer be those without a workbook.
  for (const auto& [command, ticked] : checks) {
    const auto found = std::ranges::find_if(page_layout_controls(), [&](const RibbonControl& c) { return c.command.id == command; });
    ASSERT_NE(found, page_layout_controls().end()) << command;
    EXPECT_EQ(found->checked(app_), ticked) << command;
  }
  const RibbonControl& rtl = row(page_layout_controls(), "Sheet\nRight-to-Left");
  // The state function takes the row as well as the app, and must answer without a sheet to read.
  EXPECT_FALSE(rtl.outlined(app_, rtl));
  // What ticking Print under Gridlines sends, and the engine refuses.
  EXPECT_FALSE(app_.run_command("pageLayout.printGridlines", JsonValue{{"on", true}}));
}

TEST_F(RibbonTabsTest, TickingPrintGridlinesSendsOnAndStoresIt) {
  show("Page Layout");
  EXPECT_EQ(toggled("Gridlines View"), true);
  EXPECT_EQ(toggled("Gridlines Print"), false);
  click("check box", "Gridlines Print");
  // A tick sends the state wanted, not a request to toggle, so sending the same command twice
  // would leave the setting on.
  EXPECT_EQ(sent().front(), R"(pageLayout.printGridlines {"on":true})");
  EXPECT_TRUE(sheet().print.gridlines);
  EXPECT_EQ(toggled("Gridlines Print"), true);
}

TEST_F(RibbonTabsTest, ASheetOptionsKeyTipSendsTheOpposite) {
  show("Page Layout");
  // No click follows that would start a new record, so it is emptied by hand before the key tip
  // acts.
  sent_.clear();
  app_.ribbon.pending_popup = "view.gridlines";
  frames(2);
  // A key tip carries no tick of its own, so the value sent comes from the sheet: gridlines are
  // shown at first, hence false. Comparing the whole list also proves that two frames send it only
  // once.
  EXPECT_EQ(sent(), std::vector<std::string>{R"(view.gridlines {"on":false})"});
  EXPECT_FALSE(sheet().show_gridlines);
  // The box is described as it is drawn, so one more frame makes sure that it is read after the
  // sheet has changed.
  frames(1);
  EXPECT_EQ(toggled("Gridlines View"), false);
}

TEST_F(RibbonTabsTest, ARightToLeftSheetIsOutlinedInTheFrameItBecomesActive) {
  run("home.insertSheet", JsonValue::object());
  run("view.rightToLeft", JsonValue{{"on", true}});
  // The position of the new sheet is read back from the workbook, so the test does not depend on
  // where the command puts it. If it is 1, the next line activates 0; if it is 0, it activates 1.
  const std::size_t rtl = (*app_.engine.active_document())->workbook->active_sheet;
  run("sheet.activate", JsonValue{{"sheet", rtl == 0 ? 1 : 0}});
  show("Page Layout");
  EXPECT_TRUE(labels("outline").empty());
  run("sheet.activate", JsonValue{{"sheet", rtl}});
  // A single frame, on purpose: an outline that took its state from the frame before would still
  // be missing here.
  frames(1);
  EXPECT_EQ(labels("outline"), std::vector<std::string>{"Sheet Right-to-Left"});
  click("button", "Sheet Right-to-Left");
  EXPECT_EQ(sent().front(), R"(view.rightToLeft {"on":false})");
}

TEST_F(RibbonTabsTest, PrintTitlesAndCustomMarginsOpenPageSetup) {
  show("Page Layout");
  click("button", "Print Titles");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "pageSetup");
  // The dialog's name does not say which of its pages is wanted; that is in the parameters the row
  // makes, so they are checked on the row itself.
  EXPECT_EQ(row(page_layout_controls(), "Print\nTitles").command.make_params().dump(), R"({"tab":"Sheet"})");
  // The first dialog is removed and a frame drawn without it, so that the next click reaches the
  // ribbon and the later check cannot be met by the old dialog.
  app_.dialog.reset();
  frames(1);
  click("button", "Margins");
  click("menu item", "Custom Margins\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "pageSetup");
  EXPECT_TRUE(sent_.empty()) << "no command runs";
}

TEST_F(RibbonTabsTest, ThemeRowsShowSixInertSwatchesAndTheNameApplies) {
  show("Page Layout");
  click("button", "Themes");
  const std::vector<std::string> swatches = labels("swatch");
  // Six swatches for each of seven themes make 42. The size is asserted before the first six and
  // number 18 are read.
  ASSERT_EQ(swatches.size(), 42u);
  EXPECT_EQ(std::vector<std::string>(swatches.begin(), swatches.begin() + 6),
            (std::vector<std::string>{"Quill 156082", "Quill E97132", "Quill 196B24", "Quill 0F9ED5", "Quill A02B93",
                                      "Quill 4EA72E"}));
  // Index 18 is the first swatch of the fourth row, as three rows of six come before it. The
  // drop-down is not opened again before the theme's name is clicked, so this click must leave it
  // open too.
  click("swatch", swatches[18]);
  EXPECT_TRUE(sent_.empty());
  click("button", "Ember");
  EXPECT_EQ(sent().front(), R"(pageLayout.theme {"name":"Ember"})");
}

TEST_F(RibbonTabsTest, APaperSizeIsSentAsLabelledAndStored) {
  show("Page Layout");
  click("button", "Size");
  click("button", "A4");
  EXPECT_EQ(sent().front(), R"(pageLayout.size {"paper":"A4"})");
}

// The body reads no workbook state: what it draws with a book it draws without one.
TEST_F(RibbonTabsTest, EveryDataControlIsDrawnAndTheEngineDecides) {
  show("Data");
  for (const RibbonControl& c : data_controls()) {
    // A label may hold a line break for drawing, while the descriptions carry it on one line, so
    // it is converted before the search.
    const std::string label = one_line_label(tr(Language::English, c.label));
    EXPECT_TRUE(control("button", label)) << label;
  }
  click("button", "Filter");
  EXPECT_EQ(sent().front(), "data.filter {}");
}

TEST_F(RibbonTabsTest, DataBadgesAfterA) {
  show("Data");
  app_.keytips.typed = "A";
  frames(2);
  // The whole set is compared, so a badge added to or dropped from the Data tab has to be changed
  // here as well.
  EXPECT_EQ(badges(), (std::set<std::string>{"PNG", "SS", "T", "SA", "SD", "C", "Y", "E", "FF", "M", "GG", "UU", "B",
                                             "V", "W"}));
}

// Sort & Filter's Advanced… asks for the criteria and filters the list by them.
TEST_F(RibbonTabsTest, AdvancedFilterAsksForItsCriteriaAndFilters) {
  // A1:A4 is the list under its heading, and D1:D2 the criteria: the same heading with the value
  // wanted below it. The first pair is written out because it gives the braced ones their type.
  for (const auto& [cell, input] : {std::pair{"A1", "Fruit"}, {"A2", "Pear"}, {"A3", "Fig"}, {"A4", "Pear"},
                                    {"D1", "Fruit"}, {"D2", "Pear"}})
    run("cell.set", JsonValue{{"cell", cell}, {"input", input}});
  run("selection.set", JsonValue{{"range", "A1:A4"}});
  show("Data");
  click("button", "Advanced\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "advancedFilter");
  // The dialog takes its range from the selection made above; only the criteria are left to fill
  // in.
  EXPECT_EQ(app_.dialog->fields["range"], "A1:A4");
  app_.dialog->fields["criteria"] = "D1:D2";
  click("button", "OK");
  EXPECT_FALSE(app_.dialog);
  EXPECT_EQ(sent().back(), R"(data.advancedFilter {"criteria":"D1:D2","range":"A1:A4","unique":false})");
  // Rows count from 0 here: index 2 is row 3, "Fig", which the criteria hide, and index 3 is row
  // 4, "Pear", which stays.
  EXPECT_TRUE(sheet().row_hidden(2));
  EXPECT_FALSE(sheet().row_hidden(3));
}

TEST_F(RibbonTabsTest, GetDataOpensTheFilePicker) {
  bool picked = false;
  app_.host.pick_open_path = [&]() -> std::optional<std::string> {
    picked = true;
    // An empty answer means that no path was chosen, so the test needs no file and only learns
    // that the picker was asked.
    return std::nullopt;
  };
  show("Data");
  click("button", "Get Data (Text/CSV)");
  EXPECT_TRUE(picked);
}

TEST_F(RibbonTabsTest, ClearValidationClearsTheSelectedCells) {
  run("data.validation", JsonValue{{"type", "whole"}, {"operator", "between"}, {"formula1", "1"}, {"formula2", "9"}});
  ASSERT_EQ(sheet().validations.size(), 1u);
  show("Data");
  click("button", "Data Validation");
  click("menu item", "Clear Validation");
  // Clearing uses the same command that sets a rule, told apart by its "clear" parameter.
  EXPECT_EQ(sent().front(), R"(data.validation {"clear":true})");
  EXPECT_TRUE(sheet().validations.empty());
}

TEST_F(RibbonTabsTest, DataTableAsksForItsInputCellsAndFillsTheTable) {
  run("cell.set", JsonValue{{"cell", "A1"}, {"input", "1"}});
  run("cell.set", JsonValue{{"cell", "D1"}, {"input", "=A1*2"}});
  run("cell.set", JsonValue{{"cell", "C2"}, {"input", "3"}});
  run("cell.set", JsonValue{{"cell", "C3"}, {"input", "4"}});
  // The selection holds the whole table: the formula in D1 at the top and the values to try, 3 and
  // 4, down column C. Column D below the formula is what the command fills.
  run("selection.set", JsonValue{{"range", "C1:D3"}});
  show("Data");
  click("button", "What-If Analysis");
  click("menu item", "Data Table\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "dataTable");
  EXPECT_EQ(field_text_or_empty(app_.dialog->fields, "range"), "C1:D3");
  app_.dialog->set_field("columnInput", "A1");
  frames(1);
  // The OK button is found in the dialog's own list by part of its label, so other text around
  // "OK" does not matter, and it is clicked at its centre.
  const auto ok = std::ranges::find_if(app_.dialog->buttons, [](const DialogButton& b) { return b.label.find("OK") != std::string::npos; });
  ASSERT_NE(ok, app_.dialog->buttons.end());
  // The click is queued directly and not through click(), so the record is emptied by hand first.
  sent_.clear();
  app_.queue_click(ok->x + ok->width / 2.0f, ok->y + ok->height / 2.0f, 0, 1, Modifiers{});
  frames(3);
  EXPECT_FALSE(app_.dialog);
  const std::vector<std::string> ids = [&] {
    std::vector<std::string> out;
    for (const HomeSent& s : sent_) out.push_back(s.id);
    return out;
  }();
  EXPECT_NE(std::ranges::find(ids, "data.dataTable"), ids.end());
  const auto table = std::ranges::find_if(sent_, [](const HomeSent& s) { return s.id == "data.dataTable"; });
  ASSERT_NE(table, sent_.end());
  EXPECT_EQ(field_text_or_empty(table->params, "range"), "C1:D3");
  EXPECT_FALSE(table->params.contains("rowInput")) << "a blank input cell is not sent";
  // D3 is the formula with A1 replaced by the value left of it, C3: 4 * 2 = 8. A1 itself holds 1,
  // so an untouched formula would give 2.
  EXPECT_EQ(app_.engine.run("cell.get", JsonValue{{"cell", "D3"}})->value("value", JsonValue()), JsonValue(8));
}

TEST_F(RibbonTabsTest, ScenarioManagerShowsTheListing) {
  show("Data");
  click("button", "What-If Analysis");
  click("menu item", "Scenario Manager\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "scenarioManager");
  // This test makes no scenario, so only the presence of the listing is checked, not its content.
  EXPECT_TRUE(app_.dialog->payload) << "the scenarios are shown";
}

}  // namespace
}  // namespace tabulon::ui
