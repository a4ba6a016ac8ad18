// Random formulas over a small workbook, one formula per input line ("!" first: saved without
// dynamic arrays), written into a 4 x 3 block beside a column of constants on two sheets.
// Whatever the formulas are: nothing crashes, recalculating everything twice gives the same
// values, and recalculating only what an edit of one cell affects gives the values a full
// recalculation of the edited workbook gives. The clock is fixed and every run starts from
// the same random state; workbooks with circular references or random functions only have
// to survive, since their values legitimately depend on evaluation order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"

namespace {

using tabulon::calc::CalcGraph;
using tabulon::calc::CellKey;
using tabulon::core::Value;
namespace model = tabulon::model;

constexpr std::size_t kMaxFormulas = 12;   // A1:C4 of Sheet1
constexpr std::size_t kMaxLineBytes = 400;
constexpr std::uint32_t kSeenRows = 12;   // spills land below and beside the block
constexpr std::uint32_t kSeenCols = 8;
constexpr std::uint64_t kSeed = 7;
constexpr double kNow = 45000.5;

std::string shown(const Value& v) {
  if (v.is_array()) return "{array}";
  const auto text = v.to_text();
  return text ? *text : std::string(v.as_error().text());
}

// Names the first cell that differs, as Sheet:row:col with both values.
[[noreturn]] void fail(const char* what, std::string_view input, const std::vector<Value>& expected,
                       const std::vector<Value>& got) {
  std::size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  const std::size_t per_sheet = std::size_t{kSeenRows} * kSeenCols;
  std::fprintf(stderr, "invariant failed: %s\n  input: %.*s\n", what, static_cast<int>(input.size()),
               input.data());
  if (at < expected.size() && at < got.size()) {
    std::fprintf(stderr, "  first difference at sheet %zu row %zu col %zu: %s, then %s\n", at / per_sheet,
                 at % per_sheet / kSeenCols, at % kSeenCols, shown(expected[at]).c_str(), shown(got[at]).c_str());
  }
  std::abort();
}

// Constants the formulas can read: D1:D5 on Sheet1, A1:A3 on Sheet2, and a defined name.
model::Workbook base_workbook() {
  model::Workbook wb;
  (void)wb.insert_sheet(1, "Data");
  model::Sheet& first = *wb.sheet_mut(0);
  first.put_value(0, 3, Value::number(2));
  first.put_value(1, 3, Value::number(-3.5));
  first.put_value(2, 3, Value::text_from_str("abc"));
  first.put_value(3, 3, Value::boolean(true));
  first.put_value(4, 3, Value::error(tabulon::core::CellError::NA));
  model::Sheet& data = *wb.sheet_mut(1);
  for (std::uint32_t row = 0; row < 3; ++row) data.put_value(row, 0, Value::number(row + 1.0));
  wb.names.push_back({"Rate", std::nullopt, "=Sheet1!$D$1", "", false});
  return wb;
}

std::vector<std::string_view> formula_lines(std::string_view input) {
  std::vector<std::string_view> lines;
  while (!input.empty() && lines.size() < kMaxFormulas) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    if (line.size() <= kMaxLineBytes && !line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return lines;
}

bool draws_random(std::string_view text) { return text.find("RAND") != std::string_view::npos; }

// Every value in the watched block of both sheets, spilled values included.
std::vector<Value> snapshot(const model::Workbook& wb) {
  std::vector<Value> out;
  for (std::size_t sheet = 0; sheet < wb.sheet_count(); ++sheet) {
    for (std::uint32_t row = 0; row < kSeenRows; ++row) {
      for (std::uint32_t col = 0; col < kSeenCols; ++col) {
        out.push_back(wb.sheet(sheet)->value_at(row, col));
      }
    }
  }
  return out;
}

void recalc_all_from_seed(CalcGraph& graph, model::Workbook& wb) {
  graph.rng_state = kSeed;
  tabulon::calc::recalc_all(graph, wb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  model::Workbook wb = base_workbook();
  bool order_dependent = false;
  const std::vector<std::string_view> lines = formula_lines(input);
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    const auto row = static_cast<std::uint32_t>(idx / 3);
    const auto col = static_cast<std::uint32_t>(idx % 3);
    // A line starting with "!" is a formula saved without dynamic arrays.
    const bool legacy = lines[idx].starts_with('!');
    model::Formula formula = model::Formula::parse(legacy ? lines[idx].substr(1) : lines[idx]);
    formula.legacy = legacy;
    order_dependent = order_dependent || draws_random(formula.text);
    wb.sheet_mut(0)->set_cell(row, col, model::Cell::from_formula(std::move(formula)));
  }

  CalcGraph graph(kSeed);
  graph.fixed_now = kNow;
  recalc_all_from_seed(graph, wb);
  // A recalculation that ran out of time leaves #CALC! where it stopped, which a faster run
  // need not: values then depend on the machine's speed, not on the order of evaluation.
  const auto unsettled = [](const CalcGraph& g) { return !g.circular_cells.empty() || g.last_out_of_time_count > 0; };
  order_dependent = order_dependent || unsettled(graph);
  const std::vector<Value> first = snapshot(wb);
  recalc_all_from_seed(graph, wb);
  order_dependent = order_dependent || unsettled(graph);
  if (const std::vector<Value> second = snapshot(wb); !order_dependent && second != first) {
    fail("a second full recalculation changed values", input, first, second);
  }

  // One cell edited, by a value the input picks: a constant, or a cell past the others, which
  // moves where reads of whole columns and rows stop.
  const Value edits[] = {Value::number(10), Value::text_from_str("x"), Value(), Value::number(0)};
  const Value edit = edits[size % std::size(edits)];
  constexpr std::uint32_t kEditCells[][2] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {9, 5}, {4, 7}};
  const auto& [edit_row, edit_col] = kEditCells[size / std::size(edits) % std::size(kEditCells)];
  wb.sheet_mut(0)->put_value(edit_row, edit_col, edit);
  graph.rng_state = kSeed;
  const CellKey changed[] = {CellKey{0, edit_row, edit_col}};
  tabulon::calc::recalc_from_cells(graph, wb, changed);
  order_dependent = order_dependent || unsettled(graph);
  const std::vector<Value> incremental = snapshot(wb);

  model::Workbook fresh = wb;
  CalcGraph full(kSeed);
  full.fixed_now = kNow;
  recalc_all_from_seed(full, fresh);
  order_dependent = order_dependent || unsettled(full);
  if (const std::vector<Value> whole = snapshot(fresh); !order_dependent && whole != incremental) {
    fail("recalculating after an edit differs from a full recalculation", input, whole, incremental);
  }
  return 0;
}
