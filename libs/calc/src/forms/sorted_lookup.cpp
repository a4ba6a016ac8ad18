// Approximate lookups over one large area of stored values, answered without reading the
// area: the binary search reads each cell it probes through the context, so a lookup into
// a million rows costs a few dozen cell reads whether or not the range was read before.
// Anything out of the ordinary (an array lookup value, an argument the function would
// refuse, formulas or spilled values inside the area, a search that wanders too far
// through cells of other kinds) is left to the function over the area read whole.
#include <cmath>
#include <cstdint>
#include <optional>

#include "forms_internal.hpp"
#include "tabulon/model/cell_store.hpp"
#include "tabulon/functions/args.hpp"
#include "tabulon/functions/sorted_search.hpp"
#include "tabulon/functions/wildcard.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using functions::FunctionArg;
using functions::SortedSearch;

namespace {

// Shorter lines are read whole: the array is cheap and the function answers itself.
constexpr std::uint64_t kProbeFromCells = 64;
// Cells one search may read before it gives up and the range is read whole instead.
constexpr std::size_t kMaxProbes = 4096;

// One row or column of stored values read cell by cell straight from the sheet's store
// (the area holds no formula and no spilled value, so a stored value is what the context
// would show). Past the probe budget every item reads as an error, which the search passes
// over, and the answer is thrown away.
class ProbedLine {
 public:
  ProbedLine(const model::CellStore& store, core::CellRef first, std::size_t count, bool across)
      : store_(store), first_(first), count_(count), across_(across) {}

  std::size_t size() const noexcept { return count_; }
  // The search reads an item's kind and then compares it: the last item read is kept.
  const Value& operator[](std::size_t i) const {
    if (last_ == i) return value_;
    if (++probes_ > kMaxProbes) {
      value_ = Value::error(CellError::NA);
    } else {
      const auto step = static_cast<std::uint32_t>(i);
      value_ = across_ ? store_.value_at(first_.row, first_.col + step) : store_.value_at(first_.row + step, first_.col);
    }
    last_ = i;
    return value_;
  }
  bool over_budget() const noexcept { return probes_ > kMaxProbes; }

 private:
  const model::CellStore& store_;  // the workbook's, which outlives the search
  core::CellRef first_;
  std::size_t count_;
  bool across_;
  mutable std::size_t probes_ = 0;
  mutable std::size_t last_ = SIZE_MAX;
  mutable Value value_;
};

// The search's hit, nothing for no hit, or no answer at all when the budget ran out.
std::optional<std::optional<std::size_t>> search(const Value& lookup, const ProbedLine& line, bool descending) {
  const std::optional<std::size_t> found = functions::find_sorted_in(lookup, line, descending);
  if (line.over_budget()) return std::nullopt;
  return found;
}

// A found cell as the lookup functions give it: empty reads as 0.
Value found_cell(const Value& cell) {
  if (cell.is_empty()) return Value::number(0);
  return functions::finish_number(functions::FnResult(cell));
}

// Probing reads the same values as reading the range whole only while reading computes
// nothing: no formula (pending, perhaps on a cycle through this one) and no spilled value
// lies inside.
bool probes_alone(Evaluator& ev, std::size_t sheet, const core::RangeRef& rect) {
  return !ev.context.may_spill_into(sheet, rect) && ev.context.holds_no_formula(sheet, rect);
}

bool has_arrays(std::span<const FunctionArg> slots) {
  for (const FunctionArg& slot : slots) {
    if (slot.value.is_array()) return true;
  }
  return false;
}

}  // namespace

std::optional<Value> probe_sorted_search(Evaluator& ev, SortedSearch kind, const Area& area,
                                         std::span<const FunctionArg> slots) {
  // The legacy lookups seek a blank as the number 0; XMATCH and XLOOKUP seek it as it is.
  const bool blank_is_zero = kind != SortedSearch::XMatch && slots[0].value.is_empty();
  const Value lookup = blank_is_zero ? Value::number(0) : slots[0].value;
  // Errors and arrays take the function's own road (error order, lifting).
  if (lookup.is_error() || has_arrays(slots) || area.sheet >= ev.context.workbook().sheet_count()) {
    return std::nullopt;
  }
  const core::RangeRef rect = read_extent(ev, area);
  if (rect.cell_count() > kMaxAreaCells) return std::nullopt;
  const std::size_t sheet = area.sheet;
  const model::CellStore& store = ev.context.workbook().sheet(sheet)->cells;
  const std::uint64_t rows = rect.row_count();
  const std::uint64_t cols = rect.col_count();
  switch (kind) {
    case SortedSearch::Down:
    case SortedSearch::Across: {
      const bool down = kind == SortedSearch::Down;
      const std::uint64_t length = down ? rows : cols;
      if (length < kProbeFromCells) return std::nullopt;
      // Only a number is an index; anything else has its own answer in the function.
      if (!slots[2].value.is_number()) return std::nullopt;
      const auto index = functions::arg_number(slots, 2);
      const auto sorted = functions::arg_bool_or(slots, 3, true);
      if (!index || !(*index >= 1) || !sorted || !*sorted) return std::nullopt;
      const double offset = std::trunc(*index) - 1;
      if (offset >= static_cast<double>(down ? cols : rows)) return std::nullopt;
      if (!probes_alone(ev, sheet, rect)) return std::nullopt;
      const ProbedLine line(store, rect.start, length, !down);
      const auto found = search(lookup, line, false);
      if (!found) return std::nullopt;
      if (!*found) return Value::error(CellError::NA);
      const auto hit = static_cast<std::uint32_t>(**found);
      const auto other = static_cast<std::uint32_t>(offset);
      return found_cell(down ? store.value_at(rect.start.row + hit, rect.start.col + other)
                             : store.value_at(rect.start.row + other, rect.start.col + hit));
    }
    case SortedSearch::Match: {
      if (rows != 1 && cols != 1) return std::nullopt;
      if (rows * cols < kProbeFromCells) return std::nullopt;
      const auto match_type = functions::arg_number_or(slots, 2, 1.0);
      if (!match_type || *match_type == 0) return std::nullopt;
      // A wildcard pattern is sought from the first item on, by the function.
      if (lookup.is_text() && functions::has_wildcards(lookup.as_text())) return std::nullopt;
      if (!probes_alone(ev, sheet, rect)) return std::nullopt;
      const ProbedLine line(store, rect.start, rows * cols, rows == 1);
      const auto found = search(lookup, line, *match_type < 0);
      if (!found) return std::nullopt;
      if (!*found) return Value::error(CellError::NA);
      return Value::number(static_cast<double>(**found + 1));
    }
    case SortedSearch::Lookup: {
      if (slots.size() != 2) return std::nullopt;
      const bool across = cols > rows;
      const std::uint64_t length = across ? cols : rows;
      if (length < kProbeFromCells) return std::nullopt;
      if (!probes_alone(ev, sheet, rect)) return std::nullopt;
      const ProbedLine line(store, rect.start, length, across);
      const auto found = search(lookup, line, false);
      if (!found) return std::nullopt;
      if (!*found) return Value::error(CellError::NA);
      const auto hit = static_cast<std::uint32_t>(**found);
      return found_cell(across ? store.value_at(rect.end.row, rect.start.col + hit)
                               : store.value_at(rect.start.row + hit, rect.end.col));
    }
    case SortedSearch::XMatch: {
      if (rows != 1 && cols != 1) return std::nullopt;
      if (rows * cols < kProbeFromCells) return std::nullopt;
      const auto mode = [&slots](std::size_t i, std::int64_t fallback) -> functions::ArgResult<std::int64_t> {
        if (!functions::arg_supplied(slots, i)) return fallback;
        return functions::arg_int(slots, i);
      };
      const auto match_mode = mode(2, 0);
      const auto search_mode = mode(3, 1);
      if (!match_mode || *match_mode < -1 || *match_mode > 1) return std::nullopt;
      if (!search_mode || (*search_mode != 2 && *search_mode != -2)) return std::nullopt;
      if (!probes_alone(ev, sheet, rect)) return std::nullopt;
      const ProbedLine line(store, rect.start, rows * cols, rows == 1);
      const std::optional<std::size_t> found =
          functions::find_binary_in(lookup, line, *match_mode, *search_mode == -2);
      if (line.over_budget()) return std::nullopt;
      if (!found) return Value::error(CellError::NA);
      return Value::number(static_cast<double>(*found + 1));
    }
    case SortedSearch::None:
      break;
  }
  return std::nullopt;
}

}  // namespace tabulon::calc::detail
