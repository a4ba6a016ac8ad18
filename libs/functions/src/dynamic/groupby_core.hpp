// The grouping core of GROUPBY, PIVOTBY and UNIQUE: the aggregation argument and its
// application to a group, key equality and distinct keys, and the preparation of the
// headers and the rows that take part.
//
//   TB_TRY(const Aggregator how, parse_aggregation(args[2].value));   // 9, "SUM", "_xlfn.SUM"
//   KeyGroups groups(keys);
//   for (std::size_t row : input.rows) group_of.push_back(groups.add(row));
//   Value total = how(GroupCells(values, input.rows, 0), ctx);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "dynamic_common.hpp"

namespace tabulon::functions::grouping {

using dynamic::Block;

/// The twelve built-in aggregations.
enum class Aggregation : std::uint8_t {
  Sum, Average, Count, CountA, Max, Min, Product, Median, StDev, StDevP, Var, VarP,
};

/// The cells one aggregate is taken over: column `col` of `values` at the listed rows, read
/// in place. Valid while the block and the row list live.
class GroupCells {
 public:
  GroupCells(const Block& values, std::span<const std::size_t> rows, std::size_t col) noexcept
      : values_(&values), rows_(rows), col_(col) {}

  [[nodiscard]] std::size_t size() const noexcept { return rows_.size(); }
  [[nodiscard]] const Value& operator[](std::size_t i) const noexcept {
    return values_->at(rows_[i], col_);
  }

 private:
  const Block* values_;
  std::span<const std::size_t> rows_;
  std::size_t col_;
};

/// How a group's cells become one result cell: a built-in aggregation, or a registered
/// worksheet function called with the cells as one referenced column.
///
/// This is the one place that applies the function argument; a further kind of aggregator
/// (a lambda value, for one) is one more alternative here and in parse_aggregation.
class Aggregator {
 public:
  explicit Aggregator(Aggregation builtin) noexcept : how_(builtin) {}
  explicit Aggregator(const FunctionSpec& function) noexcept : how_(&function) {}

  /// The group's result cell: a number or an error value (or, for a worksheet function,
  /// whatever one-cell value it gives; an array of more cells is #CALC!).
  [[nodiscard]] Value operator()(const GroupCells& cells, FunctionContext& ctx) const;

 private:
  std::variant<Aggregation, const FunctionSpec*> how_;
};

/// The function argument: a code (1-12, 101-111), a name ("SUM", "_xlfn.STDEV.S", in any
/// letter case) or the name of another registered worksheet function as text; an array by
/// its first cell. An error argument gives its error, anything else #VALUE!.
[[nodiscard]] ArgResult<Aggregator> parse_aggregation(const Value& function);

/// A built-in aggregation over the cells: numbers are aggregated, the first error is the
/// result (Count skips errors, CountA counts every non-empty cell).
[[nodiscard]] Value aggregate(Aggregation kind, const GroupCells& cells);

/// Distinct key tuples, each tuple a row of a key block. Two tuples are the same key when,
/// cell by cell, both are empty, both numbers with the same bits (-0 as 0), both texts equal
/// without regard to case, both the same logical or both the same error; an array cell
/// stands for its first cell. Compared cell by cell, so no text content can merge rows.
class KeyGroups {
 public:
  explicit KeyGroups(const Block& keys) : keys_(&keys) {}

  /// The group of row `row`: an existing one with the same key, else a new one, numbered
  /// from 0 in first-seen order.
  std::size_t add(std::size_t row);

  [[nodiscard]] std::size_t count() const noexcept { return first_rows_.size(); }
  /// The row that opened a group (its key as shown).
  [[nodiscard]] std::size_t first_row(std::size_t group) const noexcept { return first_rows_[group]; }

 private:
  [[nodiscard]] bool same_key(std::size_t row_a, std::size_t row_b) const;
  void grow();

  /// One place of the open-addressing index: the group's hash (its high half), so that
  /// most probes settle without reading the group, and the group plus one (0: free).
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t group = 0;
  };

  const Block* keys_;
  std::vector<std::size_t> first_rows_;
  std::vector<std::uint64_t> hashes_;  // per group, for growing the index
  std::vector<Slot> slots_;
};

/// The rows of every group, ascending within each group.
class GroupMembers {
 public:
  /// `rows[i]` belongs to group `group_of[i]`; `rows` ascending.
  GroupMembers(std::span<const std::size_t> rows, std::span<const std::size_t> group_of,
               std::size_t group_count);

  [[nodiscard]] std::span<const std::size_t> of(std::size_t group) const noexcept {
    return std::span<const std::size_t>(rows_).subspan(starts_[group],
                                                       starts_[group + 1] - starts_[group]);
  }

 private:
  std::vector<std::size_t> rows_;
  std::vector<std::size_t> starts_;
};

/// The groups in output order: when 0 < |sort_order| <= key columns, by that column first
/// (descending for a negative order); then ascending by all key columns; ties keep their
/// first-seen order. Empty key cells come last in both directions.
[[nodiscard]] std::vector<std::size_t> distinct_sorted_keys(const Block& keys,
                                                            const KeyGroups& groups,
                                                            std::int64_t sort_order);

/// What prepare_grouping settles.
struct GroupingInput {
  std::vector<Value> key_headers;    // one per column of the key blocks, in order
  std::vector<Value> value_headers;  // one per values column
  std::vector<std::size_t> rows;     // the data rows that take part, ascending
  bool show_headers = false;
};

/// Checks the key blocks against the values, settles the header mode (given, or detected
/// from the values when `field_headers` is nothing), builds the headers and applies the
/// filter. #VALUE! for a row-count mismatch or a mode outside 0..3; a filter cell that
/// does not read as a logical fails with its error.
[[nodiscard]] ArgResult<GroupingInput> prepare_grouping(std::span<const Block* const> keys,
                                                        const Block& values,
                                                        std::optional<std::int64_t> field_headers,
                                                        const Block* filter);

/// An optional whole-number argument: nothing when not supplied, its error, #NUM! when not
/// finite or above 1e15 in magnitude, else truncated toward zero.
[[nodiscard]] ArgResult<std::optional<std::int64_t>> arg_int_opt(std::span<const FunctionArg> args,
                                                                 std::size_t i);
/// An optional array argument: nothing when not supplied, its error, else its block.
[[nodiscard]] ArgResult<std::optional<Block>> arg_array_opt(std::span<const FunctionArg> args,
                                                            std::size_t i);

}  // namespace tabulon::functions::grouping
