// The writing direction of file formula text: prefixes on newer functions and on LET and
// LAMBDA parameters, and the call forms of "@", "#" and trimmed ranges.

#include <algorithm>
#include <array>

#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/xlsx/formula_file.hpp"

namespace tabulon::xlsx {

namespace {

using formula::Expr;

// Functions stored with "_xlfn.", in ASCII order; the "_xlws." pair last.
constexpr std::array<std::string_view, 164> kFilePrefixed = {
    "ACOT", "ACOTH", "AGGREGATE", "ARABIC", "ARRAYTOTEXT", "BASE", "BETA.DIST", "BETA.INV",
    "BINOM.DIST", "BINOM.DIST.RANGE", "BINOM.INV", "BITAND", "BITLSHIFT", "BITOR",
    "BITRSHIFT", "BITXOR", "BYCOL", "BYROW", "CEILING.MATH", "CEILING.PRECISE", "CHISQ.DIST",
    "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT", "CHISQ.TEST", "CHOOSECOLS", "CHOOSEROWS",
    "COMBINA", "CONCAT", "CONFIDENCE.NORM", "CONFIDENCE.T", "COT", "COTH", "COVARIANCE.P",
    "COVARIANCE.S", "CSC", "CSCH", "DAYS", "DECIMAL", "DROP", "ENCODEURL", "ERF.PRECISE",
    "ERFC.PRECISE", "EXPAND", "EXPON.DIST", "F.DIST", "F.DIST.RT", "F.INV", "F.INV.RT",
    "F.TEST", "FIELDVALUE", "FILTERXML", "FLOOR.MATH", "FLOOR.PRECISE", "FORECAST.ETS",
    "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY", "FORECAST.ETS.STAT",
    "FORECAST.LINEAR", "FORMULATEXT", "GAMMA", "GAMMA.DIST", "GAMMA.INV", "GAMMALN.PRECISE",
    "GAUSS", "GROUPBY", "HSTACK", "HYPGEOM.DIST", "IFNA", "IFS", "IMAGE", "IMCOSH", "IMCOT",
    "IMCSC", "IMCSCH", "IMSEC", "IMSECH", "IMSINH", "IMTAN", "ISFORMULA", "ISOMITTED",
    "ISOWEEKNUM", "LAMBDA", "LET", "LOGNORM.DIST", "LOGNORM.INV", "MAKEARRAY", "MAP",
    "MAXIFS", "MINIFS", "MODE.MULT", "MODE.SNGL", "MUNIT", "NEGBINOM.DIST",
    "NETWORKDAYS.INTL", "NORM.DIST", "NORM.INV", "NORM.S.DIST", "NORM.S.INV", "NUMBERVALUE",
    "PDURATION", "PERCENTILE.EXC", "PERCENTILE.INC", "PERCENTOF", "PERCENTRANK.EXC",
    "PERCENTRANK.INC", "PERMUTATIONA", "PHI", "PIVOTBY", "POISSON.DIST", "QUARTILE.EXC",
    "QUARTILE.INC", "RANDARRAY", "RANK.AVG", "RANK.EQ", "REDUCE", "REGEXEXTRACT",
    "REGEXREPLACE", "REGEXTEST", "RRI", "SCAN", "SEC", "SECH", "SEQUENCE", "SHEET", "SHEETS",
    "SINGLE", "SKEW.P", "SORTBY", "STDEV.P", "STDEV.S", "SWITCH", "T.DIST", "T.DIST.2T",
    "T.DIST.RT", "T.INV", "T.INV.2T", "T.TEST", "TAKE", "TEXTAFTER", "TEXTBEFORE",
    "TEXTJOIN", "TEXTSPLIT", "TOCOL", "TOROW", "TRIMRANGE", "UNICHAR", "UNICODE", "UNIQUE",
    "VALUETOTEXT", "VAR.P", "VAR.S", "VSTACK", "WEBSERVICE", "WEIBULL.DIST", "WORKDAY.INTL",
    "WRAPCOLS", "WRAPROWS", "XLOOKUP", "XMATCH", "XOR", "Z.TEST", "_xlws.FILTER",
    "_xlws.SORT",
};

constexpr std::string_view kParamPrefix = "_xlpm.";

// Case is ignored, but each use keeps its own spelling: with x declared, X becomes "_xlpm.X".
bool in_scope(const std::vector<std::string>& scope, std::string_view name) {
  return std::any_of(scope.begin(), scope.end(),
                     [&](const std::string& s) { return core::eq_ignore_ascii_case(s, name); });
}

// Prefixes LET and LAMBDA parameters where they are declared and wherever they are in scope.
void rewrite_parameters(Expr& node, const std::vector<std::string>& scope) {
  if (auto* name = node.get_if<Expr::Name>()) {
    if (in_scope(scope, name->text)) name->text = std::string(kParamPrefix) + name->text;
    return;
  }
  if (auto* call = node.get_if<Expr::Call>()) {
    if (call->name == "LET" || call->name == "LAMBDA") {
      const bool lambda = call->name == "LAMBDA";
      // A copy, so names declared in this call stay unknown to its siblings and to the expression
      // around it.
      std::vector<std::string> local = scope;
      // A LET name comes into scope only after its own value. In LET(x,x,x) the second x is
      // rewritten while the first is still pending, so the result is LET(_xlpm.x,x,_xlpm.x).
      std::optional<std::string> pending;
      const std::size_t n = call->args.size();
      for (std::size_t i = 0; i < n; ++i) {
        Expr& arg = call->args[i];
        auto* param = arg.get_if<Expr::Name>();
        // The last argument is the result or body and never a declaration, even when it is a bare
        // name. In LAMBDA each name before it declares a parameter; in LET only those at even
        // positions do, since the odd ones are values.
        if (i + 1 < n && param != nullptr && (lambda || i % 2 == 0)) {
          std::string declared = param->text;
          param->text = std::string(kParamPrefix) + declared;
          // LAMBDA parameters have no value to wait for, so they enter the scope at once.
          if (lambda)
            local.push_back(std::move(declared));
          else
            pending = std::move(declared);
          continue;
        }
        rewrite_parameters(arg, local);
        if (pending) {
          local.push_back(std::move(*pending));
          pending.reset();
        }
      }
      return;
    }
    // A parameter can be called like a function: in LET(F,LAMBDA(A,A+1),F(2)) the last call
    // becomes _xlpm.F(2). The prefixed name no longer matches the function table, so a parameter
    // that shares a listed function's name doesn't get "_xlfn." later.
    if (in_scope(scope, call->name)) call->name = std::string(kParamPrefix) + call->name;
    for (Expr& arg : call->args) rewrite_parameters(arg, scope);
    return;
  }
  // The callee is itself an expression here, as in LAMBDA(x,x+1)(5), and needs the same pass. Node
  // kinds not named in this chain are left as they are.
  if (auto* call = node.get_if<Expr::CallExpr>()) {
    rewrite_parameters(*call->callee, scope);
    for (Expr& arg : call->args) rewrite_parameters(arg, scope);
  } else if (auto* unary = node.get_if<Expr::Unary>()) {
    rewrite_parameters(*unary->operand, scope);
  } else if (auto* binary = node.get_if<Expr::Binary>()) {
    rewrite_parameters(*binary->left, scope);
    rewrite_parameters(*binary->right, scope);
  } else if (auto* paren = node.get_if<Expr::Paren>()) {
    rewrite_parameters(*paren->inner, scope);
  }
}

Expr map_node_for_file(Expr&& node) {
  // The reference is printed now and carried as a name. It can't be mistaken for a parameter,
  // because the scope pass has already finished.
  if (auto* structured = node.get_if<formula::StructuredRef>())
    return Expr::name(structured->write_text(false));
  if (auto* unary = node.get_if<Expr::Unary>()) {
    if (unary->op == formula::UnaryOp::Implicit) {
      std::vector<Expr> args;
      args.push_back(std::move(*unary->operand));
      // The new name already carries its prefix and matches no table entry, so it can't be
      // prefixed twice.
      return Expr::call("_xlfn.SINGLE", std::move(args));
    }
    if (unary->op == formula::UnaryOp::Spill) {
      // An error has no spill range to anchor, so the operator is dropped and the error stands
      // alone.
      if (unary->operand->is<Expr::Error>()) return std::move(*unary->operand);
      std::vector<Expr> args;
      args.push_back(std::move(*unary->operand));
      return Expr::call("_xlfn.ANCHORARRAY", std::move(args));
    }
    if (formula::is_trim(unary->op)) {
      // The mode's numeric value plus one is passed for both rows and columns, so mode value 0
      // writes a level of 1 twice. Renumbering the modes would change what files say.
      const double level = static_cast<double>(static_cast<int>(formula::trim_mode(unary->op)) + 1);
      std::vector<Expr> args;
      args.push_back(std::move(*unary->operand));
      args.push_back(Expr::number(level));
      args.push_back(Expr::number(level));
      return Expr::call("_xlfn.TRIMRANGE", std::move(args));
    }
    return std::move(node);
  }
  if (auto* call = node.get_if<Expr::Call>()) {
    if (auto prefixed = file_function_name(call->name)) call->name = std::move(*prefixed);
  }
  return std::move(node);
}

// Whether the tree prints differently in file form; most formulas do not.
bool needs_file_form(const Expr& tree) {
  bool needs = false;
  tree.walk([&](const Expr& node) {
    // The walk goes on after a hit, so later nodes return at once and can't reset the flag.
    if (needs) return;
    if (node.is<formula::StructuredRef>()) {
      needs = true;
    } else if (const auto* unary = node.get_if<Expr::Unary>()) {
      needs = unary->op == formula::UnaryOp::Implicit || unary->op == formula::UnaryOp::Spill ||
              formula::is_trim(unary->op);
    } else if (const auto* call = node.get_if<Expr::Call>()) {
      // Both names are in the table too; testing them first saves the search.
      needs = call->name == "LET" || call->name == "LAMBDA" ||
              file_function_name(call->name).has_value();
    }
  });
  return needs;
}

}  // namespace

// Gives the stored name in upper case, or nothing when no prefix is needed: "xlookup" gives
// "_xlfn.XLOOKUP" and "SUM" gives nullopt.
std::optional<std::string> file_function_name(std::string_view name) {
  std::string upper = core::ascii_upper(name);
  for (std::string_view entry : kFilePrefixed) {
    if (entry.starts_with("_xlws.")) {
      // These entries carry their inner prefix, whose six characters are skipped for the
      // comparison. "FILTER" therefore becomes "_xlfn._xlws.FILTER".
      if (entry.substr(6) == upper) return "_xlfn._xlws." + upper;
    } else if (entry == upper) {
      return "_xlfn." + upper;
    }
  }
  return std::nullopt;
}

Expr expr_to_file(Expr tree) {
  // Parameters go first, while LET and LAMBDA still have the bare names that rewrite_parameters
  // looks for. After the second pass they read "_xlfn.LET" and "_xlfn.LAMBDA", and no scope would
  // be opened.
  rewrite_parameters(tree, {});
  return std::move(tree).rewrite([](Expr&& node) { return map_node_for_file(std::move(node)); });
}

std::string formula_to_file(std::string_view text) {
  text = formula::strip_leading_equals(text);
  auto tree = formula::formula_parse_body(text, formula::ParseOptions::English);
  // Text that doesn't parse is passed through, without its leading equals sign.
  if (!tree) return std::string(text);
  return expr_to_file(std::move(*tree)).to_text();
}

std::string cell_formula_to_file(const model::Formula& formula) {
  model::SharedExpr tree = formula.parsed();
  if (!tree) return formula.text;
  // The stored text is reused only when cached is set and nothing in the tree has a separate file
  // form; otherwise the tree is printed afresh.
  if (formula.cached && !needs_file_form(*tree)) return formula.text;
  // The parsed tree is shared and expr_to_file edits what it is given, so it works on a clone.
  return expr_to_file(tree->clone()).to_text();
}

}  // namespace tabulon::xlsx
