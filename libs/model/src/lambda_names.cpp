// Calls of LAMBDA-defined names: the parser upper-cases call names, so calls are
// brought back to the letter case the names were defined with.
#include <optional>

#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::model {

using formula::Expr;

namespace {

// Compares ASCII letters without case and takes the first match: with AddTax in the list, a call
// ADDTAX becomes AddTax. Where two names differ only in case, the earlier one wins.
Expr rename_calls(Expr tree, const std::vector<std::string>& lambda_names) {
  return std::move(tree).rewrite([&](Expr&& node) -> Expr {
    if (auto* call = node.get_if<Expr::Call>()) {
      for (const std::string& name : lambda_names) {
        if (core::eq_ignore_ascii_case(call->name, name)) {
          call->name = name;
          break;
        }
      }
    }
    return std::move(node);
  });
}

// The rewritten tree when it differs from the original, else nothing.
std::optional<Expr> rewritten_if_changed(const Expr& original,
                                         const std::vector<std::string>& lambda_names) {
  // The clone leaves the original alone, as cells may share it.
  Expr rewritten = rename_calls(original.clone(), lambda_names);
  if (rewritten == original) return std::nullopt;
  return rewritten;
}

}  // namespace

std::vector<std::string> Workbook::lambda_names() const {
  std::vector<std::string> out;
  for (const DefinedName& defined : names) {
    if (defined.is_lambda()) out.push_back(defined.name);
  }
  return out;
}

Expr Workbook::normalize_name_refs(Expr tree) const {
  const std::vector<std::string> lambdas = lambda_names();
  // Without lambda names the tree goes back untouched, with no walk.
  if (lambdas.empty()) return tree;
  return rename_calls(std::move(tree), lambdas);
}

void Workbook::rewrite_all_formulas() {
  const std::vector<std::string> lambdas = lambda_names();
  if (lambdas.empty()) return;

  for (CowPtr<Sheet>& sheet_ptr : sheets) {
    // Find the changes on the shared sheet first, so an unchanged sheet is not copied.
    std::vector<PlacedCell> changes;
    for (const CellEntry entry : sheet_ptr->cells.iter()) {
      if (!entry.cell.formula) continue;
      const Formula& old = *entry.cell.formula;
      const SharedExpr tree = old.parsed();
      // A formula that doesn't parse keeps its text as it is.
      if (!tree) continue;
      auto rewritten = rewritten_if_changed(*tree, lambdas);
      if (!rewritten) continue;
      // from_expr writes new text from the changed tree and knows nothing of the old flags, so
      // they are copied over next.
      Formula replacement = Formula::from_expr(std::move(*rewritten));
      replacement.array = old.array;
      replacement.legacy = old.legacy;
      replacement.dynamic_form = old.dynamic_form;
      Cell cell = entry.cell;
      cell.formula = share(std::move(replacement));
      // Collected instead of set here, since setting cells during the walk would change what is
      // being walked.
      changes.push_back({entry.row, entry.col, std::move(cell)});
    }
    if (changes.empty()) continue;
    // The sheet is made writable once, after the walk, and takes the whole batch.
    Sheet& sheet = sheet_make_mut(sheet_ptr);
    for (PlacedCell& change : changes) {
      sheet.cells.set(change.row, change.col, std::move(change.cell));
    }
  }

  for (DefinedName& defined : names) {
    auto tree = formula::formula_parse(defined.formula, formula::ParseOptions::English);
    if (!tree) continue;
    // A definition can call other lambda names, so it gets the same treatment; its text is
    // replaced only on a change, and one that doesn't parse is passed over.
    if (auto rewritten = rewritten_if_changed(*tree, lambdas)) defined.formula = rewritten->to_text();
  }
}

}  // namespace tabulon::model
