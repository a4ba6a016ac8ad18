// Trees back to formula text in English syntax. Grouping comes only from Paren nodes; the
// printer adds no parentheses. Left-nested Binary chains and prefix operator chains are
// printed in loops, so a sum of thousands of cells needs no deep recursion.
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "char_class.hpp"
#include "overloaded.hpp"
#include "reference_parser.hpp"
#include "reference_text.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/lexer.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/formula/row_template.hpp"

namespace tabulon::formula {
namespace {

// The move applied to every reference while `write_text_moved` prints; none otherwise.
struct Move {
  std::int64_t rows = 0, cols = 0;
};
thread_local const Move* t_move = nullptr;
// Where `row_template` wants the relative row numbers marked; none otherwise.
thread_local std::vector<RowMark>* t_marks = nullptr;

void print_reference(const Reference& r, std::string& out) {
  if (t_move == nullptr) {
    append_reference_text(out, r.sheet, r.area, ":", t_marks);
    return;
  }
  RefArea moved = r.area;  // the sheet's name is not copied
  if (offset_area(moved, t_move->rows, t_move->cols)) {
    append_reference_text(out, r.sheet, moved, ":");
  } else {
    out += core::CellError(core::CellError::Ref).text();
  }
}

void print(const Expr& e, std::string& out);
const char* prefix_symbol(const Expr& e);
void print_trim(const Expr::Unary& u, std::string& out, bool close_right = false);
bool print_closed(const Expr& e, std::string& out);
bool ends_in_number_token(const Expr* e);

void print_box(const std::unique_ptr<Expr>& box, std::string& out) {
  if (box) print(*box, out);
}

void print_args(const ExprList& args, std::string& out) {
  out += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ',';
    print(args[i], out);
  }
  out += ')';
}

// Whether "@" written before the operand reads back as this node: "@" takes only a
// primary and its calls, so an operator inside the operand would bind outside it. A trim
// is left to the caller, which prints it once and looks at its text.
bool implicit_operand_is_tight(const Expr& operand) {
  if (operand.is<Expr::Binary>()) return false;
  const auto* u = operand.get_if<Expr::Unary>();
  if (u == nullptr) return true;
  return u->op != UnaryOp::Percent;
}

// "@" before a trim: a trim written as an operator between two operands would lose one of
// them to "@", so that form goes inside SINGLE(); its reference and function forms are
// single operands. The trim is printed once, so chains of them stay linear.
void print_implicit_trim(const Expr::Unary& trim, std::string& out) {
  std::string text;
  print_trim(trim, text);
  const Expr* operand = trim.operand.get();
  const bool tight = operand == nullptr || operand->is<Reference>() || operand->is<Expr::Error>() ||
                     text.starts_with("TRIMRANGE(");
  out += tight ? "@" : "SINGLE(";
  out += text;
  if (!tight) out += ')';
}

// "@x" in its function form, which reads back as the same node whatever x is.
void print_single(const Expr::Unary& u, std::string& out) {
  out += "SINGLE(";
  print_box(u.operand, out);
  out += ')';
}

bool is_implicit(const Expr& e) {
  const auto* u = e.get_if<Expr::Unary>();
  return u != nullptr && u->op == UnaryOp::Implicit && u->operand;
}

void print_text_literal(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
}

// Whether a name without sheet would read back as something else: a number, a cell, a
// logical, or a name that loses a prefix. Such names are written behind "_xleta.", which
// the parser removes again.
bool needs_name_prefix(std::string_view name) {
  if (name.empty() || is_ascii_digit(static_cast<unsigned char>(name.front()))) return true;
  if (name.size() > 1 && name[0] == '.' && is_ascii_digit(static_cast<unsigned char>(name[1]))) return true;
  return is_complete_cell(name) || eq_ignore_ascii_case(name, "TRUE") || eq_ignore_ascii_case(name, "FALSE") ||
         starts_with_ignore_ascii_case(name, "_xleta.");
}

// Whether a function name would not read back: it would lex as a number or lose a
// file-format prefix. Such names are written behind "_xlws.", which the parser removes.
bool needs_function_prefix(std::string_view name) {
  if (name.empty() || is_ascii_digit(static_cast<unsigned char>(name.front()))) return true;
  if (name.size() > 1 && name[0] == '.' && is_ascii_digit(static_cast<unsigned char>(name[1]))) return true;
  return name.starts_with("_XLFN.") || name.starts_with("_XLWS.") || name.starts_with("_XLUDF.");
}

void print_name(std::string_view name, std::string& out) {
  // The defined name after the sheet never holds "!", so the last one ends the sheet name.
  const auto bang = name.rfind('!');
  if (bang == std::string_view::npos) {
    if (needs_name_prefix(name)) out += "_xleta.";
    out += name;
    return;
  }
  out += quote_sheet_name(name.substr(0, bang));
  out += name.substr(bang);
}

bool same_token(const Token& a, const Token& b) {
  return a.kind == b.kind && a.text == b.text && a.last == b.last && a.boolean == b.boolean &&
         a.error == b.error && a.trim == b.trim && (a.number == b.number || a.kind != TokenKind::Number);
}

Token token_of(TokenKind kind, TrimMode mode = TrimMode::Leading) {
  Token t;
  t.kind = kind;
  t.trim = mode;
  return t;
}

// Whether left, then the separator text `sep` (lexing as `sep_tokens`), then right lex as
// their own tokens in turn. A word before ":" and a sheet-qualified right side would read as
// a 3-D prefix, a number and a digit as whole rows, a word and ".:" as one word. Only ranges
// between computed operands need the check; references print their areas directly.
bool join_reads_back(std::string_view left, std::string_view sep, const std::vector<Token>& sep_tokens,
                     std::string_view right) {
  std::vector<Token> expected;
  for (auto piece : {left, right}) {
    auto tokens = formula_lex(piece, ParseOptions::English);
    if (!tokens) return false;
    tokens->pop_back();  // Eof
    for (auto& t : *tokens) expected.push_back(std::move(t));
    if (piece.data() == left.data()) expected.insert(expected.end(), sep_tokens.begin(), sep_tokens.end());
  }
  auto joined = formula_lex(std::string(left) + std::string(sep) + std::string(right), ParseOptions::English);
  if (!joined || joined->size() != expected.size() + 1) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!same_token(expected[i], (*joined)[i])) return false;
  }
  return true;
}

// The text between two printed operands of ":": bare when it reads back, else with spaces
// around it, which the parser drops there.
std::string_view range_separator(std::string_view left, std::string_view right) {
  static const std::vector<Token> kColon = {token_of(TokenKind::Colon)};
  if (join_reads_back(left, ":", kColon, right)) return ":";
  return " : ";
}
// A name right of ":" or a trim operator would join a column- or row-like name on the left
// into whole columns or rows (Jan:D), so it is written behind "_xleta." there.
void print_range_right(const Expr* left, const std::unique_ptr<Expr>& right, std::string& out) {
  const auto* left_name = left != nullptr ? left->get_if<Expr::Name>() : nullptr;
  const auto* right_name = right ? right->get_if<Expr::Name>() : nullptr;
  if (left_name != nullptr && right_name != nullptr && right_name->text.find('!') == std::string::npos) {
    const auto bang = left_name->text.rfind('!');
    const std::string_view word = std::string_view(left_name->text).substr(bang == std::string::npos ? 0 : bang + 1);
    if (read_line_span(word, right_name->text) && !needs_name_prefix(right_name->text)) {
      out += "_xleta.";
      out += right_name->text;
      return;
    }
  }
  print_box(right, out);
}

// Whether the node's text ends in a number token: a number (@1) or whole rows (1:3, 1:.3,
// x.:@1:3). A space after a number is not an operator. The walk follows whatever the text
// ends with: a prefix operator's operand, an operator's right side, and a trim written as an
// operator, whose text ends with its range's right side (a trim written as its function
// ends in ")", which the caller sees in the text).
bool ends_in_number_token(const Expr* e) {
  while (e != nullptr) {
    if (e->is<Expr::Number>()) return true;
    if (const auto* ref = e->get_if<Reference>()) return std::holds_alternative<RowsArea>(ref->area);
    const auto* u = e->get_if<Expr::Unary>();
    if (u != nullptr && prefix_symbol(*e) != nullptr) {
      e = u->operand.get();
    } else if (u != nullptr && is_trim(u->op) && u->operand) {
      const auto* range = u->operand->get_if<Expr::Binary>();
      if (range != nullptr && range->op == BinaryOp::Range) {
        e = range->right.get();
      } else if (u->operand->is<Reference>()) {
        e = u->operand.get();
      } else {
        return false;
      }
    } else if (const auto* b = e->get_if<Expr::Binary>()) {
      e = b->right.get();
    } else {
      return false;
    }
  }
  return false;
}

bool space_intersects(std::string_view left, const Expr* left_node, std::string_view right, const Expr* right_node) {
  if (left.empty() || right.empty() || right_node == nullptr || right_node->is<Expr::Number>()) return false;
  const auto last = static_cast<unsigned char>(left.back());
  if (last != ')' && ends_in_number_token(left_node)) return false;
  const auto first = static_cast<unsigned char>(right.front());
  constexpr std::string_view kLeftEnds = "$._?\\)]!";    // words, ")", a table's "]", errors
  constexpr std::string_view kRightStarts = "$._?\\(#'";  // words, "(", errors, quoted sheets
  const bool left_ok = last >= 0x80 || is_ascii_alnum(last) || kLeftEnds.find(static_cast<char>(last)) != std::string_view::npos;
  const bool right_ok =
      first >= 0x80 || is_ascii_alnum(first) || kRightStarts.find(static_cast<char>(first)) != std::string_view::npos;
  return left_ok && right_ok;
}

// The end of TRIMRANGE(x,n,n) after x.
void print_trim_modes(TrimMode mode, std::string& out) {
  const char n = mode == TrimMode::Leading ? '1' : mode == TrimMode::Trailing ? '2' : '3';
  out += ',';
  out += n;
  out += ',';
  out += n;
  out += ')';
}

// `close_right`: the range's right side in a form ending in ")" where it would end in a number.
void print_trim(const Expr::Unary& u, std::string& out, bool close_right) {
  const TrimMode mode = trim_mode(u.op);
  const Expr* operand = u.operand.get();
  if (operand == nullptr) return;
  if (const auto* err = operand->get_if<Expr::Error>()) {
    out += err->error.text();
    return;
  }
  if (const auto* range = operand->get_if<Expr::Binary>(); range != nullptr && range->op == BinaryOp::Range) {
    std::string left;
    std::string right;
    if (range->left && is_implicit(*range->left)) {
      print_single(std::get<Expr::Unary>(range->left->node), left);  // "@A1" would take the range
    } else {
      print_box(range->left, left);
    }
    print_range_right(range->left.get(), range->right, right);
    if (std::string closed; close_right && ends_in_number_token(range->right.get()) &&
                            print_closed(*range->right, closed)) {
      right = std::move(closed);
    }
    // A trim operator needs a reference-like character after it, so only the space before
    // it may help; otherwise the operator is written as its function.
    const std::string op(trim_text(mode));
    const Token trim = token_of(TokenKind::Trim, mode);
    for (bool spaced : {false, true}) {
      const std::vector<Token> sep_tokens =
          spaced ? std::vector<Token>{token_of(TokenKind::Space), trim} : std::vector<Token>{trim};
      const std::string sep = spaced ? " " + op : op;
      if (join_reads_back(left, sep, sep_tokens, right)) {
        out += left;
        out += sep;
        out += right;
        return;
      }
    }
    // The function form holds the range as print() writes it; its two sides are the texts
    // just made, so each side is printed once however long a chain of trims is.
    out += "TRIMRANGE(";
    out += left;
    out += range_separator(left, right);
    out += right;
    print_trim_modes(mode, out);
    return;
  }
  if (const auto* ref = operand->get_if<Reference>(); ref != nullptr && !std::holds_alternative<CellArea>(ref->area)) {
    out += ref->write_text(trim_text(mode));
    return;
  }
  out += "TRIMRANGE(";
  print(*operand, out);
  print_trim_modes(mode, out);
}

void print_array(const Expr::Array& a, std::string& out) {
  out += '{';
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    if (r > 0) out += ';';
    for (std::size_t c = 0; c < a.rows[r].size(); ++c) {
      if (c > 0) out += ',';
      print(a.rows[r][c], out);
    }
  }
  out += '}';
}

// One node whose own text is not a prefix operator or a Binary chain.
void print_node(const Expr& e, std::string& out) {
  std::visit(Overloaded{
                 [&](const Expr::Number& n) { append_number_literal(out, n.value); },
                 [&](const Expr::Text& t) { print_text_literal(t.text(), out); },
                 [&](const Expr::Bool& b) { out += b.value ? "TRUE" : "FALSE"; },
                 [&](const Expr::Error& err) { out += err.error.text(); },
                 [&](const Expr::Array& a) { print_array(a, out); },
                 [&](const Reference& r) { print_reference(r, out); },
                 [&](const Expr::Name& n) { print_name(n.text, out); },
                 [&](const StructuredRef& s) { out += s.write_text(true); },
                 [&](const Expr::Unary& u) {
                   if (is_trim(u.op)) {
                     print_trim(u, out);
                   } else if (u.op == UnaryOp::Spill && u.operand && u.operand->is<Expr::Error>()) {
                     print(*u.operand, out);
                   } else {
                     print_box(u.operand, out);
                     out += u.op == UnaryOp::Percent ? "%" : "#";
                   }
                 },
                 [&](const Expr::Binary& b) {  // only reached through a null left operand
                   print_box(b.left, out);
                   out += binary_op_text(b.op);
                   print_box(b.right, out);
                 },
                 [&](const Expr::Call& c) {
                   if (needs_function_prefix(c.name)) out += "_xlws.";
                   out += c.name;
                   print_args(c.args, out);
                 },
                 [&](const Expr::CallExpr& c) {
                   print_box(c.callee, out);
                   print_args(c.args, out);
                 },
                 [](const Expr::Missing&) {},
                 [&](const Expr::Paren& p) {
                   out += '(';
                   print_box(p.inner, out);
                   out += ')';
                 },
             },
             e.node);
}

// The node in a form whose text ends in ")" and reads back as the same node, where it has
// one: "@x" as SINGLE(x), and a trim whose range ends in one as x.:SINGLE(1:2). False (with
// `out` unspecified) for any other node.
bool print_closed(const Expr& e, std::string& out) {
  const auto* u = e.get_if<Expr::Unary>();
  if (u == nullptr || !u->operand) return false;
  if (u->op == UnaryOp::Implicit) {
    print_single(*u, out);
    return true;
  }
  if (!is_trim(u->op)) return false;
  print_trim(*u, out, true);
  return out.ends_with(')');
}

const char* prefix_symbol(const Expr& e) {
  const auto* u = e.get_if<Expr::Unary>();
  if (u == nullptr || !u->operand) return nullptr;
  switch (u->op) {
    case UnaryOp::Neg: return "-";
    case UnaryOp::Plus: return "+";
    case UnaryOp::Implicit: return "@";
    default: return nullptr;
  }
}

void print(const Expr& e, std::string& out) {
  const Expr* node = &e;
  while (const char* symbol = prefix_symbol(*node)) {
    const auto& unary = std::get<Expr::Unary>(node->node);
    if (const auto* trim = unary.operand->get_if<Expr::Unary>();
        unary.op == UnaryOp::Implicit && trim != nullptr && is_trim(trim->op)) {
      print_implicit_trim(*trim, out);
      return;
    }
    if (unary.op == UnaryOp::Implicit && !implicit_operand_is_tight(*unary.operand)) {
      print_single(unary, out);
      return;
    }
    out += symbol;
    node = unary.operand.get();
  }
  std::vector<const Expr::Binary*> chain;
  while (const auto* b = node->get_if<Expr::Binary>()) {
    if (!b->left) break;
    chain.push_back(b);
    node = b->left.get();
  }
  if (chain.empty()) {
    print_node(*node, out);
    return;
  }
  const std::size_t chain_start = out.size();
  // "@A1" before ":" would take the range as its operand.
  if (is_implicit(*node) && chain.back()->op == BinaryOp::Range) {
    print_single(std::get<Expr::Unary>(node->node), out);
  } else {
    print(*node, out);
  }
  // Where the text of the last operand begins (with its ":" when a range took it), while
  // that operand may still be written again; npos after any other operator.
  std::size_t last_start = chain_start;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->op == BinaryOp::Intersect) {
      const Expr* last_operand = it == chain.rbegin() ? node : (*std::prev(it))->right.get();
      const std::size_t rewrite_at = std::exchange(last_start, std::string::npos);
      std::string right;
      print_box((*it)->right, right);
      // "@1" and "x:@1:2" end in a number, after which a space is no operator; SINGLE(1)
      // and x:SINGLE(1:2) end in ")" and read back as the same node, where parentheses
      // would add one. Taken only where the space then joins, so the text stays a fixed point.
      if (std::string closed; rewrite_at != std::string::npos && ends_in_number_token(last_operand) &&
                              print_closed(*last_operand, closed)) {
        const std::string tail = out.substr(rewrite_at);
        out.resize(rewrite_at);
        if (rewrite_at != chain_start) out += range_separator(std::string_view(out).substr(chain_start), closed);
        out += closed;
        if (space_intersects(std::string_view(out).substr(chain_start), nullptr, right, (*it)->right.get())) {
          out += ' ';
          out += right;
          continue;
        }
        out.resize(rewrite_at);
        out += tail;
      }
      if (space_intersects(std::string_view(out).substr(chain_start), last_operand, right, (*it)->right.get())) {
        out += ' ';
        out += right;
      } else {
        // Whitespace is an operator only between reference-like tokens (not after A1# or
        // before @A1); parentheses make both sides such tokens.
        out.insert(chain_start, 1, '(');
        out += ") (";
        out += right;
        out += ')';
      }
      continue;
    }
    if ((*it)->op != BinaryOp::Range) {
      last_start = std::string::npos;
      out += binary_op_text((*it)->op);
      print_box((*it)->right, out);
      continue;
    }
    last_start = out.size();
    std::string right;
    print_range_right(it == chain.rbegin() ? node : nullptr, (*it)->right, right);
    out += range_separator(std::string_view(out).substr(chain_start), right);
    out += right;
  }
}

}  // namespace

void Expr::write_text(std::string& out) const { print(*this, out); }

void Expr::write_text_moved(std::string& out, std::int64_t row_delta, std::int64_t col_delta) const {
  const Move move{row_delta, col_delta};
  const Move* outer = std::exchange(t_move, &move);
  print(*this, out);
  t_move = outer;
}

void append_number_literal(std::string& out, double value) {
  if (value == 0.0 || !std::isfinite(value)) {
    out += '0';
    return;
  }
  // A whole number below 1E+15 has at most 15 digits, so rounding leaves it as it is.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char whole[24];
    const auto end = std::to_chars(whole, whole + sizeof whole, static_cast<std::int64_t>(value)).ptr;
    out.append(whole, end);
    return;
  }
  // The value rounded to 15 significant digits, trailing zeros dropped, and its exponent.
  char buffer[64];
  const auto printed =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view text(buffer, static_cast<std::size_t>(printed.ptr - buffer));
  const std::size_t e_at = text.find('e');
  char digits[24];
  std::size_t count = 0;
  for (char c : text.substr(0, e_at))
    if (c != '.') digits[count++] = c;
  while (count > 1 && digits[count - 1] == '0') --count;
  int exponent = 0;
  const std::size_t sign_at = e_at + 1;
  const bool negative_exponent = text[sign_at] == '-';
  std::from_chars(text.data() + sign_at + 1, text.data() + text.size(), exponent);
  if (negative_exponent) exponent = -exponent;
  if (value < 0) out += '-';
  if (exponent >= 15 || exponent < -20) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, count - 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    char magnitude[8];
    const auto end = std::to_chars(magnitude, magnitude + sizeof magnitude, std::abs(exponent)).ptr;
    out.append(magnitude, end);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, count);
  } else if (const auto whole_digits = static_cast<std::size_t>(exponent + 1); count <= whole_digits) {
    out.append(digits, count);
    out.append(whole_digits - count, '0');
  } else {
    out.append(digits, whole_digits);
    out += '.';
    out.append(digits + whole_digits, count - whole_digits);
  }
}

std::string number_literal_text(double value) {
  std::string out;
  append_number_literal(out, value);
  return out;
}

namespace {

// Whether every node prints the same wherever the tree is moved, but for the row numbers of
// its relative references: ranges and intersections between computed operands and trims
// pick their separators from the operands' texts, which a move changes.
bool prints_alike_when_moved(const Expr& tree) {
  std::vector<const Expr*> pending{&tree};
  const auto push = [&](const std::unique_ptr<Expr>& box) {
    if (box) pending.push_back(box.get());
  };
  while (!pending.empty()) {
    const Expr& e = *pending.back();
    pending.pop_back();
    const bool alike = std::visit(
        Overloaded{
            [&](const Expr::Unary& u) {
              push(u.operand);
              return !is_trim(u.op);
            },
            [&](const Expr::Binary& b) {
              push(b.left);
              push(b.right);
              return b.op != BinaryOp::Range && b.op != BinaryOp::Intersect;
            },
            [&](const Expr::Call& c) {
              for (const Expr& arg : c.args) pending.push_back(&arg);
              return true;
            },
            [&](const Expr::CallExpr& c) {
              push(c.callee);
              for (const Expr& arg : c.args) pending.push_back(&arg);
              return true;
            },
            [&](const Expr::Paren& p) {
              push(p.inner);
              return true;
            },
            [](const auto&) { return true; },  // leaves, and arrays of constants
        },
        e.node);
    if (!alike) return false;
  }
  return true;
}

}  // namespace

std::optional<RowTemplate> row_template(const Expr& tree) {
  if (!prints_alike_when_moved(tree)) return std::nullopt;
  std::string text;
  std::vector<RowMark> marks;
  std::vector<RowMark>* const outer = std::exchange(t_marks, &marks);
  const Move* const outer_move = std::exchange(t_move, nullptr);
  print(tree, text);
  t_marks = outer;
  t_move = outer_move;
  RowTemplate cut;
  std::size_t from = 0;
  for (const RowMark& mark : marks) {
    cut.literals.emplace_back(text, from, mark.at - from);
    cut.rows.push_back(mark.row);
    char digits[16];
    from = mark.at + static_cast<std::size_t>(
                         std::to_chars(digits, digits + sizeof digits, std::uint64_t{mark.row} + 1).ptr - digits);
  }
  cut.literals.emplace_back(text, from);
  return cut;
}

std::optional<bool> RowTemplate::matches(std::string_view text, std::int64_t row_delta) const {
  for (const std::uint32_t row : rows) {
    std::int64_t moved = 0;
    if (__builtin_add_overflow(std::int64_t{row}, row_delta, &moved) || moved < 0 ||
        moved > std::int64_t{core::kLastRow})
      return std::nullopt;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& literal = literals[i];
    if (text.substr(at, literal.size()) != literal) return false;
    at += literal.size();
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::int64_t{rows[i]} + row_delta + 1).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    if (text.substr(at, number.size()) != number) return false;
    at += number.size();
  }
  return text.substr(at) == literals.back();
}

std::string Expr::to_text() const {
  std::string out;
  write_text(out);
  return out;
}

}  // namespace tabulon::formula
