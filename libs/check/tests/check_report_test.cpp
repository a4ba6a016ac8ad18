#include <gtest/gtest.h>

#include "tabulon/check/check_report.hpp"

namespace tabulon::check {
namespace {

using core::Value;

std::string text_report(const std::vector<FileCheck>& results, std::uint64_t max_report) {
  std::string out;
  check_report_text(results, sum_check_totals(results), max_report, [&](std::string_view line) {
    out += line;
    out += '\n';
  });
  return out;
}

std::vector<RoundTripCategory> equal_categories() {
  std::vector<RoundTripCategory> categories;
  for (const char* name : {"sheets", "values", "formulas", "numFmts", "merges", "names", "tables", "condFormats",
                           "validations", "charts", "comments", "hyperlinks", "pivots", "drawings", "tableStyles", "print",
                           "panes", "package"})
    categories.push_back({name, 0, {}});
  return categories;
}

/// A checked file with two mismatches (one shown), a stale cache, booleans saved as numbers
/// and two round-trip categories that differ.
FileCheck mixed_file() {
  FileCheck r;
  r.path = "books/a.xlsx";
  r.formula_cells = 6;
  r.checked = 4;
  r.matched = 2;
  r.mismatched = 2;
  r.no_oracle = 1;
  r.volatile_cells = 1;
  r.bool_as_number = 1;
  r.stale_cache = true;
  r.warnings = 3;
  r.mismatches.push_back({"Data!C1", "=IF(A1,\n\t1)", {"IF"}, Value::number(4), Value::text_from_str("x"), "type", true});
  r.functions["IF"] = {3, 2, 1};
  r.functions["SUM"] = {1, 0, 0};
  r.signatures["number \u2192 text"] = 2;
  r.round_trip.categories = equal_categories();
  r.round_trip.categories[1] = {"values", 3, {"Data!A1: 1 \u2192 2"}};
  r.round_trip.categories[2] = {"formulas", 1, {"Data!B1: =A1 \u2192 =a\n1"}};
  return r;
}

FileCheck failed_file() {
  FileCheck r;
  r.path = "missing.xlsx";
  r.error = "missing.xlsx: No such file or directory";
  return r;
}

TEST(CheckReportText, EveryLineOfAMixedRun) {
  const std::string expected =
      "== books/a.xlsx\n"
      "  formulas 6: 4 checked, 2 matched, 2 mismatched, 1 no oracle, 1 volatile\n"
      "  (the producer asked for a full recalculation on load: its cached values aren't results)\n"
      "  (1 matched TRUE/FALSE results were saved by the producer as 1/0, without t=\"b\")\n"
      "  mismatch Data!C1  =IF(A1,\\n\\t1)  expected 4  got \"x\"  [IF]\n"
      "  \u2026 1 more mismatches\n"
      "  round trip values: 3 difference(s)\n"
      "    Data!A1: 1 \u2192 2\n"
      "    \u2026 2 more\n"
      "  round trip formulas: 1 difference(s)\n"
      "    Data!B1: =A1 \u2192 =a\\n1\n"
      "== missing.xlsx\n"
      "  can't open: missing.xlsx: No such file or directory\n"
      "\n"
      "file          formulas   checked   matched  mismatch  no-oracle  volatile  round trip\n"
      "books/a.xlsx         6         4         2         2          1         1  values,formulas\n"
      "missing.xlsx  not opened\n"
      "\n"
      "top mismatching functions (primary = no mismatching precedent):\n"
      "  function               primary  mismatched   checked\n"
      "  IF                           1           2         3\n"
      "\n"
      "mismatch signatures (expected \u2192 Merrow Tessel):\n"
      "         2  number \u2192 text\n"
      "\n"
      "files: 2 (1 opened, 1 failed to open)\n"
      "formula cells: 6 (4 checked: 2 matched, 2 mismatched; 1 no oracle; 1 volatile)\n"
      "booleans saved as 1/0 by the producer: 1 (counted as matched)\n"
      "round trip: 1 of 1 files differ; categories (files): formulas 1, values 1\n";
  EXPECT_EQ(text_report({mixed_file(), failed_file()}, 1), expected);
}

TEST(CheckReportText, NoFiles) {
  EXPECT_EQ(text_report({}, 20),
            "\n"
            "file  formulas   checked   matched  mismatch  no-oracle  volatile  round trip\n"
            "\n"
            "files: 0 (0 opened, 0 failed to open)\n"
            "formula cells: 0 (0 checked: 0 matched, 0 mismatched; 0 no oracle; 0 volatile)\n"
            "round trip: 0 of 0 files differ\n");
}

TEST(CheckReportText, LongPathsAndFailedRoundTrip) {
  FileCheck r;
  r.path = std::string(60, 'p');
  r.round_trip.categories = {{"package", 1, {"not a zip package: x"}}};
  r.round_trip.error = "reading the written file failed: damaged";
  FileCheck downstream = mixed_file();
  downstream.path = "ab";
  downstream.mismatches[0].primary = false;
  const std::string report = text_report({r, downstream}, 0);
  EXPECT_NE(report.find("== " + r.path + "\n"), std::string::npos);
  EXPECT_NE(report.find("\n  round trip: reading the written file failed: damaged\n  round trip package: 1 difference(s)\n"),
            std::string::npos);
  EXPECT_NE(report.find("\n\u2026" + std::string(49, 'p') + "         0"), std::string::npos);
  EXPECT_NE(report.find("  FAILED\n"), std::string::npos);
  EXPECT_NE(report.find("\nab" + std::string(48, ' ') + "         6"), std::string::npos);
  EXPECT_NE(report.find("\n    (downstream) Data!C1  "), std::string::npos);
  EXPECT_NE(report.find("round trip: 2 of 2 files differ (1 failed); categories (files): formulas 1, package 1, values 1\n"),
            std::string::npos);
}

TEST(CheckReportJson, MembersInKeyOrder) {
  const std::vector<FileCheck> results = {mixed_file(), failed_file()};
  const engine::JsonValue json = check_report_json(results, sum_check_totals(results), 1e-9);
  EXPECT_EQ(json["schema"], "tabulon-check/1");
  EXPECT_EQ(json["tolerance"], 1e-9);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"files", "functions", "schema", "signatures", "tolerance", "totals"}));
  EXPECT_EQ(json["totals"].dump(),
            R"({"boolAsNumber":1,"categoriesDiffering":{"formulas":1,"values":1},"checked":4,"failedToOpen":1,)"
            R"("files":2,"formulaCells":6,"matched":2,"mismatched":2,"noOracle":1,"opened":1,)"
            R"("roundTripDiffering":1,"roundTripFailed":0,"volatile":1})");
  EXPECT_EQ(json["functions"].dump(),
            R"([{"checked":3,"mismatched":2,"name":"IF","primary":1},{"checked":1,"mismatched":0,"name":"SUM","primary":0}])");

  const engine::JsonValue& file = json["files"][0];
  EXPECT_EQ(file["calc"]["mismatches"][0].dump(),
            R"j({"actual":"x","cell":"Data!C1","expected":4.0,"formula":"=IF(A1,\n\t1)","functions":["IF"],)j"
            R"("kind":"type","primary":true})");
  EXPECT_EQ(file["calc"]["staleCache"], true);
  EXPECT_EQ(file["roundTrip"]["differing"].dump(), R"(["values","formulas"])");
  EXPECT_EQ(file["roundTrip"]["categories"]["values"].dump(),
            "{\"diffs\":3,\"equal\":false,\"examples\":[\"Data!A1: 1 \u2192 2\"]}");
  EXPECT_EQ(file["roundTrip"]["categories"]["sheets"]["equal"], true);
  EXPECT_EQ(file["warnings"], 3);
  EXPECT_EQ(file["error"], nullptr);
  EXPECT_EQ(file["format"], "xlsx");

  EXPECT_EQ(json["files"][1].dump(),
            R"({"calc":{"boolAsNumber":0,"checked":0,"formulaCells":0,"functions":[],"matched":0,"mismatched":0,)"
            R"("mismatches":[],"noOracle":0,"signatures":{},"staleCache":false,"volatile":0},)"
            R"("error":"missing.xlsx: No such file or directory","format":null,"opened":false,"path":"missing.xlsx",)"
            R"("roundTrip":{"categories":{},"differing":[],"error":null},"warnings":0})");
}

TEST(CheckReport, FailureStatusAndEscapes) {
  FileCheck clean;
  clean.round_trip.categories = equal_categories();
  clean.volatile_cells = 3;
  clean.stale_cache = true;
  EXPECT_FALSE(file_check_failed(clean));
  EXPECT_TRUE(file_check_failed(mixed_file()));
  EXPECT_TRUE(file_check_failed(failed_file()));
  FileCheck round_trip_only = clean;
  round_trip_only.round_trip.categories[5].diffs = 1;
  EXPECT_TRUE(file_check_failed(round_trip_only));
  EXPECT_EQ(escape_controls("a\nb\rc\td\\n"), "a\\nb\\rc\\td\\n");
}

}  // namespace
}  // namespace tabulon::check
