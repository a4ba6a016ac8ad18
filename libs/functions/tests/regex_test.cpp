// The regular-expression functions over texts holding a byte that is no UTF-8, which no
// formula can write; the rest are formula cases in libs/calc/tests/cases/regex.txt.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

TEST(Regex, StrayBytesAreHarmless) {
  check({
      {"REGEXTEST(x+byte+a, \"a\")", {d(text("x\xFF" "a")), d(text("a"))}, boolean(true)},
      {"REGEXEXTRACT(stray byte, \".\")", {d(text("\xFF")), d(text("."))}, text("\uFFFD")},
  });
}

}  // namespace
}  // namespace tabulon::functions
