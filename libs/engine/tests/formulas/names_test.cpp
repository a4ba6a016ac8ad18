// Defined names where scripts cannot reach: the validity rule and label names as tables,
// the program's hidden stores, and formula groups through a rename.
#include <gtest/gtest.h>

#include <string>

#include "edit_support.hpp"
#include "helpers/defined_names.hpp"

namespace tabulon::engine {
namespace {

using edit_testing::doc;
using edit_testing::run;

// A text that reads as a cell reference in A1 or R1C1 style is refused in either case, with or
// without dollar signs, and so are TRUE and False. References that fall outside the grid are free
// for names: A0 has no row, XFE1 lies one column past XFD and A12345678 lies below row 1048576,
// while xfd1048576, the last cell, is refused.
TEST(DefinedNames, ValidityRule) {
  // The length limit counts bytes, not letters. These 128 letters take two bytes apiece and fail
  // at 256 bytes, though 128 ASCII letters would pass; cutting two bytes removes one whole letter
  // and leaves 254 bytes, which pass.
  const std::string two_byte_letters = [] {
    std::string s;
    for (int i = 0; i < 128; ++i) s += "\xC3\xA9";  // é: 256 bytes in all
    return s;
  }();
  const std::pair<std::string, bool> kCases[] = {
      {"", false},          {"1abc", false},         {"a b", false},       {"a-b", false},
      {"A1", false},        {"$A$1", false},         {"xfd1048576", false}, {"Ab12", false},
      {"R", false},         {"rc", false},           {"R1C1", false},      {"C12", false},
      {"r12", false},       {"RC3", false},          {"TRUE", false},      {"False", false},
      {"_", true},          {"\\x", true},           {"a.b", true},        {"a?", true},
      {"A0", true},         {"XFE1", true},          {"A12345678", true},  {"R1C1x", true},
      {"Rx", true},         {"Cx", true},            {"TRUE1", true},      {"Größe", true},
      {std::string(255, 'a'), true}, {std::string(256, 'a'), false}, {two_byte_letters, false},
      {two_byte_letters.substr(2), true},
  };
  for (const auto& [text, valid] : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(formulas::is_valid_defined_name(text), valid);
  }
}

// Each character that a name cannot hold turns into an underscore, so `#DIV/0!` gives `_DIV_0_`.
// Where the result would still read as a number, a reference or a boolean, an underscore goes in
// front. A label of blanks, the no-break space among them, or one longer than 255 gives an empty
// name; a long label is never cut to fit.
TEST(DefinedNames, NameFromLabel) {
  const std::pair<std::string, std::string> kCases[] = {
      {"Sales Total", "Sales_Total"}, {"2024", "_2024"},     {"A1", "_A1"},   {"Q1-West", "Q1_West"},
      {"#N/A", "_N_A"},               {"#DIV/0!", "_DIV_0_"}, {"R1C1", "_R1C1"}, {"TRUE", "_TRUE"},
      {"  \u00A0 ", ""},              {"a?b\\c", "a_b_c"},     {std::string(300, 'x'), ""},
      {std::string(255, 'x'), std::string(255, 'x')},
  };
  for (const auto& [label, name] : kCases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(formulas::name_from_label(label), name);
  }
}

// The program keeps some of its own data in hidden names; no name command may replace or
// remove them, and none shows them.
TEST(DefinedNames, HiddenStoresAreNeitherReplacedNorRemoved) {
  Engine engine = edit_testing::engine_with_book();
  // The hidden name, marked by the last member, goes straight into the workbook without a command,
  // so it adds no undo entry.
  workbook_make_mut(doc(engine).workbook).names.push_back({"Store", std::nullopt, "\"kept\"", "", true});
  const WorkbookPtr before = doc(engine).workbook;

  // Names compare without regard to case, so STORE meets the stored Store. Defining over it
  // reports a taken name, while editing or deleting it reports that no such name exists.
  EXPECT_EQ(run(engine, "formulas.defineName", R"({"name":"STORE","refersTo":"=1"})").error(),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(run(engine, "formulas.defineName", R"({"name":"Other","oldName":"Store","refersTo":"=1"})").error(),
            "invalid parameters for `formulas.defineName`: no such name to edit");
  EXPECT_EQ(run(engine, "formulas.deleteName", R"({"name":"store"})").error(),
            "invalid parameters for `formulas.deleteName`: no such name");
  // The same pointer as before shows that the three refusals put no new workbook in place.
  EXPECT_EQ(doc(engine).workbook.get(), before.get());
  EXPECT_EQ(*run(engine, "formulas.nameManager"), JsonValue::array());

  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1","input":"Store"})"));
  // A1 holds the label for the cells below it. Even with `replace` set the hidden name stays, and
  // the label is reported as skipped instead of failing the command.
  EXPECT_EQ(*run(engine, "formulas.createFromSelection", R"({"range":"A1:A3","replace":true})"),
            JsonValue::parse(R"({"created":0,"skipped":["Store"]})"));
  // A sheet's own name of that name is the user's.
  ASSERT_TRUE(run(engine, "formulas.defineName", R"({"name":"Store","scope":"Sheet1","refersTo":"=2"})"));
  const std::vector<model::DefinedName>& names = doc(engine).workbook->names;
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], (model::DefinedName{"Store", std::nullopt, "\"kept\"", "", true}));
  // A scope is the index of a sheet, so Sheet1 is 0; an empty scope, as in the first entry, means
  // the whole workbook.
  EXPECT_EQ(names[1].scope, std::optional<std::size_t>(0));
}

// A renamed formula group is renamed once and stays one group; the members' values follow.
TEST(DefinedNames, RenameKeepsFormulaGroups) {
  Engine engine = edit_testing::engine_with_book();
  ASSERT_TRUE(run(engine, "formulas.defineName", R"({"name":"Rate","refersTo":"=2"})"));
  // range.fill is given no range and works on the selection, so the selection has to be made
  // first.
  edit_testing::select(engine, "B1:B50", "B1");
  ASSERT_TRUE(run(engine, "range.fill", R"({"input":"=A1*Rate"})"));
  // A40 is the one filled input: B40 is 3*2 before the rename and 3*5 = 15 after it, which shows
  // that the new definition was calculated too.
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A40","input":"3"})"));
  const model::Sheet& before = edit_testing::sheet_of(engine);
  const model::FormulaPtr group = before.cells.formula_at(0, 1).formula;
  ASSERT_TRUE(group && group->is_group());

  ASSERT_TRUE(run(engine, "formulas.defineName", R"({"name":"Factor","oldName":"Rate","refersTo":"=5"})"));
  // The sheet is fetched again because the edit may have put another sheet object in the workbook.
  const model::Sheet& after = edit_testing::sheet_of(engine);
  const model::FormulaPtr renamed = after.cells.formula_at(0, 1).formula;
  ASSERT_TRUE(renamed && renamed->is_group());
  EXPECT_EQ(renamed->text, "A1*Factor");
  // This compares pointers, not texts: all fifty cells must share one formula object, or the group
  // has fallen apart.
  for (std::uint32_t row = 1; row < 50; ++row) EXPECT_EQ(after.cells.formula_at(row, 1).formula, renamed);
  // The group's text is written for its first cell, B1. Read at B40, 39 rows lower, A1 becomes
  // A40.
  EXPECT_EQ(edit_testing::formula_at(engine, "B40"), "A40*Factor");
  EXPECT_EQ(after.value_at(39, 1).as_number(), 15);
}

// Records that hold formulas of their own follow a rename as cells do, so a list rule does
// not lose its source.
TEST(DefinedNames, RenameReachesRuleFormulas) {
  Engine engine = edit_testing::engine_with_book();
  ASSERT_TRUE(run(engine, "formulas.defineName", R"({"name":"Items","refersTo":"=Sheet1!$A$1:$A$3"})"));
  model::Validation rule;
  rule.ranges = {*core::RangeRef::parse_a1("C1")};
  rule.kind = model::ValidationKind::List;
  rule.f1 = "Items";
  model::sheet_make_mut(workbook_make_mut(doc(engine).workbook).sheets[0]).validations.push_back(rule);

  // The definition stays as it was and the name alone changes, so the rule's source can differ
  // afterwards only because the rename reached it.
  ASSERT_TRUE(run(engine, "formulas.defineName", R"({"name":"Choices","oldName":"Items","refersTo":"=Sheet1!$A$1:$A$3"})"));
  EXPECT_EQ(edit_testing::sheet_of(engine).validations.at(0).f1, "Choices");
}

}  // namespace
}  // namespace tabulon::engine
