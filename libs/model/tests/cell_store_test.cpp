#include "tabulon/model/cell_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>

#include "tabulon/model/formula.hpp"

namespace tabulon::model {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

Cell number(double x, std::uint32_t style = 0) { return Cell{Value::number(x), nullptr, style}; }

RangeRef range(std::string_view a1) { return *RangeRef::parse_a1(a1); }

std::vector<std::string> positions(CellRange cells) {
  std::vector<std::string> out;
  for (const CellEntry entry : cells) out.push_back(CellRef{entry.row, entry.col}.to_a1());
  return out;
}

std::vector<std::string> positions(std::vector<CellRef> refs) {
  std::vector<std::string> out;
  for (const CellRef& ref : refs) out.push_back(ref.to_a1());
  return out;
}

// Checks the store's invariants: no blank cell, no empty row or band, rows in their
// band, ascending order, and a length that counts the cells.
void expect_invariants(const CellStore& store) {
  std::size_t counted = 0;
  std::uint32_t previous_band = 0;
  bool first_band = true;
  for (const BandSlot& slot : store.bands()) {
    EXPECT_TRUE(first_band || slot.index > previous_band);
    first_band = false;
    previous_band = slot.index;
    ASSERT_FALSE(slot.band->empty());
    const auto columns = slot.band->columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
      EXPECT_TRUE(c == 0 || columns[c - 1].col < columns[c].col);
      const ColumnInputs& in = *columns[c].inputs;
      ASSERT_NE(in.stored(), 0u);
      // Each kind's payloads match its mask, and the kinds do not overlap.
      EXPECT_EQ(in.number_data.size(), static_cast<std::size_t>(std::popcount(in.numbers)));
      EXPECT_EQ(in.error_data.size(), static_cast<std::size_t>(std::popcount(in.errors)));
      EXPECT_EQ(in.other_data.size(), static_cast<std::size_t>(std::popcount(in.others)));
      EXPECT_EQ(in.formula_data.size(), static_cast<std::size_t>(std::popcount(in.formulas)));
      EXPECT_EQ(in.rich_data.size(), static_cast<std::size_t>(std::popcount(in.rich)));
      EXPECT_EQ(in.rich & ~in.others, 0u);
      EXPECT_EQ(columns[c].results ? columns[c].results->numbers.size() : 0u, in.formula_data.size());
      if (columns[c].results) {
        EXPECT_EQ(columns[c].results->others & ~in.formulas, 0u);
        EXPECT_EQ(columns[c].results->empties & ~in.formulas, 0u);
        EXPECT_EQ(columns[c].results->empties & columns[c].results->others, 0u);
        EXPECT_EQ(columns[c].results->other_values.size(),
                  static_cast<std::size_t>(std::popcount(columns[c].results->others)));
      }
      EXPECT_EQ(std::popcount(in.stored()), std::popcount(in.numbers) + std::popcount(in.bools) +
                                                std::popcount(in.errors) + std::popcount(in.others) +
                                                std::popcount(in.formulas) + std::popcount(in.styled));
      EXPECT_EQ(in.trues & ~in.bools, 0u);
      for (const StyleRun& run : in.styles) {
        EXPECT_NE(run.style, 0u);
        EXPECT_EQ(in.stored() & rows_between(run.first, run.last), rows_between(run.first, run.last));
      }
      for (RowMask left = in.stored(); left != 0; left &= left - 1) {
        EXPECT_FALSE(columns[c].cell_at(static_cast<std::uint32_t>(std::countr_zero(left)), 0)->is_blank());
      }
      counted += static_cast<std::size_t>(std::popcount(in.stored()));
    }
  }
  EXPECT_EQ(counted, store.size());
}

TEST(CellStore, SetKeepsTheInvariants) {
  struct Step {
    std::uint32_t row, col;
    Cell cell;
    std::size_t len_after;
    std::size_t bands_after;
  };
  const Step kSteps[] = {
      {0, 0, Cell{}, 0, 0},            // blank where nothing is stored: no band
      {0, 0, number(1), 1, 1},
      {0, 0, number(2), 1, 1},         // replacing keeps the length
      {63, 5, number(3), 2, 1},        // row 63: still band 0
      {64, 5, number(4), 3, 2},        // row 64: band 1
      {64, 5, Cell{}, 2, 1},           // blank over the band's only cell drops the band
      {7, 3, Cell{Value{}, nullptr, 5}, 3, 1},  // style only: stored
      {7, 3, Cell{}, 2, 1},
      {core::kLastRow, core::kLastCol, number(9), 3, 2},
      {core::kMaxRows, 0, number(9), 3, 2},     // off the sheet: ignored
  };
  CellStore store;
  for (const auto& step : kSteps) {
    SCOPED_TRACE((CellRef{step.row, step.col}.to_a1()));
    store.set(step.row, step.col, step.cell);
    EXPECT_EQ(store.size(), step.len_after);
    EXPECT_EQ(store.bands().size(), step.bands_after);
    expect_invariants(store);
  }
  EXPECT_EQ(store.get(0, 0)->value, Value::number(2));
  EXPECT_EQ(store.bands().back().index, 16383u);
}

TEST(CellStore, StyleOnlyCellIsStoredButHasNoContent) {
  CellStore store;
  store.set(1, 1, Cell{Value{}, nullptr, 5});
  ASSERT_TRUE(store.get(1, 1).has_value());
  EXPECT_EQ(store.get(1, 1)->style, 5u);
  EXPECT_FALSE(store.contains(1, 1));
  EXPECT_EQ(store.used_range(), range("B2"));
  store.set(1, 2, Cell::from_formula(Formula::parse("=1+1")));  // Empty value, formula
  EXPECT_TRUE(store.contains(1, 2));
}

// A cursor answers as the store does, whichever band each cell falls in and in any order.
TEST(CellStore, CursorAnswersAsTheStore) {
  CellStore store;
  const FormulaPtr plain = share(Formula::parse("=A1+1"));
  const FormulaPtr other = share(Formula::parse("=A1+2"));
  const FormulaPtr group = make_group(Formula::parse("=B1*2").cached, {0, 3});
  for (std::uint32_t row = 0; row < 300; row += 3) {
    store.set(row, 0, number(row));
    store.set(row, 1, Cell{Value(), nullptr, 5});  // a style alone
    store.set(row + 1, 2, Cell{Value::number(1), row % 6 == 0 ? plain : other, 0});
    store.set(row, 3, Cell{Value(), group, 0});
  }
  std::vector<CellRef> visits;
  for (std::uint32_t row = 0; row < 310; ++row)
    for (std::uint32_t col = 0; col < 5; ++col) visits.push_back({row, col});
  for (const bool reversed : {false, true}) {
    if (reversed) std::reverse(visits.begin(), visits.end());
    CellCursor cursor(store);
    for (const CellRef& at : visits) {
      SCOPED_TRACE(at.to_a1());
      const StoredFormula expected = store.formula_at(at.row, at.col);
      const StoredFormula got = cursor.formula_at(at.row, at.col);
      ASSERT_EQ(got.formula, expected.formula);
      ASSERT_EQ(got.dr, expected.dr);
      ASSERT_EQ(got.dc, expected.dc);
      ASSERT_EQ(cursor.contains(at.row, at.col), store.contains(at.row, at.col));
      ASSERT_EQ(cursor.content_at(at.row, at.col), store.content_at(at.row, at.col));
      // A band column's formulas, read once: the same formula at each formula row, and one
      // object for the group's column only (column C mixes two).
      const BandFormulas formulas = cursor.band_formulas(at.row, at.col);
      const bool is_formula = ((formulas.rows >> (at.row % kBandRows)) & 1) != 0;
      ASSERT_EQ(is_formula, expected.formula != nullptr);
      if (is_formula) {
        ASSERT_EQ(*formulas.at(at.row % kBandRows), expected.formula);
      }
      ASSERT_EQ(formulas.only != nullptr, at.col == 3);
    }
  }
}

TEST(CellStore, RemoveAndSetValue) {
  CellStore store;
  store.set(3, 3, number(1));
  store.set(3, 4, number(2));
  EXPECT_FALSE(store.remove(9, 9).has_value());
  EXPECT_FALSE(store.set_value(9, 9, Value::number(1)));
  auto removed = store.remove(3, 3);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->value, Value::number(1));
  EXPECT_EQ(store.size(), 1u);
  EXPECT_TRUE(store.set_value(3, 4, Value::number(7)));
  EXPECT_EQ(store.get(3, 4)->value, Value::number(7));
  store.remove(3, 4);
  EXPECT_TRUE(store.bands().empty());
  EXPECT_FALSE(store.used_range().has_value());
  expect_invariants(store);
}

// What `write_rect` must match: the maker's cells set one at a time, row by row.
template <class Make>
CellStore written_cell_by_cell(CellStore store, const core::RangeRef& rect, Make make) {
  for (std::uint32_t row = rect.start.row; row <= rect.end.row; ++row) {
    for (std::uint32_t col = rect.start.col; col <= rect.end.col; ++col) {
      if (std::optional<Cell> cell = make(row, col, store.style_at(row, col))) store.set(row, col, std::move(*cell));
    }
  }
  return store;
}

// A rectangle written band by band agrees with set cell by cell: new bands, replaced and
// removed cells, positions left alone, and each position's old style handed to the maker.
TEST(CellStore, WriteRectAgreesWithSet) {
  CellStore before;
  before.set(1, 1, number(1, 3));
  before.set(2, 2, number(2));
  before.set(70, 1, number(3));
  const auto make = [](std::uint32_t row, std::uint32_t col, std::optional<std::uint32_t> style) -> std::optional<Cell> {
    if (row == 2 && col == 1) return std::nullopt;               // left alone
    if (row == 2 && col == 2) return Cell{};                     // removed
    return number(row * 10.0 + col, style.value_or(0) + 1);
  };
  CellStore batched = before;
  batched.write_rect(range("B2:C140"), make);
  const CellStore one_by_one = written_cell_by_cell(before, range("B2:C140"), make);
  EXPECT_TRUE(batched.changed_cells(one_by_one).empty());
  EXPECT_EQ(batched.size(), one_by_one.size());
  EXPECT_EQ(batched.get(1, 1)->style, 4u);
  expect_invariants(batched);
}

// Columns the write covers wholly are built anew; the cells, results and styles must be those
// set cell by cell gives: formulas with number, text, error and empty results between
// constants, a blank over an empty position, and a column holding cells the write keeps.
TEST(CellStore, WriteRectRebuildsCoveredColumns) {
  const FormulaPtr f = share(Formula::parse("=1+1"));
  CellStore before;
  before.set(5, 0, Cell{Value::number(8), f, 2});  // A6: replaced, its column rebuilt
  before.set(3, 2, number(1));                     // C4: kept, so column C goes cell by cell
  before.set(64, 1, number(6));                    // B65: a band the write reaches
  const auto make = [&](std::uint32_t row, std::uint32_t col, std::optional<std::uint32_t> style) -> std::optional<Cell> {
    if (row == 3 && col == 2) return std::nullopt;
    if (row == 7) return Cell{};
    const std::uint32_t kept = style.value_or(row % 3);
    switch ((row + col) % 5) {
      case 0: return Cell{Value::number(row), f, kept};
      case 1: return Cell{Value::text_from_str("t" + std::to_string(row)), f, kept};
      case 2: return Cell{Value::error(core::CellError::Div0), f, kept};
      case 3: return Cell{Value(), f, kept};
      default: return number(row * 2.0, kept);
    }
  };
  CellStore batched = before;
  batched.write_rect(range("A3:C70"), make);
  const CellStore one_by_one = written_cell_by_cell(before, range("A3:C70"), make);
  EXPECT_TRUE(batched.changed_cells(one_by_one).empty());
  EXPECT_EQ(batched.size(), one_by_one.size());
  for (std::uint32_t row = 0; row < 72; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      EXPECT_EQ(batched.get(row, col), one_by_one.get(row, col)) << row << "," << col;
    }
  }
  EXPECT_EQ(batched.get(5, 0)->style, 2u);
  expect_invariants(batched);
}

// A rectangle filled with one cell agrees with the same cell set one at a time, keeping the
// style of what was stored: over formulas, constants and styles alone, beside cells the fill
// leaves in the same columns and bands, across band edges, for each kind of content.
TEST(CellStore, FillRectAgreesWithSet) {
  const FormulaPtr f = share(Formula::parse("=1+1"));
  CellStore before;
  before.set(5, 0, Cell{Value::number(8), f, 2});                  // A6: a formula replaced
  before.set(63, 1, Cell{Value(), nullptr, 5});                    // B64: a style alone
  before.set(64, 1, number(6, 3));                                 // B65: a styled number
  before.set(1, 1, number(1));                                     // B2: above the rect, kept
  before.set(140, 2, Cell{Value::text_from_str("below"), nullptr, 4});  // C141: kept
  before.set(70, 3, number(9));                                    // D71: right of the rect
  const Cell kCells[] = {
      Cell{Value(), f, 0},                               // a formula not yet calculated
      Cell{Value::number(4), f, 7},                      // a formula with its result
      Cell{Value::text_from_str("x"), f, 0},             // a formula showing text
      number(2.5, 1),
      Cell{Value::boolean(true), nullptr, 0},
      Cell{Value::error(core::CellError::Div0), nullptr, 0},
      Cell{Value::text_from_str("t"), nullptr, 6},
  };
  for (const Cell& cell : kCells) {
    SCOPED_TRACE(cell.value.to_text().value_or("?"));
    const auto make = [&](std::uint32_t, std::uint32_t, std::optional<std::uint32_t> style) -> std::optional<Cell> {
      return Cell{cell.value, cell.formula, style.value_or(cell.style)};
    };
    CellStore filled = before;
    filled.fill_rect(range("C140:A3"), cell);
    const CellStore one_by_one = written_cell_by_cell(before, range("A3:C140"), make);
    EXPECT_TRUE(filled.changed_cells(one_by_one).empty());
    EXPECT_EQ(filled.size(), one_by_one.size());
    for (std::uint32_t row = 0; row < 142; ++row) {
      for (std::uint32_t col = 0; col < 4; ++col) {
        ASSERT_EQ(filled.get(row, col), one_by_one.get(row, col)) << row << "," << col;
      }
    }
    expect_invariants(filled);
  }
}

// The values of one band given column by column, as set_band_values takes them (columns
// ascending); `values` must outlive the result.
std::vector<ColumnValues> by_column(std::span<const PlacedValue> values) {
  std::vector<ColumnValues> out;
  for (const PlacedValue& v : values) {
    auto it = std::find_if(out.begin(), out.end(), [&](const ColumnValues& c) { return c.col == v.col; });
    if (it == out.end()) it = out.insert(std::upper_bound(out.begin(), out.end(), v.col,
                                                          [](std::uint32_t col, const ColumnValues& c) { return col < c.col; }),
                                         ColumnValues{v.col, 0, {}});
    it->rows |= RowMask{1} << (v.row % kBandRows);
    it->values[v.row % kBandRows] = &v.value;
  }
  return out;
}

// A band's values written column by column agree with set_value cell by cell: a column
// whose every formula changes (its results made again, alone or while a copy shares them),
// one only partly given with some values unchanged, constants that change kind or become
// blank, a style alone, and a column whose values all show already, which keeps its results
// shared. The store copied from is never changed.
TEST(CellStore, SetBandValuesAgreesWithSetValue) {
  const FormulaPtr f = share(Formula::parse("=1+1"));
  const Value text = Value::text_from_str("t");
  const Value other_text = Value::text_from_str("u");
  const Value div0 = Value::error(core::CellError::Div0);
  const Value array = Value::from_array(core::Array::from_value(Value::number(3)));
  CellStore before;
  for (std::uint32_t row = 0; row < 64; ++row) {
    before.set(row, 0, Cell{row % 3 == 1 ? Value() : row % 5 == 0 ? text : Value::number(row), f, 0});
    before.set(row, 1, Cell{row % 4 == 0 ? text : Value::number(row), f, 0});
    before.set(row, 3, Cell{Value::number(row), f, 0});
  }
  before.set(2, 2, number(5));
  before.set(3, 2, Cell{text, nullptr, 0});
  before.set(4, 2, Cell{Value(), nullptr, 7});  // a style alone: shows nothing, is not written
  before.set(64, 0, Cell{Value::number(1), f, 0});  // another band
  // One value a row: column A all new (every kind of result), B every other row with half
  // the values as they show, C constants, D as it shows.
  const auto value_for = [&](std::uint32_t row, std::uint32_t col) -> Value {
    switch (col) {
      case 0: {
        const Value kinds[] = {Value::number(-double(row)), text, div0, Value(), array, other_text};
        return kinds[row % 6];
      }
      case 1: return row % 4 == 0 ? (row % 8 == 0 ? text : other_text) : Value::number(row % 3 == 0 ? row : row + 1.0);
      case 2: return row == 2 ? text : Value();
      default: return Value::number(row);
    }
  };
  for (const bool shared_results : {false, true}) {
    SCOPED_TRACE(shared_results ? "results shared" : "results our own");
    std::vector<PlacedValue> values;
    for (std::uint32_t row = 0; row < 64; ++row) {
      for (std::uint32_t col = 0; col < 4; ++col) {
        if (col == 1 && row % 2 == 1) continue;
        if (col == 2 && (row < 2 || row > 4)) continue;
        values.push_back({row, col, value_for(row, col)});
      }
    }
    CellStore one_by_one = before;
    for (const PlacedValue& v : values) {
      const std::optional<Value> shown = one_by_one.content_at(v.row, v.col);
      if (shown && *shown != v.value) (void)one_by_one.set_value(v.row, v.col, v.value);
    }
    // A store whose band is its own (its results too, unless another store shares them).
    CellStore batched;
    for (const CellEntry entry : before.iter()) batched.set(entry.row, entry.col, entry.cell);
    const CellStore sharer = shared_results ? batched : CellStore();
    const std::vector<ColumnValues> columns = by_column(values);
    EXPECT_TRUE(batched.band_shows_other(0, columns));
    batched.set_band_values(0, columns);
    EXPECT_FALSE(batched.band_shows_other(0, columns));
    EXPECT_TRUE(batched.changed_cells(one_by_one).empty());
    for (std::uint32_t row = 0; row < 65; ++row) {
      for (std::uint32_t col = 0; col < 4; ++col) {
        ASSERT_EQ(batched.get(row, col), one_by_one.get(row, col)) << row << "," << col;
      }
    }
    if (shared_results) {
      EXPECT_EQ(batched.bands()[0].band->columns()[3].results, sharer.bands()[0].band->columns()[3].results);
      EXPECT_EQ(sharer.value_at(2, 0), Value::number(2));
    }
    EXPECT_EQ(before.value_at(2, 0), Value::number(2));
    expect_invariants(batched);
  }
  // Values that all show already leave a shared band shared; a band not stored is no write.
  CellStore copy = before;
  const std::vector<PlacedValue> same = {{0, 3, Value::number(0)}, {5, 3, Value::number(5)}, {2, 0, Value::number(2)}};
  EXPECT_FALSE(copy.band_shows_other(0, by_column(same)));
  copy.set_band_values(0, by_column(same));
  const std::vector<PlacedValue> nowhere = {{200, 0, Value::number(1)}};
  EXPECT_FALSE(copy.band_shows_other(3, by_column(nowhere)));
  copy.set_band_values(3, by_column(nowhere));
  EXPECT_EQ(copy.bands()[0].band.get(), before.bands()[0].band.get());
  EXPECT_EQ(copy.size(), before.size());
}

// Random writes in a few columns across two bands, checked against a plain map: every
// kind, styles, results, replacement by another kind, removal and range takes.
TEST(CellStore, AgreesWithAMapUnderRandomWrites) {
  const auto text = Value::text_from_str("t");
  const FormulaPtr formula = share(Formula::parse("=1+1"));
  std::map<CellRef, Cell> expected;
  CellStore store;
  std::uint64_t seed = 12345;
  const auto next = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  for (int step = 0; step < 4000; ++step) {
    const auto row = static_cast<std::uint32_t>(next(130));
    const auto col = static_cast<std::uint32_t>(next(3));
    const auto style = static_cast<std::uint32_t>(next(3));
    const std::uint64_t op = next(10);
    Cell cell;
    switch (op) {
      case 0: cell = number(static_cast<double>(step), style); break;
      case 1: cell = Cell{Value::boolean(step % 2 == 0), nullptr, style}; break;
      case 2: cell = Cell{Value::error(core::CellError::NA), nullptr, style}; break;
      case 3: cell = Cell{text, nullptr, style}; break;
      case 4: cell = Cell{step % 2 ? Value::number(step) : text, formula, style}; break;
      case 5: cell = Cell{Value{}, nullptr, style}; break;
      case 6: {
        const bool held = store.set_value(row, col, Value::number(-step));
        const auto found = expected.find({row, col});
        EXPECT_EQ(held, found != expected.end());
        if (found != expected.end()) {
          found->second.value = Value::number(-step);
        }
        continue;
      }
      case 7: {
        const RangeRef area{{row, col}, {row + 2, col + 1}};
        const std::vector<PlacedCell> taken = store.take_range(area);
        std::vector<CellRef> want;
        for (auto it = expected.begin(); it != expected.end();) {
          if (area.contains(it->first)) {
            want.push_back(it->first);
            it = expected.erase(it);
          } else {
            ++it;
          }
        }
        std::vector<CellRef> got;
        for (const PlacedCell& placed : taken) got.push_back({placed.row, placed.col});
        EXPECT_EQ(got, want);
        continue;
      }
      default: cell = number(step * 0.5, style); break;
    }
    store.set(row, col, cell);
    if (cell.is_blank()) {
      expected.erase({row, col});
    } else {
      expected[{row, col}] = cell;
    }
  }
  expect_invariants(store);
  EXPECT_EQ(store.size(), expected.size());
  std::size_t walked = 0;
  auto it = expected.begin();
  for (const CellEntry entry : store.iter()) {
    ASSERT_NE(it, expected.end());
    EXPECT_EQ((CellRef{entry.row, entry.col}), it->first);
    EXPECT_EQ(entry.cell, it->second);
    ++it;
    ++walked;
  }
  EXPECT_EQ(walked, expected.size());
  for (std::uint32_t row = 0; row < 130; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      const auto found = expected.find({row, col});
      const std::optional<Cell> got = store.get(row, col);
      ASSERT_EQ(got.has_value(), found != expected.end());
      if (got) {
        EXPECT_EQ(*got, found->second);
      }
    }
  }
}

// The bulk path stores what `set` stores, in order or not: rows in order, columns jumping
// back within a band, a replacement, a row above the last, a blank and a style alone.
TEST(CellStore, AppendAgreesWithSet) {
  const FormulaPtr formula = share(Formula::parse("=A1"));
  const PlacedCell kCells[] = {
      {0, 2, number(1)}, {0, 5, number(2, 3)}, {1, 0, Cell{Value::text_from_str("t"), nullptr, 0}},
      {1, 5, Cell{Value::number(4), formula, 0}}, {2, 5, number(5)}, {70, 1, number(6)},
      {70, 1, number(7)},  // replaces
      {3, 3, number(8)},   // above the last band
      {71, 0, Cell{Value::boolean(true), nullptr, 2}}, {71, 0, Cell{}}, {72, 4, Cell{Value{}, nullptr, 9}},
      {80, 0, Cell{Value::error(core::CellError::Div0), nullptr, 0}}, {75, 0, number(9)},
      // Rows below a column's last: styles that extend a run, open one, skip a row or end
      // with none, and formulas whose results are not numbers.
      {90, 6, number(1, 3)}, {91, 6, number(2, 3)}, {92, 6, Cell{Value::text_from_str("u"), nullptr, 3}},
      {93, 6, number(3, 4)}, {95, 6, number(4, 4)}, {96, 6, number(5)}, {97, 6, Cell{Value{}, nullptr, 4}},
      {90, 7, Cell{Value::text_from_str("r"), formula, 0}}, {91, 7, Cell{Value{}, formula, 5}},
      {92, 7, Cell{Value::error(core::CellError::Ref), formula, 5}}, {93, 7, Cell{Value::number(2), formula, 0}},
      {94, 7, Cell{Value::boolean(false), formula, 0}}, {95, 7, Cell{Value::boolean(false), nullptr, 0}}};
  CellStore by_set;
  CellStore by_append;
  for (const PlacedCell& placed : kCells) {
    by_set.set(placed.row, placed.col, placed.cell);
    by_append.append(placed.row, placed.col, Cell(placed.cell));
  }
  expect_invariants(by_append);
  EXPECT_EQ(by_append.size(), by_set.size());
  EXPECT_TRUE(by_append.changed_cells(by_set).empty());
  EXPECT_EQ(positions(by_append.iter()), positions(by_set.iter()));
  for (const PlacedCell& placed : kCells) {
    SCOPED_TRACE(testing::Message() << placed.row << "," << placed.col);
    EXPECT_EQ(by_append.get(placed.row, placed.col), by_set.get(placed.row, placed.col));
  }
}

// Appending makes room for a band's rest at once; a band the rows moved past keeps only what
// its cells need, dense or sparse, so a sheet read with a cell every few rows holds no more.
TEST(CellStore, AppendedBandsKeepOnlyTheirCells) {
  const FormulaPtr formula = share(Formula::parse("=A1"));
  CellStore store;
  for (std::uint32_t row = 0; row < 3 * kBandRows; ++row) {
    store.append(row, 0, number(row));
    if (row % 16 == 3) store.append(row, 1, Cell{Value::text_from_str("t"), nullptr, 0});
    if (row % 32 == 5) store.append(row, 2, Cell{Value::number(1), formula, 0});
  }
  expect_invariants(store);
  ASSERT_EQ(store.bands().size(), 3u);
  for (std::size_t b = 0; b + 1 < store.bands().size(); ++b) {  // the last is still being appended to
    SCOPED_TRACE(b);
    const auto columns = store.bands()[b].band->columns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].inputs->number_data.capacity(), kBandRows);
    EXPECT_EQ(columns[1].inputs->other_data.capacity(), 4u);
    EXPECT_EQ(columns[2].inputs->formula_data.capacity(), 2u);
    EXPECT_EQ(columns[2].results->numbers.capacity(), 2u);
  }
  EXPECT_EQ(store.value_at(2 * kBandRows + 35, 1), Value::text_from_str("t"));
  EXPECT_EQ(store.value_at(kBandRows + 37, 2), Value::number(1));
  EXPECT_GT(store.bands().back().band->columns()[1].inputs->other_data.capacity(), 4u);
  store.fit_appended();  // the appending done, the last band gives back its room too
  const auto last = store.bands().back().band->columns();
  EXPECT_EQ(last[1].inputs->other_data.capacity(), 4u);
  EXPECT_EQ(last[2].inputs->formula_data.capacity(), 2u);
  EXPECT_EQ(last[2].results->numbers.capacity(), 2u);
  EXPECT_EQ(store.value_at(2 * kBandRows + 35, 1), Value::text_from_str("t"));
}

// A store cut in two at a band, each part written on its own and the parts joined again, holds
// what the whole store written in place would: the parts count their own cells (style-only
// ones too), and the bands of the later part are moved, not copied.
TEST(CellStore, BandsTakenOutAndJoinedBack) {
  CellStore whole;
  for (std::uint32_t row = 0; row < 5 * kBandRows; row += 3) {
    whole.set(row, 0, number(row));
    if (row % 2 == 0) whole.set(row, 2, Cell{Value(), nullptr, 7});
  }
  whole.set(9 * kBandRows + 1, 4, number(1));  // a band after a gap
  CellStore store = whole;
  CellStore later = store.take_bands_from(2);
  expect_invariants(store);
  expect_invariants(later);
  EXPECT_EQ(store.size() + later.size(), whole.size());
  EXPECT_EQ(store.bands().back().index, 1u);
  EXPECT_EQ(later.bands().front().index, 2u);
  EXPECT_EQ(later.bands().front().band.get(), whole.bands()[2].band.get());
  EXPECT_TRUE(store.take_bands_from(50).empty());
  CellStore after_gap = later.take_bands_from(6);  // lands between bands 4 and 9
  ASSERT_EQ(after_gap.bands().size(), 1u);
  EXPECT_EQ(after_gap.size(), 1u);
  // Written apart, joined, and written as one: the same cells.
  store.set(kBandRows, 1, number(-1));
  later.set(3 * kBandRows + 5, 1, number(-2));
  after_gap.set(9 * kBandRows + 1, 4, Cell{});  // its only cell removed: no band left
  whole.set(kBandRows, 1, number(-1));
  whole.set(3 * kBandRows + 5, 1, number(-2));
  whole.set(9 * kBandRows + 1, 4, Cell{});
  EXPECT_TRUE(store.append_bands(std::move(later)));
  EXPECT_TRUE(after_gap.empty());
  EXPECT_TRUE(store.append_bands(std::move(after_gap)));
  expect_invariants(store);
  EXPECT_EQ(store.size(), whole.size());
  EXPECT_TRUE(store == whole);
  EXPECT_TRUE(store.changed_cells(whole).empty());
}

// A recalculation writes results through set_value: the copy shares the inputs of the
// band, and the snapshot keeps its own results.
TEST(CellStore, ResultWriteCopiesOnlyTheResults) {
  CellStore before;
  for (std::uint32_t row = 0; row < 64; ++row) {
    before.set(row, 0, number(row));
    before.set(row, 1, Cell{Value::number(row), share(Formula::parse("=A1*2")), 0});
  }
  CellStore after = before;
  EXPECT_TRUE(after.set_value(10, 1, Value::text_from_str("x")));
  const auto old_columns = before.bands()[0].band->columns();
  const auto new_columns = after.bands()[0].band->columns();
  ASSERT_EQ(new_columns.size(), 2u);
  EXPECT_EQ(new_columns[0].inputs.get(), old_columns[0].inputs.get());
  EXPECT_EQ(new_columns[1].inputs.get(), old_columns[1].inputs.get());
  EXPECT_NE(new_columns[1].results, old_columns[1].results);
  EXPECT_EQ(before.value_at(10, 1), Value::number(10));
  EXPECT_EQ(after.value_at(10, 1), Value::text_from_str("x"));
  EXPECT_EQ(after.value_at(11, 1), Value::number(11));
  EXPECT_EQ(positions(after.changed_cells(before)), (std::vector<std::string>{"B11"}));
  expect_invariants(after);
}

TEST(CellStore, ReadRunsGivesNumbersInRunsAndTheRestRowByRow) {
  CellStore store;
  for (std::uint32_t row = 60; row < 70; ++row) store.set(row, 1, number(row));
  store.set(62, 1, Cell{Value::text_from_str("t"), nullptr, 0});
  store.set(61, 2, Cell{Value::number(5), share(Formula::parse("=1")), 0});
  store.set(62, 0, Cell{Value{}, nullptr, 4});  // a style alone is not read
  std::vector<std::string> runs;
  std::vector<std::string> others;
  EXPECT_TRUE(store.read_runs(
      range("A62:C68"),
      [&](const NumberRun& run) {
        std::string text = std::to_string(run.base_row) + ":";
        for (const double x : run.numbers) text += " " + std::to_string(static_cast<int>(x));
        runs.push_back(text);
        return true;
      },
      [&](OtherCell&& cell) {
        others.push_back(CellRef{cell.row, cell.col}.to_a1() + (cell.formula ? "=" : " ") +
                         *cell.value.to_text());
        return true;
      }));
  EXPECT_EQ(runs, (std::vector<std::string>{"0: 61 63", "64: 64 65 66 67"}));
  EXPECT_EQ(others, (std::vector<std::string>{"C62=5", "B63 t"}));
}

TEST(CellStore, IterationIsRowMajorWithinTheRange) {
  CellStore store;
  // Written out of order, across three bands.
  for (const char* a1 : {"C200", "A1", "B70", "C1", "B2", "A70", "Z1", "B1"}) {
    const CellRef ref = *CellRef::parse_a1(a1);
    store.set(ref.row, ref.col, number(1));
  }
  struct Case {
    std::string_view range;
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      {"A1:XFD1048576", {"A1", "B1", "C1", "Z1", "B2", "A70", "B70", "C200"}},
      {"B1:C70", {"B1", "C1", "B2", "B70"}},
      {"A3:Z69", {}},
      {"C200", {"C200"}},
      {"A70:A70", {"A70"}},
      {"D1:Y1", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(positions(store.iter_range(range(c.range))), c.expected);
  }
  EXPECT_EQ(positions(store.iter_row_span(0, 1, 25)), (std::vector<std::string>{"B1", "C1", "Z1"}));
  EXPECT_EQ(positions(store.iter_row_span(5, 0, 100)), std::vector<std::string>{});
  EXPECT_EQ(store.used_range(), range("A1:Z200"));
}

TEST(CellStore, WriteCopiesOnlyTheTouchedBand) {
  CellStore original;
  for (std::uint32_t row = 0; row < 64 * 4; row += 7) original.set(row, 0, number(row));
  CellStore copy = original;
  ASSERT_EQ(copy.bands().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(copy.bands()[i].band.get(), original.bands()[i].band.get());

  // Reads, a missing set_value and a missing remove copy nothing.
  (void)copy.get(70, 0);
  EXPECT_FALSE(copy.set_value(71, 0, Value::number(1)));
  EXPECT_FALSE(copy.remove(71, 0).has_value());
  EXPECT_EQ(copy.bands()[1].band.get(), original.bands()[1].band.get());

  copy.set(64, 3, number(-1));  // row 64: band 1
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy.bands()[i].band.get() == original.bands()[i].band.get(), i != 1);
  }
  EXPECT_FALSE(original.get(64, 3).has_value());  // the stored snapshot did not change
  EXPECT_EQ(positions(original.changed_cells(copy)), std::vector<std::string>{"D65"});

  // A second write to the same band no longer copies it.
  const Band* mine = copy.bands()[1].band.get();
  copy.set(65, 3, number(-2));
  EXPECT_EQ(copy.bands()[1].band.get(), mine);
}

TEST(CellStore, RestyleRectTouchesStylesAlone) {
  CellStore original;
  original.set(0, 0, number(1, 3));                                    // A1: a number, style 3
  original.set(1, 0, Cell{Value(), nullptr, 3});                      // A2: a style alone
  const FormulaPtr group = make_group(Formula::parse("=A1*2").cached, CellRef{0, 1});
  original.set(0, 1, Cell{Value::number(2), group, 0});               // B1:B2 share one formula
  original.set(1, 1, Cell{Value::number(4), group, 0});
  original.set(200, 0, number(9));                                    // another band, outside
  CellStore store = original;

  // Stored cells only: style 3 becomes 0, everything else gets 5.
  const auto map = [](std::uint32_t, std::uint32_t, std::optional<std::uint32_t> old) -> std::optional<std::uint32_t> {
    return *old == 3 ? 0u : 5u;
  };
  EXPECT_FALSE(store.restyle_would_change(range("C1:D10"), false, map));
  EXPECT_TRUE(store.restyle_would_change(range("A1:B2"), false, map));
  EXPECT_TRUE(store.restyle_rect(range("A1:B2"), false, map));
  expect_invariants(store);
  EXPECT_EQ(store.get(0, 0), number(1));
  EXPECT_FALSE(store.holds(1, 0));  // the style alone went with its style
  EXPECT_EQ(store.style_at(0, 1), 5u);
  EXPECT_EQ(store.formula_at(1, 1).formula, group);  // still the group's formula
  EXPECT_EQ(store.value_at(1, 1), Value::number(4));
  EXPECT_EQ(store.size(), 4u);
  // The untouched band is still shared; the snapshot kept its styles.
  EXPECT_EQ(store.bands()[1].band.get(), original.bands()[1].band.get());
  EXPECT_EQ(original.style_at(0, 0), 3u);
  EXPECT_FALSE(store.restyle_rect(range("A1:B2"), false,
                                  [](auto, auto, auto) { return std::optional<std::uint32_t>(); }));
}

TEST(CellStore, RestyleRectWithEmptyPositions) {
  CellStore store;
  store.set(1, 1, number(7, 2));  // B2
  std::vector<std::string> asked;
  // Empty positions get style 4, except those in column C; stored ones keep theirs.
  const auto map = [&](std::uint32_t row, std::uint32_t col,
                       std::optional<std::uint32_t> old) -> std::optional<std::uint32_t> {
    asked.push_back(CellRef{row, col}.to_a1());
    if (old) return std::nullopt;
    return col == 2 ? 0u : 4u;
  };
  EXPECT_TRUE(store.restyle_rect(range("A1:C130"), true, map));
  expect_invariants(store);
  EXPECT_EQ(asked.size(), 390u);
  EXPECT_EQ(store.size(), 130u * 2);  // columns A and B, one cell already there
  EXPECT_EQ(store.style_at(1, 1), 2u);
  EXPECT_EQ(store.value_at(1, 1), Value::number(7));
  EXPECT_EQ(store.style_at(129, 0), 4u);
  EXPECT_FALSE(store.holds(0, 2));
  EXPECT_EQ(store.bands().size(), 3u);
  // Taking the styles away again removes the style-only cells.
  EXPECT_TRUE(store.restyle_rect(range("A1:C130"), true,
                                 [](auto, auto, std::optional<std::uint32_t> old) -> std::optional<std::uint32_t> {
                                   return old ? std::optional<std::uint32_t>(0) : std::nullopt;
                                 }));
  expect_invariants(store);
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(store.get(1, 1), number(7));
}

TEST(CellStore, ChangedCells) {
  CellStore a;
  a.set(0, 0, number(1));
  a.set(0, 1, Cell::from_formula(Formula::parse("=A1*2")));
  a.set(100, 0, number(5));
  EXPECT_TRUE(a.changed_cells(CellStore(a)).empty());

  CellStore b = a;
  b.set(0, 0, number(2));             // changed value
  b.set(0, 2, number(3));             // only in b
  b.remove(100, 0);                    // only in a, whole band gone
  EXPECT_EQ(positions(a.changed_cells(b)), (std::vector<std::string>{"A1", "C1", "A101"}));

  // Same text, but a cached tree in only one of them.
  CellStore c = a;
  Formula uncached{"A1*2", std::nullopt, nullptr};
  c.set(0, 1, Cell::from_formula(uncached));
  EXPECT_EQ(positions(a.changed_cells(c)), std::vector<std::string>{"B1"});
  // Equal formulas made separately are equal.
  CellStore d = a;
  d.set(0, 1, Cell::from_formula(Formula::parse("=a1*2")));
  EXPECT_TRUE(a.changed_cells(d).empty());
}

TEST(CellStore, TakeRange) {
  CellStore store;
  for (const char* a1 : {"A1", "B2", "C3", "B70", "D70"}) {
    const CellRef ref = *CellRef::parse_a1(a1);
    store.set(ref.row, ref.col, number(ref.row));
  }
  const CellStore before = store;
  auto taken = store.take_range(range("B2:C70"));
  std::vector<std::string> where;
  for (const auto& placed : taken) where.push_back(CellRef{placed.row, placed.col}.to_a1());
  EXPECT_EQ(where, (std::vector<std::string>{"B2", "C3", "B70"}));
  EXPECT_EQ(positions(store.iter()), (std::vector<std::string>{"A1", "D70"}));
  EXPECT_EQ(store.size(), 2u);
  expect_invariants(store);
  // Nothing taken from a band: it stays shared.
  CellStore again = before;
  EXPECT_TRUE(again.take_range(range("E1:F200")).empty());
  EXPECT_EQ(again.bands()[0].band.get(), before.bands()[0].band.get());
}

TEST(CellStore, Shifts) {
  struct Case {
    std::string name;
    std::vector<std::string> cells;
    void (*shift)(CellStore&);
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      {"rows down", {"A1", "B2", "C3"}, [](CellStore& s) { s.shift_rows_from(1, 2); },
       {"A1", "B4", "C5"}},
      {"rows up drops row 0", {"A1", "B2", "C3"}, [](CellStore& s) { s.shift_rows_from(0, -1); },
       {"B1", "C2"}},
      {"rows down drops the last row", {"A1048575", "A1048576"},
       [](CellStore& s) { s.shift_rows_from(0, 1); }, {"A1048576"}},
      {"column XFD dropped", {"XFC1", "XFD1", "A1"}, [](CellStore& s) { s.shift_cols_from(16383, 1); },
       {"A1", "XFC1"}},
      {"cols left lands on the kept cell", {"A1", "B1", "C1"},
       [](CellStore& s) { s.shift_cols_from(2, -1); }, {"A1", "B1"}},
      {"rows in cols", {"A2", "B2", "C2", "B1"}, [](CellStore& s) { s.shift_rows_in_cols(2, 1, 1, 1); },
       {"B1", "A2", "B3", "C3"}},
      {"cols in rows (7, 3, 2, 1)", {"C3", "C4", "D8", "C9", "B5"},
       [](CellStore& s) { s.shift_cols_in_rows(7, 3, 2, 1); }, {"C3", "D4", "B5", "E8", "C9"}},
      {"across bands", {"A60", "A64", "A65"}, [](CellStore& s) { s.shift_rows_from(59, 10); },
       {"A70", "A74", "A75"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CellStore store;
    for (const auto& a1 : c.cells) {
      const CellRef ref = *CellRef::parse_a1(a1);
      store.set(ref.row, ref.col, number(1));
    }
    c.shift(store);
    EXPECT_EQ(positions(store.iter()), c.expected);
    expect_invariants(store);
  }
}

TEST(CellStore, ShiftKeepsCellsAndUntouchedBands) {
  CellStore store;
  store.set(0, 0, number(1));
  store.set(200, 0, number(2, 4));
  const CellStore before = store;
  store.shift_rows_from(100, 1);
  EXPECT_EQ(store.bands()[0].band.get(), before.bands()[0].band.get());
  ASSERT_TRUE(store.get(201, 0).has_value());
  EXPECT_EQ(*store.get(201, 0), number(2, 4));
  EXPECT_FALSE(before.get(201, 0).has_value());
}

// What a store shows, cell by cell: position, value, style and the cell's own formula text.
std::vector<std::string> shown(const CellStore& store) {
  std::vector<std::string> out;
  for (const CellEntry& e : store.iter()) {
    out.push_back(CellRef{e.row, e.col}.to_a1() + " " + e.cell.value.to_display_text() + " s" +
                  std::to_string(e.cell.style) + (e.cell.formula ? " =" + e.cell.formula->text : ""));
  }
  return out;
}

// Whole-band row moves and column renumbering against moving each cell: what every cell
// shows, formula groups across the moved edge included, and the snapshot left unchanged.
TEST(CellStore, BandShiftsMatchCellByCellMoves) {
  CellStore base;
  for (std::uint32_t row = 0; row < 400; row += 3) {
    for (std::uint32_t col = 0; col < 6; ++col) base.set(row, col, number(row * 10 + col, (row + col) % 3));
  }
  base.set(70, 7, Cell{Value::text_from_str("t"), nullptr, 0});
  const FormulaPtr group = make_group(Formula::parse("=A1+$B$1+C2").cached, {10, 8});
  for (std::uint32_t row = 10; row < 300; ++row) base.set(row, 8, Cell{Value(), group, 0});
  const FormulaPtr wide = make_group(Formula::parse("=B1*2").cached, {5, 9});
  for (std::uint32_t row = 5; row < 150; ++row) {
    for (std::uint32_t col = 9; col < 12; ++col) base.set(row, col, Cell{Value(), wide, 0});
  }
  base.set(200, 13, Cell::from_formula(Formula::parse("=A1")));
  struct Case {
    const char* name;
    bool columns;
    std::uint32_t from;
    std::int64_t delta;
  };
  const Case kCases[] = {
      {"64 rows at a band edge", false, 128, 64},  {"128 rows inside a band", false, 100, 128},
      {"64 rows up", false, 192, -64},             {"rows up over the cut band", false, 70, -64},
      {"rows past the last band", false, 0, 1048512}, {"rows up past row 1", false, 64, -128},
      {"2 columns right", true, 3, 2},             {"1 column left", true, 9, -1},
      {"columns onto kept ones", true, 4, -2},     {"anchor off the sheet", true, 8, -8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The old way: every moved cell taken out, then put at its new place.
    std::vector<PlacedCell> moved;
    CellStore expected = base;
    moved = expected.take_range(c.columns ? RangeRef{{0, c.from}, {core::kLastRow, core::kLastCol}}
                                          : RangeRef{{c.from, 0}, {core::kLastRow, core::kLastCol}});
    for (PlacedCell& p : moved) {
      const std::int64_t row = std::int64_t{p.row} + (c.columns ? 0 : c.delta);
      const std::int64_t col = std::int64_t{p.col} + (c.columns ? c.delta : 0);
      if (row < 0 || col < 0 || row > core::kLastRow || col > core::kLastCol) continue;
      expected.set(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), std::move(p.cell));
    }
    const std::vector<std::string> before = shown(base);
    CellStore store = base;
    if (c.columns) {
      store.shift_cols_from(c.from, c.delta);
    } else {
      store.shift_rows_from(c.from, c.delta);
    }
    EXPECT_EQ(shown(store), shown(expected));
    EXPECT_EQ(store.size(), expected.size());
    expect_invariants(store);
    EXPECT_EQ(shown(base), before);
  }
}

TEST(CellStore, WholeBandRowMovesShareTheirBands) {
  CellStore store;
  for (std::uint32_t row = 0; row < 640; ++row) store.set(row, 0, number(row));
  const CellStore before = store;
  store.shift_rows_from(64, 128);
  std::size_t shared = 0;
  for (const BandSlot& slot : store.bands()) {
    for (const BandSlot& old : before.bands()) shared += slot.band.get() == old.band.get() ? 1 : 0;
  }
  EXPECT_EQ(shared, store.bands().size());
  EXPECT_EQ(store.get(64 + 128, 0), number(64));
}

// Rows moved a column at a time land as the same cells moved one by one: every kind of
// content with its style, rows given no source emptied, cells of the column outside the
// moved rows kept (the moved rows start and end inside bands), a band the move empties
// dropped, a column beside the moved ones untouched, and the store read from left as it was.
TEST(CellStore, MovedRowsAgreeWithCellByCellMoves) {
  constexpr std::uint32_t kCols = 6;  // more than are moved side by side
  const FormulaPtr formula = share(Formula::parse("=1+1"));
  const auto text = Value::text_from_str("t");
  CellStore store;
  std::uint64_t seed = 99;
  const auto next = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  for (std::uint32_t row = 0; row < 260; ++row) {
    for (std::uint32_t col = 0; col < kCols; ++col) {
      const auto style = static_cast<std::uint32_t>(next(3));
      switch (next(9)) {
        case 0: store.set(row, col, number(row, style)); break;
        case 1: store.set(row, col, Cell{Value::boolean(row % 2 == 0), nullptr, style}); break;
        case 2: store.set(row, col, Cell{Value::error(core::CellError::NA), nullptr, style}); break;
        case 3: store.set(row, col, Cell{text, nullptr, style}); break;
        case 4: store.set(row, col, Cell{row % 2 ? Value::number(row) : text, formula, style}); break;
        case 5: store.set(row, col, Cell{Value(), formula, style}); break;
        case 6: store.set(row, col, Cell{Value(), nullptr, style + 1}); break;
        default: break;  // nothing stored
      }
    }
  }
  // Rows 192..249 hold column C alone, and rows 250..255 nothing: the move empties the band.
  for (std::uint32_t row = 192; row < 256; ++row) {
    for (std::uint32_t col = 0; col < kCols; ++col) store.remove(row, col);
    if (row < 250) store.set(row, 2, number(row));
  }

  for (std::uint32_t row = 0; row < 192; ++row) store.set(row, kCols, number(-1.0 * row));  // beside the move

  const std::uint32_t first = 10;
  const std::uint32_t count = 240;  // rows 10..249
  std::vector<std::uint32_t> sources(count);
  for (std::uint32_t t = 0; t < count; ++t) sources[t] = (t * 7) % count;
  for (std::uint32_t t = 0; t < count; t += 11) sources[t] = kNoSource;
  for (std::uint32_t t = 182; t < count; ++t) sources[t] = kNoSource;  // rows 192..249

  const CellStore before = store;
  std::map<CellRef, std::optional<Cell>> before_cells;
  for (std::uint32_t row = 0; row < 262; ++row) {
    for (std::uint32_t col = 0; col <= kCols; ++col) before_cells[{row, col}] = before.get(row, col);
  }
  CellStore expected = before;
  for (std::uint32_t col = 0; col < kCols; ++col) {
    for (std::uint32_t t = 0; t < count; ++t) {
      const std::optional<Cell> cell = sources[t] == kNoSource ? std::nullopt : before.get(first + sources[t], col);
      expected.set(first + t, col, cell.value_or(Cell{}));
    }
  }
  std::size_t moved_formulas = 0;
  const MoveFormula move = [&](const FormulaPtr& stored, std::uint32_t from, std::uint32_t to, std::uint32_t col) {
    ++moved_formulas;
    EXPECT_EQ(sources[to - first], from - first);
    return formula_for_cell(stored, from, col);
  };
  store.move_rows(before, first, sources, 0, kCols - 1, move);
  EXPECT_GT(moved_formulas, 0u);
  expect_invariants(store);
  EXPECT_EQ(store.size(), expected.size());
  EXPECT_EQ(store.band_of(200), nullptr);
  for (const auto& [at, cell] : before_cells) {
    EXPECT_EQ(store.get(at.row, at.col), expected.get(at.row, at.col)) << at.to_a1();
    EXPECT_EQ(before.get(at.row, at.col), cell) << at.to_a1();
  }
}

// A move long enough to be written in stretches of bands side by side lands as the same
// move made cell by cell, over bands the move leaves empty and bands it fills.
TEST(CellStore, LongMovesAgreeWithCellByCellMoves) {
  constexpr std::uint32_t kRows = 300'000;
  constexpr std::uint32_t kCols = 5;
  const FormulaPtr formula = share(Formula::parse("=1+1"));
  const auto text = Value::text_from_str("t");
  CellStore store;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    if (row / 64 % 7 == 3) continue;  // a band in seven holds nothing
    for (std::uint32_t col = 0; col < kCols; ++col) {
      switch ((row * 31 + col) % 6) {
        case 0: store.set(row, col, number(row, col % 2)); break;
        case 1: store.set(row, col, Cell{text, nullptr, 2}); break;
        case 2: store.set(row, col, Cell{Value::number(row), formula, 0}); break;
        case 3: store.set(row, col, Cell{Value::boolean(true), nullptr, 0}); break;
        default: break;
      }
    }
  }
  const std::uint32_t first = 5;
  std::vector<std::uint32_t> sources(kRows - 10);
  for (std::uint32_t t = 0; t < sources.size(); ++t) {
    sources[t] = t % 13 == 0 ? kNoSource : static_cast<std::uint32_t>((std::uint64_t{t} * 7919) % sources.size());
  }
  const CellStore before = store;
  CellStore expected = before;
  for (std::uint32_t col = 0; col < kCols; ++col) {
    for (std::uint32_t t = 0; t < sources.size(); ++t) {
      const std::optional<Cell> cell = sources[t] == kNoSource ? std::nullopt : before.get(first + sources[t], col);
      expected.set(first + t, col, cell.value_or(Cell{}));
    }
  }
  store.move_rows(before, first, sources, 0, kCols - 1,
                  [](const FormulaPtr& stored, std::uint32_t, std::uint32_t, std::uint32_t) { return stored; });
  expect_invariants(store);
  EXPECT_EQ(store.size(), expected.size());
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t col = 0; col < kCols; ++col) {
      ASSERT_EQ(store.get(row, col), expected.get(row, col)) << CellRef{row, col}.to_a1();
    }
  }
}

}  // namespace
}  // namespace tabulon::model
