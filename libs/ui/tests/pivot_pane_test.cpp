// The PivotTable Fields pane and its field menu, headless: which report shows, what the area
// boxes hold, what ticking and the menus send.
#include <gtest/gtest.h>

#include "blank_book.hpp"
#include "panes/pivot_pane.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Sets just the two members the lookup needs, so the test runs without an engine or a refresh.
// Cells are {row, column} counted from zero, so {2, 7} is H3.
model::PivotTable placed(std::string name, core::RangeRef range) {
  model::PivotTable pivot;
  pivot.name = std::move(name);
  pivot.last_range = range;
  return pivot;
}

// Reports are tried in the order of sheet.pivots, so where two overlap the earlier one is
// expected, even if the later one fits the cell more closely.
TEST(PivotReportAt, TheFirstReportHoldingTheCellEdgesIncluded) {
  model::Sheet sheet;
  sheet.pivots.push_back(model::PivotTable{});  // never refreshed: no placed range
  sheet.pivots.push_back(placed("Wide", core::RangeRef{{2, 7}, {10, 9}}));  // H3:J11
  sheet.pivots.push_back(placed("Inner", core::RangeRef{{4, 8}, {5, 8}}));  // I5:I6, inside Wide
  struct Case {
    core::CellRef cell;
    const char* report;  ///< none: no pane
  };
  // H3 and J11 are opposite corners of Wide and count as inside; one row up, one column left or
  // one row down from them is outside. I5 lies in both Wide and Inner, and Wide was added first.
  // {0, 0} checks that the report with no placed range is not taken to sit at A1.
  const Case cases[] = {{{2, 7}, "Wide"}, {{10, 9}, "Wide"}, {{4, 8}, "Wide"}, {{1, 7}, nullptr},
                        {{2, 6}, nullptr}, {{11, 9}, nullptr}, {{0, 0}, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.to_a1());
    const model::PivotTable* found = pivot_report_at(sheet, c.cell);
    if (!c.report) {
      EXPECT_FALSE(found);
    } else {
      // ASSERT and not EXPECT, because the next line goes through the pointer.
      ASSERT_TRUE(found);
      EXPECT_EQ(found->name, c.report);
    }
  }
}

// The values' entry stands for the value fields as a group. It is listed from two value fields on,
// in Columns unless "valuesOnRows" moves it to Rows, where "valuesPosition" gives its index among
// the fields.
TEST(PivotAreaEntries, SigmaValuesShowsWithTwoValueFieldsWhereTheyAre) {
  using V = std::vector<std::string>;
  const std::string sigma(kValuesEntry);
  struct Case {
    const char* name;
    const char* fields;
    const char* area;
    V entries;
  };
  // Position 1 in Region, City puts the entry between the two, while position 9 in a list of one
  // field ends up after that field. The last two cases want an empty list, not an error, when
  // "areas" is missing or an area holds a text instead of an array.
  const Case cases[] = {
      {"one value field", R"({"areas": {"rows": ["Region"], "columns": [], "values": ["Sum of Sales"]}})", "columns", {}},
      {"two, in Columns at the end", R"({"areas": {"columns": ["Year"], "values": ["A", "B"]}})", "columns", {"Year", sigma}},
      {"two, not in Rows", R"({"areas": {"rows": ["Region"], "values": ["A", "B"]}})", "rows", {"Region"}},
      {"on rows at its position", R"({"areas": {"rows": ["Region", "City"], "values": ["A", "B"]}, "valuesOnRows": true, "valuesPosition": 1})",
       "rows", {"Region", sigma, "City"}},
      {"a position past the end", R"({"areas": {"rows": ["Region"], "values": ["A", "B"]}, "valuesOnRows": true, "valuesPosition": 9})",
       "rows", {"Region", sigma}},
      {"values listed as they are", R"({"areas": {"values": ["A", "B"]}})", "values", {"A", "B"}},
      {"no areas member", R"({"fields": []})", "filters", {}},
      {"an area that is no array", R"({"areas": {"filters": "Region"}})", "filters", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pivot_area_entries(JsonValue::parse(c.fields), c.area), c.entries);
  }
}

// The date flag outranks the numeric one, since a date is stored as a number: both true gives
// "rows". Flags that are absent count as false, so a field with just a name goes to "rows" too.
TEST(PivotNewFieldArea, NumbersGoToValuesTextAndDatesToRows) {
  EXPECT_EQ(pivot_new_field_area(JsonValue{{"numeric", true}, {"date", false}}), "values");
  EXPECT_EQ(pivot_new_field_area(JsonValue{{"numeric", false}, {"date", false}}), "rows");
  EXPECT_EQ(pivot_new_field_area(JsonValue{{"numeric", true}, {"date", true}}), "rows");
  EXPECT_EQ(pivot_new_field_area(JsonValue{{"name", "x"}}), "rows");
}

// Gives the menu as the user reads it, in order, with separators coming out as "-".
std::vector<std::string> labels(std::string_view area, bool values_entry) {
  std::vector<std::string> out;
  for (const MenuItem* item : pivot_pane::field_menu_items(area, values_entry)) out.emplace_back(tr(item->label));
  return out;
}

// An entry can move to the three areas it is not in, then come the settings of its kind, then
// removal. In Rows that makes 3 moves, a separator, 6 axis items, a separator and Remove Field: 12
// labels. Filters share the axis items with Rows.
TEST(PivotFieldMenu, ItOffersWhatTheEntrysAreaAllows) {
  using V = std::vector<std::string>;
  const V axis = {"Sort A to Z", "Sort Z to A", "Group by Years", "Group by Quarters", "Group by Months", "Ungroup"};
  const V value = {"Summarize by Sum", "Summarize by Count", "Summarize by Average", "Summarize by Max", "Summarize by Min",
                   "Show as No Calculation", "Show as % of Grand Total", "Show as Running Total", "Show as Rank"};
  // The moves come by value because the rest of the menu is appended to them in place.
  const auto menu = [](V moves, const V& middle) {
    moves.push_back("-");
    moves.insert(moves.end(), middle.begin(), middle.end());
    moves.insert(moves.end(), {"-", "Remove Field"});
    return moves;
  };
  EXPECT_EQ(labels("rows", false), menu({"Move to Column Labels", "Move to Report Filter", "Move to Values"}, axis));
  EXPECT_EQ(labels("filters", false), menu({"Move to Row Labels", "Move to Column Labels", "Move to Values"}, axis));
  EXPECT_EQ(labels("values", false), menu({"Move to Row Labels", "Move to Column Labels", "Move to Report Filter"}, value));
  // The values' entry is no field of its own, so it has no sorting, summary or removal, just the
  // move to the other axis.
  EXPECT_EQ(labels("columns", true), (V{"Move to Row Labels"}));
  EXPECT_EQ(labels("rows", true), (V{"Move to Column Labels"}));
}

// The area the menu was opened in goes out as "area" for a removal and as "from" for a move. The
// sorts of setting checked here, "showAs" and "by", leave it out.
TEST(PivotFieldMenu, AnItemSendsTheReportTheFieldAndTheAreaItWasShownIn) {
  // Looks an item up by its translated label. The reference is used after the searched list is
  // gone, so it refers to the menu item itself and not to an element of that list.
  const auto item = [](std::string_view area, std::string_view label) -> const MenuItem& {
    for (const MenuItem* entry : pivot_pane::field_menu_items(area, false))
      if (tr(entry->label) == label) return *entry;
    ADD_FAILURE() << label;
    // A reference has to be returned even when the label was not found; the failure is already
    // recorded, so the first item will do.
    return *pivot_pane::field_menu_items(area, false).front();
  };
  EXPECT_EQ(sent::on_pivot_field(item("values", "Remove Field").target, "P1", "Sum of Sales", "values").params,
            (JsonValue{{"pivot", "P1"}, {"field", "Sum of Sales"}, {"area", "values"}}));
  EXPECT_EQ(sent::on_pivot_field(item("filters", "Remove Field").target, "P1", "Region", "filters").params,
            (JsonValue{{"pivot", "P1"}, {"field", "Region"}, {"area", "filters"}}));
  EXPECT_EQ(sent::on_pivot_field(item("rows", "Move to Values").target, "P1", "Region", "rows").params,
            (JsonValue{{"pivot", "P1"}, {"field", "Region"}, {"from", "rows"}, {"to", "values"}}));
  EXPECT_EQ(sent::on_pivot_field(item("values", "Show as Rank").target, "P1", "Sum of Sales", "values").params,
            (JsonValue{{"pivot", "P1"}, {"field", "Sum of Sales"}, {"showAs", "rank"}}));
  EXPECT_EQ(sent::on_pivot_field(item("rows", "Group by Months").target, "P1", "When", "rows").params,
            (JsonValue{{"pivot", "P1"}, {"field", "When"}, {"by", "months"}}));
}

class PivotPaneTest : public ::testing::Test {
 protected:
  // Builds a sheet with four source fields and an empty report at H3, which the tests know as
  // PivotTable1. The observer is set first, so what the pane sends later lands in sent_.
  PivotPaneTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.command_observer = [this](std::string_view id, const JsonValue& p) { sent_.emplace_back(std::string(id), p); };
    run("range.setValues", JsonValue{{"range", "A1"},
                                     {"values", JsonValue::parse(R"([["Region","Sales","When","Units"],
                                        ["East",10,45000,1],["West",20,45100,2],["East",30,45200,3]])")}});
    // Without a date format the 45000s under When are plain numbers, and ticking that field would
    // be expected to fill Values instead of Rows.
    run("home.numberFormat", JsonValue{{"range", "C2:C4"}, {"format", "yyyy-mm-dd"}});
    run("insert.pivotTable", JsonValue{{"source", "A1:D4"}, {"destination", "Sheet1!H3"}});
    frames(2);
  }

  // The controls a test looks up come from drawn frames, so a change made through the engine needs
  // a frame before it can be checked.
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // ASSERT_TRUE can stand only in a function returning void, which is why the constructor calls
  // this helper. On failure it leaves run() alone, and the caller goes on.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  void select(std::string_view cell) {
    run("selection.set", JsonValue{{"cell", cell}});
    frames(2);
  }
  // Returns the first match, or null when nothing of that role and label was drawn. The pointer
  // leads into the app's list, so use it before running more frames.
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  void click(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    // Copied before the frames below, which can rebuild the list that c points into.
    const Rect r = c->rect;
    // Move, press and release each get a frame of their own, so the control is hovered before it
    // is pressed and the release is seen as a change. The extra frame at the end lets the result
    // show.
    platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
    frames();
    platform_.inject(PointerButton{0, true});
    frames();
    platform_.inject(PointerButton{0, false});
    frames(2);
  }
  // Asks the engine and not the pane, so a test sees what a command did to the workbook. A failed
  // or empty listing gives a default JsonValue.
  JsonValue report() {
    auto listed = app_.engine.run("pivot.list", JsonValue::object());
    return listed && !listed->empty() ? (*listed)[0] : JsonValue();
  }
  std::vector<JsonValue> sent_params(std::string_view id) const {
    std::vector<JsonValue> out;
    for (const auto& [sent_id, params] : sent_)
      if (sent_id == id) out.push_back(params);
    return out;
  }

  // Declared before app_, so it is built earlier and destroyed later than the app it drives.
  HeadlessPlatform platform_;
  App app_;
  std::vector<std::pair<std::string, JsonValue>> sent_;
};

// A1 belongs to the report's source and not to the report, so it brings up no pane; H4 is one row
// below the single-cell range.
TEST_F(PivotPaneTest, ThePaneShowsOnlyInsideAPlacedReport) {
  select("A1");
  EXPECT_FALSE(control("pane", "pivot_pane"));
  select("H3");  // an empty report's placed range is its anchor
  ASSERT_TRUE(control("pane", "pivot_pane"));
  EXPECT_TRUE(control("heading", "PivotTable Fields"));
  select("H4");
  EXPECT_FALSE(control("pane", "pivot_pane"));
}

// Region is text and When is a date, so both go to Rows, while Sales goes to Values as "Sum of
// Sales". Units then becomes the second value field. Unticking Region leaves When as the one row
// field.
TEST_F(PivotPaneTest, TickingPlacesNumbersInValuesAndTextInRowsAndUntickingRemovesEverywhere) {
  select("H3");
  click("check box", "Region");
  click("check box", "Sales");
  click("check box", "When");
  const std::vector<JsonValue> added = sent_params("pivot.addField");
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0], (JsonValue{{"pivot", "PivotTable1"}, {"field", "Region"}, {"area", "rows"}}));
  EXPECT_EQ(added[1]["area"], "values");
  EXPECT_EQ(added[2]["area"], "rows");
  EXPECT_EQ(report()["values"][0]["name"], "Sum of Sales");
  // An entry's button is labelled with its name, a space and a small down triangle, which keeps it
  // apart from the check box of the same field.
  ASSERT_TRUE(control("button", "Region \u25BE"));
  ASSERT_TRUE(control("button", "Sum of Sales \u25BE"));
  EXPECT_FALSE(control("button", std::string(kValuesEntry) + " \u25BE"));
  EXPECT_TRUE(control("check box", "Region")->checked.value_or(false));
  // Another value field brings the values' entry into Columns.
  click("check box", "Units");
  EXPECT_TRUE(control("button", std::string(kValuesEntry) + " \u25BE"));
  // The empty Filters box keeps its height.
  const ControlDescription* filters = control("area", "Filters");
  ASSERT_TRUE(filters);
  EXPECT_GE(filters->rect.height, 60.0f + 2 * 4.0f);  // the box and its frame's margin
  click("check box", "Region");
  // Unlike the menu's Remove Field, unticking sends no "area", so the field leaves every area it
  // is in.
  ASSERT_EQ(sent_params("pivot.removeField").size(), 1u);
  EXPECT_EQ(sent_params("pivot.removeField")[0], (JsonValue{{"pivot", "PivotTable1"}, {"field", "Region"}}));
  EXPECT_TRUE(report()["rows"].size() == 1u);  // When stays
}

// Protection makes the tick's command fail. The message text is only checked for being there, so
// its wording can change without touching this test.
TEST_F(PivotPaneTest, AFailedTickShowsAPivotTableMessage) {
  select("H3");
  run("review.protectSheet", JsonValue::object());
  frames(2);
  click("check box", "Region");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "PivotTable");
  EXPECT_FALSE(app_.widgets.message_box->text.empty());
}

TEST_F(PivotPaneTest, TheFieldMenuMovesAFieldAndTheToolsSendTheirCommands) {
  select("H3");
  click("check box", "Region");
  click("button", "Region \u25BE");
  // The field already sits in Rows, so that move is not on offer.
  EXPECT_FALSE(control("menu item", "Move to Row Labels"));
  click("menu item", "Move to Column Labels");
  ASSERT_EQ(sent_params("pivot.moveField").size(), 1u);
  EXPECT_EQ(sent_params("pivot.moveField")[0],
            (JsonValue{{"pivot", "PivotTable1"}, {"field", "Region"}, {"from", "rows"}, {"to", "columns"}}));
  EXPECT_EQ(report()["columns"][0]["field"], "Region");
  click("button", "Refresh");
  // The outer braces are the vector, the next pair the JSON object and the inner pair its one
  // member.
  EXPECT_EQ(sent_params("pivot.refresh"), (std::vector<JsonValue>{{{"pivot", "PivotTable1"}}}));
  // The opened layout list describes its choices as buttons, hence the role in the second click.
  click("combo box", "Report Layout");
  click("button", "Tabular");
  EXPECT_EQ(report()["layout"], "tabular");
}

}  // namespace
}  // namespace tabulon::ui
