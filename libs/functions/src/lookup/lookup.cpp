// The lookup-and-reference family: VLOOKUP, HLOOKUP, LOOKUP and MATCH here, XLOOKUP and
// XMATCH in lookup_xlookup.cpp, the reference functions in reference.cpp.
#include <cmath>

#include "lookup_functions.hpp"
#include "lookup_search.hpp"
#include "tabulon/functions/lookup_index.hpp"

namespace tabulon::functions {
namespace {

using namespace lookup;

// A found cell as a lookup result: an empty cell reads as 0.
Value found_cell(const Value& cell) {
  if (cell.is_empty()) return Value::number(0);
  return finish_number(FnResult(cell));
}

enum class Direction : bool { Vertical, Horizontal };

// VLOOKUP searches down the first column and reads across; HLOOKUP along the first row
// and reads down.
// The first exact match, from the caller's index of the searched line when it keeps one.
std::optional<std::size_t> find_exact_in(const Value& lookup_value, const ValueVector& items, const Value& array,
                                         std::size_t line, bool across, FunctionContext& ctx) {
  if (const LookupIndex* index = ctx.lookup_index(array, line, across)) {
    if (const auto found = index->find_first(lookup_value)) return *found;
  }
  return find_exact(lookup_value, items);
}

FnResult table_lookup(std::span<const FunctionArg> args, Direction direction, FunctionContext& ctx) {
  // The table and the index are judged before the lookup value: an index past the table is
  // #REF! even when the value sought is an error.
  const Value lookup_value = legacy_lookup_value(args[0].value);
  const Value& table_value = args[1].value;
  if (table_value.is_error()) return std::unexpected(table_value.as_error());
  // A text written in place of the table is #VALUE!; a number or a logical there is a table
  // that holds nothing to find.
  if (!table_value.is_array() && !args[1].from_ref) {
    return std::unexpected(table_value.is_text() ? CellError::Value : CellError::NA);
  }
  const ArrayView table(table_value);
  // The index: an error is the result, a logical is its number, a text counts only when it
  // reads as a whole number; any other text points nowhere (#REF!), unless the value sought or
  // the range_lookup is an error, which then finds nothing.
  const Value& index_value = args[2].value;
  if (index_value.is_error()) return std::unexpected(index_value.as_error());
  const auto index_points_nowhere = [&]() -> FnResult {
    const bool range_error = args.size() > 3 && args[3].value.is_error();
    return std::unexpected(lookup_value.is_error() || range_error ? CellError::NA : CellError::Ref);
  };
  const auto read_index = arg_number(args, 2);
  if (!read_index) return index_points_nowhere();
  if (index_value.is_text() && *read_index != std::trunc(*read_index)) return index_points_nowhere();
  const double raw_index = *read_index;
  if (raw_index < 1) return std::unexpected(CellError::Value);
  const double index = std::trunc(raw_index);
  TB_TRY(const bool sorted, arg_bool_or(args, 3, true));
  const bool vertical = direction == Direction::Vertical;
  const double extent = static_cast<double>(vertical ? table.cols() : table.rows());
  if (index > extent) return std::unexpected(CellError::Ref);
  if (lookup_value.is_error()) return std::unexpected(lookup_value.as_error());
  const ValueVector items = vertical ? view_column(table, 0) : view_row(table, 0);
  // An approximate search compares a text with wildcards as the text it is.
  const auto found = sorted ? find_sorted(lookup_value, items, false)
                            : find_exact_in(lookup_value, items, table_value, 0, !vertical, ctx);
  if (!found) return std::unexpected(CellError::NA);
  const auto other = static_cast<std::size_t>(index) - 1;
  return found_cell(vertical ? table.at(*found, other) : table.at(other, *found));
}

Value fn_vlookup(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(table_lookup(args, Direction::Vertical, ctx));
}

Value fn_hlookup(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(table_lookup(args, Direction::Horizontal, ctx));
}

FnResult lookup_form(std::span<const FunctionArg> args) {
  const Value lookup_value = legacy_lookup_value(args[0].value);
  if (lookup_value.is_error()) return std::unexpected(lookup_value.as_error());
  if (args[1].value.is_error()) return std::unexpected(args[1].value.as_error());
  const ArrayView searched(args[1].value);
  if (args.size() == 2) {
    // Array form: the longer side is searched, the result read from the far edge.
    const bool across = searched.cols() > searched.rows();
    const ValueVector items = across ? view_row(searched, 0) : view_column(searched, 0);
    const auto found = find_sorted(lookup_value, items, false);
    if (!found) return std::unexpected(CellError::NA);
    return found_cell(across ? searched.at(searched.rows() - 1, *found)
                             : searched.at(*found, searched.cols() - 1));
  }
  const ValueVector items = is_vector_shape(searched) ? view_cells(searched) : view_column(searched, 0);
  const auto found = find_sorted(lookup_value, items, false);
  if (!found) return std::unexpected(CellError::NA);
  if (args[2].value.is_error()) return std::unexpected(args[2].value.as_error());
  const ArrayView results(args[2].value);
  if (is_vector_shape(results)) {
    if (*found >= results.cells().size()) return std::unexpected(CellError::NA);
    return found_cell(results.cells()[*found]);
  }
  if (results.rows() < items.size()) return std::unexpected(CellError::NA);
  return found_cell(results.at(*found, 0));
}

Value fn_lookup(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(lookup_form(args));
}

FnResult match_position(std::span<const FunctionArg> args, FunctionContext& ctx) {
  const Value lookup_value = legacy_lookup_value(args[0].value);
  if (lookup_value.is_error()) return std::unexpected(lookup_value.as_error());
  if (args[1].value.is_error()) return std::unexpected(args[1].value.as_error());
  const ArrayView searched(args[1].value);
  if (!is_vector_shape(searched)) return std::unexpected(CellError::NA);
  TB_TRY(const double match_type, arg_number_or(args, 2, 1.0));
  const ValueVector items = view_cells(searched);
  const bool across = searched.rows() == 1 && searched.cols() > 1;
  // A wildcard pattern has no place in an order: saved workbooks give the first item it
  // matches whatever the match type.
  const bool pattern = lookup_value.is_text() && has_wildcards(lookup_value.as_text());
  const auto found = match_type == 0 || pattern ? find_exact_in(lookup_value, items, args[1].value, 0, across, ctx)
                                                : find_sorted(lookup_value, items, match_type < 0);
  if (!found) return std::unexpected(CellError::NA);
  return Value::number(static_cast<double>(*found + 1));
}

Value fn_match(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(match_position(args, ctx));
}

using C = FunctionCategory;
constexpr ParamKind kLookupKinds[] = {ParamKind::Scalar, ParamKind::Array, ParamKind::Scalar};
constexpr ParamKind kValueThenArrays[] = {ParamKind::Scalar, ParamKind::Array};

// name, param_kinds, signature, description, min_args, max_args, func, category
constexpr FunctionSpec kLookupFunctions[] = {
    {"VLOOKUP", kLookupKinds, "VLOOKUP(lookup_value, table_array, col_index_num, [range_lookup])", "Finds a value in the first column of a table and returns the value in the same row of another column.", 3, 4, fn_vlookup, C::Lookup, false, {.sorted_search = SortedSearch::Down}, {.array_args = ArrayArgs::Second}},
    {"HLOOKUP", kLookupKinds, "HLOOKUP(lookup_value, table_array, row_index_num, [range_lookup])", "Finds a value in the first row of a table and returns the value in the same column of another row.", 3, 4, fn_hlookup, C::Lookup, false, {.sorted_search = SortedSearch::Across}, {.array_args = ArrayArgs::Second}},
    {"LOOKUP", kValueThenArrays, "LOOKUP(lookup_value, lookup_vector, [result_vector])", "Approximate lookup in a sorted vector or the first row/column of an array.", 2, 3, fn_lookup, C::Lookup, false, {.sorted_search = SortedSearch::Lookup}, {.array_args = ArrayArgs::AllButFirst}},
    {"MATCH", kLookupKinds, "MATCH(lookup_value, lookup_array, [match_type])", "Returns the 1-based position of a value in a row or column.", 2, 3, fn_match, C::Lookup, false, {.sorted_search = SortedSearch::Match}, {.array_args = ArrayArgs::Second}},
    {"XLOOKUP", kValueThenArrays, "XLOOKUP(lookup_value, lookup_array, return_array, [if_not_found], [match_mode], [search_mode])", "Searches a row or column and returns the matching item, row or column from another array.", 3, 6, fn_xlookup, C::Lookup, false, {.by_form = true}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::SecondThird}},
    {"XMATCH", kLookupKinds, "XMATCH(lookup_value, lookup_array, [match_mode], [search_mode])", "Returns the position of a value in a row or column with flexible match and search modes.", 2, 4, fn_xmatch, C::Lookup, false, {.sorted_search = SortedSearch::XMatch}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::Second}},
    {"INDEX", kArrayThenScalarKinds, "INDEX(array, row_num, [column_num], [area_num])", "Returns the element, row or column of an array at the given position.", 2, 4, fn_index, C::Lookup, false, {.by_form = true}, {.array_args = ArrayArgs::First}},
    {"ROWS", kArrayKinds, "ROWS(array)", "Counts the rows in an array or range.", 1, 1, fn_rows, C::Lookup, false, {.by_form = true}, {.array_args = ArrayArgs::All}},
    {"COLUMNS", kArrayKinds, "COLUMNS(array)", "Counts the columns in an array or range.", 1, 1, fn_columns, C::Lookup, false, {.by_form = true}, {.array_args = ArrayArgs::All}},
    {"TRANSPOSE", kArrayKinds, "TRANSPOSE(array)", "Swaps the rows and columns of an array.", 1, 1, fn_transpose, C::Lookup, false, {}, {.array_args = ArrayArgs::All, .array_result = true, .array_operands = true}},
    {"ADDRESS", kScalarKinds, "ADDRESS(row_num, column_num, [abs_num], [a1], [sheet_text])", "Builds a cell address as text from row and column numbers.", 2, 5, fn_address, C::Lookup},
};

}  // namespace

std::span<const FunctionSpec> lookup_functions() { return kLookupFunctions; }

}  // namespace tabulon::functions
