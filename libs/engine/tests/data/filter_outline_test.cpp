// Filters, outlines and slicers where a script cannot see the result: the stored criteria,
// the filter menu's list, the outline listing, slicer records and table filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "tabulon/engine/filter_lists.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

// As the snapshot changes with each edit, tests fetch the sheet through this again to see a
// command's effect.
const model::Sheet& first_sheet(Engine& engine) { return *active_doc(engine).workbook->sheet(0); }

// Hands the callback the workbook as well as its first sheet, so a fixture can also set what
// belongs to the whole book, such as the date system.
template <class Fn>
void prepare_book(Engine& engine, Fn fn) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    fn(txn.workbook, model::sheet_make_mut(txn.workbook.sheets[0]));
    txn.structural = true;
    return JsonValue();
  });
  ASSERT_TRUE(done.has_value());
}

// The command id and the error text go into the failure message, since a failed ASSERT here ends
// only this helper and the calling test runs on.
void run(Engine& engine, std::string_view id, std::string_view params) {
  auto result = engine.execute(id, JsonValue::parse(params));
  ASSERT_TRUE(result.has_value()) << id << ": " << result.error().text();
}

// Builds the table record only and writes no cells, so a test that needs header texts in the sheet
// must put them there itself. The id is fixed at 1, which suits fixtures with a single table.
model::Table sales_table(std::string name, core::RangeRef range, std::vector<std::string> columns) {
  model::Table table;
  table.id = 1;
  table.name = std::move(name);
  table.range = range;
  for (std::string& c : columns) table.columns.push_back({.name = std::move(c)});
  return table;
}

TEST(FilterBy, StoresValueTextsAndDefaults) {
  Engine engine = engine_with_workbook();
  run(engine, "range.setValues", R"({"range":"A1","values":[["K","L"],["a",1]]})");
  run(engine, "data.filter", R"({"range":"A1:B2"})");
  // Criteria values are kept as texts whatever their JSON type: 10 becomes "10", true becomes
  // "TRUE" and null becomes the empty text.
  run(engine, "data.filterBy", R"({"column":"B","values":[10,true,null]})");
  // Neither an operator nor a second condition is given, so the defaults show up below: "=" and a
  // set and_ flag.
  run(engine, "data.filterBy", R"({"column":"A","custom":{"value":"x"}})");
  const auto& criteria = first_sheet(engine).autofilter->criteria;
  ASSERT_EQ(criteria.size(), 2u);
  // The list follows the order in which criteria were added, not that of the columns: B was
  // filtered first and so comes before A.
  EXPECT_EQ(criteria[0].first, 1u);
  EXPECT_EQ(std::get<model::FilterCriterion::Values>(criteria[0].second.kind).values,
            (std::vector<std::string>{"10", "TRUE", ""}));
  const auto& custom = std::get<model::FilterCriterion::Custom>(criteria[1].second.kind);
  EXPECT_EQ(custom.a, (std::pair<std::string, std::string>{"=", "x"}));
  EXPECT_FALSE(custom.b.has_value());
  EXPECT_TRUE(custom.and_);
  // A second criterion on a column replaces the first, at the end of the list.
  run(engine, "data.filterBy", R"({"column":1,"top":{}})");
  ASSERT_EQ(criteria.size(), 2u);
  // The column was given as the number 1, counted from 0, which is B again. Its old entry at the
  // front is gone, so A's criterion has moved up to index 0.
  EXPECT_EQ(first_sheet(engine).autofilter->criteria[1].first, 1u);
  // An empty "top" object is filled from defaults: both flags off and a count of 10.
  EXPECT_EQ(std::get<model::FilterCriterion::Top10>(first_sheet(engine).autofilter->criteria[1].second.kind),
            (model::FilterCriterion::Top10{false, false, 10}));
}

// Condition texts read as dates in the workbook's own date system.
TEST(FilterBy, DateConditionsUseTheWorkbooksDateSystem) {
  Engine engine = engine_with_workbook();
  prepare_book(engine, [](model::Workbook& workbook, model::Sheet& sheet) {
    workbook.date_system = core::DateSystem::D1904;
    sheet.put_value(0, 0, core::Value::text_from_str("When"));
    // 2024-03-01 and 2023-12-31 as serials counted from 1904.
    sheet.put_value(1, 0, core::Value::number(43889));
    sheet.put_value(2, 0, core::Value::number(43828));
  });
  run(engine, "data.filter", R"({"range":"A1:A3"})");
  // Counted from 1904 the condition's date is 43830, which lies between the two cells. In the
  // default system it would be 45292, above both of them, and the first row would be hidden too.
  run(engine, "data.filterBy", R"({"column":"A","custom":{"op":">=","value":"2024-01-01"}})");
  EXPECT_FALSE(first_sheet(engine).row_hidden(1));
  EXPECT_TRUE(first_sheet(engine).row_hidden(2));
}

// Repeated values are listed once, while equal texts shown differently, a text that reads like
// a number and a long text that another one begins each keep an item of their own.
TEST(FilterItems, RepeatsFoldAndLookalikesStayApart) {
  Engine engine = engine_with_workbook();
  const std::string long_text(300, 'x');
  prepare_book(engine, [&](model::Workbook&, model::Sheet& sheet) {
    sheet.put_value(0, 0, core::Value::text_from_str("H"));
    // Eight values that should fold into six items: the number 3 occurs twice, and so does "pear"
    // with its plain look.
    const core::Value values[] = {core::Value::text_from_str("pear"), core::Value::text_from_str("3"),
                                  core::Value::number(3),            core::Value::text_from_str(long_text),
                                  core::Value::text_from_str(long_text + "y"), core::Value::text_from_str("pear"),
                                  core::Value::text_from_str("pear"), core::Value::number(3)};
    std::uint32_t row = 1;
    for (const core::Value& v : values) sheet.put_value(row++, 0, v);
  });
  run(engine, "home.numberFormat", R"({"range":"A7","code":"\"~\"@"})");  // the second "pear" shows "~pear"
  run(engine, "data.filter", R"({"range":"A1:A9"})");
  std::vector<std::string> texts;
  for (const FilterItem& item : autofilter_column_items(*active_doc(engine).workbook, 0, 0)) texts.push_back(item.text);
  // The two entries "3" are the text and the number. The long texts agree in their first 300
  // characters, so a comparison that stopped early would merge them.
  EXPECT_EQ(texts, (std::vector<std::string>{"3", "3", "pear", "~pear", long_text, long_text + "y"}));
}

TEST(FilterItems, OrderedByKindAndKeptApartByShownText) {
  Engine engine = engine_with_workbook();
  run(engine, "range.setValues",
      R"j({"range":"A1","values":[["H"],[10],[2],["apple"],["Banana"],[true],[null],["=NA()"],["Apple"],[0.01],[0.01]]})j");
  // A10 and A11 both hold 0.01, but only A11 is shown as a percentage, which makes them two items.
  run(engine, "home.numberFormat", R"({"range":"A11","code":"0.0%"})");
  // Without an AutoFilter on the sheet there is no column to list, and the result is empty rather
  // than an error.
  EXPECT_TRUE(autofilter_column_items(*active_doc(engine).workbook, 0, 0).empty());
  run(engine, "data.filter", R"({"range":"A1:A11"})");
  std::vector<std::string> texts;
  for (const FilterItem& item : autofilter_column_items(*active_doc(engine).workbook, 0, 0)) texts.push_back(item.text);
  // Numbers come first and are ordered by value, so 2 precedes 10; then texts, the boolean, the
  // error and finally the blanks. "Apple" and "apple" are neighbours yet separate items.
  EXPECT_EQ(texts, (std::vector<std::string>{"0.01", "1.0%", "2", "10", "Apple", "apple", "Banana", "TRUE", "#N/A",
                                             "(Blanks)"}));
  // The criterion's texts are matched without regard to case, so "APPLE" ticks both spellings.
  run(engine, "data.filterBy", R"({"column":"A","values":["APPLE","2"]})");
  const std::vector<FilterItem> items = autofilter_column_items(*active_doc(engine).workbook, 0, 0);
  // The list keeps all ten items, including those whose rows the filter has just hidden; they are
  // merely not selected.
  ASSERT_EQ(items.size(), 10u);
  EXPECT_TRUE(items[2].selected);    // 2
  EXPECT_FALSE(items[3].selected);   // 10
  EXPECT_TRUE(items[4].selected);    // Apple
  EXPECT_TRUE(items[5].selected);    // apple
  EXPECT_FALSE(items[9].selected);   // (Blanks)
}

// The expected entries read first line, last line, level and whether all lines are hidden.
TEST(OutlineGroups, ListsInnerGroupsFirst) {
  const auto lines = [](std::initializer_list<std::pair<std::uint32_t, std::uint8_t>> levels) {
    model::LineMap map;
    for (const auto& [line, level] : levels) map[line].outline = level;
    return map;
  };
  EXPECT_EQ(outline_groups(lines({{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 1}})),
            (std::vector<OutlineGroup>{{4, 5, 2, false}, {1, 6, 1, false}}));
  // A line without a record, or with one at level 0, breaks a group.
  EXPECT_EQ(outline_groups(lines({{1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}})).size(), 2u);
  EXPECT_EQ(outline_groups(lines({{1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 1}, {6, 1}})).size(), 2u);
  // Levels above 7 are cut to 7, so the 9 does not show.
  EXPECT_EQ(max_outline_level(lines({{1, 3}, {2, 9}})), 7);
  EXPECT_EQ(max_outline_level({}), 0);
}

// A big map is read in stretches: groups running across where one stretch ends come out
// whole, as do hidden flags and gaps there.
TEST(Outline, GroupsOfABigMapAcrossItsStretches) {
  model::LineMap map;
  // Per 100 lines: ten level-2 groups of 9 lines, inside one level-1 group of 99 lines.
  for (std::uint32_t line = 0; line < 20'360; ++line) {  // stretches of 2,545 lines
    // A line ending in 99 is at level 0 and closes the outer group; other lines ending in 9 are at
    // level 1 and close an inner one. So 0 to 8 is an inner group and 0 to 98 the outer one.
    map[line].outline = static_cast<std::uint8_t>(line % 100 == 99 ? 0 : (line % 10 == 9 ? 1 : 2));
  }
  map.erase(10'005);  // a gap: the group around it splits, on both levels
  for (std::uint32_t line = 2500; line <= 2508; ++line) map[line].hidden = true;
  const std::vector<OutlineGroup> groups = outline_groups(map);
  const auto has = [&](OutlineGroup g) { return std::ranges::find(groups, g) != groups.end(); };
  // 203 full hundreds have 11 groups each. The last 60 lines add six inner groups and one outer,
  // and the gap splits one group on each of the two levels: 2233 + 7 + 2 = 2242.
  EXPECT_EQ(groups.size(), 203u * 11 + 7 + 2);
  EXPECT_TRUE(has({2540, 2548, 2, false}));  // across the first stretch's end
  // All nine lines of the inner group are hidden, so its flag is set. The outer group also has
  // visible lines, so its flag stays off.
  EXPECT_TRUE(has({2500, 2508, 2, true}));
  EXPECT_TRUE(has({2500, 2598, 1, false}));
  EXPECT_TRUE(has({10'000, 10'004, 2, false}));
  EXPECT_TRUE(has({10'000, 10'004, 1, false}));
  EXPECT_TRUE(has({10'006, 10'008, 2, false}));
  EXPECT_TRUE(has({10'006, 10'098, 1, false}));
  EXPECT_EQ(groups.back(), (OutlineGroup{20'300, 20'359, 1, false}));  // no summary line after it
}

TEST(Outline, GroupsOfAMapWalkedOnThreadsMatchRunsOfEachLevel) {
  // Blocks of 1 to 40 lines at levels 0 to 8, some hidden, some left out as gaps, over a map
  // big enough to be walked in stretches.
  model::LineMap map;
  std::uint64_t seed = 12345;
  // A small generator with a fixed start, so each run builds the same map. The multiplication
  // wraps around at 64 bits by design, and the result is taken from the upper bits because the low
  // bits of such a generator repeat quickly.
  const auto next = [&](std::uint64_t n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return (seed >> 33) % n;
  };
  // The loop head has no step, since the inner loop moves the line on, through gaps as well. The
  // last block may run a little past 200,000.
  for (std::uint32_t line = 0; line < 200'000;) {
    const auto length = static_cast<std::uint32_t>(1 + next(40));
    // Goes up to 8, one above the deepest level listed, so the cut to 7 is tested too.
    const auto level = static_cast<std::uint8_t>(next(9));
    const bool hidden = next(4) == 0;
    const bool gap = next(10) == 0;
    for (std::uint32_t k = 0; k < length; ++k, ++line) {
      if (!gap) map[line] = model::LineInfo{.hidden = hidden, .outline = level};
    }
  }
  // A group at a level is a longest run of neighbouring lines at that level or deeper.
  std::vector<OutlineGroup> want;
  // A plain second way to get the answer: one pass over the whole map for each level, with at most
  // one group open at a time.
  for (int level = 1; level <= 7; ++level) {
    std::optional<OutlineGroup> open;
    for (const auto& [line, info] : map) {
      const bool in = std::min<int>(info.outline, 7) >= level;
      // A group ends at a shallower line, but also where the line numbers jump, because a line
      // without a record breaks it.
      if (open && (!in || line != open->end + 1)) {
        want.push_back(*open);
        open.reset();
      }
      if (!in) continue;
      // Starts as hidden, and each line, the first included, can only clear the flag.
      if (!open) open = OutlineGroup{line, line, static_cast<std::uint8_t>(level), true};
      open->end = line;
      open->all_hidden = open->all_hidden && info.hidden;
    }
    // A group that reaches the last record meets no line that would close it, so it is added here.
    if (open) want.push_back(*open);
  }
  std::vector<OutlineGroup> got = outline_groups(map);
  // The reference goes level by level while outline_groups lists inner groups first, so both are
  // sorted before comparing. Start and level together are unique, as one level cannot have two
  // groups starting on the same line.
  const auto order = [](const OutlineGroup& a, const OutlineGroup& b) {
    return std::tie(a.start, a.level) < std::tie(b.start, b.level);
  };
  std::ranges::sort(got, order);
  std::ranges::sort(want, order);
  EXPECT_EQ(got.size(), want.size());
  // Compared as a plain boolean, so a mismatch does not print many thousands of entries.
  EXPECT_TRUE(got == want);
}

TEST(Outline, StoresNoRecordPastTheLastLine) {
  Engine engine = engine_with_workbook();
  // The group ends on the last row of the sheet, so the summary line that would normally follow it
  // does not exist. Hiding detail and showing levels must not create a record for it.
  run(engine, "data.group", R"({"rows":"1048570:1048576"})");
  run(engine, "data.hideDetail", R"({"rows":"1048576"})");
  run(engine, "data.showLevels", R"({"rows":1})");
  run(engine, "data.group", R"({"cols":"XFA:XFD"})");
  run(engine, "data.hideDetail", R"({"cols":"XFD1"})");
  // The map is ordered by line, so its last key is the highest line with a record.
  EXPECT_EQ(first_sheet(engine).rows.rbegin()->first, core::kLastRow);
  EXPECT_EQ(first_sheet(engine).cols.rbegin()->first, core::kLastCol);
  EXPECT_TRUE(first_sheet(engine).cols.rbegin()->second.hidden);
}

TEST(Subtotal, TotalRowsAreBoldOverTheRowStyleTheyTake) {
  Engine engine = engine_with_workbook();
  run(engine, "range.setValues", R"({"range":"A1","values":[["K","V","W"],["x",1],["x",2]]})");
  // Gives the whole of row 3 a style, the last row of data and thus the one directly above the new
  // total row.
  run(engine, "home.italic", R"({"range":"3:3","on":true})");
  run(engine, "data.subtotal", R"({"range":"A1:C3","columns":["B"]})");
  const model::Workbook& book = *active_doc(engine).workbook;
  const auto font = [&](std::uint32_t row, std::uint32_t col) {
    return book.styles.get(book.sheet(0)->style_index_at(row, col)).font;
  };
  // The label, the total and the empty cell of the block; the cell beyond it keeps the row's style.
  for (const std::uint32_t col : {0u, 1u, 2u}) {
    // Row 4 takes over the italic of the row above it and adds bold, so both must be set.
    EXPECT_TRUE(font(3, col).bold && font(3, col).italic) << col;
  }
  // Column D is outside the block: it has the row's italic but not the bold.
  EXPECT_TRUE(font(3, 3).italic);
  EXPECT_FALSE(font(3, 3).bold);
  EXPECT_FALSE(font(4, 0).bold);
  EXPECT_EQ(book.sheet(0)->rows.at(1).outline, 1);
  EXPECT_EQ(book.sheet(0)->rows.at(2).outline, 1);
}

TEST(TableFilter, SwitchingTheButtonsOffShowsTheRowsTheyHid) {
  Engine engine = engine_with_workbook();
  prepare_book(engine, [](model::Workbook&, model::Sheet& sheet) {
    model::Table table = sales_table("Sales", *core::RangeRef::parse_a1("A1:B4"), {"Region", "Amount"});
    table.filter_button = true;
    // Criterion and hidden row are set by hand and the table has no cell values, so the test
    // depends only on what the command does with the stored state.
    table.filter.emplace_back(0, model::FilterCriterion{model::FilterCriterion::Values{{"East"}, false}});
    sheet.tables.push_back(table);
    sheet.rows[2].hidden = true;
  });
  // Called without a range, the command acts on the table and switches its buttons. Switching them
  // off also drops the criteria and shows the hidden row again; the second call brings back the
  // buttons.
  run(engine, "data.filter", "{}");
  const model::Table& table = first_sheet(engine).tables[0];
  EXPECT_FALSE(table.filter_button);
  EXPECT_TRUE(table.filter.empty());
  EXPECT_FALSE(first_sheet(engine).row_hidden(2));
  run(engine, "data.filter", "{}");
  EXPECT_TRUE(first_sheet(engine).tables[0].filter_button);
}

// A table's totals row is no data: neither the drop-down's list nor a filter over the table
// takes it, whether the sheet's AutoFilter reaches down to it or the table has none.
TEST(TableFilter, TheTotalsRowIsNeitherListedNorFiltered) {
  Engine engine = engine_with_workbook();
  prepare_book(engine, [](model::Workbook&, model::Sheet& sheet) {
    // "Total" sits in the last row of the table range and would be listed as a fourth item if it
    // were taken for data.
    const char* fruit[] = {"Fruit", "pear", "apple", "plum", "Total"};
    for (std::uint32_t row = 0; row < 5; ++row) sheet.put_value(row, 0, core::Value::text_from_str(fruit[row]));
    model::Table table = sales_table("Fruit", *core::RangeRef::parse_a1("A1:A5"), {"Fruit"});
    table.totals_row = true;
    table.filter_button = true;
    sheet.tables.push_back(table);
  });
  const auto texts = [&](const std::vector<FilterItem>& items) {
    std::vector<std::string> out;
    for (const FilterItem& item : items) out.push_back(item.text);
    return out;
  };
  const std::vector<std::string> data{"apple", "pear", "plum"};
  EXPECT_EQ(texts(header_filter_items(*active_doc(engine).workbook, 0, 0, 0)), data) << "the table alone";
  // The row passed must be that of the header; one row further down there is nothing to list.
  EXPECT_TRUE(header_filter_items(*active_doc(engine).workbook, 0, 1, 0).empty()) << "no header there";

  // An AutoFilter over the whole table, its totals row included, set from outside the table.
  run(engine, "selection.set", R"({"range":"D1"})");
  run(engine, "data.filter", R"({"range":"A1:A5"})");
  EXPECT_EQ(texts(autofilter_column_items(*active_doc(engine).workbook, 0, 0)), data) << "the sheet's filter";
  EXPECT_EQ(texts(header_filter_items(*active_doc(engine).workbook, 0, 0, 0)), data);
  run(engine, "data.filterBy", R"({"column":"A","values":["pear","apple"]})");
  EXPECT_TRUE(first_sheet(engine).row_hidden(3)) << "plum";
  // "Total" is not among the chosen values, so an ordinary row with that text would have been
  // hidden like the plum.
  EXPECT_FALSE(first_sheet(engine).row_hidden(4)) << "the totals row stays shown";
}

TEST(Slicers, InsertAnchorsBesideTheTableWithClampedSizes) {
  struct Case {
    std::string_view range;
    std::string_view params;
    std::string_view anchor;
    std::uint32_t columns;
    float width;
  };
  // By default the slicer leaves one column free: a table ending in C puts it at E. After XFC that
  // column would be past the sheet's end, so it stops at XFD. Column counts are kept within 1 to
  // 10 and widths within 60 to 10,000, and "at" overrides the place.
  constexpr Case kCases[] = {
      {"A1:C10", R"({"table":"Sales"})", "E1", 1, 168},
      {"XFA2:XFC9", R"({"table":"Sales","columns":25,"width":10})", "XFD2", 10, 60},
      {"XFB1:XFD3", R"({"table":"Sales","columns":0,"width":50000,"at":"H2"})", "H2", 1, 10000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.range);
    Engine engine = engine_with_workbook();
    prepare_book(engine, [&](model::Workbook&, model::Sheet& sheet) {
      const core::RangeRef range = *core::RangeRef::parse_a1(c.range);
      sheet.tables.push_back(sales_table("Sales", range, {"Region", "Rep", "Amount"}));
      // The header cells hold the column names, as every table's do.
      std::uint32_t col = range.start.col;
      for (std::string_view header : {"Region", "Rep", "Amount"})
        sheet.set_cell(range.start.row, col++, model::Cell{core::Value::text_from_str(header), nullptr, 0});
    });
    auto first = engine.execute("insert.slicer", JsonValue::parse(c.params));
    ASSERT_TRUE(first.has_value()) << first.error().text();
    // The table is named "sales" here, as table names are matched without regard to case. The
    // second slicer on the same column must get a name of its own.
    auto second = engine.execute("table.insertSlicer", JsonValue::parse(R"({"table":"sales"})"));
    ASSERT_TRUE(second.has_value());
    EXPECT_NE((*first)["slicer"], (*second)["slicer"]);
    const model::Slicer& slicer = first_sheet(engine).slicers.front();
    EXPECT_EQ(slicer.anchor.cell.to_a1(), c.anchor);
    EXPECT_EQ(slicer.columns, c.columns);
    EXPECT_EQ(slicer.anchor.width, c.width);
    EXPECT_EQ(slicer.column, "Region");
    EXPECT_EQ(slicer.caption, "Region");
    // No value means that nothing has been chosen yet, which differs from a choice that is an
    // empty list.
    EXPECT_FALSE(slicer.selected.has_value());
  }
}

TEST(Slicers, ItemsKeepCaseApartAndSelectionMatchesIgnoringIt) {
  Engine engine = engine_with_workbook();
  prepare_book(engine, [](model::Workbook&, model::Sheet& sheet) {
    sheet.tables.push_back(sales_table("Sales", *core::RangeRef::parse_a1("A1:A6"), {"Region"}));
  });
  run(engine, "range.setValues", R"({"range":"A1","values":[["Region"],["East"],["EAST"],[null],["West"],["East"]]})");
  run(engine, "insert.slicer", R"({"table":"Sales"})");
  // The value is spelled like neither cell, and it is stored as given instead of being replaced by
  // an item's own spelling.
  run(engine, "slicer.toggle", R"({"value":"east"})");
  const model::Sheet& sheet = first_sheet(engine);
  ASSERT_TRUE(sheet.slicers[0].selected.has_value());
  EXPECT_EQ(*sheet.slicers[0].selected, std::vector<std::string>{"east"});
  std::vector<std::pair<std::string, bool>> states;
  for (const FilterItem& item : slicer_item_states(*active_doc(engine).workbook, 0, sheet.slicers[0])) {
    states.emplace_back(item.text, item.selected);
  }
  // Items are told apart by exact text, so "East" and "EAST" are separate and the second "East"
  // adds nothing, while one choice selects both. The blank cell gives no item, unlike in the
  // filter menu's list.
  EXPECT_EQ(states, (std::vector<std::pair<std::string, bool>>{{"East", true}, {"EAST", true}, {"West", false}}));
  EXPECT_FALSE(sheet.row_hidden(2));
  // The blank row cannot be chosen in the slicer, but the filter still hides it.
  EXPECT_TRUE(sheet.row_hidden(3));
  EXPECT_TRUE(sheet.row_hidden(4));
  // The AutoFilter made for the slicer covers the table and nothing else.
  ASSERT_TRUE(sheet.autofilter.has_value());
  EXPECT_EQ(sheet.autofilter->range.to_a1(), "A1:A6");
}

}  // namespace
}  // namespace tabulon::engine
