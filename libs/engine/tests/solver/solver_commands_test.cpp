// What the Solver's command scripts cannot show: the dialog request, repeatable seeded runs,
// a report rebuilt from a result, and formulas that run past the recalculation's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "cmd/solver/solver_core.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

// A failed command is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The caller then goes on with a null result.
JsonValue run(Engine& engine, std::string_view id, std::string_view params) {
  auto out = engine.execute(id, JsonValue::parse(params));
  EXPECT_TRUE(out) << (out ? "" : out.error().text());
  return out ? *out : JsonValue(nullptr);
}

// The requests queued while the sheet is filled are dropped, so a test counts only those of the
// command it runs itself.
Engine engine_with(std::string_view values) {
  Engine engine = testing::engine_with_workbook();
  run(engine, "range.setValues", values);
  engine.ui_requests.clear();
  return engine;
}

TEST(SolverCommand, WithoutAnObjectiveOnlyTheDialogIsAsked) {
  Engine engine = engine_with(R"({"range":"A1","values":[[1],["=A1*2"]]})");
  run(engine, "data.solver", "{}");
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  const auto* dialog = std::get_if<DialogRequest>(&engine.ui_requests[0]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->name, "solver");
  EXPECT_EQ(dialog->params, JsonValue::object());
  engine.ui_requests.clear();
  // Once an objective is given, the same command must work without asking for the dialog.
  run(engine, "data.solver", R"({"objective":"A2","variables":"A1","constraints":["A1 <= 4"]})");
  EXPECT_TRUE(engine.ui_requests.empty());
}

TEST(SolverCommand, TheSameSeedRepeatsTheRun) {
  Engine engine = engine_with(R"j({"range":"A1","values":[[0],[0],["=ABS(A1-2.5)+ABS(A2+1)+MAX(A1,A2)"]]})j");
  // The two raw strings join into one JSON text. Both runs must start from the same A1 and A2, so
  // the model asks for nothing to be kept.
  const std::string_view model =
      R"({"objective":"A3","goal":"min","variables":"A1:A2","constraints":["A1:A2 <= 5","A1:A2 >= -5"],)"
      R"("nonNegative":false,"method":"evolutionary","keep":false,"randomSeed":7})";
  const JsonValue first = run(engine, "data.solver", model);
  const JsonValue second = run(engine, "data.solver", model);
  EXPECT_EQ(first["values"], second["values"]);
  EXPECT_EQ(first["status"], second["status"]);
  EXPECT_EQ(first["evaluations"], second["evaluations"]);
  JsonValue other = JsonValue::parse(model);
  other["randomSeed"] = 8;
  const JsonValue third = run(engine, "data.solver", other.dump());
  // The seed is the only difference between the two requests. Without this check, a run that
  // ignored its seed would pass the comparisons above.
  EXPECT_NE(first["evaluations"], third["evaluations"]);
}

TEST(SolverCommand, AResultRebuildsItsAnswerReport) {
  Engine engine = engine_with(R"({"range":"A1","values":[["x",1],["y",1],["sum","=B1*B2"],["cap","=B1+B2"]]})");
  const JsonValue result = run(engine, "data.solver",
                               R"({"objective":"B3","variables":"B1:B2","constraints":["B4 <= 6"],"reports":["answer"]})");
  ASSERT_EQ(result["reports"], JsonValue::parse(R"(["Answer Report 1"])"));
  JsonValue again{{"reports", JsonValue::parse(R"(["answer"])")}};
  // Only these parts of the first result are handed over, so they must be enough to write the
  // report again.
  for (const char* key : {"model", "values", "original", "message"}) again[key] = result[key];
  run(engine, "data.solverReport", again.dump());
  const model::Workbook& book = *testing::active_doc(engine).workbook;
  // The data sheet plus two reports. The second report lands after the first and still before the
  // data sheet.
  ASSERT_EQ(book.sheet_count(), 3u);
  EXPECT_EQ(book.sheet(0)->name, "Answer Report 1");
  EXPECT_EQ(book.sheet(1)->name, "Answer Report 2");
  // Compares A1:G24 of both reports cell by cell, and the trace names the cell that differs.
  for (std::uint32_t row = 0; row < 24; ++row) {
    for (std::uint32_t col = 0; col < 7; ++col) {
      SCOPED_TRACE((core::CellRef{row, col}.to_a1()));
      EXPECT_EQ(book.sheet(0)->value_at(row, col), book.sheet(1)->value_at(row, col));
    }
  }
}

TEST(SolverCommand, KeptValuesAreNumbersOrNumErrors) {
  const core::Value zero = solver::point_cell_value(-0.0);
  ASSERT_TRUE(zero.is_number());
  // -0.0 compares equal to 0.0, so only the sign bit can show that the minus was removed.
  EXPECT_FALSE(std::signbit(zero.as_number()));
  EXPECT_EQ(solver::point_cell_value(std::nan("")), core::Value::error(core::CellError::Num));
  EXPECT_EQ(solver::point_cell_value(-INFINITY), core::Value::error(core::CellError::Num));
}

// SEQUENCE(3000,3000) makes nine million elements, far more work than one millisecond allows. The
// run must stop after its first evaluation although 200000 are permitted, which shows that time
// and not the count ended it. The objective is null because no value was ever obtained.
TEST(SolverCommand, FormulasPastTheRecalculationTimeEndAtTheLimit) {
  Engine engine = testing::engine_with_workbook();
  engine.recalc_budget.max_recalc_time = std::chrono::milliseconds(1);
  run(engine, "range.setValues", R"j({"range":"A1","values":[[1],["=SUMPRODUCT(SEQUENCE(3000,3000)*A1)"]]})j");
  const JsonValue result = run(engine, "data.solver", R"({"objective":"A2","variables":"A1","maxEvaluations":200000})");
  EXPECT_EQ(result["status"], "iterationLimit");
  EXPECT_EQ(result["evaluations"], 1);
  EXPECT_EQ(result["objective"], JsonValue(nullptr));
}

}  // namespace
}  // namespace tabulon::engine
