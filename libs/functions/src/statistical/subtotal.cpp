// SUBTOTAL and AGGREGATE statistics by function number, over the values the calculation
// engine gathered. The arithmetic is that of the worksheet functions of the same names.
//
//   number  statistic        no numbers    number  statistic        no numbers
//   1       AVERAGE          #DIV/0!       11      VAR.P            #DIV/0!
//   2       COUNT            0             12      MEDIAN           #NUM!
//   3       COUNTA           0             13      MODE.SNGL        #N/A
//   4       MAX              0             14 k    LARGE            #NUM!
//   5       MIN              0             15 k    SMALL            #NUM!
//   6       PRODUCT          0 (not 1)     16 k    PERCENTILE.INC   #NUM!
//   7       STDEV.S          #DIV/0!       17 k    QUARTILE.INC     #NUM!
//   8       STDEV.P          #DIV/0!       18 k    PERCENTILE.EXC   #NUM!
//   9       SUM              0             19 k    QUARTILE.EXC     #NUM!
//   10      VAR.S            #DIV/0!
#include "tabulon/functions/subtotal.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "stat_core.hpp"

namespace tabulon::functions {
namespace {

// The numbers among the values, and how many values are present at all (COUNTA).
struct Gathered {
  std::vector<double> numbers;
  double present = 0;
};

// Takes one value or array cell; gives the error that ends the walk, if it is one. A text
// is never read as a number here.
std::optional<CellError> take(const Value& v, Gathered& out) {
  switch (v.kind()) {
    case core::ValueKind::Empty:
      return std::nullopt;
    case core::ValueKind::Number:
      out.numbers.push_back(v.as_number());
      break;
    case core::ValueKind::Error:
      return v.as_error();
    case core::ValueKind::Text:
    case core::ValueKind::Bool:
    case core::ValueKind::Array:  // an array inside an array cell is only present
      break;
  }
  ++out.present;
  return std::nullopt;
}

ArgResult<Gathered> gather(std::span<const Value> values) {
  Gathered out;
  for (const Value& v : values) {
    if (!v.is_array()) {
      if (auto error = take(v, out)) return std::unexpected(*error);
      continue;
    }
    for (const Value& cell : v.as_array().data()) {
      if (auto error = take(cell, out)) return std::unexpected(*error);
    }
  }
  return out;
}

// k as a number: a text parsed as typed input, an array by its first cell.
ArgResult<double> read_k(const Value& k) {
  const FunctionArg slot{k, false};
  return arg_number(std::span<const FunctionArg>(&slot, 1), 0);
}

ArgResult<double> with_k(std::uint32_t number, std::vector<double> xs, double k) {
  switch (number) {
    case 14: return stat::kth_value(std::move(xs), k, true);
    case 15: return stat::kth_value(std::move(xs), k, false);
    case 16: return stat::percentile_inc(std::move(xs), k);
    case 17: return stat::quartile_inc(std::move(xs), k);
    case 18: return stat::percentile_exc(std::move(xs), k);
    default: return stat::quartile_exc(std::move(xs), k);
  }
}

ArgResult<double> without_k(std::uint32_t number, Gathered gathered) {
  const std::span<const double> xs = gathered.numbers;
  switch (number) {
    case 1: return stat::mean_of(xs);
    case 2: return static_cast<double>(xs.size());
    case 3: return gathered.present;
    case 4: return stat::max_of(xs);
    case 5: return stat::min_of(xs);
    case 6: return xs.empty() ? 0.0 : stat::product_of(xs);
    case 7: {
      TB_TRY(const double variance, stat::variance_of(xs, true));
      return std::sqrt(variance);
    }
    case 8: {
      TB_TRY(const double variance, stat::variance_of(xs, false));
      return std::sqrt(variance);
    }
    case 9: return stat::sum_of(xs);
    case 10: return stat::variance_of(xs, true);
    case 11: return stat::variance_of(xs, false);
    case 12: return stat::median_of(std::move(gathered.numbers));
    default: {
      const std::vector<double> modes = stat::modes_of(xs);
      if (modes.empty()) return std::unexpected(CellError::NA);
      return modes.front();
    }
  }
}

}  // namespace

ArgResult<double> aggregate_by_number(std::uint32_t function_number,
                                      std::span<const Value> values, const Value* k) {
  const std::uint32_t number =
      function_number >= 101 && function_number <= 111 ? function_number - 100 : function_number;
  TB_TRY(Gathered gathered, gather(values));
  if (number >= 14 && number <= 19) {
    if (k == nullptr) return std::unexpected(CellError::Value);
    TB_TRY(const double k_number, read_k(*k));
    return with_k(number, std::move(gathered.numbers), k_number);
  }
  if (number < 1 || number > 13) return std::unexpected(CellError::Value);
  return without_k(number, std::move(gathered));
}

Value subtotal_value(std::uint32_t function_number, std::span<const Value> values) {
  return finish_number(aggregate_by_number(function_number, values, nullptr));
}

Value aggregate_value_k(std::uint32_t function_number, std::span<const Value> values,
                        const Value& k) {
  return finish_number(aggregate_by_number(function_number, values, &k));
}

}  // namespace tabulon::functions
