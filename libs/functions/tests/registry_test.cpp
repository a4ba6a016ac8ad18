/*
 * Tests how a written function name is turned into a registry row, and whether the registered rows
 * are consistent. The lookup tests build small registries of their own, so they do not depend on
 * which functions exist. The process-wide tests walk the rows of the shared registry and compare
 * each with its lookup result, its flags and its own signature text. Rows are compared by address,
 * since a lookup has to return the entry held in the table. The last tests call through
 * call_function to see which error a name without a usable implementation gives.
 */
#include "tabulon/functions/registry.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Gives the rows a non-null implementation; the lookup tests only search for rows and never run
// it.
Value zero_impl(std::span<const FunctionArg>, FunctionContext&) { return num(0); }

// The second SUM differs from the first in description and argument count, so a test can tell
// which of the two a lookup returned. STDEV.S and SORT give names with a dot and names usually
// written with prefixes.
FunctionRegistry sample_registry() {
  return FunctionRegistry::build({
      {"SUM", kArrayKinds, "SUM(number1, [number2], ...)", "first", 1, kUnbounded, zero_impl},
      {"STDEV.S", kArrayKinds, "STDEV.S(number1, [number2], ...)", "", 1, kUnbounded, zero_impl},
      {"SORT", kArrayKinds, "SORT(array)", "", 1, 4, zero_impl},
      {"SUM", kArrayKinds, "SUM(x)", "second", 1, 1, zero_impl},
  });
}

// An empty "found" means that no row may match. Prefixes are dropped from the front in either
// order and also when repeated, so "_xlfn._xlfn._xlws.sort" finds SORT. A prefix at the end, as in
// "sum_xlfn.", or one without its dot stays part of the name, and a prefix alone leaves an empty
// name, which matches nothing.
TEST(Lookup, IgnoresCaseBlanksAndPrefixes) {
  const FunctionRegistry registry = sample_registry();
  struct Case { std::string_view written; std::string_view found; };
  constexpr Case kCases[] = {
      {"SUM", "SUM"},
      {"sum", "SUM"},
      {" Sum\t", "SUM"},
      {"\xC2\xA0sum\xE3\x80\x80", "SUM"},  // no-break and ideographic spaces
      {"_xlfn.STDEV.S", "STDEV.S"},
      {"_xlfn.stdev.s", "STDEV.S"},
      {"_xlfn._xlws.SORT", "SORT"},
      {"_xlws._xlfn.sort", "SORT"},
      {"_XLWS._XLFN.SORT", "SORT"},
      {"_xlfn._xlfn._xlws.sort", "SORT"},
      {"_xlfn.", ""},
      {"", ""},
      {"_xlfn", ""},
      {"SUMX", ""},
      {"SU M", ""},
      {"sum_xlfn.", ""},
      {"_xlfn. sum", ""},  // blanks are trimmed only at the ends of the whole name
      {"summary-of-a-name-far-longer-than-any-registered-function-name-at-all", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.written));
    const FunctionSpec* spec = registry.find(c.written);
    if (c.found.empty()) {
      EXPECT_EQ(spec, nullptr);
    } else {
      // ASSERT leaves the test here on a null pointer, before the next line reads through it.
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(spec->name, c.found);
    }
  }
}

TEST(Lookup, FirstRegistrationOfANameWins) {
  const FunctionRegistry registry = sample_registry();
  // The duplicate row is kept in entries, so four rows in give four entries; only the lookup
  // passes over the later SUM.
  ASSERT_EQ(registry.entries().size(), 4u);
  EXPECT_EQ(registry.find("sum")->description, "first");
  EXPECT_EQ(registry.find("sum"), &registry.entries()[0]);
}

// Six hundred names exercise the lookup structure far beyond the sample's few rows. Each name must
// lead to the entry at its own index, which also shows that build keeps the order of the rows.
TEST(Lookup, EveryNameOfALargeTableIsFound) {
  std::vector<std::string> names;
  // Gives F0, F7.S, F14.S, F21 and so on: the numbers never repeat, and two of every three names
  // carry a dot.
  for (int idx = 0; idx < 600; ++idx) names.push_back("F" + std::to_string(idx * 7) + (idx % 3 ? ".S" : ""));
  std::vector<FunctionSpec> rows;
  // The names are complete before the first row is made and outlive the registry, so a row that
  // only views its name stays valid.
  for (const std::string& name : names) rows.push_back({name, kArrayKinds, "F()", "", 0, 1, zero_impl});
  const FunctionRegistry registry = FunctionRegistry::build(rows);
  for (std::size_t idx = 0; idx < names.size(); ++idx) {
    SCOPED_TRACE(names[idx]);
    EXPECT_EQ(registry.find("_xlfn." + names[idx]), &registry.entries()[idx]);
    // No name contains an X, so a hit here would mean that a mere beginning of the written name
    // was accepted.
    EXPECT_EQ(registry.find(names[idx] + "X"), nullptr);
  }
}

TEST(Lookup, NormalizedName) {
  EXPECT_EQ(normalize_function_name("  _xlfn._xlws.Sort "), "SORT");
  EXPECT_EQ(normalize_function_name("_XlWs.fIlTeR"), "FILTER");
  EXPECT_EQ(normalize_function_name("stdev.s"), "STDEV.S");
  EXPECT_EQ(normalize_function_name("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");  // only ASCII folds
}

// The names are indexed by the enum's value, so their order has to follow the enum, and a new
// category needs an entry here as well.
TEST(Categories, CatalogueNames) {
  constexpr std::string_view kNames[] = {"Financial", "Logical", "Text", "DateTime", "Lookup",
                                         "MathTrig", "Statistical", "Engineering", "Information",
                                         "Database", "Compatibility", "Web", "Cube", "AddIn"};
  for (int value = 0; value < kCategoryCount; ++value) {
    EXPECT_EQ(category_name(static_cast<FunctionCategory>(value)), kNames[value]);
  }
  // The names cover the values 0 to 13, so 14 is the first value outside them and gives empty
  // text.
  EXPECT_EQ(category_name(static_cast<FunctionCategory>(14)), "");
}

// Checks every row the families have registered so far, so a faulty row fails here.
TEST(ProcessRegistry, EveryRowIsWellFormed) {
  // Membership is compared for equality with each row's flag, so a row marked volatile without
  // being listed fails just as a listed row without the mark does.
  const std::set<std::string_view> kVolatile = {"RAND",  "RANDBETWEEN", "NOW",    "TODAY",   "RANDARRAY",
                                                 "CELL",  "INFO",        "OFFSET", "INDIRECT"};
  std::set<std::string_view> seen;
  for (const FunctionSpec& spec : all()) {
    SCOPED_TRACE(std::string(spec.name));
    // The second member of insert's result is false when the name was already there. A lookup
    // returns the first of two equal names, so a later row could never be reached.
    EXPECT_TRUE(seen.insert(spec.name).second) << "registered twice";
    EXPECT_FALSE(spec.name.empty());
    EXPECT_LE(spec.name.size(), 64u);
    for (char c : spec.name) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_');
    }
    EXPECT_TRUE(spec.signature.starts_with(std::string(spec.name) + "("));
    EXPECT_FALSE(spec.description.empty());
    EXPECT_LE(spec.min_args, spec.max_args);
    EXPECT_LE(spec.min_args, kMaxCallArgs);
    EXPECT_LE(spec.param_kinds.size(), kMaxCallArgs + 1);
    // A row without an implementation is one the evaluator runs itself.
    EXPECT_TRUE(spec.func != nullptr || spec.eval.by_form);
    // Argument positions count from 0, so with max_args of 3 the highest allowed is 2. Capping the
    // count at 255 before the signed cast keeps the limit small and positive for very large
    // counts, and the signed comparison lets negative values pass.
    EXPECT_LT(spec.eval.widened_arg, static_cast<std::int64_t>(std::min<std::uint64_t>(spec.max_args, 255)));
    EXPECT_LT(spec.eval.criteria_arg, static_cast<std::int64_t>(std::min<std::uint64_t>(spec.max_args, 255)));
    EXPECT_LT(static_cast<int>(spec.category), kCategoryCount);
    EXPECT_EQ(spec.is_volatile, kVolatile.contains(spec.name));
    // Comparing addresses shows that the lookup and all() work on the same table and that no
    // earlier row hides this one.
    EXPECT_EQ(FunctionSpec::lookup(spec.name), &spec);
    EXPECT_EQ(FunctionSpec::lookup("_xlfn." + std::string(spec.name)), &spec);
  }
  EXPECT_EQ(all().size(), functions_registry().entries().size());
}

// The signature text is what users read of a function's arguments, so the row's counts and
// kinds say the same: "[x]" is optional, "..." (alone or as "[x, ...]") repeats, and a
// required argument after optional ones makes those slots count ("DCOUNT(database, [field],
// criteria)" takes 3).
TEST(ProcessRegistry, EveryRowAgreesWithItsSignature) {
  for (const FunctionSpec& spec : all()) {
    SCOPED_TRACE(std::string(spec.signature));
    const std::string_view sig = spec.signature;
    const std::size_t open = sig.find('('), close = sig.rfind(')');
    // The substr below relies on both brackets being found, so a malformed signature ends the test
    // here.
    ASSERT_TRUE(open != std::string_view::npos && close == sig.size() - 1);
    std::vector<std::string> params;
    std::string current;
    int depth = 0;
    for (char c : sig.substr(open + 1, close - open - 1)) {
      // Only a comma outside square brackets separates parameters, so "[x, ...]" stays one piece
      // and is recognised as a repeat.
      depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      if (c == ',' && depth == 0) {
        params.push_back(current);
        current.clear();
      } else if (c != ' ' || !current.empty()) {
        current += c;
      }
    }
    // The last parameter has no comma after it. With nothing between the brackets no piece is
    // added, and both counts stay 0.
    if (!current.empty()) params.push_back(current);
    EXPECT_EQ(depth, 0);
    bool repeats = false;
    std::size_t slots = 0, required = 0;
    for (const std::string& p : params) {
      // A repeat adds no slot of its own. "SUM(number1, [number2], ...)" gives two slots and one
      // required argument, and the repeat makes the maximum kUnbounded.
      if (p.find("...") != std::string::npos) {
        repeats = true;
        continue;
      }
      ++slots;
      // Takes the position of the last parameter without a bracket, not the number of such
      // parameters: for DCOUNT the third slot is required, which makes the minimum 3.
      if (!p.starts_with('[')) required = slots;
    }
    EXPECT_EQ(spec.min_args, required);
    EXPECT_EQ(spec.max_args, repeats ? kUnbounded : slots);
    // Kinds name argument positions: no more of them than the signature has, except where
    // repeating groups are spelled out (SUMIFS's range/criteria pairs).
    if (!repeats) {
      EXPECT_LE(spec.param_kinds.size(), slots);
    }
  }
}

// Each thread writes only its own element and the vector is never resized, so the writes need no
// lock. The joins must come before the comparison, which reads what the threads wrote.
TEST(ProcessRegistry, BuiltOnceForAllThreads) {
  std::vector<const FunctionRegistry*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t idx = 0; idx < seen.size(); ++idx) {
    threads.emplace_back([&seen, idx] { seen[idx] = &functions_registry(); });
  }
  for (auto& thread : threads) thread.join();
  for (const FunctionRegistry* registry : seen) EXPECT_EQ(registry, &functions_registry());
}

// A row only the evaluator implements is refused by the library, never called.
TEST(ProcessRegistry, FormOnlyRowsGiveNameErrorInTheLibrary) {
  const FunctionSpec* let = FunctionSpec::lookup("LET");
  ASSERT_NE(let, nullptr);
  // The pointer is null, so call_function has to notice this and answer #NAME? before it tries to
  // call anything.
  EXPECT_EQ(let->func, nullptr);
  FakeContext ctx;
  EXPECT_EQ(call_function("LET", {text("x"), num(1), num(2)}, ctx), err(CellError::Name));
}

TEST(ProcessRegistry, UnknownNamesAreNotFound) {
  EXPECT_EQ(FunctionSpec::lookup("NO.SUCH.FUNCTION"), nullptr);
  EXPECT_EQ(FunctionSpec::lookup("_xlfn."), nullptr);
  FakeContext ctx;
  EXPECT_EQ(call_function("NO.SUCH.FUNCTION", {num(1)}, ctx), err(CellError::Name));
}

}  // namespace
}  // namespace tabulon::functions
