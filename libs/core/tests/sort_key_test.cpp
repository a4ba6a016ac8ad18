/*
 * Checks that the order used for sorting cell values is one the standard sorts can rely on.
 * mixed_values() supplies values likely to upset such an order, and ValueSortLess, ValueSortKey
 * and compare_for_sort are run over it pair by pair or in triples. The same order is held against
 * Value::compare_empty_last wherever no NaN takes part. The remaining tests sort whole lists and
 * walk the kinds of value in rank order, to pin where empty values, arrays and errors land.
 */
#include "tabulon/core/sort_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tabulon/core/coercion.hpp"

namespace tabulon::core {
namespace {

// The loop gives 41 numbers about 1.5e-15 apart. A comparison with a tolerance near that size
// would call neighbours equal and still tell the two ends, some 6e-14 apart, from each other.
std::vector<Value> mixed_values() {
  std::vector<Value> values;
  // Numbers crowded around rounding boundaries, where a tolerance-based order breaks down.
  for (int i = -20; i <= 20; ++i) values.push_back(Value::number(1.0 + i * 2.2e-16 * 7));
  // 0.1 + 0.2 is not the same double as 0.3, and the two zeros differ only in sign. NaN is neither
  // less nor greater than any number under the built-in <, so it would look equal to all of them
  // unless it is given a place of its own.
  for (double x : {0.1 + 0.2, 0.3, -0.0, 0.0, 1e300, -1e-300, 45366.5, std::nan("")}) {
    values.push_back(Value::number(x));
  }
  // Pairs that differ in case, accent or spelling; the empty text is a different kind from the
  // empty value added below.
  for (std::string_view s : {"apple", "APPLE", "Banana", "é", "z", "", "Straße", "strasse"}) {
    values.push_back(Value::text_from_str(s));
  }
  values.push_back(Value::boolean(true));
  values.push_back(Value::boolean(false));
  values.push_back(Value::error(CellError::NA));
  values.push_back(Value::error(CellError::Div0));
  values.push_back(Value());
  values.push_back(Value::from_array(Array::from_value(Value::number(1))));
  return values;
}

// Checks irreflexivity, asymmetry, and transitivity of both < and equivalence.
template <class Less>
void expect_strict_weak_ordering(const std::vector<Value>& values, Less less) {
  // The work grows with the cube of the list: the 63 mixed values make about 250,000 triples. A
  // failed assertion ends the check at once and prints the indexes of the values at fault.
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_FALSE(less(values[i], values[i])) << i;
    for (std::size_t j = 0; j < n; ++j) {
      const bool ij = less(values[i], values[j]);
      ASSERT_FALSE(ij && less(values[j], values[i])) << i << " " << j;
      for (std::size_t k = 0; k < n; ++k) {
        const bool jk = less(values[j], values[k]);
        if (ij && jk) {
          ASSERT_TRUE(less(values[i], values[k])) << i << " " << j << " " << k;
        }
        // Two values count as equivalent when neither is less than the other, which is how the
        // standard sorts see a tie.
        const bool eq_ij = !ij && !less(values[j], values[i]);
        const bool eq_jk = !jk && !less(values[k], values[j]);
        const bool eq_ik = !less(values[i], values[k]) && !less(values[k], values[i]);
        // This is where a tolerance fails: a ties with b and b with c, but a is less than c.
        if (eq_ij && eq_jk) {
          ASSERT_TRUE(eq_ik) << i << " " << j << " " << k;
        }
      }
    }
  }
}

TEST(SortKey, ComparatorIsAStrictWeakOrdering) {
  expect_strict_weak_ordering(mixed_values(), ValueSortLess{});
}

TEST(SortKey, PrecomputedKeysAgreeWithTheComparator) {
  const auto values = mixed_values();
  for (const auto& a : values) {
    const auto key_a = ValueSortKey::of(a);
    for (const auto& b : values) {
      const auto key_b = ValueSortKey::of(b);
      const auto by_key = key_a <=> key_b;
      const Ordering expected = compare_for_sort(a, b);
      // The two checks fix all three outcomes: when both expectations are false, the keys must tie
      // just as the comparator does.
      EXPECT_EQ(by_key < 0, expected == Ordering::Less);
      EXPECT_EQ(by_key > 0, expected == Ordering::Greater);
    }
  }
}

TEST(SortKey, AgreesWithCompareEmptyLastOutsideNaN) {
  for (const auto& a : mixed_values()) {
    for (const auto& b : mixed_values()) {
      if (std::isnan(a.as_number()) || std::isnan(b.as_number())) continue;
      EXPECT_EQ(compare_for_sort(a, b), Value::compare_empty_last(a, b));
    }
  }
}

TEST(SortKey, SortsLargeShuffledInputSafely) {
  std::vector<Value> values;
  // A fixed seed, so a failure can be repeated.
  std::mt19937_64 rng(7);
  // Doubles near 0.3 lie about 5.6e-17 apart, so 20,000 draws fall on little more than a hundred
  // distinct values: many ties mixed with the smallest differences. An inconsistent comparator can
  // drive std::sort outside the range on such input.
  std::uniform_real_distribution<double> jitter(-3e-15, 3e-15);
  for (int i = 0; i < 20'000; ++i) values.push_back(Value::number(0.3 + jitter(rng)));
  values.push_back(Value());
  values.push_back(Value::text_from_str("x"));
  std::shuffle(values.begin(), values.end(), rng);
  std::sort(values.begin(), values.end(), ValueSortLess{});
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), ValueSortLess{}));
  EXPECT_TRUE(values.back().is_empty());
  EXPECT_TRUE(values[values.size() - 2].is_text());
}

TEST(SortKey, EmptyLastAndErrorsKeepTheirOrder) {
  std::vector<Value> values = {Value(), Value::error(CellError::NA), Value::number(2), Value::error(CellError::Div0),
                               Value::text_from_str("a"), Value::number(1)};
  // Stable, so values that tie keep the order of the input; std::sort would not promise that.
  std::stable_sort(values.begin(), values.end(), ValueSortLess{});
  const std::vector<Value> expected = {Value::number(1), Value::number(2), Value::text_from_str("a"),
                                       Value::error(CellError::NA), Value::error(CellError::Div0), Value()};
  EXPECT_EQ(values, expected);
}

// Kinds in ascending order, as formulas compare them and as sorts rank them: the two differ
// only in where an empty value goes.
TEST(SortKey, KindsRankAsFormulasAndSortsDo) {
  const Value array = Value::from_array(Array::from_value(Value::number(1)));
  const std::vector<Value> kinds = {Value::number(1), Value::text_from_str("a"), Value::boolean(true),
                                    Value::error(CellError::NA)};
  std::vector<Value> compared = kinds, sorted = kinds;
  // Formulas rank an empty value just below an array, while sorts put it after the array, at the
  // very end. Comparing neighbours is enough to pin each chain.
  compared.insert(compared.end(), {Value(), array});
  sorted.insert(sorted.end(), {array, Value()});
  for (std::size_t i = 0; i + 1 < compared.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Value::compare(compared[i], compared[i + 1]), Ordering::Less);
    EXPECT_EQ(Value::compare(compared[i + 1], compared[i]), Ordering::Greater);
    EXPECT_TRUE(ValueSortKey::of(sorted[i]) < ValueSortKey::of(sorted[i + 1]));
    EXPECT_EQ(Value::compare_empty_last(sorted[i], sorted[i + 1]), Ordering::Less);
  }
}

}  // namespace
}  // namespace tabulon::core
