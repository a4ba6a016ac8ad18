// Recalculation on several threads: random books of formulas of many kinds (sums, choices,
// lookups, criteria functions, random numbers, spills, errors, dynamic references, a cycle)
// must come out the same, cell for cell and draw for draw, on one thread and on eight.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "recalc/kept_structure.hpp"
#include "recalc/range_cache.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;
using testing::exact_dump;

// The parallel roads are walked whatever else the machine runs meanwhile.
class ParallelRecalc : public ::testing::Test {
 protected:
  void SetUp() override { core::set_work_threads(std::max(16u, core::usable_processors())); }
  void TearDown() override { core::set_work_threads(0); }
};

constexpr std::uint32_t kDataRows = 120;
constexpr std::uint32_t kFormulaRows = 60;
constexpr std::uint32_t kFirstFormulaCol = 4;  // E
constexpr std::uint32_t kFormulaCols = 10;     // E..N

std::string cell_name(std::uint32_t row, std::uint32_t col) {
  std::string name;
  if (col >= 26) name += static_cast<char>('A' + col / 26 - 1);
  name += static_cast<char>('A' + col % 26);
  return name + std::to_string(row + 1);
}

// A formula reading the data (A:D) and formula cells to its left or above, so the book is a
// DAG apart from the one cycle put in on purpose.
std::string random_formula(std::mt19937& rng, std::uint32_t row, std::uint32_t col) {
  const auto earlier = [&] {
    const std::uint32_t c = kFirstFormulaCol + rng() % (col - kFirstFormulaCol + 1);
    const std::uint32_t r = c == col ? (row == 0 ? 0 : rng() % row) : rng() % kFormulaRows;
    if (c == col && row == 0) return cell_name(rng() % kDataRows, 0);
    return cell_name(r, c);
  };
  const std::string data = "A1:A" + std::to_string(kDataRows);
  const std::string keys = "B1:B" + std::to_string(kDataRows);
  const std::string a = earlier();
  const std::string b = earlier();
  switch (rng() % 16) {
    case 0: return "=SUM(" + data + ")+" + a;
    case 1: return "=IF(" + a + ">0," + b + "*2,\"neg\")";
    case 2: return "=VLOOKUP(" + std::to_string(rng() % 30) + ",B1:C" + std::to_string(kDataRows) + ",2,FALSE)";
    case 3: return "=SUMIF(" + keys + ",\">" + std::to_string(rng() % 20) + "\"," + data + ")";
    case 4: return "=COUNTIFS(" + keys + ",\"<10\"," + data + ",\">0\")+" + a;
    case 5: return "=RAND()";
    case 6: return "=" + a + "+RANDBETWEEN(1,100)";
    case 7: return "=IFERROR(" + a + "/" + b + ",-1)";
    case 8: return "=MAX(" + data + ")-MIN(" + cell_name(0, col - 1) + ":" + cell_name(kFormulaRows - 1, col - 1) + ")";
    case 9: return "=SUMPRODUCT(" + data + "," + keys + ")";
    case 10: return "=XLOOKUP(" + std::to_string(rng() % 25) + "," + keys + "," + data + ",\"none\")";
    case 11: return "=" + a + "&\"x\"";
    case 12: return "=INDIRECT(\"" + a + "\")+1";
    case 13: return "=SUM(OFFSET(A1," + std::to_string(rng() % 50) + ",0,5,1))";
    case 14: return "=MATCH(" + a + "," + cell_name(0, col - 1) + ":" + cell_name(kFormulaRows - 1, col - 1) + ",0)";
    default: return "=" + a + "+" + b;
  }
}

model::Workbook random_seeded_book(std::uint32_t seed) {
  std::mt19937 rng(seed);
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kDataRows; ++row) {
    const int pick = static_cast<int>(rng() % 20);
    if (pick == 0) {
      sheet.put_value(row, 0, Value::error(core::CellError::NA));
    } else if (pick == 1) {
      sheet.put_value(row, 0, Value::text_from_str("t"));
    } else {
      sheet.put_value(row, 0, Value::number(static_cast<double>(static_cast<int>(rng() % 200) - 50)));
    }
    sheet.put_value(row, 1, Value::number(static_cast<double>(rng() % 30)));
    sheet.put_value(row, 2, Value::text_from_str("v" + std::to_string(row)));
  }
  const auto formula = [&](std::uint32_t row, std::uint32_t col, const std::string& text) {
    sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
  };
  for (std::uint32_t col = kFirstFormulaCol; col < kFirstFormulaCol + kFormulaCols; ++col) {
    for (std::uint32_t row = 0; row < kFormulaRows; ++row) formula(row, col, random_formula(rng, row, col));
  }
  // Spills read by later formulas, one of them blocked; a cycle and a cell reading it.
  formula(0, 20, "=SEQUENCE(5,2," + std::to_string(rng() % 9) + ")");
  formula(0, 23, "=SUM(U1#)+E3");
  formula(2, 21, "=RANDARRAY(3)");
  formula(3, 21, "=SORT(A1:A10)");
  formula(10, 20, "=V11+1");
  formula(10, 21, "=U11+1");
  formula(11, 20, "=U11*2");
  return wb;
}

std::vector<std::string> dump(const model::Workbook& wb) {
  std::vector<std::string> out;
  for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
    const model::Sheet& sheet = *wb.sheet(s);
    for (const model::CellEntry entry : sheet.cells.iter()) {
      out.push_back(cell_name(entry.row, entry.col) + " " + describe(entry.cell.value));
    }
    for (const auto& [at, value] : sheet.spilled_values) {
      out.push_back(cell_name(at.row, at.col) + " spilled " + describe(value));
    }
  }
  return out;
}

struct Outcome {
  std::vector<std::string> cells;
  std::uint64_t rng_state = 0;
  std::vector<CellKey> circular;
};

Outcome recalc_with(std::uint32_t seed, unsigned threads) {
  model::Workbook wb = random_seeded_book(seed);
  CalcGraph graph(seed);
  graph.budget.threads = threads;
  recalc_all(graph, wb);
  const std::vector<CellKey> circular = graph.circular_cells;
  // An edit: one data cell changes and everything reading it, and every volatile, follows.
  wb.sheet_mut(0)->put_value(5, 1, Value::number(7));
  const CellKey edited[] = {{0, 5, 1}};
  recalc_from_cells(graph, wb, edited);
  return {dump(wb), graph.rng_state, circular};
}

TEST_F(ParallelRecalc, SameBookOnOneAndEightThreads) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const Outcome one = recalc_with(seed, 1);
    const Outcome eight = recalc_with(seed, 8);
    ASSERT_EQ(one.cells.size(), eight.cells.size());
    for (std::size_t i = 0; i < one.cells.size(); ++i) ASSERT_EQ(one.cells[i], eight.cells[i]);
    EXPECT_EQ(one.rng_state, eight.rng_state);
    EXPECT_EQ(one.circular, eight.circular);
    EXPECT_FALSE(one.circular.empty());
  }
}

// A wide book of independent long formulas: the pool is used on every level, and a chain
// through them keeps the levels apart. Column E is one formula group, whose members share a
// tree and differ only by their offset, evaluated on many threads at once. The wave is large
// enough that its first formulas are computed serially before the rest are planned.
TEST_F(ParallelRecalc, WideLevelsAndAChain) {
  constexpr std::uint32_t kRows = 1100;
  const auto build = [] {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    const model::FormulaPtr group = model::make_group(model::Formula::parse("=B1*2+D1").cached, {0, 4});
    for (std::uint32_t row = 0; row < kRows; ++row) sheet.set_cell(row, 4, model::Cell{Value(), group, 0});
    for (std::uint32_t row = 0; row < 2000; ++row) sheet.put_value(row, 0, Value::number(row % 97));
    for (std::uint32_t row = 0; row < kRows; ++row) {
      const std::string r = std::to_string(row + 1);
      sheet.set_cell(row, 1, model::Cell::from_formula(model::Formula::parse("=SUMIF(A1:A2000,\">\"&" + std::to_string(row % 90) + ")")));
      sheet.set_cell(row, 2, model::Cell::from_formula(model::Formula::parse(row == 0 ? "=B1" : "=C" + std::to_string(row) + "+B" + r)));
      sheet.set_cell(row, 3, model::Cell::from_formula(model::Formula::parse("=MAX(B1:B" + std::to_string(kRows) + ")-B" + r)));
    }
    return wb;
  };
  std::vector<std::string> results[2];
  for (const unsigned threads : {1u, 8u}) {
    model::Workbook wb = build();
    CalcGraph graph(5);
    graph.budget.threads = threads;
    recalc_all(graph, wb);
    results[threads == 8] = dump(wb);
    for (const std::uint32_t row : {0u, 1u, 217u, kRows - 1}) {
      const model::Sheet& sheet = *wb.sheet(0);
      EXPECT_EQ(sheet.value_at(row, 4).as_number(),
                sheet.value_at(row, 1).as_number() * 2 + sheet.value_at(row, 3).as_number())
          << "E" << row + 1 << " on " << threads;
    }
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(ParallelRecalc, CancelStopsEveryWorker) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < 200; ++row) {
    sheet.set_cell(row, 0, model::Cell::from_formula(model::Formula::parse("=SUM(SEQUENCE(1000))")));
  }
  std::atomic<bool> cancel{true};
  CalcGraph graph(1);
  graph.budget.cancel = &cancel;
  graph.budget.threads = 8;
  recalc_all(graph, wb);
  for (std::uint32_t row = 0; row < 200; ++row) EXPECT_EQ(describe(wb.sheet(0)->value_at(row, 0)), "#CALC!");
}

// The shapes of the file-path benchmark books (bench/files/make_books.py), smaller: rows of
// numbers with a SUM per row, a chain, the sales book with its criteria summary, and several
// sheets of sums. Their groups are large enough to go to the workers; every value must come
// out the same to the bit on one thread and on sixteen.
model::FormulaPtr group_of(const std::string& text, std::uint32_t row, std::uint32_t col) {
  return model::make_group(model::Formula::parse(text).cached, {row, col});
}

void put_sums(model::Sheet& sheet, std::uint32_t rows) {
  const model::FormulaPtr sums = group_of("=SUM(A1:J1)", 0, 10);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) {
      sheet.put_value(row, col, Value::number(static_cast<double>((row * 10 + col) % 9973) / 7.0));
    }
    sheet.set_cell(row, 10, model::Cell{Value(), sums, 0});
  }
}

model::Workbook sums_book() {
  model::Workbook wb;
  put_sums(*wb.sheet_mut(0), 40'000);
  return wb;
}

model::Workbook chain_book() {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.put_value(0, 0, Value::number(1));
  const model::FormulaPtr chain = group_of("=A1+1.1", 1, 0);
  for (std::uint32_t row = 1; row < 20'000; ++row) sheet.set_cell(row, 0, model::Cell{Value(), chain, 0});
  return wb;
}

// `summary_first`: the summary is the first sheet, so the wave meets the aggregates over
// the rows' formulas before the rows.
// `as_read`: as a file without dynamic arrays reads it, the first row's formulas each of its
// own and the groups below them saved without dynamic arrays.
model::Workbook mix_book(std::uint32_t rows = 20'000, bool summary_first = false, bool as_read = false) {
  const std::uint32_t kRows = rows;
  constexpr std::uint32_t kKeys = 50;
  model::Workbook wb;
  const std::size_t data_at = summary_first ? 1 : 0;
  EXPECT_TRUE(wb.rename_sheet(0, summary_first ? "Summary" : "Data"));
  EXPECT_TRUE(wb.insert_sheet(1, summary_first ? "Data" : "Summary"));
  EXPECT_TRUE(wb.insert_sheet(2, "Rates"));
  const auto key = [](std::uint32_t k) { return Value::text_from_str("K" + std::to_string(k + 1)); };
  model::Sheet& rates = *wb.sheet_mut(2);
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    rates.put_value(k, 0, key(k));
    rates.put_value(k, 1, Value::number(1.0 + k / 100.0));
  }
  model::Sheet& data = *wb.sheet_mut(data_at);
  const model::FormulaPtr rate = group_of("=VLOOKUP(B1,Rates!$A$1:$B$50,2,0)", 0, 4);
  const model::FormulaPtr total = group_of("=IF(C1>500,C1*E1,C1*E1*0.9)+D1", 0, 5);
  const auto below = [](const model::FormulaPtr& group, std::uint32_t col) {
    return model::make_group(model::formula_for_cell(group, 1, col)->cached, {1, col}, true);
  };
  const model::FormulaPtr rate_below = as_read ? below(rate, 4) : rate;
  const model::FormulaPtr total_below = as_read ? below(total, 5) : total;
  const model::FormulaPtr rate_top = model::formula_for_cell(model::make_group(rate->cached, {0, 4}, true), 0, 4);
  const model::FormulaPtr total_top = model::formula_for_cell(model::make_group(total->cached, {0, 5}, true), 0, 5);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    data.put_value(row, 0, Value::number(row + 1));
    data.put_value(row, 1, key((row * 7919u) % kKeys));
    data.put_value(row, 2, Value::number((row * 37u) % 1000));
    data.put_value(row, 3, Value::number(row % 13));
    const bool own = as_read && row == 0;
    data.set_cell(row, 4, model::Cell{Value(), own ? rate_top : row > 0 ? rate_below : rate, 0});
    data.set_cell(row, 5, model::Cell{Value(), own ? total_top : row > 0 ? total_below : total, 0});
  }
  const std::string n = std::to_string(kRows);
  const std::string cat = "Data!$B$1:$B$" + n;
  model::Sheet& summary = *wb.sheet_mut(1 - data_at);
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    const std::string a = "A" + std::to_string(k + 1);
    summary.put_value(k, 0, key(k));
    const auto put = [&](std::uint32_t col, const std::string& text) {
      summary.set_cell(k, col, model::Cell::from_formula(model::Formula::parse(text)));
    };
    put(1, "=SUMIFS(Data!$C$1:$C$" + n + "," + cat + "," + a + ")");
    put(2, "=COUNTIFS(" + cat + "," + a + ",Data!$C$1:$C$" + n + ",\">500\")");
    put(3, "=IF(COUNTIF(" + cat + "," + a + ")>0,SUMIFS(Data!$F$1:$F$" + n + "," + cat + "," + a + ")/COUNTIF(" + cat +
               "," + a + "),0)");
  }
  return wb;
}

// The mix book as a file without shared formulas holds it: each row's formulas their own, so
// the wave is planned in levels, and its summary's criteria aggregates read long areas (the
// data's columns, then the totals' column once it is done) that are read on the workers
// before their level, the aggregates handed out first; a random draw in the summary is
// computed after the levels.
model::Workbook unshared_mix_book() {
  constexpr std::uint32_t kRows = 66'000;  // an area of a column holds more than 65,536 cells
  model::Workbook wb = mix_book(kRows);
  model::Sheet& data = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    const std::string r = std::to_string(row + 1);
    data.set_cell(row, 4, model::Cell::from_formula(model::Formula::parse("=VLOOKUP(B" + r + ",Rates!$A$1:$B$50,2,0)")));
    data.set_cell(row, 5, model::Cell::from_formula(
                              model::Formula::parse("=IF(C" + r + ">500,C" + r + "*E" + r + ",C" + r + "*E" + r + "*0.9)+D" + r)));
  }
  wb.sheet_mut(1)->set_cell(60, 1, model::Cell::from_formula(model::Formula::parse("=RAND()*D1")));
  return wb;
}

model::Workbook sheets_book() {
  model::Workbook wb;
  for (std::size_t s = 0; s < 4; ++s) {
    if (s > 0) {
      EXPECT_TRUE(wb.insert_sheet(s, "Sheet" + std::to_string(s + 1)));
    }
    put_sums(*wb.sheet_mut(s), 10'000);
  }
  return wb;
}

// A wave just long enough (over 65,536 formulas) to be listed and written back in pieces on
// the workers: two groups side by side (their members alternate in key order), formulas of
// their own between them, constants and gaps in the formula columns, and a second sheet.
model::Workbook long_wave_book() {
  constexpr std::uint32_t kRows = 17'000;
  model::Workbook wb;
  EXPECT_TRUE(wb.insert_sheet(1, "Two"));
  for (std::size_t s = 0; s < 2; ++s) {
    model::Sheet& sheet = *wb.sheet_mut(s);
    put_sums(sheet, kRows);
    const model::FormulaPtr doubled = group_of("=K1*2-A1", 0, 11);
    for (std::uint32_t row = 0; row < kRows; ++row) {
      if (row % 1000 == 7) {
        sheet.put_value(row, 11, Value::number(row));
      } else if (row % 777 == 3) {
        const std::string own = "=K" + std::to_string(row + 1) + "+0.5";
        sheet.set_cell(row, 11, model::Cell{Value(), std::make_shared<const model::Formula>(model::Formula::parse(own)), 0});
      } else if (row % 5000 != 11) {
        sheet.set_cell(row, 11, model::Cell{Value(), doubled, 0});
      }
    }
  }
  return wb;
}

// A job for fewer workers than the pool has runs on the first of them only, and is not
// held up by the others; the next job may take them all again.
TEST_F(ParallelRecalc, PoolRunsAJobOnTheWorkersAskedFor) {
  core::WorkerPool pool(4);
  for (const unsigned active : {2u, 0u, 1u, 4u, 9u, 3u}) {
    SCOPED_TRACE(active);
    std::vector<std::atomic<int>> ran(pool.size());
    pool.run([&](unsigned worker) { ++ran[worker]; }, active);
    const unsigned want = active == 0 ? pool.size() : std::min(active, pool.size());
    for (unsigned worker = 0; worker < pool.size(); ++worker) EXPECT_EQ(ran[worker].load(), worker < want ? 1 : 0);
  }
}

// Shares of one supply are each taken once, however many workers wake in time for them,
// and a whole job after a shared one still runs on every worker asked for.
TEST_F(ParallelRecalc, PoolHandsOutEveryShareOnce) {
  core::WorkerPool pool(4);
  for (const unsigned active : {0u, 1u, 3u, 9u}) {
    SCOPED_TRACE(active);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::atomic<int>> taken(64);
      std::atomic<std::size_t> next{0};
      pool.run_shares([&](unsigned) {
        for (std::size_t i; (i = next.fetch_add(1)) < taken.size();) ++taken[i];
      }, active);
      for (const auto& share : taken) EXPECT_EQ(share.load(), 1);
      std::vector<std::atomic<int>> ran(pool.size());
      pool.run([&](unsigned worker) { ++ran[worker]; });
      for (const auto& worker : ran) EXPECT_EQ(worker.load(), 1);
    }
  }
}

TEST_F(ParallelRecalc, BenchmarkBooksSameToTheBitOnOneAndSixteenThreads) {
  const std::pair<const char*, model::Workbook (*)()> books[] = {{"sums", sums_book},
                                                                  {"chain", chain_book},
                                                                  {"mix", [] { return mix_book(); }},
                                                                  {"report", [] { return mix_book(20'000, true); }},
                                                                  {"report as read", [] { return mix_book(20'000, true, true); }},
                                                                  {"sheets", sheets_book},
                                                                  {"mix without shared formulas", unshared_mix_book},
                                                                  {"long wave", long_wave_book}};
  for (const auto& [name, make] : books) {
    SCOPED_TRACE(name);
    std::vector<std::string> results[2];
    for (const unsigned threads : {1u, 16u}) {
      model::Workbook wb = make();
      CalcGraph graph(3);
      graph.budget.threads = threads;
      recalc_all(graph, wb);
      results[threads == 16] = exact_dump(wb);
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (std::size_t i = 0; i < results[0].size(); ++i) ASSERT_EQ(results[0][i], results[1][i]);
  }
  // The sums are right, not merely alike.
  model::Workbook wb = sums_book();
  CalcGraph graph(3);
  graph.budget.threads = 16;
  recalc_all(graph, wb);
  for (const std::uint32_t row : {0u, 20'001u, 39'999u}) {
    double sum = 0;
    for (std::uint32_t col = 0; col < 10; ++col) sum += wb.sheet(0)->value_at(row, col).as_number();
    EXPECT_DOUBLE_EQ(wb.sheet(0)->value_at(row, 10).as_number(), sum) << "K" << row + 1;
  }
  // And so are those of the long wave, on both sheets, the formulas of their own too.
  wb = long_wave_book();
  recalc_all(graph, wb);
  for (std::size_t s = 0; s < 2; ++s) {
    const model::Sheet& sheet = *wb.sheet(s);
    for (const std::uint32_t row : {0u, 16'384u, 16'999u}) {
      const double k = sheet.value_at(row, 10).as_number();
      EXPECT_DOUBLE_EQ(sheet.value_at(row, 11).as_number(), k * 2 - sheet.value_at(row, 0).as_number()) << row;
    }
    EXPECT_DOUBLE_EQ(sheet.value_at(15'543, 11).as_number(), sheet.value_at(15'543, 10).as_number() + 0.5);
    EXPECT_EQ(sheet.value_at(15'007, 11).as_number(), 15'007);
    EXPECT_TRUE(sheet.value_at(15'011, 11).is_empty());
  }
}

// What groups side by side leave (a summary over their columns) goes to the workers where it
// reads nothing still pending: the mix book's summary with formulas that must wait (a random
// draw, its readers, a reader of another summary cell, one reading a range holding a
// pending formula) comes out as on one thread, draws included, after edits of the data, of
// a column's member and of the summary between recalculations.
TEST_F(ParallelRecalc, SummaryAfterColumnsSideBySideOnThreads) {
  // Long enough that the columns' results are read on the workers before the level.
  const auto book = [] {
    model::Workbook wb = mix_book(70'000);
    model::Sheet& summary = *wb.sheet_mut(1);
    const auto put = [&](std::uint32_t row, std::uint32_t col, const char* text) {
      summary.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
    };
    put(60, 1, "=RAND()");
    put(61, 1, "=B61*SUMIFS(Data!$F$1:$F$70000,Data!$B$1:$B$70000,A1)");
    put(62, 1, "=B1+C2");                    // reads the summary's own formulas
    put(63, 1, "=SUM(B1:B62)");              // a range over pending formulas
    put(64, 1, "=COUNTIF(Data!$F$1:$F$70000,\">100\")+D1");
    put(65, 1, "=MAX(Data!$E$1:$E$70000)");
    // Ranges of both columns, and one starting and ending inside a band, each read twice.
    for (std::uint32_t row = 66; row < 70; ++row) {
      put(row, 1, "=SUMPRODUCT(Data!$E$1:$F$70000*(Data!$C$1:$C$70000>500))");
      put(row, 2, "=SUMIFS(Data!$F$100:$F$69950,Data!$B$100:$B$69950,\"K7\")");
      put(row, 3, "=COUNTIF(Data!$E$3:$F$69999,\">1.2\")");
    }
    return wb;
  };
  model::Workbook books[2] = {book(), book()};
  CalcGraph graphs[2] = {CalcGraph(17), CalcGraph(17)};
  graphs[0].budget.threads = 1;
  graphs[1].budget.threads = 8;
  const auto step = [&](const char* name, const auto& change) {
    SCOPED_TRACE(name);
    std::vector<std::string> got[2];
    for (int i = 0; i < 2; ++i) {
      change(books[i], graphs[i]);
      recalc_all(graphs[i], books[i]);
      got[i] = exact_dump(books[i]);
    }
    ASSERT_EQ(got[0].size(), got[1].size());
    for (std::size_t c = 0; c < got[0].size(); ++c) ASSERT_EQ(got[0][c], got[1][c]);
    EXPECT_EQ(graphs[0].rng_state, graphs[1].rng_state);
  };
  step("first", [](model::Workbook&, CalcGraph&) {});
  step("again", [](model::Workbook&, CalcGraph&) {});
  step("data edited", [](model::Workbook& wb, CalcGraph&) {
    wb.sheet_mut(0)->put_value(123, 2, Value::number(999));
    wb.sheet_mut(0)->put_value(4'567, 1, Value::text_from_str("K3"));
    wb.sheet_mut(0)->put_value(69'000, 2, Value::number(501));
  });
  step("a member written over", [](model::Workbook& wb, CalcGraph&) {
    wb.sheet_mut(0)->set_cell(777, 5, model::Cell::from_formula(model::Formula::parse("=Summary!B2*2")));
  });
  step("a summary formula changed, after an edit's own recalculation", [](model::Workbook& wb, CalcGraph& graph) {
    wb.sheet_mut(1)->set_cell(2, 1, model::Cell::from_formula(model::Formula::parse("=SUMIFS(Data!$F$1:$F$70000,Data!$B$1:$B$70000,A5)")));
    const CellKey edited[] = {{1, 2, 1}};
    recalc_from_cells(graph, wb, edited);
  });
  // The answers are right, not merely alike: B63 adds B1 and C2 as they came out.
  const model::Sheet& summary = *books[1].sheet(1);
  EXPECT_EQ(summary.value_at(62, 1).as_number(), summary.value_at(0, 1).as_number() + summary.value_at(1, 2).as_number());
}

// As a file reads the mix book, each column's first row is a formula of its own, pending
// after the columns are computed down; the few small formulas ready then (those first rows,
// and small summary formulas reading them and each other) are computed ahead of the
// summary's level, so the aggregates reading them join it. Small formulas reading random
// draws still wait for the walk: the draws, and everything else, come out as on one thread.
TEST_F(ParallelRecalc, SmallFormulasReadyAheadOfTheSummaryLevel) {
  const auto book = [] {
    model::Workbook wb = mix_book(70'000, false, true);
    model::Sheet& summary = *wb.sheet_mut(1);
    const auto put = [&](std::uint32_t row, std::uint32_t col, const char* text) {
      summary.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
    };
    put(0, 6, "=RAND()");
    put(0, 5, "=Data!F1*2");
    put(1, 5, "=F1+Data!E1");
    put(2, 5, "=RAND()");
    put(3, 5, "=F3+F2");  // small, but reads a draw
    put(4, 5, "=SUMIFS(Data!$F$1:$F$70000,Data!$B$1:$B$70000,A3)*F2");
    put(5, 5, "=COUNTIF(Data!$B$1:$B$70000,A2)+F4");
    return wb;
  };
  std::vector<std::string> got[2];
  std::uint64_t rng[2] = {};
  model::Workbook books[2] = {book(), book()};
  for (int i = 0; i < 2; ++i) {
    CalcGraph graph(5);
    graph.budget.threads = i == 0 ? 1 : 8;
    recalc_all(graph, books[i]);
    got[i] = exact_dump(books[i]);
    rng[i] = graph.rng_state;
  }
  ASSERT_EQ(got[0].size(), got[1].size());
  for (std::size_t c = 0; c < got[0].size(); ++c) ASSERT_EQ(got[0][c], got[1][c]);
  EXPECT_EQ(rng[0], rng[1]);
  const model::Sheet& data = *books[1].sheet(0);
  const model::Sheet& summary = *books[1].sheet(1);
  EXPECT_EQ(summary.value_at(1, 5).as_number(), data.value_at(0, 5).as_number() * 2 + data.value_at(0, 4).as_number());
  EXPECT_NE(summary.value_at(0, 6).as_number(), summary.value_at(2, 5).as_number());
}

// The data's columns the summary reads are read on the workers, in stretches, and kept in
// the document's cache with the fingerprint the stretches took beside the read: the whole
// range's, so the next recalculation finds them, and finds them no longer once a cell of
// one changed.
TEST_F(ParallelRecalc, RangesReadOnThreadsAreFoundAgain) {
  model::Workbook wb = mix_book(70'000);
  CalcGraph graph(5);
  graph.budget.threads = 8;
  recalc_all(graph, wb);
  ASSERT_TRUE(graph.range_cache);
  for (const std::uint32_t col : {1u, 2u}) {
    SCOPED_TRACE(col);
    const core::RangeRef rect{{0, col}, {69'999, col}};
    const RangeCache::EntryPtr kept = graph.range_cache->find(wb, 0, rect);
    ASSERT_TRUE(kept);
    const RangeFingerprint whole = RangeFingerprint::of(*wb.sheet(0), rect);
    ASSERT_EQ(kept->fingerprint.blocks.size(), whole.blocks.size());
    for (std::size_t i = 0; i < whole.blocks.size(); ++i) {
      EXPECT_EQ(kept->fingerprint.blocks[i].band, whole.blocks[i].band);
      EXPECT_EQ(kept->fingerprint.blocks[i].inputs, whole.blocks[i].inputs);
    }
  }
  wb.sheet_mut(0)->put_value(40'000, 1, Value::text_from_str("K9"));
  EXPECT_FALSE(graph.range_cache->find(wb, 0, {{0, 1}, {69'999, 1}}));
}

// A long wave is looked at for its shape in stretches on the workers: a block of two formula
// columns is found one, and one whose second column misses two rows far down is not, the
// formulas reading their neighbours right either way.
TEST_F(ParallelRecalc, LongBlockShapeFoundOnThreads) {
  constexpr std::uint32_t kRows = 70'000;
  for (const bool gap : {false, true}) {
    SCOPED_TRACE(gap);
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    put_sums(sheet, kRows);
    const model::FormulaPtr doubled = group_of("=K1*2", 0, 11);
    for (std::uint32_t row = 0; row < kRows; ++row) {
      if (!gap || (row != 61'234 && row != 61'300)) sheet.set_cell(row, 11, model::Cell{Value(), doubled, 0});
    }
    CalcGraph graph(3);
    graph.budget.threads = 16;
    recalc_all(graph, wb);
    for (const std::uint32_t row : {0u, 40'000u, 61'233u, 61'235u, 61'301u, kRows - 1}) {
      EXPECT_EQ(wb.sheet(0)->value_at(row, 11).as_number(), wb.sheet(0)->value_at(row, 10).as_number() * 2) << row;
    }
    EXPECT_EQ(wb.sheet(0)->value_at(61'234, 11).is_empty(), gap);
  }
}

// A rebuild looks at a long sheet's bands on the workers: the graph it makes is the one
// made on one thread, in its formula cells, its groups and what an edit reaches. The book's
// group has members edited out (formulas of their own, a constant, a gap), and a second
// sheet reads the first.
model::Workbook long_group_book() {
  constexpr std::uint32_t kRows = 300'000;
  model::Workbook wb;
  EXPECT_TRUE(wb.insert_sheet(1, "Two"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  const model::FormulaPtr doubled = group_of("=B1*2", 0, 0);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    if (row % 50'000 == 7) {
      sheet.put_value(row, 0, Value::number(row));
    } else if (row % 77'777 == 3) {
      const std::string own = "=B" + std::to_string(row + 1) + "+0.5";
      sheet.set_cell(row, 0, model::Cell{Value(), std::make_shared<const model::Formula>(model::Formula::parse(own)), 0});
    } else if (row % 100'000 != 11) {
      sheet.set_cell(row, 0, model::Cell{Value(), doubled, 0});
    }
  }
  model::Sheet& two = *wb.sheet_mut(1);
  for (std::uint32_t row = 0; row < 100; ++row) {
    two.set_cell(row, 2, model::Cell::from_formula(model::Formula::parse("=Sheet1!A" + std::to_string(row * 2'999 + 1) + "+1")));
  }
  return wb;
}

TEST_F(ParallelRecalc, GraphRebuiltOnThreadsIsTheSame) {
  const model::Workbook wb = long_group_book();
  CalcGraph graphs[2] = {CalcGraph(3), CalcGraph(3)};
  graphs[0].budget.threads = 1;
  graphs[1].budget.threads = 16;
  for (CalcGraph& graph : graphs) rebuild_dependency_graph(graph, wb);
  EXPECT_EQ(graphs[0].deps.formula_cells(), graphs[1].deps.formula_cells());
  EXPECT_EQ(graphs[0].deps.group_count(), graphs[1].deps.group_count());
  EXPECT_EQ(graphs[0].deps.formula_count(), graphs[1].deps.formula_count());
  for (const CellKey seed : {CellKey{0, 0, 1}, CellKey{0, 233'334, 1}, CellKey{0, 299'999, 1}, CellKey{0, 5'998, 0}}) {
    const std::vector<CellKey> seeds{seed};
    const std::vector<CellKey> reached = dirty_closure(graphs[0], seeds);
    EXPECT_FALSE(reached.empty());
    EXPECT_EQ(reached, dirty_closure(graphs[1], seeds));
  }
}

}  // namespace
}  // namespace tabulon::calc

namespace tabulon::calc {
namespace {

// A book a parallel plan is made for: data in A:B and four columns of formulas reading it,
// each other, a column's range and a defined name.
model::Workbook planned_book() {
  constexpr std::uint32_t kRows = 400;
  model::Workbook wb;
  wb.names.push_back({"Rate", std::nullopt, "=3", "", false});
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    const std::string r = std::to_string(row + 1);
    sheet.put_value(row, 0, Value::number(row % 37));
    sheet.put_value(row, 1, Value::number(row % 11));
    const auto put = [&](std::uint32_t col, const std::string& text) {
      sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
    };
    put(2, "=A" + r + "*2+B" + r);
    put(3, "=C" + r + "-SUMIF(B1:B400,\">5\",A1:A400)/100");
    put(4, "=IF(D" + r + ">30,C" + r + ",D" + r + ")*Rate");
    put(5, "=MAX(C1:C400)-E" + r);
  }
  return wb;
}

// The one-thread road over a fresh graph: what every other road must give.
std::vector<std::string> fresh_one_thread(const model::Workbook& book) {
  model::Workbook wb = book;
  CalcGraph graph(11);
  graph.budget.threads = 1;
  recalc_all(graph, wb);
  return exact_dump(wb);
}

// A graph kept across full recalculations keeps its index and its plan only while the
// formulas, the sheets and the index are those they were made from. After each change
// below (a new dependency written in place, a defined name changed, a sheet inserted before
// the formulas, a formula made volatile, an edit's own recalculation) the next full
// recalculation on eight threads gives what the same steps give on one thread, and, until
// random numbers are drawn, what a fresh graph gives on one thread.
TEST_F(ParallelRecalc, KeptPlanAndIndexFollowEveryChange) {
  model::Workbook books[2] = {planned_book(), planned_book()};
  CalcGraph graphs[2] = {CalcGraph(11), CalcGraph(11)};
  graphs[0].budget.threads = 1;
  graphs[1].budget.threads = 8;
  bool drawn = false;  // random numbers drawn: a fresh graph's draws differ
  const auto step = [&](const char* name, const auto& change) {
    SCOPED_TRACE(name);
    std::vector<std::string> got[2];
    for (int i = 0; i < 2; ++i) {
      change(books[i], graphs[i]);
      const std::vector<std::string> fresh = drawn ? std::vector<std::string>{} : fresh_one_thread(books[i]);
      recalc_all(graphs[i], books[i]);
      got[i] = exact_dump(books[i]);
      if (!drawn) {
        ASSERT_EQ(got[i].size(), fresh.size());
        for (std::size_t c = 0; c < fresh.size(); ++c) ASSERT_EQ(got[i][c], fresh[c]) << "on " << graphs[i].budget.threads;
      }
    }
    ASSERT_EQ(got[0].size(), got[1].size());
    for (std::size_t c = 0; c < got[0].size(); ++c) ASSERT_EQ(got[0][c], got[1][c]);
  };
  const auto nothing = [](model::Workbook&, CalcGraph&) {};
  const auto formula = [](std::size_t sheet, std::uint32_t row, std::uint32_t col, const char* text) {
    return [=](model::Workbook& wb, CalcGraph&) {
      wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
    };
  };
  CalcGraph& eight = graphs[1];
  step("first", nothing);
  ASSERT_NE(eight.kept, nullptr);
  ASSERT_NE(eight.kept->plan, nullptr);
  EXPECT_TRUE(eight.kept->plan->planned);
  const std::shared_ptr<const KeptPlan> plan = eight.kept->plan;
  step("again", nothing);
  EXPECT_EQ(eight.kept->plan, plan) << "an unchanged book is not planned again";

  // Written in place, on a sheet no other copy holds: C10 now reads F300, far below it.
  ASSERT_FALSE(books[1].sheets[0].is_shared());
  step("a new dependency", formula(0, 9, 2, "=F300+1"));
  EXPECT_NE(eight.kept->plan, plan);
  step("a defined name", [](model::Workbook& wb, CalcGraph&) { wb.names[0].formula = "=5"; });
  step("a sheet inserted", [](model::Workbook& wb, CalcGraph&) {
    ASSERT_TRUE(wb.insert_sheet(0, "Before"));
    wb.sheet_mut(0)->put_value(0, 0, Value::number(1));
  });
  step("a volatile", formula(1, 20, 1, "=RANDBETWEEN(1,9)"));
  drawn = true;
  step("a volatile again", nothing);
  // An edit's own recalculation patches the index; the full one after it still agrees.
  step("after an edit", [](model::Workbook& wb, CalcGraph& graph) {
    wb.sheet_mut(1)->set_cell(30, 3, model::Cell::from_formula(model::Formula::parse("=C31+E1")));
    const CellKey edited[] = {{1, 30, 3}};
    recalc_from_cells(graph, wb, edited);
  });
}

// The workers of a level let go of the ranges they were handed once their share is done: a
// worker that keeps them holds the book's values (here one text every cell shares) after the
// book and its graph are gone, scattered through the heap the next book is built in.
TEST_F(ParallelRecalc, WorkersKeepNothingOfABookOnceItsRecalculationEnds) {
  constexpr std::uint32_t kRows = 1000;
  const Value key = Value::text_from_str("a key the book shares");
  {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t row = 0; row < kRows; ++row) {
      sheet.put_value(row, 0, key);
      sheet.put_value(row, 1, Value::number(row % 7));
      const std::string r = std::to_string(row + 1);
      const std::string cells = "$A$1:$B$" + std::to_string(kRows);
      sheet.set_cell(row, 2, model::Cell::from_formula(model::Formula::parse(
                                 "=SUMPRODUCT((" + cells + "=A" + r + ")*1)+B" + r)));
    }
    ASSERT_EQ(key.share_count(), kRows + 1);
    CalcGraph graph(3);
    graph.budget.threads = 8;
    recalc_all(graph, wb);
    EXPECT_EQ(wb.sheet(0)->value_at(kRows - 1, 2).as_number(), kRows + (kRows - 1) % 7);
  }
  EXPECT_EQ(key.share_count(), 1u);
}

}  // namespace
}  // namespace tabulon::calc
