#include "cmd/pivot/pivot_recommend.hpp"

#include <string>
#include <vector>

#include "cmd/pivot/pivot_items.hpp"

namespace tabulon::engine::pivot {
namespace {

// Distinct items of a column, counted until there are more than `limit`.
std::size_t distinct_count(const model::Workbook& workbook, const PivotSource& source, std::size_t column,
                           std::size_t limit) {
  ItemTable table(model::DateGroup::None, source.formats[column], workbook.date_system);
  const std::size_t records = source.record_count();
  for (std::size_t i = 0; i < records && table.items().size() <= limit; ++i) {
    table.intern(source.record(i)[column], static_cast<std::uint32_t>(i));
  }
  return table.items().size();
}

JsonValue sum_of(const std::string& field) { return JsonValue{{"field", field}, {"func", "sum"}}; }

void push_suggestion(JsonValue& list, std::string title, JsonValue rows, JsonValue columns, JsonValue values) {
  if (list.size() >= kMaxSuggestions) return;
  list.push_back({{"index", list.size()},
                  {"title", std::move(title)},
                  {"rows", std::move(rows)},
                  {"columns", std::move(columns)},
                  {"values", std::move(values)}});
}

}  // namespace

JsonValue recommend(const PivotSource& source, const model::Workbook& workbook) {
  const std::size_t records = std::max<std::size_t>(source.record_count(), 1);
  std::vector<std::string> measures, dates, categories;
  for (std::size_t col = 0; col < source.width(); ++col) {
    const std::string& name = source.names[col];
    if (source.numeric[col]) {
      (source.dates[col] ? dates : measures).push_back(name);
      continue;
    }
    // A column of mostly different texts (names, ids) says nothing as a category; a tiny
    // source is taken as it is.
    const std::size_t count = distinct_count(workbook, source, col, kMaxCategoryItems);
    if (count >= 1 && count <= kMaxCategoryItems && (count < records || source.record_count() < 3)) {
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
  if (!categories.empty()) {
    push_suggestion(list, "Count of " + categories[0] + " by " + categories[0], one(categories[0]), none,
                    JsonValue::array({JsonValue{{"field", categories[0]}, {"func", "count"}}}));
  }
  if (categories.size() >= 2 && !measures.empty()) {
    push_suggestion(list, "Average of " + measures[0] + " by " + categories[1], one(categories[1]), none,
                    JsonValue::array({JsonValue{{"field", measures[0]}, {"func", "average"}}}));
  }
  if (categories.empty() && dates.empty() && !measures.empty()) {
    push_suggestion(list, "Sum of " + measures[0], none, none, JsonValue::array({sum_of(measures[0])}));
  }
  return list;
}

}  // namespace tabulon::engine::pivot
