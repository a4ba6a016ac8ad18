// AutoFilter criteria and column criteria.
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

using testing::FailureCase;
using testing::failure;
using FC = model::FilterCriterion;

TEST(FilterCriteria, Accepted) {
  // A column criterion is a pair written as a list: the column's index, then the criterion for it.
  auto values = read_json<model::ColumnCriterion>(R"([0, {"Values": {"values": ["East", "West"], "blanks": false}}])");
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(std::get<FC::Values>(values->second.kind).values, (std::vector<std::string>{"East", "West"}));
  auto custom = read_json<model::ColumnCriterion>(R"([2, {"Custom": {"a": [">", "10"], "and": true}}])");
  ASSERT_TRUE(custom.has_value());
  // The second condition is optional. In the object form it may be left out, which reads as no
  // value.
  EXPECT_FALSE(std::get<FC::Custom>(custom->second.kind).b.has_value());
  // The list form follows the order bottom, percent, count, so [false, true, 10] sets percent and
  // a count of 10.
  auto top = read_json<model::ColumnCriterion>(R"([1, {"Top10": [false, true, 10]}])");
  ASSERT_TRUE(top.has_value());
  EXPECT_TRUE(std::get<FC::Top10>(top->second.kind).percent);
  EXPECT_EQ(std::get<FC::AboveAverage>(read_json<FC>(R"({"AboveAverage": false})")->kind).above, false);
  EXPECT_EQ(std::get<FC::FontColor>(read_json<FC>(R"({"FontColor": {"Rgb": 255}})")->kind).color, model::Color::rgb(255));
  EXPECT_EQ(std::get<FC::FillColor>(read_json<FC>(R"({"FillColor": "Auto"})")->kind).color, model::Color::automatic());
  // In the list form an absent id still needs its place, held by null. A list with the set name
  // alone is refused for its length.
  auto icon = read_json<FC>(R"({"Icon": ["3Arrows", null]})");
  ASSERT_TRUE(icon.has_value());
  EXPECT_FALSE(std::get<FC::Icon>(icon->kind).id.has_value());
  EXPECT_EQ(failure<FC>(R"({"Icon": {"set": "3Arrows", "id": 2}})"), "ok");
  // The null stands for the second condition, which keeps true in the third place, where the "and"
  // flag is read.
  EXPECT_EQ(failure<FC>(R"({"Custom": [["=", "x"], null, true]})"), "ok");
  // An empty list of values is valid, and a field that is not known is skipped.
  EXPECT_EQ(failure<FC>(R"({"Values": {"values": [], "blanks": true, "extra": 1}})"), "ok");
  // The range is a pair of cells and the criteria a list of pairs, so the forms tested above are
  // used here nested inside a record.
  auto filter = read_json<model::AutoFilter>(
      R"({"range": [{"row": 0, "col": 0}, {"row": 9, "col": 3}], "criteria": [[3, {"AboveAverage": true}]]})");
  ASSERT_TRUE(filter.has_value()) << filter.error().text();
  EXPECT_EQ(filter->criteria.size(), 1u);
}

TEST(FilterCriteria, Refused) {
  // Optional fields matter only by position in the list form. In [["=", "x"], true] the flag lands
  // in the place of the second condition and is refused as not being a pair. Leaving out that
  // condition in the object form is accepted, but "a", "and", "blanks", "values" and "set" are
  // required. Booleans are not taken from 1 or null.
  const FailureCase kCases[] = {
      {R"("Values")", "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {R"("AboveAverage")", "invalid type: unit variant, expected newtype variant at line 1 column 14"},
      {R"("values")",
       "unknown variant `values`, expected one of `Values`, `Custom`, `Top10`, `AboveAverage`, `FillColor`, "
       "`FontColor`, `Icon` at line 1 column 8"},
      {R"({"Values": {"values": []}})", "missing field `blanks` at line 1 column 25"},
      {R"({"Values": {"blanks": true}})", "missing field `values` at line 1 column 27"},
      {R"({"Custom": {"b": ["=", "x"], "and": false}})", "missing field `a` at line 1 column 42"},
      {R"({"Custom": {"a": ["=", "x"]}})", "missing field `and` at line 1 column 28"},
      {R"({"Custom": {"a": ["="], "and": true}})", "invalid length 1, expected a tuple of size 2 at line 1 column 22"},
      {R"({"Custom": [["=", "x"], true]})",
       "invalid type: boolean `true`, expected a tuple of size 2 at line 1 column 28"},
      {R"({"Top10": [true, false]})", "invalid length 2, expected struct variant FilterCriterion::Top10 with 3 elements at line 1 column 23"},
      {R"({"Top10": {"bottom": false, "percent": false, "count": -1}})", "invalid value: integer `-1`, expected u32 at line 1 column 57"},
      {R"({"Icon": ["3Arrows"]})", "invalid length 1, expected struct variant FilterCriterion::Icon with 2 elements at line 1 column 20"},
      {R"({"Icon": {"id": 2}})", "missing field `set` at line 1 column 18"},
      {R"({"AboveAverage": 1})", "invalid type: integer `1`, expected a boolean at line 1 column 18"},
      {R"({"AboveAverage": null})", "invalid type: null, expected a boolean at line 1 column 21"},
      {R"({"Values": "East"})", "invalid type: string \"East\", expected struct variant FilterCriterion::Values at line 1 column 17"},
      {R"({"Values": 5})", "invalid type: integer `5`, expected struct variant FilterCriterion::Values at line 1 column 12"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    // Only the criterion is read here, without its column index, so the columns count from the
    // criterion's own opening character.
    EXPECT_EQ(failure<FC>(c.input), c.message);
  }
  // The map is refused before any of its bytes are taken, so the column is 0. A wrong number or
  // string is read first and reported at its last character.
  EXPECT_EQ(failure<model::ColumnCriterion>(R"({"column": 0})"), "invalid type: map, expected a tuple of size 2 at line 1 column 0");
  EXPECT_EQ(failure<model::ColumnCriterion>("[0]"), "invalid length 1, expected a tuple of size 2 at line 1 column 3");
  // The index is unsigned and comes first, so -1 fails at column 3 and the valid criterion behind
  // it is not reached.
  EXPECT_EQ(failure<model::ColumnCriterion>(R"([-1, {"AboveAverage": true}])"), "invalid value: integer `-1`, expected u32 at line 1 column 3");
}

}  // namespace
}  // namespace tabulon::jsonbook
