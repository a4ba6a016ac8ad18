// The bytes a save writes for every workbook fixture of the fixture folders named below, and
// for a workbook calling every function with an array in each argument position, against the
// digests recorded in tests/data/saved_bytes.txt. A change to the writer that moves any byte shows here; one that
// means to rewrites the file: TABULON_WRITE_SAVED_BYTES=1 xlsx_tests --gtest_filter='SavedBytes*'.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read_file.hpp"
#include "saved_package.hpp"
#include "tabulon/functions/registry.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace tabulon::xlsx {
namespace {

namespace fs = std::filesystem;

const fs::path kRepo = fs::path(TABULON_TEST_DATA_DIR) / ".." / "..";
const fs::path kDigests = fs::path(TABULON_TEST_DATA_DIR) / "tests" / "data" / "saved_bytes.txt";

std::string digest(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  char text[48];
  std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(h));
  return text;
}

// The folders of workbook fixtures, relative to the repository. Only these are read (not
// their subfolders): whatever else lies in the checkout, such as files a person made while
// trying the programs, is no fixture.
constexpr const char* kFixtureFolders[] = {
    "apps/tabulon-cli/tests/data",  "apps/tabulon/tests/data",      "fuzz/corpus/xlsx_package",
    "fuzz/corpus/xlsx_reader",      "fuzz/corpus/xlsx_round_trip",  "libs/chart/tests/data",
    "libs/check/tests/data",        "libs/xlsx/tests/data",         "libs/xlsx/tests/data/encrypted",
    "libs/xlsx/tests/data/xls",
};

// Fixture paths relative to the repository, sorted.
std::vector<std::string> fixtures() {
  std::vector<std::string> found;
  for (const char* folder : kFixtureFolders) {
    for (const fs::directory_entry& entry : fs::directory_iterator(kRepo / folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".xlsx")
        found.push_back(fs::relative(entry.path(), kRepo).generic_string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// One row per function (registered, or known to files only) and argument position: the
// function called with a range at that position and single cells elsewhere.
model::Workbook every_function_workbook() {
  std::vector<std::string> names = {"ANCHORARRAY", "FIELDVALUE", "IMAGE", "SINGLE"};
  for (const functions::FunctionSpec& spec : functions::all()) names.emplace_back(spec.name);
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  std::uint32_t row = 0;
  for (const std::string& name : names) {
    for (std::size_t at = 0; at < 6; ++at) {
      std::string text = name + "(";
      for (std::size_t i = 0; i <= std::max<std::size_t>(at, 2); ++i)
        text += std::string(i ? "," : "") + (i == at ? "A1:B2" : "C1");
      sheet.set_cell(row++, 3, testing::formula_cell(text + ")", core::Value::number(1)));
    }
  }
  return workbook;
}

std::map<std::string, std::string> current_digests() {
  std::map<std::string, std::string> out;
  for (const std::string& path : fixtures()) {
    auto read = read_xlsx(testing::read_file((kRepo / path).string()));
    if (!read) {
      out[path] = "unreadable";
      continue;
    }
    auto saved = write_xlsx(read->workbook, XlsxVariant::Xlsx);
    out[path] = saved ? digest(saved->bytes) : "unsaved";
  }
  auto saved = write_xlsx(every_function_workbook(), XlsxVariant::Xlsx);
  out["every-function"] = saved ? digest(saved->bytes) : "unsaved";
  return out;
}

TEST(SavedBytes, EveryFixtureSavesAsRecorded) {
  const std::map<std::string, std::string> now = current_digests();
  if (std::getenv("TABULON_WRITE_SAVED_BYTES") != nullptr) {
    std::ofstream out(kDigests);
    for (const auto& [path, line] : now) out << path << ' ' << line << '\n';
    GTEST_SKIP() << "recorded " << now.size() << " digests";
  }
  std::map<std::string, std::string> recorded;
  std::ifstream in(kDigests);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    if (space != std::string::npos) recorded[line.substr(0, space)] = line.substr(space + 1);
  }
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(now, recorded);
}

}  // namespace
}  // namespace tabulon::xlsx
