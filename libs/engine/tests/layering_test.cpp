// The engine's layering, checked on its sources: the public headers and the core know no
// command module, what a cell shows sits below the core, and no command module includes
// another (what two modules share lives in helpers/).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = TABULON_TEST_DATA_DIR;

struct Include {
  fs::path file;
  int line = 0;
  std::string target;  // as written between the quotes
};

// Every quoted include of the files under `dir` (recursively).
std::vector<Include> quoted_includes(const fs::path& dir) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (std::regex_search(text, match, kInclude)) out.push_back({entry.path(), line, match[1].str()});
    }
  }
  return out;
}

// The folder an include names first: "edit" for "edit/paste.hpp".
std::string first_folder(const std::string& target) {
  const std::size_t slash = target.find('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash);
}

void expect_only(const fs::path& dir, const std::set<std::string>& allowed) {
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const Include& inc : quoted_includes(dir)) {
    EXPECT_TRUE(allowed.contains(first_folder(inc.target)))
        << fs::relative(inc.file, kRoot).string() << ":" << inc.line << " includes \"" << inc.target << "\"";
  }
}

TEST(Layering, CoreIncludesNoModule) { expect_only(kRoot / "src/core", {"core", "tabulon"}); }

TEST(Layering, PublicHeadersIncludeNothingPrivate) { expect_only(kRoot / "include", {"tabulon"}); }

TEST(Layering, AppearanceSitsBelowTheCore) {
  expect_only(kRoot / "src/appearance", {"appearance", "tabulon"});
  for (const Include& inc : quoted_includes(kRoot / "src/appearance")) {
    EXPECT_NE(inc.target, "tabulon/engine/engine.hpp") << inc.file.filename().string() << ":" << inc.line;
  }
}

// The sample builder runs its scripts through the engine's one door and knows no module.
TEST(Layering, SamplesKnowNoCommandModule) { expect_only(kRoot / "src/sample", {"sample", "tabulon"}); }

TEST(Layering, CommandModulesIncludeNoOtherModule) {
  for (const auto& module : fs::directory_iterator(kRoot / "src/cmd")) {
    if (!module.is_directory()) continue;
    const std::string own = "cmd/" + module.path().filename().string() + "/";
    for (const Include& inc : quoted_includes(module.path())) {
      const std::string folder = first_folder(inc.target);
      const bool allowed = inc.target.starts_with(own) ||
                           (folder != "cmd" && std::set<std::string>{"core", "helpers", "sample", "tabulon"}.contains(folder));
      EXPECT_TRUE(allowed) << fs::relative(inc.file, kRoot).string() << ":" << inc.line << " includes \""
                           << inc.target << "\"";
    }
  }
}

// Chart layout sits above calc and below the engine: it reads the model and evaluates
// references, and knows nothing of commands, windows or pages.
TEST(Layering, ChartIncludesOnlyTheLayersBelowIt) {
  const std::set<std::string> allowed = {"tabulon/core/", "tabulon/numfmt/", "tabulon/formula/",
                                         "tabulon/model/", "tabulon/calc/", "tabulon/chart/"};
  for (const char* dir : {"include", "src"}) {
    for (const Include& inc : quoted_includes(kRoot / "../chart" / dir)) {
      if (!inc.target.starts_with("tabulon/")) continue;  // the library's own private headers
      const bool below = std::any_of(allowed.begin(), allowed.end(),
                                     [&](const std::string& prefix) { return inc.target.starts_with(prefix); });
      EXPECT_TRUE(below) << inc.file.filename().string() << ":" << inc.line << " includes \"" << inc.target << "\"";
    }
  }
}

// The PDF library sits on the core alone: it draws pages and knows no workbook, command or window.
TEST(Layering, PdfIncludesOnlyTheCore) {
  for (const char* dir : {"include", "src", "tests"}) {
    for (const Include& inc : quoted_includes(kRoot / "../pdf" / dir)) {
      if (!inc.target.starts_with("tabulon/")) continue;  // the library's own private headers
      EXPECT_TRUE(inc.target.starts_with("tabulon/core/") || inc.target.starts_with("tabulon/pdf/"))
          << inc.file.filename().string() << ":" << inc.line << " includes \"" << inc.target << "\"";
    }
  }
}

// The pivot computation is a pure function of a record and a workbook snapshot: its files know
// no document, command or edit transaction.
TEST(Layering, PivotComputationKnowsNoCommands) {
  const std::set<std::string> computation = {"calc_fields", "pivot_accumulator", "pivot_compute", "pivot_index",
                                             "pivot_items",  "pivot_lists",       "pivot_source"};
  const std::set<std::string> banned = {"tabulon/engine/engine.hpp", "tabulon/engine/command.hpp",
                                        "tabulon/engine/txn.hpp", "tabulon/engine/document.hpp"};
  for (const Include& inc : quoted_includes(kRoot / "src/cmd/pivot")) {
    if (!computation.contains(inc.file.stem().string())) continue;
    EXPECT_FALSE(banned.contains(inc.target) || first_folder(inc.target) == "core")
        << inc.file.filename().string() << ":" << inc.line << " includes \"" << inc.target << "\"";
  }
}

TEST(Layering, HelpersIncludeNoModule) { expect_only(kRoot / "src/helpers", {"core", "helpers", "tabulon"}); }

}  // namespace
