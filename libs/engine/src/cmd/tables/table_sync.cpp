// Keeps table column names equal to their header cells after every edit. A header cell the
// edit touched gives its column a name (its text, else a generated "ColumnN"), made unique
// within the table, written back into the cell; structured references naming the old
// column follow.
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "cmd/tables/tables_commands.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine::tables {
namespace {

struct HeaderSpan {
  std::size_t sheet;
  std::uint32_t row;
  std::uint32_t first_col;
  std::uint32_t last_col;
};

// The column names of one table as the run hands them out: lower-cased names with the
// column holding each, and the next suffix to try per lower-cased base.
struct ColumnNamePool {
  std::unordered_map<std::string, std::size_t> used;
  std::unordered_map<std::string, std::uint64_t> counters;

  explicit ColumnNamePool(const model::Table& table) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) used[core::to_lower(table.columns[i].name)] = i;
  }

  void release(const std::string& name, std::size_t column) {
    const auto it = used.find(core::to_lower(name));
    if (it != used.end() && it->second == column) used.erase(it);
  }

  std::string claim(const std::string& base, std::size_t column) {
    std::uint64_t& counter = counters.try_emplace(core::to_lower(base), 2).first->second;
    std::string name = base;
    while (!used.empty() && used.contains(core::to_lower(name))) name = base + std::to_string(counter++);
    used[core::to_lower(name)] = column;
    return name;
  }
};

struct TableColumnRename {
  std::string table;
  std::string old_name;
  std::size_t sheet;
  core::RangeRef range;
  std::string new_name;
};

bool has_visible_char(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!core::is_white_space(core::decode_utf8(text, pos))) return true;
  }
  return false;
}

// What the header cell says: its text exactly as stored, else what the grid shows there.
std::string header_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                        std::uint32_t col, const core::Value& value, const std::optional<model::Cell>& cell) {
  if (value.is_text()) return std::string(value.as_text());
  if (sheet.show_formulas && cell && cell->formula && !display::formula_hidden(workbook, sheet, row, col)) {
    return "=" + cell->formula->text;
  }
  return display::cell_text(workbook, sheet, row, col);
}

// The cell's value; a formula is worked out now, since recalculation runs after this hook
// and the header must take its result.
core::Value header_value(const model::Workbook& workbook, const ChangedCell& at, const model::Sheet& sheet,
                         const std::optional<model::Cell>& cell) {
  if (cell && cell->formula) {
    if (const model::SharedExpr tree = cell->formula->parsed()) {
      return calc::evaluate_in_context(workbook, at.sheet, at.row, at.col, *tree);
    }
  }
  return sheet.value_at(at.row, at.col);
}

std::vector<HeaderSpan> header_spans(const model::Workbook& workbook) {
  std::vector<HeaderSpan> spans;
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    for (const model::Table& table : workbook.sheets[s]->tables) {
      if (table.header_row) spans.push_back({s, table.range.start.row, table.range.start.col, table.range.end.col});
    }
  }
  return spans;
}

std::vector<ChangedCell> candidates(const Txn& txn, const std::vector<HeaderSpan>& spans) {
  std::vector<ChangedCell> out;
  if (spans.empty()) return out;
  if (txn.structural) {
    for (const HeaderSpan& span : spans) {
      for (std::uint32_t c = span.first_col; c <= span.last_col; ++c) out.push_back({span.sheet, span.row, c});
    }
  } else {
    // Most edits touch no header row: the rows' bounds turn them away cheaply.
    std::uint32_t low = core::kLastRow;
    std::uint32_t high = 0;
    for (const HeaderSpan& span : spans) {
      low = std::min(low, span.row);
      high = std::max(high, span.row);
    }
    // One unsigned compare per cell: rows below `low` wrap past the span.
    const std::uint32_t height = high - low;
    for (const ChangedCell& cell : txn.changed) {
      if (cell.row - low > height) [[likely]] continue;
      for (const HeaderSpan& span : spans) {
        if (span.sheet == cell.sheet && span.row == cell.row && cell.col >= span.first_col &&
            cell.col <= span.last_col) {
          out.push_back(cell);
          break;
        }
      }
    }
  }
  std::ranges::sort(out);
  out.erase(std::ranges::unique(out).begin(), out.end());
  return out;
}

// The structured-reference rewrite for the renamed columns: a reference naming the table,
// or one without a table name inside the table's range on its sheet.
std::optional<formula::Expr> rename_columns_in(const std::vector<TableColumnRename>& renames, std::size_t sheet,
                                               std::uint32_t row, std::uint32_t col, const formula::Expr& tree) {
  bool any = false;
  tree.walk([&](const formula::Expr& node) { any = any || node.is<formula::StructuredRef>(); });
  if (!any) return std::nullopt;
  bool changed = false;
  formula::Expr after = tree.clone().rewrite([&](formula::Expr&& node) -> formula::Expr {
    auto* ref = node.get_if<formula::StructuredRef>();
    if (ref == nullptr) return std::move(node);
    for (const TableColumnRename& r : renames) {
      const bool affected = ref->table.empty()
                                ? sheet == r.sheet && r.range.contains(core::CellRef{row, col})
                                : core::eq_ignore_ascii_case(ref->table, r.table);
      if (!affected) continue;
      for (std::optional<std::string>* column : {&ref->first_column, &ref->last_column}) {
        if (*column && core::eq_ignore_ascii_case(**column, r.old_name)) {
          **column = r.new_name;
          changed = true;
        }
      }
    }
    return std::move(node);
  });
  if (!changed) return std::nullopt;
  return after;
}

}  // namespace

void sync_table_headers_after_edit(Txn& txn, const model::Workbook& /*old_workbook*/) {
  model::Workbook& workbook = txn.workbook;
  const bool any_table = std::ranges::any_of(workbook.sheets, [](const auto& s) { return !s->tables.empty(); });
  if (!any_table) return;
  const std::vector<HeaderSpan> spans = header_spans(workbook);
  std::map<std::pair<std::size_t, std::size_t>, ColumnNamePool> pools;
  std::vector<TableColumnRename> renames;

  for (const ChangedCell& at : candidates(txn, spans)) {
    if (at.sheet >= workbook.sheets.size()) continue;
    const model::Sheet& sheet = *workbook.sheets[at.sheet];
    const auto found = std::ranges::find_if(sheet.tables, [&](const model::Table& t) {
      return t.header_row && t.range.start.row == at.row && at.col >= t.range.start.col && at.col <= t.range.end.col;
    });
    if (found == sheet.tables.end()) continue;
    const auto table_index = static_cast<std::size_t>(found - sheet.tables.begin());
    const std::size_t m = at.col - found->range.start.col;
    if (m >= found->columns.size()) continue;
    const std::string old_name = found->columns[m].name;

    const std::optional<model::Cell> cell = sheet.cell(at.row, at.col);
    const core::Value value = header_value(workbook, at, sheet, cell);
    const bool plain_text = value.is_text() && cell && !cell->formula;
    if (plain_text && value.as_text() == old_name) continue;
    const std::string text = header_text(workbook, sheet, at.row, at.col, value, cell);

    ColumnNamePool& pool = pools.try_emplace({at.sheet, table_index}, *found).first->second;
    pool.release(old_name, m);
    const std::string base = has_visible_char(text) ? text : "Column" + std::to_string(m + 1);
    const std::string name = pool.claim(base, m);

    model::Sheet& mut = model::sheet_make_mut(workbook.sheets[at.sheet]);
    model::Table& table = mut.tables[table_index];
    table.columns[m].name = name;
    if (!(plain_text && value.as_text() == name)) mut.put_value(at.row, at.col, core::Value::text_from_str(name));
    if (!core::eq_ignore_ascii_case(name, old_name)) {
      renames.push_back({table.name, old_name, at.sheet, table.range, name});
    }
  }
  if (renames.empty()) return;
  (void)rewrite_cell_formulas(workbook, [&](std::size_t s, std::uint32_t r, std::uint32_t c, const formula::Expr& t) {
    return rename_columns_in(renames, s, r, c, t);
  });
  txn.structural = true;
}

}  // namespace tabulon::engine::tables
