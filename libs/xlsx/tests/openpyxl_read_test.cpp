// An independent reader opens saved packages: values, formulas and number formats as written.
// Runs only where a python3 with openpyxl is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "saved_package.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "read_file.hpp"

namespace tabulon::xlsx {
namespace {

using core::Value;

// Collects what the command prints to stdout. A nonzero pclose status puts "failed:" in front of
// that output, so a command that exits with an error never yields an empty string.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (pclose(pipe) != 0) return "failed:" + out;
  return out;
}

// Tries the interpreter on PATH first, then the fixed system path. A successful import prints
// nothing, so empty output means success, while a failed one comes back as "failed:". An empty
// result tells the tests to skip.
std::string python_with_openpyxl() {
  for (std::string python : {"python3", "/usr/bin/python3"})
    if (run(python + " -c 'import openpyxl' 2>/dev/null") == "") return python;
  return {};
}

TEST(OpenpyxlReads, ValuesFormulasAndNumberFormats) {
  const std::string python = python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3-openpyxl is not installed";

  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  model::Style percent;
  percent.num_fmt = model::make_format_code("0.00%");
  model::Style date;
  date.num_fmt = model::make_format_code("yyyy-mm-dd");
  // Cell positions are zero-based row then column, so {0, 0} is A1 and {0, 1} is B1 in the
  // expected dump.
  sheet.set_cell(0, 0, {Value::number(0.25), nullptr, workbook.styles.intern(percent)});
  // Day serial 45000 is 2023-03-15 in the 1900 date system; the date format is what makes the
  // reader report a date instead of a number.
  sheet.set_cell(0, 1, {Value::number(45000), nullptr, workbook.styles.intern(date)});
  // The ampersand and angle brackets must be escaped in the XML and come back unchanged.
  sheet.put_value(1, 0, Value::text_from_str("a & <b>"));
  sheet.put_value(1, 1, Value::boolean(true));
  sheet.put_value(1, 2, Value::error(core::CellError::NA));
  // Function names are stored here without a prefix; the expected dump shows them with _xlfn. in
  // the saved package.
  sheet.set_cell(2, 0, testing::formula_cell("XLOOKUP(A1,A2:A3,B2:B3)", Value::number(1)));
  sheet.set_cell(2, 1, testing::formula_cell("TEXTJOIN(\",\",TRUE,A2:B2)", Value::text_from_str("x")));
  sheet.set_cell(3, 0, testing::formula_cell("SEQUENCE(2)", Value::number(1)));
  // The formula in A4 spills over A4:A5. The anchor is dumped as an array formula with its range,
  // and the spilled 2 in A5 as a plain number.
  sheet.spill_areas[{3, 0}] = *core::RangeRef::parse_a1("A4:A5");
  sheet.spilled_values[{4, 0}] = Value::number(2);
  workbook.names.push_back({"Rate", std::nullopt, "Sheet1!$A$1", "", false});

  auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  const auto path = std::filesystem::temp_directory_path() /
                    ("tabulon_openpyxl_" + std::to_string(::getpid()) + ".xlsx");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(path, std::ios::binary) << saved->bytes;
  // Merging stderr into the dump makes a Python traceback show up in the comparison failure.
  const std::string dump =
      run(python + " " + TABULON_TEST_DATA_DIR "/tests/openpyxl_dump.py " + path.string() + " 2>&1");
  std::filesystem::remove(path);
  const std::string expected =
      "Sheet1!A1 number 0.25 | 0.00%\n"
      "Sheet1!B1 date 2023-03-15T00:00:00 | yyyy-mm-dd\n"
      "Sheet1!A2 text a & <b> | General\n"
      "Sheet1!B2 bool True | General\n"
      "Sheet1!C2 error #N/A | General\n"
      "Sheet1!A3 formula =_xlfn.XLOOKUP(A1,A2:A3,B2:B3) | General\n"
      "Sheet1!B3 formula =_xlfn.TEXTJOIN(\",\",TRUE,A2:B2) | General\n"
      "Sheet1!A4 array A4:A5 =_xlfn.SEQUENCE(2) | General\n"
      "Sheet1!A5 number 2.0 | General\n"
      "name Rate Sheet1!$A$1\n";
  EXPECT_EQ(dump, expected);
}

using testing::read_file;

// Books another program wrote look the same to it after we open and save them.
TEST(OpenpyxlReads, ItsOwnBooksAfterOurSave) {
  const std::string python = python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  const std::string script = TABULON_TEST_DATA_DIR "/tests/openpyxl_dump.py ";
  for (std::string name : {"openpyxl_book.xlsx", "reader_formulas.xlsx",
                           "reader_formulas_1904.xlsx", "reader_styles.xlsx",
                           "sheet_records.xlsx", "charts_pivots.xlsx"}) {
    // Names the book in any failure message from this iteration.
    SCOPED_TRACE(name);
    const std::string original = TABULON_TEST_DATA_DIR "/tests/data/" + name;
    auto imported = read_xlsx(read_file(original));
    ASSERT_TRUE(imported);
    // Recalculating before the save means the comparison also covers what calculation changes in
    // the workbook.
    calc::CalcGraph graph;  // as a document is calculated when it opens
    calc::recalc_all(graph, imported->workbook);
    auto saved = write_xlsx(imported->workbook, XlsxVariant::Xlsx);
    ASSERT_TRUE(saved);
    const auto path = std::filesystem::temp_directory_path() /
                      ("tabulon_openpyxl_again_" + std::to_string(::getpid()) + ".xlsx");
    std::ofstream(path, std::ios::binary) << saved->bytes;
    const std::string ours = run(python + " " + script + path.string() + " 2>&1");
    std::filesystem::remove(path);
    const std::string theirs = run(python + " " + script + original + " 2>&1");
    // Two empty dumps would compare equal, so the original must produce some output.
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
  }
}

}  // namespace
}  // namespace tabulon::xlsx
