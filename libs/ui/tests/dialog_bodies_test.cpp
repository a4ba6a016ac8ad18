// The dialogs with bodies of their own, driven headless: by their controls as a user clicks
// them, and by their fields as the control channel sets them between frames.
#include <gtest/gtest.h>
#include <imgui.h>

#include <set>

#include <algorithm>
#include <string>
#include <vector>

#include "paint/ui_palette.hpp"
#include "dialog_body_fixture.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// ---------------------------------------------------------------------------------------
// Format Cells

TEST_F(DialogBodiesTest, FormatCellsShowsTheTabItOpensOn) {
  // An empty selected_tab means no tab of the strip is marked as selected. The third case expects
  // exactly that, together with a dialog that draws no body.
  struct Case {
    JsonValue params;
    std::vector<std::string> selected_tab;
    bool has_body;
  };
  // A tab name the strip does not have is kept rather than swapped for the first tab: with
  // "Colors" all six tabs are still listed, none is selected, and no list item, checkbox, text
  // field or radio button appears.
  const Case cases[] = {
      {JsonValue::object(), {"Number"}, true},
      {{{"tab", "Border"}}, {"Border"}, true},
      {{{"tab", "Colors"}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    open("formatCells", c.params);
    EXPECT_EQ(labels("dialog tab").size(), 6u);
    EXPECT_EQ(labels("dialog tab", true), c.selected_tab);
    // Beyond the strip only the footer: no list, field, box or button of a tab.
    std::size_t others = 0;
    for (const ControlDescription& d : app_.widgets.controls)
      if (d.role == "list item" || d.role == "checkbox" || d.role == "text field" || d.role == "radio button") ++others;
    EXPECT_EQ(others > 0, c.has_body);
    std::vector<std::string> buttons;
    for (const DialogButton& b : app_.dialog->buttons) buttons.push_back(b.label);
    if (!c.has_body) {
      EXPECT_EQ(buttons, (std::vector<std::string>{kOkLabel, kCancelLabel}));
    }
    app_.dialog.reset();
  }
}

TEST_F(DialogBodiesTest, FormatCellsSelectsTheCategoryWhoseCodeIsExactlyTheCode) {
  struct Case {
    const char* code;
    std::vector<std::string> selected;
  };
  const Case cases[] = {{"General", {"General"}}, {"0.00", {"Number"}}, {"0.000", {}}, {"0.00%", {"Percentage"}}};
  open("formatCells");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The code is written straight into the record, past the controls, so the category list has to
    // follow the fields. "0.000" differs from Number's "0.00" by one digit and so selects nothing.
    app_.dialog->fields["style"]["num_fmt"] = c.code;
    frames(1);
    std::vector<std::string> selected;
    for (const ControlDescription& d : app_.widgets.controls)
      if (d.role == "list item" && d.checked == true) selected.push_back(d.label);
    EXPECT_EQ(selected, c.selected);
  }
  // A click on a category or a code button writes its code.
  click("list item", "Scientific");
  EXPECT_EQ(app_.dialog->fields["style"]["num_fmt"], "0.00E+00");
  click("button", "#,##0;[Red]-#,##0");
  EXPECT_EQ(app_.dialog->fields["style"]["num_fmt"], "#,##0;[Red]-#,##0");
}

TEST_F(DialogBodiesTest, FormatCellsSampleShowsTheActiveValueInTheCode) {
  // The sample reads the active cell, which is A1 in the blank workbook. 0.5 shown in "0.0%" is
  // 0.5 * 100 with one decimal, hence "50.0%". The cell's own format is not touched, since OK is
  // never pressed.
  run("cell.set", {{"cell", "A1"}, {"input", "0.5"}});
  open("formatCells");
  app_.dialog->fields["style"]["num_fmt"] = "0.0%";
  frames(1);
  EXPECT_EQ(labels("sample"), std::vector<std::string>{"50.0%"});

  // The theme row, then the standard colours.
  app_.dialog->tab = "Fill";
  // Another tab means another body, so two frames run, as after opening, before the controls of
  // the last frame are read.
  frames(2);
  std::vector<std::string> swatches;
  // Format codes such as "#,##0;[Red]-#,##0" are buttons starting with "#" too. They belong to the
  // Number tab, which is no longer drawn, so the 20 labels counted here are all swatches.
  for (const std::string& label : labels("button"))
    if (label.starts_with("#")) swatches.push_back(label);
  ASSERT_EQ(swatches.size(), 20u);
  // Counted from 0, index 10 is the eleventh swatch: ten theme colours take 0 to 9 and the
  // standard colours start here.
  EXPECT_EQ(swatches[10], "#C00000");
}

TEST_F(DialogBodiesTest, FormatCellsCancelChangesNothingAndOkSendsTheWholeStyle) {
  // The observer is told of commands by id and keeps the parameters of home.formatCells alone. It
  // holds a reference to this local vector, so the vector has to live as long as commands may
  // still run.
  std::vector<JsonValue> sent;
  app_.command_observer = [&](std::string_view id, const JsonValue& params) {
    if (id == "home.formatCells") sent.push_back(params);
  };
  const JsonValue before = cell_style("A1");
  open("formatCells", {{"tab", "Font"}});
  click("checkbox", "Bold");
  // The tick lands in the dialog's own copy of the style. That the cell is unchanged after Cancel
  // shows the copy is not written back before OK.
  EXPECT_EQ(app_.dialog->fields["style"]["font"]["bold"], true);
  click("button", kCancelLabel);
  EXPECT_FALSE(app_.dialog);
  EXPECT_EQ(cell_style("A1"), before);

  open("formatCells", {{"tab", "Font"}});
  click("checkbox", "Bold");
  app_.dialog->tab = "Fill";
  // click() aims at the rectangle listed by the last frame, so the Fill tab must have been drawn
  // in its final place before the swatch is clicked.
  frames(2);
  click("button", "#FF0000");
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  const JsonValue after = cell_style("A1");
  EXPECT_EQ(after["font"]["bold"], true);
  EXPECT_EQ(after["fill"]["pattern"], "Solid");
  // Every part of the style goes, changed or not.
  ASSERT_EQ(sent.size(), 1u);
  // The parameters hold "style" and nothing else, no "range" either. Together with the count of
  // one above this also proves that the cancelled round sent no command.
  ASSERT_EQ(sent[0].size(), 1u);
  for (const char* part : {"font", "fill", "borders", "align", "num_fmt", "protection"})
    EXPECT_TRUE(sent[0]["style"].contains(part)) << part;
}

TEST_F(DialogBodiesTest, FormatCellsKeepsVerticalTextThroughOk) {
  // The command is run directly to give A1 a rotation of 255, the value the Alignment tab shows as
  // a ticked "Vertical text".
  run("home.formatCells", {{"range", "A1"}, {"style", {{"align", {{"rotation", 255}}}}}});
  open("formatCells", {{"tab", "Alignment"}});
  const ControlDescription* vertical = control("checkbox", "Vertical text");
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->checked, true);
  // The edit is made on another tab, so at OK the Alignment controls are not on screen. As OK
  // sends the whole style, the rotation survives only if the record still carries 255.
  app_.dialog->tab = "Font";
  frames(2);
  click("checkbox", "Italic");
  click("button", kOkLabel);
  EXPECT_EQ(cell_style("A1")["align"]["rotation"], 255);
  EXPECT_EQ(cell_style("A1")["font"]["italic"], true);
  // Unticking it levels the text.
  open("formatCells", {{"tab", "Alignment"}});
  click("checkbox", "Vertical text");
  click("button", kOkLabel);
  EXPECT_EQ(cell_style("A1")["align"]["rotation"], 0);
}

TEST_F(DialogBodiesTest, FormatCellsStaysOpenWithItsEditsWhenTheCommandFails) {
  // On a protected sheet home.formatCells is refused, which gives OK a failure to handle.
  // Protecting has to come before the dialog is opened and must itself succeed, which run()
  // checks.
  run("review.protectSheet", JsonValue::object());
  open("formatCells", {{"tab", "Font"}});
  click("checkbox", "Bold");
  click("button", kOkLabel);
  // This must stop the test when the dialog is gone, as the next line dereferences it. The edit
  // still being in the fields means the user can try again without ticking Bold a second time.
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->fields["style"]["font"]["bold"], true);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Format Cells");
  EXPECT_FALSE(app_.widgets.message_box->text.empty());
}

TEST_F(DialogBodiesTest, FormatCellsReplacesAFieldThatIsNoStyleByTheDefault) {
  open("formatCells");
  // The style becomes an object whose "font" is a text, the sort of value a control client could
  // set between two frames. Drawing must not index into it as if it were a font.
  app_.dialog->fields["style"] = JsonValue{{"font", "bold"}};
  frames(1);
  // The bad record had no "num_fmt" at all, so finding "General" there after one frame shows that
  // the whole style was replaced, not just the broken "font".
  EXPECT_EQ(app_.dialog->fields["style"]["num_fmt"], "General");
  EXPECT_EQ(app_.dialog->fields["style"]["font"]["bold"], false);
}

// ---------------------------------------------------------------------------------------
// Find and Replace

TEST_F(DialogBodiesTest, FindEnterFindsTheNextHit) {
  run("cell.set", {{"cell", "C3"}, {"input", "pear"}});
  open("find");
  app_.dialog->fields["what"] = "pear";
  // Press and release go into separate frames, so that the dialog sees the key go down in one
  // frame and up in the next, as from a keyboard.
  platform_.inject(KeyEvent{Key::Enter, 0, true, {}});
  frames(1);
  platform_.inject(KeyEvent{Key::Enter, 0, false, {}});
  frames(1);
  // cell.get without a cell answers for the active one, so this reads where the search has moved
  // the selection. Unlike Go To, Find stays open after its hit, ready for the next.
  EXPECT_EQ(run("cell.get", JsonValue::object())["cell"], "C3");
  EXPECT_TRUE(app_.dialog);
}

TEST_F(DialogBodiesTest, FindTabHidesTheReplaceRowButKeepsWith) {
  open("find", {{"replace", true}});
  app_.dialog->fields["with"] = "plum";
  frames(1);
  EXPECT_TRUE(control("text field", "with"));
  EXPECT_TRUE(control("button", "Replace All"));
  app_.dialog->tab = "Find";
  frames(1);
  EXPECT_FALSE(control("text field", "with"));
  EXPECT_FALSE(control("button", "Replace All"));
  EXPECT_FALSE(control("button", "Replace"));
  // Hiding a row takes away its control but not its value: "with" is still in the fields, so going
  // back to the Replace tab would find "plum" again.
  EXPECT_EQ(app_.dialog->fields["with"], "plum");
  // Neither tab: the Find layout.
  app_.dialog->tab = "Other";
  frames(1);
  // As in Format Cells, an unknown tab name leaves the strip without a selected tab. Here,
  // however, a body is still drawn, the one with Find Next and without the replacement text.
  EXPECT_TRUE(labels("dialog tab", true).empty());
  EXPECT_TRUE(control("button", "Find Next"));
  EXPECT_FALSE(control("text field", "with"));
}

TEST_F(DialogBodiesTest, FindAllListsHitsAndAHitOnAnotherSheetActivatesItFirst) {
  open("find");
  app_.dialog->fields["what"] = "fig";
  frames(1);
  click("button", "Find All");
  EXPECT_TRUE(control("text", "0 cell(s) found"));

  app_.dialog.reset();
  // The new sheet becomes the active one, so "fig jam" goes to B4 of Sheet2. Activating Sheet1
  // afterwards puts the hit on a sheet that is not shown.
  run("home.insertSheet", JsonValue::object());
  run("cell.set", {{"cell", "B4"}, {"input", "fig jam"}});
  run("sheet.activate", {{"sheet", "Sheet1"}});
  open("find");
  app_.dialog->fields["what"] = "fig";
  // The dialog opens with "within" set to "sheet", which would search Sheet1 and miss the hit.
  app_.dialog->fields["within"] = "workbook";
  frames(1);
  click("button", "Find All");
  ASSERT_TRUE(control("text", "1 cell(s) found"));
  // A hit's label is the sheet, the cell and the cell's text with two spaces between them. "fig"
  // matches although it is only a part of "fig jam".
  click("list item", "Sheet2  B4  fig jam");
  const auto doc = app_.engine.active_document();
  ASSERT_TRUE(doc);
  // Sheet indices count from 0, so 1 is Sheet2. The sheet has to change before the cell is
  // selected, otherwise B4 of Sheet1 would be chosen.
  EXPECT_EQ((*doc)->workbook->active_sheet, 1u);
  EXPECT_EQ(run("cell.get", JsonValue::object())["cell"], "B4");
}

TEST_F(DialogBodiesTest, FindReplaceAllSaysHowManyOrWhy) {
  run("cell.set", {{"cell", "A1"}, {"input", "pear"}});
  // A match may be a part of the cell: "pear tart" becomes "plum tart". One replacement in A1 and
  // one in A2 make the 2 in the toast.
  run("cell.set", {{"cell", "A2"}, {"input", "pear tart"}});
  open("find", {{"replace", true}});
  app_.dialog->fields["what"] = "pear";
  app_.dialog->fields["with"] = "plum";
  frames(1);
  click("button", "Replace All");
  ASSERT_TRUE(app_.widgets.toast);
  EXPECT_EQ(app_.widgets.toast->text, "All done. We made 2 replacements.");
  EXPECT_EQ(run("cell.get", {{"cell", "A2"}})["value"], "plum tart");
  // Nothing to find: the message box says so in words, not by the parameter's name.
  app_.dialog->fields["what"] = "";
  frames(1);
  click("button", "Replace All");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Find and Replace");
  EXPECT_EQ(app_.widgets.message_box->text, "We couldn't find what you were looking for");
}

// ---------------------------------------------------------------------------------------
// Go To and Name Manager

std::vector<std::string> button_labels(const DialogState& dialog) {
  std::vector<std::string> labels;
  for (const DialogButton& b : dialog.buttons) labels.push_back(b.label);
  return labels;
}

TEST_F(DialogBodiesTest, GoToListsTheNamesAndGoesToTheOnePicked) {
  open("goTo");
  // Labels are compared exactly. The ellipsis is the single character U+2026, so three dots would
  // not match here or in control().
  EXPECT_EQ(button_labels(*app_.dialog), (std::vector<std::string>{"Special\u2026", kOkLabel, kCancelLabel}));
  EXPECT_TRUE(control("text field", "reference"));
  app_.dialog.reset();

  run("formulas.defineName", {{"name", "Tax"}, {"refersTo", "=Sheet1!$C$3"}});
  std::vector<JsonValue> sent;
  app_.command_observer = [&](std::string_view id, const JsonValue& params) {
    if (id == "edit.goTo") sent.push_back(params);
  };
  open("goTo");
  click("button", "Tax");
  platform_.inject(KeyEvent{Key::Enter, 0, true, {}});
  frames(1);
  platform_.inject(KeyEvent{Key::Enter, 0, false, {}});
  frames(1);
  EXPECT_FALSE(app_.dialog);
  ASSERT_EQ(sent.size(), 1u);
  // The click and the Enter together send a single edit.goTo, and it carries the name itself
  // rather than the address. Resolving "Tax" to C3 is left to the command.
  EXPECT_EQ(sent[0], (JsonValue{{"reference", "Tax"}}));
  EXPECT_EQ(run("cell.get", JsonValue::object())["cell"], "C3");
}

TEST_F(DialogBodiesTest, GoToSpecialTakesGoTosPlace) {
  open("goTo");
  click("button", "Special\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "goToSpecial");
  // Go To is not kept as the parent of its successor, so the Cancel below ends with no dialog at
  // all instead of bringing Go To back.
  EXPECT_FALSE(app_.dialog->parent);
  frames(2);
  click("button", kCancelLabel);
  EXPECT_FALSE(app_.dialog);
}

TEST_F(DialogBodiesTest, NameManagerSelectsTheFirstRowAndDisablesEditAndDeletePastTheEnd) {
  open("nameManager");
  EXPECT_TRUE(control("text", "No names defined"));
  EXPECT_FALSE(control("button", "Edit\u2026")->enabled);
  app_.dialog.reset();

  run("formulas.defineName", {{"name", "Alpha"}, {"refersTo", "=1"}});
  // The reference is longer than thirty characters, yet the row's label stays the bare name, so
  // the click below finds it as "Beta".
  run("formulas.defineName", {{"name", "Beta"}, {"refersTo", "=\"a long text that runs past thirty characters\""}});
  open("nameManager");
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"Alpha"});
  EXPECT_TRUE(control("button", "Edit\u2026")->enabled);
  EXPECT_TRUE(control("button", "Delete")->enabled);
  // Beta is row 1. Once it is deleted the list holds row 0 alone and the selection points past its
  // end, so no row is there for Edit and Delete to act on until Alpha is clicked.
  click("list item", "Beta");
  click("button", "Delete");
  EXPECT_EQ(labels("list item"), std::vector<std::string>{"Alpha"});
  EXPECT_FALSE(control("button", "Edit\u2026")->enabled);
  EXPECT_FALSE(control("button", "Delete")->enabled);
  frames(2);
  click("list item", "Alpha");
  EXPECT_TRUE(control("button", "Delete")->enabled);
}

TEST_F(DialogBodiesTest, NameManagerEditsAWorkbookNameWithoutNamingItsScope) {
  run("formulas.defineName", {{"name", "Rate"}, {"refersTo", "=0.2"}});
  open("nameManager");
  click("button", "Edit\u2026");
  ASSERT_TRUE(app_.dialog);
  ASSERT_EQ(app_.dialog->name, "defineName");
  EXPECT_EQ(app_.dialog->title, "Edit Name");
  // The parameters OK would send are worked out here without pressing it. A name of the workbook
  // goes without "scope" and "oldScope", while "oldName" tells the command which name is being
  // edited.
  const JsonValue sent = dialog_command_params(*app_.dialog);
  EXPECT_EQ(sent["oldName"], "Rate");
  EXPECT_FALSE(sent.contains("scope"));
  EXPECT_FALSE(sent.contains("oldScope"));
  // The edit returns to the list, which shows the new name at once.
  app_.dialog->fields["name"] = "Rate2";
  frames(1);
  click("button", kOkLabel);
  ASSERT_TRUE(app_.dialog);
  // The edit was opened from the manager, so a successful OK brings the manager back, now listing
  // Rate2 in place of Rate.
  EXPECT_EQ(app_.dialog->name, "nameManager");
  EXPECT_EQ(labels("list item"), std::vector<std::string>{"Rate2"});
}

// ---------------------------------------------------------------------------------------
// Sort

TEST_F(DialogBodiesTest, SortEditsItsLevels) {
  open("sort");
  // This level has a lower-case column, a "by" that is not offered and no "order". One frame is
  // enough to tidy it in the record itself.
  app_.dialog->fields["levels"] = JsonValue::array({{{"column", "c"}, {"by", "shade"}}});
  frames(1);
  // Upper case; an unknown "by" shows as values but stays; a missing order is ascending.
  EXPECT_EQ(app_.dialog->fields["levels"],
            JsonValue::array({{{"column", "C"}, {"by", "shade"}, {"order", "asc"}}}));
  EXPECT_TRUE(control("combo box", "Cell Values"));
  // The last remaining level cannot be removed, so the click changes nothing and the count stays
  // at 1.
  click("button", "\u2715");
  EXPECT_EQ(app_.dialog->fields["levels"].size(), 1u);
  click("button", "+ Add Level");
  frames(2);  // the window grows under the button
  click("button", "+ Add Level");
  // Both added levels are alike: the second does not move on to a further column.
  const JsonValue added{{"column", "B"}, {"by", "values"}, {"order", "asc"}};
  ASSERT_EQ(app_.dialog->fields["levels"].size(), 3u);
  EXPECT_EQ(app_.dialog->fields["levels"][1], added);
  EXPECT_EQ(app_.dialog->fields["levels"][2], added);
  // Now a level can go.
  frames(4);  // the grown window settles where it stays
  // With three levels there are three such buttons. control() returns the first match, so it is
  // the first level that goes.
  click("button", "\u2715");
  EXPECT_EQ(app_.dialog->fields["levels"].size(), 2u);
}

TEST_F(DialogBodiesTest, SortOkSendsTheLevelsAsKeysAndStaysOpenWhenRefused) {
  std::vector<JsonValue> sent;
  app_.command_observer = [&](std::string_view id, const JsonValue& params) {
    if (id == "data.sort") sent.push_back(params);
  };
  open("sort");
  // A record without "levels" must still draw and confirm. No level row appears, and the list goes
  // out under the name "keys" as an empty array.
  app_.dialog->fields.erase("levels");
  frames(1);
  EXPECT_FALSE(control("text field", "column 1"));
  (void)method("ui.dialog.confirm");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (JsonValue{{"header", true}, {"keys", JsonValue::array()}}));
  app_.dialog.reset();

  // The second character of the address is the row: A1 gets the text "n" as a header, A2 gets 2
  // and A3 gets 1, so the data below the header is out of order.
  for (const char* cell : {"A1", "A2", "A3"}) run("cell.set", {{"cell", cell}, {"input", cell[1] == '1' ? "n" : cell[1] == '2' ? "2" : "1"}});
  run("selection.set", {{"range", "A2"}});
  open("sort");
  // More levels than a sort takes: refused, and the levels stay to be mended.
  JsonValue too_many = JsonValue::array();
  for (int i = 0; i < 65; ++i) too_many.push_back({{"column", "A"}, {"by", "values"}, {"order", "desc"}});
  app_.dialog->fields["levels"] = too_many;
  frames(2);
  platform_.inject(KeyEvent{Key::Enter, 0, true, {}});
  frames(1);
  platform_.inject(KeyEvent{Key::Enter, 0, false, {}});
  frames(1);
  ASSERT_TRUE(app_.dialog);
  // These levels are already in the tidied form, with an upper-case column, "by" and "order", so
  // the record must come back equal to what was put in.
  EXPECT_EQ(app_.dialog->fields["levels"], too_many);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Sort");
  app_.widgets.message_box.reset();
  app_.dialog->fields["levels"] = JsonValue::array({{{"column", "A"}, {"order", "asc"}}});
  frames(2);
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  // With the header staying in A1, ascending order swaps 2 and 1, so A2 now holds the number 1.
  // The level had no "by" and still sorted by value.
  EXPECT_EQ(run("cell.get", {{"cell", "A2"}})["value"], 1);
}

// ---------------------------------------------------------------------------------------
// Conditional Formatting Rules Manager

TEST_F(DialogBodiesTest, RulesManagerListsTheRulesAndMovesAndDeletesThem) {
  open("manageRules");
  EXPECT_TRUE(control("text", "There are no conditional formatting rules on this sheet."));
  app_.dialog.reset();

  // A new rule goes first.
  run("home.conditionalFormat",
      {{"range", "A1:B5,D1"}, {"rule", {{"type", "cellIs"}, {"operator", "greaterThan"}, {"value", "1"}}}});
  // This rule is added second and so becomes number 1, pushing the cellIs rule to number 2.
  run("home.conditionalFormat", {{"range", "C1:C4"}, {"rule", {{"type", "blanks"}}}});
  open("manageRules");
  ASSERT_TRUE(control("text", "2. cellIs  applies to A1:B5,D1"));
  // The first rule's up arrow still asks; what it does is the command's to say.
  std::vector<JsonValue> sent;
  app_.command_observer = [&](std::string_view id, const JsonValue& params) {
    if (id == "home.manageRules") sent.push_back(params);
  };
  click("button", "\u25B2");
  ASSERT_EQ(sent.size(), 1u);
  // The list numbers its rules from 1 but the command counts from 0: the rule shown as "1." is
  // sent as 0.
  EXPECT_EQ(sent[0], (JsonValue{{"moveUp", 0}}));
  // Again the first match is clicked, the down arrow of the blanks rule. It trades places with
  // cellIs, which becomes number 1.
  click("button", "\u25BC");
  EXPECT_TRUE(control("text", "1. cellIs  applies to A1:B5,D1"));
  click("button", "Delete");
  frames(4);  // the shrunk window settles where it stays
  click("button", "Delete");
  EXPECT_TRUE(control("text", "There are no conditional formatting rules on this sheet."));
  EXPECT_TRUE(app_.dialog);
}

// ---------------------------------------------------------------------------------------
// Insert Function

TEST(InsertFunctionMatches, FilterNamesAndDescriptionsInAnyCase) {
  const std::vector<std::string> all = insert_function_matches("", false);
  ASSERT_EQ(all.size(), 300u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // As the list is sorted, this also requires that the catalogue itself begins with its
  // alphabetically first name.
  EXPECT_EQ(all.front(), engine::function_catalog().front().name);

  const std::vector<std::string> aver = insert_function_matches("AVER", false);
  EXPECT_EQ(insert_function_matches("aVeR", false), aver);
  EXPECT_NE(std::find(aver.begin(), aver.end(), "AVERAGEIF"), aver.end());
  // Some match by their description alone.
  EXPECT_TRUE(std::any_of(aver.begin(), aver.end(), [](const std::string& n) { return n.find("AVER") == std::string::npos; }));
  EXPECT_TRUE(insert_function_matches("no such function anywhere", false).empty());
  // The function named comes first, then those whose names begin so, before the other matches.
  const std::vector<std::string> average = insert_function_matches("average", false);
  ASSERT_GE(average.size(), 5u);
  EXPECT_EQ(average[0], "AVERAGE");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(average[i].starts_with("AVERAGE")) << average[i];
  const auto avedev = std::find(average.begin(), average.end(), "AVEDEV");
  // By the alphabet AVEDEV would come before AVERAGE. It is found by its description, its name not
  // containing "average", and so ranks behind the names at 0 to 3 that begin with the search.
  EXPECT_GT(avedev - average.begin(), 3);
  // A Spanish interface searches the Spanish names.
  const std::vector<std::string> suma = insert_function_matches("suma", true);
  EXPECT_NE(std::find(suma.begin(), suma.end(), "SUM"), suma.end());
}

TEST_F(DialogBodiesTest, InsertFunctionStartsTheCallInTheEditor) {
  struct Case {
    std::optional<std::string> editor;
    const char* expected;
  };
  // A formula under way is continued, so "=1+" gains the call. Without an editor a new formula
  // begins. "12" is no formula and is replaced, not appended to.
  const Case cases[] = {{"=1+", "=1+SUM("}, {std::nullopt, "=SUM("}, {"12", "=SUM("}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor.value_or("no editor"));
    if (c.editor) app_.begin_cell_edit(*c.editor);
    open("insertFunction");
    app_.dialog->search = "SUM";
    const std::vector<std::string> matches = insert_function_matches("SUM", false);
    // "selected" is a position in the filtered list, not in the catalogue, so it is looked up with
    // the same search text that the dialog holds.
    app_.dialog->selected = static_cast<std::size_t>(std::find(matches.begin(), matches.end(), "SUM") - matches.begin());
    frames(2);
    click("button", kOkLabel);
    EXPECT_FALSE(app_.dialog);
    ASSERT_TRUE(app_.editing.cell_edit);
    EXPECT_EQ(app_.editing.cell_edit->text, c.expected);
    app_.editing.cell_edit.reset();
  }
}

TEST_F(DialogBodiesTest, InsertFunctionDoubleClickInsertsAndSpanishKeepsAWorkbookName) {
  open("insertFunction");
  app_.dialog->search = "COUNTIFS";
  frames(2);
  const ControlDescription* row = control("list item", "COUNTIFS");
  ASSERT_TRUE(row);
  // The rectangle is copied because the frames below list the controls anew, after which the row
  // pointer must not be used.
  const Rect r = row->rect;
  platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
  frames(1);
  // Two presses on one spot in successive frames make a double click. click() would not do here,
  // since it moves the pointer and runs extra frames between the presses.
  for (int i = 0; i < 2; ++i) {
    platform_.inject(PointerButton{0, true});
    frames(1);
    platform_.inject(PointerButton{0, false});
    frames(1);
  }
  EXPECT_FALSE(app_.dialog);
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "=COUNTIFS(");
  app_.editing.cell_edit.reset();

  app_.ui.language = Language::Spanish;
  // The first pass runs without a workbook name and writes the Spanish "=SUMA(". Its last step
  // defines a name SUMA, so in the second pass that text would mean the user's name, and the
  // English "=SUM(" is written instead.
  for (const char* expected : {"=SUMA(", "=SUM("}) {
    SCOPED_TRACE(expected);
    open("insertFunction");
    app_.dialog->search = "suma";
    frames(1);
    const std::vector<std::string> shown = labels("list item");
    const auto at = std::find(shown.begin(), shown.end(), "SUMA");
    ASSERT_NE(at, shown.end());
    app_.dialog->selected = static_cast<std::size_t>(at - shown.begin());
    frames(1);
    click("button", std::string(tr(Language::Spanish, "OK")));
    ASSERT_TRUE(app_.editing.cell_edit);
    EXPECT_EQ(app_.editing.cell_edit->text, expected);
    app_.editing.cell_edit.reset();
    run("formulas.defineName", {{"name", "SUMA"}, {"refersTo", "=1"}});
  }
}

// ---------------------------------------------------------------------------------------
// Data Validation

TEST_F(DialogBodiesTest, DataValidationOpensOnTheRuleCoveringTheActiveCell) {
  // The two ranges overlap in B2. The cases keep clear of it: A1 lies in the first rule alone, C3
  // in the second alone, and E5 in neither, where the dialog opens with its defaults.
  run("data.validation", {{"range", "A1:B2"}, {"type", "textLength"}, {"operator", "greaterOrEqual"}, {"formula1", "3"}});
  run("data.validation", {{"range", "B2:C3"}, {"type", "whole"}, {"operator", "less"}, {"formula1", "9"}});
  struct Case {
    const char* cell;
    const char* type;
    const char* op;
    const char* first_label;
  };
  const Case cases[] = {{"A1", "textLength", "greaterOrEqual", "Minimum:"},
                        {"C3", "whole", "less", "Maximum:"},
                        {"E5", "list", "between", "Source:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    run("selection.set", {{"range", c.cell}});
    open("dataValidation");
    EXPECT_EQ(app_.dialog->fields["type"], c.type);
    EXPECT_EQ(app_.dialog->fields["operator"], c.op);
    const std::vector<FormRow>& form = app_.dialog->form;
    // The row is looked up by its field because the rows depend on type and operator. Its caption
    // does too: a lower bound reads "Minimum:", an upper one "Maximum:", and a list has a
    // "Source:".
    const auto formula1 = std::find_if(form.begin(), form.end(), [](const FormRow& r) { return r.field == "formula1"; });
    ASSERT_NE(formula1, form.end());
    EXPECT_EQ(form_row_text(*formula1), c.first_label);
    app_.dialog.reset();
  }
  // Dates between two bounds have a start and an end.
  std::vector<std::string> labels;
  for (const FormRow& row : data_validation_dialog("date", "between"))
    if (row.field.starts_with("formula")) labels.push_back(form_row_text(row));
  EXPECT_EQ(labels, (std::vector<std::string>{"Start date:", "End date:"}));
}

// A dialog's OK is filled with the accent; its caption reads on it in both looks (at least 4.5
// to 1), the dark look's bright accent taking a deep ink instead of white.
TEST_F(DialogBodiesTest, TheOkCaptionReadsOnItsAccentInBothLooks) {
  for (const char* mode : {"light", "dark"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(app_.run_command("view.theme", JsonValue{{"mode", mode}}));
    frames(2);
    open("columnWidth");
    frames(2);
    const ControlDescription* ok = nullptr;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "button" && c.label == "OK") ok = &c;
    ASSERT_NE(ok, nullptr);
    // Alpha is forced to full here and on the vertices below, so that colours are compared by
    // their red, green and blue alone.
    const ImU32 accent = paint::UiPalette::current().accent | IM_COL32_A_MASK;
    std::set<ImU32> inks;  // the colours drawn inside the button's outline other than its fill: its caption
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    // The caption's colour is read from the vertices of the last frame. Staying 3 pixels inside
    // the button leaves out its outline, and an alpha above 200 leaves out the faint vertices at
    // smoothed edges.
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.pos.x > ok->rect.x + 3 && v.pos.x < ok->rect.x + ok->rect.width - 3 && v.pos.y > ok->rect.y + 3 &&
            v.pos.y < ok->rect.y + ok->rect.height - 3 && (v.col | IM_COL32_A_MASK) != accent && (v.col >> IM_COL32_A_SHIFT) > 200)
          inks.insert(v.col | IM_COL32_A_MASK);
    // Without a colour found, the loop below would pass without having checked anything.
    ASSERT_FALSE(inks.empty());
    for (const ImU32 ink : inks) EXPECT_GE(paint::contrast_ratio(ink, accent), 4.5) << std::hex << ink;
    app_.dialog.reset();
  }
  // The palette is read through a static call, not through this App, so the dark look could
  // outlast the test. Light is put back for those that follow.
  ASSERT_TRUE(app_.run_command("view.theme", JsonValue{{"mode", "light"}}));
}

}  // namespace
}  // namespace tabulon::ui
