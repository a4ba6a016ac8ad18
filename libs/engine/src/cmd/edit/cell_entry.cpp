// cell.set, range.setValues and range.fill: typed content into cells, inside the edit
// transaction; insert.symbol, which types one more character into the active cell.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "cmd/edit/edit_commands.hpp"
#include "helpers/cell_target.hpp"
#include "helpers/group_join.hpp"
#include "helpers/typed_input.hpp"
#include "core/checks.hpp"
#include "core/row_fit.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

constexpr std::uint64_t kMaxEntryFillCells = 2'000'000;
// From this many cells a fill lists its cells on a thread of its own while it writes them.
constexpr std::uint64_t kListBesideCells = 65'536;
constexpr std::size_t kMaxValueRows = 1'048'576;
constexpr std::uint64_t kMaxArrayClearVisits = 1'000'000;
constexpr std::string_view kArrayInTableMessage = "Multi-cell array formulas aren't allowed in tables.";

// The parameters of the three commands, each described once.
struct CellSetParams {
  AnyParam cell;
  std::optional<std::string> range;  ///< only its sheet prefix counts here
  std::optional<SheetParam> sheet;
  AnyParam input;
  AnyParam value;  ///< another name for `input`
  bool array = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CellSetParams;
    static const jsonbook::RecordTable table("CellSetParams",
                                             {param<&P::cell>("cell"), param<&P::range>("range"),
                                              param<&P::sheet>("sheet"), param<&P::input>("input"),
                                              param<&P::value>("value"), param<&P::array>("array")});
    return table.spec();
  }
};

struct SetValuesParams : CellTarget {
  std::optional<std::vector<JsonValue>> values;  ///< rows, each a list of values or one value
  static const jsonbook::RecordSpec& record_spec() {
    using P = SetValuesParams;
    return describe_params<P>("SetValuesParams", target_params<P>(), {param<&P::values>("values")});
  }
};

struct FillParams : CellTarget {
  std::optional<std::string> input;  ///< none clears the cells
  static const jsonbook::RecordSpec& record_spec() {
    using P = FillParams;
    return describe_params<P>("FillParams", target_params<P>(), {param<&P::input>("input")});
  }
};

// One content into every cell of the ranges, a band column at a time. The list of the cells,
// reserved first, is written beside the store: both are fresh memory, whose first touch costs
// more than the writing.
void fill_same(model::Sheet& out, std::size_t sheet, const std::vector<core::RangeRef>& ranges, const model::Cell& cell,
               std::uint64_t total, std::vector<ChangedCell>& changed) {
  changed.reserve(changed.size() + static_cast<std::size_t>(total));
  const auto list_changed = [&] {
    for (const core::RangeRef& range : ranges) {
      const core::RangeRef r = range.normalized();
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) changed.push_back({sheet, row, col});
      }
    }
  };
  // A worker of the pool lists the cells while this thread writes them; with none to be had,
  // they are listed after the write.
  std::optional<core::LentWorkers> lister;
  if (total >= kListBesideCells) lister.emplace(2, [&](unsigned) { list_changed(); });
  const bool listed_beside = lister && lister->size() == 2;
  for (const core::RangeRef& range : ranges) {
    const core::RangeRef r = range.normalized();
    if (!out.cell_pictures.empty()) {
      std::erase_if(out.cell_pictures, [&](const auto& picture) { return r.contains(picture.first); });
    }
    out.cells.fill_rect(r, cell);
  }
  lister.reset();
  if (!listed_beside) list_changed();
}

// Whether no check or hook of the commit can refuse or react to content written on the sheet:
// then a big fill may be written after the commit, behind the window.
bool unguarded(const model::Sheet& sheet) {
  return !sheet.protection && sheet.spilled_values.empty() && sheet.tables.empty();
}

EngineResult<model::Sheet*> txn_sheet(Txn& txn, std::size_t sheet) {
  if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  return &model::sheet_make_mut(txn.workbook.sheets[sheet]);
}

void store_content(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, std::optional<model::Cell> content) {
  if (content) {
    sheet.set_cell(row, col, *std::move(content));
  } else {
    sheet.remove_cell(row, col);
  }
}

// Typed and pasted content; a formula joins the group of its neighbours where it can.
void store_typed(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, std::optional<model::Cell> content) {
  if (content && content->formula) content->formula = joined_formula(sheet, row, col, content->formula);
  // The cell's own text typed again (an edit committed unchanged) keeps its runs; any other
  // entry leaves the cell plain.
  if (content && !content->formula && content->value.is_text()) {
    if (std::optional<model::Cell> stored = sheet.cell(row, col); stored && stored->rich && stored->runs_fit() &&
                                                                   stored->value.as_text() == content->value.as_text())
      content->rich = stored->rich;
  }
  store_content(sheet, row, col, std::move(content));
}

bool overlaps_table(const model::Sheet& sheet, const core::RangeRef& block) {
  for (const model::Table& table : sheet.tables) {
    if (core::RangeRef::intersect(table.range, block)) return true;
  }
  return false;
}

// An array formula covers the last selected range holding the target on the active sheet,
// else the target alone.
core::RangeRef array_block(const Txn& txn, std::size_t sheet, core::CellRef target) {
  if (sheet != txn.workbook.active_sheet) return core::RangeRef::single(target);
  const core::RangeRef last = txn.selection.ranges.empty() ? core::RangeRef::single(txn.selection.active)
                                                           : txn.selection.ranges.back();
  return last.contains(target) ? last : core::RangeRef::single(target);
}

EngineResult<JsonValue> enter_array(Txn& txn, std::size_t sheet, core::CellRef target, std::string_view text) {
  const core::RangeRef block = array_block(txn, sheet, target);
  TB_TRY(model::Sheet * out, txn_sheet(txn, sheet));
  if (block.cell_count() > 1 && overlaps_table(*out, block)) {
    return std::unexpected(failed_error_from_str(kArrayInTableMessage));
  }
  const core::CellRef corner = block.start;
  TB_TRY(std::optional<model::Cell> content, cell_input_to_content(text, sheet, corner.row, corner.col, txn.workbook));
  if (content && content->formula) {
    model::Formula formula = *content->formula;
    formula.array = block;
    content->formula = model::share(std::move(formula));
  }
  // The rest of the block is the formula's; its constants go, its styles stay.
  std::uint64_t visits = 0;
  for (std::uint32_t row = block.start.row; row <= block.end.row && visits < kMaxArrayClearVisits; ++row) {
    for (std::uint32_t col = block.start.col; col <= block.end.col && visits < kMaxArrayClearVisits; ++col) {
      if (row == corner.row && col == corner.col) continue;
      ++visits;
      const std::optional<model::Cell> cell = out->cell(row, col);
      if (!cell || !cell->has_content()) continue;
      out->set_cell(row, col, model::Cell{core::Value{}, nullptr, cell->style});
    }
  }
  store_content(*out, corner.row, corner.col, std::move(content));
  txn.changed.push_back({sheet, corner.row, corner.col});
  return JsonValue();
}

EngineResult<JsonValue> run_cell_set(Engine& engine, const JsonValue& params) {
  TB_TRY(const CellSetParams p, read_params<CellSetParams>(params));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const std::optional<core::CellRef> cell, resolve_cell(engine, p.cell, "cell", sheet));
  const std::optional<JsonValue>& input = p.input.value ? p.input.value : p.value.value;
  if (!input) return std::unexpected(EngineError::invalid_params_here("missing `input` (or `value`)"));
  const bool as_array = p.array;
  const std::string text = json_value_to_input_text(*input);

  TB_TRY(Document * doc, engine.active_document());
  const core::CellRef target = cell.value_or(doc->selection.active);
  if (const model::Sheet* current = doc->workbook->sheet(sheet); current != nullptr && current->protection) {
    const bool locked = doc->workbook->styles.get(current->style_index_at(target.row, target.col)).protection.locked;
    if (locked) {
      if (auto message = protected_cell_error(*current, target.row, target.col, doc->unlocked_edit_ranges)) {
        return std::unexpected(failed_error_from_str(*message));
      }
    }
  }

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (as_array) return enter_array(txn, sheet, target, text);
    TB_TRY(model::Sheet * out, txn_sheet(txn, sheet));
    TB_TRY(std::optional<model::Cell> content, cell_input_to_content(text, sheet, target.row, target.col, txn.workbook));
    store_typed(*out, target.row, target.col, std::move(content));
    widen_column_for_entry(txn.workbook, sheet, target.row, target.col);
    txn.changed.push_back({sheet, target.row, target.col});
    return JsonValue();
  }));

  TB_TRY(const Document* after, engine.active_document());
  const model::Sheet* shown = after->workbook->sheet(sheet);
  JsonValue result = JsonValue::object();
  result["cell"] = target.to_a1();
  result["value"] = shown != nullptr ? shown->value_at(target.row, target.col).to_display_text() : std::string();
  return result;
}

EngineResult<JsonValue> run_range_set_values(Engine& engine, const JsonValue& params) {
  TB_TRY(const SetValuesParams p, read_params<SetValuesParams>(params));
  TB_TRY(const TargetPlace place, resolve_target(engine, p));
  const core::CellRef corner = place.ranges.empty() ? core::CellRef{} : place.ranges.front().start;
  if (!p.values) {
    return std::unexpected(EngineError::invalid_params_here("missing `values` (array of rows)"));
  }
  const std::vector<JsonValue>* values = &*p.values;
  if (values->size() > kMaxValueRows) {
    return std::unexpected(EngineError::invalid_params_here("too many rows"));
  }

  std::uint64_t count = 0;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * out, txn_sheet(txn, place.sheet));
    for (std::size_t i = 0; i < values->size(); ++i) {
      const std::uint64_t row64 = std::uint64_t{corner.row} + i;
      if (row64 > core::kLastRow) break;
      const auto row = static_cast<std::uint32_t>(row64);
      const JsonValue& items = (*values)[i];
      const std::size_t item_count = items.is_array() ? items.size() : 1;
      for (std::size_t j = 0; j < item_count; ++j) {
        const std::uint64_t col64 = std::uint64_t{corner.col} + j;
        if (col64 > core::kLastCol) break;
        const auto col = static_cast<std::uint32_t>(col64);
        const JsonValue& item = items.is_array() ? items[j] : items;
        if (item.is_boolean() || item.is_number()) {
          core::Value value = item.is_boolean() ? core::Value::boolean(item.get<bool>())
                                                : core::Value::number(item.get<double>());
          if (value.is_number() && !std::isfinite(value.as_number())) value = core::Value::error(core::CellError::Num);
          if (value.is_number() && value.as_number() == 0.0) value = core::Value::number(0.0);
          out->set_cell(row, col, model::Cell{std::move(value), nullptr, out->style_index_at(row, col)});
        } else {
          TB_TRY(std::optional<model::Cell> content,
                 cell_input_to_content(json_value_to_input_text(item), place.sheet, row, col, txn.workbook));
          store_typed(*out, row, col, std::move(content));
        }
        txn.changed.push_back({place.sheet, row, col});
        ++count;
      }
    }
    return JsonValue();
  }));
  JsonValue result = JsonValue::object();
  result["cells"] = count;
  return result;
}

EngineResult<JsonValue> run_range_fill(Engine& engine, const JsonValue& params) {
  // A number or a list as `input` is a caller's mistake, not a request to clear the cells.
  TB_TRY(const FillParams p, read_params<FillParams>(params));
  TB_TRY(const TargetPlace place, resolve_target(engine, p));
  const std::string text = p.input.value_or(std::string());
  std::uint64_t total = 0;
  for (const core::RangeRef& range : place.ranges) {
    total += range.cell_count();
    if (range.cell_count() > kMaxEntryFillCells || total > kMaxEntryFillCells) {
      return std::unexpected(EngineError::invalid_params_here("range too large"));
    }
  }

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // The input is entered in the active cell and copied from there, as typing does; an active
    // cell outside the filled cells (or on another sheet) is no place to enter it, so the
    // first range's first cell is.
    const core::CellRef active = [&] {
      const core::CellRef typed = txn.selection.active;
      const bool inside = place.sheet == txn.workbook.active_sheet &&
                          std::ranges::any_of(place.ranges,
                                              [&](const core::RangeRef& r) { return r.normalized().contains(typed); });
      return inside || place.ranges.empty() ? typed : place.ranges.front().normalized().start;
    }();
    TB_TRY(model::Sheet * out, txn_sheet(txn, place.sheet));
    TB_TRY(const std::optional<model::Cell> content,
           cell_input_to_content(text, place.sheet, active.row, active.col, txn.workbook));
    // A tree is needed only when the formula has references to move.
    model::SharedExpr tree;
    if (content && content->formula) {
      tree = content->formula->parsed();
      if (tree && !tree->has_relative_reference()) tree.reset();
    }
    // The filled cells share one group written for the active cell, except those where a
    // relative reference would leave the sheet: they get their own formula with #REF!.
    model::FormulaPtr group;
    model::GroupReach reach;
    if (tree && model::groupable(*content->formula)) {
      group = model::make_group(tree, active, content->formula->legacy);
      reach = model::group_reach(*tree);
    }
    // Written a band at a time; the style alone is kept, so no stored cell is copied out.
    const auto make = [&](std::uint32_t row, std::uint32_t col,
                          std::optional<std::uint32_t> existing_style) -> std::optional<model::Cell> {
      if (!content && !existing_style) return std::nullopt;
      if (!out->cell_pictures.empty()) out->cell_pictures.erase({row, col});
      txn.changed.push_back({place.sheet, row, col});
      if (!content) return model::Cell{core::Value{}, nullptr, *existing_style};
      model::Cell cell{content->value, nullptr, existing_style.value_or(content->style)};
      // The formula is counted once per cell: a fill's millions of members share one.
      const std::int64_t dr = std::int64_t{row} - active.row;
      const std::int64_t dc = std::int64_t{col} - active.col;
      if (tree && group && reach.allows(dr, dc)) {
        cell.formula = group;
      } else if (tree && (dr != 0 || dc != 0)) {
        cell.formula = model::share(model::Formula::from_expr(tree->clone().offset_references(dr, dc)));
      } else {
        cell.formula = content->formula;
      }
      return cell;
    };
    // Where every filled cell stores the same content (one group's members, or a formula
    // without relative references, or a constant) the store copies it a band column at a time.
    const auto reaches = [&](const core::RangeRef& range) {
      const core::RangeRef r = range.normalized();
      return reach.allows(std::int64_t{r.start.row} - active.row, std::int64_t{r.start.col} - active.col) &&
             reach.allows(std::int64_t{r.end.row} - active.row, std::int64_t{r.end.col} - active.col);
    };
    const bool same_everywhere = content && content->has_content() &&
                                 (!tree || (group && std::ranges::all_of(place.ranges, reaches)));
    if (!same_everywhere) {
      txn.changed.reserve(txn.changed.size() + static_cast<std::size_t>(total));
      for (const core::RangeRef& range : place.ranges) out->cells.write_rect(range, make);
      return JsonValue();
    }
    const model::Cell cell{content->value, tree ? group : content->formula, content->style};
    // Too many cells for their rows to be fitted: nothing but the recalculation reads them.
    if (total > kMaxCellsForRowFit && unguarded(*out)) {
      // The entry shows in its cell at once, as typing does; the write lists it with the rest.
      out->set_cell(active.row, active.col, cell);
      txn.late_write = [sheet = place.sheet, ranges = place.ranges, cell, total](model::Workbook& workbook,
                                                                                 std::vector<ChangedCell>& changed) {
        fill_same(model::sheet_make_mut(workbook.sheets[sheet]), sheet, ranges, cell, total, changed);
      };
      return JsonValue();
    }
    fill_same(*out, place.sheet, place.ranges, cell, total, txn.changed);
    return JsonValue();
  }));
  return JsonValue();
}

struct SymbolParams {
  std::optional<std::string> symbol;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("SymbolParams", {param<&SymbolParams::symbol>("char")});
    return table.spec();
  }
};

// The character goes at the end of the active cell's text as it is shown for editing, and
// the result is entered as if typed: a formula stays a formula, or fails as one.
EngineResult<JsonValue> run_insert_symbol(Engine& engine, const JsonValue& params) {
  TB_TRY(const SymbolParams p, read_params<SymbolParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const core::CellRef cell = doc->selection.active;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  std::string text = sheet != nullptr ? sheet->edit_text_at(cell.row, cell.col) : std::string();
  text += p.symbol.value_or("");
  return engine.execute("cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", std::move(text)}});
}

}  // namespace

namespace edit {

std::vector<CommandSpec> cell_entry_rows() {
  return {
      {.id = "cell.set", .label = "Enter Cell",
       .params = R"({cell?: "B2", input: "text, number or =formula", sheet?, array?: bool})",
       .enabled = enabled_when_workbook_open, .run = run_cell_set, .params_spec = &CellSetParams::record_spec},
      {.id = "range.setValues", .label = "Set Values",
       .params =
           R"({range?: "A1", values: [[...]] (rows of numbers/strings/bools/null; strings starting with = are formulas)})",
       .enabled = enabled_when_workbook_open, .run = run_range_set_values,
       .params_spec = &SetValuesParams::record_spec},
      {.id = "range.fill", .label = "Fill Range With Input",
       .params = "{range?, input}: enters the same input in every selected cell (relative formulas adjust)",
       .enabled = enabled_when_workbook_open, .run = run_range_fill, .params_spec = &FillParams::record_spec},
      {.id = "insert.symbol", .label = "Symbol", .menu = {"Insert", "Symbols"},
       .params = R"({char: "€"} (inserted at the end of the active cell's text))", .enabled = enabled_when_workbook_open,
       .run = run_insert_symbol, .params_spec = &SymbolParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
