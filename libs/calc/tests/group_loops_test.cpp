// A group's members that read no formula of their wave are computed in a loop, apart from
// the evaluator: each must come out exactly as the same cell with a formula of its own
// (always evaluated one by one) does, bit for bit, whatever the inputs, the settings and the
// thread count; and a member that reads a formula of the wave is looped only once that formula
// is computed. A member computed one by one runs its group tree's program or prepared call,
// which must agree with the evaluator's road the same way.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

void set(model::Workbook& wb, std::uint32_t row, std::uint32_t col, std::string_view input) {
  model::Sheet& s = *wb.sheet_mut(0);
  if (input.starts_with('=')) {
    s.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(input)));
  } else {
    s.put_value(row, col, Value::number(std::stod(std::string(input))));
  }
}

// Writes `text` over the area as one group, or as a formula of its own in each cell.
void fill(model::Workbook& wb, std::string_view text, const core::RangeRef& area, bool grouped, bool legacy = false) {
  const model::FormulaPtr group = model::make_group(model::Formula::parse(text).cached, area.start, legacy);
  for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
    for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
      const model::FormulaPtr own = grouped ? group : model::formula_for_cell(group, row, col);
      wb.sheet_mut(0)->set_cell(row, col, model::Cell{Value(), own, 0});
    }
  }
}

// Inputs in A:C of `rows` rows: numbers with zeros and a date-time in A, every kind of value
// in B, small numbers with zeros in C; plain numbers in H, I and L; and numbers on a second
// sheet "Data".
model::Workbook inputs(std::uint32_t rows) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    sheet.put_value(row, 0, Value::number(row % 50 == 0 ? 0.0 : row * 1.25 + (row == 77 ? 45000.5 : 0.0)));
    switch (row % 8) {
      case 0: sheet.put_value(row, 1, Value::number(row / 3.0)); break;
      case 1: sheet.put_value(row, 1, Value::text_from_str("abc")); break;
      case 2: sheet.put_value(row, 1, Value::text_from_str("3")); break;
      case 3: sheet.put_value(row, 1, Value::boolean(true)); break;
      case 4: break;  // empty
      case 5: sheet.put_value(row, 1, Value::error(core::CellError::NA)); break;
      case 6: sheet.put_value(row, 1, Value::boolean(false)); break;
      default: sheet.put_value(row, 1, Value::number(-0.5 * row)); break;
    }
    if (row % 3 != 0) sheet.put_value(row, 2, Value::number(row % 7));
    // Plain numbers only: H and L in every row (a negative zero among them), I with gaps, of
    // sizes whose sums' last bits show the order of a row's additions.
    sheet.put_value(row, 7, Value::number(row % 40 == 0 ? -0.0 : row * 0.37 - 11));
    if (row % 5 != 0) sheet.put_value(row, 8, Value::number(row * 2.0 + 1e16));
    sheet.put_value(row, 11, Value::number(row * 0.7 + 0.3));
  }
  model::Sheet& data = *wb.sheet_mut(*wb.insert_sheet(1, "Data"));
  for (std::uint32_t row = 0; row < rows; row += 2) data.put_value(row, 0, Value::number(row + 0.5));
  return wb;
}

// Same kind and same payload; numbers compared by their bits.
bool identical(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_number()) return std::bit_cast<std::uint64_t>(a.as_number()) == std::bit_cast<std::uint64_t>(b.as_number());
  return describe(a) == describe(b);
}

void expect_same(const model::Workbook& grouped, const model::Workbook& plain, const core::RangeRef& area) {
  for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
    for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
      const Value g = grouped.sheet(0)->value_at(row, col);
      const Value p = plain.sheet(0)->value_at(row, col);
      ASSERT_TRUE(identical(g, p)) << "at " << row << "," << col << ": " << describe(g) << " vs " << describe(p);
    }
  }
}

// Runs a recalculation with the profile on and returns the members it computed in loops.
template <class Run>
std::size_t looped(Run&& run) {
  setenv("TABULON_PROFILE", "1", 1);
  ::testing::internal::CaptureStderr();
  run();
  const std::string lines = ::testing::internal::GetCapturedStderr();
  unsetenv("TABULON_PROFILE");
  std::size_t total = 0;
  static const std::regex kLine(R"((\d+) group members computed in loops)");
  for (auto it = std::sregex_iterator(lines.begin(), lines.end(), kLine); it != std::sregex_iterator(); ++it) {
    total += std::stoul((*it)[1]);
  }
  return total;
}

core::RangeRef range_of(const char* a1) { return *core::RangeRef::parse_a1(a1); }

TEST(GroupLoops, MembersAgreeWithOwnFormulas) {
  constexpr std::uint32_t kRows = 800;
  struct Case {
    const char* name;
    const char* formula;
    const char* area;
    std::vector<std::pair<const char*, const char*>> extra;  // cells written as they are
    std::optional<std::size_t> looped;                      // members looped in the first recalculation
    bool legacy = false;
  };
  const Case cases[] = {
      {"numbers across bands", "=A38*2", "E38:E737", {}, 700},
      {"every kind of input", "=B38*2+1", "E38:E737", {}, 700},
      {"division by zero", "=A38/C38", "E38:F737", {}, 1400},
      // Sums and products past the largest number, and products that come out as -0.
      {"overflow and a negative zero", "=A38*1e306*1e3-C38*1e308*10", "E38:E737", {}, 700},
      {"a zero's sign", "=-C38*0+(-A38)*0", "E38:E737", {}, 700},
      {"text", "=B38&\"-\"&A38", "E38:E737", {}, 700},
      {"comparison", "=A38>=B38", "E38:E737", {}, 700},
      {"unary and power", "=-A38%+C38^2-+B38", "E38:E737", {}, 700},
      {"a bare reference", "=B38", "E38:E737", {}, 700},
      {"absolute parts", "=$A$1+A$2*$C38", "E38:F737", {}, 1400},
      {"moved off the sheet", "=A1048000+1", "E1:E700", {}, 700},
      {"another sheet", "=Data!A38+1", "E38:E737", {}, 700},
      {"a missing sheet", "=Nope!A38+1", "E38:E737", {}, 700},
      {"legacy", "=A38*B38", "E38:E737", {}, 700, true},
      // A constant and another formula in the group: the members after the formula are too few.
      {"holes", "=A38*2", "E38:E737", {{"E300", "5"}, {"E500", "=A1+1000"}}, 461},
      // Each member reads the one above: a chain through the wave, looped in order.
      {"reads the member above", "=E37+A38", "E38:E737", {}, 700},
      // Two links of the chain read by each member, and an error passed down it.
      {"reads the two members above", "=E37-E36/2+B38", "E38:E737", {}, 700},
      // A link of a chain and a number: a count through zero, a difference with the link on
      // the right, a product running past the largest number (its #NUM! passed down).
      {"a count down the chain", "=E37+1", "E38:E737", {{"E37", "-300.5"}}, 700},
      {"a number less the member above", "=2.5-E37", "E38:E737", {{"E37", "1"}}, 700},
      {"a product past the largest number", "=1e3*E37", "E38:E737", {{"E37", "-5"}}, 700},
      {"a link two members up", "=E36+1", "E38:E737", {}, 700},
      // Each member reads the one below, not computed yet: none is looped.
      {"reads the member below", "=E39+A38", "E38:E737", {}, 0},
      // E400 reads F400, a formula of the wave after it: the general road takes E400 alone.
      {"reads a formula of the wave", "=F38*2", "E38:E737", {{"F400", "=A1+1"}}, 699},
      // A spill of the wave lies under what the members read: they are computed after it, on
      // the general road, and looped only in the next wave, which the placed spill starts.
      {"a spill of the wave", "=J38+1", "E38:E737", {{"J1", "=SEQUENCE(790)"}}, 700},
      {"not worth a loop", "=A38*2", "E38:E100", {}, 0},
      // Sums of a row read straight from the stored cells: the streaming sum's order and
      // answers, a sum past the largest number included.
      {"a row's sum of every kind", "=SUM(A38:C38)", "E38:E737", {{"A100", "1e308"}, {"C100", "1e308"}}, 700},
      {"a row's count", "=COUNT(A38:C38)", "E38:E737", {}, 700},
      {"a row's average, none a number", "=AVERAGE(B38:B39)", "E38:E737", {}, 700},
      // Rows of plain numbers, which members down a column add up a band at a time: full
      // and with gaps, from a band's first row, past the largest number, on another sheet,
      // with no number at all, and side by side (row by row, so one at a time).
      {"a row's sum of plain numbers", "=SUM(H38:L38)", "E38:E737", {}, 700},
      {"a row's sum of plain numbers past the largest", "=SUM(H38:I38)", "E38:E737", {{"H100", "1e308"}, {"I100", "1e308"}},
       700},
      {"a row's sum of plain numbers from a band's start", "=SUM(H1:L1)", "E1:E700", {}, 700},
      {"a row's count of plain numbers", "=COUNT(H38:J38)", "E38:E737", {}, 700},
      {"a row's average of plain numbers", "=AVERAGE(H38:L38)", "E38:E737", {}, 700},
      {"a row's average of plain numbers, some none", "=AVERAGE(I38:J38)", "E38:E737", {}, 700},
      {"a row's sum of plain numbers on another sheet", "=SUM(Data!A38:B38)", "E38:E737", {}, 700},
      {"rows of plain numbers side by side", "=SUM(H38:I38)", "E38:F737", {}, 1400},
      {"a block across bands", "=SUM(A38:C41)*2-C38", "E38:F737", {}, 1400},
      {"columns of numbers, full and with gaps", "=SUM(A38:A41)*SUM(C38:C40)", "E38:E737", {}, 700},
      {"a sum on another sheet", "=SUM(Data!A38:A40)+SUM($A$1:$C$2)", "E38:E737", {}, 700},
      // F400 splits the group in key order: the members before it read it, those after do not.
      {"a sum over a formula of the wave", "=SUM(F38:G38)", "E38:E737", {{"F400", "=A1+1"}}, 337},
      {"a sum over a spill of the wave", "=SUM(J38:K38)", "E38:E737", {{"J1", "=SEQUENCE(790)"}}, std::nullopt},
      {"a sum moved off the sheet", "=SUM(A1048000:B1048001)", "E1:E700", {}, std::nullopt},
      // IF picks one branch: conditions of every kind (texts and an error give errors),
      // branches left out or written as nothing, and IFs inside IFs and operators.
      {"IF over every kind of condition", "=IF(B38,A38*2,C38-1)", "E38:E737", {}, 700},
      {"IF without its else", "=IF(C38>3,A38)", "E38:E737", {}, 700},
      {"IF with empty branches", "=IF(C38,,)+IF(A38>100,,1)", "E38:E737", {}, 700},
      {"IFs nested and in operators", "=IF(C38>3,IF(B38=\"abc\",1,B38),-A38)&\"|\"&IF(A38,B38)", "E38:E737", {},
       700},
      {"a priced total", "=IF(A38>500,A38*C38,A38*C38*0.9)+C38", "E38:E737", {}, 700},
      // Only the branch taken reads the member above.
      {"IF reading the member above", "=IF(C38>2,E37+1,A38)", "E38:E737", {}, 700},
      // A branch moved off the sheet gives #REF! only where it is taken.
      {"IF with a branch moved off the sheet", "=IF(C38>3,A1048000,A38)", "E1:E700", {}, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::RangeRef members = range_of(c.area);
    model::Workbook grouped = inputs(kRows);
    model::Workbook plain = inputs(kRows);
    model::Workbook evaluated = inputs(kRows);
    for (model::Workbook* wb : {&grouped, &plain, &evaluated}) {
      fill(*wb, c.formula, members, wb == &grouped, c.legacy);
      for (const auto& [cell, input] : c.extra) {
        const auto at = core::CellRef::parse_a1(cell);
        set(*wb, at->row, at->col, input);
      }
    }
    // One thread: a wave this small may otherwise be planned and computed level by level.
    // A member computed one by one runs its tree's program; the third book's formulas are of
    // their own, under a budget of fewer than two checks' worth, so the evaluator computes
    // every one of them.
    CalcGraph grouped_graph;
    CalcGraph plain_graph;
    CalcGraph evaluated_graph;
    for (CalcGraph* graph : {&grouped_graph, &plain_graph, &evaluated_graph}) graph->budget.threads = 1;
    evaluated_graph.budget.max_work = 2 * EvalMeter::kCheckInterval - 1;
    const std::size_t loops = looped([&] { recalc_all(grouped_graph, grouped); });
    EXPECT_EQ(looped([&] { recalc_all(plain_graph, plain); }), 0u);
    EXPECT_EQ(looped([&] { recalc_all(evaluated_graph, evaluated); }), 0u);
    if (c.looped) {
      EXPECT_EQ(loops, *c.looped);
    }
    expect_same(grouped, evaluated, members);
    expect_same(plain, evaluated, members);

    // Inputs changed in two bands: some members are dirty, the rest not.
    for (model::Workbook* wb : {&grouped, &plain, &evaluated}) {
      set(*wb, 99, 0, "0");
      set(*wb, 99, 2, "3");
      set(*wb, 600, 1, "-7");
    }
    const std::vector<CellKey> changed = {{0, 99, 0}, {0, 99, 2}, {0, 600, 1}};
    recalc_from_cells(grouped_graph, grouped, changed);
    recalc_from_cells(plain_graph, plain, changed);
    recalc_from_cells(evaluated_graph, evaluated, changed);
    expect_same(grouped, evaluated, members);
    expect_same(plain, evaluated, members);
  }
}

// Groups side by side, a row holding one member of each, are listed one cell a run: each
// column is looped down before the walk where its order cannot change an answer, and the
// results are those of the same cells with formulas of their own, random draws included.
// As a file is read, a column's first row may hold a formula of its own above the group, and
// formulas saved without dynamic arrays show one value of an array result.
TEST(GroupLoops, GroupsSideBySide) {
  constexpr std::uint32_t kRows = 800;
  struct Case {
    const char* name;
    std::vector<const char*> columns;  // from E rightwards, for rows 2 to 701
    std::size_t looped;
    bool first_row_apart = false;  // row 2 holds formulas of their own, the groups start at row 3
    bool legacy = false;
    bool short_block_first = false;  // H1:I1 formulas of their own, listed before the groups
  };
  const Case cases[] = {
      {"a call, then a total reading it", {"=ROUND(A2,C2)", "=IF(A2>500,A2*E2,A2*E2*0.9)+C2"}, 700},
      {"a column reading the one to its right", {"=F2*2", "=A2+1"}, 700},
      {"a chain down a column beside another", {"=A2*2", "=F1+E2"}, 1400},
      {"a call reading a formula of the wave", {"=ROUND(F2,1)", "=A2*3"}, 700},
      {"random draws read beside them", {"=RAND()", "=E2+A2"}, 0},
      {"a call between two programs", {"=A2*2", "=LEN(B2)", "=E2+F2"}, 1400},
      {"the first row apart", {"=ROUND(A2,C2)", "=IF(A2>500,A2*E2,A2*E2*0.9)+C2"}, 699, true},
      {"saved without dynamic arrays", {"=ROUND(A2,C2)", "=IF(A2>500,A2*E2,A2*E2*0.9)+C2"}, 700, false, true},
      {"the first row apart, saved without dynamic arrays", {"=A2*2", "=LEN(B2)", "=E2+F2"}, 1398, true, true},
      {"one value of an array result", {"=SEQUENCE(C2,2,A2)", "=E2+A2"}, 700, false, true},
      {"a short block listed first", {"=ROUND(A2,C2)", "=IF(A2>500,A2*E2,A2*E2*0.9)+C2"}, 700, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook grouped = inputs(kRows);
    model::Workbook plain = inputs(kRows);
    const auto last_col = static_cast<std::uint32_t>(4 + c.columns.size() - 1);
    const core::RangeRef members{{1, 4}, {700, last_col}};
    for (model::Workbook* wb : {&grouped, &plain}) {
      for (std::uint32_t col = 4; col <= last_col; ++col) {
        fill(*wb, c.columns[col - 4], {{1, col}, {700, col}}, wb == &grouped, c.legacy);
        if (wb != &grouped || !c.first_row_apart) continue;
        // The group written again for row 3, row 2 keeping a formula of its own.
        const model::FormulaPtr group =
            model::make_group(model::Formula::parse(c.columns[col - 4]).cached, {1, col}, c.legacy);
        fill(*wb, "=" + model::formula_for_cell(group, 2, col)->text, {{2, col}, {700, col}}, true, c.legacy);
        fill(*wb, c.columns[col - 4], {{1, col}, {1, col}}, false, c.legacy);
      }
      if (c.short_block_first) {
        set(*wb, 0, 7, "=SUM(E2:E701)");
        set(*wb, 0, 8, "=H1*2");
      }
    }
    // The same random state for both.
    CalcGraph grouped_graph(11);
    CalcGraph plain_graph(11);
    grouped_graph.budget.threads = 1;
    plain_graph.budget.threads = 1;
    EXPECT_EQ(looped([&] { recalc_all(grouped_graph, grouped); }), c.looped);
    recalc_all(plain_graph, plain);
    expect_same(grouped, plain, members);
    if (c.short_block_first) expect_same(grouped, plain, {{0, 7}, {0, 8}});

    for (model::Workbook* wb : {&grouped, &plain}) {
      set(*wb, 99, 0, "0");
      set(*wb, 600, 1, "-7");
    }
    const std::vector<CellKey> changed = {{0, 99, 0}, {0, 600, 1}};
    recalc_from_cells(grouped_graph, grouped, changed);
    recalc_from_cells(plain_graph, plain, changed);
    expect_same(grouped, plain, members);
  }
}

// A column of one call over stored cells takes, for a member whose cells hold exactly what an
// earlier member's held, that member's result: keys alike only by lookup equality (case,
// 15 digits) are told apart, so a case-sensitive call sees them as the evaluator does. The
// results stay those of formulas of their own after edits of the keys and of the table, and
// when too few members repeat their values for the memo to be kept.
TEST(GroupLoops, CallColumnsOfRepeatedValues) {
  const Value keys[] = {Value::text_from_str("abc"), Value::text_from_str("ABC"),  Value::text_from_str("Abc"),
                        Value::number(1),            Value::number(1.0000000000000002), Value::text_from_str("1"),
                        Value::boolean(true),        Value::error(core::CellError::NA), Value(),
                        Value::number(0.1 + 0.2),    Value::number(0.3),          Value::text_from_str("zz")};
  constexpr std::uint32_t kKeys = std::size(keys);
  struct Case {
    const char* name;
    std::uint32_t rows;
    bool distinct;  // every row its own key: the memo gives up
  };
  const Case cases[] = {{"a few keys repeated", 3000, false}, {"keys all different", 6000, true}};
  const char* const columns[] = {"=VLOOKUP(A2,$J$1:$K$12,2,0)", "=EXACT(A2,\"abc\")", "=MATCH(A2,$J$1:$J$12,0)",
                                 "=IF(E2>2,E2,0)+B2"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto book = [&](bool grouped) {
      model::Workbook wb;
      model::Sheet& sheet = *wb.sheet_mut(0);
      for (std::uint32_t row = 1; row <= c.rows; ++row) {
        if (c.distinct) {
          sheet.put_value(row, 0, Value::number(row % 7 == 0 ? 1.0 : row + 0.5));
        } else if (!keys[row * 7 % kKeys].is_empty()) {
          sheet.put_value(row, 0, keys[row * 7 % kKeys]);
        }
        sheet.put_value(row, 1, Value::number(row % 5));
      }
      for (std::uint32_t k = 0; k < kKeys; ++k) {
        if (!keys[k].is_empty()) sheet.put_value(k, 9, keys[kKeys - 1 - k]);
        sheet.put_value(k, 10, Value::number(10 + k));
      }
      for (std::uint32_t col = 4; col < 8; ++col) fill(wb, columns[col - 4], {{1, col}, {c.rows, col}}, grouped);
      return wb;
    };
    model::Workbook grouped = book(true);
    model::Workbook plain = book(false);
    CalcGraph grouped_graph;
    CalcGraph plain_graph;
    grouped_graph.budget.threads = 1;
    plain_graph.budget.threads = 1;
    recalc_all(grouped_graph, grouped);
    recalc_all(plain_graph, plain);
    const core::RangeRef area{{1, 4}, {c.rows, 7}};
    expect_same(grouped, plain, area);

    // A key and a table cell edited, recalculated from the edits and then in full.
    for (model::Workbook* wb : {&grouped, &plain}) {
      wb->sheet_mut(0)->put_value(40, 0, Value::text_from_str("ZZ"));
      wb->sheet_mut(0)->put_value(3, 10, Value::number(-4));
      wb->sheet_mut(0)->put_value(11, 9, Value::text_from_str("ABC"));
    }
    const std::vector<CellKey> changed = {{0, 40, 0}, {0, 3, 10}, {0, 11, 9}};
    recalc_from_cells(grouped_graph, grouped, changed);
    recalc_from_cells(plain_graph, plain, changed);
    expect_same(grouped, plain, area);
    recalc_all(grouped_graph, grouped);
    expect_same(grouped, plain, area);
  }
}

// Long columns of groups side by side on many threads: a call over a few repeated values, and a
// column reading only stored cells and finished columns, are computed on the threads, one reading itself (a chain) in order, and one
// meeting a formula still to compute (a random draw's reader) leaves those members to the
// walk, which draws in key order; the results are the one-thread road's, draws included.
TEST(GroupLoops, BlockColumnsOnThreads) {
  constexpr std::uint32_t kRows = 40'000;
  const char* const columns[] = {"=POWER(C2,2)", "=IF(A2>500,A2*E2,A2*E2*0.9)+C2", "=G1+E2", "=F2*2+Data!B2"};
  const auto book = [&] {
    model::Workbook wb = inputs(kRows + 2);
    for (std::uint32_t col = 4; col < 8; ++col) fill(wb, columns[col - 4], {{1, col}, {kRows, col}}, true);
    // Data!B30001, read by the last column's member in that row.
    wb.sheet_mut(1)->set_cell(30'000, 1, model::Cell::from_formula(model::Formula::parse("=RAND()")));
    return wb;
  };
  const core::RangeRef area{{1, 4}, {kRows, 7}};
  model::Workbook serial = book();
  CalcGraph serial_graph(5);
  serial_graph.budget.threads = 1;
  recalc_all(serial_graph, serial);
  for (const unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(threads);
    model::Workbook wb = book();
    CalcGraph graph(5);
    graph.budget.threads = threads;
    recalc_all(graph, wb);
    expect_same(wb, serial, area);
    EXPECT_TRUE(identical(wb.sheet(1)->value_at(30'000, 1), serial.sheet(1)->value_at(30'000, 1)));
  }
}

// A long column of one call over a few repeated keys, beside another, on several threads: the
// first members fill the memo until it shows how they repeat, the threads take the rest from
// it, and keys first met far down (and a key cell emptied) are computed afterwards, in order;
// all as formulas of their own on one thread give.
TEST(GroupLoops, CallColumnOnThreadsMeetsKeysFirstFarDown) {
  constexpr std::uint32_t kRows = 40'000;
  const auto book = [&](bool grouped) {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t row = 1; row <= kRows; ++row) {
      const bool late = row == 20'000 || row == 33'333 || row == kRows;
      const std::uint32_t key = late ? 10 + row % 2 : row % 5;
      if (row != 25'000) sheet.put_value(row, 0, Value::text_from_str("k" + std::to_string(key)));
    }
    for (std::uint32_t k = 0; k < 12; ++k) {
      sheet.put_value(k, 9, Value::text_from_str("k" + std::to_string(k)));
      sheet.put_value(k, 10, Value::number(100 + k));
    }
    fill(wb, "=VLOOKUP(A2,$J$1:$K$12,2,0)", {{1, 4}, {kRows, 4}}, grouped);
    fill(wb, "=E2*2", {{1, 5}, {kRows, 5}}, grouped);
    return wb;
  };
  model::Workbook plain = book(false);
  CalcGraph plain_graph(5);
  plain_graph.budget.threads = 1;
  recalc_all(plain_graph, plain);
  model::Workbook wb = book(true);
  CalcGraph graph(5);
  graph.budget.threads = 8;
  recalc_all(graph, wb);
  expect_same(wb, plain, {{1, 4}, {kRows, 5}});
  EXPECT_EQ(describe(wb.sheet(0)->value_at(20'000, 4)), "110");
  EXPECT_EQ(describe(wb.sheet(0)->value_at(25'000, 4)), "#N/A");
}

// A long group split among threads, with one block of members that may read a formula of the
// wave: that block is left to the general road and the loop takes up again after it.
TEST(GroupLoops, SameOnOneThreadAndMany) {
  constexpr std::uint32_t kMembers = 40'000;
  const core::RangeRef members{{0, 4}, {kMembers - 1, 4}};  // E1:E40000
  const auto book = [&](bool grouped) {
    model::Workbook wb = inputs(kMembers + 10'000);
    fill(wb, "=A1*B1+G50001", members, grouped);
    set(wb, 59'999, 6, "=A1*3");  // G60000, read by the member in row 10000
    // An array read by a member further down: that member's result spills, so it and those
    // after it are left to the general road.
    wb.sheet_mut(0)->put_value(33'782, 1, Value::from_array(*core::Array::create(1, 2, {Value::number(1), Value::number(2)})));
    return wb;
  };
  model::Workbook plain = book(false);
  CalcGraph plain_graph;
  recalc_all(plain_graph, plain);
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    model::Workbook grouped = book(true);
    CalcGraph graph;
    graph.budget.threads = threads;
    // All before the array but the block of 4096 members holding the reader of G60000, on any
    // number of threads: a wave of one long run is never planned as a whole.
    const std::size_t loops = looped([&] { recalc_all(graph, grouped); });
    EXPECT_EQ(loops, 33'782u - 4096);
    expect_same(grouped, plain, members);
  }
}

// A column of row sums as a file gives it, in pieces: each piece's first formula alone and
// the rest one group. The short runs join on many threads; one piece whose members read a
// formula of the wave ends the join, and the pieces after it join again.
TEST(GroupLoops, ShortRunsJoinOnManyThreads) {
  constexpr std::uint32_t kPieces = 40;
  constexpr std::uint32_t kPiece = 1000;
  constexpr std::uint32_t kReader = 17;  // the piece reading G1, a formula of the wave
  const auto a1 = [](std::uint32_t row) { return std::to_string(row + 1); };
  const auto book = [&](bool grouped) {
    model::Workbook wb = inputs(kPieces * kPiece);
    set(wb, 0, 6, "=A2*3");
    for (std::uint32_t p = 0; p < kPieces; ++p) {
      const std::uint32_t top = p * kPiece;
      const std::string tail = p == kReader ? "+G1" : "";
      set(wb, top, 4, "=SUM(A" + a1(top) + ":C" + a1(top) + ")" + tail);
      fill(wb, "=SUM(A" + a1(top + 1) + ":C" + a1(top + 1) + ")" + tail, {{top + 1, 4}, {top + kPiece - 1, 4}},
           grouped);
    }
    return wb;
  };
  const core::RangeRef members{{0, 4}, {kPieces * kPiece - 1, 4}};
  model::Workbook plain = book(false);
  CalcGraph plain_graph;
  plain_graph.budget.threads = 1;
  recalc_all(plain_graph, plain);
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    model::Workbook grouped = book(true);
    CalcGraph graph;
    graph.budget.threads = threads;
    const std::size_t loops = looped([&] { recalc_all(graph, grouped); });
    // One thread loops each group alone; many threads take the lone formulas too.
    if (threads == 1) {
      EXPECT_EQ(loops, (kPieces - 1) * (kPiece - 1));
    } else {
      EXPECT_GT(loops, (kPieces - 1) * (kPiece - 1));
    }
    expect_same(grouped, plain, members);
  }
}

// Settings under which a member may stop part way, or must not be looped, give what the
// members' own formulas give.
TEST(GroupLoops, BudgetsAndIteration) {
  constexpr std::uint32_t kRows = 600;
  const core::RangeRef members = range_of("E1:F600");
  std::atomic<bool> cancelled{true};
  struct Case {
    const char* name;
    void (*setup)(CalcGraph&, model::Workbook&, std::atomic<bool>&);
    std::size_t looped;
  };
  const Case cases[] = {
      {"cancelled", [](CalcGraph& g, model::Workbook&, std::atomic<bool>& c) { g.budget.cancel = &c; }, 1200},
      {"a budget of one step", [](CalcGraph& g, model::Workbook&, std::atomic<bool>&) { g.budget.max_work = 1; }, 0},
      {"iteration on", [](CalcGraph&, model::Workbook& wb, std::atomic<bool>&) { wb.calc.iterative = true; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook grouped = inputs(kRows);
    model::Workbook plain = inputs(kRows);
    fill(grouped, "=A1*2+B1", members, true);
    fill(plain, "=A1*2+B1", members, false);
    CalcGraph grouped_graph;
    CalcGraph plain_graph;
    grouped_graph.budget.threads = 1;
    plain_graph.budget.threads = 1;
    c.setup(grouped_graph, grouped, cancelled);
    c.setup(plain_graph, plain, cancelled);
    EXPECT_EQ(looped([&] { recalc_all(grouped_graph, grouped); }), c.looped);
    recalc_all(plain_graph, plain);
    expect_same(grouped, plain, members);
    EXPECT_EQ(grouped_graph.last_out_of_time_count, plain_graph.last_out_of_time_count);
  }
}

}  // namespace
}  // namespace tabulon::calc

namespace tabulon::calc {
namespace {

// A formula that is one call of a library function over literals, cells and fixed ranges
// goes through a call prepared once per tree; in parentheses the same call takes the
// evaluator's road. Both must agree bit for bit, as a group and as formulas of their own.
TEST(PreparedCalls, AgreeWithTheEvaluator) {
  constexpr std::uint32_t kRows = 800;
  const char* const formulas[] = {
      "VLOOKUP(B38,Data!$C$1:$D$300,2,0)",      // exact: every kind of key, found and not
      "VLOOKUP(A38,Data!$C$1:$D$300,2)",        // approximate, searched in place
      "VLOOKUP(C38,Data!$C$1:$D$300,C38,FALSE)",  // the column from a cell: 0, too far
      "HLOOKUP(C38,$A$1:$C$5,2,0)",
      "MATCH(B38,Data!$C$1:$C$300,0)",
      "ROUND(A38/7,C38)",
      "LEN(B38)",
      "ISBLANK(B38)",
      "AND(B38,\"TRUE\")",                        // a typed text counts, a cell's text not
      "TEXT(A38,\"0.00\")",
      "ABS(A1048000)",                          // moved off the sheet from row 1
      "VLOOKUP(E37,Data!$C$1:$D$300,2,0)",      // reads the member above
      "VLOOKUP(B38,Nope!$C$1:$D$3,2,0)",        // a missing sheet
      "VLOOKUP(B38,Data!$C$1:$D$300)",          // too few arguments
  };
  const auto book = [&](const std::string& text, bool grouped) {
    model::Workbook wb = inputs(kRows);
    model::Sheet& data = *wb.sheet_mut(1);
    for (std::uint32_t row = 0; row < 300; ++row) {
      Value key = row % 2 == 0 ? Value::number(row / 3.0) : Value::number(row);
      if (row == 5) key = Value::text_from_str("ABC");
      if (row == 7) key = Value::text_from_str("3");
      if (row == 9) key = Value::boolean(true);
      data.put_value(row, 2, key);
      data.put_value(row, 3, Value::number(1000 + row));
    }
    fill(wb, text, range_of("E1:E700"), grouped);
    return wb;
  };
  for (const char* call : formulas) {
    SCOPED_TRACE(call);
    model::Workbook grouped = book(std::string("=") + call, true);
    model::Workbook plain = book(std::string("=") + call, false);
    model::Workbook evaluated = book(std::string("=(") + call + ")", false);
    for (model::Workbook* wb : {&grouped, &plain, &evaluated}) {
      CalcGraph graph;
      graph.budget.threads = 1;
      recalc_all(graph, *wb);
    }
    expect_same(grouped, evaluated, range_of("E1:E700"));
    expect_same(plain, evaluated, range_of("E1:E700"));
  }
}

}  // namespace
}  // namespace tabulon::calc
