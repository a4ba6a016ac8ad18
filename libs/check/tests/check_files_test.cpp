#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixture.hpp"
#include "tabulon/check/check_files.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::check {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed with the test.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/check_files_XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  void touch(const std::string& name) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name) << "x";
  }

 private:
  fs::path path_;
};

TEST(CheckOptions, ToleranceTexts) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  const Case kCases[] = {{"0", 0.0},       {"-0", 0.0},     {"1e3", 1000.0}, {"+2.5E-3", 0.0025},
                         {".5", 0.5},      {"5.", 5.0},     {"1e-400", 0.0}, {"-1", std::nullopt},
                         {"abc", std::nullopt}, {"inf", std::nullopt}, {"NaN", std::nullopt},
                         {"1e400", std::nullopt}, {"", std::nullopt},  {" 1", std::nullopt},
                         {"1e", std::nullopt},   {"0x10", std::nullopt}, {".", std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_tolerance(c.text), c.value);
  }
  EXPECT_FALSE(std::signbit(*parse_tolerance("-0")));
}

TEST(CheckOptions, MaxReportTexts) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> value;
  };
  const Case kCases[] = {{"0", 0},          {"+7", 7},          {"18446744073709551615", 18446744073709551615ULL},
                         {"18446744073709551616", std::nullopt}, {"1.5", std::nullopt}, {"-1", std::nullopt},
                         {"+", std::nullopt}, {"-", std::nullopt}, {"", std::nullopt}, {" 1", std::nullopt},
                         {"1e3", std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_max_report(c.text), c.value);
  }
}

TEST(CollectCheckFiles, NameOrderSkippedNamesAndSubfolders) {
  TempFolder folder;
  for (const char* name : {"a.xlsx", "B.XLSM", "c.xls", ".hidden.xlsx", "~$a.xlsx", ".git/in.xlsx", "sub/z.xlsx",
                           "10.xlsx", "9.xlsx", "x", "x.xlsx", "sub/notes.txt", ".xlsx", "d.xlsb", "e.ods",
                           "data.csv", "picture.png"})
    folder.touch(name);
  folder.touch("sub/old.XLS");
  std::vector<std::string> files;
  std::vector<std::string> not_checked;
  collect_check_files(folder.path(), 0, files, &not_checked);
  const auto names = [&](const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& file : paths) out.push_back(fs::relative(file, folder.path()).string());
    return out;
  };
  EXPECT_EQ(names(files), (std::vector<std::string>{"10.xlsx", "9.xlsx", "B.XLSM", "a.xlsx", "c.xls", "d.xlsb",
                                                    "e.ods", "sub/old.XLS", "sub/z.xlsx", "x.xlsx"}));
  // Text the program opens is named, since a folder's text may be no workbook at all.
  EXPECT_EQ(names(not_checked), (std::vector<std::string>{"data.csv", "sub/notes.txt"}));
}

TEST(CollectCheckFiles, DepthLimitAndLinkLoopsEnd) {
  TempFolder folder;
  fs::path deep = folder.path();
  for (int level = 0; level <= 33; ++level) {
    deep /= "d";
    fs::create_directories(deep);
    std::ofstream(deep / "w.xlsx") << "x";
  }
  // Two links back to the top: followed blindly they would list 2^32 folders.
  fs::create_directory_symlink(folder.path(), folder.path() / "loop1");
  fs::create_directory_symlink(folder.path(), folder.path() / "loop2");
  std::vector<std::string> files;
  collect_check_files(folder.path(), 0, files);
  EXPECT_EQ(files.size(), 32U) << "levels 1 to 32 below the named folder";
}

TEST(CollectCheckPaths, ArgumentsAsGivenAndFoldersSearched) {
  TempFolder folder;
  folder.touch("book.xlsx");
  folder.touch("notes.txt");
  folder.touch(".named/inside.xlsm");
  const std::vector<std::string> arguments = {(folder.path() / "notes.txt").string(), folder.path().string(),
                                              "does-not-exist.xlsx", (folder.path() / "book.xlsx").string(),
                                              (folder.path() / ".named").string()};
  const std::vector<std::string> expected = {arguments[0], (folder.path() / "book.xlsx").string(), arguments[2],
                                             arguments[3], (folder.path() / ".named" / "inside.xlsm").string()};
  EXPECT_EQ(collect_check_paths(arguments), expected);
}

TEST(CheckPath, FilesThatCannotBeRead) {
  const FileCheck missing = check_path("does-not-exist.xlsx", {});
  EXPECT_EQ(missing.error, "does-not-exist.xlsx: No such file or directory");
  TempFolder folder;
  const fs::path big = folder.path() / "big.xlsx";
  std::ofstream(big).close();
  fs::resize_file(big, 2'147'483'649ULL);  // sparse: nothing is written
  const FileCheck too_big = check_path(big.string(), {});
  EXPECT_EQ(too_big.error, "files larger than 2 GB aren't supported");
  EXPECT_EQ(too_big.path, big.string());
}

// A JSON workbook named on the command line is opened by its own reader and checked like any
// other workbook; a folder search passes it over; text that is no workbook says why.
TEST(CheckPath, JsonWorkbooksNamedAsArguments) {
  TempFolder folder;
  const fs::path book = folder.path() / "book.json";
  std::ofstream(book, std::ios::binary) << jsonbook::serialize_workbook_json(testing::book({{"A1", "2"}, {"B1", "=A1*2"}}));
  const FileCheck checked = check_path(book.string(), {});
  EXPECT_FALSE(checked.error) << *checked.error;
  EXPECT_EQ(checked.formula_cells, 1u);

  const fs::path notes = folder.path() / "notes.json";
  std::ofstream(notes, std::ios::binary) << R"({"name": "not a book"})";
  const FileCheck refused = check_path(notes.string(), {});
  ASSERT_TRUE(refused.error);
  EXPECT_NE(refused.error->find("not a Merrow Tessel JSON workbook: missing field `sheets`"), std::string::npos)
      << *refused.error;

  const std::vector<std::string> arguments = {folder.path().string()};
  EXPECT_TRUE(collect_check_paths(arguments).empty());
}

}  // namespace
}  // namespace tabulon::check
