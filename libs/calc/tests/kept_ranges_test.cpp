// Ranges and indexes kept from one recalculation to the next must never answer from cells
// that changed since: after random edits inside and outside the kept ranges, every result
// equals a fresh document calculated from scratch.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/calc/recalc.hpp"
#include "recalc/range_cache.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using core::Value;
using testing::describe;

constexpr std::uint32_t kKeptRows = 200;  // every range read is large enough to be kept
constexpr std::uint32_t kReaders = 7;  // column of the formulas reading the ranges
constexpr std::uint32_t kOutside = 20;  // a column no formula reads

void put_formula(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
}

Value random_value(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return Value::text_from_str(rng() % 2 ? "x" : "Y");
    case 1: return Value();
    case 2: return Value::boolean(rng() % 2 == 0);
    default: return Value::number(static_cast<double>(rng() % 8));
  }
}

// A: keys, B: numbers, C: numbers and formulas over A and B, D: numbers where spills land.
// The readers read each range several times, so each is kept and indexed.
model::Workbook random_book(std::mt19937& rng) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kKeptRows; ++row) {
    s.put_value(row, 0, random_value(rng));
    s.put_value(row, 1, Value::number(static_cast<double>(rng() % 8)));
    if (row % 3 == 0) {
      put_formula(s, row, 2, "=B" + std::to_string(row + 1) + "*2");
    } else {
      s.put_value(row, 2, Value::number(static_cast<double>(rng() % 8)));
    }
    if (row < kKeptRows / 2) s.put_value(row, 3, Value::number(static_cast<double>(rng() % 8)));  // room for spills below
  }
  const std::string n = std::to_string(kKeptRows);
  const std::string a = "$A$1:$A$" + n, ab = "$A$1:$B$" + n, b = "$B$1:$B$" + n, c = "$C$1:$C$" + n,
                    d = "$D$1:$D$" + n;
  const char* const keys[] = {"\"x\"", "3", "TRUE", "\"<>x\"", "\">2\""};
  std::uint32_t row = 0;
  for (const char* k : keys) {
    put_formula(s, row++, kReaders, "=COUNTIF(" + a + "," + k + ")");
    put_formula(s, row++, kReaders, "=SUMIFS(" + c + "," + a + "," + k + "," + b + ",\">1\")");
    put_formula(s, row++, kReaders, "=SUMIF(" + d + "," + k + "," + b + ")");
    put_formula(s, row++, kReaders, "=COUNTIF(" + c + "," + k + ")");
    put_formula(s, row++, kReaders, "=IFERROR(VLOOKUP(" + std::string(k) + "," + ab + ",2,FALSE),-1)");
    put_formula(s, row++, kReaders, "=IFERROR(MATCH(" + std::string(k) + "," + d + ",0),-1)");
    put_formula(s, row++, kReaders, "=IFERROR(MATCH(" + std::string(k) + "," + c + ",0),-1)");
  }
  return wb;
}

// Every shown value of the sheets, spills included.
std::vector<std::string> shown(const model::Workbook& wb) {
  std::vector<std::string> out;
  for (std::size_t sheet = 0; sheet < wb.sheet_count(); ++sheet) {
    for (std::uint32_t row = 0; row < kKeptRows + 20; ++row) {
      for (std::uint32_t col = 0; col <= kOutside; ++col) out.push_back(describe(wb.sheet(sheet)->value_at(row, col)));
    }
  }
  return out;
}

std::vector<std::string> from_scratch(const model::Workbook& wb) {
  model::Workbook fresh = wb;
  CalcGraph graph(7);
  recalc_all(graph, fresh);
  return shown(fresh);
}

TEST(KeptRangesTest, RandomEditsGiveWhatAFreshDocumentGives) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    model::Workbook wb = random_book(rng);
    CalcGraph graph(7);
    recalc_all(graph, wb);
    std::vector<model::Workbook> undo;
    std::vector<model::Workbook> redo;
    // Undo and redo: a stored snapshot comes back with its values; the graph follows it.
    const auto step_back = [&](std::vector<model::Workbook>& from, std::vector<model::Workbook>& to) {
      const model::Workbook before = wb;
      to.push_back(wb);
      wb = from.back();
      from.pop_back();
      patch_dependency_graph(graph, before, wb);
    };
    for (int step = 0; step < 80; ++step) {
      const std::uint32_t row = rng() % kKeptRows;
      const std::uint32_t kind = rng() % 10;
      SCOPED_TRACE(::testing::Message() << "step " << step << " kind " << kind << " row " << row);
      if (kind == 7 && !undo.empty()) {
        step_back(undo, redo);
      } else if (kind == 9 && !redo.empty()) {
        step_back(redo, undo);
      } else if (kind == 8) {
        // Rows inserted inside the ranges: cells move, and everything is recalculated.
        undo.push_back(wb);
        redo.clear();
        wb.sheet_mut(0)->cells.shift_rows_from(row, 1 + rng() % 70);
        recalc_all(graph, wb);
      } else {
        undo.push_back(wb);
        redo.clear();
        model::Sheet& s = *wb.sheet_mut(0);
        const std::string r = std::to_string(row + 1);
        std::uint32_t col = kind % 4;
        switch (kind % 9) {
          case 4: col = kOutside; s.put_value(row, col, random_value(rng)); break;
          case 5: col = 2; put_formula(s, row, col, "=A" + r + "&\"\""); break;  // a result that changes kind
          case 6:  // a spill down D, or from C across into D
            col = 2 + rng() % 2;
            put_formula(s, row, col, "=SEQUENCE(" + std::to_string(1 + rng() % 4) + "," + std::to_string(4 - col) + ")");
            break;
          default: s.put_value(row, col, random_value(rng)); break;
        }
        // A one-off evaluation before the recalculation reads the edited cells too.
        const std::string probe = "=COUNTIF($A$1:$A$200,\"x\")+SUMIF($D$1:$D$200,\">2\",$B$1:$B$200)";
        EXPECT_EQ(describe(evaluate_formula_text(wb, 0, 300, 0, probe, &graph)),
                  describe(evaluate_formula_text(wb, 0, 300, 0, probe)));
        const CellKey changed[] = {{0, row, col}};
        recalc_from_cells(graph, wb, changed);
      }
      ASSERT_EQ(shown(wb), from_scratch(wb));
    }
  }
}

// A spill from outside a kept range lands in it without changing its stored cells.
TEST(KeptRangesTest, SpillLandingInTheRangeIsSeen) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100; ++row) s.put_value(row, 3, Value::number(1));
  put_formula(s, 0, kReaders, "=COUNTIF($D$1:$D$200,2)");
  put_formula(s, 1, kReaders, "=SUMIF($D$1:$D$200,\">0\")");
  CalcGraph graph(7);
  recalc_all(graph, wb);
  EXPECT_EQ(describe(wb.sheet(0)->value_at(0, kReaders)), "0");
  put_formula(*wb.sheet_mut(0), 150, 2, "=SEQUENCE(1,2)");
  const CellKey changed[] = {{0, 150, 2}};
  recalc_from_cells(graph, wb, changed);
  EXPECT_EQ(describe(wb.sheet(0)->value_at(0, kReaders)), "1");
  EXPECT_EQ(describe(wb.sheet(0)->value_at(1, kReaders)), "102");
  EXPECT_EQ(shown(wb), from_scratch(wb));
}

// A kept range read again after a formula inside it gave a new result reads that result, even
// where the formula's own cells are unchanged.
TEST(KeptRangesTest, NewFormulaResultsInsideAreRead) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100; ++row) {
    s.put_value(row, 0, Value::number(1));
    s.put_value(row, 2, Value::number(1));
  }
  s.put_value(0, 1, Value::number(1));
  put_formula(s, 4, 2, "=B1*2");
  put_formula(s, 0, 3, "=SUMIF(A1:A100,1,C1:C100)");
  put_formula(s, 1, 3, "=SUMIF(A1:A100,\">0\",C1:C100)");
  CalcGraph graph(7);
  recalc_all(graph, wb);
  const auto edit = [&](std::uint32_t row, std::uint32_t col, double x) {
    wb.sheet_mut(0)->put_value(row, col, Value::number(x));
    const CellKey changed[] = {{0, row, col}};
    recalc_from_cells(graph, wb, changed);
  };
  edit(6, 0, 1);  // the readers alone: the column is kept
  edit(0, 1, 5);  // the formula inside gives 10
  EXPECT_EQ(describe(wb.sheet(0)->value_at(0, 3)), "109");
  edit(6, 0, 1);  // the readers alone again
  EXPECT_EQ(describe(wb.sheet(0)->value_at(0, 3)), "109");
  EXPECT_EQ(describe(wb.sheet(0)->value_at(1, 3)), "109");
}

// Readers on several threads share one cache: each finds the range and gets indexes that
// answer alike, and the indexes kept are the ones every later reader gets.
TEST(KeptRangesTest, ThreadsShareOneCache) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  std::vector<Value> cells;
  for (std::uint32_t row = 0; row < 1000; ++row) {
    s.put_value(row, 0, Value::number(row % 10));
    cells.push_back(Value::number(row % 10));
  }
  const core::RangeRef rect{{0, 0}, {999, 0}};
  RangeCache cache;
  ASSERT_TRUE(cache.publish(wb, 0, rect, Value::from_array(*core::Array::create(1000, 1, std::move(cells)))));
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const RangeCache::EntryPtr entry = cache.find(wb, 0, rect);
        if (!entry) {
          ++wrong;
          continue;
        }
        const auto criteria = cache.criteria_index(entry);
        if (!*criteria || (*criteria)->count(functions::parse_criterion(Value::number(3))) != 100) ++wrong;
        const auto lookup = cache.lookup_index(entry, 0, false);
        if (!lookup || lookup->find_last(Value::number(7)) != std::optional<std::optional<std::size_t>>(997)) ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  const RangeCache::EntryPtr entry = cache.find(wb, 0, rect);
  EXPECT_EQ(cache.criteria_index(entry), cache.criteria_index(entry));
  EXPECT_EQ(cache.lookup_index(entry, 0, false), cache.lookup_index(entry, 0, false));
  // An edit inside retires the range.
  wb.sheet_mut(0)->put_value(500, 0, Value::number(-1));
  EXPECT_EQ(cache.find(wb, 0, rect), nullptr);
  EXPECT_EQ(cache.size(), 0u);
}

// Beyond its caps the cache drops the ranges used least recently.
TEST(KeptRangesTest, CapsDropTheLeastRecentlyUsed) {
  model::Workbook wb;
  for (std::uint32_t row = 0; row < 100; ++row) {
    for (std::uint32_t col = 0; col < 4; ++col) wb.sheet_mut(0)->put_value(row, col, Value::number(row));
  }
  const auto column = [](std::uint32_t col) { return core::RangeRef{{0, col}, {99, col}}; };
  const auto values = [] { return Value::from_array(*core::Array::create(100, 1, std::vector<Value>(100))); };
  {
    RangeCache cache(250, 10);  // two columns of cells
    for (std::uint32_t col = 0; col < 2; ++col) (void)cache.publish(wb, 0, column(col), values());
    EXPECT_NE(cache.find(wb, 0, column(0)), nullptr);  // column 1 is now the older one
    (void)cache.publish(wb, 0, column(2), values());
    EXPECT_NE(cache.find(wb, 0, column(0)), nullptr);
    EXPECT_EQ(cache.find(wb, 0, column(1)), nullptr);
    EXPECT_NE(cache.find(wb, 0, column(2)), nullptr);
  }
  {
    RangeCache cache(10'000, 3);  // three ranges
    for (std::uint32_t col = 0; col < 4; ++col) (void)cache.publish(wb, 0, column(col), values());
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find(wb, 0, column(0)), nullptr);
    EXPECT_EQ(cache.publish(wb, 0, core::RangeRef{{0, 0}, {99, 200}}, values()), nullptr);  // over the cells cap
  }
}

}  // namespace
}  // namespace tabulon::calc
