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

Scenario best() { return Scenario{"Best", "Sheet1", "B1,B2", {JsonValue(1.0), JsonValue(2.0)}, ""}; }

TEST(ScenarioStore, CompactTextAndLiterals) {
  const std::string json = scenario_list_json({best()});
  EXPECT_EQ(json, R"([{"name":"Best","sheet":"Sheet1","changing":"B1,B2","values":[1.0,2.0],"comment":""}])");
  EXPECT_EQ(json.size(), 85u);
  const std::string store = scenario_store_text({best()});
  EXPECT_EQ(store.size(), 105u);
  EXPECT_EQ(store.substr(0, 10), R"("[{""name")");

  // Pieces of 250 characters: padding the comment moves the text across the boundary.
  const auto with_length = [](std::size_t chars, std::string_view filler) {
    Scenario s = best();
    const std::size_t base = scenario_list_json({s}).size();
    for (std::size_t i = base; i < chars; ++i) s.comment += filler;
    return std::vector<Scenario>{s};
  };
  const std::string at250 = scenario_store_text(with_length(250, "x"));
  EXPECT_EQ(at250.find("\"&\""), std::string::npos);
  const std::string at251 = scenario_store_text(with_length(251, "x"));
  ASSERT_NE(at251.find("\"&\""), std::string::npos);
  EXPECT_TRUE(at251.ends_with("\"&\"]\""));  // the second literal holds one character
  // Characters, not bytes: a piece of 250 two-byte letters is never split.
  const std::string wide = scenario_store_text(with_length(600, "\xC3\xA9"));
  for (std::size_t at = wide.find('&'); at != std::string::npos; at = wide.find('&', at + 1)) {
    EXPECT_NE(static_cast<unsigned char>(wide[at + 2]) & 0xC0, 0x80u);
  }
}

// In a command result the store's declared order gives way to key order; values keep their kind.
TEST(ScenarioStore, ResultObjectsListTheirMembersByKey) {
  Scenario s = best();
  s.values = {JsonValue(1), JsonValue(1.0)};
  s.comment = "say \"hi\"";
  EXPECT_EQ(json_text(scenario_json_value(s)),
            R"({"changing":"B1,B2","comment":"say \"hi\"","name":"Best","sheet":"Sheet1","values":[1,1.0]})");
}

TEST(ScenarioStore, SavedListsReadBackAndReplaceTheOldStore) {
  model::Workbook book;
  book.names.push_back(model::DefinedName{"_QX_Scenarios", std::nullopt, "\"[]\"", "", true});
  book.names.push_back(model::DefinedName{"_qx_scenarios", 0, "1", "", false});  // a sheet's own: kept
  book.names.push_back(model::DefinedName{"Other", std::nullopt, "1", "", false});
  Scenario quoted = best();
  quoted.comment = std::string(300, 'q') + "say \"hi\" \xF0\x9F\x98\x80";
  quoted.values = {JsonValue(1), JsonValue("x"), JsonValue(nullptr), JsonValue::parse(R"({"b":1,"a":[true]})")};
  save_scenario_store(book, {best(), quoted});
  ASSERT_EQ(book.names.size(), 3u);
  EXPECT_EQ(book.names[1].name, "Other");
  EXPECT_EQ(book.names[2].name, "_qx_scenarios");
  EXPECT_EQ(book.names[2].comment, "Merrow Tessel Scenario Manager data");
  EXPECT_TRUE(book.names[2].hidden);
  const auto read = read_scenario_store(book);
  EXPECT_FALSE(read.damaged) << read.warning;
  EXPECT_EQ(read.value, (std::vector<Scenario>{best(), quoted}));
  // Literals joined by blanks read the same.
  std::string spaced = book.names[2].formula;
  for (std::size_t at = spaced.find("\"&\""); at != std::string::npos; at = spaced.find("\"&\"", at)) spaced[at + 1] = ' ';
  book.names[2].formula = spaced;
  EXPECT_EQ(read_scenario_store(book).value.size(), 2u);

  save_scenario_store(book, {});
  EXPECT_EQ(book.names.size(), 2u);
  EXPECT_TRUE(read_scenario_store(book).value.empty());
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
