// GROUPBY: one row per distinct key of row_fields, the key then one aggregate per values
// column, with an optional header row and a grand-total row.
//
//   header row      Field 1 | Value 1          (shown in header modes 2 and 3)
//   total (< 0)     Total   | all rows         (total_depth negative: first)
//   group rows      key     | aggregate ...    (sorted by key, or by one output column)
//   total (> 0)     Total   | all rows         (total_depth positive: last)
#include "dynamic_sort_keys.hpp"
#include "groupby_core.hpp"

namespace tabulon::functions::grouping {
namespace {

// The options that follow the function argument, read in argument order.
struct GroupOptions {
  std::optional<std::int64_t> field_headers;
  std::int64_t total_depth = 1;
  std::int64_t sort_order = 1;
  std::optional<Block> filter;
};

ArgResult<GroupOptions> read_group_options(std::span<const FunctionArg> args) {
  GroupOptions options;
  TB_TRY(options.field_headers, arg_int_opt(args, 3));
  TB_TRY(const auto total_depth, arg_int_opt(args, 4));
  TB_TRY(const auto sort_order, arg_int_opt(args, 5));
  options.total_depth = total_depth.value_or(1);
  options.sort_order = sort_order.value_or(1);
  TB_TRY(std::optional<Block> filter, arg_array_opt(args, 6));
  if (filter) options.filter.emplace(std::move(*filter));
  return options;
}

std::uint64_t magnitude(std::int64_t x) {
  return x < 0 ? static_cast<std::uint64_t>(-x) : static_cast<std::uint64_t>(x);
}

// Reorders the group rows (each `width` cells, from `first` on) by their cell at `column`:
// a stable sort, so rows with equal cells keep the key order.
void sort_rows_by_column(std::vector<Value>& cells, std::size_t first, std::size_t count,
                         std::size_t width, std::size_t column, int direction) {
  const int directions[] = {direction};
  const std::vector<std::size_t> order = dynamic::stable_sort_order(
      count, directions,
      [&](std::size_t row, std::size_t) -> const Value& { return cells[first + row * width + column]; });
  std::vector<Value> sorted;
  sorted.reserve(count * width);
  for (const std::size_t row : order) {
    for (std::size_t col = 0; col < width; ++col) sorted.push_back(std::move(cells[first + row * width + col]));
  }
  std::move(sorted.begin(), sorted.end(), cells.begin() + static_cast<std::ptrdiff_t>(first));
}

FnResult groupby(std::span<const FunctionArg> args, FunctionContext& ctx) {
  if (args[0].value.is_error()) return std::unexpected(args[0].value.as_error());
  if (args[1].value.is_error()) return std::unexpected(args[1].value.as_error());
  const Block keys(args[0].value);
  const Block values(args[1].value);
  TB_TRY(const Aggregator how, parse_aggregation(args[2].value));
  TB_TRY(const GroupOptions options, read_group_options(args));
  // Argument 8 (field_relationship) is accepted and has no effect.

  const Block* key_blocks[] = {&keys};
  const Block* filter = options.filter ? &*options.filter : nullptr;
  TB_TRY(const GroupingInput input, prepare_grouping(key_blocks, values, options.field_headers, filter));

  KeyGroups groups(keys);
  std::vector<std::size_t> group_of;
  group_of.reserve(input.rows.size());
  for (const std::size_t row : input.rows) group_of.push_back(groups.add(row));
  const GroupMembers members(input.rows, group_of, groups.count());
  const std::size_t key_cols = keys.cols();
  const bool sort_by_key = magnitude(options.sort_order) <= key_cols;
  const std::vector<std::size_t> order =
      distinct_sorted_keys(keys, groups, sort_by_key ? options.sort_order : 0);

  const std::size_t width = key_cols + values.cols();
  const std::size_t header_rows = input.show_headers ? 1 : 0;
  const std::size_t total_rows = options.total_depth != 0 ? 1 : 0;
  const std::size_t height = header_rows + order.size() + total_rows;
  if (height == 0) return std::unexpected(CellError::Calc);
  TB_TRY(const std::size_t count, dynamic::checked_cells(height, width));

  std::vector<Value> cells;
  cells.reserve(count);
  if (input.show_headers) {
    cells.insert(cells.end(), input.key_headers.begin(), input.key_headers.end());
    cells.insert(cells.end(), input.value_headers.begin(), input.value_headers.end());
  }
  const auto add_total = [&] {
    cells.push_back(Value::text_from_str("Total"));
    cells.insert(cells.end(), key_cols - 1, Value());
    for (std::size_t col = 0; col < values.cols(); ++col) {
      cells.push_back(how(GroupCells(values, input.rows, col), ctx));
    }
  };
  if (total_rows == 1 && options.total_depth < 0) add_total();
  const std::size_t first_group_cell = cells.size();
  for (const std::size_t group : order) {
    const auto key = keys.row(groups.first_row(group));
    cells.insert(cells.end(), key.begin(), key.end());
    for (std::size_t col = 0; col < values.cols(); ++col) {
      cells.push_back(how(GroupCells(values, members.of(group), col), ctx));
    }
  }
  const std::uint64_t sort_column = magnitude(options.sort_order);
  if (!sort_by_key && sort_column <= width) {
    sort_rows_by_column(cells, first_group_cell, order.size(), width,
                        static_cast<std::size_t>(sort_column - 1), options.sort_order < 0 ? -1 : 1);
  }
  if (total_rows == 1 && options.total_depth > 0) add_total();
  return array_result(height, width, std::move(cells));
}

}  // namespace

}  // namespace tabulon::functions::grouping

namespace tabulon::functions::dynamic {

Value fn_groupby(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(grouping::groupby(args, ctx));
}

}  // namespace tabulon::functions::dynamic
