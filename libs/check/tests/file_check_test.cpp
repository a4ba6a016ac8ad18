#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "fixture.hpp"
#include "tabulon/check/file_check.hpp"

namespace tabulon::check {
namespace {

using core::Value;
using testing::data_file;

Value text(std::string_view t) { return Value::text_from_str(t); }
Value error(core::CellError e) { return Value::error(e); }

TEST(FileCheck, OracleBook) {
  const FileCheck r = check_file("oracle.xlsx", data_file(TABULON_TEST_DATA_DIR, "oracle.xlsx"), 1e-9, 20);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.formula_cells, 18U);
  EXPECT_EQ(r.volatile_cells, 4U);
  EXPECT_EQ(r.no_oracle, 1U);
  EXPECT_EQ(r.checked, 13U);
  EXPECT_EQ(r.matched, 5U);
  EXPECT_EQ(r.mismatched, 8U);
  EXPECT_EQ(r.bool_as_number, 1U);
  EXPECT_FALSE(r.stale_cache);

  struct Expected {
    std::string_view cell, formula, kind;
    bool primary;
  };
  constexpr Expected kOrder[] = {
      {"Data!C1", "=A1+1", "numeric", true},         {"Data!F1", "=2=2", "type", true},
      {"Data!G1", "=UPPER(\"abc\")", "text", true},  {"Data!H1", "=1/0", "error", true},
      {"Data!P1", "=P1+1", "error", true},           {"'Q1 data'!C1", "=5*5", "numeric", true},     {"Data!D1", "=C1*2", "numeric", false},
      {"'Q1 data'!B1", "=Data!C1", "numeric", false},
  };
  ASSERT_EQ(r.mismatches.size(), std::size(kOrder));
  for (std::size_t i = 0; i < r.mismatches.size(); ++i) {
    SCOPED_TRACE(kOrder[i].cell);
    EXPECT_EQ(r.mismatches[i].cell, kOrder[i].cell);
    EXPECT_EQ(r.mismatches[i].formula, kOrder[i].formula);
    EXPECT_EQ(r.mismatches[i].kind, kOrder[i].kind);
    EXPECT_EQ(r.mismatches[i].primary, kOrder[i].primary);
  }
  EXPECT_EQ(r.mismatches[3].expected, error(core::CellError::NA));
  EXPECT_EQ(r.mismatches[3].actual, error(core::CellError::Div0));
  EXPECT_EQ(r.mismatches[2].functions, std::vector<std::string>{"UPPER"});

  const std::map<std::string, std::uint64_t> signatures = {
      {"#N/A \u2192 #DIV/0!", 1}, {"number \u2192 #CIRC!", 1}, {"number \u2192 bool", 1},
      {"number \u2192 number", 4}, {"text \u2192 text", 1}};
  EXPECT_EQ(r.signatures, signatures);
  EXPECT_EQ(r.functions.at("IF"), (FunctionStats{1, 0, 0}));
  EXPECT_EQ(r.functions.at("SUM"), (FunctionStats{1, 0, 0}));
  EXPECT_EQ(r.functions.at("UPPER"), (FunctionStats{1, 1, 1}));
  EXPECT_EQ(r.functions.at("SEQUENCE"), (FunctionStats{1, 0, 0})) << "a spill agrees through its anchor";
  EXPECT_EQ(r.functions.at("(no function)"), (FunctionStats{10, 7, 5}));
  ASSERT_EQ(r.round_trip.categories.size(), 18U);
  EXPECT_FALSE(r.round_trip.error);
}

TEST(FileCheck, ReportLimitKeepsCountsWhole) {
  const FileCheck r = check_file("oracle.xlsx", data_file(TABULON_TEST_DATA_DIR, "oracle.xlsx"), 1e-9, 0);
  EXPECT_TRUE(r.mismatches.empty());
  EXPECT_EQ(r.mismatched, 8U);
  EXPECT_EQ(r.signatures.size(), 5U);
  const FileCheck two = check_file("oracle.xlsx", data_file(TABULON_TEST_DATA_DIR, "oracle.xlsx"), 1e-9, 2);
  ASSERT_EQ(two.mismatches.size(), 2U);
  EXPECT_EQ(two.mismatches[1].cell, "Data!F1");
}

TEST(FileCheck, StaleCacheAndFailuresToOpen) {
  const FileCheck stale = check_file("stale.xlsx", data_file(TABULON_TEST_DATA_DIR, "stale.xlsx"), 1e-9, 20);
  EXPECT_TRUE(stale.stale_cache);
  EXPECT_EQ(stale.no_oracle, 1U);
  EXPECT_EQ(stale.mismatched, 0U);

  const FileCheck bomb = check_file("bomb.xlsx", data_file(TABULON_TEST_DATA_DIR, "bomb.xlsx"), 1e-9, 20);
  ASSERT_TRUE(bomb.error);
  EXPECT_NE(bomb.error->find("too large"), std::string::npos) << *bomb.error;
  EXPECT_EQ(bomb.formula_cells, 0U);
  EXPECT_TRUE(bomb.round_trip.categories.empty());
}

// VLOOKUP and HLOOKUP read their index and table as the producer does: each formula of the
// book recalculates to the value saved with it (a logical or whole-number text index, an error
// index, a number, logical or text in place of the table).
TEST(FileCheck, LookupArgumentsGiveTheirSavedValues) {
  const FileCheck r = check_file("lookup_args.xlsx", data_file(TABULON_TEST_DATA_DIR, "lookup_args.xlsx"), 1e-9, 50);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.checked, 16U);
  for (const Mismatch& m : r.mismatches) {
    ADD_FAILURE() << m.cell << " " << m.formula << ": saved " << m.expected.to_display_text() << ", got "
                  << m.actual.to_display_text();
  }
}

bool any_difference(const RoundTripResult& round_trip) {
  return std::ranges::any_of(round_trip.categories, [](const RoundTripCategory& c) { return c.diffs > 0; });
}

// A workbook imported from another format is judged by what the import holds: the round
// trip has no source package of the same kind to compare parts with.
TEST(FileCheck, ImportedFormatsAndTextAreJudgedByWhatTheyHold) {
  struct Case {
    std::string_view file;
    ReadFormat format;
    bool formulas_checked;
  };
  for (const Case& c : {Case{"ods/source_a.ods", ReadFormat::Ods, false}, Case{"ods/repeats.ods", ReadFormat::Ods, false},
                        Case{"xlsb/values.xlsb", ReadFormat::Xlsb, false},
                        Case{"xls/legacy_formulas.xls", ReadFormat::Xls, true}}) {
    const std::string bytes = engine::read_input_file(std::string(TABULON_TEST_DATA_DIR "/../xlsx/tests/data/") +
                                                      std::string(c.file))
                                  .value_or(std::string());
    const FileCheck r = check_file(c.file, bytes, 1e-9, 20);
    ASSERT_FALSE(r.error) << c.file << ": " << *r.error;
    EXPECT_EQ(r.format, c.format) << c.file;
    EXPECT_FALSE(any_difference(r.round_trip)) << c.file;
    EXPECT_EQ(r.checked > 0, c.formulas_checked) << c.file;
    EXPECT_EQ(r.mismatched, 0U) << c.file;
  }
  const FileCheck text = check_file("book.xlsx", "a,b\n1,2\n", 1e-9, 20);
  ASSERT_FALSE(text.error);
  EXPECT_EQ(text.format, ReadFormat::Text);
  EXPECT_EQ(check_file("oracle.xlsx", data_file(TABULON_TEST_DATA_DIR, "oracle.xlsx"), 1e-9, 20).format,
            ReadFormat::Xlsx);
}

TEST(ValuesAgree, Table) {
  struct Case {
    Value cached, recomputed;
    double tolerance;
    bool agree, bool_as_number;
  };
  const Case kCases[] = {
      {Value::number(1), Value::boolean(true), 1e-9, true, true},
      {Value::number(0), Value::boolean(false), 1e-9, true, true},
      {Value::number(2), Value::boolean(true), 1e-9, false, false},
      {Value::boolean(true), Value::number(1), 1e-9, false, false},
      {Value::number(1000000), Value::number(1000000.0005), 1e-9, true, false},
      {Value::number(0.5), Value::number(0.5000000011), 1e-9, false, false},
      {Value::number(0.0), Value::number(-0.0), 0, true, false},
      {Value::number(1), Value::number(1 + 1e-15), 0, false, false},
      {Value::number(std::numeric_limits<double>::infinity()), Value::number(std::numeric_limits<double>::infinity()),
       1e-9, false, false},
      {text("abc"), text("ABC"), 1e-9, false, false},
      {error(core::CellError::NA), error(core::CellError::NA), 1e-9, true, false},
      {Value::number(3), Value(), 1e-9, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cached.to_display_text() + " vs " + c.recomputed.to_display_text());
    bool bool_as_number = false;
    EXPECT_EQ(values_agree(c.cached, c.recomputed, c.tolerance, &bool_as_number), c.agree);
    EXPECT_EQ(bool_as_number, c.bool_as_number);
  }
}

TEST(MismatchKind, DecidedByTheRecomputedValueFirst) {
  EXPECT_EQ(mismatch_kind(Value::number(3), Value()), "blank");
  EXPECT_EQ(mismatch_kind(Value::number(3), Value::number(4)), "numeric");
  EXPECT_EQ(mismatch_kind(Value::number(3), error(core::CellError::Div0)), "error");
  EXPECT_EQ(mismatch_kind(error(core::CellError::NA), Value::number(1)), "error");
  EXPECT_EQ(mismatch_kind(Value::boolean(true), Value::number(1)), "type");
  EXPECT_EQ(signature_type_name(error(core::CellError::Circ)), "#CIRC!");
  EXPECT_EQ(signature_type_name(Value()), "blank");
}

TEST(EllipsizeFront, CountsCharacters) {
  EXPECT_EQ(ellipsize_front("abcdefghijkl", 10), "\u2026defghijkl");
  EXPECT_EQ(ellipsize_front("abcdefghij", 10), "abcdefghij");
  EXPECT_EQ(ellipsize_front("\u00e9\u00e9\u00e9", 2), "\u2026\u00e9");
  EXPECT_EQ(ellipsize_front("abc", 0), "\u2026");
}

TEST(FunctionStatsList, PrimaryThenMismatchedThenName) {
  const std::map<std::string, FunctionStats> stats = {
      {"A", {5, 1, 0}}, {"B", {5, 2, 1}}, {"C", {5, 3, 1}}, {"D", {5, 3, 1}}};
  std::vector<std::string> names;
  for (const auto& [name, s] : function_stats_list(stats)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "D", "B", "A"}));
}

}  // namespace
}  // namespace tabulon::check
