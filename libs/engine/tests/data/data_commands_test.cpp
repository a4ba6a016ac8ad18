// The data commands where a script cannot build the fixture (merged cells, row records,
// charts, pictures in cells, the interface's requests) and the sort comparison itself.
#include <gtest/gtest.h>

#include <random>

#include "cmd/data/sort_keys.hpp"
#include "tabulon/engine/validation_check.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

// The reference belongs to the workbook snapshot that is current at the call. An edit puts a new
// snapshot in its place, so tests call this again after each command whose result they want to
// see.
const model::Sheet& sheet0(Engine& engine) { return *active_doc(engine).workbook->sheet(0); }

// Changes the first sheet directly, as a file would have left it.
template <class Fn>
void prepare(Engine& engine, Fn fn) {
  // Going through commit_edit gives the document a new snapshot just as a command would, so a test
  // that compares snapshots or undo sizes must take its "before" values after the last call of
  // this helper.
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    fn(model::sheet_make_mut(txn.workbook.sheets[0]));
    txn.structural = true;
    return JsonValue();
  });
  // A failed ASSERT returns from this helper only, not from the test that called it; gtest also
  // requires the enclosing function to return void.
  ASSERT_TRUE(done.has_value());
}

// Writes the values down column A from row 1. Cells below the last value are left alone, so a
// second call with a shorter list would keep the tail of the first.
void put_column(Engine& engine, std::vector<double> values) {
  prepare(engine, [&](model::Sheet& sheet) {
    for (std::uint32_t row = 0; row < values.size(); ++row) sheet.put_value(row, 0, core::Value::number(values[row]));
  });
}

// Sorts ascending by column A. The header is switched off explicitly so that the top row takes
// part in the sort instead of being judged by its contents.
JsonValue sort_a(std::string range) {
  return JsonValue{{"range", range}, {"header", false}, {"keys", JsonValue::parse(R"([{"column":"A"}])")}};
}

// The only key names "Q1", which yields no usable sort column, so the command is left without
// keys. It then succeeds with a null result and queues a dialog request instead of sorting.
TEST(DataSort, EmptyKeysAskForTheDialogAndChangeNothing) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("range.setValues", JsonValue::parse(R"({"range":"A1","values":[["Name","n"],[2,"x"]]})")));
  // Holding the shared pointer keeps the old snapshot alive, so the address comparison further
  // down cannot be fooled by a new workbook allocated at the same place.
  const auto before = active_doc(engine).workbook;
  const std::size_t undo = active_doc(engine).undo.size();
  // Earlier commands may have queued requests; clearing them makes the count below that of the
  // sort alone.
  engine.ui_requests.clear();
  auto result = engine.execute("data.sort", JsonValue::parse(R"({"range":"A1:B2","keys":[{"column":"Q1"}]})"));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->is_null());
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  const auto* dialog = std::get_if<DialogRequest>(&engine.ui_requests[0]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->name, "sort");
  // The call gave no header flag, yet the dialog is offered true: row 1 holds "Name" and "n" above
  // a row that starts with a number.
  EXPECT_EQ(dialog->params, JsonValue::parse(R"({"header":true,"range":"A1:B2"})"));
  EXPECT_EQ(active_doc(engine).workbook.get(), before.get());
  EXPECT_EQ(active_doc(engine).undo.size(), undo);
}

// With a range but no type there is no rule to store, so the command queues the dialog and the
// sheet's rule list stays empty.
TEST(DataValidation, OnlyARangeAsksForTheDialog) {
  Engine engine = engine_with_workbook();
  engine.ui_requests.clear();
  auto result = engine.execute("data.validation", JsonValue::parse(R"({"range":"A1:B2"})"));
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  EXPECT_EQ(std::get<DialogRequest>(engine.ui_requests[0]).name, "dataValidation");
  EXPECT_TRUE(sheet0(engine).validations.empty());
}

// The commands keep each cell under one rule: a new rule is appended, and its cells are cut out of
// the older rules. A rule that loses all its cells is dropped.
TEST(DataValidation, ANewRuleCutsTheOlderOneInOrder) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("data.validation", JsonValue::parse(R"({"range":"A1:E5","type":"whole","formula1":"1"})")));
  ASSERT_TRUE(engine.execute("data.validation", JsonValue::parse(R"({"range":"B2:D4","type":"list","formula1":"a"})")));
  const auto& rules = sheet0(engine).validations;
  ASSERT_EQ(rules.size(), 2u);
  std::vector<std::string> kept;
  for (const core::RangeRef& r : rules[0].ranges) kept.push_back(r.to_a1());
  // Cutting B2:D4 out of A1:E5 leaves 5 + 5 + 3 + 3 = 16 of the 25 cells. The order is fixed: the
  // full-width bands above and below first, then the pieces to the left and right.
  EXPECT_EQ(kept, (std::vector<std::string>{"A1:E1", "A5:E5", "A2:A4", "E2:E4"}));
  EXPECT_EQ(rules[1].kind, model::ValidationKind::List);
  // Type "any" is stored as a rule of its own and does not merely delete the list rule, so the
  // count stays at two while the kind of the second entry changes.
  ASSERT_TRUE(engine.execute("data.validation", JsonValue::parse(R"({"range":"B2:D4","type":"any"})")));
  EXPECT_EQ(sheet0(engine).validations.size(), 2u);  // the same cells: the older list rule went
  EXPECT_EQ(sheet0(engine).validations[1].kind, model::ValidationKind::Any);
  // Both leading equals signs are taken off before the formula is stored, and the long operator
  // name maps to the same value as the shorter spelling "lessOrEqual" would suggest. The new rule
  // is read with back() because cutting B2 out of the "any" rule leaves that one in the list
  // before it.
  ASSERT_TRUE(engine.execute("data.validation", JsonValue::parse(R"({"range":"B2","type":"decimal","formula1":"==5","operator":"lessThanOrEqual"})")));
  EXPECT_EQ(sheet0(engine).validations.back().f1, "5");
  EXPECT_EQ(sheet0(engine).validations.back().op, model::ValidationOp::LessOrEqual);
}

TEST(DataValidation, ListItemsAndTheEarlierOfTwoOverlappingRules) {
  Engine engine = engine_with_workbook();
  // A flat list of values fills down the column, so these land in A1, A2 and A3, with A2 left
  // blank.
  ASSERT_TRUE(engine.execute("range.setValues", JsonValue::parse(R"({"range":"A1","values":[1,null,"Yes"]})")));
  model::Validation list;
  list.ranges = {*core::RangeRef::parse_a1("C1")};
  list.kind = model::ValidationKind::List;
  list.f1 = "$A$1:$A$3";
  const model::Workbook& book = *active_doc(engine).workbook;
  // A source range gives the shown text of its cells, and the blank A2 adds no item.
  EXPECT_EQ(validation_list_items(book, 0, list), (std::vector<std::string>{"1", "Yes"}));
  // A list typed in place is split at the commas, each item loses the spaces around it, and empty
  // items disappear, including the one after the last comma.
  list.f1 = " Red,,Green , ";
  EXPECT_EQ(validation_list_items(book, 0, list), (std::vector<std::string>{"Red", "Green"}));

  // Rules read from a file may overlap: the first in the list decides.
  prepare(engine, [](model::Sheet& sheet) {
    // Both rules accept 1 to 3, one as the value of a whole number and the other as the length of
    // the text, so some inputs satisfy one rule and break the other.
    model::Validation whole;
    whole.ranges = {*core::RangeRef::parse_a1("B1:B5")};
    whole.kind = model::ValidationKind::Whole;
    whole.f1 = "1";
    whole.f2 = "3";
    model::Validation text = whole;
    text.kind = model::ValidationKind::TextLength;
    // The list is assigned directly because data.validation would cut the first rule away from
    // under the second, and the overlap could not arise.
    sheet.validations = {whole, text};
  });
  // The arguments after the book are sheet, row and column counted from 0, so this is B2. An empty
  // result means that the input is accepted.
  EXPECT_TRUE(validation_check_value(*active_doc(engine).workbook, 0, 1, 1, "2") == std::nullopt);
  EXPECT_TRUE(validation_check_value(*active_doc(engine).workbook, 0, 1, 1, "abcd").has_value());
  // This is the input that tells the rules apart: "ab" has a length of 2, which the second rule
  // would accept, but it is no whole number. It is refused, so the first rule alone has decided.
  EXPECT_TRUE(validation_check_value(*active_doc(engine).workbook, 0, 1, 1, "ab").has_value());
}

// Time and date bounds in every form they are written: as typed times and dates, as serial
// numbers, and as formulas (one reading a cell that holds a typed time).
TEST(DataValidation, TimeAndDateBoundsInEveryForm) {
  // The fields hold the texts handed to data.validation, before the command has turned any of them
  // into a stored formula.
  struct Rule {
    std::string_view type;
    std::string_view op;
    std::string_view f1;
    std::string_view f2;  ///< empty: none
  };
  struct Case {
    Rule rule;
    std::string_view input;
    bool ok;
  };
  // All nine spellings mean half a day. TIME(12,0,0) appears with and without its equals sign,
  // because both must be taken as a formula, and $C$1 works only because each case first fills
  // that cell with 12:00.
  constexpr std::string_view kNoon[] = {"12:00",        "12:00 PM",        "12:00:00", "0.5",   "=0.5",
                                        "TIME(12,0,0)", "=TIME(12,0,0)", "=$C$1",    "=\"12:00\""};
  // "less" is strict, so 12:00 itself fails. 0.25 is a serial for 6:00 and passes, while "abc"
  // cannot be read as a time and fails whatever the bound is.
  constexpr std::pair<std::string_view, bool> kBeforeNoon[] = {
      {"9:30", true},   {"11:59:59", true}, {"9:30 AM", true}, {"0.25", true},
      {"12:00", false}, {"9:30 PM", false}, {"13:15", false},  {"abc", false}};
  std::vector<Case> cases;
  for (std::string_view noon : kNoon) {
    // Nine bounds times eight inputs make 72 cases, each of which must give the same verdict for
    // every spelling of noon.
    for (const auto& [input, ok] : kBeforeNoon) cases.push_back({{"time", "less", noon, ""}, input, ok});
  }
  // Both ends of "between" are included: 9:00 passes, and so does 5:00 PM, which equals the upper
  // bound of 17:00 though it is written differently. One minute outside either end fails.
  constexpr Rule kOfficeHours{"time", "between", "9:00", "17:00"};
  for (const auto& [input, ok] : {std::pair<std::string_view, bool>{"8:59", false}, {"9:00", true}, {"12:30", true},
                                  {"5:00 PM", true}, {"17:01", false}}) {
    cases.push_back({kOfficeHours, input, ok});
  }
  constexpr Rule kThisYear{"date", "greaterOrEqual", "2024-01-01", ""};
  cases.push_back({kThisYear, "2024-03-15", true});
  cases.push_back({kThisYear, "12/31/2023", false});
  // One bound is typed and the other is a formula, so the two ways of reading a bound must meet on
  // the same scale. The refused dates lie a day after the range and a day before it, the latter
  // being a leap day.
  constexpr Rule kMarch{"date", "between", "3/1/2024", "=DATE(2024,3,31)"};
  cases.push_back({kMarch, "3/15/2024", true});
  cases.push_back({kMarch, "4/1/2024", false});
  cases.push_back({kMarch, "2024-02-29", false});
  for (const Case& c : cases) {
    // The assertions sit in one loop over all cases, so without this trace a failure would not
    // tell which rule and input it belongs to.
    SCOPED_TRACE(std::string(c.rule.type) + " " + std::string(c.rule.op) + " " + std::string(c.rule.f1) + " " +
                 std::string(c.rule.f2) + " <- " + std::string(c.input));
    // Each case gets its own engine, so no rule or cell value is carried over from the case
    // before.
    Engine engine = engine_with_workbook();
    ASSERT_TRUE(engine.execute("cell.set", JsonValue::parse(R"({"cell":"C1","input":"12:00"})")));
    JsonValue rule{{"range", "A1"}, {"type", c.rule.type}, {"operator", c.rule.op}, {"formula1", c.rule.f1}};
    // The key is left out entirely for rules with one bound, instead of sending an empty text as a
    // second formula.
    if (!c.rule.f2.empty()) rule["formula2"] = c.rule.f2;
    ASSERT_TRUE(engine.execute("data.validation", std::move(rule)));
    // A refused input is not an error of the command: the call succeeds either way and the verdict
    // is in the "ok" field.
    auto judged = engine.execute("data.validate", JsonValue{{"cell", "A1"}, {"input", c.input}});
    ASSERT_TRUE(judged.has_value()) << judged.error().text();
    EXPECT_EQ(judged->at("ok"), c.ok);
  }
}

// A bound typed as a time or date is stored as its serial number, so a saved file holds a
// formula; one written as a formula is kept as written.
TEST(DataValidation, TypedTimeAndDateBoundsAreStoredAsNumbers) {
  struct Case {
    std::string_view type;
    std::string_view typed;
    std::string_view stored;
  };
  // 6:00 PM is 18/24 of a day, hence 0.75. An equals sign is dropped but the formula after it
  // stays as written. The decimal row shows that the rule's type decides: "1/2" could be read as a
  // date, yet it is kept because the rule is about numbers.
  constexpr Case kCases[] = {
      {"time", "12:00", "0.5"},          {"time", "6:00 PM", "0.75"},  {"date", "2024-01-01", "45292"},
      {"time", "=TIME(12,0,0)", "TIME(12,0,0)"}, {"time", "0.5", "0.5"}, {"time", "$C$1", "$C$1"},
      {"decimal", "1/2", "1/2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    Engine engine = engine_with_workbook();
    // The same text is passed for both bounds, so each case checks the conversion of formula1 and
    // of formula2.
    ASSERT_TRUE(engine.execute("data.validation", JsonValue{{"range", "A1"}, {"type", c.type}, {"formula1", c.typed},
                                                            {"formula2", c.typed}}));
    const std::vector<model::Validation>& rules = sheet0(engine).validations;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].f1, c.stored);
    EXPECT_EQ(rules[0].f2, std::optional<std::string>(c.stored));
  }
  // A book in the 1904 date system counts its serials from there.
  Engine engine = engine_with_workbook();
  // The date system is set before the rule is added, since the serial is worked out when
  // data.validation stores the bound.
  ASSERT_TRUE(engine.commit_edit([](Txn& txn) -> EngineResult<JsonValue> {
    txn.workbook.date_system = core::DateSystem::D1904;
    return JsonValue();
  }));
  ASSERT_TRUE(engine.execute("data.validation", JsonValue::parse(R"({"range":"A1","type":"date","operator":"equal","formula1":"2024-01-01"})")));
  // The 1904 system starts 1462 days later than the default one, so the same day is 45292 - 1462 =
  // 43830.
  EXPECT_EQ(sheet0(engine).validations[0].f1, "43830");
  // The input has to be converted with the same date system as the bound. If only one of the two
  // were, they would lie 1462 days apart and "equal" would fail.
  auto judged = engine.execute("data.validate", JsonValue{{"cell", "A1"}, {"input", "2024-01-01"}});
  ASSERT_TRUE(judged.has_value());
  EXPECT_EQ(judged->at("ok"), true);
}

// A rule read from a file may hold a time as written; it is judged as the time it shows.
TEST(DataValidation, ATimeBoundWrittenAsTextInABookIsReadAsATime) {
  Engine engine = engine_with_workbook();
  // The rule is pushed straight into the sheet, because data.validation would have stored 0.5 in
  // place of the text and the case would not arise.
  prepare(engine, [](model::Sheet& sheet) {
    model::Validation rule;
    rule.ranges = {core::RangeRef::single({0, 0})};
    rule.kind = model::ValidationKind::Time;
    rule.op = model::ValidationOp::Less;
    rule.f1 = "12:00";
    sheet.validations.push_back(rule);
  });
  const model::Workbook& book = *active_doc(engine).workbook;
  EXPECT_FALSE(validation_check_value(book, 0, 0, 0, "9:30").has_value());
  EXPECT_TRUE(validation_check_value(book, 0, 0, 0, "12:30").has_value());
}

// The limit counts cells of the range, and a whole column reaches far past it, so the command
// stops early instead of walking every row.
TEST(DataValidation, CircleInvalidVisitsAtMostAHundredThousandCellsOfARange) {
  Engine engine = engine_with_workbook();
  prepare(engine, [](model::Sheet& sheet) {
    // Ten cells more than the limit, all of them texts and so all invalid under a whole-number
    // rule. Each visited cell therefore adds one entry to the result, and its size gives the
    // number of cells visited.
    for (std::uint32_t row = 0; row < 100'010; ++row) sheet.put_value(row, 0, core::Value::text_from_str("x"));
  });
  ASSERT_TRUE(engine.execute("data.validation", JsonValue::parse(R"({"range":"A:A","type":"whole","formula1":"1","formula2":"2"})")));
  auto result = engine.execute("data.circleInvalid", JsonValue::object());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ((*result)["invalid"].size(), 100'000u);
  // Cells are visited from the top down, so the last entry is the one in row 100,000 and the ten
  // rows after it are missing.
  EXPECT_EQ((*result)["invalid"].back(), "A100000");
}

// B2:C2 covers two cells while the others in the block stand alone, so rows could not change
// places without tearing it. The sort refuses before it edits anything.
TEST(DataSort, MergedCellsOfMoreThanOneCellRefuse) {
  Engine engine = engine_with_workbook();
  put_column(engine, {3, 1, 2});
  prepare(engine, [](model::Sheet& sheet) { sheet.merges.push_back(*core::RangeRef::parse_a1("B2:C2")); });
  // Taken after both fixture edits, since each of them makes a snapshot of its own.
  const auto before = active_doc(engine).workbook;
  auto refused = engine.execute("data.sort", sort_a("A1:C3"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "To do this, all the merged cells need to be the same size.");
  EXPECT_EQ(active_doc(engine).workbook.get(), before.get());
  // Replaces the merge with one that covers a single cell. Such an entry joins nothing, so it must
  // not block the sort.
  prepare(engine, [](model::Sheet& sheet) { sheet.merges = {*core::RangeRef::parse_a1("B2")}; });
  EXPECT_TRUE(engine.execute("data.sort", sort_a("A1:C3")).has_value());
}

// A block already in order makes no edit: no new snapshot, no undo step. A filter range's top
// row stays on top as its header, even when it reads like data.
TEST(DataSort, AnOrderedBlockLeavesNoUndoStepAndAFilterKeepsItsHeader) {
  Engine engine = engine_with_workbook();
  put_column(engine, {1, 2, 3});
  const auto before = active_doc(engine).workbook;
  const std::size_t undo = active_doc(engine).undo.size();
  ASSERT_TRUE(engine.execute("data.sort", sort_a("A1:A3")));
  EXPECT_EQ(active_doc(engine).workbook.get(), before.get());
  EXPECT_EQ(active_doc(engine).undo.size(), undo);
  // The reversed order does change the cells, and the whole sort counts as exactly one undo step.
  ASSERT_TRUE(engine.execute("data.sortDescending", JsonValue{{"range", "A1:A3"}, {"column", "A"}}));
  EXPECT_EQ(active_doc(engine).undo.size(), undo + 1);

  // Overwrites the three values from before and adds a fourth. The 9 on top is a number like the
  // rest, so nothing in its contents marks it as a header.
  put_column(engine, {9, 3, 1, 2});
  ASSERT_TRUE(engine.execute("data.filter", JsonValue{{"range", "A1:A4"}}));
  // Moves the selection well away from the block, so the sorts that follow have to work from the
  // range they are given.
  ASSERT_TRUE(engine.execute("selection.set", JsonValue{{"range", "H14"}}));
  // No header flag is passed. The filter range starting at A1 makes the 9 a header, so only 3, 1,
  // 2 are ordered, giving 9, 1, 2, 3. Without that rule the 1 would come out on top.
  ASSERT_TRUE(engine.execute("data.sortAscending", JsonValue{{"range", "A1:A4"}, {"column", "A"}}));
  const model::Sheet& sheet = sheet0(engine);
  EXPECT_EQ(sheet.value_at(0, 0).as_number(), 9);
  EXPECT_EQ(sheet.value_at(1, 0).as_number(), 1);
  EXPECT_EQ(sheet.value_at(3, 0).as_number(), 3);
}

// A row record holds two kinds of property: the height belongs to the data and travels with it,
// while the hidden flag belongs to the position and stays put.
TEST(DataSort, RowHeightsMoveAndHiddenFlagsStay) {
  Engine engine = engine_with_workbook();
  put_column(engine, {3, 1, 2});
  prepare(engine, [](model::Sheet& sheet) {
    // Row 1 holds the 3 and gets the height, row 2 holds the 1 and is hidden. Sorting gives 1, 2,
    // 3, so both of these rows change their contents.
    sheet.rows[0] = model::LineInfo{.size = 40.0f, .custom = true};
    sheet.rows[1] = model::LineInfo{.hidden = true};
  });
  ASSERT_TRUE(engine.execute("data.sort", sort_a("A1:A3")));
  const model::Sheet& sheet = sheet0(engine);
  EXPECT_EQ(sheet.value_at(2, 0).as_number(), 3);
  EXPECT_EQ(sheet.row_height(2), 40.0f);  // the 3 took its height to row 3
  // Row 1 may end up with no record at all or with one that has no height; both are right. The
  // test for the key comes first because at() throws when the key is missing.
  EXPECT_FALSE(sheet.rows.contains(0) && sheet.rows.at(0).size.has_value());
  EXPECT_TRUE(sheet.row_hidden(1));  // row 2 stays hidden
  EXPECT_FALSE(sheet.row_hidden(0));
}

TEST(DataSort, AChartMovesWithItsFirstRowAndPicturesInCellsFollowTheirRows) {
  Engine engine = engine_with_workbook();
  // Rows 2 to 10 hold 9, 1, 2 ... 8: the 1 in row 3 goes to row 2.
  prepare(engine, [](model::Sheet& sheet) {
    // The value 9 on top has to go to the bottom, so every other row moves up by exactly one.
    for (std::uint32_t row = 1; row <= 9; ++row) sheet.put_value(row, 0, core::Value::number(row == 1 ? 9 : row - 1));
    model::Chart chart;
    // The chart starts in D3 and is four default rows high. Column D lies outside the sorted
    // A2:B10, yet the chart still follows the row its anchor is in.
    chart.anchor = model::Anchor{{2, 3}, 0, 0, 64, 4 * model::kDefaultRowHeight, model::AnchorMode::MoveAndSize};
    sheet.charts.push_back(chart);
    // The picture sits in B3, inside the block and on the same row as the 1.
    sheet.place_picture_in_cell(2, 1, std::make_shared<const model::CellPicture>());
  });
  ASSERT_TRUE(engine.execute("data.sort", sort_a("A2:B10")));
  const model::Sheet& sheet = sheet0(engine);
  EXPECT_EQ(sheet.value_at(1, 0).as_number(), 1);
  EXPECT_EQ(sheet.charts[0].anchor.cell.row, 1u);
  // With MoveAndSize the height may be worked out anew from the rows under the chart. The test
  // leaves the exact value open and only rules out a negative one.
  EXPECT_GE(sheet.charts[0].anchor.height, 0.0f);
  EXPECT_TRUE(sheet.cell_pictures.contains({1, 1}));
  EXPECT_FALSE(sheet.cell_pictures.contains({2, 1}));
}

// A long range is put in order several columns at a time; every column must follow the
// key column, blanks and formulas included, and undo gives the old sheet back.
TEST(DataSort, LongRangesMoveEveryColumnWithTheirRows) {
  // Large enough for the sort to take its path for long ranges.
  constexpr std::uint32_t kRows = 60'000;
  Engine engine = engine_with_workbook();
  prepare(engine, [&](model::Sheet& sheet) {
    for (std::uint32_t row = 0; row < kRows; ++row) {
      // 7919 is a prime that does not divide 60,000, so the products run through all remainders
      // without repeating one. With no equal keys there is just one right order.
      const double key = (row * 7919u) % kRows;  // every key once, in scrambled order
      sheet.put_value(row, 0, core::Value::number(key));
      for (std::uint32_t col = 1; col < 6; ++col) {
        // Each value names its key and its column: key 7919 in column C gives 79192. A cell that
        // ended up in the wrong row or column is thus recognised by its number alone. Every fifth
        // cell along the diagonals is left blank.
        if ((row + col) % 5 != 0) sheet.put_value(row, col, core::Value::number(key * 10 + col));
      }
      // Each formula refers to column A of its own row, which makes it possible to see whether
      // relative references are adjusted when the row moves.
      sheet.set_cell(row, 6, model::Cell::from_formula(model::Formula::parse("=A" + std::to_string(row + 1) + "*2")));
    }
  });
  const auto before = active_doc(engine).workbook;
  ASSERT_TRUE(engine.execute("data.sort", sort_a("A1:G" + std::to_string(kRows))));
  // Inverts the scramble. The blanks were laid out by the old row numbers, so checking them needs
  // the row each key came from.
  std::vector<std::uint32_t> origin(kRows);  // the first row that held each key
  for (std::uint32_t row = 0; row < kRows; ++row) origin[(row * 7919u) % kRows] = row;
  const model::Sheet& sheet = sheet0(engine);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    // The keys are 0 to 59,999, once each, so after the sort the key equals the row index.
    ASSERT_EQ(sheet.value_at(row, 0).as_number(), row);
    for (std::uint32_t col = 1; col < 6; ++col) {
      const auto cell = sheet.cell(row, col);
      if ((origin[row] + col) % 5 == 0) {
        ASSERT_TRUE(!cell || cell->value.is_empty()) << row << "," << col;
      } else {
        ASSERT_TRUE(cell) << row << "," << col;
        ASSERT_EQ(cell->value.as_number(), row * 10.0 + col) << row << "," << col;
      }
    }
    const auto formula = sheet.cell(row, 6);
    ASSERT_TRUE(formula && formula->formula) << row;
    // The reference follows the row. Key 7919 starts in the second row with A2*2 and ends at index
    // 7919 with A7920*2. The stored text has no equals sign.
    ASSERT_EQ(formula->formula->text, "A" + std::to_string(row + 1) + "*2");
  }
  ASSERT_TRUE(engine.execute("edit.undo", JsonValue::object()));
  // Undo puts back the very snapshot from before the sort, not a rebuilt copy with equal contents.
  EXPECT_EQ(active_doc(engine).workbook.get(), before.get());
}

TEST(DataRemoveDuplicates, PicturesOfKeptRowsMoveAndThoseOfRemovedRowsGo) {
  Engine engine = engine_with_workbook();
  prepare(engine, [](model::Sheet& sheet) {
    // Column A holds 1, 1, 2, so the second row is the duplicate. Only column A is compared, so
    // the pictures in column B have no say in what counts as a repeat.
    for (std::uint32_t row = 0; row < 3; ++row) sheet.put_value(row, 0, core::Value::number(row == 2 ? 2 : 1));
    sheet.place_picture_in_cell(1, 1, std::make_shared<const model::CellPicture>());
    sheet.place_picture_in_cell(2, 1, std::make_shared<const model::CellPicture>());
  });
  auto result = engine.execute("data.removeDuplicates",
                               JsonValue::parse(R"({"range":"A1:B3","header":false,"columns":["A"]})"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, JsonValue::parse(R"({"removed":1,"remaining":2})"));
  // The picture of B2 went with its removed row, and the one from B3 moved up into its place,
  // leaving B3 without one.
  EXPECT_TRUE(sheet0(engine).cell_pictures.contains({1, 1}));
  EXPECT_FALSE(sheet0(engine).cell_pictures.contains({2, 1}));
}

// Long blocks are keyed in pieces side by side: a row repeating a row of an earlier piece
// goes, the kept rows move up with the cells of every block column, the rows left over are
// emptied, and a column beside the block stays.
TEST(DataRemoveDuplicates, LongBlocksKeyedInPiecesKeepTheFirstRowOfEachKey) {
  constexpr std::uint32_t kRows = 200'000;
  constexpr std::uint32_t kKeys = 50'000;  // first met at rows 0, 3, 6, ...; met again from row 150,000
  Engine engine = engine_with_workbook();
  prepare(engine, [&](model::Sheet& sheet) {
    for (std::uint32_t row = 0; row < kRows; ++row) {
      // Each key fills three neighbouring rows: 0, 0, 0, 1, 1, 1 and so on. The 50,000 keys are
      // used up after 150,000 rows, and the last 50,000 rows start over at key 0, far away from
      // its first appearance.
      const std::uint32_t key = row / 3 % kKeys;
      sheet.put_value(row, 0, core::Value::number(key));
      // Neighbouring rows differ in case only. The keys must ignore it, or rows 0 and 1 would both
      // be kept.
      sheet.put_value(row, 1, core::Value::text_from_str(row % 2 ? "Item" : "ITEM"));
      // Holds the original row number, which tells later which of the equal rows was kept.
      sheet.put_value(row, 2, core::Value::number(row));
      // Column D lies beside the block A:C, so its values have to stay in their rows while the
      // block closes up.
      sheet.put_value(row, 3, core::Value::number(-1.0 * row));
    }
  });
  auto result = engine.execute("data.removeDuplicates",
                               JsonValue::parse(R"({"range":"A1:C200000","header":false,"columns":["A","B"]})"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, (JsonValue{{"removed", kRows - kKeys}, {"remaining", kKeys}}));
  const model::Sheet& sheet = sheet0(engine);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    if (row < kKeys) {
      ASSERT_EQ(sheet.value_at(row, 0).as_number(), row) << row;
      // Key k is first met at row 3k, so the row kept for key 7 must carry 21. A larger number
      // here would mean that a later repeat had been kept.
      ASSERT_EQ(sheet.value_at(row, 2).as_number(), 3.0 * row) << row;
    } else {
      // The emptied rows must have no cell records left at all, not just blank values.
      ASSERT_FALSE(sheet.cell(row, 0) || sheet.cell(row, 1) || sheet.cell(row, 2)) << row;
    }
    ASSERT_EQ(sheet.value_at(row, 3).as_number(), -1.0 * row) << row;
  }
}

TEST(DataTextToColumns, FieldsPastTheLastColumnAreDroppedWithAMessage) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("range.setValues", JsonValue::parse(R"({"range":"A1","values":["1,2,3"]})")));
  engine.ui_requests.clear();
  // XFD is the last column, so only the first of the three fields has a place. The command still
  // succeeds and reports the loss through a message request.
  ASSERT_TRUE(engine.execute("data.textToColumns",
                             JsonValue::parse(R"({"range":"A1","delimiters":[","],"destination":"XFD1"})")));
  // The field was cut out of a text but is stored as the number 1.
  EXPECT_EQ(sheet0(engine).value_at(0, core::kLastCol).as_number(), 1);
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<MessageRequest>(engine.ui_requests[0]));
  engine.ui_requests.clear();
  // Without a destination the split starts in A1 itself, where all three fields fit, so no message
  // is queued.
  ASSERT_TRUE(engine.execute("data.textToColumns", JsonValue::parse(R"({"range":"A1","delimiters":[","]})")));
  EXPECT_TRUE(engine.ui_requests.empty());
}

// Fields that would land inside a PivotTable report are refused, as an edit there would break
// the report, and nothing is written; beside the report the split goes ahead.
TEST(DataTextToColumns, ASplitOverAPivotTableReportIsRefused) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("range.setValues",
                             JsonValue::parse(R"({"range":"A1:B4","values":[["k","v"],["a",1],["b",2],["c",3]]})")));
  ASSERT_TRUE(engine.execute("insert.pivotTable", JsonValue::parse(R"({"source":"Sheet1!A1:B4","destination":"Sheet1!E3",
                                                                      "rows":["k"],"values":["v"]})")));
  // D4 is directly left of the report, which starts at E3. The three fields would need D4:F4, so
  // the first would land outside the report and the other two inside it.
  ASSERT_TRUE(engine.execute("range.setValues", JsonValue::parse(R"({"range":"D4","values":["x,y,z"]})")));
  const std::uint64_t version = active_doc(engine).version;
  // This is E4, the cell the second field would have overwritten.
  const core::Value report = sheet0(engine).value_at(3, 4);
  const auto refused = engine.execute("data.textToColumns", JsonValue::parse(R"({"range":"D4","delimiters":[","]})"));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text().find("PivotTable"), std::string::npos) << refused.error().text();
  // An unchanged version shows that the refusal came before any edit, and the two checks after it
  // show that not even D4 was split.
  EXPECT_EQ(active_doc(engine).version, version);
  EXPECT_EQ(sheet0(engine).value_at(3, 3), core::Value::text_from_str("x,y,z"));
  EXPECT_EQ(sheet0(engine).value_at(3, 4), report);
  ASSERT_TRUE(engine.execute("data.textToColumns",
                             JsonValue::parse(R"({"range":"D4","delimiters":[","],"destination":"H4"})")));
  // Splitting to H4 fills H4:J4, clear of the report, so the third field is found in column index
  // 9.
  EXPECT_EQ(sheet0(engine).value_at(3, 9), core::Value::text_from_str("z"));
}

// The comparison must be a strict weak order for any keys, descending colour keys with blank
// cells included, or the sort is undefined.
TEST(SortCompare, StrictWeakOrderOnRandomKeys) {
  // A fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 gen(11);
  // The last field of a spec turns the level to descending. The sets cover a colour level, two
  // levels of different kinds, a custom list and a plain ascending level.
  const std::vector<data::SortKeySpec> spec_sets[] = {
      {{"cellColor", std::nullopt, 0, true}},
      {{"values", std::nullopt, 0, true}, {"fontColor", std::nullopt, 1, false}},
      {{"values", std::vector<std::string>{"b", "a"}, 0, true}},
      {{"values", std::nullopt, 0, false}},
  };
  // One value or more of each kind, with "a" and "A" differing in case only, so that match_case
  // decides whether they tie.
  const core::Value values[] = {core::Value(), core::Value::number(1), core::Value::number(2),
                                core::Value::text_from_str("a"), core::Value::text_from_str("A"),
                                core::Value::text_from_str("b"), core::Value::boolean(true),
                                core::Value::error(core::CellError::NA)};
  for (const auto& specs : spec_sets) {
    for (const bool match_case : {false, true}) {
      std::vector<data::SortKeyValue> table;
      constexpr std::uint32_t kLines = 40;
      // The table holds the keys line by line, with one entry per level, so 40 lines need 40 times
      // the number of levels.
      for (std::uint32_t i = 0; i < kLines * specs.size(); ++i) {
        data::SortKeyValue key;
        key.value = values[gen() % std::size(values)];
        key.order = std::make_shared<const core::ValueSortKey>(core::ValueSortKey::of(key.value));
        // Few different colours over 40 lines make ties frequent, and about a third of the keys
        // have no colour.
        key.colour = gen() % 3 == 0 ? data::kNoColour : gen() % 4;
        key.list_pos = key.value.is_text() ? (key.value.as_text() == "b" ? 0 : 2) : 2;
        table.push_back(key);
      }
      const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return data::line_before(specs, table, match_case, a, b);
      };
      // Walks all 64,000 triples of lines for each set of specs and each case setting. The
      // conditions are that no line precedes itself, that no two precede each other, and that both
      // "before" and "neither before the other" carry over from a to c.
      for (std::uint32_t a = 0; a < kLines; ++a) {
        EXPECT_FALSE(before(a, a));
        for (std::uint32_t b = 0; b < kLines; ++b) {
          EXPECT_FALSE(before(a, b) && before(b, a));
          for (std::uint32_t c = 0; c < kLines; ++c) {
            if (before(a, b) && before(b, c)) {
              EXPECT_TRUE(before(a, c));
            }
            // Two lines tie when neither comes before the other. Ties have to be transitive as
            // well; this is what a plain partial order lacks and what a sort depends on.
            const bool ab = !before(a, b) && !before(b, a);
            const bool bc = !before(b, c) && !before(c, b);
            if (ab && bc) {
              EXPECT_FALSE(before(a, c) || before(c, a));
            }
          }
        }
      }
      const std::vector<std::uint32_t> order = data::sorted_line_order(specs, table, match_case);
      for (std::uint32_t t = 1; t < kLines; ++t) {
        // Looking at neighbours is enough, because the order was just shown to be transitive.
        EXPECT_FALSE(before(order[t], order[t - 1]));
        if (!before(order[t - 1], order[t])) {
          EXPECT_LT(order[t - 1], order[t]);  // ties keep their order
        }
      }
    }
  }
}

// A level with few distinct keys is ranked through a table, one with many by sorting: both
// must order as the comparison does, ties in line order, whatever the mix of kinds.
TEST(SortCompare, FewAndManyDistinctKeysOrderAlike) {
  std::mt19937 gen(5);
  const std::vector<data::SortKeySpec> specs{{"values", std::nullopt, 0, true}, {"values", std::nullopt, 1, false}};
  // With 3 the first level has only a handful of keys; with 20,000 it has many, though 30,000
  // lines still repeat some of them, which brings the second level into play.
  for (const std::uint32_t distinct : {3u, 20'000u}) {
    constexpr std::uint32_t kLines = 30'000;
    std::vector<data::SortKeyValue> table(kLines * specs.size());
    for (std::uint32_t line = 0; line < kLines; ++line) {
      // Two entries per line, the first level's key at line * 2 and the second level's right after
      // it.
      data::SortKeyValue& many = table[line * 2];
      const std::uint32_t pick = gen() % distinct;
      // The test for 7 comes first, so 77 gives a text and 11 a blank. With three distinct picks
      // the keys are the text "t0" and two numbers, and no blanks occur.
      many.value = pick % 7 == 0   ? core::Value::text_from_str("t" + std::to_string(pick))
                   : pick % 11 == 0 ? core::Value()
                                    : core::Value::number(static_cast<double>(pick) / 3.0 - 1000.0);
      // Only texts get a prepared order key here; numbers and blanks have to be ranked without
      // one.
      if (many.value.is_text()) many.order = std::make_shared<const core::ValueSortKey>(core::ValueSortKey::of(many.value));
      // Four values only, so many lines agree on both levels and the rule for ties is really
      // exercised.
      table[line * 2 + 1].value = core::Value::number(static_cast<double>(gen() % 4));
    }
    const std::vector<std::uint32_t> order = data::sorted_line_order(specs, table, false);
    ASSERT_EQ(order.size(), kLines);
    // Compares neighbours only, as checking all pairs of 30,000 lines would take far too long.
    for (std::uint32_t t = 1; t < kLines; ++t) {
      const bool later_first = data::line_before(specs, table, false, order[t], order[t - 1]);
      const bool tie = !later_first && !data::line_before(specs, table, false, order[t - 1], order[t]);
      ASSERT_FALSE(later_first) << distinct << " at " << t;
      if (tie) {
        ASSERT_LT(order[t - 1], order[t]) << distinct << " at " << t;
      }
    }
  }
}

// The line without a colour comes first, ahead of both coloured ones. Its value is blank as well,
// and that must not send it to the end as it might in a sort by value.
TEST(SortCompare, DescendingColourKeysReverseWhole) {
  const std::vector<data::SortKeySpec> specs{{"cellColor", std::nullopt, 0, true}};
  std::vector<data::SortKeyValue> table(3);
  table[0].colour = 0xFF0000;
  table[1].colour = data::kNoColour;  // a blank cell without a fill
  table[2].colour = 0x00FF00;
  table[0].value = core::Value::number(1);
  table[2].value = core::Value::number(1);
  EXPECT_EQ(data::sorted_line_order(specs, table, false), (std::vector<std::uint32_t>{1, 0, 2}));
}

}  // namespace
}  // namespace tabulon::engine
