// BAHTTEXT: amounts spelled in Thai words, written here as their words joined in order.
#include <gtest/gtest.h>

#include <initializer_list>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

std::string words(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto part : parts) out += part;
  return out;
}

TEST(BahtText, SpellsAmounts) {
  struct Case {
    double amount;
    std::string expected;
  };
  const Case cases[] = {
      {0, words({"ศูนย์", "บาท", "ถ้วน"})},
      {-0.001, words({"ศูนย์", "บาท", "ถ้วน"})},
      {1, words({"หนึ่ง", "บาท", "ถ้วน"})},
      {10, words({"สิบ", "บาท", "ถ้วน"})},
      {11, words({"สิบ", "เอ็ด", "บาท", "ถ้วน"})},
      {20, words({"ยี่สิบ", "บาท", "ถ้วน"})},
      {21, words({"ยี่สิบ", "เอ็ด", "บาท", "ถ้วน"})},
      {101, words({"หนึ่ง", "ร้อย", "เอ็ด", "บาท", "ถ้วน"})},
      {110, words({"หนึ่ง", "ร้อย", "สิบ", "บาท", "ถ้วน"})},
      {1'000'001, words({"หนึ่ง", "ล้าน", "หนึ่ง", "บาท", "ถ้วน"})},
      {0.5, words({"ห้า", "สิบ", "สตางค์"})},
      {0.01, words({"หนึ่ง", "สตางค์"})},
      {0.005, words({"หนึ่ง", "สตางค์"})},
      {-1.25, words({"ลบ", "หนึ่ง", "บาท", "ยี่สิบ", "ห้า", "สตางค์"})},
      {1'234'567.89, words({"หนึ่ง", "ล้าน", "สอง", "แสน", "สาม", "หมื่น", "สี่", "พัน", "ห้า", "ร้อย",
                            "หก", "สิบ", "เจ็ด", "บาท", "แปด", "สิบ", "เก้า", "สตางค์"})},
      {1e12, words({"หนึ่ง", "ล้าน", "ล้าน", "บาท", "ถ้วน"})},
  };
  FakeContext ctx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(call_function("BAHTTEXT", {num(c.amount)}, ctx), text(c.expected));
  }
}

TEST(BahtText, ArgumentErrors) {
  check({
      {"BAHTTEXT(#N/A)", {d(err(CellError::NA))}, err(CellError::NA)},
      {"BAHTTEXT(\"x\")", {d(text("x"))}, err(CellError::Value)},
      {"BAHTTEXT(\"2\")", {d(text("2"))}, text(words({"สอง", "บาท", "ถ้วน"}))},
  });
  FakeContext ctx;
  const Value huge = call_function("BAHTTEXT", {num(1.7e308)}, ctx);
  ASSERT_TRUE(huge.is_text()) << "the largest amounts still spell out";
  EXPECT_TRUE(huge.as_text().ends_with("บาทถ้วน"));
}

}  // namespace
}  // namespace tabulon::functions
