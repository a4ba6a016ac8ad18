#include <gtest/gtest.h>

#include "tabulon/formula/localized_names.hpp"

namespace tabulon::formula {
namespace {

TEST(LocalizedNames, WholeWordsOfTheTableOnly) {
  EXPECT_EQ(localize_function_name(true, "sum"), "SUMA");
  EXPECT_EQ(localize_function_name(true, "Vlookup"), "BUSCARV");
  EXPECT_EQ(localize_function_name(true, "TRUE"), "VERDADERO");
  EXPECT_EQ(localize_function_name(false, "SUM"), "SUM");
  EXPECT_EQ(localize_function_name(true, "SUMIFS"), "SUMIFS");
  EXPECT_EQ(localize_function_name(true, "sumX"), "sumX");

  EXPECT_EQ(delocalize_function_name(true, "sumar.si"), "SUMIF");
  EXPECT_EQ(delocalize_function_name(true, "SUMA"), "SUM");
  EXPECT_EQ(delocalize_function_name(true, "fAlSo"), "FALSE");
  EXPECT_EQ(delocalize_function_name(true, "SUM"), "SUM");
  EXPECT_EQ(delocalize_function_name(false, "SUMA"), "SUMA");
  EXPECT_EQ(delocalize_function_name(true, "PROMEDIÓ"), "PROMEDIÓ");
}

TEST(LocalizedNames, Logicals) {
  EXPECT_EQ(parse_localized_bool("verdadero"), std::optional<bool>(true));
  EXPECT_EQ(parse_localized_bool("FALSO"), std::optional<bool>(false));
  EXPECT_EQ(parse_localized_bool("FALSE"), std::nullopt);
  EXPECT_EQ(parse_localized_bool(" FALSO"), std::nullopt);
}

}  // namespace
}  // namespace tabulon::formula
