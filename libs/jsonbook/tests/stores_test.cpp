// The JSON texts of a workbook's hidden names, and the merge of a partial style.
#include "tabulon/jsonbook/workbook_json.hpp"
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

TEST(JsonStores, ScenarioLists) {
  auto list = parse_scenario_list_json(
      R"([{"name": "Base", "sheet": "S", "changing": "A1:A2", "values": [1, "x", null, [true], {"b": 1, "a": 2}],
           "extra": [[[]]]},
          ["High", "S", "A1", [2.5]]])");
  ASSERT_TRUE(list) << list.error().text();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->at(0).values.at(4).dump(), R"({"a":2,"b":1})");
  EXPECT_EQ(list->at(1).comment, "");
  EXPECT_TRUE(parse_scenario_list_json("[]")->empty());
  const testing::FailureCase kCases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([["a", "b", "c"]])", "invalid length 3, expected struct Scenario with 5 elements at line 1 column 16"},
      {R"([{"name": "a", "sheet": "b", "changing": "c"}])", "missing field `values` at line 1 column 45"},
      {R"([{"name": "a", "sheet": "b", "changing": ["c"], "values": []}])",
       "invalid type: sequence, expected a string at line 1 column 41"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"[1,]", "invalid type: integer `1`, expected struct Scenario at line 1 column 2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    auto result = parse_scenario_list_json(c.input);
    EXPECT_EQ(result ? "ok" : result.error().text(), c.message);
  }
  auto value = parse_json_value_text(R"({"x": 1, "x": 2})");
  EXPECT_EQ(value->dump(), R"({"x":2})");
  EXPECT_EQ(parse_json_value_list("[1, -1, 1.0, 18446744073709551616]")->at(3).is_number_float(), true);
  EXPECT_EQ(parse_json_value_list("{}").error().text(), "invalid type: map, expected a sequence at line 1 column 0");
}

model::DefinedName hidden(std::string_view name, std::string formula) {
  return model::DefinedName{std::string(name), std::nullopt, std::move(formula), "", true};
}

TEST(JsonStores, DamagedStoresAreKeptAndReported) {
  model::Workbook book;
  EXPECT_TRUE(read_scenario_store(book).value.empty());
  EXPECT_FALSE(read_scenario_store(book).damaged);
  EXPECT_TRUE(read_json_store(book, kScriptStoreName).value.is_object());

  book.names.push_back(hidden(kScenarioStoreName, R"(="[{""name"": ""Base"", ""sheet"": ""S"", ""changing"": ""A1"", ""values"": [1]}]")"));
  book.names.push_back(hidden(kScriptStoreName, R"(="{""run"": [1, 2]}")"));
  auto scenarios = read_scenario_store(book);
  ASSERT_FALSE(scenarios.damaged) << scenarios.warning;
  EXPECT_EQ(scenarios.value.at(0).name, "Base");
  EXPECT_EQ(read_json_store(book, kScriptStoreName).value.at("run").size(), 2u);
  EXPECT_TRUE(damaged_store_warnings(book).empty());

  book.names[0].formula = R"(="[{""name"": ""Base""")";
  book.names[1].formula = "{unquoted}";
  const model::Workbook before = book;
  auto damaged = read_scenario_store(book);
  EXPECT_TRUE(damaged.damaged);
  EXPECT_TRUE(damaged.value.empty());
  EXPECT_EQ(damaged.warning,
            "The store in the hidden name `_qx_scenarios` can't be read (EOF while parsing an object at line 1 "
            "column 16); it is kept as it was and saved unchanged.");
  EXPECT_EQ(damaged_store_warnings(book).size(), 2u);
  EXPECT_EQ(book.names, before.names);  // the text stays for the next save
}

TEST(StylePatch, MergesRecordsAndReplacesColours) {
  const JsonValue base = JsonValue::parse(R"({"font": {"bold": false, "size": 11, "color": {"Rgb": 255}},
                                                "fill": {"pattern": "None", "fg": "Auto", "bg": "Auto"}})");
  JsonValue merged = base;
  merge_style_patch(merged, JsonValue::parse(R"({"font": {"bold": true, "color": {"Theme": [4, 0]}}})"));
  EXPECT_EQ(merged["font"].dump(), R"({"bold":true,"color":{"Theme":[4,0]},"size":11})");
  EXPECT_EQ(read_parsed<model::Color>(merged["font"]["color"]).value(), model::Color::theme(4, 0));

  merged = base;
  merge_style_patch(merged, JsonValue::parse(R"({"fill": {"fg": {"Rgb": 16711680}}})"));
  EXPECT_EQ(merged["fill"]["fg"].dump(), R"({"Rgb":16711680})");
  EXPECT_EQ(merged["fill"]["pattern"], "None");

  // Null replaces the record, and reading the whole style then names it.
  merged = base;
  merge_style_patch(merged, JsonValue::parse(R"({"fill": null})"));
  EXPECT_TRUE(merged["fill"].is_null());
  EXPECT_EQ(read_parsed<model::Fill>(merged["fill"]).error().text(), "invalid type: null, expected struct Fill");
}

}  // namespace
}  // namespace tabulon::jsonbook
