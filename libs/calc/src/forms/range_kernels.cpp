// MIN, MAX and SUMPRODUCT over cell ranges without a Value per cell: the plain numbers of a
// column arrive as contiguous runs and are folded in tight loops; everything else (errors,
// texts, logicals, formulas) is judged one cell at a time exactly as the registered
// functions judge it. Arguments that are not single ranges go to the registered functions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "eval/number_runs.hpp"
#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::RangeRef;
using core::Value;
using functions::FunctionArg;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Four independent lanes keep the loop free of a carried dependency, so it compiles to packed
// min/max instructions. Min and max are exact, so the lane order cannot change the answer.
template <bool kMax>
double fold_extreme(std::span<const double> xs, double init) noexcept {
  std::array<double, 4> lane = {init, init, init, init};
  std::size_t i = 0;
  for (; i + 4 <= xs.size(); i += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      const double x = xs[i + k];
      lane[k] = kMax ? (x > lane[k] ? x : lane[k]) : (x < lane[k] ? x : lane[k]);
    }
  }
  for (; i < xs.size(); ++i) lane[0] = kMax ? std::max(lane[0], xs[i]) : std::min(lane[0], xs[i]);
  const double a = kMax ? std::max(lane[0], lane[1]) : std::min(lane[0], lane[1]);
  const double b = kMax ? std::max(lane[2], lane[3]) : std::min(lane[2], lane[3]);
  return kMax ? std::max(a, b) : std::min(a, b);
}

struct Extreme {
  bool is_max;
  double value;
  std::uint64_t count = 0;

  void fold(std::span<const double> xs) noexcept {
    if (xs.empty()) return;
    value = is_max ? fold_extreme<true>(xs, value) : fold_extreme<false>(xs, value);
    count += xs.size();
  }
  void fold(double x) noexcept { fold(std::span<const double>(&x, 1)); }
  void merge(const Extreme& other) noexcept {
    value = is_max ? std::max(value, other.value) : std::min(value, other.value);
    count += other.count;
  }
};

// One area's numbers folded in; its first error in row order instead, if any. Nothing when
// the context cannot walk the area (the caller reads its value whole).
std::optional<std::optional<Value>> extreme_of_area(Evaluator& ev, const Area& area, Extreme& state) {
  const RangeRef rect = read_extent(ev, area);
  if (area.is_single_cell() || rect.cell_count() > kMaxAreaCells) return std::nullopt;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Gathered apart: a walk the context gives up on must leave `state` untouched.
    Extreme walked{state.is_max, state.is_max ? -kInf : kInf};
    std::optional<Value> error;
    auto visit = [&](const Value& v) {
      if (v.is_number()) {
        walked.fold(v.as_number());
      } else if (v.is_error()) {
        error = v;
        return false;
      }
      return true;
    };
    auto add_run = [&walked](std::span<const double> run) {
      walked.fold(run);
      return true;
    };
    const bool walked_all = attempt == 0 ? ev.context.for_each_run(area.sheet, rect, add_run, visit)
                                         : ev.context.for_each_cell(area.sheet, rect, visit);
    if (!walked_all) continue;
    if (!error) state.merge(walked);
    return error;
  }
  return std::nullopt;
}

// An evaluated argument's numbers as the registered MIN/MAX collect them; its error if any.
std::optional<Value> extreme_of_slot(const FunctionArg& slot, Extreme& state) {
  auto xs = functions::collect_numbers(std::span<const FunctionArg>(&slot, 1));
  if (!xs) return Value::error(xs.error());
  state.fold(*xs);
  return std::nullopt;
}

// One argument's cells row by row as numbers; `other` marks the cells that are not numbers
// (empty until one is met) and `error` holds the first error cell by position.
struct NumberGrid {
  std::vector<double> numbers;
  std::vector<std::uint8_t> other;
  std::optional<std::pair<std::size_t, CellError>> error;

  void mark_other(std::size_t pos) {
    if (other.empty()) other.assign(numbers.size(), 0);
    other[pos] = 1;
  }
  void put(std::size_t pos, const Value& v) {
    if (v.is_number()) {
      numbers[pos] = v.as_number();
      return;
    }
    mark_other(pos);
    if (v.is_error() && (!error || pos < error->first)) error.emplace(pos, v.as_error());
  }
};

// Reads a rectangle into a grid: whole when it holds plain numbers only, else band by band,
// each column of a band as one run of numbers when it holds nothing else, else cell by cell.
NumberGrid read_grid(Evaluator& ev, std::size_t sheet, const RangeRef& rect) {
  const std::size_t cols = rect.col_count();
  NumberGrid grid;
  grid.numbers.assign(rect.cell_count(), 0.0);
  if (read_plain_numbers(ev.context, sheet, rect, grid.numbers)) return grid;
  std::fill(grid.numbers.begin(), grid.numbers.end(), 0.0);
  std::array<double, kBandRows> run_buffer{};
  for (std::uint64_t top = rect.start.row; top <= rect.end.row;) {
    const auto band_end = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(rect.end.row, (top / kBandRows) * kBandRows + kBandRows - 1));
    const auto row0 = static_cast<std::uint32_t>(top);
    const std::size_t rows = band_end - row0 + 1;
    for (std::uint32_t col = rect.start.col; col <= rect.end.col; ++col) {
      const RangeRef piece{{row0, col}, {band_end, col}};
      std::size_t numbers = 0;
      bool dense = true;
      auto add_run = [&](std::span<const double> run) {
        if (numbers + run.size() > rows) return dense = false;
        std::copy(run.begin(), run.end(), run_buffer.begin() + static_cast<std::ptrdiff_t>(numbers));
        numbers += run.size();
        return true;
      };
      auto other = [&dense](const Value&) { return dense = false; };
      const std::size_t base = (row0 - rect.start.row) * cols + (col - rect.start.col);
      if (ev.context.for_each_run(sheet, piece, add_run, other) && dense && numbers == rows) {
        for (std::size_t i = 0; i < rows; ++i) grid.numbers[base + i * cols] = run_buffer[i];
        continue;
      }
      const std::vector<Value> cells = ev.context.range_values(sheet, piece);
      for (std::size_t i = 0; i < rows; ++i) grid.put(base + i * cols, cells[i]);
    }
    top = std::uint64_t{band_end} + 1;
  }
  return grid;
}

// Products summed in row order, as the registered SUMPRODUCT adds them.
double sum_of_products(const std::vector<NumberGrid>& grids) {
  const std::size_t count = grids.front().numbers.size();
  const bool all_numbers = std::all_of(grids.begin(), grids.end(), [](const NumberGrid& g) { return g.other.empty(); });
  double total = 0.0;
  if (all_numbers && grids.size() == 2) {
    const double* x = grids[0].numbers.data();
    const double* y = grids[1].numbers.data();
    for (std::size_t pos = 0; pos < count; ++pos) total += x[pos] * y[pos];
    return total;
  }
  for (std::size_t pos = 0; pos < count; ++pos) {
    double product = 1.0;
    for (const NumberGrid& g : grids) {
      product = !g.other.empty() && g.other[pos] ? 0.0 : product * g.numbers[pos];
    }
    total += product;
  }
  return total;
}

Value finish(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  return Value::number(x == 0.0 ? 0.0 : x);
}

}  // namespace

Value stream_extreme(Evaluator& ev, bool is_max, Args args) {
  Extreme state{is_max, is_max ? -kInf : kInf};
  std::optional<Value> first_error;
  for (const formula::Expr& arg : args) {
    EvalResult r = eval_guarded(ev, arg);
    std::optional<Value> error;
    if (r.is_refs() && r.as_refs().size() == 1) {
      if (auto walked = extreme_of_area(ev, r.as_refs().front(), state)) {
        error = std::move(*walked);
      } else {
        error = extreme_of_slot(argument_slot(ev, std::move(r)), state);
      }
    } else {
      error = extreme_of_slot(argument_slot(ev, std::move(r)), state);
    }
    if (error && !first_error) first_error = std::move(error);
  }
  if (first_error) return *first_error;
  return finish(state.count == 0 ? 0.0 : state.value);
}

Value stream_sumproduct(Evaluator& ev, Args args) {
  std::vector<EvalResult> results;
  results.reserve(args.size());
  for (const formula::Expr& arg : args) results.push_back(eval_guarded(ev, arg));
  // The kernel reads ranges of one shape of more than one cell; anything else is judged by
  // the registered function.
  std::vector<std::pair<std::size_t, RangeRef>> rects;
  for (const EvalResult& r : results) {
    if (!r.is_refs() || r.as_refs().size() != 1 || r.as_refs().front().is_single_cell()) break;
    const Area& area = r.as_refs().front();
    const RangeRef rect = read_extent(ev, area);
    if (rect.cell_count() > kMaxAreaCells || rect.cell_count() < 2) break;
    if (!rects.empty() && (rect.row_count() != rects[0].second.row_count() ||
                           rect.col_count() != rects[0].second.col_count())) {
      break;
    }
    rects.emplace_back(area.sheet, rect);
  }
  if (rects.empty() || rects.size() != results.size()) {
    std::vector<FunctionArg> slots;
    slots.reserve(results.size());
    for (EvalResult& r : results) slots.push_back(argument_slot(ev, std::move(r)));
    static const functions::FunctionSpec& sumproduct = library_row("SUMPRODUCT");
    EvalFunctionContext fctx(ev, std::nullopt);
    return sumproduct.call(slots, fctx);
  }
  // Every range is read before any product, in argument order, as the registered function
  // reads them; the first error by position (then by argument) wins.
  std::vector<NumberGrid> grids;
  grids.reserve(rects.size());
  for (const auto& [sheet, rect] : rects) grids.push_back(read_grid(ev, sheet, rect));
  std::optional<std::pair<std::size_t, CellError>> error;
  for (const NumberGrid& g : grids) {
    if (g.error && (!error || g.error->first < error->first)) error = g.error;
  }
  if (error) return Value::error(error->second);
  return finish(sum_of_products(grids));
}

}  // namespace tabulon::calc::detail
