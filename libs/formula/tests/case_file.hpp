// Reads the text case files under tests/cases/. A case starts with "> formula" (English
// syntax) or "L> formula" (localised syntax); the lines after it that start with "=", "!"
// or "~" are its expectations. Lines starting with "//" and blank lines are skipped.
#pragma once

#include <string>
#include <vector>

namespace tabulon::formula::testing {

struct Expectation {
  char kind = '=';    // '=' result, '!' error "message @position", '~' printed text
  std::string text;   // the rest of the line after "X "
};

struct Case {
  std::string file;
  int line = 0;
  bool localized = false;
  std::string input;
  std::vector<Expectation> expectations;

  std::string where() const { return file + ":" + std::to_string(line) + ": " + input; }
};

/// The cases of tests/cases/<name>; fails the running test when the file cannot be read.
std::vector<Case> read_cases(const std::string& name);

}  // namespace tabulon::formula::testing
