// Formulas evaluated at a cell without changing the workbook: Evaluate (one value) and
// Evaluate Formula (the value of every reference, two-operand operation and named call of
// one formula, the last in the tree first, each computed alone at the cell).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/formulas/formulas_commands.hpp"
#include "core/recalc_bridge.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::engine::formulas {

namespace {

// Steps reported at most; each re-evaluates its subtree, so a long formula costs its node
// count times its depth.
constexpr std::size_t kMaxSteps = 200;

struct EvaluateParams {
  std::optional<std::string> formula;
  AnyParam cell;  ///< on the active sheet; default the active cell
  static const jsonbook::RecordSpec& record_spec() {
    using P = EvaluateParams;
    static const jsonbook::RecordTable table("EvaluateParams",
                                             {param<&P::formula>("formula"), param<&P::cell>("cell")});
    return table.spec();
  }
};

// The nodes that are steps of their own, parents before children, in argument order.
// Constants, names, unary operations, parentheses and the like show inside the steps
// holding them.
std::vector<const formula::Expr*> step_nodes(const formula::Expr& tree) {
  std::vector<const formula::Expr*> out;
  tree.walk([&](const formula::Expr& node) {
    const formula::ExprKind kind = node.kind();
    if (kind == formula::ExprKind::Ref || kind == formula::ExprKind::Binary || kind == formula::ExprKind::Call) {
      out.push_back(&node);
    }
  });
  return out;
}

EngineResult<JsonValue> evaluate(Engine& engine, const JsonValue& params) {
  TB_TRY(const EvaluateParams p, read_params<EvaluateParams>(params));
  const std::optional<std::string>& formula = p.formula;
  if (!formula) return std::unexpected(EngineError::invalid_params_here("missing `formula`"));
  TB_TRY(const Document* doc, engine.active_document());
  TB_TRY(const core::CellRef at, resolve_cell_or_active(engine, p.cell, doc->workbook->active_sheet));
  // Text that is no formula is the caller's mistake, said as typed input says it; only a
  // formula that parses has a value.
  auto tree = formula::formula_parse(*formula, formula::ParseOptions::English);
  if (!tree) return std::unexpected(failed_error_from_str("There's a problem with this formula: " + tree.error().message));
  // The caller's cancel flag stops a long evaluation as it stops a recalculation.
  return value_to_json(calc::evaluate_in_context(*doc->workbook, doc->workbook->active_sheet, at.row, at.col, *tree,
                                                 &doc->calc->graph, engine.recalc_budget.cancel));
}

EngineResult<JsonValue> evaluate_formula(Engine& engine, const JsonValue& params) {
  TB_TRY(const EvaluateParams p, read_params<EvaluateParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const std::size_t sheet = workbook.active_sheet;
  TB_TRY(const core::CellRef at, resolve_cell_or_active(engine, p.cell, sheet));

  std::string text;
  if (p.formula) {
    const std::size_t first = p.formula->find_first_not_of('=');
    text = first == std::string::npos ? std::string() : p.formula->substr(first);
  } else {
    const model::Sheet* home = workbook.sheet(sheet);
    const std::optional<model::Cell> stored = home ? home->cells.get(at.row, at.col) : std::nullopt;
    if (!stored || !stored->formula) return std::unexpected(failed_error_from_str("The cell has no formula."));
    text = stored->formula->text;
  }
  auto tree = formula::formula_parse(text, formula::ParseOptions::English);
  if (!tree) return std::unexpected(failed_error_from_str(tree.error().message));

  const calc::CalcGraph* kept = &doc->calc->graph;
  const auto value_of = [&](const formula::Expr& node) {
    return value_to_json(calc::evaluate_in_context(workbook, sheet, at.row, at.col, node, kept));
  };
  const std::vector<const formula::Expr*> nodes = step_nodes(*tree);
  const std::size_t shown = std::min(nodes.size(), kMaxSteps);
  JsonValue steps = JsonValue::array();
  for (std::size_t i = 0; i < shown; ++i) {
    const formula::Expr& node = *nodes[nodes.size() - 1 - i];
    steps.push_back({{"expression", node.to_text()}, {"value", value_of(node)}});
  }
  return JsonValue{{"formula", "=" + text}, {"steps", std::move(steps)}, {"result", value_of(*tree)}};
}

}  // namespace

std::vector<CommandSpec> evaluate_rows() {
  return {
      {.id = "formulas.evaluateFormula", .label = "Evaluate Formula", .menu = {"Formulas", "Formula Auditing"},
       .params = "{cell?, formula?} → steps", .enabled = enabled_when_workbook_open, .run = evaluate_formula,
       .record = false, .undoable = false, .params_spec = &EvaluateParams::record_spec},
      {.id = "formulas.evaluate", .label = "Evaluate",
       .params = "{formula: \"=SUM(A1:A3)\", cell?} → value without changing the sheet",
       .enabled = enabled_when_workbook_open, .run = evaluate, .record = false, .undoable = false,
       .params_spec = &EvaluateParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
