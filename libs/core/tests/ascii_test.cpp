#include "tabulon/core/ascii.hpp"

#include <gtest/gtest.h>

namespace tabulon::core {
namespace {

TEST(EqIgnoreAsciiCase, Table) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  constexpr Case kCases[] = {
      {"Sheet1", "SHEET1", true},
      {"sheet1", "Sheet1", true},
      {"", "", true},
      {"Data", "Data ", false},        // lengths differ
      {"Sheet1", "Sheet2", false},
      {"[", "{", false},               // only A-Z fold, not the bytes around them
      {"@", "`", false},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", true},   // Été / ÉTé: ASCII part folds
      {"\xC3\xA9", "\xC3\x89", false},                      // é / É: non-ASCII is exact
      {"Stra\xC3\x9F" "e", "STRASSE", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(eq_ignore_ascii_case(c.a, c.b), c.equal);
    EXPECT_EQ(eq_ignore_ascii_case(c.b, c.a), c.equal);
  }
}

TEST(AsciiCase, MapsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("AbC-\xC3\x89z"), "abc-\xC3\x89z");
  EXPECT_EQ(ascii_upper("AbC-\xC3\xA9z"), "ABC-\xC3\xA9Z");
  EXPECT_TRUE(starts_with_ignore_ascii_case("_xlfn.SUM", "_XLFN."));
  EXPECT_FALSE(starts_with_ignore_ascii_case("_xlf", "_XLFN."));
}

}  // namespace
}  // namespace tabulon::core
