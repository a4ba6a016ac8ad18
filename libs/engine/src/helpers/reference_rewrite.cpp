// One pass over every formula of a workbook for a moved block or a changed grid.
#include "helpers/reference_rewrite.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "helpers/pieces.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/reference.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/reference_fields.hpp"

namespace tabulon::engine {
namespace {

// A moved block carries its array formulas whole; the other changes reshape their ranges.
bool moves_arrays(std::span<const formula::RefEdit> edits) {
  return std::ranges::none_of(edits, [](const formula::RefEdit& edit) {
    return std::holds_alternative<formula::RefEdit::MoveBlock>(edit.edit) ||
           std::holds_alternative<formula::RefEdit::MoveBlockToSheet>(edit.edit);
  });
}

std::optional<core::RangeRef> shift_range_through(core::RangeRef range, std::span<const formula::RefEdit> edits) {
  std::optional<core::RangeRef> out = range;
  for (const formula::RefEdit& edit : edits) {
    out = shift_range(*out, edit);
    if (!out) break;
  }
  return out;
}

struct SheetOrder {
  std::vector<std::string> names;
  explicit SheetOrder(const model::Workbook& workbook) {
    names.reserve(workbook.sheets.size());
    for (const auto& sheet : workbook.sheets) names.push_back(sheet->name);
  }
};

// Below this many formulas a thread of its own costs more than it saves.
constexpr std::uint64_t kFormulasPerThread = 8'192;

// The cell pass every rewrite shares: `rewrite(stored, row, col)` gives the cell's new
// formula, or null to leave it; only the cells given one are written (the sheet is copied on
// the first) and reported.
// The new formulas are worked out before any is written, so a long sheet's are worked out
// in pieces on several threads where `rewrite` only reads (`Pieces::yes`).
enum class Pieces : bool { no, yes };

template <class Rewrite>
void rewrite_listed_cells(model::CowPtr<model::Sheet>& handle, std::size_t index,
                          std::span<const StoredFormulaCell> cells, Rewrite&& rewrite, ReferenceRewrite& report,
                          Pieces pieces) {
  std::vector<model::FormulaPtr> replaced(cells.size());
  run_in_pieces(pieces == Pieces::yes ? pieces_for(cells.size(), kFormulasPerThread) : 1,
                cells.size(),
                [&](unsigned, std::uint64_t from, std::uint64_t to) {
                  for (std::uint64_t i = from; i < to; ++i) replaced[i] = rewrite(cells[i].formula, cells[i].row, cells[i].col);
                });
  // Written a column of a band at a time (the cells come band by band, and column by column
  // inside a band): one rebuild of each column instead of one per cell.
  model::Sheet* sheet = nullptr;
  for (std::size_t i = 0, j = 0; i < cells.size(); i = j) {
    const std::uint32_t col = cells[i].col;
    const std::uint32_t band = cells[i].row / model::kBandRows;
    bool any = false;
    for (j = i; j < cells.size() && cells[j].col == col && cells[j].row / model::kBandRows == band; ++j) {
      any = any || replaced[j] != nullptr;
    }
    if (!any) continue;
    if (sheet == nullptr) sheet = &model::sheet_make_mut(handle);
    std::size_t next = i;
    // Each cell is made before its band is written, so its value is still the stored one.
    sheet->cells.write_rect({{cells[i].row, col}, {cells[j - 1].row, col}},
                            [&](std::uint32_t row, std::uint32_t, std::optional<std::uint32_t> style) {
                              while (next < j && cells[next].row < row) ++next;
                              if (next == j || cells[next].row != row || !replaced[next]) return std::optional<model::Cell>();
                              report.cells.push_back({index, row, col});
                              return std::optional<model::Cell>(
                                  model::Cell{sheet->cells.value_at(row, col), std::move(replaced[next]), style.value_or(0)});
                            });
  }
}

template <class Rewrite>
void rewrite_sheet_cells(model::CowPtr<model::Sheet>& handle, std::size_t index, Rewrite&& rewrite,
                         ReferenceRewrite& report, Pieces pieces = Pieces::yes) {
  const std::vector<StoredFormulaCell> cells = stored_formula_cells(*handle);
  rewrite_listed_cells(handle, index, cells, rewrite, report, pieces);
}

// A structural edit moves references by where each cell sits, so a group member is adjusted
// as the formula it shows and leaves its group when that changes.
void adjust_sheet_cells(model::CowPtr<model::Sheet>& handle, std::size_t index, std::string_view changed_sheet,
                        std::span<const formula::RefEdit> edits, bool arrays_follow, std::span<const std::string> order,
                        ReferenceRewrite& report) {
  const std::string home = handle->name;
  rewrite_sheet_cells(
      handle, index,
      [&](const model::FormulaPtr& stored, std::uint32_t row, std::uint32_t col) -> model::FormulaPtr {
        const model::FormulaPtr own = model::formula_for_cell(stored, row, col);
        std::optional<formula::Expr> tree = own->expr();
        if (!tree) return nullptr;
        formula::Expr adjusted = std::move(*tree).adjust_for_edits(home, changed_sheet, edits, order);
        std::optional<core::RangeRef> array = own->array;
        if (arrays_follow && array) array = shift_range_through(*array, edits);
        if (adjusted.to_text() == own->text && array == own->array) return nullptr;
        model::Formula rebuilt = model::Formula::from_expr(std::move(adjusted));
        rebuilt.array = array;
        return model::share(std::move(rebuilt));
      },
      report);
}

// Rewrites one record text in place through `map` (a tree to its new tree); reports
// whether it changed. A leading "=" stays: it is what tells a list validation's source
// range from a list of literal items.
template <class Map>
bool rewrite_text(std::string& text, Map&& map) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return false;
  formula::Expr before = tree->clone();
  formula::Expr after = map(std::move(*tree));
  if (after == before) return false;
  text = (text.starts_with('=') ? "=" : "") + after.to_text();
  return true;
}

// Every formula field of the sheet's records follows the same rewrite as cells, so no
// stale reference is left behind; the fields are the model's one list of them. The new
// texts are worked out first, so a sheet whose records do not change is not copied.
template <class Map>
void rewrite_sheet_records(model::CowPtr<model::Sheet>& handle, Map&& map, const LinkMap& link = nullptr) {
  struct Plan : model::ReferenceReader {
    Map& map;
    const LinkMap& link;
    std::vector<std::optional<std::string>> formulas;
    std::vector<std::optional<std::string>> links;
    bool changed = false;
    Plan(Map& m, const LinkMap& l) : map(m), link(l) {}
    void formula(const model::FieldPlace&, const std::string& text) override {
      std::string out = text;
      const bool rewritten = rewrite_text(out, map);
      changed |= rewritten;
      formulas.push_back(rewritten ? std::optional<std::string>(std::move(out)) : std::nullopt);
    }
    void sheet_link(const model::FieldPlace&, const std::string& text) override {
      std::optional<std::string> out = link ? link(text) : std::nullopt;
      changed |= out.has_value();
      links.push_back(std::move(out));
    }
  };
  Plan plan(map, link);
  model::read_references(*handle, plan);
  if (!plan.changed) return;
  // The same walk over the same records meets the fields in the same order.
  struct Apply : model::ReferenceEditor {
    Plan& plan;
    std::size_t next_formula = 0;
    std::size_t next_link = 0;
    explicit Apply(Plan& p) : plan(p) {}
    void formula(const model::FieldPlace&, std::string& text) override {
      if (std::optional<std::string>& out = plan.formulas[next_formula++]) text = std::move(*out);
    }
    void sheet_link(const model::FieldPlace&, std::string& text) override {
      if (std::optional<std::string>& out = plan.links[next_link++]) text = std::move(*out);
    }
  };
  Apply apply(plan);
  model::edit_references(model::sheet_make_mut(handle), apply);
}

// Whether some name node of the tree reads the name, bare or with a sheet (the cheap test
// that spares the formulas that do not use it a copy of their tree).
bool reads_name(const formula::Expr& tree, std::string_view name) {
  bool found = false;
  tree.walk([&](const formula::Expr& node) {
    const auto* n = node.get_if<formula::Expr::Name>();
    if (found || n == nullptr) return;
    const std::size_t bang = n->text.rfind('!');
    found = core::eq_ignore_ascii_case(bang == std::string::npos ? std::string_view(n->text)
                                                                : std::string_view(n->text).substr(bang + 1),
                                       name);
  });
  return found;
}

}  // namespace

void rewrite_record_formulas(model::CowPtr<model::Sheet>& sheet,
                             const std::function<formula::Expr(formula::Expr)>& map, const LinkMap& link) {
  rewrite_sheet_records(sheet, map, link);
}

std::vector<StoredFormulaCell> stored_formula_cells(const model::Sheet& sheet) {
  std::vector<StoredFormulaCell> cells;
  for (const model::BandSlot& slot : sheet.cells.bands()) {
    const std::uint32_t base = slot.index * model::kBandRows;
    for (const model::BandColumn& column : slot.band->columns()) {
      const model::ColumnInputs& inputs = *column.inputs;
      std::size_t k = 0;
      for (model::RowMask rows = inputs.formulas; rows != 0; rows &= rows - 1, ++k) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(rows));
        cells.push_back({base + offset, column.col, inputs.formula_data[k]});
      }
    }
  }
  return cells;
}

std::optional<core::RangeRef> shift_range(core::RangeRef range, const ShiftOp& op) {
  const formula::Reference ref{formula::NoSheet{},
                               formula::RangeArea{{range.start.row, range.start.col, true, true},
                                                  {range.end.row, range.end.col, true, true}}};
  std::optional<formula::Reference> moved = ref.adjust_for_edit(op);
  if (!moved) return std::nullopt;
  const formula::RefBounds b = moved->bounds();
  return core::RangeRef{{b.first_row, b.first_col}, {b.last_row, b.last_col}};
}

std::optional<std::string> adjust_formula_text(std::string_view text, std::string_view home_sheet,
                                               std::string_view changed_sheet, std::span<const formula::RefEdit> edits,
                                               std::span<const std::string> sheet_order) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return std::nullopt;
  formula::Expr before = tree->clone();
  formula::Expr after = std::move(*tree).adjust_for_edits(home_sheet, changed_sheet, edits, sheet_order);
  if (after == before) return std::nullopt;
  return after.to_text();
}

ReferenceRewrite rewrite_workbook_references(model::Workbook& workbook, std::string_view changed_sheet,
                                             const formula::RefEdit& edit) {
  return rewrite_workbook_references(workbook, changed_sheet, std::span<const formula::RefEdit>(&edit, 1));
}

ReferenceRewrite rewrite_workbook_references(model::Workbook& workbook, std::string_view changed_sheet,
                                             std::span<const formula::RefEdit> edits) {
  ReferenceRewrite report;
  const bool line_change = moves_arrays(edits);
  const SheetOrder order(workbook);
  for (std::size_t index = 0; index < workbook.sheets.size(); ++index) {
    model::CowPtr<model::Sheet>& handle = workbook.sheets[index];
    const bool arrays_follow = line_change && core::eq_ignore_ascii_case(handle->name, changed_sheet);
    adjust_sheet_cells(handle, index, changed_sheet, edits, arrays_follow, order.names, report);
    const std::string home = handle->name;
    rewrite_sheet_records(handle, [&](formula::Expr tree) {
      return std::move(tree).adjust_for_edits(home, changed_sheet, edits, order.names);
    });
  }
  // A name belongs to no sheet: only references naming a sheet can follow (the empty home
  // sheet matches none).
  for (model::DefinedName& name : workbook.names) {
    auto tree = formula::formula_parse(name.formula, formula::ParseOptions::English);
    if (!tree) continue;
    std::string text = std::move(*tree).adjust_for_edits("", changed_sheet, edits, order.names).to_text();
    if (text != formula::strip_leading_equals(name.formula)) report.names_changed = true;
    name.formula = std::move(text);
  }
  return report;
}

ReferenceRewrite rewrite_cell_formulas(model::Workbook& workbook, const CellFormulaMap& map) {
  ReferenceRewrite report;
  for (std::size_t index = 0; index < workbook.sheets.size(); ++index) {
    rewrite_sheet_cells(
        workbook.sheets[index], index,
        [&](const model::FormulaPtr& stored, std::uint32_t row, std::uint32_t col) -> model::FormulaPtr {
          const model::FormulaPtr own = model::formula_for_cell(stored, row, col);
          const model::SharedExpr tree = own->parsed();
          if (!tree) return nullptr;
          std::optional<formula::Expr> after = map(index, row, col, *tree);
          if (!after) return nullptr;
          model::Formula rebuilt = model::Formula::from_expr(std::move(*after));
          // Losing the range of a multi-cell array would change what it computes.
          rebuilt.array = own->array;
          rebuilt.dynamic_form = own->dynamic_form;
          return model::share(std::move(rebuilt));
        },
        report);
  }
  return report;
}

model::FormulaPtr formula_with_tree(const model::Formula& stored, formula::Expr tree) {
  model::Formula rebuilt = model::Formula::from_expr(std::move(tree));
  rebuilt.array = stored.array;
  rebuilt.legacy = stored.legacy;
  rebuilt.dynamic_form = stored.dynamic_form;
  rebuilt.anchor = stored.anchor;
  return model::share(std::move(rebuilt));
}

void rewrite_placeless_formulas(model::CowPtr<model::Sheet>& handle, std::size_t index,
                                const PlacelessRewrite& rewrite, ReferenceRewrite& report) {
  const std::vector<StoredFormulaCell> cells = stored_formula_cells(*handle);
  // The groups' new formulas come first, one each, so the pieces below only read them.
  std::unordered_map<const model::Formula*, model::FormulaPtr> groups;
  for (const StoredFormulaCell& cell : cells) {
    if (cell.formula->is_group()) groups.try_emplace(cell.formula.get());
  }
  for (auto& [group, renamed] : groups) renamed = rewrite(*group);
  rewrite_listed_cells(
      handle, index, cells,
      [&](const model::FormulaPtr& stored, std::uint32_t, std::uint32_t) -> model::FormulaPtr {
        return stored->is_group() ? groups.at(stored.get()) : rewrite(*stored);
      },
      report, Pieces::yes);
}

ReferenceRewrite rename_defined_name_references(model::Workbook& workbook, std::string_view old_name,
                                               std::optional<std::size_t> old_scope, std::string_view new_name) {
  ReferenceRewrite report;
  // Sheets with a name of their own by the old name: there the old name means that one.
  std::vector<bool> shadowing(workbook.sheets.size(), false);
  for (const model::DefinedName& name : workbook.names) {
    if (name.scope && *name.scope < shadowing.size() && core::eq_ignore_ascii_case(name.name, old_name)) {
      shadowing[*name.scope] = true;
    }
  }
  // Whether the old name, read on (or qualified with) sheet `index`, is the renamed one.
  const auto means_renamed = [&](std::size_t index) {
    return old_scope ? index == *old_scope : index < shadowing.size() && !shadowing[index];
  };
  const auto qualified = [&](std::string_view sheet) {
    const std::optional<std::size_t> index = workbook.sheet_index(sheet);
    return index && means_renamed(*index);
  };
  for (std::size_t index = 0; index < workbook.sheets.size(); ++index) {
    const bool plain = means_renamed(index);
    const auto map = [&](formula::Expr tree) {
      return std::move(tree).rename_defined_name(old_name, new_name, plain, qualified);
    };
    const auto rename = [&](const model::Formula& stored) -> model::FormulaPtr {
      const model::SharedExpr tree = stored.parsed();
      if (!tree || !reads_name(*tree, old_name)) return nullptr;
      formula::Expr after = map(tree->clone());
      if (after == *tree) return nullptr;
      return formula_with_tree(stored, std::move(after));
    };
    model::CowPtr<model::Sheet>& handle = workbook.sheets[index];
    rewrite_placeless_formulas(handle, index, rename, report);
    rewrite_sheet_records(handle, map);
  }
  // A sheet's names are read on their sheet; a workbook-level name is read wherever it is
  // used, so its formula follows the rename.
  for (model::DefinedName& name : workbook.names) {
    const bool plain = !name.scope || means_renamed(*name.scope);
    auto tree = formula::formula_parse(name.formula, formula::ParseOptions::English);
    if (!tree) continue;
    formula::Expr before = tree->clone();
    formula::Expr after = std::move(*tree).rename_defined_name(old_name, new_name, plain, qualified);
    if (after == before) continue;
    name.formula = after.to_text();
    report.names_changed = true;
  }
  return report;
}

}  // namespace tabulon::engine
