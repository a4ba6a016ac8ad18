// VALUE reads date texts in the workbook's date system, which the formula cases of
// libs/calc/tests/cases/text_numbers.txt cannot switch; the other conversions are there.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

TEST(TextNumbers, ValueReadsDatesInThe1904System) {
  check({{"VALUE(\"1/2/1904\") in 1904", {d(text("1/2/1904"))}, num(1)}}, true);
}

}  // namespace
}  // namespace tabulon::functions
