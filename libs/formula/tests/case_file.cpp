#include "case_file.hpp"

#include <fstream>

#include <gtest/gtest.h>

namespace tabulon::formula::testing {

std::vector<Case> read_cases(const std::string& name) {
  std::vector<Case> cases;
  const std::string path = std::string(TABULON_TEST_DATA_DIR) + "/tests/cases/" + name;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line.starts_with("//")) continue;
    if (line.starts_with("> ") || line.starts_with("L> ")) {
      Case c;
      c.file = name;
      c.line = number;
      c.localized = line[0] == 'L';
      c.input = line.substr(c.localized ? 3 : 2);
      cases.push_back(std::move(c));
      continue;
    }
    const bool expectation = line.size() >= 2 && (line[0] == '=' || line[0] == '!' || line[0] == '~') && line[1] == ' ';
    EXPECT_TRUE(expectation && !cases.empty()) << name << ":" << number << ": unreadable line: " << line;
    if (expectation && !cases.empty()) cases.back().expectations.push_back({line[0], line.substr(2)});
  }
  return cases;
}

}  // namespace tabulon::formula::testing
