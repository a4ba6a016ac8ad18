// File formula text to model text and back, function prefixes from the registry rows and ISO
// date cells.
#include "workbook/formula_convert.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"
#include "workbook/iso_datetime.hpp"
#include "tabulon/functions/registry.hpp"
#include "workbook/lookup_tables.hpp"

namespace tabulon::xlsx {
namespace {

TEST(FormulaFromFile, PrefixesAndOperatorForms) {
  struct Case {
    std::string_view file, model;
  };
  // A leading `=` is dropped, and `_xlfn.` goes even from a function with an unknown name, while
  // `_xludf.` stays. SINGLE and ANCHORARRAY turn into the operators `@` and `#`, and an `_xlop.`
  // parameter gets brackets. The incomplete `=1+` still comes back as text, less its `=`.
  constexpr Case kCases[] = {
      {"=_xlfn.XLOOKUP(A1,B:B,C:C)", "XLOOKUP(A1,B:B,C:C)"},
      {"_xlfn._xlws.FILTER(A1:A9,B1:B9>0)", "FILTER(A1:A9,B1:B9>0)"},
      {"_xlfn.NEWFUNCTION(1)", "NEWFUNCTION(1)"},
      {"_xludf.MYFUNC(1)", "_xludf.MYFUNC(1)"},
      {"_xlfn.SINGLE(A1:A10)", "@A1:A10"},
      {"_xlfn.ANCHORARRAY(A1)", "A1#"},
      {"SUM(_xlfn.ANCHORARRAY(OFFSET(A1,1,1)))", "SUM(OFFSET(A1,1,1)#)"},
      {"_xlfn._TRO_TRAILING(A1:E10)", "A1:.E10"},
      {"_xlfn.TRIMRANGE(A1:E10,2,2)", "TRIMRANGE(A1:E10,2,2)"},
      {"_xlfn.LET(_xlpm.x,_xlfn.ANCHORARRAY(A1),_xlpm.f,_xlfn.LAMBDA(_xlpm.y,_xlpm.y*2),_xlpm.F(_xlpm.x))",
       "LET(x,A1#,f,LAMBDA(y,y*2),F(x))"},
      {"_xlfn.LAMBDA(_xlpm.a,_xlop.b,IF(_xlfn.ISOMITTED(_xlpm.b),_xlpm.a,_xlpm.b))", "LAMBDA(a,[b],IF(ISOMITTED(b),a,b))"},
      {"=1+", "1+"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(formula_from_file(c.file), c.model);
  }
}

TEST(FormulaToFile, PrefixesParametersAndOperatorForms) {
  struct Case {
    std::string_view model, file;
  };
  // The two directions are not mirror images: `A1:.E10` is written as TRIMRANGE with 2,2, yet that
  // call is read back as a plain TRIMRANGE. Parameters get their prefix only within their LET or
  // LAMBDA, so in `LET(a,1,a)+a` the last `a` stays bare. They match regardless of case but keep
  // their spelling, as `Rate` and `rate` do, except that a parameter called as a function is put
  // in capitals. An optional `[b]` has `_xlop.` where it is declared and `_xlpm.` where it is
  // used.
  constexpr Case kCases[] = {
      {"=XLOOKUP(A1,B:B,C:C)", "_xlfn.XLOOKUP(A1,B:B,C:C)"},
      {"SUM(A1:A3)", "SUM(A1:A3)"},
      {"filter(A1:A9,B1:B9>0)+sort(A1:A9)", "_xlfn._xlws.FILTER(A1:A9,B1:B9>0)+_xlfn._xlws.SORT(A1:A9)"},
      {"_xlfn.XLOOKUP(1,A:A,B:B)", "_xlfn.XLOOKUP(1,A:A,B:B)"},
      {"@A1:A10", "_xlfn.SINGLE(A1:A10)"},
      {"A1#", "_xlfn.ANCHORARRAY(A1)"},
      {"A1:.E10", "_xlfn.TRIMRANGE(A1:E10,2,2)"},
      {"A1.:.E10", "_xlfn.TRIMRANGE(A1:E10,3,3)"},
      {"LET(x,A1#,f,LAMBDA(y,y*2),f(x))",
       "_xlfn.LET(_xlpm.x,_xlfn.ANCHORARRAY(A1),_xlpm.f,_xlfn.LAMBDA(_xlpm.y,_xlpm.y*2),_xlpm.F(_xlpm.x))"},
      {"LET(a,1,b,a+1,a*b)", "_xlfn.LET(_xlpm.a,1,_xlpm.b,_xlpm.a+1,_xlpm.a*_xlpm.b)"},
      {"LET(a,1,a)+a", "_xlfn.LET(_xlpm.a,1,_xlpm.a)+a"},
      {"LAMBDA(Rate,rate*2)", "_xlfn.LAMBDA(_xlpm.Rate,_xlpm.rate*2)"},
      {"LAMBDA(a,[b],IF(ISOMITTED(b),a,b))", "_xlfn.LAMBDA(_xlpm.a,_xlop.b,IF(_xlfn.ISOMITTED(_xlpm.b),_xlpm.a,_xlpm.b))"},
      {"1+", "1+"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(formula_to_file(c.model), c.file);
  }
}

// Legacy formulas read with "@" where the saving program intersected, and are written back
// exactly as they were read.
TEST(LegacyFormula, IntersectsWhereOneValueIsExpectedAndWritesBackAsRead) {
  struct Case {
    std::string_view file, model;
  };
  // The `@` depends on what the parameter takes: ROUND wants one number, so its range gets one,
  // while SUM and SUMPRODUCT take ranges and arrays whole. A single cell such as `$A3` needs none.
  constexpr Case kCases[] = {
      {"$AD$47:$AH$47", "@$AD$47:$AH$47"},
      {"FLOOR($A3,$AD$47:$AH$47)", "FLOOR($A3,@$AD$47:$AH$47)"},
      {"ROUND(J2:J7,2)", "ROUND(@J2:J7,2)"},
      {"_xlfn.DAYS(F:F,B42)", "DAYS(@F:F,B42)"},
      {"A1:A3*2", "@A1:A3*2"},
      {"SUM(A1:A3)", "SUM(A1:A3)"},
      {"SUMPRODUCT(A1:A3*B1:B3)", "SUMPRODUCT(A1:A3*B1:B3)"},
      {"IF(A1:A3>0,1,2)", "IF(@A1:A3>0,1,2)"},
      {"A1+1", "A1+1"},
      // A this-row reference to one column is one cell already; across columns it is not.
      {"Table1[[#This Row],[Sales]]*2", "Table1[@Sales]*2"},
      {"[[#This Row],[Sales]]*2", "[@Sales]*2"},
      {"Table1[[#This Row],[A]:[B]]*2", "@Table1[[#This Row],[A]:[B]]*2"},
      {"Table1[Sales]*2", "@Table1[Sales]*2"},
      // The calculator's own forms intersect their single-value parameters; T and N read a
      // range's first cell.
      {"OFFSET(F7,E7:I7,E7:I7)", "OFFSET(F7,@E7:I7,@E7:I7)"},
      {"INDIRECT(8:8,E11)", "INDIRECT(@8:8,E11)"},
      {"SUBTOTAL(A1:A2,B1:B9)", "SUBTOTAL(@A1:A2,B1:B9)"},
      {"CELL(A1:A2,B1:B9)", "CELL(@A1:A2,B1:B9)"},
      {"T(L7:N7)", "T(L7:N7)"},
      {"N(L7:N7)", "N(L7:N7)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    auto tree = parse_file_formula(c.file);
    // The tree is moved out two lines below, so a failed parse has to end the test here.
    ASSERT_TRUE(tree.has_value());
    model::Formula formula = model::Formula::from_expr(legacy_to_model(std::move(*tree)));
    // The flag is set by hand after the formula is built and before it is written, because
    // `cell_formula_to_file` gets the whole formula and not just its text.
    formula.legacy = true;
    EXPECT_EQ(formula.text, c.model);
    // The expected text is what `formula_to_file` makes of the file text, which has no `@`. The
    // intersections added on reading must therefore be gone again after writing.
    EXPECT_EQ(cell_formula_to_file(formula), formula_to_file(c.file));
  }
}

TEST(LookupTables, BuiltinFormatsPapersErrorsAndFutureFunctions) {
  EXPECT_EQ(builtin_num_fmt(14), "m/d/yyyy");
  EXPECT_EQ(builtin_num_fmt(49), "@");
  // Not every id has a code: a gap gives nullopt, so callers must test before they dereference.
  for (std::uint32_t id : {23u, 36u, 50u}) EXPECT_FALSE(builtin_num_fmt(id).has_value()) << id;
  EXPECT_TRUE(is_builtin_num_fmt_code("0.00"));
  // Having an id is not enough: the code of id 5 exists, as the dereference requires, and is still
  // not accepted as a built-in code.
  EXPECT_FALSE(is_builtin_num_fmt_code(*builtin_num_fmt(5)));
  EXPECT_FALSE(is_builtin_num_fmt_code("general"));
  // Paper names match regardless of case and of spaces around them, but a name that merely begins
  // like a known one is refused.
  EXPECT_EQ(paper_size_code(" a4 "), 9u);
  EXPECT_EQ(paper_size_code("Envelope #10"), 20u);
  EXPECT_FALSE(paper_size_code("Letter Plus").has_value());
  EXPECT_FALSE(paper_size_name(2).has_value());
  EXPECT_EQ(legacy_error(0x2A), core::CellError::NA);
  EXPECT_EQ(legacy_error(0x2B), core::CellError::GettingData);
  // NA is also the answer for 0x01, so a result of NA does not prove that the code was 0x2A.
  EXPECT_EQ(legacy_error(0x01), core::CellError::NA);
}

// The prefix comes from the registry row; three names files know have no row here.
TEST(FileFunctionName, PrefixesFromTheRegistryRows) {
  EXPECT_EQ(file_function_name("xlookup"), "_xlfn.XLOOKUP");
  EXPECT_EQ(file_function_name("Filter"), "_xlfn._xlws.FILTER");
  EXPECT_EQ(file_function_name("SORT"), "_xlfn._xlws.SORT");
  EXPECT_EQ(file_function_name("image"), "_xlfn.IMAGE");
  // Nullopt covers two cases, a function that needs no prefix and a name that is not known. Input
  // that already carries a prefix or a leading space is not tidied first and counts as unknown.
  EXPECT_FALSE(file_function_name("SUM").has_value());
  EXPECT_FALSE(file_function_name("NO.SUCH.FUNCTION").has_value());
  EXPECT_FALSE(file_function_name("_xlws.sort").has_value());
  EXPECT_FALSE(file_function_name("_xlfn.XLOOKUP").has_value());
  EXPECT_FALSE(file_function_name(" XLOOKUP").has_value());
  std::size_t prefixed = 3;  // FIELDVALUE, IMAGE, SINGLE
  // Each comparison adds 0 or 1, so the registry itself supplies 161 of the 164. Adding or
  // removing a function with a file prefix changes the total expected below.
  for (const functions::FunctionSpec& spec : functions::all())
    prefixed += spec.file.prefix != functions::FilePrefix::None;
  EXPECT_EQ(prefixed, 164u);
}

TEST(IsoDateTime, DatesTimesAndRefusals) {
  const double day = 45366;  // 2024-03-15 in the 1900 system
  struct Case {
    std::string_view text;
    std::optional<double> serial;
  };
  // Day 30 of February 2024 runs over into March 1, serial 45352, whereas day 32 is refused.
  // Second 60.5 is accepted and gives 86400.5 seconds, just past the end of the day. An offset of
  // `+02:00` is ignored rather than applied, so 10:00 stays 10/24, but a negative offset is
  // refused. An empty text and `ZZ` both give 0.
  const Case kCases[] = {
      {"2024-03-15", day},
      {"2024-03-15T12:00:00Z", day + 0.5},
      {"2024-03-15T06:30:00.5", day + (6 * 3600 + 30 * 60 + 0.5) / 86400},
      {"12:00", 0.5},
      {"T18:00", 0.75},
      {"", 0.0},
      {"ZZ", 0.0},
      {"2024-03-15T10:00:00+02:00", day + 10.0 / 24},
      {"2024-02-30", 45352},
      {"2024-03-15T23:59:60.5", day + (23 * 3600 + 59 * 60 + 60.5) / 86400},
      {"2024-03-15T10:00:00-05:00", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-02-32", std::nullopt},
      {"2024/03/15", std::nullopt},
      {"20240315", std::nullopt},
      {"2024-03-15T", std::nullopt},
      {"2024-03-15T24:00", std::nullopt},
      {"2024-03-15T10:60", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto serial = parse_iso_datetime(c.text, core::DateSystem::D1900);
    // Once both sides agree on having a value, testing `serial` alone is enough to dereference
    // both.
    ASSERT_EQ(serial.has_value(), c.serial.has_value());
    if (serial) {
      EXPECT_NEAR(*serial, *c.serial, 1e-9);
    }
  }
  // The 1904 system starts 1462 days later, so the same date is 45366 - 1462 = 43904.
  EXPECT_EQ(parse_iso_datetime("2024-03-15", core::DateSystem::D1904), day - 1462);
}

}  // namespace
}  // namespace tabulon::xlsx
