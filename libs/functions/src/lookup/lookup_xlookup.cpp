// XLOOKUP and XMATCH: a vector search with match and search modes.
#include <vector>

#include "lookup_functions.hpp"
#include "lookup_search.hpp"
#include "tabulon/functions/lookup_index.hpp"

namespace tabulon::functions::lookup {
namespace {

// A mode argument: read as a whole number when supplied, else its default.
ArgResult<std::int64_t> mode_arg(std::span<const FunctionArg> args, std::size_t i,
                                 std::int64_t fallback) {
  if (!arg_supplied(args, i)) return fallback;
  return arg_int(args, i);
}

// The equal item a linear search would meet first, from the caller's index of the searched
// vector when it keeps one; nothing when the search must look for itself.
std::optional<std::optional<std::size_t>> indexed_equal(const Value& lookup, const FunctionArg& searched_arg,
                                                        std::int64_t match_mode, std::int64_t search_mode,
                                                        FunctionContext& ctx) {
  // An empty outer optional means nothing is known and the search scans; an empty inner one means
  // that no item is equal. Wildcard, regular-expression and binary searches stop here because
  // xlookup_search makes no use of the hint for them.
  if (match_mode < -1 || match_mode > 1 || (search_mode != 1 && search_mode != -1)) return std::nullopt;
  const ArrayView searched(searched_arg.value);
  const bool across = searched.rows() == 1 && searched.cols() > 1;
  const LookupIndex* index = ctx.lookup_index(searched_arg.value, 0, across);
  if (index == nullptr) return std::nullopt;
  // linear_search returns this position without testing it again, so the direction has to agree:
  // with equal items at positions 1 and 4, search mode 1 needs 1 and search mode -1 needs 4.
  return search_mode == 1 ? index->find_first(lookup) : index->find_last(lookup);
}

FnResult xlookup(std::span<const FunctionArg> args, FunctionContext& ctx) {
  // Only an argument that is itself an error ends the call, the earliest one first; an error
  // inside an array stays an ordinary item. The fallback, argument 3, is not tested, so an error
  // there shows only when nothing is found.
  for (std::size_t i = 0; i < 3; ++i) {
    if (args[i].value.is_error()) return std::unexpected(args[i].value.as_error());
  }
  const Value& lookup_value = args[0].value;
  const ArrayView searched(args[1].value);
  const ArrayView returned(args[2].value);
  if (!is_vector_shape(searched)) return std::unexpected(CellError::Value);
  // A one-by-one lookup array takes its direction from the return array's shape.
  bool vertical = false;
  // True when the found position counts rows of the return array. With a 5x1 lookup array and a
  // 5x3 return array, position 2 gives the three cells of the third row as a 1x3 result.
  if (searched.rows() > 1) {
    vertical = true;
    if (returned.rows() != searched.rows()) return std::unexpected(CellError::Value);
  } else if (searched.cols() > 1) {
    if (returned.cols() != searched.cols()) return std::unexpected(CellError::Value);
  } else if (returned.rows() == 1) {
    // The only possible position is 0, so a 1x3 return array gives its whole row and a 3x1 one its
    // whole column; a block of several rows and columns is refused.
    vertical = true;
  } else if (returned.cols() != 1) {
    return std::unexpected(CellError::Value);
  }
  TB_TRY(const std::int64_t match_mode, mode_arg(args, 4, 0));
  TB_TRY(const std::int64_t search_mode, mode_arg(args, 5, 1));
  TB_TRY(const auto found, xlookup_search(lookup_value, view_cells(searched), match_mode, search_mode,
                                          indexed_equal(lookup_value, args[1], match_mode, search_mode, ctx)));
  if (!found) {
    if (arg_supplied(args, 3)) return args[3].value;
    return std::unexpected(CellError::NA);
  }
  // The length checks above keep the position inside the return array, which view_row and
  // view_column require.
  const ValueVector picked = vertical ? view_row(returned, *found) : view_column(returned, *found);
  // A lone blank cell becomes the number 0, while blanks among several picked cells are copied as
  // they are.
  if (picked.size() == 1) {
    if (picked[0].is_empty()) return Value::number(0);
    return picked[0];
  }
  std::vector<Value> cells;
  cells.reserve(picked.size());
  for (std::size_t i = 0; i < picked.size(); ++i) cells.push_back(picked[i]);
  // Taken before the call because the order in which arguments are evaluated is unspecified, and
  // the vector may already be moved from.
  const std::size_t count = cells.size();
  return vertical ? array_result(1, count, std::move(cells)) : array_result(count, 1, std::move(cells));
}

FnResult xmatch(std::span<const FunctionArg> args, FunctionContext& ctx) {
  const Value& lookup_value = args[0].value;
  if (lookup_value.is_error()) return std::unexpected(lookup_value.as_error());
  if (args[1].value.is_error()) return std::unexpected(args[1].value.as_error());
  const ArrayView searched(args[1].value);
  if (!is_vector_shape(searched)) return std::unexpected(CellError::Value);
  TB_TRY(const std::int64_t match_mode, mode_arg(args, 2, 0));
  TB_TRY(const std::int64_t search_mode, mode_arg(args, 3, 1));
  TB_TRY(const auto found, xlookup_search(lookup_value, view_cells(searched), match_mode, search_mode,
                                          indexed_equal(lookup_value, args[1], match_mode, search_mode, ctx)));
  if (!found) return std::unexpected(CellError::NA);
  // The position counts from 1 at the start of the vector even when the search ran from the end:
  // index 3 gives 4 either way.
  return Value::number(static_cast<double>(*found + 1));
}

}  // namespace

Value fn_xlookup(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(xlookup(args, ctx));
}

Value fn_xmatch(std::span<const FunctionArg> args, FunctionContext& ctx) {
  return finish_number(xmatch(args, ctx));
}

}  // namespace tabulon::functions::lookup
