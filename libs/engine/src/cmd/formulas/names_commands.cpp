// Defining, editing, deleting and listing defined names. A change of names recalculates the
// formulas that read the changed names (directly or through other names), not the workbook.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cmd/formulas/formulas_commands.hpp"
#include "core/recalc_bridge.hpp"
#include "helpers/defined_names.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::engine::formulas {
namespace {

// Keeps the workbook's list of defined names: one command adds or edits an entry, one deletes, one
// lists the entries with their current values. Parameters and scopes are resolved against the open
// document first, and changes to the list are then made inside an edit transaction. After changing
// the list, the transaction works out which cells are affected, so that step must follow the
// change. Hidden names are left out of the listing and are neither replaced nor deleted. Relative
// references are stored as seen from A1, and the listing evaluates at A1 to match.
constexpr std::string_view kInvalidName = "The name that you entered is not valid.";
constexpr std::string_view kBadFormula = "There's a problem with this formula.";
constexpr std::string_view kNameExists = "The name entered already exists. Enter a unique name.";

// An absent old_name means a plain define, which replaces a visible name of the same name and
// scope; a present one means an edit. Fields left out of an edit are not taken from the old entry:
// the reference falls back to the selection and the comment to empty text.
struct DefineNameParams {
  std::optional<std::string> name;
  std::optional<std::string> refers_to;  ///< absent: the selection
  std::optional<std::string> scope;      ///< absent: the workbook
  std::optional<std::string> comment;
  std::optional<std::string> old_name;   ///< edit mode: the name to replace
  std::optional<std::string> old_scope;
  static const jsonbook::RecordSpec& record_spec() {
    using P = DefineNameParams;
    static const jsonbook::RecordTable table(
        "DefineNameParams", {param<&P::name>("name"), param<&P::refers_to>("refersTo"), param<&P::scope>("scope"),
                             param<&P::comment>("comment"), param<&P::old_name>("oldName"),
                             param<&P::old_scope>("oldScope")});
    return table.spec();
  }
};

// A scope of "Workbook" is narrower than no scope at all, which also reaches names belonging to
// single sheets.
struct DeleteNameParams {
  std::optional<std::string> name;
  std::optional<std::string> scope;  ///< absent: every scope
  static const jsonbook::RecordSpec& record_spec() {
    using P = DeleteNameParams;
    static const jsonbook::RecordTable table("DeleteNameParams",
                                             {param<&P::name>("name"), param<&P::scope>("scope")});
    return table.spec();
  }
};

// Rows are counted from zero inside the program and from one in formulas, so row 4 is printed as
// $5.
std::string absolute_cell_text(core::CellRef cell) {
  return "$" + core::column_letters(cell.col) + "$" + std::to_string(cell.row + 1);
}

// The selection's last range (else the active cell) as an absolute reference on the sheet.
std::string selection_reference(const model::Sheet& sheet, const Selection& selection) {
  // An empty list of ranges still yields a reference, to the active cell alone.
  const core::RangeRef range =
      selection.ranges.empty() ? core::RangeRef::single(selection.active) : selection.ranges.back();
  std::string text = formula::quote_sheet_name(sheet.name) + "!" + absolute_cell_text(range.start);
  // A single cell is written without a colon, as $B$2 and not $B$2:$B$2.
  if (range.end != range.start) text += ":" + absolute_cell_text(range.end);
  return text;
}

// The formula a `refersTo` text stands for: leading "=" dropped, and relative parts stored
// as seen from A1, so that a name defined at the active cell reads the same cells from
// wherever it is used relative to its own cell.
std::string formula_from_refers_to(std::string_view text, core::CellRef active) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // Text that does not parse is handed back as it is; define_name parses the result again and
  // reports the error. Text without relative parts is also returned as typed, not reprinted from
  // the tree.
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree || !tree->has_relative_reference()) return std::string(text);
  // With C5 active (row 4, column 2), D5 is shifted by -4 and -2 and stored as B1, still one
  // column to the right of its base cell. The widening to 64 bits comes before the minus because
  // negating an unsigned row would wrap.
  return std::move(*tree).shift_relative_refs(-std::int64_t{active.row}, -std::int64_t{active.col}).to_text();
}

// Names the program keeps as its own stores are not the user's to replace or remove.
bool hidden_name_exists(const model::Workbook& workbook, std::string_view name, std::optional<std::size_t> scope) {
  return std::ranges::any_of(workbook.names,
                             [&](const model::DefinedName& n) { return n.hidden && names_match(n, name, scope); });
}

// Checks the name, scope, formula and conflicts before the transaction opens, so a refused request
// never starts an edit. With no name it only asks for the dialog, which needs no document.
EngineResult<JsonValue> define_name(Engine& engine, const JsonValue& params) {
  TB_TRY(const DefineNameParams p, read_params<DefineNameParams>(params));
  if (!p.name) {
    engine.ui_requests.emplace_back(DialogRequest{"defineName", JsonValue::object(), "`name`"});
    return JsonValue();
  }
  const std::string& name = *p.name;
  if (!is_valid_defined_name(name)) return std::unexpected(failed_error_from_str(kInvalidName));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  // Empty means the whole workbook; a value is a sheet index.
  std::optional<std::size_t> scope;
  if (p.scope) {
    TB_TRY(scope, scope_from_text(book, *p.scope));
  }
  std::string formula_text;
  if (p.refers_to) {
    formula_text = formula_from_refers_to(*p.refers_to, doc->selection.active);
  } else {
    if (book.active_sheet >= book.sheets.size()) return std::unexpected(EngineError::no_workbook());
    formula_text = selection_reference(*book.sheets[book.active_sheet], doc->selection);
  }
  // Covers both sources of the formula, the typed text and the reference built from the selection.
  if (!formula::formula_parse(formula_text, formula::ParseOptions::English)) {
    return std::unexpected(failed_error_from_str(kBadFormula));
  }
  const std::string comment = p.comment.value_or("");
  std::optional<std::size_t> old_scope;
  if (p.old_name) {
    if (p.old_scope) {
      TB_TRY(old_scope, scope_from_text(book, *p.old_scope));
    }
    // A hidden name counts as missing here, so it cannot be edited through this command.
    const bool found = std::ranges::any_of(
        book.names, [&](const model::DefinedName& n) { return !n.hidden && names_match(n, *p.old_name, old_scope); });
    if (!found) return std::unexpected(EngineError::invalid_params_here("no such name to edit"));
    // Changing only the case, "Sales" to "SALES" in one scope, is no conflict with itself. Moving
    // a name to another scope is not the same entry, so the target scope is checked for a clash.
    const bool same = core::eq_ignore_ascii_case(name, *p.old_name) && scope == old_scope;
    if (!same && std::ranges::any_of(book.names, [&](const model::DefinedName& n) { return names_match(n, name, scope); })) {
      return std::unexpected(failed_error_from_str(kNameExists));
    }
  }
  // Also guards the plain define, where a visible name of the same kind may be replaced but a
  // hidden one may not.
  if (hidden_name_exists(book, name, scope)) return std::unexpected(failed_error_from_str(kNameExists));

  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    std::vector<model::DefinedName>& names = txn.workbook.names;
    // Holds both names after a rename: changing Rate to Tax gives Tax and Rate, so formulas that
    // read either are found.
    std::vector<std::string> changed_names{name};
    if (p.old_name) {
      std::erase_if(names, [&](const model::DefinedName& n) { return !n.hidden && names_match(n, *p.old_name, old_scope); });
      changed_names.push_back(*p.old_name);
      // Names are matched without regard to ASCII case, so a change of case alone leaves the
      // formulas' text as it is.
      if (!core::eq_ignore_ascii_case(name, *p.old_name)) {
        (void)rename_defined_name_references(txn.workbook, *p.old_name, old_scope, name);
      }
    }
    // For a plain define this removes the entry being replaced, so the push below does not leave
    // two visible ones. The new entry goes to the end of the list, which is also where the listing
    // shows it.
    std::erase_if(names, [&](const model::DefinedName& n) { return !n.hidden && names_match(n, name, scope); });
    names.push_back(model::DefinedName{name, scope, formula_text, comment, false});
    // The formulas reading the old or the new name (the renamed ones among them) are
    // recalculated, not the workbook.
    txn.changed = cells_after_name_change(*doc, txn.workbook, changed_names);
    // Echoes the stored formula, which can differ from what was typed: =D5 entered with C5 active
    // comes back as =B1.
    return JsonValue{{"name", name}, {"refersTo", "=" + formula_text}};
  });
}

EngineResult<JsonValue> delete_name(Engine& engine, const JsonValue& params) {
  TB_TRY(const DeleteNameParams p, read_params<DeleteNameParams>(params));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  TB_TRY(const Document* doc, engine.active_document());
  // Two levels are needed because an empty inner value already means the workbook scope. Outer
  // empty matches every scope; outer set with inner empty matches workbook-level names only.
  std::optional<std::optional<std::size_t>> only;  // absent: every scope
  if (p.scope) {
    TB_TRY(const std::optional<std::size_t> scope, scope_from_text(*doc->workbook, *p.scope));
    only = scope;
  }
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    const std::size_t removed = std::erase_if(txn.workbook.names, [&](const model::DefinedName& n) {
      return !n.hidden && core::eq_ignore_ascii_case(n.name, *p.name) && (!only || n.scope == *only);
    });
    // Reached with the list unchanged; a request that matches only hidden names ends here too.
    if (removed == 0) return std::unexpected(EngineError::invalid_params_here("no such name"));
    txn.changed = cells_after_name_change(*doc, txn.workbook, std::vector<std::string>{*p.name});
    return JsonValue();
  });
}

EngineResult<JsonValue> name_manager(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  JsonValue rows = JsonValue::array();
  for (const model::DefinedName& name : book.names) {
    if (name.hidden) continue;
    // A scope index past the last sheet is treated as workbook level, which keeps the sheet
    // lookups below within bounds.
    const bool on_sheet = name.scope && *name.scope < book.sheets.size();
    // A workbook-level name has no sheet of its own, so it is evaluated on the active one. An
    // active index of 5 among three sheets is brought down to 2.
    const std::size_t sheet = on_sheet ? *name.scope : std::min(book.active_sheet, book.sheets.size() - 1);
    // Row 0 and column 0 are A1, the cell that formula_from_refers_to stores relative parts
    // against. A relative name therefore shows its value as read from A1, not from the active
    // cell.
    const core::Value value = calc::evaluate_formula_text(book, sheet, 0, 0, name.formula, &doc->calc->graph);
    rows.push_back({{"name", name.name},
                    {"refersTo", "=" + name.formula},
                    {"scope", on_sheet ? book.sheets[sheet]->name : std::string(kWorkbookScope)},
                    {"value", value_to_json(value)},
                    {"comment", name.comment}});
  }
  return rows;
}

}  // namespace

// Only the listing is marked as neither recorded nor undoable; defining and deleting go through
// edit transactions and keep the defaults.
std::vector<CommandSpec> names_rows() {
  const std::vector<std::string_view> defined_names = {"Formulas", "Defined Names"};
  return {
      {.id = "formulas.defineName", .label = "Define Name…", .menu = defined_names,
       .params = "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: \"Workbook\"|sheet name, "
                 "comment?, oldName?, oldScope?} (oldName: edit that name (Name Manager › Edit); a new name also "
                 "renames it in formulas)",
       .enabled = enabled_when_workbook_open, .run = define_name, .params_spec = &DefineNameParams::record_spec},
      {.id = "formulas.deleteName", .label = "Delete Name",
       .params = "{name, scope?: \"Workbook\"|sheet name (default: every scope)}",
       .enabled = enabled_when_workbook_open, .run = delete_name, .params_spec = &DeleteNameParams::record_spec},
      {.id = "formulas.nameManager", .label = "Name Manager", .menu = defined_names,
       .params = "{} → names with values", .enabled = enabled_when_workbook_open, .run = name_manager,
       .record = false, .undoable = false, .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
