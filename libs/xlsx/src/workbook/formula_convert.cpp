#include "workbook/formula_convert.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/functions/registry.hpp"

namespace tabulon::xlsx {

namespace {

using formula::BinaryOp;
using formula::Expr;
using formula::UnaryOp;

// Functions files write with "_xlfn." that have no registry row here; a formula calling one
// keeps the prefix when saved.
constexpr std::string_view kUnregisteredFileFunctions[] = {"FIELDVALUE", "IMAGE", "SINGLE"};

std::string_view drop_equals(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

// An optional LAMBDA parameter is "[b]" in the model and "_xlop.b" in files.
bool is_optional_param(const Expr& e) {
  const auto* s = e.get_if<formula::StructuredRef>();
  return s != nullptr && s->table.empty() && s->specifiers.empty() && s->first_column &&
         !s->last_column;
}

Expr map_node_from_file(Expr&& node) {
  if (auto* name = node.get_if<Expr::Name>()) {
    if (core::starts_with_ignore_ascii_case(name->text, "_xlop.")) {
      formula::StructuredRef optional;
      optional.first_column = name->text.substr(6);
      return Expr::structured(std::move(optional));
    }
    name->text = std::string(strip_parameter_prefix(name->text));
    return std::move(node);
  }
  if (auto* call = node.get_if<Expr::Call>()) {
    // A spill of whatever reference the argument gives: ANCHORARRAY(OFFSET(A1,1,1)).
    if (call->name == "ANCHORARRAY" && call->args.size() == 1)
      return Expr::unary(UnaryOp::Spill, std::move(call->args[0]));
    call->name = std::string(strip_parameter_prefix(call->name));
  }
  return std::move(node);
}

// Legacy reading: the parameters that take one value. The registry knows most; the forms the
// calculator runs itself are listed with their single-value leading argument.
bool param_wants_single(std::string_view function, std::size_t index) {
  static constexpr std::string_view kLeadScalar[] = {"IF", "CHOOSE", "IFS", "SWITCH"};
  if (std::find(std::begin(kLeadScalar), std::end(kLeadScalar), function) != std::end(kLeadScalar))
    return index == 0;
  const auto* spec = functions::FunctionSpec::lookup(function);
  return spec != nullptr && !spec->param_kinds.empty() &&
         spec->kind_of(index) == functions::ParamKind::Scalar;
}

bool is_multi_cell_operand(const Expr& e, const SingleValueName& single_name = {}) {
  if (const auto* ref = e.get_if<formula::Reference>())
    return !std::holds_alternative<formula::CellArea>(ref->area);
  if (const auto* bin = e.get_if<Expr::Binary>())
    return bin->op == BinaryOp::Range || bin->op == BinaryOp::Union || bin->op == BinaryOp::Intersect;
  if (const auto* name = e.get_if<Expr::Name>()) return !single_name || !single_name(name->text);
  // A this-row reference to one column names one cell of the formula's own row.
  if (const auto* s = e.get_if<formula::StructuredRef>()) {
    const bool this_row = s->specifiers.size() == 1 && s->specifiers[0] == formula::TableSpecifier::ThisRow;
    const bool one_column = s->first_column && (!s->last_column || *s->last_column == *s->first_column);
    return !(this_row && one_column);
  }
  return false;
}

bool is_arithmetic(BinaryOp op) {
  return op != BinaryOp::Range && op != BinaryOp::Union && op != BinaryOp::Intersect;
}

// Walks the places a formula's value is used as one value or as many, as the legacy reading
// sees them (`single`: used as one value): `at` answers the node's replacement, or nothing to
// walk into it. Depth is bounded by the parser's nesting.
template <class At>
Expr walk_value_uses(Expr node, bool single, const At& at) {
  if (std::optional<Expr> replaced = at(node, single)) return std::move(*replaced);
  if (auto* un = node.get_if<Expr::Unary>()) {
    if (un->op == UnaryOp::Neg || un->op == UnaryOp::Plus || un->op == UnaryOp::Percent)
      *un->operand = walk_value_uses(std::move(*un->operand), single, at);
    return node;
  }
  if (auto* bin = node.get_if<Expr::Binary>()) {
    if (is_arithmetic(bin->op)) {
      *bin->left = walk_value_uses(std::move(*bin->left), single, at);
      *bin->right = walk_value_uses(std::move(*bin->right), single, at);
    }
    return node;
  }
  if (auto* paren = node.get_if<Expr::Paren>()) {
    *paren->inner = walk_value_uses(std::move(*paren->inner), single, at);
    return node;
  }
  if (auto* call = node.get_if<Expr::Call>()) {
    for (std::size_t i = 0; i < call->args.size(); ++i)
      call->args[i] = walk_value_uses(std::move(call->args[i]), param_wants_single(call->name, i), at);
    return node;
  }
  return node;
}

// The legacy reading: an "@" wherever several cells stand where one value is used.
Expr legacy_rewrite(Expr node, bool single, const SingleValueName& names) {
  return walk_value_uses(std::move(node), single, [&](Expr& at, bool one) -> std::optional<Expr> {
    if (one && is_multi_cell_operand(at, names)) return Expr::unary(UnaryOp::Implicit, std::move(at));
    return std::nullopt;
  });
}

Expr map_node_for_file(Expr&& node) {
  if (const auto* s = node.get_if<formula::StructuredRef>()) {
    if (s->table.empty() && s->specifiers.empty() && !s->first_column) return std::move(node);
    return Expr::name(s->write_text(false));
  }
  if (auto* un = node.get_if<Expr::Unary>()) {
    if (un->op == UnaryOp::Implicit) {
      std::vector<Expr> args;
      args.push_back(std::move(*un->operand));
      return Expr::call("_xlfn.SINGLE", std::move(args));
    }
    if (un->op == UnaryOp::Spill) {
      if (un->operand->is<Expr::Error>()) return std::move(*un->operand);
      std::vector<Expr> args;
      args.push_back(std::move(*un->operand));
      return Expr::call("_xlfn.ANCHORARRAY", std::move(args));
    }
    if (formula::is_trim(un->op)) {
      const double level = un->op == UnaryOp::TrimLeading ? 1 : un->op == UnaryOp::TrimTrailing ? 2 : 3;
      std::vector<Expr> args;
      args.push_back(std::move(*un->operand));
      args.push_back(Expr::number(level));
      args.push_back(Expr::number(level));
      return Expr::call("_xlfn.TRIMRANGE", std::move(args));
    }
    return std::move(node);
  }
  if (auto* call = node.get_if<Expr::Call>()) {
    if (auto file_name = file_function_name(call->name)) call->name = std::move(*file_name);
  }
  return std::move(node);
}

bool in_scope(const std::vector<std::string>& scope, std::string_view name) {
  return std::any_of(scope.begin(), scope.end(), [&](const std::string& s) { return core::eq_ignore_ascii_case(s, name); });
}

// Undoes the "@" legacy reading added, at the places that reading looks: an "@" goes only
// where one value is used, so the reading puts it back. Any other "@" was written in the file
// (as SINGLE) and stays.
Expr drop_legacy_implicit(Expr node, bool single) {
  return walk_value_uses(std::move(node), single, [](Expr& at, bool one) -> std::optional<Expr> {
    auto* un = at.get_if<Expr::Unary>();
    if (one && un != nullptr && un->op == UnaryOp::Implicit && is_multi_cell_operand(*un->operand))
      return std::move(*un->operand);
    return std::nullopt;
  });
}

std::string tree_to_file(Expr tree) {
  Expr scoped = rewrite_formula_for_file(std::move(tree), {});
  return std::move(scoped).rewrite([](Expr&& node) { return map_node_for_file(std::move(node)); }).to_text();
}

}  // namespace

std::string_view strip_parameter_prefix(std::string_view name) noexcept {
  if (core::starts_with_ignore_ascii_case(name, "_xlpm.")) name.remove_prefix(6);
  return name;
}

std::optional<std::string> file_function_name(std::string_view name) {
  const std::string upper = core::ascii_upper(name);
  // Only a bare name is looked up: "_xlws.SORT" or " SORT" is not SORT here.
  if (functions::normalize_function_name(upper) != upper) return std::nullopt;
  functions::FilePrefix prefix = functions::FilePrefix::None;
  if (const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(upper)) {
    prefix = spec->file.prefix;
  } else if (std::ranges::find(kUnregisteredFileFunctions, upper) !=
             std::end(kUnregisteredFileFunctions)) {
    prefix = functions::FilePrefix::Xlfn;
  }
  switch (prefix) {
    case functions::FilePrefix::None: return std::nullopt;
    case functions::FilePrefix::Xlfn: return "_xlfn." + upper;
    case functions::FilePrefix::XlfnXlws: return "_xlfn._xlws." + upper;
  }
  return std::nullopt;
}

std::optional<Expr> parse_file_formula(std::string_view text) {
  auto tree = formula::formula_parse(drop_equals(text), formula::ParseOptions::English);
  if (!tree) return std::nullopt;
  return std::move(*tree).rewrite([](Expr&& node) { return map_node_from_file(std::move(node)); });
}

std::string formula_from_file(std::string_view text) {
  auto tree = parse_file_formula(text);
  if (!tree) return std::string(drop_equals(text));
  return tree->to_text();
}

Expr legacy_to_model(Expr tree, const SingleValueName& single_name) {
  return legacy_rewrite(std::move(tree), true, single_name);
}

bool is_single_value_formula(std::string_view text) {
  auto tree = parse_file_formula(text);
  if (!tree) return false;
  if (const auto* ref = tree->get_if<formula::Reference>()) return std::holds_alternative<formula::CellArea>(ref->area);
  return tree->is<Expr::Number>() || tree->is<Expr::Text>() || tree->is<Expr::Bool>() || tree->is<Expr::Error>();
}

namespace {

// Parsing drops the sheet of a deleted reference ("Sheet1!#REF!" becomes "#REF!"), which a
// name's text must keep: such a text is carried as it stands.
bool holds_sheet_ref_error(std::string_view text) { return text.find("!#REF!") != std::string_view::npos; }

}  // namespace

std::string name_formula_from_file(std::string_view text) {
  return holds_sheet_ref_error(text) ? std::string(drop_equals(text)) : formula_from_file(text);
}

std::string name_formula_to_file(std::string_view text) {
  return holds_sheet_ref_error(text) ? std::string(drop_equals(text)) : formula_to_file(text);
}

std::string formula_to_file(std::string_view text) {
  auto tree = formula::formula_parse(drop_equals(text), formula::ParseOptions::English);
  if (!tree) return std::string(drop_equals(text));
  return tree_to_file(std::move(*tree));
}

namespace {

// Whether a tree prints differently in file form; most cell formulas do not, and their
// stored text (the printed tree) is then written as it is.
bool needs_file_form(const Expr& tree) {
  bool needs = false;
  tree.walk([&](const Expr& node) {
    if (needs) return;
    if (node.is<formula::StructuredRef>()) {
      needs = true;
    } else if (const auto* unary = node.get_if<Expr::Unary>()) {
      needs = unary->op == formula::UnaryOp::Implicit || unary->op == formula::UnaryOp::Spill ||
              formula::is_trim(unary->op);
    } else if (const auto* call = node.get_if<Expr::Call>()) {
      needs = call->name == "LET" || call->name == "LAMBDA" ||
              file_function_name(call->name).has_value();
    }
  });
  return needs;
}

}  // namespace

std::string cell_formula_to_file(const model::Formula& formula) {
  if (const auto& spelled = formula.file_spelling;
      spelled && spelled->read_as == formula.text && spelled->legacy == formula.legacy)
    return spelled->text;
  if (formula.cached && !formula.legacy && !needs_file_form(*formula.cached)) return formula.text;
  auto tree = formula.expr();
  if (!tree) return formula.text;
  if (formula.legacy) *tree = drop_legacy_implicit(std::move(*tree), true);
  return tree_to_file(std::move(*tree));
}

void keep_file_spelling(model::Formula& formula, std::string_view file_text) {
  file_text = drop_equals(file_text);
  // Most formulas print as the file wrote them; only the others pay for a spelling.
  if (file_text == formula.text || cell_formula_to_file(formula) == file_text) return;
  formula.file_spelling = std::make_shared<const model::FileSpelling>(
      model::FileSpelling{std::string(file_text), formula.text, formula.legacy});
}

Expr rewrite_formula_for_file(Expr tree, std::vector<std::string> scope) {
  if (auto* name = tree.get_if<Expr::Name>()) {
    if (in_scope(scope, name->text)) name->text = "_xlpm." + name->text;
    return tree;
  }
  if (auto* call = tree.get_if<Expr::Call>()) {
    const bool is_lambda = call->name == "LAMBDA";
    if (is_lambda || call->name == "LET") {
      std::vector<std::string> local = scope;
      std::optional<std::string> pending;
      const std::size_t n = call->args.size();
      for (std::size_t i = 0; i < n; ++i) {
        Expr& arg = call->args[i];
        if (i + 1 < n && (is_lambda || i % 2 == 0)) {
          if (auto* param = arg.get_if<Expr::Name>()) {
            std::string plain = param->text;
            param->text = "_xlpm." + plain;
            if (is_lambda) local.push_back(std::move(plain));
            else pending = std::move(plain);
            continue;
          }
          if (is_lambda && is_optional_param(arg)) {
            std::string plain = *arg.get_if<formula::StructuredRef>()->first_column;
            arg = Expr::name("_xlop." + plain);
            local.push_back(std::move(plain));
            continue;
          }
        }
        arg = rewrite_formula_for_file(std::move(arg), local);
        if (pending) {
          local.push_back(std::move(*pending));
          pending.reset();
        }
      }
      return tree;
    }
    if (in_scope(scope, call->name)) call->name = "_xlpm." + call->name;
    for (Expr& arg : call->args) arg = rewrite_formula_for_file(std::move(arg), scope);
    return tree;
  }
  if (auto* call = tree.get_if<Expr::CallExpr>()) {
    *call->callee = rewrite_formula_for_file(std::move(*call->callee), scope);
    for (Expr& arg : call->args) arg = rewrite_formula_for_file(std::move(arg), scope);
    return tree;
  }
  if (auto* un = tree.get_if<Expr::Unary>()) {
    *un->operand = rewrite_formula_for_file(std::move(*un->operand), scope);
    return tree;
  }
  if (auto* bin = tree.get_if<Expr::Binary>()) {
    *bin->left = rewrite_formula_for_file(std::move(*bin->left), scope);
    *bin->right = rewrite_formula_for_file(std::move(*bin->right), scope);
    return tree;
  }
  if (auto* paren = tree.get_if<Expr::Paren>()) {
    *paren->inner = rewrite_formula_for_file(std::move(*paren->inner), scope);
    return tree;
  }
  return tree;
}

}  // namespace tabulon::xlsx
