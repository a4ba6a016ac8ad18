/*
 * Turns a calculated field's formula text into a tree over numbered placeholders, then works out
 * its value from one value per placeholder. Compiling runs trim, rewrite, parse and tree check in
 * that order, and `build_calc_field_context` does this for a PivotTable's calculated fields up to
 * the cap. Evaluation recurses from one calculated field into those it names, asks the caller's
 * provider for source fields, and binds the results to the placeholders through a LET call. The
 * cycle check and the source-field list walk the same refs without evaluating anything. They all
 * tell source from calculated refs through `calc_position`, so their answers agree.
 */
#include "cmd/pivot/calc_fields.hpp"

#include <algorithm>

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::engine::pivot {

using core::Value;
using formula::Expr;

namespace {

// Three places depend on this prefix: the rewriter writes it, `offending_node` lets names that
// start with it through, and `evaluate_calculated_field` binds values to it. They must change
// together.
constexpr std::string_view kPlaceholder = "__pcf";

auto refusal(std::string message) { return core::fail(core::ErrorCode::InvalidArgument, std::move(message)); }
std::string no_field(std::string_view name) { return "There's no field named '" + std::string(name) + "'."; }

bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The code point at `pos` without moving past it.
char32_t peek(std::string_view text, std::size_t pos) noexcept { return core::decode_utf8(text, pos); }

// Builds the rewritten text and the refs while the formula is scanned.
class Rewriter {
 public:
  explicit Rewriter(const FieldResolver& resolve) : resolve_(resolve) {}

  // Appends the placeholder of a stored field name.
  void placeholder(const std::string& stored) {
    // A field mentioned twice shares one ref: `Sales+Sales*0.1` becomes `__pcf0+__pcf0*0.1` with
    // refs {"Sales"}.
    auto found = std::find_if(refs_.begin(), refs_.end(),
                              [&](const std::string& ref) { return core::eq_ignore_ascii_case(ref, stored); });
    // `insert` may reallocate, so `found` is taken anew from its result; the subtraction below
    // then gives the new ref's index.
    if (found == refs_.end()) found = refs_.insert(refs_.end(), stored);
    out_ += kPlaceholder;
    out_ += std::to_string(found - refs_.begin());
  }

  // Copies the formula to `out_` piece by piece, replacing field names on the way. Text values,
  // quoted names and numbers are recognised before bare names, so that letters inside them are not
  // looked up as fields.
  core::Result<std::string> scan(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '"') {
        const std::size_t start = i++;
        for (;; ++i) {
          if (i >= text.size()) return refusal("The formula has an unterminated text value.");
          if (text[i] != '"') continue;
          // A doubled quote is an escaped quote inside the text, so both are stepped over and the
          // value goes on.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            ++i;
            continue;
          }
          break;
        }
        // `++i` moves past the closing quote, so the copy keeps both quotes and any doubled ones:
        // `"a""b"` is copied as all 6 of its bytes.
        out_.append(text.substr(start, ++i - start));
      } else if (c == '\'') {
        // Collects the name without its quotes and with doubled ones undone: `'It''s'` is looked
        // up as `It's`.
        std::string name;
        for (++i;; ++i) {
          if (i >= text.size()) return refusal("The formula has an unterminated field name.");
          if (text[i] != '\'') {
            name.push_back(text[i]);
          } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            name.push_back('\'');
            ++i;
          } else {
            break;
          }
        }
        ++i;
        const std::optional<std::string> stored = resolve_(name);
        // A quoted name can only be a field, so an unknown one fails here. An unknown bare name is
        // left in the text for the parser and `offending_node` to judge.
        if (!stored) return refusal(no_field(name));
        placeholder(*stored);
      } else if (is_ascii_digit(c) || (c == '.' && i + 1 < text.size() && is_ascii_digit(text[i + 1]))) {
        i = scan_number(text, i);
      } else if (starts_name(text, i)) {
        i = scan_name(text, i);
      } else {
        // Operators, parentheses and spaces pass through unchanged.
        out_.push_back(c);
        ++i;
      }
    }
    // Gives the text away, so a Rewriter serves for one scan. The refs stay behind for
    // `take_refs`.
    return std::move(out_);
  }

  std::vector<std::string> take_refs() { return std::move(refs_); }

 private:
  static bool starts_name(std::string_view text, std::size_t i) {
    if (text[i] == '_') return true;
    return core::is_alphabetic(peek(text, i));
  }
  // Wider than `starts_name`: digits and dots may follow the first character, so `Q1.Net` is one
  // name.
  static bool continues_name(std::string_view text, std::size_t i) {
    if (text[i] == '_' || text[i] == '.') return true;
    const char32_t cp = peek(text, i);
    return core::is_alphabetic(cp) || core::is_numeric(cp);
  }

  std::size_t scan_number(std::string_view text, std::size_t i) {
    const std::size_t start = i;
    while (i < text.size() && (is_ascii_digit(text[i]) || text[i] == '.')) ++i;
    // The exponent belongs to the number only if a digit follows, after an optional sign. `1.5E+3`
    // is taken whole; in `2e` the number ends after the 2 and `e` is scanned as a name. Without
    // this step the `e5` of `1e5` would be looked up as a field.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
      if (j < text.size() && is_ascii_digit(text[j])) {
        while (j < text.size() && is_ascii_digit(text[j])) ++j;
        i = j;
      }
    }
    out_.append(text.substr(start, i - start));
    return i;
  }

  std::size_t scan_name(std::string_view text, std::size_t i) {
    const std::size_t start = i;
    while (i < text.size() && continues_name(text, i)) core::decode_utf8(text, i);
    const std::string_view name = text.substr(start, i - start);
    // Looks ahead for "(" without moving `i`, so the white space itself is still copied by `scan`.
    // A name followed by "(", as in `Sum (1)`, stays a function even where a field is called Sum.
    std::size_t next = i;
    while (next < text.size() && core::is_white_space(peek(text, next))) core::decode_utf8(text, next);
    const bool is_function = next < text.size() && text[next] == '(';
    const std::optional<std::string> stored = is_function ? std::nullopt : resolve_(name);
    if (stored) {
      placeholder(*stored);
    } else {
      out_.append(name);
    }
    return i;
  }

  // Held by reference: the resolver must outlive the Rewriter.
  const FieldResolver& resolve_;
  std::string out_;
  std::vector<std::string> refs_;
};

// The first offending node met depth first, parents before children.
std::optional<std::string> offending_node(const Expr& tree) {
  std::optional<std::string> error;
  tree.walk([&](const Expr& node) {
    if (error) return;
    if (node.is<formula::Reference>() || node.is<formula::StructuredRef>()) {
      error = "A calculated field can't refer to cells or tables; use field names.";
    } else if (const auto* name = node.get_if<Expr::Name>(); name && !name->text.starts_with(kPlaceholder)) {
      // Bare names the resolver did not know arrive here unchanged, which is where they are
      // reported.
      error = no_field(name->text);
    }
  });
  return error;
}

// The calculated field a ref stands for; none for a source field. Compiling resolved source
// names first, so a ref spelled as a source field means that field.
std::optional<std::size_t> calc_position(const CalcFieldContext& context, std::string_view ref) {
  for (const std::string& source : context.source_names) {
    // An exact comparison is enough, because refs hold the names as `lookup_calc_field_name`
    // returned them, in their stored spelling.
    if (source == ref) return std::nullopt;
  }
  return position_field_name_ignore_case(context.names, ref);
}

// One evaluation's working state: each calculated field is computed at most once.
struct EvalState {
  const CalcFieldContext& context;
  const model::Workbook& workbook;
  const FieldValueProvider& provider;
  // Both vectors have one slot per entry of `context.names`, indexed by position.
  std::vector<std::optional<Value>> cache;
  std::vector<bool> in_progress;
};

// Computes one calculated field, recursing into the calculated fields among its refs. Problems
// come back as error values, which then enter the outer formula as arguments.
Value eval_node(EvalState& state, std::size_t position, int depth) {
  if (position < state.cache.size() && state.cache[position]) return *state.cache[position];
  // The range test comes first because it guards the `in_progress` lookup. Depth starts at 0, so a
  // field at depth 64 is still computed and one at 65 gives #REF!. A field met while it is still
  // in progress is part of a cycle.
  if (position >= state.in_progress.size() || depth > kMaxCalcDepth || state.in_progress[position]) {
    return Value::error(core::CellError::Ref);
  }
  const auto* compiled = position < state.context.compiled.size()
                             ? std::get_if<CompiledCalcField>(&state.context.compiled[position])
                             : nullptr;
  // The context holds an error text instead of a tree for this field.
  if (compiled == nullptr) return Value::error(core::CellError::Name);
  // Must be set before the refs are evaluated, or a cycle would recurse until the depth limit.
  state.in_progress[position] = true;
  std::vector<Value> args;
  args.reserve(compiled->refs.size());
  // One argument is pushed per ref, in ref order, since `evaluate_calculated_field` matches values
  // to placeholders by index.
  for (const std::string& ref : compiled->refs) {
    if (const std::optional<std::size_t> inner = calc_position(state.context, ref)) {
      args.push_back(eval_node(state, *inner, depth + 1));
    } else {
      args.push_back(state.provider(ref));
    }
  }
  Value result = evaluate_calculated_field(state.workbook, *compiled, args);
  state.in_progress[position] = false;
  state.cache[position] = result;
  return result;
}

}  // namespace

core::Result<CompiledCalcField> check_calculated_field_formula(std::string_view formula_text,
                                                               const FieldResolver& resolve) {
  std::string_view text = core::trim_white_space(formula_text);
  if (text.starts_with('=')) text.remove_prefix(1);
  // Trimmed again for white space after the "=", as in `= Sales`. The size limit below therefore
  // counts neither the "=" nor the outer white space.
  text = core::trim_white_space(text);
  if (text.empty()) return refusal("The formula is empty.");
  if (text.size() > kMaxCalcFormulaBytes) return refusal("The formula is too long.");
  Rewriter rewriter(resolve);
  TB_TRY(const std::string rewritten, rewriter.scan(text));
  // Field names became placeholders, which may be longer: the bound was the text's above.
  auto tree = formula::formula_parse_body(rewritten, formula::ParseOptions::English,
                                          std::max(rewritten.size(), formula::kMaxFormulaLength));
  if (!tree) return refusal("The formula contains an error.");
  if (std::optional<std::string> error = offending_node(*tree)) return refusal(std::move(*error));
  // The refs may be taken only after `scan` has filled them; ref k belongs to placeholder k in the
  // tree.
  return CompiledCalcField{rewriter.take_refs(), std::move(*tree)};
}

Expr value_to_literal(const Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Number: return Expr::number(value.as_number());
    case core::ValueKind::Text: return Expr(Expr::Text{value});
    case core::ValueKind::Bool: return Expr::boolean(value.as_bool());
    case core::ValueKind::Error: return Expr::error(value.as_error());
    case core::ValueKind::Array: {
      const core::Array& array = value.as_array();
      if (array.rows() == 0 || array.cols() == 0) return Expr::number(0);
      const Value& first = array.at(0, 0);
      // An array nested in an array counts as 0, so the recursion goes at most one level deep.
      return first.is_array() ? Expr::number(0) : value_to_literal(first);
    }
    case core::ValueKind::Empty: break;
  }
  return Expr::number(0);
}

// Binds the values with LET instead of editing the tree. For `Sales-Cost` with 100 and 40 it
// evaluates LET(__pcf0, 100, __pcf1, 40, __pcf0-__pcf1), which is 60.
Value evaluate_calculated_field(const model::Workbook& workbook, const CompiledCalcField& field,
                                std::span<const Value> values) {
  Value result;
  // LET needs at least one name and value pair, so a formula without fields is evaluated directly.
  if (field.refs.empty()) {
    result = calc::evaluate_in_context(workbook, 0, 0, 0, field.expr);
  } else {
    std::vector<Expr> args;
    // A name and a value per ref, plus the formula itself as the last argument.
    args.reserve(field.refs.size() * 2 + 1);
    for (std::size_t i = 0; i < field.refs.size(); ++i) {
      args.push_back(Expr::name(std::string(kPlaceholder) + std::to_string(i)));
      args.push_back(i < values.size() ? value_to_literal(values[i]) : Expr::number(0));
    }
    // Cloned because the compiled field is const and is evaluated again for other cells.
    args.push_back(field.expr.clone());
    result = calc::evaluate_in_context(workbook, 0, 0, 0, Expr::call("LET", std::move(args)));
  }
  if (result.is_array()) {
    const core::Array& array = result.as_array();
    // `array` refers into `result`, so the element is copied into a new Value before the
    // assignment replaces the array.
    result = array.rows() == 0 || array.cols() == 0 ? Value() : Value(array.at(0, 0));
  }
  return result.is_empty() ? Value::number(0) : result;
}

std::optional<std::size_t> position_field_name_ignore_case(std::span<const std::string> names,
                                                           std::string_view name) {
  const std::string_view wanted = core::trim_white_space(name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (core::eq_ignore_ascii_case(names[i], wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> lookup_calc_field_name(std::span<const std::string> source_names,
                                                  std::span<const std::string> calc_names, std::string_view name) {
  // Source fields win over calculated fields of the same name.
  const std::string_view wanted = core::trim_white_space(name);
  for (const auto names : {source_names, calc_names}) {
    for (const std::string& entry : names) {
      // Returns the entry as stored, not trimmed or in the asked spelling; `calc_position` and the
      // value provider rely on that spelling.
      if (core::eq_ignore_ascii_case(core::trim_white_space(entry), wanted)) return entry;
    }
  }
  return std::nullopt;
}

CalcFieldContext build_calc_field_context(const model::PivotTable& pivot, std::span<const std::string> source_names) {
  CalcFieldContext context;
  for (const std::string& name : source_names) context.source_names.push_back(name);
  const std::size_t count = std::min(pivot.calculated_fields.size(), kMaxCalcFields);
  // The names are all collected before the first formula is compiled, so a formula may use a
  // calculated field that stands later in the list.
  for (std::size_t i = 0; i < count; ++i) context.names.push_back(pivot.calculated_fields[i].name);
  const FieldResolver resolve = [&](std::string_view asked) {
    return lookup_calc_field_name(source_names, context.names, asked);
  };
  for (std::size_t i = 0; i < count; ++i) {
    auto compiled = check_calculated_field_formula(pivot.calculated_fields[i].formula, resolve);
    if (compiled) {
      context.compiled.emplace_back(std::move(*compiled));
    } else {
      // A failed formula still takes its slot, which keeps `compiled[i]` in step with `names[i]`.
      context.compiled.emplace_back(std::move(compiled.error().message));
    }
  }
  return context;
}

// Depth-first search over calculated fields with an explicit stack. With field 0 as `=B` and field
// 1, named B, referring back to field 0, the stack goes {1}, then {0}, and popping 0 reports the
// cycle. A field whose formula did not compile has no refs and so no cycle.
bool calc_field_has_cycle(const CalcFieldContext& context, std::size_t position) {
  auto refs_of = [&](std::size_t at) -> const std::vector<std::string>* {
    if (at >= context.compiled.size()) return nullptr;
    const auto* compiled = std::get_if<CompiledCalcField>(&context.compiled[at]);
    return compiled ? &compiled->refs : nullptr;
  };
  const std::vector<std::string>* start = refs_of(position);
  if (start == nullptr) return false;
  std::vector<std::size_t> stack;
  auto push_calc_refs = [&](const std::vector<std::string>& refs) {
    for (const std::string& ref : refs) {
      if (auto at = calc_position(context, ref)) stack.push_back(*at);
    }
  };
  // Starts from the field's refs and not from the field itself, so that popping `position` proves
  // a way back to it.
  push_calc_refs(*start);
  std::vector<bool> visited(context.names.size(), false);
  while (!stack.empty()) {
    const std::size_t at = stack.back();
    stack.pop_back();
    if (at == position) return true;
    // Ends loops that do not pass through `position`: with 0 naming 1, and 1 and 2 naming each
    // other, the answer for 0 is false.
    if (at >= visited.size() || visited[at]) continue;
    visited[at] = true;
    if (const auto* refs = refs_of(at)) push_calc_refs(*refs);
  }
  return false;
}

// With Profit as `=Sales-Cost` and Margin as `=Profit/Sales`, Margin gives {"Sales", "Cost"}: its
// own source fields come first, then those found through Profit. Marking visited positions makes
// the walk end even on a cycle.
std::vector<std::string> calc_field_source_fields(const CalcFieldContext& context, std::size_t position) {
  std::vector<std::string> fields;
  std::vector<std::size_t> stack{position};
  std::vector<bool> visited(context.names.size(), false);
  while (!stack.empty()) {
    const std::size_t at = stack.back();
    stack.pop_back();
    if (at >= visited.size() || visited[at]) continue;
    visited[at] = true;
    const auto* compiled = at < context.compiled.size() ? std::get_if<CompiledCalcField>(&context.compiled[at]) : nullptr;
    if (compiled == nullptr) continue;
    for (const std::string& ref : compiled->refs) {
      if (auto inner = calc_position(context, ref)) {
        stack.push_back(*inner);
      } else if (std::none_of(fields.begin(), fields.end(),
                              [&](const std::string& f) { return core::eq_ignore_ascii_case(f, ref); })) {
        fields.push_back(ref);
      }
    }
  }
  return fields;
}

Value eval_calc_field(const CalcFieldContext& context, const model::Workbook& workbook, std::size_t position,
                      const FieldValueProvider& provider) {
  // The state is new on each call because the cached values hold only for the cell the provider
  // speaks for.
  EvalState state{context, workbook, provider, std::vector<std::optional<Value>>(context.names.size()),
                  std::vector<bool>(context.names.size(), false)};
  return eval_node(state, position, 0);
}

}  // namespace tabulon::engine::pivot
