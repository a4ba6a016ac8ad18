// Defined names at scale: a name renamed under the 100,000 formulas that read it (each its
// own formula, and as one filled group) and names made from 10,000 labels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::names_bench {
namespace {

using bench::fail;
using core::Value;

// Looks up the active index at each call instead of holding on to a reference between commands.
Document& doc(Engine& engine) { return engine.documents[engine.active]; }

using bench::engine_with;
using bench::run_or_fail;

constexpr std::uint32_t kReaders = 100'000;

// Column A numbers; column B reads them through the name Rate, "=A{n}*Rate" typed one by
// one (every cell its own formula) or filled (one group).
model::Workbook rate_readers(bool grouped) {
  model::Workbook workbook;
  // Rate starts as 2 and the rename also sets it to 3, so a reader that was not recalculated shows
  // up in its value.
  workbook.names.push_back({"Rate", std::nullopt, "2", "", false});
  model::Sheet& sheet = *workbook.sheet_mut(0);
  // The group's formula is written for its anchor, row 0 and column 1, which is B1. Ungrouped
  // books leave this null and never use it.
  const model::FormulaPtr group =
      grouped ? model::make_group(model::Formula::parse("=A1*Rate").parsed(), {0, 1}) : nullptr;
  for (std::uint32_t row = 0; row < kReaders; ++row) {
    sheet.cells.append(row, 0, model::Cell{Value::number(row)});
    model::Cell cell;
    // Grouped cells all hold the same pointer. Otherwise each row parses its own text, with row 0
    // giving "=A1*Rate" and the last row "=A100000*Rate".
    cell.formula = grouped ? group : model::share(model::Formula::parse("=A" + std::to_string(row + 1) + "*Rate"));
    sheet.cells.append(row, 1, std::move(cell));
  }
  return workbook;
}

void rename_under_readers(benchmark::State& state, bool grouped) {
  Engine engine = engine_with(rate_readers(grouped));
  // With automatic calculation the rename also recalculates its readers, so that work is part of
  // the time measured.
  run_or_fail(engine, "formulas.calculationOptions", R"({"mode":"automatic"})");
  for (auto _ : state) {
    run_or_fail(engine, "formulas.defineName", R"({"name":"Factor","oldName":"Rate","refersTo":"=3"})");
    state.PauseTiming();
    // Brings back the name Rate, which the next round passes as oldName. Without it the second
    // rename would have nothing to rename.
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
  // The last round ended with an undo, so the rename is run once more, untimed, to leave a result
  // that can be checked.
  run_or_fail(engine, "formulas.defineName", R"({"name":"Factor","oldName":"Rate","refersTo":"=3"})");
  const model::Sheet& sheet = *doc(engine).workbook->sheet(0);
  const std::optional<model::Cell> last = sheet.cell(kReaders - 1, 1);
  // The text is stored without its equals sign. In the grouped book this also shows that the last
  // cell reads its formula as moved to its own row, A100000 and not A1.
  if (!last || !last->formula || last->formula->text != "A100000*Factor") fail("the formulas did not follow the name");
  // A100000 holds 99,999, so the expected value is 299,997; the old Rate would have left 199,998.
  if (sheet.value_at(kReaders - 1, 1).as_number() != 3.0 * (kReaders - 1)) fail("the readers were not recalculated");
}

void BM_RenameName_100kFormulas(benchmark::State& state) { rename_under_readers(state, false); }
BENCHMARK(BM_RenameName_100kFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenameName_100kFormulasOneGroup(benchmark::State& state) { rename_under_readers(state, true); }
BENCHMARK(BM_RenameName_100kFormulasOneGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 row labels in column A ("Item1" ...) over three columns of numbers.
void BM_NamesFromSelection_10kLabels(benchmark::State& state) {
  constexpr std::uint32_t kLabels = 10'000;
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  // Labels begin in the very first row with no header above them, which is why the command gets
  // "top" false and "left" true.
  for (std::uint32_t row = 0; row < kLabels; ++row) {
    sheet.cells.append(row, 0, model::Cell{Value::text_from_str("Item" + std::to_string(row + 1))});
    for (std::uint32_t col = 1; col < 4; ++col) sheet.cells.append(row, col, model::Cell{Value::number(row + col)});
  }
  Engine engine = engine_with(std::move(workbook));
  const std::string params = R"({"range":"A1:D10000","top":false,"left":true})";
  for (auto _ : state) {
    run_or_fail(engine, "formulas.createFromSelection", params);
    state.PauseTiming();
    // Takes the new names away again, so that each round creates all 10,000 instead of meeting
    // those of the round before.
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
  // Run once more without an undo, and through execute directly, because the checks need both the
  // returned count and the names left in the workbook.
  const auto result = engine.execute("formulas.createFromSelection", JsonValue::parse(params));
  if (!result || (*result)["created"] != kLabels) fail("names from labels");
  // The last label is in A10000, so its name covers the three numbers beside it. The check relies
  // on names being added from the top row down.
  if (doc(engine).workbook->names.back().formula != "Sheet1!$B$10000:$D$10000") fail("the last name's range");
}
BENCHMARK(BM_NamesFromSelection_10kLabels)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tabulon::engine::names_bench
