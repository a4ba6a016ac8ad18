/*
 * Sorts the source's columns into measures, dates and categories in one walk over the records,
 * then offers fixed layouts built from the first one or two of each. The layouts are tried in
 * order of preference and the list stops growing when full, so the order of the calls is the
 * ranking. Columns keep their source order within a group, so the leftmost measure and category
 * lead the suggestions.
 */
#include "cmd/pivot/pivot_recommend.hpp"

#include <string>
#include <vector>

#include "cmd/pivot/pivot_items.hpp"

namespace tabulon::engine::pivot {
namespace {

// What the suggestions need of each column, from one walk over the records: whether it
// holds numbers only, and its distinct items until there are more than a category may have.
struct ColumnClass {
  bool seen = false;
  // Assumed until a non-number turns up; a column that stays empty loses it after the walk.
  bool numeric = true;
  bool date = false;
  std::size_t distinct = 0;
};

std::vector<ColumnClass> classify(const model::Workbook& workbook, const PivotSource& fields, std::size_t& records) {
  const std::size_t width = fields.width();
  std::vector<ColumnClass> classes(width);
  std::vector<ItemTable> items;
  items.reserve(width);
  for (std::size_t col = 0; col < width; ++col) items.emplace_back(model::DateGroup::None, fields.formats[col], workbook.date_system);
  records = 0;
  for_each_record(workbook, fields, [&](std::span<const core::Value> record, std::uint32_t ordinal) {
    ++records;
    for (std::size_t col = 0; col < width; ++col) {
      const core::Value& value = record[col];
      ColumnClass& c = classes[col];
      // Blanks leave `numeric` alone, so a number column with gaps is still a measure. They are
      // passed to `intern` like other values.
      if (!value.is_empty()) {
        c.seen = true;
        if (!value.is_number()) c.numeric = false;
      }
      // Past the limit a column is no category: its items are no longer counted.
      if (items[col].items().size() <= kMaxCategoryItems) items[col].intern(value, ordinal);
    }
    return true;
  });
  for (std::size_t col = 0; col < width; ++col) {
    ColumnClass& c = classes[col];
    c.numeric = c.numeric && c.seen;
    // A date format alone is not enough: a text column formatted as a date stays a candidate for
    // category.
    c.date = c.numeric && has_date_section(fields.formats[col]);
    // Counting stops just past the limit, so 1001 here means "more than 1000", not an exact
    // number.
    c.distinct = items[col].items().size();
  }
  return classes;
}

JsonValue sum_of(const std::string& field) { return JsonValue{{"field", field}, {"func", "sum"}}; }

void push_suggestion(JsonValue& list, std::string title, JsonValue rows, JsonValue columns, JsonValue values) {
  // Further suggestions are dropped silently. With two categories, two measures and a date, five
  // layouts are in by the time the average is tried, so it is left out.
  if (list.size() >= kMaxSuggestions) return;
  // The index is the list's size before the insertion, so entries number from 0 without gaps.
  list.push_back({{"index", list.size()},
                  {"title", std::move(title)},
                  {"rows", std::move(rows)},
                  {"columns", std::move(columns)},
                  {"values", std::move(values)}});
}

}  // namespace

JsonValue recommend(const PivotSource& fields, const model::Workbook& workbook) {
  std::size_t read = 0;
  const std::vector<ColumnClass> classes = classify(workbook, fields, read);
  const std::size_t records = std::max<std::size_t>(read, 1);
  std::vector<std::string> measures, dates, categories;
  for (std::size_t col = 0; col < fields.width(); ++col) {
    const std::string& name = fields.names[col];
    const ColumnClass& c = classes[col];
    // Numeric columns are never categories, however few distinct numbers they hold.
    if (c.numeric) {
      (c.date ? dates : measures).push_back(name);
      continue;
    }
    // A column of mostly different texts (names, ids) says nothing as a category; a tiny
    // source is taken as it is.
    if (c.distinct >= 1 && c.distinct <= kMaxCategoryItems && (c.distinct < records || read < 3)) {
      // With 200 records, a column of 200 different ids stays out and one of 4 regions gets in.
      // With only 2 records, two different names are still accepted.
      categories.push_back(name);
    }
  }
  const auto one = [](const std::string& text) { return JsonValue::array({JsonValue(text)}); };
  const JsonValue none = JsonValue::array();
  JsonValue list = JsonValue::array();
  if (!categories.empty() && !measures.empty()) {
    push_suggestion(list, "Sum of " + measures[0] + " by " + categories[0], one(categories[0]), none,
                    JsonValue::array({sum_of(measures[0])}));
  }
  if (categories.size() >= 2 && !measures.empty()) {
    push_suggestion(list, "Sum of " + measures[0] + " by " + categories[0] + " and " + categories[1],
                    one(categories[0]), one(categories[1]), JsonValue::array({sum_of(measures[0])}));
  }
  if (!dates.empty() && !measures.empty()) {
    push_suggestion(list, "Sum of " + measures[0] + " by " + dates[0] + " (quarters)",
                    JsonValue::array({JsonValue{{"field", dates[0]}, {"group", "quarters"}}}), none,
                    JsonValue::array({sum_of(measures[0])}));
  }
  if (!categories.empty() && measures.size() >= 2) {
    push_suggestion(list, "Sum of " + measures[0] + " and " + measures[1] + " by " + categories[0],
                    one(categories[0]), none, JsonValue::array({sum_of(measures[0]), sum_of(measures[1])}));
  }
  // Needs no measure, so a source of texts alone still gets a suggestion.
  if (!categories.empty()) {
    push_suggestion(list, "Count of " + categories[0] + " by " + categories[0], one(categories[0]), none,
                    JsonValue::array({JsonValue{{"field", categories[0]}, {"func", "count"}}}));
  }
  if (categories.size() >= 2 && !measures.empty()) {
    push_suggestion(list, "Average of " + measures[0] + " by " + categories[1], one(categories[1]), none,
                    JsonValue::array({JsonValue{{"field", measures[0]}, {"func", "average"}}}));
  }
  // The fallback for a source of plain numbers: a single total without row or column fields.
  if (categories.empty() && dates.empty() && !measures.empty()) {
    push_suggestion(list, "Sum of " + measures[0], none, none, JsonValue::array({sum_of(measures[0])}));
  }
  return list;
}

}  // namespace tabulon::engine::pivot
