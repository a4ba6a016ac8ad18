// The array shape of a formula, decided from its tree alone. Every limit gives the cautious
// verdict (array and dynamic): a needless dynamic-array mark costs nothing, a missing one
// shows a single value where a spill was meant.

#include "workbook/dynamic_array.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::xlsx {

namespace {

using formula::Expr;

constexpr int kMaxArrayDepth = 64;
constexpr int kNodeBudget = 4096;
constexpr std::size_t kMaxArgs = 256;

struct Verdict {
  bool array = false;
  bool dynamic = false;
};
constexpr Verdict kCautious{true, true};

bool listed(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What the registry row says of a called function; ANCHORARRAY, which has no row (a call of
// it is a spill reference), takes every argument whole and always gives an array.
functions::FileTraits file_traits(std::string_view name) {
  if (name == "ANCHORARRAY") return {.array_args = functions::ArrayArgs::All, .array_result = true};
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(name);
  return spec != nullptr && spec->name == name ? spec->file : functions::FileTraits{};
}

bool is_number_at_least_one(const Expr& node) {
  const auto* number = node.get_if<Expr::Number>();
  return number != nullptr && number->value >= 1;
}

bool is_number_one(const Expr& node) {
  const auto* number = node.get_if<Expr::Number>();
  return number != nullptr && number->value == 1;
}

const formula::Reference* as_reference(const Expr& node) { return node.get_if<formula::Reference>(); }

struct Analysis {
  const model::Workbook& workbook;
  std::uint32_t row;
  std::uint32_t col;
  int budget = kNodeBudget;
  struct Binding {
    std::string name;
    Verdict verdict;
  };
  std::vector<Binding> scope;

  Verdict analyze(const Expr& node, std::size_t sheet, bool array_pos, int depth);
  Verdict name(std::string_view text, std::size_t sheet, bool array_pos, int depth);
  Verdict structured(const formula::StructuredRef& ref, std::size_t sheet);
  Verdict call(const Expr::Call& call, std::size_t sheet, bool array_pos, int depth);
};

Verdict reference_verdict(const formula::Reference& ref) {
  if (std::holds_alternative<formula::SheetSpan>(ref.sheet)) return {true, false};
  if (std::holds_alternative<formula::RowsArea>(ref.area) ||
      std::holds_alternative<formula::ColsArea>(ref.area))
    return {true, false};
  if (const auto* range = std::get_if<formula::RangeArea>(&ref.area))
    return {range->start.row != range->end.row || range->start.col != range->end.col, false};
  return {};
}

Verdict Analysis::analyze(const Expr& node, std::size_t sheet, bool array_pos, int depth) {
  if (depth >= kMaxArrayDepth || budget <= 0) return kCautious;
  --budget;
  switch (node.kind()) {
    case formula::ExprKind::Array: {
      const auto& rows = node.get_if<Expr::Array>()->rows;
      return {rows.size() > 1 || (rows.size() == 1 && rows.front().size() >= 2), false};
    }
    case formula::ExprKind::Ref:
      return reference_verdict(*node.get_if<formula::Reference>());
    case formula::ExprKind::Name:
      return name(node.get_if<Expr::Name>()->text, sheet, array_pos, depth);
    case formula::ExprKind::StructuredRef:
      return structured(*node.get_if<formula::StructuredRef>(), sheet);
    case formula::ExprKind::Unary: {
      const auto* unary = node.get_if<Expr::Unary>();
      Verdict inner = analyze(*unary->operand, sheet, array_pos, depth + 1);
      if (unary->op == formula::UnaryOp::Spill || formula::is_trim(unary->op))
        return {true, inner.dynamic};
      if (unary->op == formula::UnaryOp::Implicit) return {false, inner.dynamic};
      return {inner.array, inner.dynamic || (inner.array && !array_pos)};
    }
    case formula::ExprKind::Binary: {
      const auto* binary = node.get_if<Expr::Binary>();
      Verdict left = analyze(*binary->left, sheet, array_pos, depth + 1);
      Verdict right = analyze(*binary->right, sheet, array_pos, depth + 1);
      if (binary->op == formula::BinaryOp::Range || binary->op == formula::BinaryOp::Union ||
          binary->op == formula::BinaryOp::Intersect)
        return {true, left.dynamic || right.dynamic};
      const bool array = left.array || right.array;
      return {array, left.dynamic || right.dynamic || (array && !array_pos)};
    }
    case formula::ExprKind::Paren:
      return analyze(*node.get_if<Expr::Paren>()->inner, sheet, array_pos, depth + 1);
    case formula::ExprKind::CallExpr:
      return {true, false};
    case formula::ExprKind::Call:
      return call(*node.get_if<Expr::Call>(), sheet, array_pos, depth);
    default:
      return {};
  }
}

Verdict Analysis::name(std::string_view text, std::size_t sheet, bool array_pos, int depth) {
  for (auto it = scope.rbegin(); it != scope.rend(); ++it)
    if (core::eq_ignore_ascii_case(it->name, text)) return it->verdict;
  std::size_t lookup_sheet = sheet;
  if (auto bang = text.find('!'); bang != std::string_view::npos) {
    std::string sheet_name(text.substr(0, bang));
    if (sheet_name.size() >= 2 && sheet_name.front() == '\'' && sheet_name.back() == '\'') {
      sheet_name = sheet_name.substr(1, sheet_name.size() - 2);
      for (std::size_t at = sheet_name.find("''"); at != std::string::npos;
           at = sheet_name.find("''", at + 1))
        sheet_name.erase(at, 1);
    }
    if (auto index = workbook.sheet_index(sheet_name)) lookup_sheet = *index;
    text = text.substr(bang + 1);
  }
  if (const model::DefinedName* defined = workbook.defined_name(text, lookup_sheet)) {
    std::string_view body = defined->formula;
    while (body.starts_with('=')) body.remove_prefix(1);
    auto tree = formula::formula_parse_body(body, formula::ParseOptions::English);
    if (!tree) return {true, false};
    return analyze(*tree, defined->scope.value_or(sheet), array_pos, depth + 1);
  }
  return {workbook.find_table(text).has_value(), false};
}

Verdict Analysis::structured(const formula::StructuredRef& ref, std::size_t sheet) {
  const model::Table* table = nullptr;
  if (!ref.table.empty()) {
    if (auto found = workbook.find_table(ref.table))
      table = &workbook.sheet(found->first)->tables[found->second];
  } else if (const model::Sheet* home = workbook.sheet(sheet)) {
    table = home->table_at(row, col);
  }
  const bool one_column =
      (ref.first_column && !ref.last_column) ||
      (ref.first_column && ref.last_column &&
       core::eq_ignore_ascii_case(*ref.first_column, *ref.last_column)) ||
      (!ref.first_column && table != nullptr && table->columns.size() == 1);
  const bool single_row_item = std::any_of(
      ref.specifiers.begin(), ref.specifiers.end(), [](formula::TableSpecifier s) {
        return s == formula::TableSpecifier::Headers || s == formula::TableSpecifier::Totals ||
               s == formula::TableSpecifier::ThisRow;
      });
  return {!(one_column && single_row_item), false};
}

Verdict Analysis::call(const Expr::Call& call, std::size_t sheet, bool array_pos, int depth) {
  const std::string& fn = call.name;
  const auto& args = call.args;
  if (fn == "LET" && args.size() >= 3) {
    const std::size_t mark = scope.size();
    bool dynamic = false;
    for (std::size_t i = 0; i + 2 < args.size(); i += 2) {
      const auto* param = args[i].get_if<Expr::Name>();
      if (param == nullptr) continue;
      Verdict value = analyze(args[i + 1], sheet, array_pos, depth + 1);
      dynamic = dynamic || value.dynamic;
      scope.push_back({param->text, value});
    }
    Verdict body = analyze(args.back(), sheet, array_pos, depth + 1);
    scope.resize(mark);
    return {body.array, dynamic || body.dynamic};
  }
  if (args.size() >= kMaxArgs) return kCautious;

  const functions::FileTraits traits = file_traits(fn);
  const bool all_array_pos = array_pos || traits.array_operands;
  bool first_array = false;  // the first argument's verdict, for ROW, COLUMN and OFFSET
  bool dynamic = false;
  bool lifting = false;
  bool any_array = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool pos = all_array_pos || (fn == "INDEX" && i == 0);
    Verdict v = analyze(args[i], sheet, pos, depth + 1);
    if (i == 0) first_array = v.array;
    dynamic = dynamic || v.dynamic;
    any_array = any_array || v.array;
    if (v.array && !functions::takes_array_at(traits.array_args, i)) {
      lifting = true;
      if (!pos) dynamic = true;
    }
  }

  bool array = false;
  if (listed(fn, {"IF", "IFS", "IFNA", "IFERROR", "SWITCH", "CHOOSE"})) {
    array = any_array;
  } else if (fn == "ROW" || fn == "COLUMN") {
    array = first_array;
    if (array && !array_pos) dynamic = true;
  } else if (traits.array_result) {
    array = true;
  } else if (fn == "INDEX") {
    array = true;
    if (args.size() == 2 && is_number_at_least_one(args[1])) {
      if (const auto* ref = as_reference(args[0])) {
        const formula::RefBounds b = ref->bounds();
        array = b.first_col != b.last_col;
      }
    } else if (args.size() >= 3 && is_number_at_least_one(args[1]) &&
               is_number_at_least_one(args[2])) {
      array = false;
    }
  } else if (fn == "OFFSET") {
    if (args.size() < 4) {
      array = first_array;
    } else if (is_number_one(args[3])) {
      array = args.size() == 4 ? first_array : !is_number_one(args[4]);
    } else {
      array = true;
    }
  } else if (fn == "XLOOKUP") {
    const auto* lookup = args.size() >= 3 ? as_reference(args[1]) : nullptr;
    const auto* result = args.size() >= 3 ? as_reference(args[2]) : nullptr;
    if (lifting || lookup == nullptr || result == nullptr) {
      array = true;
    } else {
      const formula::RefBounds l = lookup->bounds(), r = result->bounds();
      array = l.first_col == l.last_col ? r.first_col != r.last_col : r.first_row != r.last_row;
    }
  } else if (fn == "INDIRECT") {
    array = true;
    const auto* text = args.empty() ? nullptr : args[0].get_if<Expr::Text>();
    const auto* a1 = args.size() >= 2 ? args[1].get_if<Expr::Bool>() : nullptr;
    if (text != nullptr && (args.size() == 1 || a1 == nullptr || a1->value)) {
      if (auto tree = formula::formula_parse_body(text->text(), formula::ParseOptions::English))
        array = analyze(*tree, sheet, array_pos, depth + 1).array;
    }
  } else {
    array = lifting || workbook.defined_name(fn, sheet) != nullptr;
  }
  return {array, dynamic};
}

}  // namespace

bool formula_needs_dynamic_array(const model::Workbook& workbook, std::size_t sheet,
                                 std::uint32_t row, std::uint32_t col,
                                 const model::Formula& formula) {
  model::SharedExpr tree = formula.parsed();
  if (!tree) return false;
  Analysis analysis{workbook, row, col};
  Verdict root = analysis.analyze(*tree, sheet, false, 0);
  if (root.array || root.dynamic) return true;
  bool implicit = false;
  tree->walk([&](const Expr& node) {
    const auto* unary = node.get_if<Expr::Unary>();
    implicit = implicit || (unary != nullptr && unary->op == formula::UnaryOp::Implicit);
  });
  return implicit;
}

}  // namespace tabulon::xlsx
