// Item keys, labels and sort positions, and their order under each sort.
#include <gtest/gtest.h>

#include <algorithm>

#include "cmd/pivot/pivot_items.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::Value;
using model::DateGroup;
using model::PivotSort;

constexpr auto k1900 = core::DateSystem::D1900;

// Serials of 2023-01-05, 2024-01-05, 2023-02-10 and 2024-03-31 in the 1900 system.
constexpr double kJan5th2023 = 44931, kJan5th2024 = 45296, kFeb10th2023 = 44967, kMar31st2024 = 45382;

// Checks that each kind of value gets a key whose first letter names its kind: n for a number, g
// for a date group, t for text, l for a logical, e for an error and b for a blank. The key folds
// the case of text while the label keeps it, so NORTH has the key "tnorth" but still shows as
// NORTH.
TEST(PivotItems, LabelsAndKeys) {
  struct Case {
    Value value;
    DateGroup group;
    std::string_view format;
    std::string_view key, label;
    std::uint8_t sort_class;
  };
  // A day's key holds month and day but no year: 5 January gives 105, read as 1 then 05. Values
  // that can't be grouped, here -5 and the blank, fall back to the key and label they would have
  // ungrouped.
  const Case kCases[] = {
      {Value::number(1234.5), DateGroup::None, "#,##0.0", "n1234.5", "1,234.5", kClassNumber},
      {Value::number(kJan5th2023), DateGroup::Days, "m/d/yyyy", "g105", "5-Jan", kClassNumber},
      {Value::number(kFeb10th2023), DateGroup::Quarters, "General", "g1", "Qtr1", kClassNumber},
      {Value::number(kMar31st2024), DateGroup::Months, "General", "g3", "Mar", kClassNumber},
      {Value::number(kMar31st2024), DateGroup::Years, "General", "g2024", "2024", kClassNumber},
      {Value::number(-5), DateGroup::Years, "General", "n-5", "-5", kClassNumber},  // no date serial
      {Value::text_from_str("NORTH"), DateGroup::None, "General", "tnorth", "NORTH", kClassText},
      {Value::boolean(true), DateGroup::None, "General", "lTRUE", "TRUE", kClassLogical},
      {Value::error(core::CellError::Div0), DateGroup::None, "General", "e#DIV/0!", "#DIV/0!", kClassError},
      {Value(), DateGroup::Days, "General", "b", "(blank)", kClassBlank},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The last argument is the record the value came from; it must come back as first_record.
    const PivotItem item = item_label(c.value, c.group, c.format, k1900, 3);
    EXPECT_EQ(item.key, c.key);
    EXPECT_EQ(item.label, c.label);
    EXPECT_EQ(item.sort_class, c.sort_class);
    EXPECT_EQ(item.first_record, 3u);
  }
  // An ungrouped number keeps its numeric value although its label is formatted. A grouped date
  // becomes the text of its label, so its order has to come from sort_number instead.
  const PivotItem plain = item_label(Value::number(1234.5), DateGroup::None, "#,##0.0", k1900, 0);
  EXPECT_TRUE(plain.plain_number);
  EXPECT_EQ(plain.value, Value::number(1234.5));
  const PivotItem grouped = item_label(Value::number(kJan5th2023), DateGroup::Days, "General", k1900, 0);
  EXPECT_FALSE(grouped.plain_number);
  EXPECT_EQ(grouped.value, Value::text_from_str("5-Jan"));
  EXPECT_EQ(grouped.sort_number, 105);
}

// Two values share an item exactly when their keys match; intern returns that item's index in
// items().
TEST(PivotItems, TablesMergeEqualKeys) {
  ItemTable days(DateGroup::Days, "m/d/yyyy", k1900);
  // The same day in two years: both keys are g105.
  EXPECT_EQ(days.intern(Value::number(kJan5th2023), 0), days.intern(Value::number(kJan5th2024), 1));
  ItemTable quarters(DateGroup::Quarters, "General", k1900);
  EXPECT_EQ(quarters.intern(Value::number(kFeb10th2023), 0), quarters.intern(Value::number(kMar31st2024), 1));

  ItemTable texts(DateGroup::None, "General", k1900);
  // Interned in a statement of its own, because the order in which a macro's two arguments are
  // evaluated isn't fixed and the label check below needs North to be seen first.
  const std::uint32_t north = texts.intern(Value::text_from_str("North"), 0);
  EXPECT_EQ(texts.intern(Value::text_from_str("NORTH"), 1), north);
  EXPECT_EQ(texts.items()[north].label, "North");  // as first seen
  EXPECT_EQ(texts.intern(Value(), 2), texts.intern(Value(), 3));
  // The kind letter keeps the number 1 (n1) apart from the text "1" (t1).
  EXPECT_NE(texts.intern(Value::number(1), 4), texts.intern(Value::text_from_str("1"), 5));
  // Six calls leave four items: North, the blank, the number 1 and the text "1".
  EXPECT_EQ(texts.items().size(), 4u);
}

// A file's groups: numbers fall in bands from start to end (the ends included, the outer
// items below and above them), and items grouped by hand go to their group by label or, for a
// number, its general form; anything else keeps its own item.
TEST(PivotItems, FileGroupsTakeTheirItems) {
  model::PivotItemGroups bands;
  // Start 0, end 49, step 10: five bands plus the two outer items make the seven labels below.
  // 9.99 is still in the first band, and 49.5 is past the end, so it takes the last label even
  // though that reads ">50".
  bands.bands = model::PivotItemGroups::Bands{0, 49, 10};
  bands.labels = {"<0", "0-9", "10-19", "20-29", "30-39", "40-49", ">50"};
  ItemTable banded(DateGroup::None, "General", k1900, std::make_shared<const model::PivotItemGroups>(bands));
  const std::pair<Value, std::string> kBanded[] = {
      {Value::number(-0.5), "<0"},     {Value::number(0), "0-9"},     {Value::number(9.99), "0-9"},
      {Value::number(10), "10-19"},    {Value::number(49), "40-49"},  {Value::number(49.5), ">50"},
      {Value::text_from_str("n/a"), "n/a"}, {Value(), "(blank)"}};
  for (const auto& [value, label] : kBanded) {
    EXPECT_EQ(banded.items()[banded.intern(value, 0)].label, label) << value.to_display_text();
  }
  EXPECT_EQ(banded.intern(Value::number(11), 1), banded.intern(Value::number(19), 2));

  model::PivotItemGroups by_hand;
  by_hand.members = {{"East", "Group1"}, {"North", "Group1"}, {"7", "Sevens"}};
  by_hand.labels = {"Group1", "Sevens"};
  ItemTable grouped(DateGroup::None, "0.00", k1900, std::make_shared<const model::PivotItemGroups>(by_hand));
  // Lower case on purpose: the member is listed as "North", so the lookup must ignore case.
  const std::uint32_t group1 = grouped.intern(Value::text_from_str("north"), 0);
  EXPECT_EQ(grouped.items()[group1].label, "Group1");
  EXPECT_EQ(grouped.intern(Value::text_from_str("East"), 1), group1);
  EXPECT_EQ(grouped.items()[grouped.intern(Value::number(7), 2)].label, "Sevens");  // shown as "7.00"
  EXPECT_EQ(grouped.items()[grouped.intern(Value::text_from_str("West"), 3)].label, "West");
}

TEST(PivotItems, ManyTextsKeepTheirItemsAcrossCase) {
  ItemTable texts(DateGroup::None, "General", k1900);
  std::vector<std::uint32_t> first;
  // Every text goes in before any is looked up again, so the lookups below run against a full
  // table. Indexes must be dense and follow first appearance, which is why first[i] equals i.
  for (int i = 0; i < 3000; ++i) first.push_back(texts.intern(Value::text_from_string("Item " + std::to_string(i)), i));
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(first[i], i) << i;
    ASSERT_EQ(texts.intern(Value::text_from_string("ITEM " + std::to_string(i)), 3000 + i), first[i]) << i;
    ASSERT_EQ(texts.intern(Value::text_from_string("Item " + std::to_string(i)), 6000 + i), first[i]) << i;
  }
  EXPECT_EQ(texts.items().size(), 3000u);
  EXPECT_EQ(texts.items()[2999].label, "Item 2999");
}

// The lengths sit around eight bytes: "abcdefgh" and "abcdefghi" agree in their first eight, so a
// comparison that stopped there would call them equal. Digits get no numeric treatment, so "key 9"
// sorts after "key 100000".
TEST(PivotItems, TextsOrderByteWiseAroundTheirFirstEightBytes) {
  const std::vector<std::string> texts = {"a",        "ab",        "abcdefg",  "abcdefgh", "abcdefghi",
                                          "abcdefgi", "abcdefgh a", "key 10",   "key 9",    "key 100000",
                                          "\xc3\xa9t\xc3\xa9", "zzzzzzzzzz", "a b"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const PivotItem x = item_label(Value::text_from_str(a), DateGroup::None, "General", k1900, 0);
      const PivotItem y = item_label(Value::text_from_str(b), DateGroup::None, "General", k1900, 1);
      const int bytes = x.sort_text.compare(y.sort_text);
      // string::compare may return any negative or positive number, so it is reduced to -1, 0 or
      // 1, the exact results expected of compare_items. Each pair is tried both ways round, and
      // each text against itself.
      EXPECT_EQ(compare_items(x, y, PivotSort::Asc), bytes < 0 ? -1 : (bytes > 0)) << a << " / " << b;
    }
  }
}

TEST(PivotItems, OrderUnderEachSort) {
  std::vector<PivotItem> items;
  const Value values[] = {Value(), Value::text_from_str("b"), Value::number(2), Value::boolean(false),
                          Value::error(core::CellError::NA), Value::number(-0.0), Value::number(0),
                          Value::text_from_str("A")};
  std::uint32_t record = 0;
  for (const Value& v : values) items.push_back(item_label(v, DateGroup::None, "General", k1900, record++));
  auto labels = [&](PivotSort sort) {
    // A fresh copy each time, so every sort starts from first-seen order.
    std::vector<PivotItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const PivotItem& a, const PivotItem& b) { return compare_items(a, b, sort) < 0; });
    std::vector<std::string> out;
    for (const PivotItem& item : sorted) out.push_back(item.key);
    return out;
  };
  EXPECT_EQ(labels(PivotSort::Asc),
            (std::vector<std::string>{"n-0", "n0", "n2", "ta", "tb", "lFALSE", "e#N/A", "b"}));
  // The exact reverse of ascending, blanks included. -0 was entered before 0, so a stable sort
  // would leave it first if the two tied; n0 ahead of n-0 shows that they don't.
  EXPECT_EQ(labels(PivotSort::Desc),
            (std::vector<std::string>{"b", "e#N/A", "lFALSE", "tb", "ta", "n2", "n0", "n-0"}));
  // Without a sort the items stay in the order of their records.
  EXPECT_EQ(labels(PivotSort::None),
            (std::vector<std::string>{"b", "tb", "n2", "lFALSE", "e#N/A", "n-0", "n0", "ta"}));
}

}  // namespace
}  // namespace tabulon::engine::pivot
