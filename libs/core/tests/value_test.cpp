#include "tabulon/core/value.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts heap allocations made on this thread, to show that copies share payloads.
thread_local std::size_t g_allocations = 0;

}  // namespace

// Every unaligned form is replaced so that all of them pair malloc with free. Once these are
// inlined, GCC sees free() meet a pointer from operator new and cannot tell it is this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tabulon::core {
namespace {

TEST(Value, StaysSmall) { EXPECT_LE(sizeof(Value), 16u); }

TEST(Value, CopiesShareTextAndArraysWithoutAllocating) {
  const Value text = Value::text_from_str("a text long enough to never fit inline");
  const Value array = Value::from_array(Array::row_from_vec({Value::number(1), text}));
  const std::size_t before = g_allocations;
  {
    Value text_copy = text;
    Value array_copy = array;
    Value moved = std::move(array_copy);
    EXPECT_EQ(g_allocations, before);
    EXPECT_EQ(text_copy.as_text().data(), text.as_text().data());
    EXPECT_EQ(&moved.as_array(), &array.as_array());
    EXPECT_EQ(text.share_count(), 3u);  // text, text_copy, and the array's cell
    EXPECT_EQ(array.share_count(), 2u);
    EXPECT_TRUE(array_copy.is_empty());  // moved from
  }
  EXPECT_EQ(text.share_count(), 2u);
  EXPECT_EQ(array.share_count(), 1u);
}

TEST(Value, TextFromOwnedStringAndEmptyText) {
  std::string owned = "hello";
  const Value v = Value::text_from_string(std::move(owned));
  EXPECT_EQ(v.as_text(), "hello");
  const Value empty = Value::text_from_str("");
  EXPECT_TRUE(empty.is_text());
  EXPECT_EQ(empty.as_text(), "");
  EXPECT_EQ(empty, Value::text_from_string(std::string()));
}

TEST(Value, AssignmentKeepsCountsRight) {
  Value a = Value::text_from_str("shared text payload");
  Value b = Value::number(3);
  b = a;
  EXPECT_EQ(a.share_count(), 2u);
  b = b;  // self-assignment keeps the payload alive
  EXPECT_EQ(b.as_text(), "shared text payload");
  b = Value::boolean(true);
  EXPECT_EQ(a.share_count(), 1u);
  a = std::move(a);
  EXPECT_EQ(a.as_text(), "shared text payload");
}

TEST(Value, AssigningACellOfItsOwnArray) {
  // The source lives inside the array the target releases: it must be taken first.
  auto make = [] {
    std::vector<Value> cells{Value::text_from_str("first cell of a sole array"), Value::number(2)};
    return Value::from_array(*Array::create(1, 2, std::move(cells)));
  };
  Value v = make();
  v = v.as_array().at(0, 0);
  EXPECT_EQ(v.as_text(), "first cell of a sole array");
  EXPECT_EQ(v.share_count(), 1u);
  Value w = make();
  w = Value(w.as_array().at(0, 1));
  EXPECT_EQ(w, Value::number(2));
}

TEST(Value, AccessorsOfOtherKindsAreHarmless) {
  const Value n = Value::number(2);
  EXPECT_EQ(n.as_text(), "");
  EXPECT_EQ(n.as_array().rows(), 1u);
  EXPECT_TRUE(n.as_array().at(0, 0).is_empty());
  EXPECT_EQ(n.as_error(), CellError::Value);
  EXPECT_EQ(n.share_count(), 0u);
}

TEST(Value, ReleasingNestedArraysFreesEverything) {
  const std::size_t before = g_allocations;
  Value outer;
  {
    Value inner = Value::from_array(Array::column_from_vec({Value::text_from_str("inner text value"), Value()}));
    outer = Value::from_array(Array::row_from_vec({inner, Value::text_from_str("outer text value")}));
    EXPECT_EQ(inner.share_count(), 2u);
  }
  EXPECT_EQ(outer.as_array().at(0, 0).share_count(), 1u);
  const Value copy = outer;
  outer = Value();  // one of two copies: nothing is freed
  EXPECT_EQ(copy.as_array().at(0, 1).as_text(), "outer text value");
  EXPECT_GT(g_allocations, before);
}

TEST(Value, DeeplyNestedArraysReleaseWithoutRecursion) {
  Value v = Value::number(1);
  for (int depth = 0; depth < 200'000; ++depth) v = Value::from_array(Array::from_value(std::move(v)));
  v = Value();  // would overflow the stack if release recursed
  EXPECT_TRUE(v.is_empty());
}

TEST(Value, EqualityIsStructural) {
  EXPECT_EQ(Value::text_from_str("x"), Value::text_from_str("x"));
  EXPECT_NE(Value::text_from_str("x"), Value::text_from_str("X"));
  EXPECT_NE(Value::number(1), Value::boolean(true));
  EXPECT_EQ(Value::error(CellError::NA), Value::error(CellError::NA));
  EXPECT_EQ(Value::from_array(Array::row_from_vec({Value::number(1)})),
            Value::from_array(Array::from_value(Value::number(1))));
}

TEST(CellError, TextsAndCodes) {
  struct Case {
    CellError error;
    std::string_view text;
    int code;
  };
  const Case kCases[] = {{CellError::Null, "#NULL!", 0},        {CellError::Div0, "#DIV/0!", 1},
                         {CellError::Value, "#VALUE!", 2},      {CellError::Ref, "#REF!", 3},
                         {CellError::Name, "#NAME?", 4},        {CellError::Num, "#NUM!", 5},
                         {CellError::NA, "#N/A", 6},            {CellError::GettingData, "#GETTING_DATA", 7},
                         {CellError::Spill, "#SPILL!", 8},      {CellError::Calc, "#CALC!", 9},
                         {CellError::Circ, "#CIRC!", 10},       {CellError::Connect, "#CONNECT!", 11},
                         {CellError::Blocked, "#BLOCKED!", 12}, {CellError::Unknown, "#UNKNOWN!", 13},
                         {CellError::Field, "#FIELD!", 14},     {CellError::Busy, "#BUSY!", 15},
                         {CellError::External, "#EXTERNAL!", 16}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_EQ(static_cast<int>(c.error.code()), c.code);
    EXPECT_EQ(CellError::from_text(c.text), c.error);
    EXPECT_EQ(CellError::from_name(c.error.name()), c.error);
    EXPECT_EQ(CellError::from_code(c.code), c.error);
  }
  EXPECT_EQ(CellError::from_code(CellError::kCount), std::nullopt);
}

TEST(CellError, FromTextIgnoresAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    std::optional<CellError> expected;
  };
  const Case kCases[] = {
      {"#n/a", CellError::NA},          {"#Div/0!", CellError::Div0},   {"#getting_data", CellError::GettingData},
      {"#GETTING DATA", std::nullopt},  {"#N/A!", std::nullopt},        {" #N/A", std::nullopt},
      {"#N/A ", std::nullopt},          {"", std::nullopt},             {"#", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CellError::from_text(c.text), c.expected);
  }
}

Value number(double x) { return Value::number(x); }

TEST(Array, CreateChecksShape) {
  EXPECT_FALSE(Array::create(0, 3, {}));
  EXPECT_FALSE(Array::create(2, 2, {number(1), number(2), number(3)}));
  EXPECT_FALSE(Array::create(2, 0, {}));
  EXPECT_FALSE(Array::create(SIZE_MAX, 2, {number(1), number(2)}));  // product overflows
  const auto a = Array::create(2, 2, {number(1), number(2), number(3), number(4)});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->at(1, 0), number(3));
}

TEST(Array, RowsAndColumnsFromLists) {
  const Array empty_row = Array::row_from_vec({});
  EXPECT_EQ(empty_row.rows(), 1u);
  EXPECT_EQ(empty_row.cols(), 1u);
  EXPECT_EQ(empty_row.at(0, 0), Value::error(CellError::Calc));
  EXPECT_EQ(Array::column_from_vec({}).at(0, 0), Value::error(CellError::Calc));
  const Array column = Array::column_from_vec({number(1), number(2), number(3)});
  EXPECT_EQ(column.rows(), 3u);
  EXPECT_EQ(column.cols(), 1u);
}

TEST(Array, BroadcastReads) {
  const Array row = Array::row_from_vec({number(10), number(11), number(12)});
  const Array column = Array::column_from_vec({number(20), number(21)});
  const Array block = *Array::create(2, 3, {number(0), number(1), number(2), number(3), number(4), number(5)});
  const Array single = Array::from_value(number(7));
  struct Case {
    const Array* array;
    std::size_t r, c;
    Value expected;
  };
  const Value na = Value::error(CellError::NA);
  const Case kCases[] = {
      {&row, 7, 2, number(12)},    {&row, 0, 3, na},       {&column, 1, 9, number(21)}, {&column, 2, 0, na},
      {&block, 1, 2, number(5)},   {&block, 2, 0, na},     {&single, 100, 100, number(7)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.r << "," << c.c);
    EXPECT_EQ(c.array->get_broadcast(c.r, c.c), c.expected);
  }
}

TEST(Array, Transpose) {
  const Array block = *Array::create(2, 3, {number(0), number(1), number(2), number(3), number(4), number(5)});
  const Array t = block.transpose();
  EXPECT_EQ(t.rows(), 3u);
  EXPECT_EQ(t.cols(), 2u);
  EXPECT_EQ(t.at(2, 1), block.at(1, 2));
  EXPECT_EQ(t.transpose(), block);
  const Array single = Array::from_value(number(1));
  EXPECT_EQ(single.transpose(), single);
}

}  // namespace
}  // namespace tabulon::core
