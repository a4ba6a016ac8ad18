#include "cmd/sheet/sheet_refs.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/model/formula.hpp"

#include "helpers/reference_rewrite.hpp"

namespace tabulon::engine::sheet {
namespace {

// Whether the tree names the sheet where `Expr::rename_sheet` and `Expr::remove_sheet` look:
// in a reference, an end of a 3-D span, or a sheet-qualified name (the cheap test that spares
// the other formulas a copy of their tree).
bool names_sheet(const formula::Expr& tree, std::string_view sheet) {
  bool found = false;
  tree.walk([&](const formula::Expr& node) {
    if (found) return;
    if (const auto* ref = node.get_if<formula::Reference>()) {
      if (const auto* single = std::get_if<formula::SingleSheet>(&ref->sheet)) {
        found = core::eq_ignore_ascii_case(single->name, sheet);
      } else if (const auto* span = std::get_if<formula::SheetSpan>(&ref->sheet)) {
        found = core::eq_ignore_ascii_case(span->first, sheet) || core::eq_ignore_ascii_case(span->last, sheet);
      }
    } else if (const auto* name = node.get_if<formula::Expr::Name>()) {
      // The sheet ends at the name's last "!", as the formula layer reads it.
      const std::string_view text = name->text;
      const std::size_t bang = text.rfind('!');
      found = bang != std::string_view::npos && core::eq_ignore_ascii_case(text.substr(0, bang), sheet);
    }
  });
  return found;
}

// The new formula of each cell formula naming `sheet`, through `map`, which does not depend
// on where a cell sits; null where it changes nothing. `always_changes`: `map` changes every
// tree naming the sheet (a rename to a name that differs beyond case), so the trees need
// not be compared.
template <class Map>
PlacelessRewrite through(const Map& map, std::string_view sheet, bool always_changes = false) {
  return [&map, sheet, always_changes](const model::Formula& stored) -> model::FormulaPtr {
    const model::SharedExpr tree = stored.parsed();
    if (!tree || !names_sheet(*tree, sheet)) return nullptr;
    formula::Expr after = map(tree->clone());
    if (!always_changes && after == *tree) return nullptr;
    return formula_with_tree(stored, std::move(after));
  };
}

// Rewrites a record text in place; reports whether it changed.
template <class Map>
bool rewrite_text(std::string& text, Map map) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return false;
  std::string out = map(std::move(*tree)).to_text();
  if (out == formula::strip_leading_equals(text)) return false;
  text = std::move(out);
  return true;
}

}  // namespace

std::string rename_sheet_in_formula_text(std::string_view old_name, std::string_view new_name, std::string_view text) {
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return std::string(text);
  return std::move(*tree).rename_sheet(old_name, new_name).to_text();
}

void rename_sheet_references(model::Workbook& workbook, std::string_view old_name, std::string_view new_name) {
  auto map = [&](formula::Expr tree) { return std::move(tree).rename_sheet(old_name, new_name); };
  // A link such as a chart's to its pivot table names its sheet but is no formula.
  const LinkMap link = [&](const std::string& text) -> std::optional<std::string> {
    const SheetPrefix prefix = split_sheet_prefix(text);
    if (!prefix.sheet || !core::eq_ignore_ascii_case(*prefix.sheet, old_name)) return std::nullopt;
    return formula::quote_sheet_name(new_name) + "!" + std::string(prefix.rest);
  };
  const PlacelessRewrite rename = through(map, old_name, !core::eq_ignore_ascii_case(old_name, new_name));
  ReferenceRewrite report;
  for (std::size_t index = 0; index < workbook.sheets.size(); ++index) {
    model::CowPtr<model::Sheet>& handle = workbook.sheets[index];
    rewrite_placeless_formulas(handle, index, rename, report);
    rewrite_record_formulas(handle, map, link);
  }
  for (model::DefinedName& name : workbook.names) {
    auto tree = formula::formula_parse(name.formula, formula::ParseOptions::English);
    if (tree) name.formula = std::move(*tree).rename_sheet(old_name, new_name).to_text();
  }
}

void delete_sheet_references(model::Workbook& workbook, std::string_view deleted,
                             const std::vector<std::string>& order) {
  auto map = [&](formula::Expr tree) { return std::move(tree).remove_sheet(deleted, order); };
  const PlacelessRewrite remove = through(map, deleted);
  ReferenceRewrite report;
  for (std::size_t index = 0; index < workbook.sheets.size(); ++index) {
    rewrite_placeless_formulas(workbook.sheets[index], index, remove, report);
  }
  for (model::DefinedName& name : workbook.names) (void)rewrite_text(name.formula, map);
}

}  // namespace tabulon::engine::sheet
