// PIVOTBY: row keys down the left, column keys across the top, one block of aggregates
// (one per values column) for every pair, with a total row and a total column.
//
//                 | 2023      | 2024      | Total       <- one header row per column field
//   (Region)      | Value 1 … | Value 1 … | Value 1 …   <- when 2+ values columns or headers shown
//   a             | agg       | agg       | agg of a
//   b             |  (blank)  | agg       | agg of b    <- a pair that never occurs is blank
//   Total         | agg 2023  | agg 2024  | agg of all
//
// The grid's size is known from the key counts and is checked before anything is built.
#include <optional>
#include <unordered_map>

#include "groupby_core.hpp"

namespace tabulon::functions::grouping {
namespace {

struct Options {
  std::optional<std::int64_t> field_headers;
  std::int64_t row_total_depth = 1;
  std::int64_t row_sort_order = 1;
  std::int64_t col_total_depth = 1;
  std::int64_t col_sort_order = 1;
  std::optional<Block> filter;
};

ArgResult<Options> read_options(std::span<const FunctionArg> args) {
  Options options;
  TB_TRY(options.field_headers, arg_int_opt(args, 4));
  std::int64_t* const numbers[] = {&options.row_total_depth, &options.row_sort_order,
                                   &options.col_total_depth, &options.col_sort_order};
  for (std::size_t i = 0; i < 4; ++i) {
    TB_TRY(const auto number, arg_int_opt(args, 5 + i));
    if (number) *numbers[i] = *number;
  }
  TB_TRY(std::optional<Block> filter, arg_array_opt(args, 9));
  if (filter) options.filter.emplace(std::move(*filter));
  return options;
}

// A sort order counts only when it names a key column; otherwise keys sort ascending.
std::int64_t key_sort_order(std::int64_t order, std::size_t key_cols) {
  const std::uint64_t magnitude = order < 0 ? static_cast<std::uint64_t>(-order) : static_cast<std::uint64_t>(order);
  return magnitude <= key_cols ? order : 0;
}

// One side's distinct keys: the group of each included row, the rows of each group and
// the groups in output order.
struct Side {
  KeyGroups groups;
  std::vector<std::size_t> group_of;
  std::optional<GroupMembers> members;
  std::vector<std::size_t> order;

  Side(const Block& keys, std::span<const std::size_t> rows, std::int64_t sort_order) : groups(keys) {
    group_of.reserve(rows.size());
    for (const std::size_t row : rows) group_of.push_back(groups.add(row));
    members.emplace(rows, group_of, groups.count());
    order = distinct_sorted_keys(keys, groups, key_sort_order(sort_order, keys.cols()));
  }
};

constexpr std::size_t kTotal = static_cast<std::size_t>(-1);  // the total row or slot

class Pivot {
 public:
  Pivot(const Block& row_keys, const Block& col_keys, const Block& values, const GroupingInput& input,
        const Options& options)
      : row_keys_(row_keys), col_keys_(col_keys), values_(values), input_(input),
        rows_(row_keys, input.rows, options.row_sort_order),
        cols_(col_keys, input.rows, options.col_sort_order) {
    slots_.reserve(cols_.order.size() + 1);
    if (options.col_total_depth < 0) slots_.push_back(kTotal);
    for (const std::size_t group : cols_.order) slots_.push_back(group);
    if (options.col_total_depth > 0) slots_.push_back(kTotal);
  }

  [[nodiscard]] std::size_t row_group_count() const noexcept { return rows_.order.size(); }
  [[nodiscard]] std::size_t slot_count() const noexcept { return slots_.size(); }

  // The pairs of keys that occur, and their rows.
  void index_pairs() {
    const std::size_t col_count = cols_.groups.count();
    std::vector<std::size_t> pair_of;
    pair_of.reserve(input_.rows.size());
    pairs_.reserve(input_.rows.size());
    for (std::size_t i = 0; i < input_.rows.size(); ++i) {
      const std::uint64_t key = static_cast<std::uint64_t>(rows_.group_of[i]) * col_count + cols_.group_of[i];
      pair_of.push_back(pairs_.try_emplace(key, pairs_.size()).first->second);
    }
    pair_members_.emplace(input_.rows, pair_of, pairs_.size());
  }

  void add_column_headers(std::vector<Value>& cells, std::size_t value_cols) const {
    const Value total = Value::text_from_str("Total");
    for (std::size_t field = 0; field < col_keys_.cols(); ++field) {
      cells.insert(cells.end(), row_keys_.cols(), Value());
      for (const std::size_t slot : slots_) {
        const Value& label = slot == kTotal ? (field == 0 ? total : kEmpty)
                                            : col_keys_.at(cols_.groups.first_row(slot), field);
        cells.insert(cells.end(), value_cols, label);
      }
    }
  }

  void add_value_headers(std::vector<Value>& cells) const {
    if (input_.show_headers) {
      cells.insert(cells.end(), input_.key_headers.begin(),
                   input_.key_headers.begin() + static_cast<std::ptrdiff_t>(row_keys_.cols()));
    } else {
      cells.insert(cells.end(), row_keys_.cols(), Value());
    }
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      cells.insert(cells.end(), input_.value_headers.begin(), input_.value_headers.end());
    }
  }

  // One body row: the row key (or Total), then a block per slot.
  void add_row(std::vector<Value>& cells, std::size_t row_group, const Aggregator& how,
               FunctionContext& ctx) const {
    if (row_group == kTotal) {
      cells.push_back(Value::text_from_str("Total"));
      cells.insert(cells.end(), row_keys_.cols() - 1, Value());
    } else {
      const auto key = row_keys_.row(rows_.groups.first_row(row_group));
      cells.insert(cells.end(), key.begin(), key.end());
    }
    for (const std::size_t slot : slots_) {
      const std::span<const std::size_t> rows = block_rows(row_group, slot);
      for (std::size_t col = 0; col < values_.cols(); ++col) {
        cells.push_back(rows.empty() ? Value() : how(GroupCells(values_, rows, col), ctx));
      }
    }
  }

  [[nodiscard]] const std::vector<std::size_t>& row_order() const noexcept { return rows_.order; }

 private:
  [[nodiscard]] std::span<const std::size_t> block_rows(std::size_t row_group, std::size_t slot) const {
    if (row_group == kTotal && slot == kTotal) return input_.rows;
    if (slot == kTotal) return rows_.members->of(row_group);
    if (row_group == kTotal) return cols_.members->of(slot);
    const auto found = pairs_.find(static_cast<std::uint64_t>(row_group) * cols_.groups.count() + slot);
    if (found == pairs_.end()) return {};
    return pair_members_->of(found->second);
  }

  inline static const Value kEmpty{};
  const Block& row_keys_;
  const Block& col_keys_;
  const Block& values_;
  const GroupingInput& input_;
  Side rows_;
  Side cols_;
  std::vector<std::size_t> slots_;  // column groups in order, kTotal for the total column
  std::unordered_map<std::uint64_t, std::size_t> pairs_;
  std::optional<GroupMembers> pair_members_;
};

FnResult pivotby(std::span<const FunctionArg> args, FunctionContext& ctx) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (args[i].value.is_error()) return std::unexpected(args[i].value.as_error());
  }
  const Block row_keys(args[0].value);
  const Block col_keys(args[1].value);
  const Block values(args[2].value);
  TB_TRY(const Aggregator how, parse_aggregation(args[3].value));
  TB_TRY(const Options options, read_options(args));
  // Argument 11 (relative_to) is accepted and has no effect.

  const Block* key_blocks[] = {&row_keys, &col_keys};
  const Block* filter = options.filter ? &*options.filter : nullptr;
  TB_TRY(const GroupingInput input, prepare_grouping(key_blocks, values, options.field_headers, filter));

  Pivot pivot(row_keys, col_keys, values, input, options);
  const std::size_t value_cols = values.cols();
  const bool value_header_row = value_cols >= 2 || input.show_headers;
  const std::size_t header_rows = col_keys.cols() + (value_header_row ? 1 : 0);
  const std::size_t total_rows = options.row_total_depth != 0 ? 1 : 0;
  const std::size_t height = header_rows + pivot.row_group_count() + total_rows;
  std::size_t blocks = 0;
  if (__builtin_mul_overflow(pivot.slot_count(), value_cols, &blocks)) return std::unexpected(CellError::Num);
  TB_TRY(const std::size_t count, dynamic::checked_cells(height, row_keys.cols() + blocks));

  pivot.index_pairs();
  std::vector<Value> cells;
  cells.reserve(count);
  pivot.add_column_headers(cells, value_cols);
  if (value_header_row) pivot.add_value_headers(cells);
  if (total_rows == 1 && options.row_total_depth < 0) pivot.add_row(cells, kTotal, how, ctx);
  for (const std::size_t group : pivot.row_order()) pivot.add_row(cells, group, how, ctx);
  if (total_rows == 1 && options.row_total_depth > 0) pivot.add_row(cells, kTotal, how, ctx);
  return array_result(height, row_keys.cols() + blocks, std::move(cells));
}

}  // namespace
}  // namespace tabulon::functions::grouping

namespace tabulon::functions::dynamic {

Value fn_pivotby(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(grouping::pivotby(args, ctx));
}

}  // namespace tabulon::functions::dynamic
