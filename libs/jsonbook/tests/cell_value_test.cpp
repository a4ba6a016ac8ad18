// The cell value form: the direct and the buffered path, the list form, the tags and their
// messages, the byte fields and the equality of stored values.
#include <cmath>
#include <limits>

#include "tabulon/jsonbook/cell_value.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

using core::Value;
using testing::failure;

// The tag decides how the content under "v" is read, so content that comes first has to be held
// until the tag is known. In {"v": 1.5e3, "t": "Number"} the 1.5e3 waits for "Number" and then
// gives 1500. A key that is neither "t" nor "v", such as "x", is skipped together with its nested
// value.
TEST(CellValue, ReadsEveryTagInBothKeyOrdersAndTheListForm) {
  struct Case {
    std::string_view input;
    Value expected;
  };
  // Empty may leave out its content or give null. A unit name inside the content, such as an error
  // code, may be a bare string or an object with one key. Held content also takes {"Ref": {}},
  // where the inner value is an empty map rather than null.
  const Case kCases[] = {
      {R"({"t": "Empty"})", Value()},
      {R"({"t": "Empty", "v": null})", Value()},
      {R"({"v": null, "t": "Empty"})", Value()},
      {R"({"t": "Number", "v": 42})", Value::number(42)},
      {R"({"v": 1.5e3, "t": "Number"})", Value::number(1500)},
      {R"({"x": [1, {"y": 2}], "t": "Text", "v": "a\tb"})", Value::text_from_str("a\tb")},
      {R"({"v": "Div0", "t": "Error"})", Value::error(core::CellError::Div0)},
      {R"({"t": "Error", "v": {"NA": null}})", Value::error(core::CellError::NA)},
      {R"({"v": {"Ref": {}}, "t": "Error"})", Value::error(core::CellError::Ref)},
      {R"({"t": "Error", "v": "Blocked"})", Value::error(core::CellError::Blocked)},
      {R"({"t": "Error", "v": "External"})", Value::error(core::CellError::External)},
      {R"({"t": {"Bool": null}, "v": true})", Value::boolean(true)},
      {R"(["Number", -0.5])", Value::number(-0.5)},
      {R"(["Empty", null])", Value()},
      // A number that was not finite is written as null: it reads back as #NUM!.
      {R"({"t": "Number", "v": null})", Value::error(core::CellError::Num)},
      {R"({"v": null, "t": "Number"})", Value::error(core::CellError::Num)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    auto value = read_json<Value>(c.input);
    // The assertion ends the test before a failed result is dereferenced, so the cases after a
    // failing one do not run. The comparison below it only records a mismatch and lets the loop go
    // on.
    ASSERT_TRUE(value) << value.error().text();
    EXPECT_EQ(*value, c.expected);
  }
}

TEST(CellValue, ArraysReadOnEitherPathAndMustHaveTheirShape) {
  // Content before the tag, with the array's own keys and an inner value out of order.
  auto buffered = read_json<Value>(
      R"({"v": {"data": [{"v": 1, "t": "Number"}, ["Text", "x"]], "cols": 2, "rows": 1}, "t": "Array"})");
  // The outer content, the array's keys and the first cell are each out of their usual order, so
  // this input passes only if buffering also works for cells inside a buffered array.
  ASSERT_TRUE(buffered) << buffered.error().text();
  ASSERT_TRUE(buffered->is_array());
  EXPECT_EQ(buffered->as_array().cols(), 2u);
  // The data runs along the rows: with 1 row of 2 columns, index 1 of the list is row 0, column 1.
  // That cell is in list form while its neighbour is an object.
  EXPECT_EQ(buffered->as_array().at(0, 1), Value::text_from_str("x"));
  // With the tag first, the array itself may be a list, in the order rows, columns, data. Here
  // that means 2 rows of 1 column.
  auto direct = read_json<Value>(R"({"t": "Array", "v": [2, 1, [{"t": "Bool", "v": false}, {"t": "Empty"}]]})");
  ASSERT_TRUE(direct) << direct.error().text();
  EXPECT_EQ(direct->as_array().rows(), 2u);

  // A shape of 2 by 2 needs 4 values and gets 1. The count can be checked only when the record is
  // complete, so column 67 is the closing brace of the array's object.
  EXPECT_EQ(failure<Value>(R"({"t": "Array", "v": {"rows": 2, "cols": 2, "data": [["Number", 1]]}})"),
            "invalid array: 2 rows of 2 columns with 1 values at line 1 column 67");
  // The count agrees here, since 0 times 0 is 0, yet the array is refused: an array without cells
  // is not a value.
  EXPECT_EQ(failure<Value>(R"({"t": "Array", "v": [0, 0, []]})"),
            "invalid array: 0 rows of 0 columns with 0 values at line 1 column 30");
}

TEST(CellValue, Failures) {
  // Columns count from 1 and name the last byte the reader had taken or looked at. A missing field
  // is found at the closing brace, a duplicate at the closing quote of the second key. For a tag
  // given as a number, the list form asks for a variant identifier. Held content instead takes the
  // number as a variant index: 9 is out of range, while in [1, 1, 2] the leading 1 is accepted and
  // only the length is wrong.
  const testing::FailureCase kCases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"("Empty")", "invalid type: string \"Empty\", expected adjacently tagged enum Value at line 1 column 7"},
      {R"({"v": 1})", "missing field `t` at line 1 column 8"},
      {R"({"t": "Number"})", "missing field `v` at line 1 column 15"},
      {R"({"t": "Bool", "t": "Bool", "v": true})", "duplicate field `t` at line 1 column 17"},
      {R"({"t": "Bool", "v": true, "v": true})", "duplicate field `v` at line 1 column 28"},
      {R"({"v": 1, "v": 2, "t": "Number"})", "duplicate field `v` at line 1 column 12"},
      {R"({"t": "empty"})",
       "unknown variant `empty`, expected one of `Empty`, `Number`, `Text`, `Bool`, `Error`, `Array` at line 1 "
       "column 13"},
      {R"({"t": "Error", "v": "DIV0"})",
       "unknown variant `DIV0`, expected one of `Null`, `Div0`, `Value`, `Ref`, `Name`, `Num`, `NA`, "
       "`GettingData`, `Spill`, `Calc`, `Circ`, `Connect`, `Blocked`, `Unknown`, `Field`, `Busy`, `External` at line "
       "1 column 26"},
      {R"({"t": "Number", "v": "1"})", "invalid type: string \"1\", expected f64 at line 1 column 24"},
      {R"({"t": "Empty", "v": 0})", "invalid type: integer `0`, expected unit variant Value::Empty at line 1 column 21"},
      {R"({"t": 5, "v": 0})", "expected value at line 1 column 7"},
      {R"([])", "invalid length 0, expected adjacently tagged enum Value at line 1 column 2"},
      {R"(["Bool"])", "invalid length 1, expected adjacently tagged enum Value at line 1 column 8"},
      {R"(["Bool", true, 1])", "trailing characters at line 1 column 16"},
      {R"([1, true])", "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      // Content read before its tag: the rules of a parsed value, placed after the tag.
      {R"({"v": "x", "t": "Bool"})", "invalid type: string \"x\", expected a boolean at line 1 column 22"},
      {R"({"v": {"rows": 1, "cols": 1, "data": [[9, 1]]}, "t": "Array"})",
       "invalid value: integer `9`, expected variant index 0 <= i < 6 at line 1 column 60"},
      {R"({"v": {"rows": 1, "cols": 1, "data": [[1, 1, 2]]}, "t": "Array"})",
       "invalid length 3, expected 2 elements in sequence at line 1 column 63"},
      {R"({"v": [1, 1, [["Number", 1]], 4], "t": "Array"})",
       "invalid length 4, expected 3 elements in sequence at line 1 column 46"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    // The whole text is compared, so a change to the wording, the order of the names or the
    // reported column breaks a case.
    EXPECT_EQ(failure<Value>(c.input), c.message);
  }
}

TEST(CellValue, BufferedContentCountsAgainstTheNestingBudget) {
  // Builds an object whose content is the given number of lists inside one another, placed before
  // the tag so that it has to be buffered.
  const auto nested = [](int depth) {
    std::string text = R"({"v": )";
    for (int i = 0; i < depth; ++i) text += "[";
    for (int i = 0; i < depth; ++i) text += "]";
    return text + R"(, "t": "Text"})";
  };
  // The object takes one level and the lists 126, which makes 127 and fits. The failure is
  // therefore the later one, a list where text is expected, reported at the end of the tag: 6 +
  // 252 + 13 = 271.
  EXPECT_EQ(failure<Value>(nested(126)), "invalid type: sequence, expected a string at line 1 column 271");
  // One list more makes 128 levels with the object, so reading stops on the nesting limit and the
  // mismatch with Text is never reported.
  EXPECT_EQ(failure<Value>(nested(127)), "recursion limit exceeded at line 1 column 260");
}

TEST(ByteFields, DecodeLenientlyAndRefuseOtherAlphabets) {
  struct Case {
    std::string_view data;
    std::vector<std::uint8_t> bytes;
  };
  // Each character carries six bits, and bits that do not fill a byte are dropped. "QQ" is 16 and
  // 16, twelve bits whose first eight are 65; a single "Q" has only six and gives no byte. Padding
  // may be absent or stand anywhere, and white space is skipped.
  const Case kCases[] = {{"QQ", {65}}, {"QQ==", {65}}, {"Q Q", {65}}, {"Q", {}}, {"", {}},
                         {"AQID", {1, 2, 3}}, {"AQ\\nID", {1, 2, 3}}, {"A=Q=I=D", {1, 2, 3}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.data);
    // The data is pasted into the JSON text unescaped. The backslash and n of the seventh case
    // thus become a line break only when the string is read, before the base64 is decoded.
    auto picture = read_json<model::CellPicture>(R"({"data": ")" + std::string(c.data) + R"(", "mime": "", "alt": ""})");
    ASSERT_TRUE(picture) << picture.error().text();
    EXPECT_EQ(picture->data, c.bytes);
  }
  // The characters - and _ belong to the URL form of base64 and are refused, not skipped like
  // white space. The column is the closing quote of the string, not the place of the bad
  // character.
  EXPECT_EQ(failure<model::CellPicture>(R"({"data": "-", "mime": "", "alt": ""})"),
            "invalid base64 at line 1 column 12");
  EXPECT_EQ(failure<model::CellPicture>(R"({"data": "ab_c", "mime": "", "alt": ""})"),
            "invalid base64 at line 1 column 15");
  EXPECT_EQ(failure<model::CellPicture>(R"({"data": 1, "mime": "", "alt": ""})"),
            "invalid type: integer `1`, expected a string at line 1 column 10");
}

TEST(ValueEquality, ZerosAreEqualAndNaNEqualsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Equality here is that of stored values: the two zeros match as in IEEE arithmetic, but text is
  // compared with its case and a number never equals a boolean, so 1 and true differ.
  EXPECT_TRUE(values_equal(Value::number(0.0), Value::number(-0.0)));
  EXPECT_FALSE(values_equal(Value::number(nan), Value::number(nan)));
  EXPECT_FALSE(values_equal(Value::text_from_str("a"), Value::text_from_str("A")));
  EXPECT_FALSE(values_equal(Value::number(1), Value::boolean(true)));
  // The shape is 1 row of 2 columns, and one NaN among the cells is enough to make the array
  // unequal to itself. A shortcut that compares the shared pointers first would break this.
  const Value with_nan = Value::from_array(*core::Array::create(1, 2, {Value::number(1), Value::number(nan)}));
  EXPECT_FALSE(values_equal(with_nan, with_nan));  // the same shared array, still not equal
  const Value row = Value::from_array(core::Array::row_from_vec({Value::number(1), Value::number(2)}));
  const Value column = Value::from_array(core::Array::column_from_vec({Value::number(1), Value::number(2)}));
  // Both hold 1 and 2, but one is 1 by 2 and the other 2 by 1, so the shape counts as well as the
  // cells.
  EXPECT_FALSE(values_equal(row, column));
  // A separately built array with the same shape and cells is equal, so identity is not needed
  // either.
  EXPECT_TRUE(values_equal(row, Value::from_array(core::Array::row_from_vec({Value::number(1), Value::number(2)}))));

  const std::vector<Value> a{Value::number(0.0), Value::text_from_str("x")};
  const std::vector<Value> b{Value::number(-0.0), Value::text_from_str("x")};
  // Slices follow the same rule cell by cell: 0.0 matches -0.0, two empty slices are equal, and a
  // NaN makes them differ.
  EXPECT_TRUE(value_slices_equal(a, b));
  EXPECT_TRUE(value_slices_equal({}, {}));
  EXPECT_FALSE(value_slices_equal(std::vector<Value>{Value::number(nan)}, std::vector<Value>{Value::number(nan)}));
}

}  // namespace
}  // namespace tabulon::jsonbook
