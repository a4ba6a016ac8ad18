// The ribbon's drop-downs: each fixed list read against the table it is meant to be (labels,
// targets, parameters, separators), then the menus driven headless as a person does, from the
// button to the entry, checking what was sent and what the workbook became.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "home_tab_fixture.hpp"
#include "ribbon/home_menus.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/color_palette.hpp"
#include "widgets/title_bar_buttons.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// A member's text, or "" when it is missing or no text.
std::string member_text_or_empty(const JsonValue& object, const char* key) {
  // The type is tested before get_ref, which throws when the value is not a string. As one branch
  // is a reference and the other a temporary, the result is a copy and outlives the object it was
  // read from.
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get_ref<const std::string&>() : std::string();
}
using ribbon::Menu;

// One entry as "label | target | parameters": "dialog:" before a dialog's id, "submenu" for an
// entry that opens one, and "-" alone for a separator.
std::vector<std::string> entry_lines(std::span<const MenuItem> items) {
  std::vector<std::string> lines;
  for (const MenuItem& item : items) {
    // The separator is recognised by its untranslated label, before tr and the target are looked
    // at, so its line is the bare "-" with no target or parameters after it.
    if (item.label == kMenuSeparator) {
      lines.emplace_back("-");
      continue;
    }
    const std::string label(tr(Language::English, item.label));
    // An entry without a target id has nothing to run; it is listed as a submenu, and its own
    // entries stand in a separate Menu list such as CfHighlight.
    if (item.target.id.empty()) {
      lines.push_back(label + " | submenu");
      continue;
    }
    const std::string target = (item.opens_dialog ? "dialog:" : "") + std::string(item.target.id);
    // dump() writes compact JSON with the keys in alphabetical order, so an expected line must
    // list them that way whatever order the menu gives them in: Bottom 10% reads bottom, percent,
    // rank, type. Characters outside ASCII stay as they are, so the pound sign in an accounting
    // code appears as itself.
    lines.push_back(label + " | " + target + " | " + item.target.make_params().dump());
  }
  return lines;
}

struct ListCase {
  Menu menu;
  std::vector<std::string> lines;
};

// The tables as users meet them; a typo in one row of a list fails here, not at a click.
const std::vector<ListCase>& expected_lists() {
  // The rows must stand in the order of the Menu enumeration, because EachListIsItsTable pairs
  // them with menu_lists() by index; a new menu needs its row at the same place. The vector is
  // built on the first call and returned by reference. The accounting rows use the raw string
  // delimiter ~ because a code such as the dollar one ends in a parenthesis followed by a quote,
  // which would close a plain raw string early.
  static const std::vector<ListCase> kLists = {
      {Menu::Underline,
       {R"(Underline | home.underline | {"style":"single"})", R"(Double Underline | home.underline | {"style":"double"})"}},
      {Menu::Borders,
       {R"(Bottom Border | home.borders | {"preset":"bottom"})", R"(Top Border | home.borders | {"preset":"top"})",
        R"(Left Border | home.borders | {"preset":"left"})", R"(Right Border | home.borders | {"preset":"right"})",
        R"(No Border | home.borders | {"preset":"none"})", R"(All Borders | home.borders | {"preset":"all"})",
        R"(Outside Borders | home.borders | {"preset":"outside"})",
        R"(Thick Outside Borders | home.borders | {"preset":"thickOutside"})",
        R"(Bottom Double Border | home.borders | {"preset":"doubleBottom"})",
        R"(Thick Bottom Border | home.borders | {"preset":"thickBottom"})",
        R"(Top and Bottom Border | home.borders | {"preset":"topBottom"})",
        R"(Top and Thick Bottom Border | home.borders | {"preset":"topThickBottom"})",
        R"(Top and Double Bottom Border | home.borders | {"preset":"topDoubleBottom"})",
        R"(Inside Borders | home.borders | {"preset":"inside"})", "-",
        "More Borders\u2026 | dialog:formatCells | {\"tab\":\"Border\"}"}},
      {Menu::Orientation,
       {R"(Angle Counterclockwise | home.orientation | {"angle":"counterclockwise"})",
        R"(Angle Clockwise | home.orientation | {"angle":"clockwise"})",
        R"(Vertical Text | home.orientation | {"angle":"vertical"})", R"(Rotate Text Up | home.orientation | {"angle":"up"})",
        R"(Rotate Text Down | home.orientation | {"angle":"down"})", R"(Horizontal | home.orientation | {"angle":0})", "-",
        "Format Cell Alignment\u2026 | dialog:formatCells | {\"tab\":\"Alignment\"}"}},
      {Menu::Merge,
       {"Merge & Center | home.mergeCenter | {}", "Merge Across | home.mergeAcross | {}",
        "Merge Cells | home.mergeCells | {}", "Unmerge Cells | home.unmergeCells | {}"}},
      {Menu::Accounting,
       {R"~($ English (United States) | home.numberFormat | {"code":"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"})~",
        "\u00A3 English (United Kingdom) | home.numberFormat | "
        R"~({"code":"_-[$£-809]* #,##0.00_-;-[$£-809]* #,##0.00_-;_-[$£-809]* \"-\"??_-;_-@_-"})~",
        "\u20AC Euro | home.numberFormat | "
        R"~({"code":"_-[$€-x-euro2] * #,##0.00_-;-[$€-x-euro2] * #,##0.00_-;_-[$€-x-euro2] * \"-\"??_-;_-@_-"})~",
        "\u00A5 Japanese | home.numberFormat | "
        R"~({"code":"_-[$¥-411]* #,##0_-;-[$¥-411]* #,##0_-;_-[$¥-411]* \"-\"_-;_-@_-"})~",
        "-", "More Accounting Formats\u2026 | dialog:formatCells | {\"tab\":\"Number\"}"}},
      {Menu::AutoSum,
       {R"(SUM | formulas.autoSum | {"function":"SUM"})", R"(AVERAGE | formulas.autoSum | {"function":"AVERAGE"})",
        R"(COUNT | formulas.autoSum | {"function":"COUNT"})", R"(MAX | formulas.autoSum | {"function":"MAX"})",
        R"(MIN | formulas.autoSum | {"function":"MIN"})", "-", "More Functions\u2026 | dialog:insertFunction | {}"}},
      {Menu::ConditionalFormatting,
       {"Highlight Cells Rules | submenu", "Top/Bottom Rules | submenu", "Data Bars | submenu", "Color Scales | submenu",
        "Icon Sets | submenu", "-",
        R"(New Rule… | dialog:cfQuick | {"title":"New Formatting Rule","type":"expression"})", "Clear Rules | submenu",
        "Manage Rules\u2026 | dialog:manageRules | {}"}},
      {Menu::CfHighlight,
       {R"(Greater Than… | dialog:cfQuick | {"operator":"greater","title":"Greater Than…","type":"cellIs"})",
        R"(Less Than… | dialog:cfQuick | {"operator":"less","title":"Less Than…","type":"cellIs"})",
        R"(Between… | dialog:cfQuick | {"operator":"between","title":"Between…","type":"cellIs"})",
        R"(Equal To… | dialog:cfQuick | {"operator":"equal","title":"Equal To…","type":"cellIs"})",
        R"(Text that Contains… | dialog:cfQuick | {"title":"Text that Contains","type":"containsText"})",
        R"(A Date Occurring… | dialog:cfQuick | {"title":"A Date Occurring","type":"timePeriod"})",
        R"(Duplicate Values… | home.conditionalFormat | {"rule":{"type":"duplicate"}})"}},
      {Menu::CfTopBottom,
       {R"(Top 10 Items | home.conditionalFormat | {"rule":{"rank":10,"type":"top10"}})",
        R"(Top 10% | home.conditionalFormat | {"rule":{"percent":true,"rank":10,"type":"top10"}})",
        R"(Bottom 10 Items | home.conditionalFormat | {"rule":{"bottom":true,"rank":10,"type":"top10"}})",
        R"(Bottom 10% | home.conditionalFormat | {"rule":{"bottom":true,"percent":true,"rank":10,"type":"top10"}})",
        R"(Above Average | home.conditionalFormat | {"rule":{"type":"aboveAverage"}})",
        R"(Below Average | home.conditionalFormat | {"rule":{"below":true,"type":"aboveAverage"}})"}},
      {Menu::CfDataBars,
       {R"(Blue | home.conditionalFormat | {"rule":{"color":"#638EC6","type":"dataBar"}})",
        R"(Green | home.conditionalFormat | {"rule":{"color":"#63BE7B","type":"dataBar"}})",
        R"(Red | home.conditionalFormat | {"rule":{"color":"#F8696B","type":"dataBar"}})",
        R"(Orange | home.conditionalFormat | {"rule":{"color":"#FFB628","type":"dataBar"}})",
        R"(Light Blue | home.conditionalFormat | {"rule":{"color":"#008AEF","type":"dataBar"}})",
        R"(Purple | home.conditionalFormat | {"rule":{"color":"#D6007B","type":"dataBar"}})"}},
      {Menu::CfColorScales,
       {R"(Green - Yellow - Red | home.conditionalFormat | {"rule":{"colors":["#63BE7B","#FFEB84","#F8696B"],"type":"colorScale"}})",
        R"(Red - Yellow - Green | home.conditionalFormat | {"rule":{"colors":["#F8696B","#FFEB84","#63BE7B"],"type":"colorScale"}})",
        R"(Green - White - Red | home.conditionalFormat | {"rule":{"colors":["#63BE7B","#FCFCFF","#F8696B"],"type":"colorScale"}})",
        R"(Blue - White - Red | home.conditionalFormat | {"rule":{"colors":["#5A8AC6","#FCFCFF","#F8696B"],"type":"colorScale"}})",
        R"(White - Green | home.conditionalFormat | {"rule":{"colors":["#FCFCFF","#63BE7B"],"type":"colorScale"}})",
        R"(White - Red | home.conditionalFormat | {"rule":{"colors":["#FCFCFF","#F8696B"],"type":"colorScale"}})"}},
      {Menu::CfIconSets,
       {R"(3 Arrows | home.conditionalFormat | {"rule":{"set":"3Arrows","type":"iconSet"}})",
        R"(3 Traffic Lights | home.conditionalFormat | {"rule":{"set":"3TrafficLights1","type":"iconSet"}})",
        R"(3 Symbols | home.conditionalFormat | {"rule":{"set":"3Symbols","type":"iconSet"}})",
        R"(4 Ratings | home.conditionalFormat | {"rule":{"set":"4Rating","type":"iconSet"}})",
        R"(5 Arrows | home.conditionalFormat | {"rule":{"set":"5Arrows","type":"iconSet"}})",
        R"(5 Quarters | home.conditionalFormat | {"rule":{"set":"5Quarters","type":"iconSet"}})"}},
      {Menu::CfClear,
       {"Clear Rules from Selected Cells | home.clearRules | {}",
        R"(Clear Rules from Entire Sheet | home.clearRules | {"sheet":true})"}},
      {Menu::InsertCells,
       {"Insert Cells\u2026 | dialog:insertCells | {}", "Insert Sheet Rows | home.insertRows | {}",
        "Insert Sheet Columns | home.insertColumns | {}", "Insert Sheet | home.insertSheet | {}"}},
      {Menu::Format,
       {"Row Height\u2026 | dialog:rowHeight | {}", "AutoFit Row Height | home.autofitRowHeight | {}",
        "Column Width\u2026 | dialog:columnWidth | {}", "AutoFit Column Width | home.autofitColumnWidth | {}",
        "Default Width\u2026 | dialog:defaultWidth | {}", "-", "Hide Rows | home.hideRows | {}",
        "Hide Columns | home.hideColumns | {}", "Unhide Rows | home.unhideRows | {}",
        "Unhide Columns | home.unhideColumns | {}", "Hide Sheet | sheet.hide | {}", "Unhide Sheet\u2026 | sheet.unhide | {}",
        "-", "Rename Sheet | dialog:renameSheet | {}", "Move or Copy Sheet\u2026 | dialog:moveSheet | {}", "-",
        "Protect Sheet\u2026 | dialog:protectSheet | {}", "Lock Cell | home.lockCell | {}",
        "Format Cells\u2026 | dialog:formatCells | {}"}},
      {Menu::DeleteCells,
       {"Delete Cells\u2026 | dialog:deleteCells | {}", "Delete Sheet Rows | home.deleteRows | {}",
        "Delete Sheet Columns | home.deleteColumns | {}", "Delete Sheet | home.deleteSheet | {}"}},
      {Menu::Clear,
       {"Clear All | edit.clearAll | {}", "Clear Formats | edit.clearFormats | {}",
        "Clear Contents | edit.clearContents | {}", "Clear Comments and Notes | edit.clearComments | {}",
        "Clear Hyperlinks | edit.clearHyperlinks | {}"}},
      {Menu::Fill,
       {"Down | edit.fillDown | {}", "Right | edit.fillRight | {}", "Up | edit.fillUp | {}", "Left | edit.fillLeft | {}",
        "Series\u2026 | dialog:series | {}", "Flash Fill | edit.flashFill | {}"}},
      {Menu::SortFilter,
       {"Sort A to Z | data.sortAscending | {}", "Sort Z to A | data.sortDescending | {}",
        "Custom Sort\u2026 | dialog:sort | {}", "-", "Filter | data.filter | {}", "Clear | data.clearFilter | {}",
        "Reapply | data.reapply | {}"}},
      {Menu::Paste,
       {"Paste | edit.paste | {}", R"(Paste Values | edit.pasteSpecial | {"what":"values"})",
        R"(Paste Formulas | edit.pasteSpecial | {"what":"formulas"})",
        R"(Paste Formatting | edit.pasteSpecial | {"what":"formats"})",
        R"(Transpose | edit.pasteSpecial | {"transpose":true,"what":"all"})",
        R"(Paste Link | edit.pasteSpecial | {"link":true,"what":"all"})", "-", "Paste Special\u2026 | dialog:pasteSpecial | {}"}},
      {Menu::FindSelect,
       {"Find\u2026 | dialog:find | {}", R"(Replace… | dialog:find | {"replace":true})", "Go To\u2026 | dialog:goTo | {}",
        "Go To Special\u2026 | dialog:goToSpecial | {}", "-", R"(Formulas | edit.goToSpecial | {"kind":"formulas"})",
        R"(Notes | edit.goToSpecial | {"kind":"notes"})",
        R"(Conditional Formatting | edit.goToSpecial | {"kind":"conditionalFormats"})",
        R"(Constants | edit.goToSpecial | {"kind":"constants"})",
        R"(Data Validation | edit.goToSpecial | {"kind":"dataValidation"})", "-",
        "Selection Pane\u2026 | dialog:selectionPane | {}"}},
      {Menu::FreezePanes,
       {"Freeze Panes | view.freezePanes | {}", "Freeze Top Row | view.freezeTopRow | {}",
        "Freeze First Column | view.freezeFirstColumn | {}", "Unfreeze Panes | view.unfreezePanes | {}"}},
      {Menu::ChartElements,
       {R"(Legend: Bottom | chart.set | {"legend":"bottom"})", R"(Legend: Right | chart.set | {"legend":"right"})",
        R"(Legend: Top | chart.set | {"legend":"top"})", R"(Legend: None | chart.set | {"legend":"none"})", "-",
        R"(Data Labels: Show | chart.set | {"dataLabels":true})", R"(Data Labels: None | chart.set | {"dataLabels":false})",
        R"(Gridlines: Show | chart.set | {"gridlines":true})", R"(Gridlines: None | chart.set | {"gridlines":false})"}},
      {Menu::ChartTypes,
       {R"(Clustered Column | chart.set | {"subtype":"","type":"column"})",
        R"(Stacked Column | chart.set | {"subtype":"stacked","type":"column"})",
        R"(Bar | chart.set | {"subtype":"","type":"bar"})", R"(Line | chart.set | {"subtype":"markers","type":"line"})",
        R"(Area | chart.set | {"subtype":"","type":"area"})", R"(Pie | chart.set | {"subtype":"","type":"pie"})",
        R"(Doughnut | chart.set | {"subtype":"","type":"doughnut"})",
        R"(Scatter | chart.set | {"subtype":"","type":"scatter"})", R"(Radar | chart.set | {"subtype":"","type":"radar"})",
        R"(Waterfall | chart.set | {"subtype":"","type":"waterfall"})",
        R"(Funnel | chart.set | {"subtype":"","type":"funnel"})",
        R"(Treemap | chart.set | {"subtype":"","type":"treemap"})"}},
      {Menu::Pictures,
       {R"(Place in Cell | dialog:insertPicture | {"placement":"cell"})",
        R"(Place over Cells | dialog:insertPicture | {"placement":"overCells"})"}},
      {Menu::Shapes,
       {R"(Rectangle | insert.shape | {"kind":"rectangle"})", R"(Rounded Rectangle | insert.shape | {"kind":"roundedRectangle"})",
        R"(Oval | insert.shape | {"kind":"ellipse"})", R"(Triangle | insert.shape | {"kind":"triangle"})",
        R"(Line | insert.shape | {"kind":"line"})", R"(Arrow | insert.shape | {"kind":"arrow"})",
        R"(Text Box | insert.shape | {"kind":"textBox"})"}},
      {Menu::Sparklines,
       {R"(Line | dialog:sparkline | {"type":"line"})", R"(Column | dialog:sparkline | {"type":"column"})",
        R"(Win/Loss | dialog:sparkline | {"type":"winLoss"})"}},
      {Menu::Notes,
       {R"(New Note | dialog:comment | {"threaded":false})", "Show/Hide Note | review.showNote | {}",
        "Show All Notes | review.showAllNotes | {}", "-", "Convert to Comments | review.convertToComments | {}"}},
      {Menu::PageOrientation,
       {R"(Portrait | pageLayout.orientation | {"orientation":"portrait"})",
        R"(Landscape | pageLayout.orientation | {"orientation":"landscape"})"}},
      {Menu::PaperSize,
       {R"(Letter | pageLayout.size | {"paper":"Letter"})", R"(Legal | pageLayout.size | {"paper":"Legal"})",
        R"(Tabloid | pageLayout.size | {"paper":"Tabloid"})", R"(Executive | pageLayout.size | {"paper":"Executive"})",
        R"(A3 | pageLayout.size | {"paper":"A3"})", R"(A4 | pageLayout.size | {"paper":"A4"})",
        R"(A5 | pageLayout.size | {"paper":"A5"})"}},
      {Menu::PrintArea,
       {"Set Print Area | pageLayout.printArea | {}", R"(Clear Print Area | pageLayout.printArea | {"clear":true})"}},
      {Menu::Breaks,
       {R"(Insert Page Break | pageLayout.breaks | {"insert":true})", R"(Remove Page Break | pageLayout.breaks | {"remove":true})",
        R"(Reset All Page Breaks | pageLayout.breaks | {"reset":true})"}},
      {Menu::Margins,
       {R"(Normal | pageLayout.margins | {"preset":"normal"})", R"(Wide | pageLayout.margins | {"preset":"wide"})",
        R"(Narrow | pageLayout.margins | {"preset":"narrow"})", "Custom Margins\u2026 | dialog:pageSetup | {}"}},
      {Menu::DataValidation,
       {"Data Validation\u2026 | dialog:dataValidation | {}", "Circle Invalid Data | data.circleInvalid | {}",
        "Clear Validation Circles | data.clearValidationCircles | {}", R"(Clear Validation | data.validation | {"clear":true})"}},
      {Menu::WhatIf,
       {"Goal Seek\u2026 | dialog:goalSeek | {}", "Scenario Manager\u2026 | dialog:scenarioManager | {}",
        "Data Table\u2026 | dialog:dataTable | {}"}},
      {Menu::CalculationOptions,
       {R"(Automatic | formulas.calculationOptions | {"mode":"automatic"})",
        R"(Automatic Except for Data Tables | formulas.calculationOptions | {"mode":"automaticExceptTables"})",
        R"(Manual | formulas.calculationOptions | {"mode":"manual"})"}},
  };
  return kLists;
}

TEST(HomeMenus, EachListIsItsTable) {
  // Both tables are indexed by the same i below, so a difference in length has to stop the test
  // before either is read past its end.
  ASSERT_EQ(ribbon::menu_lists().size(), expected_lists().size());
  for (std::size_t i = 0; i < ribbon::menu_lists().size(); ++i) {
    const ribbon::NamedMenu& list = ribbon::menu_lists()[i];
    SCOPED_TRACE(std::string(list.name));
    EXPECT_EQ(static_cast<std::size_t>(list.menu), i) << "the lists stand in their enumeration's order";
    const ListCase& expected = expected_lists()[i];
    ASSERT_EQ(list.menu, expected.menu);
    EXPECT_EQ(entry_lines(list.items), expected.lines);
  }
}

// The accounting codes are the bytes the number format reads: the quoted "$" and the escaped
// parentheses stay as written.
TEST(HomeMenus, TheDollarCodeKeepsItsQuotesAndBackslashes) {
  // Entry 0 is the dollar format. Its code is read as a string value, after JSON's own escapes are
  // gone, whereas the same code in the table above is dump() output: one backslash in the code is
  // written as two there by JSON and as two here by C++.
  const JsonValue params = ribbon::menu_list(Menu::Accounting)[0].target.make_params();
  EXPECT_EQ(params.at("code").get<std::string>(), "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
  // "Horizontal" is the number, every other angle a word.
  for (const MenuItem& item : ribbon::menu_list(Menu::Orientation)) {
    // Only entries that run the command have an angle; the dialog entry's parameters hold a tab
    // instead, and at() throws on a missing key.
    if (item.opens_dialog || item.label == kMenuSeparator) continue;
    const JsonValue angle = item.target.make_params().at("angle");
    // One comparison checks both directions: for Horizontal both sides are true, for Rotate Text
    // Up both are false. A text "0" for Horizontal would fail, and so would an integer on another
    // entry.
    EXPECT_EQ(angle.is_number_integer(), tr(Language::English, item.label) == "Horizontal") << item.label;
  }
}

TEST(HomeMenus, ThirtySymbolsOfOneCharacterEach) {
  const std::span<const std::string_view> symbols = ribbon::symbols();
  ASSERT_EQ(symbols.size(), 30u);
  EXPECT_EQ(symbols.front(), "\u20AC");
  // C2 B5 is the UTF-8 form of U+00B5. The Greek letter mu, U+03BC, looks alike but is the bytes
  // CE BC, so the two cannot pass for each other here.
  EXPECT_EQ(symbols[13], "\xC2\xB5") << "the micro sign, not the Greek letter";
  EXPECT_EQ(symbols[21], "\xE2\x80\xA6") << "one character, not three full stops";
  EXPECT_EQ(symbols.back(), "\u00BC");
}

// Adds helpers for conditional formatting and selection to the home tab fixture. The tests that
// follow treat sent_ as the result of the latest click: after a second button and entry are
// clicked they again expect one command in it, not two. A test that needs an earlier command must
// therefore check it before clicking on.
class HomeMenusTest : public HomeTabTest {
 protected:
  // Asks the engine itself, not the drawn menus, so it tells what the workbook holds. The answer
  // is not limited to the selection: the test of Clear Rules gets both its rules back while only
  // C1:C3 is selected. When the command fails, the expectation is recorded and an empty array is
  // returned, so callers can still ask for its size.
  JsonValue rules() {
    auto listed = app_.engine.run("home.manageRules", JsonValue::object());
    EXPECT_TRUE(listed.has_value());
    return listed ? listed->value("rules", JsonValue::array()) : JsonValue::array();
  }
  // The button's caption is translated with its line break and then made one line, the form in
  // which the control is looked up. The language is read at each call, so the button is still
  // found after a test changes it.
  void open_cf() { click("button", one_line_label(tr(app_.ui.language, "Conditional\nFormatting"))); }
  void click_cell(std::uint32_t row, std::uint32_t col) {
    // A cell may have no place on the screen, hence the optional. The ASSERT leaves only this
    // helper, not the test that called it, so the caller goes on without the click.
    const auto centre = app_.cell_screen_center(row, col);
    ASSERT_TRUE(centre);
    app_.queue_click(centre->first, centre->second, 0, 1, Modifiers{});
    frames(4);
  }
  void select(const char* range) { run("selection.set", {{"range", range}}); }
};

TEST_F(HomeMenusTest, HorizontalSendsTheNumberZeroAndTheOthersText) {
  click("button", "Orientation");
  click("menu item", "Horizontal");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "home.orientation");
  EXPECT_TRUE(sent_[0].params.at("angle").is_number_integer());
  click("button", "Orientation");
  click("menu item", "Rotate Text Up");
  ASSERT_EQ(sent_.size(), 1u);
  // The double braces matter: a list of key and value pairs builds a JSON object, here
  // {"angle":"up"}, while single braces around two strings would build an array.
  EXPECT_EQ(sent_[0].params, (JsonValue{{"angle", "up"}}));
  // The command carried the word "up"; the style of A1 shows that it became a rotation of 90.
  EXPECT_EQ(a1_style().align.rotation, 90);
}

// The arrows and buttons that open a list, and what one of its entries runs.
TEST_F(HomeMenusTest, EachDropDownRunsItsEntry) {
  // With dialog set, id is the dialog's name and params is left unchecked; otherwise id is the
  // command's and params must match in full. A label ending in "menu" is the arrow beside a button
  // that also acts on its own, as Borders and Borders menu do; Find & Select, without that ending,
  // opens its list directly.
  struct Case {
    std::string button, entry, id;
    JsonValue params;
    bool dialog = false;
  };
  const Case kCases[] = {
      {"AutoSum menu", "AVERAGE", "formulas.autoSum", {{"function", "AVERAGE"}}},
      {"AutoSum menu", "More Functions\u2026", "insertFunction", JsonValue::object(), true},
      {"Merge & Center menu", "Merge Across", "home.mergeAcross", JsonValue::object()},
      {"Underline menu", "Double Underline", "home.underline", {{"style", "double"}}},
      {"Find & Select", "Replace\u2026", "find", JsonValue::object(), true},
      {"Fill", "Series\u2026", "series", JsonValue::object(), true},
      {"Sort & Filter", "Custom Sort\u2026", "sort", JsonValue::object(), true},
      {"Sort & Filter", "Sort Z to A", "data.sortDescending", JsonValue::object()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    click("button", c.button);
    click("menu item", c.entry);
    if (c.dialog) {
      ASSERT_TRUE(app_.dialog);
      EXPECT_EQ(app_.dialog->name, c.id);
      EXPECT_TRUE(sent_.empty());
      // The cases share one app, so the dialog is taken away and a frame drawn without it before
      // the next case clicks its button.
      app_.dialog.reset();
      frames(1);
      continue;
    }
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.id);
    EXPECT_EQ(sent_[0].params, c.params);
    EXPECT_EQ(control("menu item", c.entry), nullptr) << "the drop-down closed";
  }
}

TEST_F(HomeMenusTest, NoBorderIsRememberedForTheMainHalf) {
  click("button", "Borders menu");
  click("menu item", "No Border");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(app_.ribbon.last_border, "none");
  click("button", "Borders");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"preset", "none"}}));
}

TEST_F(HomeMenusTest, TheMoreEntriesOpenFormatCellsOnTheirPage) {
  // Only the first element names its type; the braces after it are converted to the same tuple of
  // three C strings, which the structured binding splits into button, entry and page.
  for (auto [button, entry, tab] : {std::tuple{"Borders menu", "More Borders\u2026", "Border"},
                                    {"Orientation", "Format Cell Alignment\u2026", "Alignment"},
                                    {"Accounting Number Format menu", "More Accounting Formats\u2026", "Number"}}) {
    SCOPED_TRACE(entry);
    click("button", button);
    click("menu item", entry);
    ASSERT_TRUE(app_.dialog);
    EXPECT_EQ(app_.dialog->name, "formatCells");
    // The page comes from the entry's own parameter, {"tab":"Border"} in the expected table, so
    // the one dialog opens at a different page from each of the three menus.
    EXPECT_EQ(app_.dialog->tab, tab);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(control("menu item", entry), nullptr) << "the drop-down closed";
    app_.dialog.reset();
    frames(1);
  }
}

TEST_F(HomeMenusTest, AnAccountingEntryFormatsTheCellWithItsCode) {
  click("button", "Accounting Number Format menu");
  click("menu item", "\u20AC Euro");
  ASSERT_EQ(sent_.size(), 1u);
  // The text is compared twice: with the code written out here, and with the format the cell ends
  // up with. The second comparison shows that the command stores the code unchanged, including the
  // space between the bracket and the asterisk.
  const std::string code = sent_[0].params.at("code").get<std::string>();
  EXPECT_EQ(code, "_-[$\u20AC-x-euro2] * #,##0.00_-;-[$\u20AC-x-euro2] * #,##0.00_-;_-[$\u20AC-x-euro2] * \"-\"??_-;_-@_-");
  EXPECT_EQ(a1_style().number_format(), code);
}

// The eight entries are the same words in every language.
TEST_F(HomeMenusTest, TheConditionalFormattingMenuReadsInTheInterfaceLanguage) {
  for (Language language : {Language::Japanese, Language::German, Language::English}) {
    SCOPED_TRACE(std::string(language_code(language)));
    app_.ui.language = language;
    frames(3);  // a new language may rebuild the fonts first
    open_cf();
    std::vector<std::string> expected;
    // Only entries that open a list have the role "menu", so this vector leaves out New Rule and
    // Manage Rules, which are looked up as menu items. The keys are English; tr gives the words
    // the menu must show.
    for (const char* key :
         {"Highlight Cells Rules", "Top/Bottom Rules", "Data Bars", "Color Scales", "Icon Sets", "Clear Rules"})
      expected.emplace_back(tr(language, key));
    EXPECT_EQ(labels("menu"), expected);
    EXPECT_NE(control("menu item", tr(language, "New Rule\u2026")), nullptr);
    EXPECT_NE(control("menu item", tr(language, "Manage Rules\u2026")), nullptr);
    // The list has to be closed before the next turn, as open_cf would otherwise shut it instead
    // of opening it.
    click_cell(4, 4);
    EXPECT_TRUE(labels("menu").empty()) << "a click outside closes the drop-down";
  }
}

TEST_F(HomeMenusTest, TheButtonOpensAndClosesItsDropDown) {
  // A press outside a Dear ImGui popup closes it, so a button that merely opened its list could
  // bring it back on the release. The second turn checks that it stays closed, the third that it
  // can still be opened after that.
  for (bool open : {true, false, true}) {
    open_cf();
    EXPECT_EQ(labels("menu").empty(), !open);
  }
}

TEST_F(HomeMenusTest, ClearRulesOpensItsListAndAChoiceClearsAndClosesAll) {
  // Two rules on separate ranges, with C1:C3 left as the selection, let the two clear commands be
  // told apart: the first may remove just the aboveAverage rule, the second has to reach the
  // duplicate rule on A1:A3, outside the selection.
  select("A1:A3");
  run("home.conditionalFormat", {{"rule", {{"type", "duplicate"}}}});
  select("C1:C3");
  run("home.conditionalFormat", {{"rule", {{"type", "aboveAverage"}}}});
  ASSERT_EQ(rules().size(), 2u);
  open_cf();
  click("menu", "Clear Rules");
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(control("menu", "Clear Rules")->checked, true) << "its list is open";
  EXPECT_NE(control("menu", "Data Bars"), nullptr) << "the drop-down stays";
  click("menu item", "Clear Rules from Selected Cells");
  ASSERT_EQ(sent_.size(), 1u);
  // No parameters means the current selection; the entry for the whole sheet differs only by
  // {"sheet":true}.
  EXPECT_EQ(sent_[0].params, JsonValue::object());
  EXPECT_EQ(rules().size(), 1u) << "only C1:C3's rule went";
  EXPECT_TRUE(labels("menu").empty()) << "everything closed";

  open_cf();
  click("menu", "Clear Rules");
  click("menu item", "Clear Rules from Entire Sheet");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"sheet", true}}));
  EXPECT_TRUE(rules().empty());
  EXPECT_TRUE(labels("menu").empty());
}

TEST_F(HomeMenusTest, RestingOnASubmenuShowsItsListOneAtATime) {
  open_cf();
  // Resting the pointer is enough to open a list; no submenu is clicked here. Light Blue stands
  // only in the Data Bars list and White - Red only in Color Scales, so finding one without the
  // other tells which list is drawn.
  hover("menu", "Data Bars");
  EXPECT_NE(control("menu item", "Light Blue"), nullptr);
  EXPECT_EQ(control("menu item", "White - Red"), nullptr);
  hover("menu", "Color Scales");
  EXPECT_NE(control("menu item", "White - Red"), nullptr);
  EXPECT_EQ(control("menu item", "Light Blue"), nullptr);
  EXPECT_EQ(control("menu", "Data Bars")->checked, false);
  click("menu item", "White - Red");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params.at("rule").at("colors").size(), 2u);
  EXPECT_EQ(rules().size(), 1u);
}

TEST_F(HomeMenusTest, TheRuleDialogsOpenOnTheirFields) {
  // An empty submenu means the entry stands in the first list itself. The fields are the form's
  // rows in order, so a row too many, missing or out of place fails.
  struct Case {
    std::string submenu, entry, title;
    std::vector<std::string> fields;
  };
  const Case kCases[] = {
      {"", "New Rule\u2026", "New Formatting Rule", {"formula", "preset"}},
      {"Highlight Cells Rules", "Greater Than\u2026", "Greater Than\u2026", {"value", "preset"}},
      {"Highlight Cells Rules", "Between\u2026", "Between\u2026", {"value", "value2", "preset"}},
      {"Highlight Cells Rules", "Text that Contains\u2026", "Text that Contains", {"text", "preset"}},
      {"Highlight Cells Rules", "A Date Occurring\u2026", "A Date Occurring", {"period", "preset"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    open_cf();
    if (!c.submenu.empty()) click("menu", c.submenu);
    click("menu item", c.entry);
    ASSERT_TRUE(app_.dialog);
    EXPECT_EQ(app_.dialog->name, "cfQuick");
    // The title follows the entry's parameters and not its label, which is why Greater Than keeps
    // its ellipsis while the entry Text that Contains, whose label has one, opens a dialog without
    // it.
    EXPECT_EQ(app_.dialog->title, c.title);
    std::vector<std::string> fields;
    for (const FormRow& row : app_.dialog->form) fields.push_back(row.field);
    EXPECT_EQ(fields, c.fields);
    if (c.entry == "A Date Occurring\u2026") {
      EXPECT_EQ(app_.dialog->fields.at("period"), "today");
    }
    EXPECT_TRUE(labels("menu").empty()) << "the drop-down closed";
    EXPECT_TRUE(sent_.empty());
    app_.dialog.reset();
    frames(1);
  }
  // Manage Rules stands apart from the table of cases: its entry has no parameters, so the title
  // tested here isn't passed by the menu, and it opens another dialog, manageRules, rather than
  // cfQuick.
  open_cf();
  click("menu item", "Manage Rules\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "manageRules");
  EXPECT_EQ(app_.dialog->title, "Conditional Formatting Rules Manager");
  EXPECT_TRUE(labels("menu").empty());
}

// The rule the engine asks for when a format comes without one is the same form.
TEST_F(HomeMenusTest, ANewRuleWithoutARuleOpensTheFormulaForm) {
  // The command is sent with an empty object, with no menu involved. The dialog that answers is
  // named newFormattingRule where the menu's New Rule opens cfQuick, yet both bear the same title
  // and begin with the formula field.
  app_.dispatch_passed_on("home.conditionalFormat", JsonValue::object());
  frames(2);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "newFormattingRule");
  EXPECT_EQ(app_.dialog->title, "New Formatting Rule");
  ASSERT_FALSE(app_.dialog->form.empty());
  EXPECT_EQ(app_.dialog->form[0].field, "formula");
}

TEST_F(HomeMenusTest, DuplicateValuesAddsTheRuleAtOnce) {
  select("A1:A6");
  open_cf();
  click("menu", "Highlight Cells Rules");
  click("menu item", "Duplicate Values\u2026");
  // In spite of the ellipsis in its label this entry is a command, not a dialog entry, and its
  // rule is complete as sent.
  EXPECT_FALSE(app_.dialog);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"rule", {{"type", "duplicate"}}}}));
  const JsonValue listed = rules();
  ASSERT_EQ(listed.size(), 1u);
  // In braces the single string builds an array of one, the form that ranges has even for one
  // range.
  EXPECT_EQ(listed[0].at("ranges"), (JsonValue{"A1:A6"}));

  // A submenu's entry that the renderer draws: Top 10% over B1:B9.
  select("B1:B9");
  open_cf();
  hover("menu", "Top/Bottom Rules");
  click("menu item", "Top 10%");
  ASSERT_EQ(sent_.size(), 1u);
  // Top 10% and Bottom 10% share their rank and percent and differ only in this member, so its
  // absence is what makes the rule count from the top.
  EXPECT_FALSE(sent_[0].params.at("rule").contains("bottom"));
  EXPECT_EQ(rules().size(), 2u);
}

TEST_F(HomeMenusTest, TheCellsAndEditingMenusRunTheirCommands) {
  // The second sheet leaves one still visible once Hide Sheet has run, and the first is made
  // active again because it is the one expected to be hidden at the end. The note gives Clear
  // Comments and Notes something to remove.
  run("home.insertSheet", JsonValue::object());
  run("sheet.activate", {{"sheet", 0}});
  run("cell.set", {{"cell", "A1"}, {"input", "5"}});
  run("review.newNote", {{"text", "a note"}});
  struct Case {
    std::string button, entry, id;
  };
  // The rows run one after the other on the same workbook, so their order counts: the entries
  // after Hide Sheet run when the first sheet is already hidden.
  const Case kCases[] = {
      {"Clear", "Clear Comments and Notes", "edit.clearComments"},
      {"Fill", "Down", "edit.fillDown"},
      {"Format", "Hide Sheet", "sheet.hide"},
      {"Delete", "Delete Sheet Rows", "home.deleteRows"},
      {"Insert", "Insert Sheet Columns", "home.insertColumns"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    click("button", c.button);
    click("menu item", c.entry);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.id);
    EXPECT_EQ(sent_[0].params, JsonValue::object());
  }
  const engine::Document& doc = **app_.engine.active_document();
  EXPECT_NE(doc.workbook->sheets[0]->visibility, model::Visibility::Visible) << "Hide Sheet hid the first sheet";
}

TEST_F(HomeMenusTest, PasteReadsTheSystemClipboardFirst) {
  std::optional<std::string> system_text;
  HostCallbacks host;
  // The callback captures system_text by reference, so assigning to that local later in the test
  // acts like another program filling the clipboard. While it is nullopt, it stands for a
  // clipboard without text.
  host.get_clipboard_text = [&] { return system_text; };
  app_.host = host;
  run("cell.set", {{"cell", "A1"}, {"input", "7"}});
  run("edit.copy", JsonValue::object());
  select("C3");
  click("button", "Paste menu");
  click("menu item", "Paste");
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_[0].params, JsonValue::object()) << "no system text: the engine's copy";
  system_text = "from elsewhere";
  // Another cell is selected, so that the text read back at the end can't be left from the first
  // paste, which went to C3.
  select("D4");
  click("button", "Paste menu");
  click("menu item", "Paste");
  ASSERT_FALSE(sent_.empty());
  // With text on the system clipboard the command carries it as "text", though A1 was copied
  // inside the app earlier: the system's text goes first.
  const auto text = sent_[0].params.find("text");
  ASSERT_NE(text, sent_[0].params.end());
  EXPECT_EQ(*text, "from elsewhere");
  auto d4 = app_.engine.run("cell.get", {{"cell", "D4"}});
  ASSERT_TRUE(d4);
  EXPECT_EQ(member_text_or_empty(*d4, "input"), "from elsewhere");
}

TEST_F(HomeMenusTest, RefusalsReachTheMessageBox) {
  // A link names one copied block: a copy of two areas cannot be linked.
  run("cell.set", {{"cell", "A1"}, {"input", "7"}});
  run("cell.set", {{"cell", "C1"}, {"input", "8"}});
  select("A1:A2,C1:C2");
  run("edit.copy", JsonValue::object());
  select("E1");
  click("button", "Paste menu");
  click("menu item", "Paste Link");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text, "This action won't work on multiple selections.");
  auto e1 = app_.engine.run("cell.get", {{"cell", "E1"}});
  ASSERT_TRUE(e1);
  EXPECT_EQ(member_text_or_empty(*e1, "input"), "") << "nothing was pasted: " << e1->dump();
  app_.widgets.message_box.reset();

  // B2:D4 holds no notes, and its active cell is B2, written CellRef{1, 1} below because rows and
  // columns count from 0. A search without a hit must not move it.
  select("B2:D4");
  click("button", "Find & Select");
  click("menu item", "Notes");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text, "No cells were found.");
  EXPECT_EQ((*app_.engine.active_document())->selection.active, (core::CellRef{1, 1})) << "the selection stays";
}

// The box keeps its width and its badge's square whatever the length of the text.
TEST_F(HomeMenusTest, TheMessageBoxBadgeIsAFixedSquare) {
  // The second turn repeats an eight-character piece 200 times, 1,600 characters, so the text has
  // to wrap over many lines; a badge or box sized by its content would no longer measure 36 by 36
  // or 380 wide.
  for (std::size_t words : {1u, 200u}) {
    std::string text;
    for (std::size_t i = 0; i < words; ++i) text += "refused ";
    app_.widgets.message_box = MessageBox{"Merrow Tessel", text};
    frames(3);
    const ControlDescription* badge = control("badge", "!");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->rect.width, 36.0f);
    EXPECT_EQ(badge->rect.height, 36.0f);
    const ControlDescription* box = control("message box", "Merrow Tessel");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->rect.width, 380.0f);
    key(Key::Escape);
    EXPECT_FALSE(app_.widgets.message_box) << "Escape dismisses it";
  }
}

TEST_F(HomeMenusTest, TheSymbolPickerAppendsTheCharacter) {
  run("cell.set", {{"cell", "A1"}, {"input", "x"}});
  run("ui.ribbonTab", {{"tab", "Insert"}});
  frames(2);
  click("button", "Symbol");
  // labels("button") can return other buttons of the window too, so those that are no symbol are
  // filtered out, keeping the order given. The comparison with the full list then shows that each
  // symbol has its button, once and in the list's order.
  std::vector<std::string> shown;
  for (const std::string& label : labels("button"))
    for (std::string_view symbol : ribbon::symbols())
      if (label == symbol) shown.push_back(label);
  EXPECT_EQ(shown, std::vector<std::string>(ribbon::symbols().begin(), ribbon::symbols().end()));
  click("button", "\u2026");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"char", "\u2026"}}));
  auto a1 = app_.engine.run("cell.get", {{"cell", "A1"}});
  ASSERT_TRUE(a1);
  EXPECT_EQ(member_text_or_empty(*a1, "input"), "x\u2026");
  EXPECT_EQ(control("button", "\u00BD"), nullptr) << "the picker closed";
}

TEST_F(HomeMenusTest, FreezePanesOnTheViewTab) {
  run("ui.ribbonTab", {{"tab", "View"}});
  frames(2);
  click("button", "Freeze Panes");
  EXPECT_EQ(labels("menu item"),
            (std::vector<std::string>{"Freeze Panes", "Freeze Top Row", "Freeze First Column", "Unfreeze Panes"}));
  click("menu item", "Freeze Top Row");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "view.freezeTopRow");
}

// A content function drawn in a pop-up of the test's own, in toolkit frames run between the
// app's: the lists whose callers live elsewhere (a chart's menus, a tab's colours) are clicked
// as a person would, pointer first, then the button.
class PopupBodyTest : public HomeMenusTest {
 protected:
  // Runs one complete toolkit frame with the given pointer state. The order is fixed: the input is
  // set before NewFrame, which reads it; the control descriptions are started before the body
  // draws and taken after it; Render ends the frame so that another can begin.
  void body_frame(const std::function<void()>& body, ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    begin_control_descriptions();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // opened_ lets the pop-up be opened once for each click_in_body call. Without it, a pop-up
    // closed by its own entry would be opened again in the next frame and body_open() could not
    // turn false.
    if (!ImGui::IsPopupOpen("body") && !opened_) {
      ImGui::OpenPopup("body");
      opened_ = true;
    }
    // Once the pop-up is closed, BeginPopup returns false, the body is not drawn and it describes
    // no controls. EndPopup belongs to a true return only.
    if (ImGui::BeginPopup("body")) {
      body();
      ImGui::EndPopup();
    }
    ImGui::End();
    body_controls_ = take_frame_controls();
    ImGui::Render();
  }
  // Opens the body, rests the pointer on the control and clicks it; false when it is not drawn.
  bool click_in_body(const std::function<void()>& body, std::string_view role, std::string_view label) {
    // opened_ is cleared to allow a new opening, and sent_ by hand because these frames are not
    // driven by the fixture's click.
    opened_ = false;
    sent_.clear();
    const ImVec2 away(790.0f, 590.0f);
    // Several frames pass before a rectangle is read: the pop-up opens in the first, and the
    // toolkit needs a further one to measure a window that sizes itself to its content.
    for (int i = 0; i < 3; ++i) body_frame(body, away, false);
    const ControlDescription* target = nullptr;
    for (const ControlDescription& c : body_controls_)
      if (c.role == role && c.label == label) target = &c;
    // Returning here leaves the body drawn but unclicked, with its controls in body_controls_.
    // Tests that only want to read the marks use this by asking for a label that doesn't exist.
    if (!target) return false;
    // The centre is copied out first, because target points into body_controls_ and the next
    // body_frame replaces that vector.
    const ImVec2 at(target->rect.x + target->rect.width / 2.0f, target->rect.y + target->rect.height / 2.0f);
    // Hover, press, release, and one frame more. The toolkit's buttons act on the release by
    // default, in a frame that still draws the body; only the frame after it shows whether the
    // pop-up closed.
    body_frame(body, at, false);
    body_frame(body, at, true);
    body_frame(body, at, false);
    body_frame(body, at, false);
    return true;
  }
  // Tells of the last frame drawn, not of the toolkit's own pop-up state: no described controls
  // means the body was not called.
  bool body_open() const { return !body_controls_.empty(); }
  std::vector<ControlDescription> body_controls_;
  bool opened_ = false;
};

TEST_F(PopupBodyTest, AChartSubtypeInsertsItsChart) {
  // Label, type and subtype. The label is what the test clicks; the other two are what the command
  // must carry, and no chart id goes with them, as this menu makes a new chart.
  constexpr ribbon::ChartSubtype kColumns[] = {{"Clustered Column", "column", "clustered"},
                                               {"Stacked Column", "column", "stacked"}};
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "A2"}, {"input", "2"}});
  select("A1:A2");
  ASSERT_TRUE(click_in_body([&] { ribbon::chart_subtype_menu(app_, kColumns); }, "menu item", "Stacked Column"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "insert.chart");
  EXPECT_EQ(sent_[0].params, (JsonValue{{"type", "column"}, {"subtype", "stacked"}}));
  EXPECT_FALSE(body_open()) << "the drop-down closed";
  EXPECT_EQ((*app_.engine.active_document())->workbook->sheets[0]->charts.size(), 1u);
}

TEST_F(PopupBodyTest, TheChartsTypeAndLegendMenusSetTheChart) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "A2"}, {"input", "2"}});
  select("A1:A2");
  run("insert.chart", {{"type", "column"}});
  // The id is taken from the engine because the commands name the chart by it; at(0) throws if the
  // insertion failed.
  const std::uint32_t id = (*app_.engine.active_document())->workbook->sheets[0]->charts.at(0).id;
  ASSERT_TRUE(click_in_body([&] { ribbon::chart_type_menu(app_, id); }, "menu item", "Line"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"chart", id}, {"type", "line"}, {"subtype", "markers"}}));
  ASSERT_TRUE(click_in_body([&] { ribbon::chart_type_menu(app_, id); }, "menu item", "Pie"));
  ASSERT_EQ(sent_.size(), 1u);
  // Pie has an empty subtype in the ChartTypes table, and this menu leaves an empty one out: the
  // parameters are compared in full, so an empty "subtype" member would fail.
  EXPECT_EQ(sent_[0].params, (JsonValue{{"chart", id}, {"type", "pie"}})) << "no subtype";

  ASSERT_TRUE(click_in_body([&] { ribbon::legend_menu(app_, id); }, "menu item", "Top"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"chart", id}, {"legend", "top"}}));
  // No entry has this label, so nothing is clicked and the call only redraws the menu after the
  // legend was changed.
  click_in_body([&] { ribbon::legend_menu(app_, id); }, "menu item", "none of these");
  std::vector<std::string> marked;
  for (const ControlDescription& c : body_controls_)
    if (c.checked.value_or(false)) marked.push_back(c.label);
  EXPECT_EQ(marked, std::vector<std::string>{"Top"});
}

TEST_F(PopupBodyTest, TabAndSeriesColoursSendTheirTargets) {
  // Indices count from 0, so sheet 2 is the third; two insertions are needed beside the sheet
  // already there.
  run("home.insertSheet", JsonValue::object());
  run("home.insertSheet", JsonValue::object());
  ASSERT_TRUE(click_in_body([&] { tab_color_menu(app_, 2); }, "button", "No Color"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "sheet.tabColor");
  // No colour is the text "none" for a tab but a JSON null for a chart series, as the Automatic
  // choice below shows.
  EXPECT_EQ(sent_[0].params, (JsonValue{{"sheet", 2}, {"color", "none"}}));
  EXPECT_FALSE(body_open());

  // The chart is looked up in sheets[0], so that sheet must be active when it is inserted.
  run("sheet.activate", {{"sheet", 0}});
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  select("A1:A2");
  run("insert.chart", {{"type", "column"}});
  const std::uint32_t id = (*app_.engine.active_document())->workbook->sheets[0]->charts.at(0).id;
  const std::array<std::uint32_t, 12> theme = model::Theme{}.colors;
  ASSERT_TRUE(click_in_body([&] { chart_color_menu(theme, app_, id, 0); }, "button", "Automatic"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "chart.formatSelection");
  EXPECT_EQ(sent_[0].params, (JsonValue{{"chart", id}, {"series", 0}, {"color", nullptr}}));
  ASSERT_TRUE(click_in_body([&] { chart_color_menu(theme, app_, id, 0); }, "button", "#FFC000"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params.at("color"), "#FFC000");
}

TEST_F(PopupBodyTest, TheThemeChoiceMarksTheLookInUse) {
  // Reads body_controls_ when called, so it must follow a redraw; after a click that closed the
  // pop-up it would return an empty list.
  const auto marked = [&] {
    std::vector<std::string> out;
    for (const ControlDescription& c : body_controls_)
      if (c.checked.value_or(false)) out.push_back(c.label);
    return out;
  };
  // The two flags work together: system_theme has to be off for dark to choose the mark. Starting
  // without it makes the choice of System a real change.
  app_.ui.system_theme = false;
  app_.ui.dark = true;
  ASSERT_TRUE(click_in_body([&] { theme_picker_popup(app_); }, "menu item", "System"));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"mode", "system"}}));
  EXPECT_TRUE(app_.ui.system_theme);
  click_in_body([&] { theme_picker_popup(app_); }, "menu item", "none of these");
  EXPECT_EQ(marked(), std::vector<std::string>{"System"});
  // With both flags off the mark must move to Light, and the one-element vector also shows that
  // System has lost it.
  app_.ui.system_theme = false;
  app_.ui.dark = false;
  click_in_body([&] { theme_picker_popup(app_); }, "menu item", "none of these");
  EXPECT_EQ(marked(), std::vector<std::string>{"Light"});
}

}  // namespace
}  // namespace tabulon::ui
