// The Table Design and Chart Design tabs and their drop-downs, drawn headless: clicks and typing
// as a person does them, and the commands they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "home_tab_fixture.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

class TableDesignTest : public HomeTabTest {
 protected:
  // Builds a table over A1:B2 whose name, Sales, is also the header of its second column. The
  // active cell must stand inside the table, here A2, before the tab is chosen, because the ribbon
  // falls back to Home once the cell is outside. The two frames then draw the tab, so that the
  // controls a test looks up exist.
  TableDesignTest() {
    run("cell.set", {{"cell", "A1"}, {"input", "Region"}});
    run("cell.set", {{"cell", "B1"}, {"input", "Sales"}});
    run("cell.set", {{"cell", "A2"}, {"input", "North"}});
    run("cell.set", {{"cell", "B2"}, {"input", "5"}});
    run("insert.table", {{"range", "A1:B2"}, {"name", "Sales"}});
    run("selection.set", {{"cell", "A2"}});
    app_.ui.ribbon_tab = "Table Design";
    frames(2);
  }
  // Gives a writable sheet through both make_mut steps, the workbook first and then its sheet, so
  // a test can set up a state no command has made. Nothing is sent for such a change, and the
  // ribbon shows it after the next frames.
  model::Sheet& sheet_to_change() {
    engine::Document& doc = **app_.engine.active_document();
    return model::sheet_make_mut(doc.workbook.make_mut().sheets[0]);
  }
  // Looks the table up anew on every call, so a check after a command reads the document as it is
  // then. at(0) throws if the sheet has no table left.
  const model::Table& table() const {
    return (*app_.engine.active_document())->workbook->sheets[0]->tables.at(0);
  }
  // Finds the first command with this id, or nullptr if there is none. The pointer leads into
  // sent_, so it has to be read before that list changes; later commands with the same id are not
  // seen.
  const HomeSent* sent(std::string_view id) const {
    for (const HomeSent& s : sent_)
      if (s.id == id) return &s;
    return nullptr;
  }
  // Replaces the name as a person would: End puts the caret behind the text, twelve Backspaces
  // clear it, and Enter hands the new name over. Names of up to twelve characters are cleared
  // fully, which covers Sales (5) and Revenue (7); a longer one would keep its beginning.
  void type_name(std::string_view text) {
    click("text field", "Table Name");
    key(Key::End);
    for (int i = 0; i < 12; ++i) key(Key::Backspace);
    type(std::string(text));
    key(Key::Enter);
    frames(2);
  }
};

TEST_F(TableDesignTest, AnOverlappingTableFromAFileYieldsToTheEarlierOne) {
  model::Table later = table();
  later.name = "Later";
  // Rows 0 to 5 and columns 0 to 3 make A1:D6, which covers the first table and the active cell A2
  // as well. Both tables contain the cell, so the command's parameters show which one the tab
  // works on: Sales, the earlier in the list.
  later.range = {{0, 0}, {5, 3}};
  sheet_to_change().tables.push_back(later);
  frames(2);
  click("button", "Convert to Range");
  ASSERT_NE(sent("table.convertToRange"), nullptr);
  EXPECT_EQ(sent("table.convertToRange")->params, (JsonValue{{"table", "Sales"}}));
}

TEST_F(TableDesignTest, RenamingSendsOnlyANewNameAndARefusedOneKeepsTheName) {
  type_name("Sales");
  EXPECT_EQ(sent("table.rename"), nullptr) << "the unchanged name";
  type_name("Revenue");
  ASSERT_NE(sent("table.rename"), nullptr);
  EXPECT_EQ(sent("table.rename")->params, (JsonValue{{"table", "Sales"}, {"name", "Revenue"}}));
  EXPECT_EQ(table().name, "Revenue");
  type_name("A1");  // a cell reference is no table name
  // The tab sends even a name that will be refused. The refusal comes from running the command,
  // which is why the command is listed, the table stays Revenue and a message box opens.
  ASSERT_NE(sent("table.rename"), nullptr);
  EXPECT_EQ(table().name, "Revenue");
  ASSERT_TRUE(app_.widgets.message_box) << "the refusal is shown";
}

TEST_F(TableDesignTest, HeaderRowShowsTickedOnlyWithItsFilterButtons) {
  model::Table& t = sheet_to_change().tables[0];
  t.header_row = true;
  // The table has its header row but no filter buttons, so the box shows unticked although
  // header_row is true. A click therefore asks for on = true; a box that followed header_row alone
  // would have sent false here.
  t.filter_button = false;
  frames(2);
  EXPECT_EQ(toggled("Header Row"), false);
  click("check box", "Header Row");
  ASSERT_NE(sent("table.headerRow"), nullptr);
  EXPECT_EQ(sent("table.headerRow")->params, (JsonValue{{"table", "Sales"}, {"on", true}}));
  // The box is ticked again after the command, which takes the filter buttons as well as the
  // header row, so the command has brought the buttons back.
  EXPECT_EQ(toggled("Header Row"), true);
  click("check box", "Banded Columns");
  ASSERT_NE(sent("table.bandedColumns"), nullptr);
  EXPECT_EQ(sent("table.bandedColumns")->params, (JsonValue{{"table", "Sales"}, {"on", true}}));
  EXPECT_TRUE(table().banded_cols);
}

// Remove Duplicates asks first: its dialog covers the whole table and offers its columns by
// name; the columns left ticked are the ones compared.
TEST_F(TableDesignTest, RemoveDuplicatesOpensItsDialogOverTheTableWithItsColumns) {
  // The new row is North, 7 below North, 5. The two agree in Region and differ in Sales, so row 3
  // counts as a duplicate when Region alone is compared and would stay if both columns were.
  run("cell.set", {{"cell", "A3"}, {"input", "North"}});
  run("cell.set", {{"cell", "B3"}, {"input", "7"}});
  // The table ended at row 2, so it is stretched to take in the new row; the dialog's range
  // follows it and reads A1:B3.
  run("table.resize", {{"table", "Sales"}, {"range", "A1:B3"}});
  frames(2);
  click("button", "Remove Duplicates");
  EXPECT_EQ(sent("data.removeDuplicates"), nullptr) << "removed at once";
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "removeDuplicates");
  EXPECT_EQ(app_.dialog->fields["range"], "A1:B3");
  for (const char* column : {"Region", "Sales"}) {
    ASSERT_NE(control("checkbox", column), nullptr) << column;
    EXPECT_EQ(control("checkbox", column)->checked, true) << column;
  }
  // With both ticks gone, OK must send nothing and explain itself instead. The dialog stays open
  // behind the message, so the choice can be mended.
  click("checkbox", "Sales");
  click("checkbox", "Region");
  click("button", "OK");
  EXPECT_EQ(sent("data.removeDuplicates"), nullptr) << "no column to compare";
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text, "Select at least one column.");
  // The message is put away directly and the frames redraw the dialog without it, before the next
  // click aims at the dialog's controls.
  app_.widgets.message_box.reset();
  frames(2);
  click("checkbox", "Region");
  click("button", "OK");
  ASSERT_NE(sent("data.removeDuplicates"), nullptr);
  // The dialog lists columns by their headers but sends sheet letters: Region, the one column
  // ticked again, becomes A. The header flag keeps row 1 out of the comparison.
  EXPECT_EQ(sent("data.removeDuplicates")->params,
            (JsonValue{{"range", "A1:B3"}, {"header", true}, {"columns", {"A"}}}));
  EXPECT_FALSE(app_.dialog);
  const model::Sheet& sheet = *(*app_.engine.active_document())->workbook->sheets[0];
  // Positions count from zero: (2, 0) is A3, which is emptied, and (1, 1) is B2, whose 5 shows
  // that the first of the two rows was kept.
  EXPECT_TRUE(sheet.value_at(2, 0).is_empty()) << "the second North went";
  EXPECT_EQ(sheet.value_at(1, 1), core::Value::number(5.0));
}

// The gallery sends the style without a table name, unlike the tab's other commands tested here.
// The command then has to find the table itself, and the active cell A2 lies in Sales. Opening the
// gallery sends nothing, so one command is listed after two clicks.
TEST_F(TableDesignTest, TheStyleGalleryNamesNoTable) {
  click("button", "Table Styles");
  click("button", "TableStyleDark3");
  ASSERT_EQ(sent_.size(), 1u) << "the gallery sends one command";
  EXPECT_EQ(sent_[0].id, "table.style");
  EXPECT_EQ(sent_[0].params, (JsonValue{{"style", "TableStyleDark3"}}));
  EXPECT_EQ(table().style, "TableStyleDark3");
}

// Alt, J, T, S opens the style gallery, as a click on Table Styles does.
TEST_F(TableDesignTest, TheStylesLettersOpenTheGallery) {
  key(Key::LeftAlt);
  for (char c : std::string_view("JTS")) {
    // Counts on the letters standing in alphabetical order in Key: J is nine places after A. Each
    // letter goes in as a press, its lower-case text and a release, as a keyboard delivers it, and
    // has two frames to take effect before the next one.
    const Key k = static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    platform_.inject(KeyEvent{k, 0, true, {}, false, k});
    platform_.inject(TextEvent{std::string(1, static_cast<char>(c - 'A' + 'a'))});
    platform_.inject(KeyEvent{k, 0, false, {}, false, k});
    frames(2);
  }
  EXPECT_EQ(app_.ui.ribbon_tab, "Table Design");
  EXPECT_NE(control("button", "TableStyleDark3"), nullptr) << "the gallery does not open";
}

TEST_F(TableDesignTest, TheTabGoesOnceTheCellLeavesTheTable) {
  EXPECT_NE(control("check box", "Total Row"), nullptr);
  // F9 lies outside A1:B2, so the tab has no table to work on. Its controls must go along with it,
  // since a click on one left over would have no target.
  run("selection.set", {{"cell", "F9"}});
  frames(2);
  EXPECT_EQ(app_.ui.ribbon_tab, "Home");
  EXPECT_EQ(control("check box", "Total Row"), nullptr);
  EXPECT_EQ(control("button", "Convert to Range"), nullptr);
}

class ChartDesignTest : public HomeTabTest {
 protected:
  // The chart's id is read back from the sheet because the insert command is given none. The chart
  // is then marked as selected by hand, before any frame is drawn: without a selected chart the
  // ribbon would leave Chart Design for Home.
  ChartDesignTest() {
    run("cell.set", {{"cell", "A1"}, {"input", "1"}});
    run("cell.set", {{"cell", "A2"}, {"input", "2"}});
    run("insert.chart", {{"type", "column"}, {"range", "A1:A2"}});
    id_ = chart().id;
    app_.grid_panel.selected_chart = id_;
    app_.ui.ribbon_tab = "Chart Design";
    frames(2);
  }
  // Reads the sheet's first chart afresh on each call; at(0) throws once the chart has been
  // deleted.
  const model::Chart& chart() const { return (*app_.engine.active_document())->workbook->sheets[0]->charts.at(0); }
  // Opens a drop-down of the tab and clicks one of its entries.
  void choose(std::string_view drop_down, std::string_view role, std::string_view entry) {
    click("button", drop_down);
    click(role, entry);
  }
  // Types key-tip letters one after another, with two frames for each. It expects capitals A to Z,
  // since the key is worked out from the distance to A; the text that goes along is the small
  // letter.
  void letters(std::string_view text) {
    for (char c : text) {
      const Key k = static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      platform_.inject(KeyEvent{k, 0, true, {}, false, k});
      platform_.inject(TextEvent{std::string(1, static_cast<char>(c - 'A' + 'a'))});
      platform_.inject(KeyEvent{k, 0, false, {}, false, k});
      frames(2);
    }
  }
  std::uint32_t id_ = 0;
};

TEST_F(ChartDesignTest, WithoutASelectedChartTheRibbonGoesBackToTheTabBefore) {
  EXPECT_NE(control("button", "Delete Chart"), nullptr);
  // The chart itself stays on the sheet. Taking away the selection is enough to send the ribbon
  // back, so the tab hangs on the selection and not on there being a chart.
  app_.grid_panel.selected_chart.reset();
  frames(2);
  EXPECT_EQ(app_.ui.ribbon_tab, "Home");
  EXPECT_EQ(control("button", "Delete Chart"), nullptr);
  EXPECT_EQ(control("button", "Add Chart Element"), nullptr);
}

TEST_F(ChartDesignTest, TheMenusSendTheirParametersWithTheChart) {
  struct Case {
    std::string_view drop_down, role, entry;
    JsonValue params;
  };
  // The parameters leave out the chart, whose id is known at run time and is added in the loop. An
  // entry named None under Data Labels or Gridlines sends false, while a legend entry sends its
  // place as a word.
  const Case kCases[] = {
      {"Change Chart Type", "button", "Line", {{"type", "line"}, {"subtype", "markers"}}},
      {"Change Chart Type", "button", "Clustered Column", {{"type", "column"}, {"subtype", ""}}},
      {"Add Chart Element", "menu item", "Data Labels: None", {{"dataLabels", false}}},
      {"Add Chart Element", "menu item", "Gridlines: None", {{"gridlines", false}}},
      {"Add Chart Element", "menu item", "Legend: Top", {{"legend", "top"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.entry));
    choose(c.drop_down, c.role, c.entry);
    // Opening the drop-down must send nothing of its own, so exactly one command is expected from
    // the two clicks of each pass.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, "chart.set");
    JsonValue expected = c.params;
    expected["chart"] = id_;
    EXPECT_EQ(sent_[0].params, expected);
  }
  // All passes work on the same chart, so what the Gridlines and Legend entries set is still there
  // at the end.
  EXPECT_FALSE(chart().gridlines);
  EXPECT_EQ(chart().legend, model::LegendPos::Top);
  // The legend entries in their order, without a left.
  click("button", "Add Chart Element");
  // The menu holds data label and gridline entries too, so the labels are picked by their prefix,
  // which keeps their order.
  std::vector<std::string> legend;
  for (const std::string& label : labels("menu item"))
    if (label.starts_with("Legend: ")) legend.push_back(label);
  EXPECT_EQ(legend, (std::vector<std::string>{"Legend: Bottom", "Legend: Right", "Legend: Top", "Legend: None"}));
}

TEST_F(ChartDesignTest, AChartDeletedMeanwhileTakesItsTabAndMenuAway) {
  click("button", "Add Chart Element");
  ASSERT_NE(control("menu item", "Legend: None"), nullptr);
  ASSERT_TRUE(app_.run_command("chart.delete", {{"chart", id_}}));
  // Drops what has been recorded so far, so that anything found afterwards was sent by the frames
  // themselves. Closing the menu and leaving the tab must not run a command on a chart that is
  // gone.
  sent_.clear();
  frames(2);
  EXPECT_EQ(app_.ui.ribbon_tab, "Home");
  EXPECT_EQ(control("menu item", "Legend: None"), nullptr);
  EXPECT_TRUE(sent_.empty());
}

// The tab's letters after J show under their buttons and do what a click does: open Add Chart
// Element's and Change Chart Type's drop-downs and the Format Chart pane.
TEST_F(ChartDesignTest, ItsKeyTipsShowUnderTheirButtonsAndDoWhatAClickDoes) {
  key(Key::LeftAlt);
  letters("J");
  ASSERT_EQ(app_.keytips.typed, "J");
  EXPECT_EQ(app_.ui.ribbon_tab, "Chart Design");
  // Gives the text of the first key tip whose middle lies between the button's left and right
  // edges and whose top is not above the button's top. For a button from x = 100 to 160, a tip at
  // 120 with a width of 20 has its middle at 130 and counts. A missing button gives its own text,
  // so a failure tells it apart from a missing tip.
  const auto badge_under = [&](std::string_view button) {
    const ControlDescription* c = control("button", button);
    if (c == nullptr) return std::string("no button");
    for (const ControlDescription& b : app_.widgets.controls) {
      const float x = b.rect.x + b.rect.width / 2.0f;
      if (b.role == "key tip" && x > c->rect.x && x < c->rect.x + c->rect.width && b.rect.y >= c->rect.y) return b.label;
    }
    return std::string();
  };
  EXPECT_EQ(badge_under("Add Chart Element"), "CA");
  EXPECT_EQ(badge_under("Change Chart Type"), "CC");
  EXPECT_EQ(badge_under("Format Pane"), "AM");
  struct Case {
    std::string_view typed, entry_role, entry;
  };
  for (const Case& c : {Case{"CA", "menu item", "Legend: Top"}, Case{"CC", "button", "Clustered Column"}}) {
    SCOPED_TRACE(std::string(c.typed));
    // On the first pass J is still typed from the checks above. The pass clears it at its end, so
    // the second has to begin again with Alt and J.
    if (!app_.keytips.typed) {
      key(Key::LeftAlt);
      letters("J");
    }
    letters(c.typed);
    EXPECT_NE(control(c.entry_role, c.entry), nullptr) << "its drop-down does not open";
    // Ends the key-tip entry by hand, so that the Escape after it is left for the drop-down.
    app_.keytips.typed.reset();
    key(Key::Escape);  // closes the drop-down; a second would put the chart down, and its tab with it
    EXPECT_EQ(control(c.entry_role, c.entry), nullptr);
  }
  key(Key::LeftAlt);
  letters("JAM");
  EXPECT_EQ(app_.panes.task_pane, "formatChart");
}

TEST_F(ChartDesignTest, FormatPaneReplacesTheCommentsPane) {
  run("review.showComments", {{"on", true}});
  frames(2);
  ASSERT_TRUE(app_.engine.review_display.comments_pane);
  click("button", "Format Pane");
  EXPECT_EQ(app_.panes.task_pane, "formatChart");
  EXPECT_FALSE(app_.engine.review_display.comments_pane);
  bool turned_off = false;
  // The pane was opened with the same command, and sent() stops at the first match, so the search
  // asks for the id and on = false together.
  for (const HomeSent& s : sent_)
    turned_off = turned_off || (s.id == "review.showComments" && s.params == JsonValue{{"on", false}});
  EXPECT_TRUE(turned_off);
  EXPECT_NE(control("heading", "Format Chart Area"), nullptr);
}

}  // namespace
}  // namespace tabulon::ui
