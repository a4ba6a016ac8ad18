// The math family's rows as the registry holds them: order, categories, argument counts,
// lifting and the implementations two names share.
#include <gtest/gtest.h>

#include <string_view>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// The position is part of what is tested: MULTINOMIAL sits at zero-based index 77, so adding or
// removing a row between SUM and it breaks this test.
TEST(MathTable, RegisteredFirstInCatalogueOrder) {
  // Ends the test before front() is asked of an empty registry.
  ASSERT_FALSE(all().empty());
  EXPECT_EQ(all().front().name, "SUM");
  EXPECT_EQ(all()[77].name, "MULTINOMIAL");
  // The lower-case name finds the same row, so lookup ignores case.
  EXPECT_EQ(spec_of("sum").signature, "SUM(number1, [number2], ...)");
  EXPECT_EQ(spec_of("SUM").description, "Adds all the numbers in the arguments.");
}

TEST(MathTable, CategoriesAndVolatility) {
  EXPECT_EQ(spec_of("CEILING").category, FunctionCategory::Compatibility);
  EXPECT_EQ(spec_of("FLOOR").category, FunctionCategory::Compatibility);
  EXPECT_EQ(spec_of("PERMUT").category, FunctionCategory::Statistical);
  EXPECT_EQ(spec_of("PERMUTATIONA").category, FunctionCategory::Statistical);
  EXPECT_EQ(spec_of("MMULT").category, FunctionCategory::MathTrig);
  EXPECT_TRUE(spec_of("RAND").is_volatile);
  EXPECT_TRUE(spec_of("RANDBETWEEN").is_volatile);
  EXPECT_FALSE(spec_of("PI").is_volatile);
}

// Names that share a function must accept the same calls, which is why TRUNC and ROUNDDOWN can
// differ in argument counts only through their rows. CEILING needs its own function because it
// rejects a positive number with a negative significance, which CEILING.MATH accepts.
TEST(MathTable, SharedImplementations) {
  EXPECT_EQ(spec_of("ISO.CEILING").func, spec_of("CEILING.PRECISE").func);
  EXPECT_EQ(spec_of("TRUNC").func, spec_of("ROUNDDOWN").func);
  EXPECT_NE(spec_of("CEILING").func, spec_of("CEILING.MATH").func);
}

// Too few and too many arguments both give #VALUE!.
TEST(MathTable, ArgumentCountsAndKinds) {
  FakeContext ctx;
  EXPECT_EQ(call_function("ROUND", {num(1)}, ctx), err(CellError::Value));  // needs two
  EXPECT_EQ(call_function("TRUNC", {num(1.5)}, ctx), num(1));               // one is enough
  EXPECT_EQ(call_function("PI", {num(1)}, ctx), err(CellError::Value));
  EXPECT_EQ(call_function("CEILING.MATH", {num(1), num(1), num(1), num(1)}, ctx),
            err(CellError::Value));
  // SUM takes its range whole; ABS is lifted over it.
  EXPECT_EQ(call_function("SUM", {row_of({1, 2, 3})}, ctx), num(6));
  EXPECT_EQ(call_function("ABS", {array(2, 2, {num(-1), num(2), num(-3), num(4)})}, ctx),
            array(2, 2, {num(1), num(2), num(3), num(4)}));
  // A lifted call over a 1 x 1 array is expected to give a plain number, unlike MMULT, whose 1 x 1
  // result stays an array.
  EXPECT_EQ(call_function("ABS", {array(1, 1, {num(-1)})}, ctx), num(1));
  // Positions count from zero, so index 3 is the fourth argument, the coefficients, which are
  // taken whole.
  EXPECT_EQ(spec_of("SERIESSUM").kind_of(2), ParamKind::Scalar);
  EXPECT_EQ(spec_of("SERIESSUM").kind_of(3), ParamKind::Array);
}

}  // namespace
}  // namespace tabulon::functions
