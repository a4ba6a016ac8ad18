// Walks the formula case files under tests/cases/. Each case builds a small workbook,
// recalculates it and checks cell values; a failure names the file, line and case.
//
//   === title                      a new case: a fresh workbook with one sheet "Sheet1"
//   sheet Data                     adds a sheet
//   A1 <- 5                        cell input as typed ("=..." is a formula); Data!B2 <- ...
//   {A1:B2} <- =A1:B2              a multi-cell array formula over the range
//   A1 <- legacy =ROW(B3:D8)       a formula saved without dynamic arrays
//   name Tax := 0.2                a workbook-level defined name (Data!Tax: scoped to Data)
//   table Sales A1:B4 Region,Amount [totals] [noheader]
//   merge C1:D1 / iterative 100 0.001 / manual / date1904
//   recalc                         full recalculation (also done before the first check)
//   edit A1 <- 7                   an edit: the cell is written, then recalc_from_cells
//   A2 -> 10                       the value the cell shows (spilled values included)
//   eval [at B5] =A1+1 -> 6        a one-off evaluation at a cell (A1 when not given)
//   circular A1                    the cells listed as circular by the last wave
//   spill A1 -> A1:A3              the spill area anchored at A1 ("none" for none)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tabulon/calc/recalc.hpp"
#include "recalc/recalc_context.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/model/formula.hpp"
#include "value_text.hpp"

namespace tabulon::calc {
namespace {

using testing::describe;

// Strips spaces only; tabs and other white space stay. For "  A1 <- 5 " b is 2 and e is 8, so 7
// characters from index 2 are kept. A string of nothing but spaces gives an empty one.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Runs one case file, a line at a time and in file order. Each line either changes the workbook or
// checks it; the full recalculation is put off until a check or an edit needs it, so a run of
// inputs costs one. The workbook, the graph and needs_full_ carry over from line to line until the
// next title replaces them.
class CaseRunner {
 public:
  CaseRunner(std::string file) : file_(std::move(file)) {}

  void line(int number, const std::string& raw) {
    // Set before the line is dispatched, because the helpers below put it in their failure
    // messages. On a "=== " line it still holds the previous title.
    where_ = file_ + ":" + std::to_string(number) + " [" + title_ + "]";
    const std::string text = trim(raw);
    if (text.empty() || text.starts_with("//")) return;
    if (text.starts_with("=== ")) return start(text.substr(4));
    if (text.starts_with("sheet ")) return add_sheet(text.substr(6));
    if (text.starts_with("name ")) return add_name(text.substr(5));
    if (text.starts_with("table ")) return add_table(text.substr(6));
    if (text.starts_with("merge ")) return add_merge(text.substr(6));
    if (text.starts_with("iterative ")) return set_iterative(text.substr(10));
    if (text == "manual") {
      workbook_.calc.mode = model::CalcMode::Manual;
      return;
    }
    if (text == "date1904") {
      workbook_.date_system = core::DateSystem::D1904;
      return;
    }
    if (text == "recalc") return full_recalc();
    // The keyword lines must be tried before the bare arrows: "edit A1 <- 7" also holds " <- ",
    // and would otherwise be taken as an input to a cell called "edit A1".
    if (text.starts_with("edit ")) return edit(text.substr(5));
    if (text.starts_with("eval ")) return check_eval(text.substr(5));
    // Matched without a following space, since trimming leaves a bare "circular" when no cell is
    // expected in the list.
    if (text.starts_with("circular")) return check_circular(trim(text.substr(8)));
    if (text.starts_with("spill ")) return check_spill(text.substr(6));
    // The first " <- " splits the line and is looked for before " -> ", so an input's value may
    // itself hold either arrow.
    if (const auto at = text.find(" <- "); at != std::string::npos) {
      input(text.substr(0, at), text.substr(at + 4));
      // Set here and not in input(), which edit() also calls: an edit must not bring on a full
      // recalculation. Names, tables, merges and settings do not set it either, so after a check
      // they need an explicit "recalc" line.
      needs_full_ = true;
      return;
    }
    if (const auto at = text.find(" -> "); at != std::string::npos) return check_cell(text.substr(0, at), text.substr(at + 4));
    ADD_FAILURE() << where_ << ": unreadable line: " << text;
  }

 private:
  struct Pos {
    std::size_t sheet;
    core::RangeRef range;
  };

  // The graph goes with the workbook it was built from. The fixed seed starts each case from the
  // same random state, whatever ran before it.
  void start(std::string title) {
    title_ = std::move(title);
    workbook_ = model::Workbook();
    graph_ = CalcGraph(42);
    needs_full_ = true;
  }

  // A reference without a sheet means the first sheet. An unknown sheet or bad range records a
  // failure and falls back to sheet 0 or a default range, since the fatal ASSERT macros cannot be
  // used in a function that returns a value.
  Pos pos(std::string_view ref) {
    std::size_t sheet = 0;
    if (const auto bang = ref.find('!'); bang != std::string_view::npos) {
      const auto found = workbook_.sheet_index(ref.substr(0, bang));
      EXPECT_TRUE(found.has_value()) << where_ << ": no sheet in " << ref;
      sheet = found.value_or(0);
      ref = ref.substr(bang + 1);
    }
    const auto range = core::RangeRef::parse_a1(ref);
    EXPECT_TRUE(range.has_value()) << where_ << ": bad reference " << ref;
    return {sheet, range.value_or(core::RangeRef{})};
  }

  // Appends after the last sheet. A failed ASSERT leaves only this helper; the lines after it
  // still run.
  void add_sheet(const std::string& name) { ASSERT_TRUE(workbook_.insert_sheet(workbook_.sheet_count(), name)); }

  void add_name(const std::string& text) {
    const auto at = text.find(" := ");
    ASSERT_NE(at, std::string::npos) << where_;
    std::string name = text.substr(0, at);
    std::optional<std::size_t> scope;
    // "Data!Tax" gives the scope of sheet Data and the name "Tax"; without a "!" the scope stays
    // empty, which means the whole workbook.
    if (const auto bang = name.find('!'); bang != std::string::npos) {
      scope = workbook_.sheet_index(name.substr(0, bang));
      ASSERT_TRUE(scope.has_value()) << where_;
      name = name.substr(bang + 1);
    }
    workbook_.names.push_back({name, scope, text.substr(at + 4), "", false});
  }

  void add_table(const std::string& text) {
    std::istringstream in(text);
    // The fields are split at white space, so column names cannot hold spaces. The flags may come
    // in any order, and an unknown one is ignored.
    std::string name, range, columns, flag;
    in >> name >> range >> columns;
    model::Table table;
    table.name = name;
    const Pos p = pos(range);
    table.range = p.range;
    std::istringstream cols(columns);
    for (std::string col; std::getline(cols, col, ',');) table.columns.push_back({.name = col});
    while (in >> flag) {
      if (flag == "totals") table.totals_row = true;
      if (flag == "noheader") table.header_row = false;
    }
    workbook_.sheet_mut(p.sheet)->tables.push_back(std::move(table));
  }

  void add_merge(const std::string& text) {
    const Pos p = pos(text);
    workbook_.sheet_mut(p.sheet)->merges.push_back(p.range);
  }

  void set_iterative(const std::string& text) {
    std::istringstream in(text);
    in >> workbook_.calc.max_iterations >> workbook_.calc.max_change;
    workbook_.calc.iterative = true;
  }

  // Writes one input; gives the cells written.
  std::vector<CellKey> input(std::string ref, const std::string& value) {
    const bool array_formula = ref.starts_with('{');
    // Drops the braces: "{A1:B2}" has 7 characters, and the 5 from index 1 are "A1:B2".
    if (array_formula) ref = ref.substr(1, ref.size() - 2);
    const Pos p = pos(ref);
    model::Sheet& sheet = *workbook_.sheet_mut(p.sheet);
    const core::CellRef at = p.range.start;
    const bool legacy = value.starts_with("legacy =");
    if (value.starts_with('=') || legacy) {
      // Cutting 7 characters removes "legacy " and keeps the "=" for the parser.
      model::Formula formula = model::Formula::parse(legacy ? value.substr(7) : value);
      // The formula is stored in the top left cell alone; the range it fills travels with it.
      if (array_formula) formula.array = p.range;
      formula.legacy = legacy;
      sheet.set_cell(at.row, at.col, model::Cell::from_formula(std::move(formula)));
    } else if (value == "(blank)") {
      sheet.remove_cell(at.row, at.col);
    } else {
      sheet.put_value(at.row, at.col, core::parse_cell_input(value, false).value);
    }
    return {CellKey{p.sheet, at.row, at.col}};
  }

  void full_recalc() {
    recalc_all(graph_, workbook_);
    needs_full_ = false;
  }
  void ensure_recalculated() {
    if (needs_full_) full_recalc();
  }

  void edit(const std::string& text) {
    // The incremental run needs a graph and values that match the workbook before the write. As
    // needs_full_ is then false and stays so, the next check sees what recalc_from_cells alone
    // produced.
    ensure_recalculated();
    const auto at = text.find(" <- ");
    ASSERT_NE(at, std::string::npos) << where_;
    const std::vector<CellKey> changed = input(text.substr(0, at), text.substr(at + 4));
    recalc_from_cells(graph_, workbook_, changed);
  }

  void check_cell(const std::string& ref, const std::string& expected) {
    ensure_recalculated();
    const Pos p = pos(ref);
    const core::Value v = workbook_.sheet(p.sheet)->value_at(p.range.start.row, p.range.start.col);
    EXPECT_EQ(describe(v), expected) << where_ << ": " << ref;
  }

  void check_eval(std::string text) {
    ensure_recalculated();
    std::string at = "A1";
    if (text.starts_with("at ")) {
      const auto space = text.find(' ', 3);
      // In "at B5 =A1+1 -> 6" the space is found at index 5, so the cell is the 2 characters from
      // index 3 and the formula starts at index 6.
      at = text.substr(3, space - 3);
      text = text.substr(space + 1);
    }
    // The last arrow splits, so the formula may hold " -> " in a string but the expected value may
    // not.
    const auto arrow = text.rfind(" -> ");
    ASSERT_NE(arrow, std::string::npos) << where_;
    const Pos p = pos(at);
    const core::Value v =
        evaluate_formula_text(workbook_, p.sheet, p.range.start.row, p.range.start.col, text.substr(0, arrow));
    EXPECT_EQ(describe(v), text.substr(arrow + 4)) << where_ << ": " << text.substr(0, arrow);
  }

  // Compares the cells in the order the graph lists them, joined by single spaces and without
  // their sheet, so "A1 B1" and "B1 A1" differ.
  void check_circular(const std::string& expected) {
    ensure_recalculated();
    std::string listed;
    for (const CellKey& cell : graph_.circular_cells) {
      if (!listed.empty()) listed += ' ';
      listed += core::CellRef{cell.row, cell.col}.to_a1();
    }
    EXPECT_EQ(listed, expected) << where_;
  }

  void check_spill(const std::string& text) {
    ensure_recalculated();
    const auto arrow = text.find(" -> ");
    ASSERT_NE(arrow, std::string::npos) << where_;
    const Pos p = pos(text.substr(0, arrow));
    const auto& areas = workbook_.sheet(p.sheet)->spill_areas;
    // Looked up by the anchor, so asking for another cell of a spill area gives "none".
    const auto found = areas.find(p.range.start);
    EXPECT_EQ(found == areas.end() ? "none" : found->second.to_a1(), text.substr(arrow + 4)) << where_;
  }

  std::string file_;
  std::string title_;
  std::string where_;
  model::Workbook workbook_;
  CalcGraph graph_{42};
  bool needs_full_ = true;
};

TEST(CaseFiles, AllCasesHold) {
  const std::filesystem::path dir = std::filesystem::path(TABULON_TEST_DATA_DIR) / "tests" / "cases";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    std::ifstream in(entry.path());
    ASSERT_TRUE(in) << entry.path();
    // A runner for each file keeps files independent, which matters because the directory is
    // walked in no set order.
    CaseRunner runner(entry.path().filename().string());
    int number = 0;
    for (std::string raw; std::getline(in, raw);) runner.line(++number, raw);
  }
  // Without this, a directory with no case files would pass.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tabulon::calc
