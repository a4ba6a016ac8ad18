// The record engine: object and array forms, unknown, repeated and missing keys, optional
// and defaulted fields, lists, pairs, fixed arrays and the key tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

// A record with the keys and rules the workbook's first keys have.
struct Book {
  // Sheets is the required key. The tests mostly give it an empty list, so the element type
  // matters little.
  std::vector<core::RangeRef> sheets;
  std::vector<std::string> names;
};
// A key's position here is its index in the table, so the order must match that of the fields in
// RecordOf<Book>.
constexpr std::string_view kBookKeyTexts[] = {"sheets", "names"};
// The table's name, not the C++ type's, appears in messages, which is why the tests expect `struct
// Workbook`.
const KeyTable kBookKeys{"Workbook", kBookKeyTexts};

// A record with the rules of `LineInfo`: optional size and style, defaulted custom.
struct Line {
  std::optional<float> size;
  bool hidden = false;
  std::uint8_t outline = 0;
  bool collapsed = false;
  std::optional<std::uint32_t> style;
  bool custom = false;
};

// A record whose middle key is defaulted, so an invalid length skips it in its count.
struct Gap {
  std::uint32_t a = 0;
  // A default other than zero lets a test tell a kept initializer from a zeroed member.
  std::uint32_t b = 7;
  std::uint32_t c = 0;
};
constexpr std::string_view kGapKeyTexts[] = {"a", "b", "c"};
const KeyTable kGapKeys{"Gap", kGapKeyTexts};

}  // namespace

// Like any explicit specialization, this one has to stand outside the unnamed namespace.
template <>
struct RecordOf<Book> {
  // Entries pair with the key texts by position: sheets first, names second. A swap would read
  // each key into the other member.
  static constexpr FieldSpec kFields[] = {field<&Book::sheets>(), field<&Book::names>(FieldRule::Defaulted)};
  static inline const RecordSpec spec{&kBookKeys, kFields};
};
template <>
struct RecordOf<Line> {
  // Six entries in the order of the key table, which is also the element order of the array form.
  // Style is fifth, so its index is 4.
  static constexpr FieldSpec kFields[] = {
      field<&Line::size>(FieldRule::Optional), field<&Line::hidden>(),  field<&Line::outline>(),
      field<&Line::collapsed>(),               field<&Line::style>(FieldRule::Optional),
      field<&Line::custom>(FieldRule::Defaulted)};
  // This spec borrows an existing key table instead of one made for the test, so messages name
  // `LineInfo` and not `Line`.
  static inline const RecordSpec spec{&kLineInfoKeys, kFields};
};
template <>
struct RecordOf<Gap> {
  // The defaulted key sits between two required ones. With the default at the end, the count in an
  // invalid length could not differ from the number of elements given.
  static constexpr FieldSpec kFields[] = {field<&Gap::a>(), field<&Gap::b>(FieldRule::Defaulted), field<&Gap::c>()};
  static inline const RecordSpec spec{&kGapKeys, kFields};
};

namespace {

using testing::FailureCase;
using testing::failure;

// A field's shape says what its reader takes, for schemas made from a description.
TEST(Record, FieldShapes) {
  namespace kind = json_kind;
  // The indexes below follow the table order: 0 size, 1 hidden, 2 outline, 4 style.
  const FieldSpec* fields = RecordOf<Line>::kFields;
  // Kinds are bit flags, and an optional field adds the null bit to those of its inner type.
  EXPECT_EQ(fields[0].shape.kinds, kind::kNumber | kind::kNull);  // optional float
  EXPECT_EQ(fields[1].shape.kinds, kind::kBoolean);
  EXPECT_EQ(fields[2].shape.kinds, kind::kInteger);
  // An unsigned member type makes the shape non-negative. The signed 16-bit case below shows that
  // integers as such do not.
  EXPECT_TRUE(fields[2].shape.non_negative);
  EXPECT_EQ(fields[4].shape.kinds, kind::kInteger | kind::kNull);  // optional u32
  EXPECT_TRUE(fields[4].shape.non_negative);
  EXPECT_EQ(RecordOf<Book>::kFields[0].shape.kinds, kind::kArray);
  EXPECT_EQ(shape_of<std::int16_t>().non_negative, false);
  EXPECT_EQ(shape_of<Usize>().kinds, kind::kInteger);
  EXPECT_EQ(shape_of<std::string>().kinds, kind::kString);
}

TEST(Record, ObjectForm) {
  const FailureCase kCases[] = {
      {"{}", "missing field `sheets` at line 1 column 2"},
      {R"({"sheets": 5})", "invalid type: integer `5`, expected a sequence at line 1 column 12"},
      {"{\n\"sheets\" []}", "expected `:` at line 2 column 10"},
      {R"({"sheets": [], "names": []})", "ok"},
      {R"({"names": ["a"], "sheets": []})", "ok"},
      {R"({"sheets": [], "sheets": []})", "duplicate field `sheets` at line 1 column 23"},
      {R"({"sheets": [], "x": 1, "x": {"deep": [[[]]]}})", "ok"},
      {R"({"Sheets": []})", "missing field `sheets` at line 1 column 14"},
      {R"({"\u0073heets": []})", "ok"},
      {R"({"sheets": [],})", "trailing comma at line 1 column 15"},
      {R"({"sheets": [] "names": []})", "expected `,` or `}` at line 1 column 15"},
      {R"({sheets: []})", "key must be a string at line 1 column 2"},
      {R"({"sheets": [], 5: 1})", "key must be a string at line 1 column 16"},
      {R"({"sheets": [])", "EOF while parsing an object at line 1 column 13"},
      {R"({"sheets")", "EOF while parsing an object at line 1 column 9"},
      {"5", "invalid type: integer `5`, expected struct Workbook at line 1 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct Workbook at line 1 column 3"},
      {"null", "invalid type: null, expected struct Workbook at line 1 column 4"},
      {"{\"sheets\": []} {}", "trailing characters at line 1 column 16"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"x", "expected value at line 1 column 1"},
      {R"({"x": [1,], "sheets": []})", "expected value at line 1 column 10"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<Book>(c.input), c.message);
  }
}

TEST(Record, UnknownValuesAreSkippedAtAnyDepth) {
  const std::string deep = R"({"x": )" + std::string(1000, '[') + std::string(1000, ']') + R"(, "sheets": []})";
  // A thousand levels are far beyond the 127 that typed reading allows, so this passes only while
  // skipped values do not draw on that budget.
  EXPECT_EQ(failure<Book>(deep), "ok");
  std::string nested_objects = R"({"x": )";
  // Each round opens one object inside the last. The 1000 closing braces added afterwards match
  // these rounds, and the outermost object is closed by the final piece.
  for (int i = 0; i < 1000; ++i) nested_objects += R"({"k": )";
  nested_objects += "1";
  nested_objects += std::string(1000, '}');
  nested_objects += R"(, "sheets": []})";
  EXPECT_EQ(failure<Book>(nested_objects), "ok");
  // A string under an unknown key is not checked for UTF-8.
  EXPECT_EQ(failure<Book>("{\"x\": \"\xFF\", \"sheets\": []}"), "ok");
  // The same byte under a known key is refused, because there the string is really decoded. Column
  // 28 is the closing quote after it.
  EXPECT_EQ(failure<Book>("{\"sheets\": [], \"names\": [\"\xFF\"]}"), "invalid unicode code point at line 1 column 28");
}

TEST(Record, ArrayForm) {
  // Elements are taken in table order. `[[]]` is enough because names is defaulted, while `[]`
  // lacks the required sheets. The expected length in the message is the full table, 2, and not
  // the minimum. An element beyond the table counts as trailing characters at its first byte,
  // column 10.
  const FailureCase kCases[] = {
      {"[[]]", "ok"},
      {"[[], []]", "ok"},
      {"[]", "invalid length 0, expected struct Workbook with 2 elements at line 1 column 2"},
      {"[[], [], 1]", "trailing characters at line 1 column 10"},
      {"[[], [],]", "trailing comma at line 1 column 9"},
      {"[[], []", "EOF while parsing a list at line 1 column 7"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<Book>(c.input), c.message);
  }
}

TEST(Record, OptionalAndDefaultedFields) {
  // The object form may leave out optional and defaulted keys; the array form needs the
  // optional ones as elements (null) and lets only defaulted ones fall off its end.
  auto line = read_json<Line>(R"({"hidden": true, "outline": 2, "collapsed": false})");
  // Stops here on failure, because the lines below dereference the result.
  ASSERT_TRUE(line.has_value());
  EXPECT_FALSE(line->size.has_value());
  EXPECT_EQ(line->outline, 2);
  // Style is optional but has no default, so ending before it is an error. It would be element 4,
  // which gives the length 4.
  EXPECT_EQ(failure<Line>("[null, false, 0, false]"),
            "invalid length 4, expected struct LineInfo with 6 elements at line 1 column 23");
  // With style present, only the defaulted custom is missing, so five elements are enough.
  line = read_json<Line>("[12.5, false, 0, false, 3]");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size, 12.5f);
  EXPECT_EQ(line->style, 3u);
  EXPECT_FALSE(line->custom);
  // The first size was null and left the optional empty, yet the second is still a duplicate.
  // Presence is therefore tracked by key, not by looking at the value.
  EXPECT_EQ(failure<Line>(R"({"size": null, "hidden": false, "outline": 0, "collapsed": false, "size": 1})"),
            "duplicate field `size` at line 1 column 72");
  // An optional field hands anything but null to its inner reader, so the message names f32 and
  // does not mention null.
  EXPECT_EQ(failure<Line>(R"({"size": true})"), "invalid type: boolean `true`, expected f32 at line 1 column 13");
  // The leading `n` commits the reader to `null`. The brace in column 13 is then simply the wrong
  // byte, as the `x` is in the next case.
  EXPECT_EQ(failure<Line>(R"({"size": nul})"), "expected ident at line 1 column 13");
  EXPECT_EQ(failure<Line>(R"({"size": nulx})"), "expected ident at line 1 column 13");
  // The missing field named is the first one in table order without a rule to excuse it. Size
  // comes earlier but is optional, and hidden was given.
  EXPECT_EQ(failure<Line>(R"({"hidden": false})"), "missing field `outline` at line 1 column 17");
  // The count of an invalid length names the first missing key that has no default.
  EXPECT_EQ(failure<Gap>("[1]"), "invalid length 2, expected struct Gap with 3 elements at line 1 column 3");
  // For `[1]` above, a is read, b is passed over as defaulted, and c at index 2 stops the read, so
  // the length says 2 although one element was given. Here a itself is missing at index 0.
  EXPECT_EQ(failure<Gap>("[]"), "invalid length 0, expected struct Gap with 3 elements at line 1 column 2");
  // The object form takes keys in any order, and the omitted b keeps the 7 of its member
  // initializer.
  auto gap = read_json<Gap>(R"({"c": 4, "a": 1})");
  ASSERT_TRUE(gap.has_value());
  EXPECT_EQ(gap->b, 7u);
}

TEST(Record, Containers) {
  using Pair = std::pair<std::string, std::string>;
  // A pair is read only from an array of exactly two elements; the cases below refuse shorter,
  // longer and object input.
  EXPECT_EQ(failure<Pair>(R"(["=", "x"])"), "ok");
  EXPECT_EQ(failure<Pair>(R"(["="])"), "invalid length 1, expected a tuple of size 2 at line 1 column 5");
  EXPECT_EQ(failure<Pair>("[]"), "invalid length 0, expected a tuple of size 2 at line 1 column 2");
  EXPECT_EQ(failure<Pair>(R"(["=", "x", "y"])"), "trailing characters at line 1 column 12");
  // The object is refused before its brace is consumed, hence column 0.
  EXPECT_EQ(failure<Pair>(R"({"a": 1})"), "invalid type: map, expected a tuple of size 2 at line 1 column 0");
  using Margins = std::array<float, 6>;
  // A fixed array reports how many elements it did read, 3 of 6, at the closing bracket in column
  // 9.
  EXPECT_EQ(failure<Margins>("[1, 2, 3]"), "invalid length 3, expected an array of length 6 at line 1 column 9");
  // The seventh element is refused at its first byte: elements start every three columns from 2,
  // so 2 + 6 * 3 = 20.
  EXPECT_EQ(failure<Margins>("[1, 2, 3, 4, 5, 6, 7]"), "trailing characters at line 1 column 20");
  EXPECT_EQ(failure<Margins>("{}"), "invalid type: map, expected an array of length 6 at line 1 column 0");
  EXPECT_EQ(failure<std::vector<std::uint32_t>>("\"a\""), "invalid type: string \"a\", expected a sequence at line 1 column 3");
  auto list = read_json<std::vector<std::uint32_t>>("[3, 1, 3]");
  ASSERT_TRUE(list.has_value());
  // A list keeps its order and its repeated values.
  EXPECT_EQ(*list, (std::vector<std::uint32_t>{3, 1, 3}));
}

TEST(Record, StyleRecords) {
  // One style mixes both forms: font and align are objects, while fill, protection and most
  // borders are arrays. A colour without data may be written as `"Auto"` or as `{"Auto": null}`,
  // one with data as an object with a single key. The key `comment` is unknown and is skipped.
  const std::string style = R"({"font": {"name": "Arial", "size": 10.5, "bold": true, "italic": false,
      "underline": "Single", "strike": false, "color": {"Rgb": 16711680}, "vert": "Baseline"},
    "fill": ["Solid", {"Theme": [4, -250]}, "Auto"],
    "borders": {"left": {"style": "Thin", "color": "Auto"}, "right": ["None", "Auto"],
      "top": ["None", "Auto"], "bottom": ["Double", {"Auto": null}], "diag_down": ["None", "Auto"],
      "diag_up": ["None", "Auto"]},
    "align": {"h": "Center", "v": "Top", "wrap": true, "shrink": false, "indent": 255, "rotation": -90},
    "num_fmt": "0.00", "protection": [false, true], "comment": {"any": [1, 2]}})";
  auto read = read_json<model::Style>(style);
  // The error text is built only when the check fails, so error() is not touched on a successful
  // read.
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(read->font.name, "Arial");
  EXPECT_EQ(read->font.size, 10.5f);
  EXPECT_EQ(read->font.underline, model::Underline::Single);
  // The file holds the colour as a decimal number: 16711680 = 255 * 65536 = 0xFF0000.
  EXPECT_EQ(read->font.color, model::Color::rgb(0xFF0000));
  EXPECT_EQ(read->fill.fg, model::Color::theme(4, -250));
  EXPECT_EQ(read->borders.bottom.style, model::BorderStyle::Double);
  EXPECT_EQ(read->align.rotation, -90);
  EXPECT_EQ(read->number_format(), "0.00");
  EXPECT_TRUE(read->protection.hidden);
  // An indent of 255 was accepted above, so 256 is the first value past the 8-bit range. The
  // column is that of its last digit.
  EXPECT_EQ(failure<model::Alignment>(R"(["Left", "Top", false, false, 256, 0])"),
            "invalid value: integer `256`, expected u8 at line 1 column 33");
  // Pattern and foreground do not excuse the background: fill gives bg no default, so even a short
  // object form must name it.
  EXPECT_EQ(failure<model::Fill>(R"({"pattern": "Solid", "fg": "Auto"})"), "missing field `bg` at line 1 column 34");
  EXPECT_EQ(failure<model::Fill>(R"(null)"), "invalid type: null, expected struct Fill at line 1 column 4");
  EXPECT_EQ(failure<core::RangeRef>(R"([{"row": 1, "col": 2}])"),
            "invalid length 1, expected struct RangeRef with 2 elements at line 1 column 22");
}

TEST(KeyTables, MatchExactlyAndNameTheirLengths) {
  EXPECT_EQ(kSheetKeys.size(), 35u);
  EXPECT_EQ(kSheetKeys.match("name"), 0u);
  // A failed match returns the table's size, one past the last valid index, so callers must
  // compare with size() before using the result.
  EXPECT_EQ(kSheetKeys.match("Name"), kSheetKeys.size());
  EXPECT_EQ(kSheetKeys.match("view"), 34u);
  // A key that is only a prefix of a real one does not match. Here a single letter is missing.
  EXPECT_EQ(kPivotTableKeys.match("grand_totals_col"), kPivotTableKeys.size());
  EXPECT_EQ(kPivotTableKeys.match("grand_totals_cols"), 10u);
  EXPECT_EQ(kPrintSettingsKeys.match("hf_align_with_ma"), kPrintSettingsKeys.size());
  EXPECT_EQ(kPrintSettingsKeys.match("hf_align_with_margins"), 23u);
  // A single key takes the singular `element`; other counts take the plural.
  EXPECT_EQ(kBandKeys.length_text(), "struct Band with 1 element");
  EXPECT_EQ(kStyleTableKeys.length_text(), "struct StyleTable with 1 element");
  EXPECT_EQ(kSheetKeys.length_text(), "struct Sheet with 35 elements");
  // A variant's table name carries its own wording after `struct`, so the same text builder serves
  // plain records and variants.
  EXPECT_EQ(kFilterTop10Keys.length_text(), "struct variant FilterCriterion::Top10 with 3 elements");
  EXPECT_EQ(kPasswordIteratedKeys.struct_text(), "struct variant PasswordHash::Iterated");
  struct Count {
    const KeyTable* table;
    std::size_t keys;
  };
  // These counts are fixed by hand. Adding or removing a key in one of these tables fails here
  // until its number is changed too, which guards against an accidental edit.
  const Count kCounts[] = {{&kPrintSettingsKeys, 26}, {&kSheetProtectionKeys, 13}, {&kTableKeys, 15},
                           {&kValidationKeys, 14},    {&kChartKeys, 20},           {&kPivotTableKeys, 19},
                           {&kTrendlineKeys, 10},     {&kWorkbookKeys, 14},        {&kScenarioKeys, 5}};
  for (const auto& c : kCounts) {
    SCOPED_TRACE(c.table->name);
    EXPECT_EQ(c.table->size(), c.keys);
  }
  // Keys of one table are all different, so matching is unambiguous.
  for (const KeyTable* table : all_record_key_tables()) {
    for (std::size_t i = 0; i < table->size(); ++i) {
      // The trace names table and key, as in `Gap.b`, since the bare index would not tell which
      // entry failed.
      SCOPED_TRACE(std::string(table->name) + "." + std::string(table->keys[i]));
      // If a key occurred twice, one lookup text would have to give two indexes, so at least one
      // of the two checks would fail.
      EXPECT_EQ(table->match(table->keys[i]), i);
    }
  }
}

}  // namespace
}  // namespace tabulon::jsonbook

namespace tabulon::jsonbook {
namespace {

// A record that carries its own description, as command parameters do.
struct Params {
  std::optional<std::string> path;
  bool force = false;
  // An extra value may have any shape, and it is kept as parsed JSON instead of being read into a
  // type.
  std::optional<JsonValue> extra;
  // The description comes from a static member function, so no RecordOf specialization is needed
  // outside the type.
  static const RecordSpec& record_spec() {
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid. Each key text stands beside its field, so the two cannot drift out of
    // step as parallel arrays can.
    static const RecordTable table("Params", {{"path", field<&Params::path>(FieldRule::Optional)},
                                              {"force", field<&Params::force>(FieldRule::Defaulted)},
                                              {"extra", field<&Params::extra>(FieldRule::Optional)}});
    return table.spec();
  }
};

TEST(Record, SelfDescribedRecords) {
  // The text is parsed into a JsonValue first and the record is read from that. The failures below
  // therefore carry no line or column. The unknown key `other` is ignored.
  auto read = read_parsed<Params>(JsonValue::parse(R"({"path": "a.xlsx", "other": 1, "extra": [1, {"x": null}]})"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(read->path, "a.xlsx");
  EXPECT_FALSE(read->force);
  // The dump is compact: the spaces of the input do not come back.
  EXPECT_EQ(read->extra->dump(), R"([1,{"x":null}])");
  // A present value of the wrong type is an error, never read as absent.
  EXPECT_EQ(testing::parsed_failure<Params>(R"({"force": "yes"})"), "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(testing::parsed_failure<Params>(R"({"path": 5})"), "invalid type: integer `5`, expected a string");
  // The name given to the table is the one shown when the input is not a record at all.
  EXPECT_EQ(testing::parsed_failure<Params>("5"), "invalid type: integer `5`, expected struct Params");
}

}  // namespace
}  // namespace tabulon::jsonbook

namespace tabulon::jsonbook {
namespace {

TEST(Record, MapsKeyedByNumbers) {
  using Map = std::map<std::uint32_t, std::string>;
  // A repeated key in a map replaces the earlier value, so 7 ends as `c`, whereas a record refuses
  // a repeated field. The key 4294967295 is the largest u32.
  auto map = read_json<Map>(R"({"7": "b", "0": "a", "4294967295": "z", "7": "c"})");
  ASSERT_TRUE(map.has_value()) << map.error().text();
  EXPECT_EQ(*map, (Map{{0, "a"}, {7, "c"}, {4294967295u, "z"}}));
  // A key is read as a JSON number between quotes. It must start with a digit or a minus, so an
  // empty key, a space or a plus is refused at the opening quote, column 2. After the number the
  // closing quote must follow at once, so `1a` fails at column 4. Range and type are checked as
  // for ordinary integers: 4294967296 is one too large.
  const testing::FailureCase kCases[] = {
      {R"({"007": "x"})", "invalid number at line 1 column 4"},
      {R"({"": "x"})", "invalid value: expected key to be a number in quotes at line 1 column 2"},
      {R"({" 1": "x"})", "invalid value: expected key to be a number in quotes at line 1 column 2"},
      {R"({"+1": "x"})", "invalid value: expected key to be a number in quotes at line 1 column 2"},
      {R"({"1 ": "x"})", "expected `\"` at line 1 column 4"},
      {R"({"1a": "x"})", "expected `\"` at line 1 column 4"},
      {R"({"-1": "x"})", "invalid value: integer `-1`, expected u32 at line 1 column 4"},
      {R"({"4294967296": "x"})", "invalid value: integer `4294967296`, expected u32 at line 1 column 12"},
      {R"({"1.5": "x"})", "invalid type: floating point `1.5`, expected u32 at line 1 column 5"},
      {R"({"1" "x"})", "expected `:` at line 1 column 6"},
      {R"({"1": 5})", "invalid type: integer `5`, expected a string at line 1 column 7"},
      {R"({"1": "x",})", "trailing comma at line 1 column 11"},
      {R"(["x"])", "invalid type: sequence, expected a map at line 1 column 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(testing::failure<Map>(c.input), c.message);
  }
}

}  // namespace
}  // namespace tabulon::jsonbook

namespace tabulon::jsonbook {
namespace {

// Writes what it is shown as tokens, to see the walk over a description itself.
class Tokens final : public ValueVisitor {
 public:
  // Each callback appends its token with a trailing space, so the order of the calls can be read
  // straight from the string.
  std::string out;
  void boolean(bool value) override { out += value ? "T " : "F "; }
  // The prefix letter records which overload was called: i signed, u unsigned, d double, f float.
  // The digits alone would hide a wrong choice of overload.
  void integer(std::int64_t value) override { out += "i" + std::to_string(value) + " "; }
  void unsigned_integer(std::uint64_t value) override { out += "u" + std::to_string(value) + " "; }
  // std::to_string prints six decimals, so 50 appears as `d50.000000`.
  void real(double value) override { out += "d" + std::to_string(value) + " "; }
  void real(float value) override { out += "f" + std::to_string(value) + " "; }
  void text(std::string_view value) override { out += "'" + std::string(value) + "' "; }
  void unit(std::string_view name) override { out += std::string(name) + " "; }
  // A tuple without a name leaves just the parenthesis, which is how pairs appear in the list
  // below.
  void begin_tuple(std::string_view name) override { out += std::string(name) + "( "; }
  void end_tuple() override { out += ") "; }
  void begin_record(std::string_view name) override { out += std::string(name) + "{ "; }
  void key(std::string_view key) override { out += std::string(key) + "= "; }
  void end_record() override { out += "} "; }
  void begin_list() override { out += "[ "; }
  void end_list() override { out += "] "; }
};

template <class T>
std::string tokens(const T& value) {
  Tokens visitor;
  // A new visitor for each call keeps the output of one value from running into the next.
  show_value(visitor, value);
  return visitor.out;
}

// Members declared in another order than the table's; a map has no shower.
struct Shown {
  // The members stand as b, skipped, a, c while the table says a, skipped, b, c, so output in
  // member order would fail the test.
  std::uint32_t b = 7;
  std::map<std::uint32_t, std::string> skipped;
  bool a = true;
  std::optional<std::int16_t> c;
  static const RecordSpec& record_spec() {
    // Each entry carries its own key text, so the table can be constexpr and the member order has
    // no influence on it.
    static constexpr RecordTable kTable("Shown", {field<&Shown::a>("a"), field<&Shown::skipped>("skipped"),
                                                  field<&Shown::b>("b"), field<&Shown::c>("c", FieldRule::Optional)});
    return kTable.spec();
  }
};

TEST(Record, ShownInTableOrderFromTheDescription) {
  // The map is left out together with its key, not shown as an empty value. An empty optional
  // still appears, as `None`.
  EXPECT_EQ(tokens(Shown{}), "Shown{ a= T b= u7 c= None } ");
  // A filled optional is shown as a tuple named `Some` around its value, and the 16-bit member
  // arrives through the signed callback.
  EXPECT_EQ(tokens(Shown{.c = -3}), "Shown{ a= T b= u7 c= Some( i-3 ) } ");
  model::Fill fill;
  fill.pattern = model::PatternType::Solid;
  fill.fg = model::Color::theme(4, -250);
  // A choice with data is a named tuple, one without data only its name: Theme holds an unsigned 4
  // and a signed -250, while Auto stands alone.
  EXPECT_EQ(tokens(fill), "Fill{ pattern= Solid fg= Theme( u4 i-250 ) bg= Auto } ");
  const model::CfRule scale{
      model::CfRule::ColorScale{{{model::CfValue{model::CfValue::Percent{50}}, model::Color::rgb(255)}}}};
  // The stops are a list with one pair, and the pair holds a percentage and a colour, each in its
  // own named tuple.
  EXPECT_EQ(tokens(scale), "ColorScale{ stops= [ ( Percent( d50.000000 ) Rgb( u255 ) ) ] } ");
  const model::CfRule begins{model::CfRule::BeginsWith{"ab", {}}};
  // Only the beginning is compared, because a whole default style follows. The size shows as a
  // float, so the type is not widened on the way to the visitor.
  EXPECT_TRUE(tokens(begins).starts_with("BeginsWith{ text= 'ab' style= Style{ font= Font{ name= 'Calibri' size= f11"));
  // A substring is enough here, since the test is about the last two parts of a style and not
  // about everything before them.
  EXPECT_TRUE(tokens(model::Style{}).find(
                  "num_fmt= NumFmt( 'General' ) protection= Protection{ locked= T hidden= F }") !=
              std::string::npos);
}

}  // namespace
}  // namespace tabulon::jsonbook
