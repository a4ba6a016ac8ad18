// Recursive descent with precedence climbing over the token list. Every level of operator
// parsing counts against kMaxNesting, postfix "%" and call suffixes too, so the recursion
// depth is bounded for any input.
#include "tabulon/formula/parser.hpp"

#include <cmath>

#include "char_class.hpp"
#include "reference_parser.hpp"
#include "structured_parser.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/lexer.hpp"
#include "tabulon/formula/localized_names.hpp"

namespace tabulon::formula {
namespace {

// Precedence of a binary operator token, or 0 when the token is none.
int binary_precedence(const Token& t, bool union_allowed, BinaryOp& op) {
  switch (t.kind) {
    case TokenKind::Colon: op = BinaryOp::Range; return 90;
    case TokenKind::Space: op = BinaryOp::Intersect; return 85;
    case TokenKind::Comma:
      // A comma is union only inside parentheses: `SUM(A1,B1)` has two arguments, `SUM((A1,B1))`
      // one union. Returning 0 leaves an argument comma unconsumed, so the expression ends there
      // and parse_args sees it.
      if (!union_allowed) return 0;
      op = BinaryOp::Union;
      return 80;
    case TokenKind::Op: break;
    default: return 0;
  }
  struct Entry {
    std::string_view text;
    BinaryOp op;
    int precedence;
  };
  static constexpr Entry kTable[] = {
      {"=", BinaryOp::Eq, 10},  {"<>", BinaryOp::Ne, 10},     {"<", BinaryOp::Lt, 10},  {">", BinaryOp::Gt, 10},
      {"<=", BinaryOp::Le, 10}, {">=", BinaryOp::Ge, 10},     {"&", BinaryOp::Concat, 20},
      {"+", BinaryOp::Add, 30}, {"-", BinaryOp::Sub, 30},     {"*", BinaryOp::Mul, 40}, {"/", BinaryOp::Div, 40},
      {"^", BinaryOp::Pow, 50},
  };
  for (const auto& e : kTable) {
    if (t.text == e.text) {
      op = e.op;
      return e.precedence;
    }
  }
  // Operators such as "%", "#" and "@" are not in the table and give 0, with `op` untouched; `op`
  // may be read only after a positive result.
  return 0;
}

std::string message_form(const Token& t) {
  switch (t.kind) {
    case TokenKind::RParen: return "`)`";
    case TokenKind::Comma: return "`,`";
    case TokenKind::Eof: return "end of formula";
    default: return describe_token(t);
  }
}

// Upper case without the file format's function prefixes: _xlfn.xlookup( calls XLOOKUP.
std::string normalized_function_name(std::string_view written) {
  // Upper-casing first lets the prefixes match in whatever case they were written, and lets
  // parse_function compare against upper-case names.
  std::string name = ascii_upper(written);
  // The double prefix must be tested before the single one, or "_xlfn._xlws.sort" would stop at
  // "_XLWS.SORT" instead of "SORT". One match is removed and no more, so "_xlws._XLFN.X" yields
  // the name "_XLFN.X", which is what the printer relies on when it adds "_xlws.".
  if (name.starts_with("_XLFN._XLWS.")) return name.substr(12);
  if (name.starts_with("_XLFN.") || name.starts_with("_XLWS.")) return name.substr(6);
  // This prefix stays part of the name, in lower case, so such a name cannot equal one of the
  // upper-case names parse_function folds into operators.
  if (name.starts_with("_XLUDF.")) return "_xludf." + name.substr(7);
  return name;
}

// Whitespace is an operator (intersection) only between two reference-like tokens.
std::vector<Token> filter_spaces(std::vector<Token> raw) {
  std::vector<Token> kept;
  kept.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].kind == TokenKind::Space) {
      // The left neighbour is the last token kept, not the last one read, so a dropped space never
      // counts as a neighbour. In `A1 + B1` the first space fails on "+" to its right, the second
      // on "+" to its left; in `A1 B1` the space stays and becomes Intersect.
      if (kept.empty() || i + 1 >= raw.size()) continue;
      const auto before = kept.back().kind;
      const auto after = raw[i + 1].kind;
      const bool before_ok = before == TokenKind::Error || before == TokenKind::Word ||
                             before == TokenKind::Struct || before == TokenKind::RParen;
      const bool after_ok = after == TokenKind::Error || after == TokenKind::Word || after == TokenKind::Sheet ||
                            after == TokenKind::Func || after == TokenKind::LParen;
      if (!before_ok || !after_ok) continue;
    }
    kept.push_back(std::move(raw[i]));
  }
  return kept;
}

bool starts_like_number(std::string_view word) {
  if (word.empty()) return false;
  if (is_ascii_digit(static_cast<unsigned char>(word[0]))) return true;
  // The digit after the point is required, so ".5" is number-like while "." and ".x" are not.
  return word.size() > 1 && word[0] == '.' && is_ascii_digit(static_cast<unsigned char>(word[1]));
}

// Holds the state of one parse: pos_ only moves forward and neither it nor depth_ is reset, so an
// object serves a single parse_formula call.
class Parser {
 public:
  Parser(std::vector<Token> tokens, bool localized) : tokens_(std::move(tokens)), localized_(localized) {}

  ParseResult<Expr> parse_formula() {
    auto tree = parse_expression(0, false);
    if (!tree) return tree;
    // parse_expression stops without error at the first token it cannot use, so leftovers have to
    // be rejected here. `A1,B1` ends at the comma, because union is off at the top level, and
    // fails with "unexpected `,`".
    if (current().kind != TokenKind::Eof) return fail("unexpected " + message_form(current()));
    return tree;
  }

 private:
  const Token& current() const { return pos_ < tokens_.size() ? tokens_[pos_] : eof_; }
  const Token& peek(std::size_t ahead) const {
    return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : eof_;
  }
  void consume() {
    if (pos_ < tokens_.size()) ++pos_;
  }
  std::unexpected<ParseError> fail(std::string message) const {
    return std::unexpected(ParseError{std::move(message), pos_ < tokens_.size() ? tokens_[pos_].start : 0});
  }

  ParseResult<Expr> parse_expression(int min_precedence, bool union_allowed);
  ParseResult<Expr> parse_primary(bool union_allowed);
  ParseResult<ExprList> parse_args();
  ParseResult<Expr> parse_array();
  ParseResult<Expr> parse_reference(SheetPrefix sheet, const std::string& word);
  ParseResult<Expr> parse_function(const Token& func);

  std::vector<Token> tokens_;
  // Returned for positions past the last token, so lookahead never indexes outside tokens_.
  Token eof_;
  std::size_t pos_ = 0;
  // Counts the parse_expression calls in progress. Error returns skip the decrement, which is
  // harmless because an error is passed up and ends the whole parse.
  int depth_ = 0;
  bool localized_;
};

// Takes operators of at least min_precedence and leaves weaker ones to the caller. In `1+2*3` the
// "+" (30) parses its right side with minimum 31, so "*" (40) is taken inside it; in `1*2+3` the
// minimum is 41, so "+" returns to the outer loop.
ParseResult<Expr> Parser::parse_expression(int min_precedence, bool union_allowed) {
  if (++depth_ > kMaxNesting) return fail("formula is nested too deeply");
  auto left_or = parse_primary(union_allowed);
  if (!left_or) return left_or;
  Expr left = std::move(*left_or);
  // Postfix operators deepen the tree without recursion, so they are counted here and added to
  // depth_ for the limit check. Being local, the count does not burden the right-hand operands
  // parsed from this loop.
  int postfix = 0;
  for (;;) {
    const Token& t = current();
    BinaryOp op{};
    if (t.kind == TokenKind::Op && t.text == "%") {
      // Percent binds at 70, between the prefix signs (60) and the reference operators (80 and
      // up): `-5%` is Neg(Percent(5)), `2^5%` raises to 5%, and `@A1%` is Percent(Implicit(A1)).
      if (min_precedence > 70) break;
      if (depth_ + ++postfix > kMaxNesting) return fail("formula is nested too deeply");
      consume();
      left = Expr::unary(UnaryOp::Percent, std::move(left));
    } else if (t.kind == TokenKind::LParen &&
               (left.is<Expr::Name>() || left.is<Expr::Call>() || left.is<Expr::CallExpr>() || left.is<Expr::Paren>())) {
      // A call suffix has no precedence test, so it binds tighter than everything else, even under
      // "@" with its minimum of 95.
      if (depth_ + ++postfix > kMaxNesting) return fail("formula is nested too deeply");
      consume();
      auto args = parse_args();
      if (!args) return std::unexpected(std::move(args).error());
      left = Expr::call_expr(std::move(left), std::move(*args));
    } else if (t.kind == TokenKind::Trim) {
      // Same level as ":" (90). This branch serves computed operands such as `INDEX(A:A,1).:B9`;
      // parse_reference has already joined plain cells, rows and columns.
      if (min_precedence > 90) break;
      const TrimMode mode = t.trim;
      consume();
      auto right = parse_expression(91, union_allowed);
      if (!right) return right;
      left = Expr::unary(trim_op(mode), Expr::binary(BinaryOp::Range, std::move(left), std::move(*right)));
    } else if (const int precedence = binary_precedence(t, union_allowed, op); precedence > 0) {
      if (precedence < min_precedence) break;
      consume();
      // The minimum of precedence + 1 makes operators of equal rank group to the left: `2^3^2` is
      // (2^3)^2. Since depth_ falls back after each right side, a long chain `1+1+1+...` is not
      // limited by kMaxNesting and can give a very tall left-nested tree.
      auto right = parse_expression(precedence + 1, union_allowed);
      if (!right) return right;
      left = Expr::binary(op, std::move(left), std::move(*right));
    } else {
      break;
    }
  }
  --depth_;
  return left;
}

ParseResult<Expr> Parser::parse_primary(bool union_allowed) {
  const Token t = current();
  consume();
  switch (t.kind) {
    case TokenKind::Number: return Expr::number(t.number);
    case TokenKind::Text: return Expr(Expr::Text{core::Value::text_from_str(t.text)});
    case TokenKind::Bool: return Expr::boolean(t.boolean);
    case TokenKind::Error: return Expr::error(t.error);
    // A word that reads as a cell or number is not taken as a table name; the bracket token then
    // stays unread and the caller reports it as unexpected.
    case TokenKind::Word:
      // A table name never starts like a number (".5" is a word in localised syntax only).
      if (current().kind == TokenKind::Struct && !is_complete_cell(t.text) && !starts_like_number(t.text)) {
        const std::string body = current().text;
        consume();
        auto s = parse_structured(t.text, body);
        if (!s) return fail(std::move(s).error());
        return Expr::structured(std::move(*s));
      }
      return parse_reference(NoSheet{}, t.text);
    case TokenKind::Sheet: {
      SheetPrefix sheet = t.last ? SheetPrefix(SheetSpan{t.text, *t.last}) : SheetPrefix(SingleSheet{t.text});
      const Token next = current();
      consume();
      // The sheet is dropped here: `Sheet1!#REF!` becomes the plain #REF! error.
      if (next.kind == TokenKind::Error && next.error == core::CellError::Ref) return Expr::error(core::CellError::Ref);
      if (next.kind == TokenKind::Word) return parse_reference(std::move(sheet), next.text);
      return fail("expected a reference after the sheet name, found " + message_form(next));
    }
    case TokenKind::Func: return parse_function(t);
    case TokenKind::Struct: {
      auto s = parse_structured("", t.text);
      if (!s) return fail(std::move(s).error());
      return Expr::structured(std::move(*s));
    }
    case TokenKind::Op:
      if (t.text == "+" || t.text == "-" || t.text == "@") {
        const bool implicit = t.text == "@";
        // Minimum 60 lies above "^" (50), so `-2^2` is (-2)^2, while reference operators still
        // fall inside the operand. Minimum 95 lies above every operator, so "@" takes one primary
        // and its call suffixes; `@A1:B2` still covers the whole range because parse_reference
        // reads it as one primary.
        auto operand = parse_expression(implicit ? 95 : 60, union_allowed);
        if (!operand) return operand;
        const UnaryOp op = implicit ? UnaryOp::Implicit : t.text == "+" ? UnaryOp::Plus : UnaryOp::Neg;
        return Expr::unary(op, std::move(*operand));
      }
      break;
    case TokenKind::LParen: {
      // Precedence starts again at 0 and union is switched on, until a nested argument list
      // switches it off.
      auto inner = parse_expression(0, true);
      if (!inner) return inner;
      const Token close = current();
      consume();
      if (close.kind != TokenKind::RParen) return fail("expected `)`, found " + message_form(close));
      // The parentheses are kept as a node because the printer adds none for grouping, and because
      // a Paren may be followed by a call suffix.
      return Expr::paren(std::move(*inner));
    }
    case TokenKind::LBrace: return parse_array();
    default: break;
  }
  return fail("unexpected " + message_form(t));
}

ParseResult<Expr> Parser::parse_function(const Token& func) {
  std::string name = normalized_function_name(func.text);
  // No "(" is consumed first: the Func token already stands for the name with its parenthesis, and
  // parse_args starts just after it.
  auto args_or = parse_args();
  if (!args_or) return std::unexpected(std::move(args_or).error());
  ExprList args = std::move(*args_or);
  // Function spellings of operators become the operator's node, so `_xlfn.SINGLE(A1)` and `@A1`
  // give the same tree. With any other argument count they remain ordinary calls.
  if (args.size() == 1) {
    Expr& a = args[0];
    if (name == "SINGLE") return Expr::unary(UnaryOp::Implicit, std::move(a));
    if (name == "_TRO_ALL") return Expr::unary(UnaryOp::TrimAll, std::move(a));
    if (name == "_TRO_LEADING") return Expr::unary(UnaryOp::TrimLeading, std::move(a));
    if (name == "_TRO_TRAILING") return Expr::unary(UnaryOp::TrimTrailing, std::move(a));
    if (name == "ANCHORARRAY") {
      const auto* ref = a.get_if<Reference>();
      // Only a single cell can carry the spill operator; `ANCHORARRAY(A1:B2)` stays a call.
      if (ref != nullptr && std::holds_alternative<CellArea>(ref->area)) return Expr::unary(UnaryOp::Spill, std::move(a));
    }
  }
  return Expr::call(std::move(name), std::move(args));
}

ParseResult<ExprList> Parser::parse_args() {
  ExprList args;
  // An immediate ")" means no arguments, and must be caught before the loop, which would read it
  // as one missing argument.
  if (current().kind == TokenKind::RParen) {
    consume();
    return args;
  }
  for (;;) {
    // Nothing before a separator is a missing argument and is not consumed here: `f(,)` gives two
    // of them, `f(1,)` gives 1 and a missing one.
    if (current().kind == TokenKind::RParen || current().kind == TokenKind::Comma) {
      args.push_back(Expr::missing());
    } else {
      auto arg = parse_expression(0, false);
      if (!arg) return std::unexpected(std::move(arg).error());
      args.push_back(std::move(*arg));
    }
    const Token t = current();
    consume();
    if (t.kind == TokenKind::Comma) continue;
    if (t.kind == TokenKind::RParen) {
      if (args.size() > kMaxArguments) return fail("too many arguments");
      return args;
    }
    return fail("expected `,` or `)`, found " + message_form(t));
  }
}

ParseResult<Expr> Parser::parse_array() {
  // Starts with one open row. Each pass needs a constant before its separator, so `{}` and `{1,}`
  // fail and no row stays empty.
  std::vector<std::vector<Expr>> rows(1);
  for (;;) {
    const Token t = current();
    consume();
    switch (t.kind) {
      case TokenKind::Number: rows.back().push_back(Expr::number(t.number)); break;
      case TokenKind::Text: rows.back().push_back(Expr(Expr::Text{core::Value::text_from_str(t.text)})); break;
      case TokenKind::Bool: rows.back().push_back(Expr::boolean(t.boolean)); break;
      case TokenKind::Error: rows.back().push_back(Expr::error(t.error)); break;
      default: {
        if (t.kind == TokenKind::Op && (t.text == "+" || t.text == "-")) {
          const Token n = current();
          consume();
          if (n.kind != TokenKind::Number) return fail("expected a number in array, found " + message_form(n));
          // The sign is folded into the value, so `{-1}` holds the number -1, not a Unary node; a
          // second sign is refused.
          rows.back().push_back(Expr::number(t.text == "-" ? -n.number : n.number));
          break;
        }
        if (t.kind == TokenKind::Word && localized_) {
          if (auto b = parse_localized_bool(t.text)) {
            rows.back().push_back(Expr::boolean(*b));
            break;
          }
        }
        return fail("array constants may only contain constants, found " + message_form(t));
      }
    }
    const Token sep = current();
    consume();
    if (sep.kind == TokenKind::Comma) continue;
    if (sep.kind == TokenKind::Semicolon) {
      rows.emplace_back();
      continue;
    }
    if (sep.kind == TokenKind::RBrace) break;
    return fail("expected `,`, `;` or `}`, found " + message_form(sep));
  }
  // Lengths can be compared only once all rows are read: `{1,2;3}` has rows of 2 and 1 and fails.
  for (const auto& row : rows) {
    if (row.size() != rows.front().size()) return fail("array rows must have the same length");
  }
  return Expr::array(std::move(rows));
}

ParseResult<Expr> Parser::parse_reference(SheetPrefix sheet, const std::string& word) {
  // Both tokens are only looked at. Nothing is consumed until the whole area is recognised, so on
  // a mismatch parse_expression still finds the separator and builds a computed range.
  const Token& t1 = current();
  const Token& t2 = peek(1);
  const bool has_separator = t1.kind == TokenKind::Trim || t1.kind == TokenKind::Colon;
  const std::optional<TrimMode> trim = t1.kind == TokenKind::Trim ? std::optional(t1.trim) : std::nullopt;
  auto wrap = [&](Expr ref) { return trim ? Expr::unary(trim_op(*trim), std::move(ref)) : std::move(ref); };

  if (auto corner = read_corner(word)) {
    // Two plain corners make one Reference rather than a Binary range. `A1:B2:C3` is therefore a
    // Range of the reference A1:B2 and the cell C3, with the second ":" taken by parse_expression.
    if (has_separator && t2.kind == TokenKind::Word) {
      if (auto end = read_corner(t2.text)) {
        consume();
        consume();
        return wrap(Expr::ref(Reference{std::move(sheet), RangeArea{*corner, *end}}));
      }
    }
    Expr ref = Expr::ref(Reference{std::move(sheet), CellArea{*corner}});
    if (t1.kind == TokenKind::Op && t1.text == "#") {
      consume();
      return Expr::unary(UnaryOp::Spill, std::move(ref));
    }
    return ref;
  }
  if (has_separator) {
    std::optional<std::string> second;
    if (t2.kind == TokenKind::Word) second = t2.text;
    // A row number on the right can arrive as a Number token, while read_line_span works on text.
    if (t2.kind == TokenKind::Number) second = whole_number_text(t2.number);
    if (second) {
      if (auto area = read_line_span(word, *second)) {
        consume();
        consume();
        return wrap(Expr::ref(Reference{std::move(sheet), std::move(*area)}));
      }
    }
  }
  const bool numeric_start = !word.empty() && is_ascii_digit(static_cast<unsigned char>(word[0]));
  if (const auto* single = std::get_if<SingleSheet>(&sheet)) {
    // A name never starts like a number: Sheet1!0:3 is no reference, and no name either.
    if (starts_like_number(word)) return fail("unexpected `" + word + "`");
    // Sheet and name share one string; print_name splits it at the last "!" and quotes the sheet
    // part again.
    return Expr::name(single->name + "!" + word);
  }
  // Sheet spans are accepted for cells, rows and columns, not for names: `Jan:Mar!Total` fails.
  if (std::holds_alternative<SheetSpan>(sheet)) return fail("invalid 3-D reference");
  if (numeric_start) return fail("unexpected `" + word + "`");
  // Tested last, after the word has failed to read as a cell or line span, so "_xleta.A1" yields a
  // name "A1" and not the cell. One prefix is removed, and a bare "_xleta." stays as it is.
  if (word.size() > 7 && starts_with_ignore_ascii_case(word, "_xleta.")) return Expr::name(word.substr(7));
  return Expr::name(word);
}

}  // namespace

ParseResult<Expr> formula_parse(std::string_view text, ParseOptions options) {
  return formula_parse_body(strip_leading_equals(text), options);
}

ParseResult<Expr> formula_parse_body(std::string_view text, ParseOptions options) {
  return formula_parse_body(text, options, kMaxFormulaLength);
}

ParseResult<Expr> formula_parse_body(std::string_view text, ParseOptions options, std::size_t max_length) {
  // UTF-8 text never has more characters than bytes, so the count is needed only when the bytes
  // exceed the limit. With a limit of 10, nine two-byte letters (18 bytes) are counted and pass.
  if (text.size() > max_length && core::utf8_length(text) > max_length) {
    return std::unexpected(ParseError{"formula is longer than " + std::to_string(max_length) + " characters", 0});
  }
  auto tokens = formula_lex(text, options);
  if (!tokens) return std::unexpected(std::move(tokens).error());
  // Spaces must be filtered before parsing, since the parser reads every remaining Space token as
  // Intersect and `1 + 2` would fail.
  return Parser(filter_spaces(std::move(*tokens)), options == ParseOptions::Localized).parse_formula();
}

}  // namespace tabulon::formula
