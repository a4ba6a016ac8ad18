// What-if questions answered on private copies against a recalculation of a copy with the
// inputs stored: the same values for every question answered, errors and random numbers
// included, and the questions only a recalculation can answer left to it.
#include "tabulon/calc/what_if.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

struct Input {
  std::uint32_t row;
  std::uint32_t col;
  const char* text;  // a formula when it starts with "=", else a number
};

model::Workbook book_of(std::span<const Input> cells) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (const Input& in : cells) {
    const std::string_view text = in.text;
    if (text.starts_with('=')) {
      sheet.set_cell(in.row, in.col, model::Cell::from_formula(model::Formula::parse(text)));
    } else {
      sheet.put_value(in.row, in.col, Value::number(std::stod(in.text)));
    }
  }
  return wb;
}

// What a recalculation after storing the question's inputs in a copy shows at the reads.
std::vector<Value> by_recalc(const CalcGraph& graph, const model::Workbook& wb, std::span<const CellKey> inputs,
                             std::span<const Value> values, std::span<const CellKey> reads) {
  CalcGraph g = graph;
  model::Workbook copy = wb;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    model::Sheet& sheet = model::sheet_make_mut(copy.sheets[inputs[i].sheet]);
    sheet.set_cell(inputs[i].row, inputs[i].col,
                   model::Cell{values[i], nullptr, sheet.style_index_at(inputs[i].row, inputs[i].col)});
  }
  recalc_from_cells(g, copy, inputs);
  std::vector<Value> out;
  for (const CellKey& read : reads) out.push_back(copy.sheet(read.sheet)->value_at(read.row, read.col));
  return out;
}

TEST(WhatIfAnswers, AgreeWithARecalculationOfEachQuestion) {
  // Inputs A1 and A2; each model reads them through errors, text, a range and an array that
  // spills only for some inputs. The first draws random numbers, so its questions are computed
  // in the order a recalculation computes them; the second has formulas reading formulas after
  // them, computed each after what it reads.
  constexpr Input kRandom[] = {
      {0, 0, "1"},  {1, 0, "2"},  {2, 0, "5"},
      {0, 1, "=A1*A2"},
      {1, 1, "=1/(A1-2)"},
      {2, 1, "=IFERROR(B2,\"e\")&A2"},
      {3, 1, "=RAND()+A1"},
      {4, 1, "=SUM(B1:B2)+A3"},
      {5, 1, "=IF(A1>3,SEQUENCE(A1),A1)"},
      {0, 2, "=B1+B4*RAND()"},
      {1, 2, "=C1+B5"},
      {0, 3, "=A3*2"},
  };
  constexpr Input kBackwards[] = {
      {0, 0, "1"},  {1, 0, "2"},  {2, 0, "5"},
      {0, 1, "=C3*2"},
      {1, 1, "=1/(A1-2)"},
      {2, 1, "=IFERROR(B2,\"e\")&A2"},
      {3, 1, "=SUM(B1:B2)+A3"},
      {4, 1, "=IF(A1>3,SEQUENCE(A1),A1)"},
      {0, 2, "=B4+B1"},
      {1, 2, "=C1+B5"},
      {2, 2, "=A1*A2"},
      {0, 3, "=A3*2"},
  };
  struct Model {
    const char* what;
    std::span<const Input> cells;
  };
  const Model kModels[] = {{"random", kRandom}, {"backwards", kBackwards}};
  struct Question {
    Value a1;
    Value a2;
    bool answered;
  };
  const Question kQuestions[] = {
      {Value::number(1), Value::number(2), true},
      {Value::number(2), Value::number(5), true},  // B2 divides by zero
      {Value::text_from_str("x"), Value::number(1), true},
      {Value::number(3), Value::error(core::CellError::NA), true},
      {Value::number(4), Value::number(1), false},  // the IF spills
      {Value(), Value::number(1), false},           // a blank is stored
      {Value::number(-7.5), Value::number(0), true},
  };
  std::vector<Value> values;
  for (const Question& q : kQuestions) {
    values.push_back(q.a1);
    values.push_back(q.a2);
  }
  const std::vector<CellKey> inputs = {{0, 0, 0}, {0, 1, 0}};
  std::vector<CellKey> reads;  // A1:D6
  for (std::uint32_t row = 0; row < 6; ++row) {
    for (std::uint32_t col = 0; col < 4; ++col) reads.push_back({0, row, col});
  }
  for (const Model& model : kModels) {
    SCOPED_TRACE(model.what);
    model::Workbook wb = book_of(model.cells);
    CalcGraph graph(7);
    graph.budget.threads = 4;
    recalc_all(graph, wb);
    const std::string b1 = describe(wb.sheet(0)->value_at(0, 1));
    const std::uint64_t rng = graph.rng_state;
    const std::optional<WhatIfAnswers> got = answer_what_ifs(graph, wb, inputs, values, reads);
    ASSERT_TRUE(got.has_value());
    for (std::size_t q = 0; q < std::size(kQuestions); ++q) {
      SCOPED_TRACE("question " + std::to_string(q));
      ASSERT_EQ(got->answered[q] != 0, kQuestions[q].answered);
      if (!kQuestions[q].answered) continue;
      const std::vector<Value> want = by_recalc(graph, wb, inputs, std::span(values).subspan(q * 2, 2), reads);
      for (std::size_t j = 0; j < reads.size(); ++j) {
        EXPECT_EQ(describe(got->values[q * reads.size() + j]), describe(want[j])) << "read " << j;
      }
    }
    // The workbook and the graph are left as they were.
    EXPECT_EQ(describe(wb.sheet(0)->value_at(0, 1)), b1);
    EXPECT_EQ(graph.rng_state, rng);
  }
}

TEST(WhatIfAnswers, LeftToARecalculation) {
  constexpr Input kCycle[] = {{0, 0, "1"}, {0, 1, "=C1+A1"}, {0, 2, "=B1"}, {3, 3, "2"}};
  model::Workbook cyclic = book_of(kCycle);
  CalcGraph graph(7);
  recalc_all(graph, cyclic);
  const std::vector<Value> values = {Value::number(3), Value::number(4)};
  const std::vector<CellKey> reads = {{0, 0, 1}};
  // A circular reference: every question is left to a recalculation.
  const std::vector<CellKey> a1 = {{0, 0, 0}};
  const std::optional<WhatIfAnswers> got = answer_what_ifs(graph, cyclic, a1, values, reads);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->answered, (std::vector<std::uint8_t>{0, 0}));
  // Inputs no private copy can take: a formula, a cell past the stored cells, a missing sheet.
  const std::vector<CellKey> kRefused[] = {{{0, 0, 1}}, {{0, 9, 9}}, {{1, 0, 0}}};
  for (const std::vector<CellKey>& input : kRefused) {
    SCOPED_TRACE(std::to_string(input[0].sheet) + ":" + std::to_string(input[0].row) + "," +
                 std::to_string(input[0].col));
    EXPECT_FALSE(answer_what_ifs(graph, cyclic, input, values, reads).has_value());
  }
}

}  // namespace
}  // namespace tabulon::calc
