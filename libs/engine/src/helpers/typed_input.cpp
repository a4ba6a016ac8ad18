#include "helpers/typed_input.hpp"

#include <cmath>
#include <utility>

#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/headless.hpp"
#include "helpers/call_arity.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/formula/lexer.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

// An unclosed formula is tried again with up to this many ")" appended.
constexpr int kMaxClosingParens = 8;

constexpr std::string_view kGeneral = "General";

// The longest text a cell takes, in characters; formula results are held to the same.
constexpr std::size_t kMaxTypedChars = 32'767;
constexpr std::string_view kTextTooLong = "A cell can hold at most 32,767 characters of text.";

// Counted as Unicode scalar values; a shorter text in bytes needs no counting.
bool too_long(std::string_view text) {
  if (text.size() <= kMaxTypedChars) return false;
  std::size_t chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return chars > kMaxTypedChars;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The format a formula implies by its leading call (=TODAY()+1 shows a date), or none.
std::string_view implied_format_of(std::string_view formula_text) {
  const std::size_t open = formula_text.find('(');
  if (open == std::string_view::npos || open == 0) return {};
  const std::string_view name = formula_text.substr(0, open);
  for (char c : name) {
    if (!is_ascii_letter(c) && c != '.' && c != '_' && !(c >= '0' && c <= '9')) return {};
  }
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(name);
  return spec != nullptr ? spec->eval.implied_format : std::string_view{};
}

// The formula text of the input, or none when the input is a constant.
std::optional<std::string_view> formula_body(std::string_view text, bool uses_1904) {
  if (text.starts_with('=')) return formula::strip_leading_equals(text);
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  if (text[1] != '(' && !is_ascii_letter(text[1])) return std::nullopt;
  if (core::parse_number_trimmed_in(text, uses_1904)) return std::nullopt;
  return text;  // the sign belongs to the formula
}

// The ")" the body lacks at its end: opening parentheses (of calls too) left open, when
// none is closed before it was opened; nothing when the text does not lex.
int missing_closing_parens(std::string_view body) {
  const auto tokens = formula::formula_lex(body, formula::ParseOptions::English);
  if (!tokens) return 0;
  int open = 0;
  for (const formula::Token& token : *tokens) {
    if (token.kind == formula::TokenKind::LParen || token.kind == formula::TokenKind::Func) ++open;
    if (token.kind == formula::TokenKind::RParen && --open < 0) return 0;
  }
  return open;
}

// A formula that fails is tried once more with the ")" it lacks; when that fails too, the
// error shown is the one of the text as typed.
EngineResult<formula::Expr> parse_closing_parens(std::string_view body) {
  std::string attempt = "=";  // the parser drops exactly one leading "="
  attempt += body;
  formula::ParseResult<formula::Expr> tree = formula::formula_parse(attempt, formula::ParseOptions::English);
  if (tree) return *std::move(tree);
  if (const int missing = missing_closing_parens(body); missing > 0 && missing <= kMaxClosingParens) {
    attempt.append(static_cast<std::size_t>(missing), ')');
    formula::ParseResult<formula::Expr> closed = formula::formula_parse(attempt, formula::ParseOptions::English);
    if (closed) return *std::move(closed);
  }
  return std::unexpected(failed_error_from_str("There's a problem with this formula: " + tree.error().message));
}

EngineResult<std::optional<model::Cell>> compile_formula(std::string_view body, std::uint32_t style,
                                                         model::Workbook& workbook) {
  TB_TRY(formula::Expr parsed, parse_closing_parens(body));
  formula::Expr tree = workbook.normalize_name_refs(std::move(parsed));
  if (std::optional<std::string> arity = first_call_arity_error(tree)) {
    return std::unexpected(failed_error_from_str(*arity));
  }
  model::Formula formula = model::Formula::from_expr(std::move(tree));
  if (workbook.styles.get(style).number_format() == kGeneral) {
    const std::string_view implied = implied_format_of(formula.text);
    if (!implied.empty()) style = restyle_typed_input(workbook.styles, style, implied);
  }
  return model::Cell{core::Value{}, model::share(std::move(formula)), style};
}

// Cells never hold a negative zero or a number that is not finite.
core::Value normalized(core::Value value) {
  if (!value.is_number()) return value;
  const double x = value.as_number();
  if (!std::isfinite(x)) return core::Value::error(core::CellError::Num);
  if (x == 0.0) return core::Value::number(0.0);
  return value;
}

}  // namespace

std::string_view formula_implied_format(std::string_view formula) {
  if (formula.starts_with('=')) formula.remove_prefix(1);
  return implied_format_of(formula);
}

EngineResult<std::optional<model::Cell>> cell_input_to_content(std::string_view text, std::size_t sheet,
                                                               std::uint32_t row, std::uint32_t col,
                                                               model::Workbook& workbook) {
  if (too_long(text)) return std::unexpected(failed_error_from_str(kTextTooLong));
  const model::Sheet* target = workbook.sheet(sheet);
  std::uint32_t style = target != nullptr ? target->style_index_at(row, col) : 0;

  if (text.empty()) {
    if (style == 0) return std::optional<model::Cell>{};
    return model::Cell{core::Value{}, nullptr, style};
  }
  if (workbook.styles.get(style).number_format() == "@") {
    return model::Cell{core::Value::text_from_str(text), nullptr, style};
  }
  const bool uses_1904 = core::uses_1904(workbook.date_system);
  if (std::optional<std::string_view> body = formula_body(text, uses_1904)) {
    return compile_formula(*body, style, workbook);
  }

  core::CellInput input = core::parse_cell_input(text, uses_1904);
  if (input.format && workbook.styles.get(style).number_format() == kGeneral) {
    style = restyle_typed_input(workbook.styles, style, *input.format);
  }
  if (text.find('\n') != std::string_view::npos && !workbook.styles.get(style).align.wrap) {
    style = restyle_typed_input_format(workbook.styles, style);
  }
  return model::Cell{normalized(std::move(input.value)), nullptr, style};
}

std::string json_value_to_input_text(const JsonValue& value) {
  if (value.is_null()) return {};
  if (value.is_boolean()) return value.get<bool>() ? "TRUE" : "FALSE";
  if (value.is_string()) return value.get<std::string>();
  return jsonbook::json_text(value);
}

}  // namespace tabulon::engine
