// Formula localisation: the tree is converted (function words, logicals), printed in English
// and then respelled token by token for the Spanish separators and decimal comma.
#include "editor/formula_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/formula/lexer.hpp"
#include "tabulon/formula/localized_names.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::ui {
namespace {

using formula::Expr;

// The root is level 0 and level 256 is still accepted; the recursive walks below stop with an
// error beyond it.
constexpr std::size_t kMaxLevel = 256;
constexpr std::string_view kTooDeep = "formula is nested too deeply";
// An entry is tried once as typed and then with one to eight closing parentheses added.
constexpr std::size_t kMostAddedParens = 8;

struct SpanishHelp {
  std::string_view name;
  std::string_view signature;
  std::string_view description;
};

// Looked up by English name before the catalogue, and already written with ";" since the separator
// replacement is not applied to these rows.
constexpr SpanishHelp kSpanishHelp[] = {
    {"SUM", "SUMA(número1; [número2]; ...)", "Suma los números."},
    {"AVERAGE", "PROMEDIO(número1; [número2]; ...)", "Devuelve el promedio de los números."},
    {"IF", "SI(prueba_lógica; valor_si_verdadero; [valor_si_falso])", "Devuelve un valor según una condición."},
    {"COUNT", "CONTAR(valor1; [valor2]; ...)", "Cuenta las celdas que contienen números."},
    {"SUMIF", "SUMAR.SI(rango; criterio; [rango_suma])", "Suma las celdas que cumplen un criterio."},
    {"COUNTIF", "CONTAR.SI(rango; criterio)", "Cuenta las celdas que cumplen un criterio."},
    {"VLOOKUP", "BUSCARV(valor_buscado; matriz; indicador_columnas; [ordenado])",
     "Busca un valor en la primera columna de una tabla."},
    {"TODAY", "HOY()", "Devuelve la fecha actual."},
    {"TRUE", "VERDADERO()", "Devuelve el valor lógico VERDADERO."},
    {"FALSE", "FALSO()", "Devuelve el valor lógico FALSO."},
};

// The catalogue's rows by name, read once for the process.
const std::map<std::string, engine::CatalogRow, std::less<>>& catalogue_by_name() {
  static const auto rows = [] {
    std::map<std::string, engine::CatalogRow, std::less<>> out;
    for (engine::CatalogRow& row : engine::function_catalog()) {
      // Copied before the row is moved into the map. If a name occurs twice, emplace keeps the
      // first row.
      std::string name = row.name;
      out.emplace(std::move(name), std::move(row));
    }
    return out;
  }();
  return rows;
}

using Scope = std::vector<std::string>;

bool in_scope(const Scope& scope, std::string_view word) {
  return std::ranges::any_of(scope, [&](const std::string& s) { return core::eq_ignore_ascii_case(s, word); });
}

struct Names {
  const model::Workbook* book;
  std::size_t sheet;
  // A word bound by an enclosing LET or LAMBDA, or defined in the workbook, is the user's own and
  // must keep its spelling in both directions.
  bool kept(const Scope& scope, std::string_view word) const {
    return in_scope(scope, word) || is_workbook_name(book, sheet, word);
  }
};

std::unexpected<std::string> too_deep() { return std::unexpected(std::string(kTooDeep)); }

// The direct children of a node, for the depth check.
template <class F>
void for_each_child(const Expr& e, F&& f) {
  if (const auto* a = e.get_if<Expr::Array>()) {
    for (const auto& row : a->rows)
      for (const Expr& x : row) f(x);
  } else if (const auto* u = e.get_if<Expr::Unary>()) {
    if (u->operand) f(*u->operand);
  } else if (const auto* b = e.get_if<Expr::Binary>()) {
    if (b->left) f(*b->left);
    if (b->right) f(*b->right);
  } else if (const auto* c = e.get_if<Expr::Call>()) {
    for (const Expr& x : c->args) f(x);
  } else if (const auto* c2 = e.get_if<Expr::CallExpr>()) {
    if (c2->callee) f(*c2->callee);
    for (const Expr& x : c2->args) f(x);
  } else if (const auto* p = e.get_if<Expr::Paren>()) {
    if (p->inner) f(*p->inner);
  }
}

// Uses its own stack instead of recursion, so measuring a very deep tree cannot exhaust the call
// stack. It runs before the tree is cloned or printed.
bool within_depth(const Expr& root) {
  std::vector<std::pair<const Expr*, std::size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    const auto [node, level] = stack.back();
    stack.pop_back();
    if (level > kMaxLevel) return false;
    for_each_child(*node, [&](const Expr& child) { stack.emplace_back(&child, level + 1); });
  }
  return true;
}

std::expected<void, std::string> localize_tree(Expr& e, std::size_t level, Scope& scope, const Names& names);

// Passes the walk on through nodes that have no word of their own to convert; leaves fall through
// to success. The first error ends it.
std::expected<void, std::string> localize_children(Expr& e, std::size_t level, Scope& scope, const Names& names) {
  if (auto* a = e.get_if<Expr::Array>()) {
    for (auto& row : a->rows)
      for (Expr& x : row)
        if (auto r = localize_tree(x, level + 1, scope, names); !r) return r;
  } else if (auto* u = e.get_if<Expr::Unary>()) {
    if (u->operand) return localize_tree(*u->operand, level + 1, scope, names);
  } else if (auto* b = e.get_if<Expr::Binary>()) {
    if (b->left)
      if (auto r = localize_tree(*b->left, level + 1, scope, names); !r) return r;
    if (b->right) return localize_tree(*b->right, level + 1, scope, names);
  } else if (auto* p = e.get_if<Expr::Paren>()) {
    if (p->inner) return localize_tree(*p->inner, level + 1, scope, names);
  } else if (auto* c = e.get_if<Expr::CallExpr>()) {
    if (c->callee)
      if (auto r = localize_tree(*c->callee, level + 1, scope, names); !r) return r;
    for (Expr& x : c->args)
      if (auto r = localize_tree(x, level + 1, scope, names); !r) return r;
  }
  return {};
}

// LET and LAMBDA bind names that are never converted inside them.
template <class Rewrite>
std::expected<void, std::string> scoped_call(Expr::Call& call, std::size_t level, Scope& scope, Rewrite rewrite) {
  // The scope is one list used as a stack: names of this call are pushed above the mark and cut
  // off at the end, after an error too, so they do not leak into sibling expressions.
  const std::size_t mark = scope.size();
  formula::ExprList& args = call.args;
  std::expected<void, std::string> done;
  if (call.name == "LET") {
    for (std::size_t i = 0; done && i + 1 < args.size(); i += 2) {
      // Each value is rewritten before its name is pushed, so the name holds only for later values
      // and the final expression. In LET(x, 1, y, x, x+y), the value of y already sees x, and x+y
      // sees both. The name arguments themselves are not rewritten.
      done = rewrite(args[i + 1], level + 1);
      if (const auto* name = args[i].get_if<Expr::Name>()) scope.push_back(name->text);
    }
    if (done) done = rewrite(args.back(), level + 1);
  } else {
    // Every argument but the last is a parameter, and all are in scope before the body is
    // rewritten.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (const auto* name = args[i].get_if<Expr::Name>()) scope.push_back(name->text);
    done = rewrite(args.back(), level + 1);
  }
  scope.resize(mark);
  return done;
}

// LET needs name and value pairs plus a result, hence an odd count of at least three. Calls that
// do not fit this shape are treated like ordinary functions.
bool binds_names(const Expr::Call& call) {
  return (call.name == "LET" && call.args.size() >= 3 && call.args.size() % 2 == 1) ||
         (call.name == "LAMBDA" && !call.args.empty());
}

std::expected<void, std::string> localize_tree(Expr& e, std::size_t level, Scope& scope, const Names& names) {
  if (level > kMaxLevel) return too_deep();
  if (const auto* b = e.get_if<Expr::Bool>()) {
    const std::string word = b->value ? "VERDADERO" : "FALSO";
    // The logical value becomes a name node so that printing yields the Spanish word. If the
    // workbook or scope already uses that word, the node stays a logical value, because the word
    // would otherwise be read back as the user's name.
    if (!names.kept(scope, word)) e.node = Expr::Name{word};
    return {};
  }
  if (auto* call = e.get_if<Expr::Call>()) {
    if (binds_names(*call))
      return scoped_call(*call, level, scope,
                         [&](Expr& x, std::size_t l) { return localize_tree(x, l, scope, names); });
    const std::string spanish = formula::localize_function_name(true, call->name);
    // Both spellings are checked. Were SUM shown as SUMA while the workbook defines SUMA,
    // delocalize_tree would keep the word on the way back and the stored formula would no longer
    // call SUM.
    if (!names.kept(scope, call->name) && !names.kept(scope, spanish)) call->name = spanish;
    for (Expr& x : call->args)
      if (auto r = localize_tree(x, level + 1, scope, names); !r) return r;
    return {};
  }
  return localize_children(e, level, scope, names);
}

std::expected<void, std::string> delocalize_tree(Expr& e, std::size_t level, Scope& scope, const Names& names) {
  if (level > kMaxLevel) return too_deep();
  if (const auto* name = e.get_if<Expr::Name>()) {
    // Checked before the logical words, so a variable or defined name called VERDADERO stays a
    // name and does not turn into TRUE.
    if (names.kept(scope, name->text)) return {};
    if (const std::optional<bool> logical = formula::parse_localized_bool(name->text)) e.node = Expr::Bool{*logical};
    return {};
  }
  if (auto* call = e.get_if<Expr::Call>()) {
    if (binds_names(*call))
      return scoped_call(*call, level, scope,
                         [&](Expr& x, std::size_t l) { return delocalize_tree(x, l, scope, names); });
    if (!names.kept(scope, call->name)) call->name = formula::delocalize_function_name(true, call->name);
    for (Expr& x : call->args)
      if (auto r = delocalize_tree(x, level + 1, scope, names); !r) return r;
    return {};
  }
  if (e.is<Expr::Array>()) return {};
  // Operators, parentheses and computed calls: their operands.
  std::expected<void, std::string> done;
  if (auto* u = e.get_if<Expr::Unary>()) {
    if (u->operand) done = delocalize_tree(*u->operand, level + 1, scope, names);
  } else if (auto* b = e.get_if<Expr::Binary>()) {
    if (b->left) done = delocalize_tree(*b->left, level + 1, scope, names);
    if (done && b->right) done = delocalize_tree(*b->right, level + 1, scope, names);
  } else if (auto* p = e.get_if<Expr::Paren>()) {
    if (p->inner) done = delocalize_tree(*p->inner, level + 1, scope, names);
  } else if (auto* c = e.get_if<Expr::CallExpr>()) {
    if (c->callee) done = delocalize_tree(*c->callee, level + 1, scope, names);
    for (Expr& x : c->args)
      if (done) done = delocalize_tree(x, level + 1, scope, names);
  }
  return done;
}

// The English text respelled with the Spanish separators and decimal comma.
std::expected<std::string, std::string> spanish_spelling(std::string_view english) {
  auto tokens = formula::formula_lex(english, formula::ParseOptions::English);
  if (!tokens) return std::unexpected(tokens.error().message);
  std::string out;
  out.reserve(english.size());
  std::size_t at = 0;
  int braces = 0;
  for (const formula::Token& t : *tokens) {
    if (t.kind == formula::TokenKind::Eof) break;
    // Text between two tokens is copied as it stands, so nothing the lexer skips is lost.
    out += english.substr(at, t.start - at);
    std::string_view piece = english.substr(t.start, t.end - t.start);
    switch (t.kind) {
      case formula::TokenKind::Number: {
        std::string number(piece);
        std::ranges::replace(number, '.', ',');
        out += number;
        break;
      }
      case formula::TokenKind::LBrace: ++braces, out += piece; break;
      case formula::TokenKind::RBrace: braces = std::max(0, braces - 1), out += piece; break;
      case formula::TokenKind::Comma: out += braces > 0 ? "\\" : ";"; break;
      default: out += piece; break;
    }
    at = t.end;
  }
  // Adds what follows the last token; the bound keeps substr from throwing if that token ends past
  // the text.
  out += english.substr(std::min(at, english.size()));
  return out;
}

std::expected<std::string, std::string> localize_formula_print(const Expr& tree, bool spanish, const Names& names) {
  if (!within_depth(tree)) return too_deep();
  if (!spanish) return tree.to_text();
  // Only the copy is converted, and the caller's tree stays in English.
  Expr copy = tree.clone();
  Scope scope;
  if (auto done = localize_tree(copy, 0, scope, names); !done) return std::unexpected(done.error());
  return spanish_spelling(copy.to_text());
}

// Returns an English tree for either language; the Spanish words are converted in place after
// parsing. A failure from the parser or from the depth limit comes back as its message.
std::expected<Expr, std::string> parse_localized_formula(std::string_view text, bool spanish, const Names& names) {
  auto tree = formula::formula_parse(text, spanish ? formula::ParseOptions::Localized : formula::ParseOptions::English);
  if (!tree) return std::unexpected(tree.error().message);
  if (spanish) {
    Scope scope;
    if (auto done = delocalize_tree(*tree, 0, scope, names); !done) return std::unexpected(done.error());
  }
  return std::move(*tree);
}

// Optional sign, digits, optional fraction and exponent, and a finite value.
bool is_plain_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point are enough, so ".5" and "5." pass while "." and a lone sign
  // do not.
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != text.size()) return false;
  double value = 0;
  // std::from_chars accepts a leading "-" but no "+", so the plus is cut off first.
  std::string_view body = text.starts_with('+') ? text.substr(1) : text;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // A well-formed number too large for a double, such as "1e999", reports an error here and is not
  // taken as a number.
  return ec == std::errc() && std::isfinite(value);
}

bool is_name_char(char32_t c) { return c == U'.' || c == U'_' || core::is_alphabetic(c) || core::is_numeric(c); }

// The loop has no step of its own: decode_utf8 moves `pos` past each character it reads.
bool all_name_chars(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t pos = 0; pos < text.size();)
    if (!is_name_char(core::decode_utf8(text, pos))) return false;
  return true;
}

}  // namespace

// Without a workbook no word is reserved.
bool is_workbook_name(const model::Workbook* book, std::size_t sheet, std::string_view word) {
  return book && (book->defined_name(word, sheet) != nullptr || book->find_table(word).has_value());
}

bool contains_xludf(std::string_view text) { return core::ascii_lower(text).find("_xludf.") != std::string::npos; }

std::string strip_xludf(std::string_view text, bool spanish) {
  if (!text.starts_with('=') || !contains_xludf(text)) return std::string(text);
  const std::string_view body = text.substr(1);
  auto tokens = formula::formula_lex(body, spanish ? formula::ParseOptions::Localized : formula::ParseOptions::English);
  if (!tokens) return std::string(text);
  std::string out = "=";
  std::size_t at = 0;
  for (const formula::Token& t : *tokens) {
    // Only function tokens lose the prefix, so a quoted text containing it is kept. Offsets refer
    // to `body`, which lacks the "=".
    if (t.kind != formula::TokenKind::Func || !core::starts_with_ignore_ascii_case(body.substr(t.start), "_xludf.")) continue;
    out += body.substr(at, t.start - at);
    // Seven is the length of "_xludf."; copying resumes behind it, so "=_xludf.FOO(1)" becomes
    // "=FOO(1)".
    at = t.start + 7;
  }
  out += body.substr(at);
  return out;
}

std::string localize_formula_text(std::string_view text, bool spanish, const model::Workbook* book, std::size_t sheet) {
  if (!spanish) return strip_xludf(text, false);
  if (!text.starts_with('=')) return std::string(text);
  std::string candidate(text);
  if (auto tree = formula::formula_parse(text, formula::ParseOptions::English))
    if (auto printed = localize_formula_print(*tree, true, Names{book, sheet})) candidate = "=" + *printed;
  return strip_xludf(candidate, true);
}

std::string localize_formula_for_edit(std::string_view seed, bool spanish, const model::Workbook* book,
                                      std::size_t sheet) {
  // An opening such as "=SUM(" is no complete formula to parse, so its name is converted by
  // itself. The shortest match is "=", one character and "(". Something like "=A1+(" fails the
  // name check and takes the general path.
  if (seed.size() >= 3 && seed.starts_with('=') && seed.ends_with('(')) {
    const std::string_view name = seed.substr(1, seed.size() - 2);
    if (all_name_chars(name)) {
      std::string shown(name);
      if (spanish) {
        std::string word = formula::localize_function_name(true, name);
        // The Spanish word is used only if the workbook has no name or table spelled that way;
        // otherwise the original word stays.
        if (!is_workbook_name(book, sheet, word)) shown = std::move(word);
      }
      return "=" + shown + "(";
    }
  }
  return localize_formula_text(seed, spanish, book, sheet);
}

std::expected<std::string, std::string> delocalize_input(std::string_view text, bool spanish, const model::Workbook* book,
                                                         std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  // Null without a workbook or for a sheet index out of range; the checks that need the cell are
  // then skipped.
  const model::Sheet* target = book && sheet < book->sheets.size() ? book->sheets[sheet].get() : nullptr;
  if (target) {
    if (const std::optional<model::Cell> cell = target->cell(row, col); cell && cell->formula) {
      const std::string stored = cell->edit_text();
      // The shown text lacks the "_xludf." prefix, so an entry equal to what the cell already
      // shows returns the stored formula. Converting it anew would drop the prefix from an edit
      // that changed nothing.
      if (contains_xludf(stored) && localize_formula_text(stored, spanish, book, sheet) == text) return stored;
    }
  }
  if (!spanish) return std::string(text);
  // "@" is the number format for text, so the entry is stored exactly as typed, even one starting
  // with "=".
  if (target && book->styles.get(target->style_index_at(row, col)).number_format() == "@") return std::string(text);
  // A sign counts only before a letter or "(", which leaves "-5" and "+3,2" to the number
  // conversion below.
  const bool formula_like = text.starts_with('=') ||
                            (text.size() >= 2 && (text[0] == '+' || text[0] == '-') &&
                             (text[1] == '(' || (text[1] >= 'A' && text[1] <= 'Z') || (text[1] >= 'a' && text[1] <= 'z')));
  if (formula_like) {
    const Names names{book, sheet};
    std::string attempt(text);
    std::optional<std::string> first_error;
    // Missing closing parentheses are supplied one at a time until the text parses. "=SUMA(1;2"
    // fails as typed, succeeds with one ")" and is stored as "=SUM(1,2)".
    for (std::size_t added = 0; added <= kMostAddedParens; ++added, attempt += ')') {
      auto tree = parse_localized_formula(attempt, true, names);
      if (tree) return "=" + tree->to_text();
      // What the user typed, not the last guess, says what is wrong.
      if (!first_error) first_error = tree.error();
    }
    return std::unexpected(*first_error);
  }
  const std::string_view trimmed = core::trim_white_space(text);
  std::string converted(trimmed);
  // Accepted only if the result is a number: "12,5%" becomes "12.5%", whereas "1.234,5" turns into
  // "1.234.5", fails the test and is stored as typed.
  std::ranges::replace(converted, ',', '.');
  std::string_view number = converted;
  // The percent sign is left out of the test only; the returned text keeps it.
  if (number.ends_with('%')) number.remove_suffix(1);
  if (is_plain_number(number)) return converted;
  return std::string(text);
}

std::optional<std::string> function_signature(std::string_view name, bool spanish) {
  const std::string english = spanish ? formula::delocalize_function_name(true, name) : std::string(name);
  // The Spanish table comes first. A function without a row there gets the catalogue's signature,
  // with its commas turned into semicolons.
  if (spanish)
    for (const SpanishHelp& help : kSpanishHelp)
      if (help.name == english) return std::string(help.signature);
  const auto& rows = catalogue_by_name();
  const auto found = rows.find(english);
  if (found == rows.end()) return std::nullopt;
  std::string signature = found->second.signature;
  if (spanish) std::ranges::replace(signature, ',', ';');
  return signature;
}

std::optional<std::string> function_description(std::string_view name, bool spanish) {
  const std::string english = spanish ? formula::delocalize_function_name(true, name) : std::string(name);
  if (spanish)
    for (const SpanishHelp& help : kSpanishHelp)
      if (help.name == english) return std::string(help.description);
  const auto& rows = catalogue_by_name();
  const auto found = rows.find(english);
  if (found == rows.end()) return std::nullopt;
  // Without a Spanish row the catalogue's description is returned unchanged, in Spanish mode too.
  return found->second.description;
}

}  // namespace tabulon::ui
